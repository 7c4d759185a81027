// Start-up: from the parent's reading of the clock just before it started this process to the
// end of the first paint, and to when the window system has that frame. The window's backing
// store is flushed when the paint returns, and a round trip to the X server
// (QGuiApplication::sync) makes sure the server has taken it.

#include <QApplication>

#include "drive.h"
#include "measurements.h"
#include "probes.h"

namespace krokvall::bench {

int MeasureStart(WindowKind kind, std::int64_t t0, std::int64_t mainNs) {
  const std::int64_t appNs = MonotonicNs();
  const auto subject = MakeSubject(kind);
  const std::int64_t windowNs = MonotonicNs();
  PaintHook hook(*subject);
  subject->Window()->show();
  hook.AtNextPaint([&] {
    const std::int64_t paintNs = MonotonicNs();
    QMetaObject::invokeMethod(
        subject->Window(),
        [&, paintNs] {
          QGuiApplication::sync();
          const std::int64_t shownNs = MonotonicNs();
          PrintResult({
              {"main_ms", Ms(mainNs - t0)},
              {"app_ms", Ms(appNs - t0)},
              {"window_ms", Ms(windowNs - t0)},
              {"first_paint_ms", Ms(paintNs - t0)},
              {"first_frame_ms", Ms(shownNs - t0)},
              {"peak_rss_mb", PeakRssMb()},
          });
          Quit();
        },
        Qt::QueuedConnection);
  });
  return QApplication::exec();
}

}  // namespace krokvall::bench

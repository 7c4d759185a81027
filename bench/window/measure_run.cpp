// A running game: how exactly the timer keeps time, how often and how much the window paints,
// what that costs, and the memory held.

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "drive.h"
#include "measurements.h"
#include "probes.h"

namespace krokvall::bench {

namespace {

// The counters at one moment.
struct Sample {
  std::int64_t ns = 0;
  double cpu = 0;
  std::uint64_t ticks = 0;
  std::uint64_t paints = 0;
  std::uint64_t pixels = 0;
};

Figures Compare(const Sample& first, const Sample& last, Subject& subject, int intervalMs) {
  const double elapsed = static_cast<double>(last.ns - first.ns) / 1e9;
  const double requested = 1000.0 / intervalMs;
  const double ticks = static_cast<double>(last.ticks - first.ticks) / elapsed;
  const QScreen* screen = subject.Window()->screen();
  return {
      {"seconds", elapsed},
      {"timer_interval_ms", subject.TimerIntervalMs()},
      {"ticks_requested_per_s", requested},
      {"ticks_per_s", ticks},
      {"ticks_ratio", ticks / requested},
      {"paints_per_s", static_cast<double>(last.paints - first.paints) / elapsed},
      {"pixels_per_s", static_cast<double>(last.pixels - first.pixels) / elapsed},
      {"cpu_seconds", last.cpu - first.cpu},
      {"cpu_percent", 100 * (last.cpu - first.cpu) / elapsed},
      {"peak_rss_mb", PeakRssMb()},
      {"rss_anon_mb", ResidentMb("RssAnon")},
      {"rss_file_mb", ResidentMb("RssFile")},
      {"rss_shmem_mb", ResidentMb("RssShmem")},
      {"frame_rate_hz", screen != nullptr ? screen->refreshRate() : 0},
  };
}

}  // namespace

int MeasureRun(WindowKind kind, int intervalMs, double seconds) {
  const auto subject = MakeSubject(kind);
  PaintHook hook(*subject);
  Steering steering(*subject);
  Sample first;
  const auto sample = [&] {
    steering.Nudge();
    return Sample{MonotonicNs(), CpuSeconds(), subject->Ticks(), subject->Paints(),
                  subject->PaintedPixels()};
  };
  // Both ends of the sample lie halfway between two ticks, so that neither end catches a tick
  // whose paint is still to come.
  ShowAndStart(*subject, hook, steering, intervalMs, kSettleMs + intervalMs / 2, [&] {
    first = sample();
    const int runMs = std::max(1, static_cast<int>(seconds * 1000 / intervalMs)) * intervalMs;
    QTimer::singleShot(runMs, Qt::PreciseTimer, [&] {
      PrintResult(Compare(first, sample(), *subject, intervalMs));
      Quit();
    });
  });
  return QApplication::exec();
}

}  // namespace krokvall::bench

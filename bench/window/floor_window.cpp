/*
 * Moves two lines by elapsed time and repaints just the strips they left and entered. Both the
 * timer's wake-ups and pointer moves run the ticks that have fallen due, but a pointer move
 * requests no paint. Wake compares the lines with the positions last painted, and paintEvent
 * records the new ones.
 */
#include "floor_window.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "qt/canvas.h"
#include "running/running_game.h"
#include "window/client_area.h"
#include "window/form1.h"

namespace krokvall::bench {

namespace {

// The limits of the game's aiming lines, in pixels of the client area; a line bounces off each.
constexpr int kLowLimit = 0;
constexpr int kHighLimit = kAimLimit;

// As in the game's canvas, fills go in bands of at most qt::kBandRows rows.
using qt::kBandRows;

// The timer's period: one interval, but no less than a display frame, rounded up to the whole
// millisecond that QTimer counts in.
int WakePeriodMs(int intervalMs, const QScreen* screen) {
  // At 60 Hz a frame is 16.67 ms, so a 1 ms interval wakes every 17 ms while a 25 ms interval
  // keeps its 25.
  const double rate =
      screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate() : kDefaultDisplayRate;
  return std::max(intervalMs, static_cast<int>(std::ceil(1000 / rate)));
}

}  // namespace

void FloorWidget::Bouncing::Move() {
  at += step;
  if (at <= kLowLimit) {
    at = kLowLimit;
    step = 1;
  } else if (at >= kHighLimit) {
    at = kHighLimit;
    step = -1;
  }
}

FloorWidget::FloorWidget() {
  // Qt no longer clears the background, so paintEvent must fill every pixel of its region.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFixedSize(kClientWidth, kClientHeight + MenuBarHeight(this));
  setWindowTitle("floor");
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Wake(); });
}

void FloorWidget::Start(int intervalMs) {
  intervalMs_ = std::max(1, intervalMs);
  ticks_ = 0;
  clock_.start();
  timer_.start(WakePeriodMs(intervalMs_, screen()));
}

void FloorWidget::RunDueTicks() {
  // Before Start the interval is 0, which would divide by zero below.
  if (intervalMs_ == 0) {
    return;
  }
  // Counted from the start of the clock, so late wake-ups lose no ticks: at 1 ms, 17.3 ms elapsed
  // makes 17 due.
  const auto due = static_cast<std::uint64_t>(clock_.nsecsElapsed() / (intervalMs_ * 1'000'000LL));
  for (; ticks_ < due; ++ticks_) {
    row_.Move();
    column_.Move();
  }
}

void FloorWidget::Wake() {
  RunDueTicks();
  QRegion strips;
  if (row_.at != shownRow_) {
    strips += Row(shownRow_);
    strips += Row(row_.at);
  }
  if (column_.at != shownColumn_) {
    strips += Column(shownColumn_);
    strips += Column(column_.at);
  }
  if (!strips.isEmpty()) {
    // Paints before returning, so the shown positions are current by the next wake-up.
    repaint(strips);
  }
}

QRect FloorWidget::Row(int y) const {
  // Both limits are included, hence the + 1.
  return {kLowLimit, y, kHighLimit - kLowLimit + 1, 1};
}

QRect FloorWidget::Column(int x) const {
  return {x, 0, 1, height()};
}

void FloorWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor background = palette().color(QPalette::Window);
  const QColor line = palette().color(QPalette::WindowText);
  const QRect row = Row(row_.at);
  const QRect column = Column(column_.at);
  for (const QRect& rect : event->region()) {
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
      const QRect band(rect.left(), top, rect.width(),
                       std::min(kBandRows, rect.bottom() + 1 - top));
      // The background goes first, then the parts of the lines inside this band; an empty
      // intersection draws nothing.
      painter.fillRect(band, background);
      painter.fillRect(band & row, line);
      painter.fillRect(band & column, line);
    }
    pixels_ += static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
  }
  shownRow_ = row_.at;
  shownColumn_ = column_.at;
  ++paints_;
  // Runs last, so callbacks see the counters with this paint included.
  for (const auto& callback : painted) {
    callback();
  }
}

void FloorWidget::mouseMoveEvent(QMouseEvent* /*event*/) {
  RunDueTicks();
}

}  // namespace krokvall::bench

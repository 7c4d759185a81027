/*
 * Turns the caller's clock readings into counts of due ticks, capped after stalls.
 */
#include "controls/tick_schedule.h"

#include <algorithm>

namespace krokvall::ctl {

void TickSchedule::Start(Duration now, int intervalMs) {
  running_ = true;
  interval_ = std::chrono::milliseconds(std::max(intervalMs, 1));
  next_ = now + interval_;
}

int TickSchedule::TakeDue(Duration now) {
  if (!running_ || now < next_) {
    return 0;
  }
  const auto due = 1 + (now - next_) / interval_;
  // At least 1, or intervals over 100 ms would never tick.
  const auto bound = std::max<Duration::rep>(1, kMaxCatchUp / interval_);
  if (due > bound) {
    next_ = now + interval_;
    return static_cast<int>(bound);
  }
  // Advances from next_, not now, so lateness doesn't accumulate.
  next_ += due * interval_;
  return static_cast<int>(due);
}

}  // namespace krokvall::ctl

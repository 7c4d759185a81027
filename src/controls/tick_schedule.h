#pragma once

#include <chrono>

namespace krokvall::ctl {

// When the ticks of a periodic timer fall due, by a clock that the caller reads and passes in.
// A caller that comes late gets every tick that fell due meanwhile, so the pace of the game does
// not follow the load of the machine; after a stall longer than kMaxCatchUp the ticks beyond it
// are dropped and the schedule starts afresh, so that nothing leaps.
class TickSchedule {
 public:
  using Duration = std::chrono::nanoseconds;

  static constexpr Duration kMaxCatchUp = std::chrono::milliseconds(100);

  // Runs from `now` with ticks every `intervalMs` milliseconds (at least 1); the first tick falls
  // due one interval from now. Starting again, or with another interval, restarts the count.
  void Start(Duration now, int intervalMs);
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  Duration Interval() const { return interval_; }

  // The ticks due by `now`, taken off the schedule.
  int TakeDue(Duration now);

  // When the next tick falls due; meaningful only while running.
  Duration NextDue() const { return next_; }

 private:
  bool running_ = false;
  Duration interval_{std::chrono::milliseconds(1)};
  Duration next_{};
};

}  // namespace krokvall::ctl

// The schedule that tells the Qt layer when the ticks of Timer1 fall due: one interval after the
// start, every tick that fell due for a late caller, and a fresh start after a long stall.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "controls/tick_schedule.h"
#include "form_fixture.h"

namespace krokvall {
namespace {

using std::chrono::milliseconds;
using tests::PrintTo;

TEST(TickSchedule, firstTickFallsDueOneIntervalAfterTheStart) {
  ctl::TickSchedule schedule;
  schedule.Start(milliseconds(1000), 10);
  EXPECT_EQ(schedule.TakeDue(milliseconds(1009)), 0);
  EXPECT_EQ(schedule.TakeDue(milliseconds(1010)), 1);
  EXPECT_EQ(schedule.TakeDue(milliseconds(1010)), 0);
  EXPECT_EQ(schedule.TakeDue(milliseconds(1019)), 0);
  EXPECT_EQ(schedule.TakeDue(milliseconds(1020)), 1);
}

struct CatchUpRow {
  std::string name;
  int intervalMs;
  milliseconds lateCall;  // after the start
  int ticks;
  milliseconds nextDue;  // after the start
};

class TickCatchUp : public ::testing::TestWithParam<CatchUpRow> {};

TEST_P(TickCatchUp, lateCallerGetsTheTicksThatFellDueUpToATenthOfASecond) {
  const CatchUpRow& row = GetParam();
  ctl::TickSchedule schedule;
  schedule.Start(milliseconds(0), row.intervalMs);
  EXPECT_EQ(schedule.TakeDue(row.lateCall), row.ticks);
  EXPECT_EQ(schedule.NextDue(), row.nextDue);
}

INSTANTIATE_TEST_SUITE_P(
    TickSchedule, TickCatchUp,
    ::testing::Values(
        // Ticks that fell due are all delivered and the schedule keeps its beat.
        CatchUpRow{"fewTicksLate", 10, milliseconds(25), 2, milliseconds(30)},
        CatchUpRow{"manyTicksLate", 1, milliseconds(37), 37, milliseconds(38)},
        CatchUpRow{"exactlyATenthOfASecondOfTicks", 1, milliseconds(100), 100, milliseconds(101)},
        CatchUpRow{"aTenthOfASecondOfTicksBetweenTwoTicks", 10, milliseconds(105), 10,
                   milliseconds(110)},
        // Beyond a tenth of a second the rest is dropped and the beat starts afresh.
        CatchUpRow{"justBeyondTheBound", 1, milliseconds(101), 100, milliseconds(102)},
        CatchUpRow{"stalledASecondAtTheFastestSpeed", 1, milliseconds(1000), 100,
                   milliseconds(1001)},
        CatchUpRow{"stalledAtTheSlowestSpeed", 50, milliseconds(10000), 2, milliseconds(10050)},
        CatchUpRow{"sleptWithTheDefaultSpeed", 25, milliseconds(60000), 4, milliseconds(60025)}),
    RowName());

TEST(TickSchedule, restartingStartsTheCountAfresh) {
  ctl::TickSchedule schedule;
  schedule.Start(milliseconds(0), 10);
  schedule.Start(milliseconds(55), 20);
  EXPECT_EQ(schedule.Interval(), milliseconds(20));
  EXPECT_EQ(schedule.TakeDue(milliseconds(74)), 0);
  EXPECT_EQ(schedule.TakeDue(milliseconds(75)), 1);
}

TEST(TickSchedule, intervalIsAtLeastOneMillisecond) {
  ctl::TickSchedule schedule;
  schedule.Start(milliseconds(0), 0);
  EXPECT_EQ(schedule.Interval(), milliseconds(1));
  EXPECT_EQ(schedule.TakeDue(milliseconds(5)), 5);
}

TEST(TickSchedule, nothingFallsDueUnlessItRuns) {
  ctl::TickSchedule schedule;
  EXPECT_FALSE(schedule.Running());
  EXPECT_EQ(schedule.TakeDue(milliseconds(1000)), 0);

  schedule.Start(milliseconds(0), 1);
  schedule.Stop();
  EXPECT_FALSE(schedule.Running());
  EXPECT_EQ(schedule.TakeDue(milliseconds(50)), 0);
}

}  // namespace
}  // namespace krokvall

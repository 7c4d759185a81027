// The moving crosshair: one pixel a tick between 0 and 305, steered by the direction of the mouse,
// its speed set by the scroll bar.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"

namespace krokvall {
namespace {

using tests::PrintTo;

using Crosshair = LoadedForm;

// Both end points of each aiming line always move together, and only along the line's own axis.
void ExpectLinesStraight(const Form1& form) {
  EXPECT_EQ(form.Line1.y1, form.Line1.y2);
  // Line1 is the horizontal line and Line2 the vertical one, so the aim point is Line2.x1 across
  // and Line1.y1 down. The fixed ends, 305 and 319, must survive every move.
  EXPECT_EQ(form.Line1.x1, 0);
  EXPECT_EQ(form.Line1.x2, 305);
  EXPECT_EQ(form.Line2.x1, form.Line2.x2);
  EXPECT_EQ(form.Line2.y1, 0);
  EXPECT_EQ(form.Line2.y2, 319);
}

struct MouseHistory {
  std::string name;
  std::vector<std::pair<float, float>> moves;
};

class FirstTick : public LoadedForm, public ::testing::WithParamInterface<MouseHistory> {};

// The mouse histories leave different steps behind, but the first tick must give the same result
// for each. After a move left and up the steps are -1 and point further outside, yet the lines
// must land on 0 with the steps at +1.
TEST_P(FirstTick, takesTheAimPointFromOutsideToTheTopLeftCorner) {
  for (const auto& [x, y] : GetParam().moves) {
    form.FormMouseMove(x, y);
  }
  ASSERT_EQ(form.Line2.x1, -1);
  ASSERT_EQ(form.Line1.y1, -1);

  form.Timer1Tick();

  EXPECT_EQ(form.Line2.x1, 0);
  EXPECT_EQ(form.Line1.y1, 0);
  EXPECT_EQ(form.State().stepX, 1);
  EXPECT_EQ(form.State().stepY, 1);
  EXPECT_TRUE(form.Line1.visible);
  EXPECT_TRUE(form.Line2.visible);
  ExpectLinesStraight(form);
}

INSTANTIATE_TEST_SUITE_P(Crosshair, FirstTick,
                         ::testing::Values(MouseHistory{"withoutMouseMotion", {}},
                                           MouseHistory{"afterAMoveRightAndDown", {{10, 10}}},
                                           MouseHistory{"afterAMoveLeftAndUp", {{10, 10}, {5, 5}}}),
                         RowName());

struct TickRow {
  int tick;
  float position;
  double step;
};

// The lines start at -1, so tick n puts them at n - 1 until tick 306 reaches 305. Tick 307 would
// pass the limit: the position stays at 305 and only the step turns. Tick 308 then gives 304, tick
// 612 gives 305 - 305 = 0, and tick 613 turns the step there in the same way.
TEST_F(Crosshair, withoutMouseMotionBouncesStoppingTwiceAtEachLimit) {
  // Both lines start together and so move together, diagonally.
  const std::vector<TickRow> expected = {
      {1, 0, 1},      {2, 1, 1},    {306, 305, 1}, {307, 305, -1},
      {308, 304, -1}, {612, 0, -1}, {613, 0, 1},   {614, 1, 1},
  };
  std::size_t row = 0;
  float previous = -1;
  for (int tick = 1; tick <= 614; ++tick) {
    form.Timer1Tick();
    // Checked at every tick, also between the rows of the table, so that a jump cannot hide there.
    // A tick may stand still at a limit but never move more than one pixel.
    ASSERT_LE(std::abs(form.Line2.x1 - previous), 1) << "tick " << tick;
    previous = form.Line2.x1;
    // The rows must be in rising order of tick, since the next row is looked at only after the
    // current one has matched.
    if (row < expected.size() && expected[row].tick == tick) {
      SCOPED_TRACE("tick " + std::to_string(tick));
      EXPECT_EQ(form.Line2.x1, expected[row].position);
      EXPECT_EQ(form.Line1.y1, expected[row].position);
      EXPECT_EQ(form.State().stepX, expected[row].step);
      EXPECT_EQ(form.State().stepY, expected[row].step);
      ExpectLinesStraight(form);
      ++row;
    }
  }
  // Fails if a row was never reached, which would otherwise leave its expectations silently
  // unchecked.
  EXPECT_EQ(row, expected.size());
}

struct PinRow {
  std::string name;
  // One more than the distance from 0, because the lines start at -1: 306 ticks to reach 305, and
  // 1 tick to reach 0.
  int ticksToReachTheLimit;
  float limit;
  float mouseStart;
  float mouseDirection;  // +1 right and down, -1 left and up
};

class SteeringAtALimit : public LoadedForm, public ::testing::WithParamInterface<PinRow> {};

// Each mouse move turns the step towards the limit again, and the tick after it refuses to pass
// the limit and turns the step back. So the lines stay put for as long as a move comes before
// every tick.
TEST_P(SteeringAtALimit, keepsTheLinesPinnedWhileTheMouseKeepsMoving) {
  const PinRow& row = GetParam();
  for (int tick = 0; tick < row.ticksToReachTheLimit; ++tick) {
    form.Timer1Tick();
  }
  ASSERT_EQ(form.Line2.x1, row.limit);
  // Gives the first move of the loop a known position to be compared with. At the limit 0 the
  // mouse goes from 200 to 199, which counts as left and up.
  form.FormMouseMove(row.mouseStart, row.mouseStart);

  for (int move = 1; move <= 5; ++move) {
    SCOPED_TRACE("move " + std::to_string(move));
    const float mouse = row.mouseStart + row.mouseDirection * static_cast<float>(move);
    form.FormMouseMove(mouse, mouse);
    EXPECT_EQ(form.State().stepX, row.mouseDirection);
    form.Timer1Tick();
    EXPECT_EQ(form.Line2.x1, row.limit);
    EXPECT_EQ(form.Line1.y1, row.limit);
    EXPECT_EQ(form.State().stepX, -row.mouseDirection);
    EXPECT_EQ(form.State().stepY, -row.mouseDirection);
  }

  // No move comes before this tick, so the step that the last tick turned round takes effect: 305
  // goes to 304, and 0 goes to 1.
  form.Timer1Tick();  // the mouse rests: the lines leave the limit
  EXPECT_EQ(form.Line2.x1, row.limit - row.mouseDirection);
  EXPECT_EQ(form.Line1.y1, row.limit - row.mouseDirection);
}

INSTANTIATE_TEST_SUITE_P(Crosshair, SteeringAtALimit,
                         ::testing::Values(PinRow{.name = "rightAndDownAt305",
                                                  .ticksToReachTheLimit = 306,
                                                  .limit = 305,
                                                  .mouseStart = 100,
                                                  .mouseDirection = 1},
                                           PinRow{.name = "leftAndUpAt0",
                                                  .ticksToReachTheLimit = 1,
                                                  .limit = 0,
                                                  .mouseStart = 200,
                                                  .mouseDirection = -1}),
                         RowName());

struct SteeringRow {
  std::string name;
  // Must hold at least one move, since the test reads the last one with back().
  std::vector<std::pair<float, float>> moves;
  double stepX;
  double stepY;
};

class Steering : public LoadedForm, public ::testing::WithParamInterface<SteeringRow> {};

// Each axis compares the new position with the one before it and keeps its step when they are
// equal. In the last row the mouse goes from (120, 80) to (110, 90): x falls and y grows, so the
// steps are -1 and 1, whatever the earlier moves chose.
TEST_P(Steering, followsTheDirectionOfTheLastMotionOnEachAxis) {
  const SteeringRow& row = GetParam();
  for (const auto& [x, y] : row.moves) {
    form.FormMouseMove(x, y);
  }
  EXPECT_EQ(form.State().stepX, row.stepX);
  EXPECT_EQ(form.State().stepY, row.stepY);
  EXPECT_EQ(form.State().lastMouseX, row.moves.back().first);
  EXPECT_EQ(form.State().lastMouseY, row.moves.back().second);
  // A mouse move only chooses directions; the lines wait for the next tick.
  EXPECT_EQ(form.Line2.x1, -1);
  EXPECT_EQ(form.Line1.y1, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Crosshair, Steering,
    ::testing::Values(
        SteeringRow{"rightAndDown", {{100, 100}}, 1, 1},
        SteeringRow{"leftAndUp", {{100, 100}, {90, 80}}, -1, -1},
        SteeringRow{"purelyVerticalKeepsStepX", {{100, 100}, {90, 90}, {90, 120}}, -1, 1},
        SteeringRow{"purelyHorizontalKeepsStepY", {{100, 100}, {90, 90}, {120, 90}}, 1, -1},
        SteeringRow{"noMotionKeepsBoth", {{100, 100}, {90, 90}, {90, 90}}, -1, -1},
        SteeringRow{"lastOfSeveralMovesDecides", {{100, 100}, {120, 80}, {110, 90}}, -1, 1}),
    RowName());

TEST_F(Crosshair, steeringTakesEffectAtTheNextTick) {
  form.Timer1Tick();  // (0, 0), both steps +1
  form.Timer1Tick();  // (1, 1)
  form.FormMouseMove(50, 50);
  // Turns only the vertical step, so the next tick takes (1, 1) to (2, 0).
  form.FormMouseMove(50, 40);  // up, x unchanged
  form.Timer1Tick();
  EXPECT_EQ(form.Line2.x1, 2);
  EXPECT_EQ(form.Line1.y1, 0);
}

TEST_F(Crosshair, linesAreDrawnAboveTheBoardAndTheDarts) {
  form.Timer1Tick();
  std::vector<std::string> order = DrawingOrderNames(form);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], "Line1");
  EXPECT_EQ(order.back(), "Line2");

  // A new dart goes in front of the lines and stays there until the next tick brings both lines to
  // the front again, Line2 last.
  form.FormClick();
  order = DrawingOrderNames(form);
  EXPECT_EQ(order.back(), "shpPil(0)");

  form.Timer1Tick();
  order = DrawingOrderNames(form);
  EXPECT_EQ(order[order.size() - 2], "Line1");
  EXPECT_EQ(order.back(), "Line2");
}

// --- Speed ---

TEST_F(Crosshair, speedItemTogglesTheScrollBarAndLeavesTheTimerOn) {
  // Three clicks show the bar, hide it and show it again, so odd clicks must leave it visible and
  // the menu item checked.
  for (int click = 1; click <= 3; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    form.MnuNivåClick();
    const bool shown = click % 2 == 1;
    EXPECT_EQ(form.HScroll1.visible, shown);
    EXPECT_EQ(form.mnuNivå.checked, shown);
    EXPECT_TRUE(form.Timer1.enabled);
    EXPECT_EQ(form.Timer1.interval, 25);
  }
}

// The bar's value is used directly as the interval, so a higher value means a slower crosshair.
// The values go up and down to show that no earlier one lingers.
TEST_F(Crosshair, scrollBarSetsTheIntervalFromItsValue) {
  const std::vector<std::pair<int, int>> valueToInterval = {{1, 1}, {50, 50}, {10, 10}, {25, 25}};
  for (const auto& [value, interval] : valueToInterval) {
    SCOPED_TRACE("value " + std::to_string(value));
    form.ScrollBarMoved(value);
    EXPECT_EQ(form.HScroll1.value, value);
    EXPECT_EQ(form.Timer1.interval, interval);
  }
  // Moving the bar leaves the timer off, whereas the menu item alone leaves it running.
  EXPECT_FALSE(form.Timer1.enabled);
}

}  // namespace
}  // namespace krokvall

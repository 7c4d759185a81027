// The game running on a clock as both front ends run it: Timer1 on its schedule, the ticks before
// every event, the message boxes queued and input held off while one is open, and when a cached
// board is stale.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form1_test_access.h"
#include "form_fixture.h"
#include "running/running_game.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using std::chrono::milliseconds;
using tests::PrintTo;
using tests::RowName;

constexpr int kInterval = 25;  // ms, Timer1's interval as the window starts

// Puts the crossing of the aiming lines at (x, y) and evaluates it, as the end of a tick does.
void AimAt(Form1& form, float x, float y) {
  form.Line2.x1 = form.Line2.x2 = x;
  form.Line1.y1 = form.Line1.y2 = y;
  Form1TestAccess::EvaluateAim(form);
}

// What an event came to, kind by kind.
std::vector<OutcomeKind> Kinds(const Outcomes& outcomes) {
  std::vector<OutcomeKind> kinds;
  for (const Outcome& outcome : outcomes) {
    kinds.push_back(outcome.kind);
  }
  return kinds;
}
const std::vector<OutcomeKind> kHeld{OutcomeKind::Held};
const std::vector<OutcomeKind> kNothing{OutcomeKind::Nothing};

// A loaded window whose changes a front end has shown at `start`.
class Running : public ::testing::Test {
 protected:
  Running() {
    Form1TestAccess::Handle(game, start, [](Form1& form) { form.FormLoad(); });
    game.Step(start);
  }

  // A game of 301 chosen at `at`, its changes shown then, which sets the timer going.
  void Start301(milliseconds at) {
    Form1TestAccess::Handle(game, at, [](Form1& form) { form.MnuNyttClick(k301); });
    game.Step(at);
  }

  const milliseconds start{1000};
  RunningGame game;
};

TEST_F(Running, timerTicksOnItsScheduleFromWhenItsChangeWasShownAndIsCountedOnce) {
  EXPECT_EQ(game.RunDueTicks(start + milliseconds(500)), 0) << "the timer is off";
  EXPECT_FALSE(game.Ticking());

  Start301(start);
  EXPECT_TRUE(game.Ticking());
  EXPECT_EQ(game.NextTickDue(), start + milliseconds(kInterval));
  EXPECT_EQ(game.RunDueTicks(start + milliseconds(kInterval - 1)), 0);
  EXPECT_EQ(game.RunDueTicks(start + milliseconds(3 * kInterval)), 3);
  // The event's own ticks have run already: the event at the same moment adds none.
  Form1TestAccess::Handle(game, start + milliseconds(3 * kInterval), [](Form1&) {});
  EXPECT_EQ(game.Ticks(), 3u);
  EXPECT_EQ(game.Form().Line1.y1, 2) << "three ticks from just above the client area";

  // A new interval restarts the schedule from the moment its change is shown.
  const milliseconds moved = start + milliseconds(100);
  Form1TestAccess::Handle(game, moved, [](Form1& form) { form.ScrollBarMoved(10); });
  EXPECT_EQ(game.Ticks(), 4u);
  game.TakeChanges(moved);
  EXPECT_EQ(game.NextTickDue(), moved + milliseconds(10));
  EXPECT_EQ(game.RunDueTicks(moved + milliseconds(35)), 3);
  EXPECT_EQ(game.Ticks(), 7u);
}

// A display frame's one call: the ticks that fell due, with what they and the events before them
// changed; a frame with nothing due runs no tick and reports nothing.
TEST_F(Running, aFrameStepRunsTheTicksThatFellDueAndGivesWhatChanged) {
  const FrameStep idle = game.Step(start + milliseconds(500));
  EXPECT_EQ(idle.ticks, 0) << "the timer is off";
  EXPECT_TRUE(idle.changes.Empty());
  EXPECT_EQ(idle.message, std::nullopt);

  Form1TestAccess::Handle(game, start, [](Form1& form) { form.MnuNyttClick(k301); });
  const FrameStep started = game.Step(start);
  EXPECT_EQ(started.ticks, 0);
  EXPECT_TRUE(started.changes.timerChanged) << "the event's changes come with the next frame";
  EXPECT_FALSE(started.changes.OnlyDrawnElementsMoved());

  const FrameStep ticked = game.Step(start + milliseconds(3 * kInterval));
  EXPECT_EQ(ticked.ticks, 3);
  EXPECT_EQ(game.Ticks(), 3u);
  EXPECT_FALSE(ticked.changes.dirtyAreas.empty() && ticked.changes.invertedAreas.empty())
      << "the aiming lines moved";
  EXPECT_TRUE(ticked.changes.OnlyDrawnElementsMoved());
  EXPECT_EQ(game.Step(start + milliseconds(3 * kInterval)).ticks, 0) << "each tick runs once";
}

// The frame step says when a front end's cached board is to be drawn afresh, once, and where the
// board ends in the drawing order.
TEST_F(Running, aFrameStepRedrawsTheBoardOnceWhenItsCacheIsStale) {
  RunningGame fresh;
  Form1TestAccess::Handle(fresh, start, [](Form1& form) { form.FormLoad(); });
  FrameStep step = fresh.Step(start);
  EXPECT_TRUE(step.redrawBoard) << "a board never drawn";
  EXPECT_EQ(step.boardEnd, BoardEnd(fresh.Form().DrawingOrder()));
  EXPECT_FALSE(fresh.Step(start).redrawBoard) << "drawn by the frame before";

  // The first tick brings the aiming lines into the client area, above the board's top elements:
  // the board ends lower in the order, and what it shows changed.
  const std::size_t before = step.boardEnd;
  Form1TestAccess::Handle(fresh, start, [](Form1& form) { form.MnuNyttClick(kRoundTheClock); });
  fresh.Step(start);
  step = fresh.Step(start + milliseconds(kInterval));
  EXPECT_EQ(step.ticks, 1);
  EXPECT_TRUE(step.redrawBoard) << "the aiming lines left the board";
  EXPECT_LT(step.boardEnd, before);
  EXPECT_EQ(step.boardEnd, BoardEnd(fresh.Form().DrawingOrder()));
  EXPECT_FALSE(fresh.Step(start + milliseconds(kInterval + 1)).redrawBoard);
}

// How a front end goes on after an event that asked for a message box, and answers it.
struct Host {
  std::string name;
  // From the event's end to the box's answer: takes the changes and the box, lets time pass and
  // tries input meanwhile; returns when the box was answered.
  std::function<void(RunningGame&, milliseconds eventAt)> untilAnswered;
};

// Input that the box must keep away: a click and a new game.
void TryInput(RunningGame& game, milliseconds at) {
  EXPECT_EQ(Kinds(Form1TestAccess::Handle(game, at, [](Form1& form) { form.FormClick(); })), kHeld);
  EXPECT_EQ(Kinds(Form1TestAccess::Handle(game, at,
                                          [](Form1& form) { form.MnuNyttClick(kRoundTheClock); })),
            kHeld);
}

const Host kWindow{"Window",
                   // Shows the changes and opens the box modal at once; its timer wakes now and
                   // then while the box is open.
                   [](RunningGame& game, milliseconds eventAt) {
                     ASSERT_EQ(game.Step(eventAt).message, kStartOnADouble);
                     for (int wake = 1; wake <= 4; ++wake) {
                       const milliseconds at = eventAt + milliseconds(wake * kInterval);
                       EXPECT_EQ(game.Step(at).message, std::nullopt)
                           << "the open box was given again";
                       TryInput(game, at);
                     }
                     game.MessageAnswered();
                   }};

const Host kPage{"Page",
                 // Returns from the event at once; the next display frame takes the changes and the
                 // box, and the box is answered some frames later. Input comes between the frames.
                 [](RunningGame& game, milliseconds eventAt) {
                   TryInput(game, eventAt + milliseconds(5));
                   std::optional<ctl::MessageBox> box;
                   for (int frame = 1; frame <= 6; ++frame) {
                     const milliseconds at = eventAt + milliseconds(frame * 17);
                     if (const std::optional<ctl::MessageBox> given = game.Step(at).message) {
                       EXPECT_FALSE(box) << "the box was given twice";
                       box = given;
                     }
                     TryInput(game, at);
                   }
                   ASSERT_EQ(box, kStartOnADouble);
                   game.MessageAnswered();
                 }};

class MessageBoxes : public Running, public ::testing::WithParamInterface<Host> {};

// A rule that a handler runs after its message sees the game as the handler left it, in either
// front end: no tick and no input comes between, and the box opens only when the handler is over.
TEST_P(MessageBoxes, aRuleAfterAMessageRunsBeforeAnyTickAndTheBoxHoldsOffInputUntilAnswered) {
  Start301(start);
  const milliseconds clickAt = start + milliseconds(4 * kInterval + 10);
  float aimedY = 0;
  std::optional<bool> queuedAtTheRule;
  std::optional<std::uint64_t> ticksAtTheRule;
  std::optional<float> lineAtTheRule;
  const Outcomes reached = Form1TestAccess::Handle(game, clickAt, [&](Form1& form) {
    AimAt(form, 150, 100);  // a single 20: a refused start, which asks for a box
    aimedY = form.Line1.y1;
    form.FormClick();
    // The rule after the message.
    queuedAtTheRule = game.MessageOpen();
    ticksAtTheRule = game.Ticks();
    lineAtTheRule = form.Line1.y1;
    form.Label(kStatus).caption = "efter";
  });
  ASSERT_EQ(Kinds(reached), std::vector{OutcomeKind::Refused});
  EXPECT_EQ(queuedAtTheRule, true) << "the box was not asked for";
  EXPECT_EQ(ticksAtTheRule, 4u) << "ticks ran between the message and the rule after it";
  EXPECT_EQ(lineAtTheRule, aimedY);

  GetParam().untilAnswered(game, clickAt);

  EXPECT_FALSE(game.MessageOpen());
  EXPECT_EQ(game.Form().Label(kStatus).caption, "efter");
  EXPECT_EQ(game.Form().State().dartsOnBoard, 1) << "input reached the window behind the box";
  EXPECT_EQ(game.Form().State().gameMode, k301);
  EXPECT_GT(game.Ticks(), 4u) << "the timer stopped while the box was open";
  const milliseconds later = clickAt + milliseconds(200);
  EXPECT_NE(Kinds(Form1TestAccess::Handle(game, later, [](Form1& form) { form.FormClick(); })),
            kHeld);
  EXPECT_EQ(game.Form().State().dartsOnBoard, 2) << "input stayed held off after the answer";
}

INSTANTIATE_TEST_SUITE_P(BothHosts, MessageBoxes, ::testing::Values(kWindow, kPage), RowName());

// The events a front end sends, as RunningGame gives them: each does what the window's own
// handler does, and behind an open box none reaches the window.
TEST_F(Running, theEventsOfAFrontEndReachTheWindowAsItsHandlersAndNoneGetsPastABox) {
  EXPECT_EQ(Kinds(game.ChooseMenu(start, "mnuNytt(1)")), kNothing);
  EXPECT_EQ(game.Form().State().gameMode, k301);
  EXPECT_EQ(Kinds(game.ChooseMenu(start, "mnuTomt")), kNothing)
      << "a separator's id reaches the window";
  EXPECT_EQ(Kinds(game.ChooseMenu(start, "mnuNytt(3)")), kNothing)
      << "and so does the id of no item";
  EXPECT_EQ(game.Form().State().gameMode, k301) << "but neither chooses anything";
  EXPECT_EQ(Kinds(game.ScrollBarMoved(start, 10)), kNothing);
  EXPECT_EQ(game.Form().Timer1.interval, 10);

  // A single 20 is refused as the start, with a box.
  Form1TestAccess::Handle(game, start, [](Form1& form) { AimAt(form, 150, 100); });
  EXPECT_EQ(Kinds(game.PointerClick(start, 150, 100)), std::vector{OutcomeKind::Refused});
  ASSERT_TRUE(game.MessageOpen());
  EXPECT_EQ(Kinds(game.PointerMove(start, 10, 10)), kHeld);
  EXPECT_EQ(Kinds(game.PointerClick(start, 150, 100)), kHeld);
  EXPECT_EQ(Kinds(game.PointerDoubleClick(start, 150, 100)), kHeld);
  EXPECT_EQ(Kinds(game.ScrollBarMoved(start, 40)), kHeld);
  EXPECT_EQ(Kinds(game.ChooseMenu(start, "mnuNytt(2)")), kHeld);
  const KeyOutcomes key = game.KeyDown(start, {Key::Space, false, KeyboardFocus::GameArea});
  EXPECT_FALSE(key.taken);
  EXPECT_EQ(Kinds(key.outcomes), kHeld);
  EXPECT_EQ(game.Form().State().gameMode, k301);
  EXPECT_EQ(game.Form().Timer1.interval, 10);
  EXPECT_EQ(game.Form().State().dartsOnBoard, 1);
}

// --- What an event came to ---

using Event = std::function<Outcomes(RunningGame&, milliseconds)>;

struct OutcomeRow {
  std::string name;
  std::function<void(Form1&)> position;  // brings the window there, as one event
  Event event;
  Outcomes expected;
};

// A game of `mode` with `pointsLeft` shown ("" for its start), darts thrown at `thrown`, and the
// aim point then at `next`.
std::function<void(Form1&)> Position(int mode, std::string pointsLeft, std::vector<Aim> thrown,
                                     Aim next) {
  return [=](Form1& form) {
    form.MnuNyttClick(mode);
    if (!pointsLeft.empty()) {
      form.Label(kPointsLeft).caption = pointsLeft;
    }
    for (const Aim& aim : thrown) {
      AimAt(form, aim.x, aim.y);
      form.FormClick();
    }
    AimAt(form, next.x, next.y);
  };
}

Outcome Thrown(OutcomeKind kind, double points, bool onADouble, std::string panel,
               std::optional<ctl::MessageBox> box = std::nullopt) {
  return {.kind = kind,
          .points = points,
          .onADouble = onADouble,
          .box = std::move(box),
          .panel = std::move(panel)};
}

const Event kClick = [](RunningGame& game, milliseconds at) {
  return game.PointerClick(at, kBoardX, kBoardY);
};
const Event kSpace = [](RunningGame& game, milliseconds at) {
  return game.KeyDown(at, {Key::Space, false, KeyboardFocus::GameArea}).outcomes;
};
// The window's own double click, a click and then a double click, with no tick between.
const Event kDoubleClick = [](RunningGame& game, milliseconds at) {
  return Form1TestAccess::Handle(game, at, [](Form1& form) {
    form.FormClick();
    form.FormDblClick();
  });
};
// A click on "Kvar", which keeps it.
const Event kClickOnTheSidePanel = [](RunningGame& game, milliseconds at) {
  const ctl::Rect& frame = game.Form().Frame(kPointsLeft).place;
  return game.PointerClick(at, static_cast<float>(frame.left + frame.width / 2),
                           static_cast<float>(frame.top + frame.height / 2));
};

class EventOutcomes : public Running, public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(EventOutcomes, areReturnedByTheEventInTheOrderTheyCame) {
  const OutcomeRow& row = GetParam();
  Form1TestAccess::Handle(game, start, row.position);
  EXPECT_EQ(row.event(game, start), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Running, EventOutcomes,
    ::testing::Values(
        OutcomeRow{"scoredInRoundTheClock",
                   Position(kRoundTheClock, "", {}, kSingle1),
                   kClick,
                   {Thrown(OutcomeKind::Scored, 1, false, "Utfall 1, Träffa 2")}},
        OutcomeRow{"scoredBySpace",
                   Position(k301, "", {kDouble20}, kSingle20),
                   kSpace,
                   {Thrown(OutcomeKind::Scored, 20, false, "Utfall 20, Kvar 241")}},
        OutcomeRow{"aMissScoresNothing",
                   Position(k301, "", {kDouble20}, kMiss),
                   kClick,
                   {Thrown(OutcomeKind::Scored, 0, false, "Utfall 0, Kvar 261")}},
        OutcomeRow{"refusedStartOffADouble",
                   Position(k301, "", {}, kSingle20),
                   kClick,
                   {Thrown(OutcomeKind::Refused, 20, false, "Kvar 301", kStartOnADouble)}},
        OutcomeRow{"bust",
                   Position(k301, "30", {}, kDouble20),
                   kClick,
                   {Thrown(OutcomeKind::Bust, 0, true, "Utfall 0, Kvar 30")}},
        OutcomeRow{"finishedOnADouble",
                   Position(k501, "40", {}, kDouble20),
                   kClick,
                   {Thrown(OutcomeKind::Finished, 40, true, "Utfall 40, Kvar 0")}},
        OutcomeRow{
            "finishedOffADoubleWithItsBox",
            Position(k301, "20", {}, kSingle20),
            kClick,
            {Thrown(OutcomeKind::Finished, 20, false, "Utfall 20, Kvar 0", kFinishOnADouble)}},
        OutcomeRow{"collected",
                   Position(k301, "", {kDouble20, kSingle20, kSingle1}, kBull),
                   kClick,
                   {OutcomeOf(OutcomeKind::Collected)}},
        OutcomeRow{"statusHiddenOnceTheGameIsOver",
                   Position(k301, "40", {kDouble20}, kSingle20),
                   kClick,
                   {OutcomeOf(OutcomeKind::StatusHidden)}},
        OutcomeRow{"nothingOnTheSidePanel",
                   Position(k301, "", {}, kDouble20),
                   kClickOnTheSidePanel,
                   {OutcomeOf(OutcomeKind::Nothing)}},
        OutcomeRow{"heldWhileTheBoxIsOpen",
                   Position(k301, "", {kSingle20}, kDouble20),
                   kSpace,
                   {OutcomeOf(OutcomeKind::Held)}},
        OutcomeRow{"doubleClickThrowsTheLastDartThenCollects",
                   Position(k301, "", {kDouble20, kSingle20}, kSingle1),
                   kDoubleClick,
                   {Thrown(OutcomeKind::Scored, 1, false, "Utfall 1, Kvar 240, Hämta pilarna"),
                    OutcomeOf(OutcomeKind::Collected)}},
        // Both darts take the points the last tick found: the second one below 0, which ends
        // the game as 0 does, with no box.
        OutcomeRow{"doubleClickBetweenTicksBelowNothingLeft",
                   Position(k301, "30", {}, kSingle20),
                   kDoubleClick,
                   {Thrown(OutcomeKind::Scored, 20, false, "Utfall 20, Kvar 10"),
                    Thrown(OutcomeKind::Finished, 20, false, "Utfall 20, Kvar -10")}}),
    RowName());

TEST_F(Running, closedWindowTakesNoMoreInput) {
  Start301(start);
  EXPECT_EQ(
      Kinds(Form1TestAccess::Handle(game, start, [](Form1& form) { form.MnuAvslutaClick(); })),
      kNothing);
  EXPECT_EQ(Kinds(Form1TestAccess::Handle(game, start, [](Form1& form) { form.FormClick(); })),
            kNothing);
  EXPECT_EQ(Kinds(game.KeyDown(start, {Key::Space, false, KeyboardFocus::GameArea}).outcomes),
            kNothing);
  EXPECT_EQ(game.Form().State().dartsOnBoard, 0);
}

// The board of a front end's cache ends below the first shown inverted element (BoardEnd).
TEST(BoardCache, isStaleWhenTheBoardChangedOrAShownElementEntersOrLeavesIt) {
  RunningGame game;
  Form1TestAccess::Handle(game, milliseconds(0), [](Form1& form) { form.FormLoad(); });
  BoardCache cache;
  const auto stale = [&] {
    const std::vector<Drawn> order = game.Form().DrawingOrder();
    return cache.Stale(order, BoardEnd(order));
  };
  const auto refresh = [&] {
    const std::vector<Drawn> order = game.Form().DrawingOrder();
    cache.Refreshed(order, BoardEnd(order));
  };
  EXPECT_TRUE(stale()) << "a cache never drawn";
  refresh();
  EXPECT_FALSE(stale());
  cache.Invalidate();
  EXPECT_TRUE(stale()) << "after the board changed";
  refresh();

  // Outside the client area the aiming lines paint nothing and lie on the board; the first tick
  // brings them in, above Line3 and Line4, and they leave it.
  Form1TestAccess::Handle(game, milliseconds(0), [](Form1& form) {
    form.MnuNyttClick(kRoundTheClock);
    form.Timer1Tick();
  });
  EXPECT_TRUE(stale()) << "the aiming lines left the board";
  refresh();
  // A dart goes in front of the lines, and the next tick brings them in front of the dart: the
  // board's end moves, and what the board shows stays.
  Form1TestAccess::Handle(game, milliseconds(0), [](Form1& form) {
    AimAt(form, 150, 100);
    form.FormClick();
  });
  EXPECT_FALSE(stale()) << "after a throw";
  Form1TestAccess::Handle(game, milliseconds(0), [](Form1& form) { form.Timer1Tick(); });
  EXPECT_FALSE(stale()) << "after the tick that brings the lines in front of the dart";
  Form1TestAccess::Handle(game, milliseconds(0), [](Form1& form) {
    form.FormClick();
    form.FormClick();
    form.FormClick();
  });
  EXPECT_FALSE(stale()) << "after the darts were collected";
}

}  // namespace
}  // namespace krokvall

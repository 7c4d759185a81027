// The game's invariants, each broken alone in what a game in play shows; and what they allow
// where a front end could be taken for breaking them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/geometry.h"
#include "invariants/invariants.h"
#include "named_cases.h"
#include "state/game_state.h"
#include "window/client_area.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall::invariants {
namespace {

using tests::PrintTo;
using tests::RowName;

// A game of 301 in play: two darts thrown, the speed bar shown, a tick just run.
Shown InPlay() {
  // Each row of both tables starts from a fresh copy of this and changes only what it names, so
  // the values here must break nothing themselves; the row inPlay checks that.
  Shown shown;
  // All four flags are set so that every invariant tied to a moment applies. Clearing one relaxes
  // the checks that depend on it, as the last rows of the Kept table do.
  shown.moment = {.ticked = true, .justTicked = true, .gameChosen = true, .timerStarted = true};
  // Must equal the markers shown: two darts, two markers.
  shown.variables.dartsOnBoard = 2;
  shown.markers = 2;
  // The captions agree with one another: 261 is 301 less 40, as after two darts of 20. Index 0
  // stays empty because no such label exists.
  shown.labels = {std::nullopt, "261", "0", "", "2", "20"};
  // Once a game is chosen, exactly one of the kPointsLeft and kToHit frames may be shown, and the
  // read-out in the hidden one must be "0".
  shown.frames = {false, true, false, false, true, true};
  shown.helpChecked = false;
  shown.speedChecked = true;
  shown.speedBarShown = true;
  // Must equal timerInterval: 10 against 10 passes, 10 against 11 does not.
  shown.speedBarValue = 10;
  shown.timerInterval = 10;
  shown.timerEnabled = true;
  // The horizontal line comes first, then the vertical one. Swapping them, slanting one or
  // shortening one breaks the invariant.
  shown.lines = {{.x1 = 0, .y1 = 17, .x2 = kAimLimit, .y2 = 17},
                 {.x1 = 40, .y1 = 0, .x2 = 40, .y2 = 319}};
  shown.linesLast = true;
  // After a tick each step is 1 or -1; 0 and 2 are both refused.
  shown.variables.stepX = 1;
  shown.variables.stepY = -1;
  shown.variables.gameMode = k301;
  shown.variables.ringFactor = board::ring::kSingle;
  shown.variables.score = 20;
  return shown;
}

struct Change {
  // Becomes part of the gtest name, so it must be unique within its table and hold only letters,
  // digits and underscores.
  std::string name;
  // Edits the fresh InPlay() copy in place, so no row sees another row's change.
  std::function<void(Shown&)> change;
  std::string broken;  // what the first sentence says, in part; empty: nothing is broken
};

class Invariants : public ::testing::TestWithParam<Change> {};

TEST_P(Invariants, tellWhatIsBroken) {
  Shown shown = InPlay();
  GetParam().change(shown);
  const std::vector<std::string> broken = BrokenInvariants(shown);
  if (GetParam().broken.empty()) {
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an element.
    EXPECT_TRUE(broken.empty()) << broken.front();
  } else {
    // ASSERT leaves the test here on an empty list, which keeps front() below from being called on
    // one.
    ASSERT_FALSE(broken.empty());
    // Only the first sentence is compared. A change that breaks several invariants must therefore
    // expect the one BrokenInvariants reports first.
    EXPECT_NE(broken.front().find(GetParam().broken), std::string::npos) << broken.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Broken, Invariants,
    ::testing::Values(
        Change{"aMarkerTooFew", [](Shown& s) { s.markers = 1; }, "dart markers"},
        Change{"fourDarts",
               [](Shown& s) {
                 // Both counts go to 4, so they still agree and only the limit on darts can fail.
                 s.variables.dartsOnBoard = 4;
                 s.markers = 4;
               },
               "dart markers"},
        Change{"aLeadingZero", [](Shown& s) { s.labels[kThrows] = "02"; }, "not a whole number"},
        Change{"aFraction", [](Shown& s) { s.labels[kPointsLeft] = "2.5"; }, "not a whole"},
        Change{"aMissingReadOut", [](Shown& s) { s.labels[kLastScore].reset(); }, "nothing"},
        Change{"minusZero", [](Shown& s) { s.labels[kLastScore] = "-0"; }, "not a whole"},
        Change{"twentyOneToHit", [](Shown& s) { s.labels[kToHit] = "21"; }, "number to hit"},
        Change{"negativeThrows", [](Shown& s) { s.labels[kThrows] = "-1"; }, "throw count"},
        Change{"aLastScoreNoDartScores", [](Shown& s) { s.labels[kLastScore] = "23"; },
               "no dart scores"},
        Change{"bothKvarAndTraffa", [](Shown& s) { s.frames[kToHit] = true; }, "both"},
        Change{"neitherKvarNorTraffa", [](Shown& s) { s.frames[kPointsLeft] = false; }, "neither"},
        Change{"theHiddenReadOutNotZero", [](Shown& s) { s.labels[kToHit] = "3"; }, "hidden"},
        Change{"theHelpCheckMark", [](Shown& s) { s.helpChecked = true; }, "mnuHur"},
        Change{"noHelpItem", [](Shown& s) { s.helpChecked.reset(); }, "mnuHur"},
        Change{"theSpeedCheckMark", [](Shown& s) { s.speedBarShown = false; }, "mnuNivå"},
        Change{"theBarAgainstTheTimer", [](Shown& s) { s.timerInterval = 11; }, "speed bar"},
        Change{"theBarPastItsEnd", [](Shown& s) { s.speedBarValue = s.timerInterval = 51; },
               "speed bar"},
        Change{"theTimerOffOnceStarted", [](Shown& s) { s.timerEnabled = false; },
               "the timer is off"},
        Change{"aSlantedLine", [](Shown& s) { s.lines[0].y2 = 18; }, "aiming lines"},
        Change{"theLinesSwapped", [](Shown& s) { std::swap(s.lines[0], s.lines[1]); },
               "aiming lines"},
        Change{"aShortLine", [](Shown& s) { s.lines[1].y2 = 305; }, "aiming lines"},
        Change{"noLinesAfterATick", [](Shown& s) { s.lines.clear(); }, "aiming lines"},
        Change{"theAimOffTheBoard", [](Shown& s) { s.lines[1].x1 = s.lines[1].x2 = kAimLimit + 1; },
               "outside"},
        Change{"theLinesBehind", [](Shown& s) { s.linesLast = false; }, "in front"},
        Change{"aLineHidden", [](Shown& s) { s.lines[0].visible = false; }, "in front"},
        Change{"noStep", [](Shown& s) { s.variables.stepX = 0; }, "steps"},
        Change{"aStepOfTwo", [](Shown& s) { s.variables.stepY = 2; }, "steps"},
        Change{"aFourthGame", [](Shown& s) { s.variables.gameMode = 3; }, "gameMode"},
        Change{"aFourthRing", [](Shown& s) { s.variables.ringFactor = 4; }, "ringFactor"},
        Change{"aScoreOf23", [](Shown& s) { s.variables.score = 23; }, "no dart scores"},
        Change{"aStrangeBox",
               [](Shown& s) {
                 s.box = ctl::MessageBox{"Hej", "Nä!"};
               },
               "message box"}),
    RowName());

INSTANTIATE_TEST_SUITE_P(
    Kept, Invariants,
    ::testing::Values(
        Change{"inPlay", [](Shown&) {}, ""},
        Change{"noLastScoreYet", [](Shown& s) { s.labels[kLastScore] = ""; }, ""},
        Change{"anOuterBull",
               [](Shown& s) {
                 // The variable and the caption are checked separately, so both are set to the
                 // outer bull.
                 s.variables.score = board::kOuterBullPoints;
                 s.labels[kLastScore] = "25";
               },
               ""},
        Change{"aTreble", [](Shown& s) { s.labels[kLastScore] = "57"; }, ""},
        Change{"pointsLeftBelowZero", [](Shown& s) { s.labels[kPointsLeft] = "-12"; }, ""},
        Change{"theAimOnTheEdge", [](Shown& s) { s.lines[0].y1 = s.lines[0].y2 = kAimLimit; }, ""},
        Change{"theLinesBehindBetweenTicks",
               [](Shown& s) {
                 // The lines must be drawn last only right after a tick; with this flag still set,
                 // linesLast = false is the broken row theLinesBehind.
                 s.moment.justTicked = false;
                 s.linesLast = false;
               },
               ""},
        Change{"aHiddenBarNotRead",
               [](Shown& s) {
                 // emplace returns the stored false, so one statement hides the bar and clears its
                 // check mark, which must agree.
                 s.speedBarShown = s.speedChecked.emplace(false);
                 // An unreadable value is allowed here because the bar is hidden.
                 s.speedBarValue.reset();
               },
               ""},
        Change{"theBoxesOfTheGame", [](Shown& s) { s.box = kFinishOnADouble; }, ""},
        Change{"beforeTheFirstTick",
               [](Shown& s) {
                 // Both are cleared together, since a tick just run would imply that the timer has
                 // ticked.
                 s.moment.ticked = s.moment.justTicked = false;
                 s.lines.clear();
                 // Zero steps are allowed only until the first tick; the row noStep has the same
                 // zero refused after one.
                 s.variables.stepX = s.variables.stepY = 0;
               },
               ""},
        Change{"beforeAGameIsChosen",
               [](Shown& s) {
                 // With no game chosen, neither frame need be shown. The timer may run all the
                 // same, because the speed bar starts it too.
                 s.moment.gameChosen = false;
                 s.frames[kPointsLeft] = false;
               },
               ""}),
    RowName());

}  // namespace
}  // namespace krokvall::invariants

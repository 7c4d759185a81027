// Playing: choosing a game, and throwing darts by the rules of round the clock, 301 and 501 —
// the start and finish on a double, the bust, game over, the visit of three darts, and one whole
// game of 501.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using ctl::Rect;
using tests::PrintTo;

// An aim point on the board and what a dart there scores when nothing is bust.
struct Target {
  const char* name;
  float x;
  float y;
  // Sector number times ring factor, except on the bulls, where score and factor are the same
  // number: double 6 is 6 * 2 = 12, triple 2 is 2 * 3 = 6, and the bull is 50 with factor 50.
  double score;
  // 1, 2 or 3 for a single, double or triple, and 0 for a miss. The bull carries 50 rather than 2,
  // in line with the rows below that refuse it as a double both at the start and at the finish.
  double ringFactor;
};

// The targets at x = 150 lie on the vertical through the bull at (150, 150), so the distance from
// it picks the ring: 11 for the outer bull, 50 for the single, 70 for the triple, 120 for the
// double and 140 for the miss.
constexpr Target kMiss{"miss", 150, 10, 0, 0};
constexpr Target kSingle20{"single 20", 150, 100, 20, 1};
constexpr Target kDouble20{"double 20", 150, 30, 40, 2};
constexpr Target kTriple20{"triple 20", 150, 80, 60, 3};
constexpr Target kOuterBull{"outer bull", 150, 139, 25, 25};
constexpr Target kBull{"bull", 150, 150, 50, 50};
// 15 right of the bull and 48 above it: about 50 away, like single 20, but some 17 degrees
// clockwise from the top and so in the next sector.
constexpr Target kSingle1{"single 1", 165, 102, 1, 1};
constexpr Target kSingle6{"single 6", 200, 150, 6, 1};
constexpr Target kDouble6{"double 6", 270, 150, 12, 2};
constexpr Target kDouble3{"double 3", 150, 270, 6, 2};
// 41 right of the bull and 57 below it, about 70 away like triple 20. Together with single 6 and
// double 3 it gives three different ways to score six, which the round the clock rows rely on.
constexpr Target kTriple2{"triple 2", 191, 207, 6, 3};

// Drives the loaded form the way a player does and reads the result back from captions and
// visibility. The captions are more than display: tests write a number into one to put a game at a
// chosen point, and the next throw counts on from it.
class Rules : public LoadedForm {
 protected:
  // Aims at the target, as the last tick before the click would, and clicks.
  void Throw(const Target& target) {
    // The aim has to come first, because it sets the score and ring factor that the click then
    // uses. With three darts already on the board the same call collects them instead of throwing.
    AimAt(target.x, target.y);
    form.FormClick();
  }

  // A click wherever the aim point happens to be.
  void Click() { form.FormClick(); }

  // The window receives a double click as a click and then a double click.
  void DoubleClick() {
    // Both calls act as a click, so from an empty board this leaves two darts. Sending the double
    // click alone would test half of what the window delivers.
    form.FormClick();
    form.FormDblClick();
  }

  // What the read-out Label(index) shows.
  const std::string& ReadOut(int index) { return form.Label(index).caption; }

  // All three markers as one value, so that a test can compare the whole pattern at once and a
  // marker shown too many fails as surely as one missing.
  std::array<bool, 3> MarkersShown() {
    return {form.shpPil(0).visible, form.shpPil(1).visible, form.shpPil(2).visible};
  }
};

// Guards the table of targets: if a point drifted into another sector or ring, the rule tests
// would fail for the wrong reason. Nothing is thrown here, so neither bust nor start rule can
// alter the score.
TEST_F(Rules, targetsScoreWhatTheRulesBelowTakeThemFor) {
  for (const Target& target : {kMiss, kSingle20, kDouble20, kTriple20, kOuterBull, kBull, kSingle1,
                               kSingle6, kDouble6, kDouble3, kTriple2}) {
    SCOPED_TRACE(target.name);
    AimAt(target.x, target.y);
    // An exact comparison of floating-point numbers is sound here, since the expected values are
    // small whole numbers.
    EXPECT_EQ(form.State().score, target.score);
    EXPECT_EQ(form.State().ringFactor, target.ringFactor);
  }
}

// --- Choosing a game ---

struct ChoiceRow {
  std::string name;
  // Without a value, the darts before the choice are thrown on the form as loaded, with no game
  // chosen.
  std::optional<int> earlierGame;
  int chosen;
  int shownFrame;  // "Kvar" or "Träffa"; the other one is hidden
  // The read-out of the hidden frame is set as well: "0" points left in round the clock, and "0"
  // to hit in 301 and 501.
  std::string pointsLeft;
  std::string toHit;
};

// The fixture already brings the gtest base class through Rules, so only the parameter interface
// is added; TestWithParam would bring in that base a second time.
class GameChoice : public Rules, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(GameChoice, startsAFreshGameEvenInTheMiddleOfAVisit) {
  const ChoiceRow& row = GetParam();
  if (row.earlierGame) {
    form.MnuNyttClick(*row.earlierGame);
  }
  // The double comes first so that 301 and 501 are started by it and accept the two singles. Three
  // darts fill the visit, which brings up the status frame that the new game has to hide again.
  Throw(kDouble20);
  Throw(kSingle20);
  Throw(kSingle20);
  // Asserted, not just expected: without a full visit the checks after the new game would prove
  // nothing about clearing one.
  ASSERT_EQ(form.State().dartsOnBoard, 3);
  ASSERT_TRUE(form.Frame(kStatus).visible);

  // Chosen with three darts still on the board, so everything checked next must come from the new
  // game and not from a collecting click.
  form.MnuNyttClick(row.chosen);

  EXPECT_EQ(form.State().gameMode, row.chosen);
  EXPECT_EQ(form.Frame(kPointsLeft).visible, row.shownFrame == kPointsLeft);
  EXPECT_EQ(form.Frame(kToHit).visible, row.shownFrame == kToHit);
  EXPECT_EQ(ReadOut(kPointsLeft), row.pointsLeft);
  EXPECT_EQ(ReadOut(kToHit), row.toHit);
  EXPECT_TRUE(form.Timer1.enabled);
  EXPECT_EQ(MarkersShown(), (std::array{false, false, false}));
  EXPECT_FALSE(form.Frame(kStatus).visible);
  EXPECT_EQ(form.State().dartsOnBoard, 0);
  EXPECT_EQ(ReadOut(kThrows), "0");
  EXPECT_EQ(ReadOut(kLastScore), "");
  EXPECT_FALSE(form.Frame(kThrows).visible);
  EXPECT_FALSE(form.Frame(kLastScore).visible);
  EXPECT_EQ(form.Label(kStatus).caption, "Hämta pilarna");

  // A miss suits every row: it scores 0 in all three games and is not refused by the start rule,
  // so the same expectations hold whichever game was chosen.
  Throw(kMiss);  // the first dart of a new visit
  EXPECT_EQ(form.State().dartsOnBoard, 1);
  EXPECT_EQ(MarkersShown(), (std::array{true, false, false}));
  EXPECT_EQ(ReadOut(kThrows), "1");
  EXPECT_EQ(ReadOut(kLastScore), "0");
  EXPECT_TRUE(form.Frame(kThrows).visible);
  EXPECT_TRUE(form.Frame(kLastScore).visible);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    NewGame, GameChoice,
    ::testing::Values(
        ChoiceRow{"roundTheClockBeforeAnyGame", std::nullopt, kRoundTheClock, kToHit, "0", "1"},
        ChoiceRow{"301BeforeAnyGame", std::nullopt, k301, kPointsLeft, "301", "0"},
        ChoiceRow{"501AfterRoundTheClock", kRoundTheClock, k501, kPointsLeft, "501", "0"},
        ChoiceRow{"301During501KeepsPointsLeftShown", k501, k301, kPointsLeft, "301", "0"},
        ChoiceRow{"roundTheClockAfter301HidesPointsLeft", k301, kRoundTheClock, kToHit, "0", "1"},
        ChoiceRow{"the301Again", k301, k301, kPointsLeft, "301", "0"}),
    RowName());

// Puts the help, the level menu, the speed, the crosshair and its direction into a known state,
// then checks that choosing a game touches none of them.
TEST_F(Rules, newGameLeavesTheCrosshairTheSpeedAndTheHelpAlone) {
  form.MnuHurClick();
  form.MnuNivåClick();
  form.ScrollBarMoved(10);
  for (int tick = 0; tick < 40; ++tick) {
    form.Timer1Tick();
  }
  form.FormMouseMove(30, 30);
  // The direction comes from the difference between two pointer positions: x falls from 30 to 20
  // and y grows from 30 to 40, hence left and down.
  form.FormMouseMove(20, 40);  // left and down
  form.Timer1Tick();
  // Copies the controls by value, so later changes to the form do not reach the copy. The game
  // state is kept apart from the controls and needs its own copy.
  const Form1Controls before = form;
  const GameState stateBefore = form.State();

  form.MnuNyttClick(k501);

  EXPECT_TRUE(form.Frame(kHelpPanel).visible);
  EXPECT_TRUE(form.mnuHur.checked);
  EXPECT_TRUE(form.HScroll1 == before.HScroll1);
  EXPECT_TRUE(form.mnuNivå == before.mnuNivå);
  EXPECT_EQ(form.Timer1.interval, 10);
  EXPECT_TRUE(form.Line1 == before.Line1);
  EXPECT_TRUE(form.Line2 == before.Line2);
  EXPECT_EQ(form.State().stepX, stateBefore.stepX);
  EXPECT_EQ(form.State().stepY, stateBefore.stepY);
  EXPECT_EQ(form.State().distance, stateBefore.distance);
  EXPECT_EQ(form.State().angle, stateBefore.angle);
  EXPECT_EQ(form.State().sectorIndex, stateBefore.sectorIndex);
  EXPECT_EQ(form.State().score, stateBefore.score);
  EXPECT_EQ(form.State().ringFactor, stateBefore.ringFactor);

  form.Timer1Tick();  // the crosshair goes on from where it was, the way it was going
  // One tick moves the crosshair one unit along both axes, Line2 to the left and Line1 downwards.
  // A new game that cleared the direction would fail here even though the lines had not moved
  // before the tick.
  EXPECT_EQ(form.Line2.x1, before.Line2.x1 - 1);
  EXPECT_EQ(form.Line1.y1, before.Line1.y1 + 1);
}

TEST_F(Rules, newGameAfterAFinishedGameThrowsAgain) {
  form.MnuNyttClick(k301);
  // Shortcut to the end of a game: the next double 20 takes 40 - 40 = 0 and finishes it.
  form.Label(kPointsLeft).caption = "40";
  Throw(kDouble20);
  ASSERT_EQ(ReadOut(kPointsLeft), "0");
  // Must have no effect, since the game is over; the dart count of 1 asserted next is still the
  // finishing dart.
  Throw(kSingle20);
  ASSERT_EQ(form.State().dartsOnBoard, 1);

  form.MnuNyttClick(k301);
  Throw(kDouble20);

  // 301 - 40 = 261, so the throw counted in full and the finished state did not carry over.
  EXPECT_EQ(ReadOut(kPointsLeft), "261");
  EXPECT_EQ(ReadOut(kThrows), "1");
  EXPECT_EQ(form.State().dartsOnBoard, 1);
}

// --- The start rule of 301 and 501 ---

struct StartRow {
  std::string name;
  int game;
  // At most three darts per row. A fourth click would collect the visit, and the number of throws
  // would no longer equal the darts on the board.
  std::vector<Target> throws;
  // How many darts the start rule refuses; each refusal gives one message.
  int startMessages;
  std::string pointsLeft;
  // An empty text means that no dart has scored yet, which differs from "0" after a miss: a
  // refused dart leaves this read-out as it was.
  std::string lastThrow;
};

class StartRule : public Rules, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartRule, scoresOnlyOnceADoubleHasStartedTheGame) {
  const StartRow& row = GetParam();
  form.MnuNyttClick(row.game);
  for (const Target& target : row.throws) {
    Throw(target);
  }
  // Compares the whole list, so an extra message of another kind fails too. The parentheses
  // matter: they ask for this many copies of the message.
  EXPECT_EQ(messages, std::vector<ctl::MessageBox>(static_cast<std::size_t>(row.startMessages),
                                                   kStartOnADouble));
  EXPECT_EQ(ReadOut(kPointsLeft), row.pointsLeft);
  EXPECT_EQ(ReadOut(kLastScore), row.lastThrow);
  // A refused dart stays on the board and is counted all the same.
  EXPECT_EQ(ReadOut(kThrows), std::to_string(row.throws.size()));
  EXPECT_EQ(form.State().dartsOnBoard, row.throws.size());
  EXPECT_TRUE(form.shpPil(0).visible);
  EXPECT_TRUE(form.Frame(kPointsLeft).visible);
  EXPECT_TRUE(form.Frame(kThrows).visible);
  EXPECT_TRUE(form.Frame(kLastScore).visible);
}

// Traced: a refused single followed by double 6 gives 301 - 12 = 289, and double, single and
// triple 20 give 501 - 40 - 20 - 60 = 381. The miss rows show that a miss is neither refused nor
// counts as a start.
INSTANTIATE_TEST_SUITE_P(
    Rules, StartRule,
    ::testing::Values(
        StartRow{"singleIsRefusedIn301", k301, {kSingle20}, 1, "301", ""},
        StartRow{"tripleIsRefused", k301, {kTriple20}, 1, "301", ""},
        StartRow{"outerBullIsRefused", k501, {kOuterBull}, 1, "501", ""},
        StartRow{"bullIsRefusedIn501", k501, {kBull}, 1, "501", ""},
        StartRow{"missBeforeTheStartScoresZero", k301, {kMiss}, 0, "301", "0"},
        StartRow{"missLeavesTheGameUnstarted", k301, {kMiss, kSingle20}, 1, "301", "0"},
        StartRow{"doubleStartsA301Game", k301, {kDouble20}, 0, "261", "40"},
        StartRow{"doubleStartsA501Game", k501, {kDouble20}, 0, "461", "40"},
        StartRow{"doubleAfterARefusalStarts", k301, {kSingle20, kDouble6}, 1, "289", "12"},
        StartRow{"oneDoubleIsEnough", k501, {kDouble20, kSingle20, kTriple20}, 0, "381", "60"}),
    RowName());

// --- Finishing, bust and game over ---

// What follows a throw at the points left: the game goes on, or it is over, with or without the
// message that 301 and 501 are finished on a double.
enum class After { kGoesOn, kOver, kOverAndTold };

struct FinishRow {
  std::string name;
  int game;
  // Written into the caption after the game is chosen. No double is thrown before the target, yet
  // the singles in these rows count and bring no start message: with points left below the opening
  // number, the game passes as started.
  std::string pointsLeftBefore;
  Target target;
  std::string pointsLeft;
  std::string lastThrow;
  After after;
};

class Finish : public Rules, public ::testing::WithParamInterface<FinishRow> {};

TEST_P(Finish, endsTheGameAtExactlyZero) {
  const FinishRow& row = GetParam();
  form.MnuNyttClick(row.game);
  form.Label(kPointsLeft).caption = row.pointsLeftBefore;

  Throw(row.target);

  EXPECT_EQ(ReadOut(kPointsLeft), row.pointsLeft);
  EXPECT_EQ(ReadOut(kLastScore), row.lastThrow);
  const bool over = row.after != After::kGoesOn;
  // Finishing on something other than a double brings the message but still ends the game at zero.
  EXPECT_EQ(messages, row.after == After::kOverAndTold ? std::vector{kFinishOnADouble}
                                                       : std::vector<ctl::MessageBox>{});
  EXPECT_EQ(ReadOut(kThrows), "1");

  // The probe is a miss because it scores 0: points left stay the same whether or not the dart is
  // accepted, and just the counts tell the two outcomes apart.
  Throw(kMiss);  // once the game is over, a click throws nothing
  EXPECT_EQ(form.State().dartsOnBoard, over ? 1 : 2);
  EXPECT_EQ(ReadOut(kThrows), over ? "1" : "2");
  EXPECT_EQ(ReadOut(kPointsLeft), row.pointsLeft);
  EXPECT_TRUE(form.shpPil(0).visible);
}

// Bust means going below zero: 10 - 20 would be -10, so 10 stays and the throw shows "0". Being
// left with one point is no bust: 41 - 40 = 1 and the game goes on.
INSTANTIATE_TEST_SUITE_P(
    Rules, Finish,
    ::testing::Values(
        FinishRow{"exactDoubleFinishesQuietly", k301, "40", kDouble20, "0", "40", After::kOver},
        FinishRow{"exactDoubleFinishesA501", k501, "12", kDouble6, "0", "12", After::kOver},
        FinishRow{"singleFinishIsToldButStillEnds", k301, "20", kSingle20, "0", "20",
                  After::kOverAndTold},
        FinishRow{"tripleFinishIsToldButStillEnds", k501, "60", kTriple20, "0", "60",
                  After::kOverAndTold},
        FinishRow{"bullIsNoDouble", k301, "50", kBull, "0", "50", After::kOverAndTold},
        FinishRow{"outerBullIsNoDouble", k301, "25", kOuterBull, "0", "25", After::kOverAndTold},
        FinishRow{"bustScoresZeroAndLeavesThePoints", k301, "10", kSingle20, "10", "0",
                  After::kGoesOn},
        FinishRow{"bustOnADouble", k501, "39", kDouble20, "39", "0", After::kGoesOn},
        FinishRow{"doubleLeavingOneGoesOn", k301, "41", kDouble20, "1", "40", After::kGoesOn}),
    RowName());

class GameOver : public Rules, public ::testing::WithParamInterface<std::string> {};

// Three darts lie on the board, so a click would normally collect them. That they stay shows that
// the end of the game takes precedence over collecting.
TEST_P(GameOver, clickOnlyHidesTheStatusAndLeavesTheDartsOnTheBoard) {
  form.MnuNyttClick(k301);
  Throw(kDouble20);
  Throw(kSingle20);
  Throw(kSingle20);
  ASSERT_TRUE(form.Frame(kStatus).visible);
  form.Label(kPointsLeft).caption = GetParam();
  // Aimed before the copies are taken, so that what aiming changes is in both the expected and the
  // actual form.
  AimAt(kDouble20.x, kDouble20.y);
  // The entire set of controls with one difference allowed; any other change made by the click
  // breaks the equality below.
  Form1Controls expected = form;
  expected.Frame(kStatus).visible = false;
  const GameState stateBefore = form.State();

  // The second click finds the status already hidden and must change nothing at all.
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    Click();
    EXPECT_TRUE(static_cast<const Form1Controls&>(form) == expected);
    EXPECT_TRUE(form.State() == stateBefore);
  }
  EXPECT_TRUE(messages.empty());
}

// The names are spelled out because gtest accepts only letters, digits and underscores in them,
// which rules out the minus sign of "-5".
INSTANTIATE_TEST_SUITE_P(Rules, GameOver, ::testing::Values("0", "-5"),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                           return row.param == "0" ? std::string("atZero")
                                                   : std::string("belowZero");
                         });

// --- Round the clock ---

struct ClockRow {
  std::string name;
  std::string toHitBefore;
  Target target;
  std::string toHit;
  std::string lastThrow;
};

class RoundTheClock : public Rules, public ::testing::WithParamInterface<ClockRow> {};

// What counts is the score, not the sector: with 6 to hit, single 6, double 3 and triple 2 all
// advance, while double 6 scores 12 and does not.
TEST_P(RoundTheClock, advancesWhenTheScoreIsTheNumberToHit) {
  const ClockRow& row = GetParam();
  form.MnuNyttClick(kRoundTheClock);
  form.Label(kToHit).caption = row.toHitBefore;

  Throw(row.target);

  EXPECT_EQ(ReadOut(kToHit), row.toHit);
  EXPECT_EQ(ReadOut(kLastScore), row.lastThrow);
  EXPECT_EQ(ReadOut(kThrows), "1");
  EXPECT_EQ(ReadOut(kPointsLeft), "0");
  EXPECT_TRUE(form.Frame(kToHit).visible);
  EXPECT_FALSE(form.Frame(kPointsLeft).visible);
  EXPECT_TRUE(messages.empty());
}

// The last row is the upper end: hitting 20 with 20 to hit leaves it at 20, and the game does not
// go on to 21.
INSTANTIATE_TEST_SUITE_P(
    Rules, RoundTheClock,
    ::testing::Values(ClockRow{"singleOneFromTheStart", "1", kSingle1, "2", "1"},
                      ClockRow{"single6", "6", kSingle6, "7", "6"},
                      ClockRow{"double3ScoresSix", "6", kDouble3, "7", "6"},
                      ClockRow{"triple2ScoresSix", "6", kTriple2, "7", "6"},
                      ClockRow{"double6ScoresTwelve", "6", kDouble6, "6", "12"},
                      ClockRow{"missDoesNotAdvance", "6", kMiss, "6", "0"},
                      ClockRow{"bullDoesNotAdvance", "6", kBull, "6", "50"},
                      ClockRow{"singleOneWithSixToHit", "6", kSingle1, "6", "1"},
                      ClockRow{"twentyStaysTwenty", "20", kSingle20, "20", "20"}),
    RowName());

// --- Clicks before any game ---

struct EarlyClickRow {
  std::string name;
  std::optional<Target> aim;  // none: no tick has run yet
  std::string lastThrow;
  // An 8 by 8 square whose corner is the aim point less 4 both ways: (150, 100) gives (146, 96).
  // The row without an aim expects -5, which corresponds to an aim point of (-1, -1).
  Rect marker;
};

class BeforeAnyGame : public Rules, public ::testing::WithParamInterface<EarlyClickRow> {};

// Single 20 and single 1 are accepted without a message although 301 points are left, so the start
// rule is not in force. The read-outs for points left and number to hit hold values while their
// frames stay hidden.
TEST_P(BeforeAnyGame, clickThrowsByRoundTheClockWithTwentyToHit) {
  const EarlyClickRow& row = GetParam();
  if (row.aim) {
    AimAt(row.aim->x, row.aim->y);
  }

  Click();

  EXPECT_EQ(form.shpPil(0).place, row.marker);
  EXPECT_TRUE(form.shpPil(0).visible);
  EXPECT_EQ(ReadOut(kThrows), "1");
  EXPECT_EQ(ReadOut(kLastScore), row.lastThrow);
  EXPECT_EQ(ReadOut(kToHit), "20");
  EXPECT_EQ(ReadOut(kPointsLeft), "301");
  EXPECT_TRUE(form.Frame(kThrows).visible);
  EXPECT_TRUE(form.Frame(kLastScore).visible);
  EXPECT_FALSE(form.Frame(kPointsLeft).visible);
  EXPECT_FALSE(form.Frame(kToHit).visible);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BeforeAnyGame,
    ::testing::Values(EarlyClickRow{"beforeTheFirstTick", std::nullopt, "0", {-5, -5, 8, 8}},
                      EarlyClickRow{"onTheTwenty", kSingle20, "20", {146, 96, 8, 8}},
                      EarlyClickRow{"onTheOne", kSingle1, "1", {161, 98, 8, 8}},
                      EarlyClickRow{"onTheBull", kBull, "50", {146, 146, 8, 8}}),
    RowName());

// --- The visit of three darts ---

struct VisitStep {
  std::optional<Target> aim;  // none: a click that should collect the darts
  int darts;                  // on the board, shown by the first markers
  std::string throws;
  std::string last;     // the last throw
  std::string left;     // points left
  bool status = false;  // "Hämta pilarna" shown
};

// Follows one visit through its cycle: three darts, the status, a click that collects, and the
// first dart of the next visit. The throw count runs on across visits, while the last throw is
// cleared by collecting.
TEST_F(Rules, visitPlacesThreeDartsShowsHamtaPilarnaAndTheNextClickCollects) {
  form.MnuNyttClick(k301);
  // Points left run 301 - 40 - 60 - 1 = 200, stay there while the darts are collected, and go on
  // to 180. Steps that leave out the status take its default, false.
  const std::vector<VisitStep> steps = {
      {.aim = kDouble20, .darts = 1, .throws = "1", .last = "40", .left = "261"},
      {.aim = kTriple20, .darts = 2, .throws = "2", .last = "60", .left = "201"},
      {.aim = kSingle1, .darts = 3, .throws = "3", .last = "1", .left = "200", .status = true},
      {.aim = std::nullopt, .darts = 0, .throws = "3", .last = "", .left = "200"},
      {.aim = kSingle20, .darts = 1, .throws = "4", .last = "20", .left = "180"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const VisitStep& step = steps[i];
    SCOPED_TRACE("click " + std::to_string(i + 1));
    if (step.aim) {
      Throw(*step.aim);
      // The marker of this dart is centred on the aim point.
      const int n = step.darts - 1;
      EXPECT_EQ(form.shpPil(n).place, (Rect{step.aim->x - 4, step.aim->y - 4, 8, 8}));
    } else {
      // Had this click scored, points left would drop from 200 to 160 and the step would fail.
      Throw(kDouble20);  // where the aim point is plays no part in collecting
    }
    EXPECT_EQ(form.State().dartsOnBoard, step.darts);
    EXPECT_EQ(MarkersShown(), (std::array{step.darts > 0, step.darts > 1, step.darts > 2}));
    EXPECT_EQ(form.Frame(kStatus).visible, step.status);
    EXPECT_EQ(form.Label(kStatus).caption, "Hämta pilarna");
    EXPECT_EQ(ReadOut(kThrows), step.throws);
    EXPECT_EQ(ReadOut(kLastScore), step.last);
    EXPECT_EQ(ReadOut(kPointsLeft), step.left);
    EXPECT_TRUE(form.Frame(kThrows).visible);
    EXPECT_TRUE(form.Frame(kLastScore).visible);
  }
  // The earlier darts of a visit keep their places.
  EXPECT_EQ(form.shpPil(1).place, (Rect{kTriple20.x - 4, kTriple20.y - 4, 8, 8}));
  // Markers 1 and 2 are hidden by now; collecting hides them without moving them, and only marker
  // 0 has been placed anew.
  EXPECT_EQ(form.shpPil(2).place, (Rect{kSingle1.x - 4, kSingle1.y - 4, 8, 8}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Rules, eachNewDartLiesOverTheEarlierOnes) {
  Throw(kBull);
  Throw(kBull);
  const std::vector<std::string> order = DrawingOrderNames(form);
  // Guards the index below, which would wrap around on a list with fewer than two names.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], "shpPil(0)");
  // Later entries are drawn over earlier ones, so the newest dart must be last.
  EXPECT_EQ(order.back(), "shpPil(1)");
}

TEST_F(Rules, thirdDartRefusedByTheStartRuleStillEndsTheVisit) {
  form.MnuNyttClick(k301);
  Throw(kSingle20);
  Throw(kSingle20);
  Throw(kSingle20);
  // Three refusals, three messages: refused darts fill the visit like any others.
  EXPECT_EQ(messages, std::vector(3, kStartOnADouble));
  EXPECT_TRUE(form.Frame(kStatus).visible);
  EXPECT_EQ(form.State().dartsOnBoard, 3);

  Throw(kSingle20);  // collects, and so is not refused
  // Still three: collecting happens without the start rule being consulted, and the throw count
  // does not move either.
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_EQ(form.State().dartsOnBoard, 0);
  EXPECT_EQ(MarkersShown(), (std::array{false, false, false}));
  EXPECT_EQ(ReadOut(kThrows), "3");
  EXPECT_EQ(ReadOut(kPointsLeft), "301");
}

struct DoubleClickRow {
  std::string name;
  int dartsBefore;
  int dartsAfter;  // on the board, shown by the first markers
  std::string throws;
};

class DoubleClicks : public Rules, public ::testing::WithParamInterface<DoubleClickRow> {};

TEST_P(DoubleClicks, areTwoClicks) {
  const DoubleClickRow& row = GetParam();
  form.MnuNyttClick(kRoundTheClock);
  // In round the clock with 1 to hit, single 6 neither advances nor brings a message, so just the
  // click count matters.
  AimAt(kSingle6.x, kSingle6.y);
  for (int dart = 0; dart < row.dartsBefore; ++dart) {
    Click();
  }

  DoubleClick();

  EXPECT_EQ(form.State().dartsOnBoard, row.dartsAfter);
  EXPECT_EQ(MarkersShown(),
            (std::array{row.dartsAfter > 0, row.dartsAfter > 1, row.dartsAfter > 2}));
  EXPECT_EQ(ReadOut(kThrows), row.throws);
}

// With two darts, the first click throws the third and the second collects: none left, 3 throws.
// With three, the first collects and the second throws: one on the board, 4 throws.
INSTANTIATE_TEST_SUITE_P(
    Rules, DoubleClicks,
    ::testing::Values(DoubleClickRow{"withNoDartsThrowsTwo", 0, 2, "2"},
                      DoubleClickRow{"withTwoDartsThrowsTheThirdAndCollects", 2, 0, "3"},
                      DoubleClickRow{"withThreeDartsCollectsAndThrowsTheFirst", 3, 1, "4"}),
    RowName());

TEST_F(Rules, throwCountGoesOnInPlainDigitsPastAHundredThousand) {
  form.Label(kThrows).caption = "99999";
  Throw(kSingle20);
  EXPECT_EQ(ReadOut(kThrows), "100000");
  // The count is read back from the caption, so this second throw also shows that "100000" is
  // understood again as a number.
  Throw(kSingle20);
  EXPECT_EQ(ReadOut(kThrows), "100001");
}

// --- One whole game of 501 ---

struct GameStep {
  std::optional<Target> aim;  // none: a click that collects the darts or finds the game over
  std::string left;           // points left
  std::string last;           // the last throw
  std::string throws;
  int darts;            // on the board
  bool status = false;  // "Hämta pilarna" shown
  // Set on the step whose click brings up a message; the others leave it empty.
  std::optional<ctl::MessageBox> message = std::nullopt;
};

// Covers the rules in sequence within one game: refusal, start on a double, visits, bust and
// finish, with every read-out checked after each click.
TEST_F(Rules, wholeGameOf501FromTheFirstDoubleDownToZero) {
  form.MnuNyttClick(k501);
  // From 461, seven triples leave 461 - 7 * 60 = 41. The eighth would give -19, so it is a bust:
  // 41 stays, the throw shows "0", yet the dart is counted. Single 1 and double 20 then take 41 to
  // 40 and to 0.
  const std::vector<GameStep> game = {
      {.aim = kSingle20,
       .left = "501",
       .last = "",
       .throws = "1",
       .darts = 1,
       .message = kStartOnADouble},
      {.aim = kMiss, .left = "501", .last = "0", .throws = "2", .darts = 2},
      {.aim = kDouble20, .left = "461", .last = "40", .throws = "3", .darts = 3, .status = true},
      {.aim = std::nullopt, .left = "461", .last = "", .throws = "3", .darts = 0},
      {.aim = kTriple20, .left = "401", .last = "60", .throws = "4", .darts = 1},
      {.aim = kTriple20, .left = "341", .last = "60", .throws = "5", .darts = 2},
      {.aim = kTriple20, .left = "281", .last = "60", .throws = "6", .darts = 3, .status = true},
      {.aim = std::nullopt, .left = "281", .last = "", .throws = "6", .darts = 0},
      {.aim = kTriple20, .left = "221", .last = "60", .throws = "7", .darts = 1},
      {.aim = kTriple20, .left = "161", .last = "60", .throws = "8", .darts = 2},
      {.aim = kTriple20, .left = "101", .last = "60", .throws = "9", .darts = 3, .status = true},
      {.aim = std::nullopt, .left = "101", .last = "", .throws = "9", .darts = 0},
      {.aim = kTriple20, .left = "41", .last = "60", .throws = "10", .darts = 1},
      {.aim = kTriple20, .left = "41", .last = "0", .throws = "11", .darts = 2},  // bust
      {.aim = kSingle1, .left = "40", .last = "1", .throws = "12", .darts = 3, .status = true},
      {.aim = std::nullopt, .left = "40", .last = "", .throws = "12", .darts = 0},
      {.aim = kDouble20, .left = "0", .last = "40", .throws = "13", .darts = 1},
      {.aim = std::nullopt, .left = "0", .last = "40", .throws = "13", .darts = 1},  // game over
  };
  // Grows along with the steps and is compared after every click, so a message that comes at the
  // wrong click fails there and not at the end.
  std::vector<ctl::MessageBox> expectedMessages;
  for (std::size_t i = 0; i < game.size(); ++i) {
    const GameStep& step = game[i];
    SCOPED_TRACE("click " + std::to_string(i + 1));
    if (step.aim) {
      Throw(*step.aim);
    } else {
      // Aimed at the bull so that a click wrongly taken as a throw would show, by 50 fewer points
      // or a bust.
      Throw(kBull);
    }
    if (step.message) {
      expectedMessages.push_back(*step.message);
    }
    EXPECT_EQ(ReadOut(kPointsLeft), step.left);
    EXPECT_EQ(ReadOut(kLastScore), step.last);
    EXPECT_EQ(ReadOut(kThrows), step.throws);
    EXPECT_EQ(form.State().dartsOnBoard, step.darts);
    EXPECT_EQ(form.Frame(kStatus).visible, step.status);
    EXPECT_EQ(messages, expectedMessages);
    EXPECT_TRUE(form.Frame(kPointsLeft).visible);
  }
  // The finishing dart is still there: the click after the end neither collected it nor added
  // another.
  EXPECT_EQ(MarkersShown(), (std::array{true, false, false}));
}

}  // namespace
}  // namespace krokvall

// Playing: choosing a game, and throwing darts by the rules of round the clock, 301 and 501 —
// the start and finish on a double, the bust, game over, the visit of three darts, and one whole
// game of 501.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"

namespace krokvall {
namespace {

using ctl::Rect;

// An aim point on the board and what a dart there scores when nothing is bust.
struct Target {
  const char* name;
  float x;
  float y;
  double score;
  double ringFactor;
};

constexpr Target kMiss{"miss", 150, 10, 0, 0};
constexpr Target kSingle20{"single 20", 150, 100, 20, 1};
constexpr Target kDouble20{"double 20", 150, 30, 40, 2};
constexpr Target kTriple20{"triple 20", 150, 80, 60, 3};
constexpr Target kOuterBull{"outer bull", 150, 139, 25, 25};
constexpr Target kBull{"bull", 150, 150, 50, 50};
constexpr Target kSingle1{"single 1", 165, 102, 1, 1};
constexpr Target kSingle6{"single 6", 200, 150, 6, 1};
constexpr Target kDouble6{"double 6", 270, 150, 12, 2};
constexpr Target kDouble3{"double 3", 150, 270, 6, 2};
constexpr Target kTriple2{"triple 2", 191, 207, 6, 3};

enum Game { kRoundTheClock = 0, k301 = 1, k501 = 2 };

class Rules : public LoadedForm {
 protected:
  // Aims at the target, as the last tick before the click would, and clicks.
  void Throw(const Target& target) {
    AimAt(target.x, target.y);
    form.FormClick();
  }

  // A click wherever the aim point happens to be.
  void Click() { form.FormClick(); }

  // The window receives a double click as a click and then a double click.
  void DoubleClick() {
    form.FormClick();
    form.FormDblClick();
  }

  const std::string& PointsLeft() { return form.Label(1).caption; }
  const std::string& ToHit() { return form.Label(2).caption; }
  const std::string& Throws() { return form.Label(4).caption; }
  const std::string& LastThrow() { return form.Label(5).caption; }

  std::array<bool, 3> MarkersShown() {
    return {form.shpPil(0).visible, form.shpPil(1).visible, form.shpPil(2).visible};
  }
};

TEST_F(Rules, targetsScoreWhatTheRulesBelowTakeThemFor) {
  for (const Target& target : {kMiss, kSingle20, kDouble20, kTriple20, kOuterBull, kBull, kSingle1,
                               kSingle6, kDouble6, kDouble3, kTriple2}) {
    SCOPED_TRACE(target.name);
    AimAt(target.x, target.y);
    EXPECT_EQ(form.state.score, target.score);
    EXPECT_EQ(form.state.ringFactor, target.ringFactor);
  }
}

// --- Choosing a game ---

struct ChoiceRow {
  std::string name;
  friend void PrintTo(const ChoiceRow& row, std::ostream* os) { *os << row.name; }
  std::optional<int> earlierGame;
  int chosen;
  double gameMode;
  bool pointsLeftShown;
  bool toHitShown;
  std::string pointsLeft;
  std::string toHit;
};

class GameChoice : public Rules, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(GameChoice, startsAFreshGameEvenInTheMiddleOfAVisit) {
  const ChoiceRow& row = GetParam();
  if (row.earlierGame) {
    form.MnuNyttClick(*row.earlierGame);
  }
  Throw(kDouble20);
  Throw(kSingle20);
  Throw(kSingle20);
  ASSERT_EQ(form.state.dartsOnBoard, 3);
  ASSERT_TRUE(form.Frame(3).visible);

  form.MnuNyttClick(row.chosen);

  EXPECT_EQ(form.state.gameMode, row.gameMode);
  EXPECT_EQ(form.Frame(1).visible, row.pointsLeftShown);
  EXPECT_EQ(form.Frame(2).visible, row.toHitShown);
  EXPECT_EQ(PointsLeft(), row.pointsLeft);
  EXPECT_EQ(ToHit(), row.toHit);
  EXPECT_TRUE(form.Timer1.enabled);
  EXPECT_EQ(MarkersShown(), (std::array{false, false, false}));
  EXPECT_FALSE(form.Frame(3).visible);
  EXPECT_EQ(form.state.dartsOnBoard, 0);
  EXPECT_EQ(Throws(), "0");
  EXPECT_EQ(LastThrow(), "");
  EXPECT_FALSE(form.Frame(4).visible);
  EXPECT_FALSE(form.Frame(5).visible);
  EXPECT_EQ(form.Label(3).caption, "Hämta pilarna");

  Throw(kMiss);  // the first dart of a new visit
  EXPECT_EQ(form.state.dartsOnBoard, 1);
  EXPECT_EQ(MarkersShown(), (std::array{true, false, false}));
  EXPECT_EQ(Throws(), "1");
  EXPECT_EQ(LastThrow(), "0");
  EXPECT_TRUE(form.Frame(4).visible);
  EXPECT_TRUE(form.Frame(5).visible);
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    NewGame, GameChoice,
    ::testing::Values(
        ChoiceRow{"roundTheClockBeforeAnyGame", std::nullopt, kRoundTheClock, 0, false, true, "0",
                  "1"},
        ChoiceRow{"301BeforeAnyGame", std::nullopt, k301, 1, true, false, "301", "0"},
        ChoiceRow{"501AfterRoundTheClock", kRoundTheClock, k501, 2, true, false, "501", "0"},
        ChoiceRow{"301During501KeepsPointsLeftShown", k501, k301, 1, true, false, "301", "0"},
        ChoiceRow{"roundTheClockAfter301HidesPointsLeft", k301, kRoundTheClock, 0, false, true, "0",
                  "1"},
        ChoiceRow{"the301Again", k301, k301, 1, true, false, "301", "0"}),
    RowName());

TEST_F(Rules, newGameLeavesTheCrosshairTheSpeedAndTheHelpAlone) {
  form.MnuHurClick();
  form.MnuNivåClick();
  form.ScrollBarMoved(10);
  for (int tick = 0; tick < 40; ++tick) {
    form.Timer1Tick();
  }
  form.FormMouseMove(30, 30);
  form.FormMouseMove(20, 40);  // left and down
  form.Timer1Tick();
  const Form1Controls before = form;
  const GameState stateBefore = form.state;

  form.MnuNyttClick(k501);

  EXPECT_TRUE(form.Frame(0).visible);
  EXPECT_TRUE(form.mnuHur.checked);
  EXPECT_TRUE(form.HScroll1 == before.HScroll1);
  EXPECT_TRUE(form.mnuNivå == before.mnuNivå);
  EXPECT_EQ(form.Timer1.interval, 10);
  EXPECT_TRUE(form.Line1 == before.Line1);
  EXPECT_TRUE(form.Line2 == before.Line2);
  EXPECT_EQ(form.state.stepX, stateBefore.stepX);
  EXPECT_EQ(form.state.stepY, stateBefore.stepY);
  EXPECT_EQ(form.state.distance, stateBefore.distance);
  EXPECT_EQ(form.state.angle, stateBefore.angle);
  EXPECT_EQ(form.state.sectorIndex, stateBefore.sectorIndex);
  EXPECT_EQ(form.state.score, stateBefore.score);
  EXPECT_EQ(form.state.ringFactor, stateBefore.ringFactor);

  form.Timer1Tick();  // the crosshair goes on from where it was, the way it was going
  EXPECT_EQ(form.Line2.x1, before.Line2.x1 - 1);
  EXPECT_EQ(form.Line1.y1, before.Line1.y1 + 1);
}

TEST_F(Rules, newGameAfterAFinishedGameThrowsAgain) {
  form.MnuNyttClick(k301);
  form.Label(1).caption = "40";
  Throw(kDouble20);
  ASSERT_EQ(PointsLeft(), "0");
  Throw(kSingle20);
  ASSERT_EQ(form.state.dartsOnBoard, 1);

  form.MnuNyttClick(k301);
  Throw(kDouble20);

  EXPECT_EQ(PointsLeft(), "261");
  EXPECT_EQ(Throws(), "1");
  EXPECT_EQ(form.state.dartsOnBoard, 1);
}

// --- The start rule of 301 and 501 ---

struct StartRow {
  std::string name;
  friend void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }
  int game;
  std::vector<Target> throws;
  int startMessages;
  std::string pointsLeft;
  std::string lastThrow;
};

class StartRule : public Rules, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartRule, scoresOnlyOnceADoubleHasStartedTheGame) {
  const StartRow& row = GetParam();
  form.MnuNyttClick(row.game);
  for (const Target& target : row.throws) {
    Throw(target);
  }
  EXPECT_EQ(messages, std::vector<ctl::MessageBox>(static_cast<std::size_t>(row.startMessages),
                                                   kStartMessage));
  EXPECT_EQ(PointsLeft(), row.pointsLeft);
  EXPECT_EQ(LastThrow(), row.lastThrow);
  // A refused dart stays on the board and is counted all the same.
  EXPECT_EQ(Throws(), std::to_string(row.throws.size()));
  EXPECT_EQ(form.state.dartsOnBoard, row.throws.size());
  EXPECT_TRUE(form.shpPil(0).visible);
  EXPECT_TRUE(form.Frame(1).visible);
  EXPECT_TRUE(form.Frame(4).visible);
  EXPECT_TRUE(form.Frame(5).visible);
}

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

struct FinishRow {
  std::string name;
  friend void PrintTo(const FinishRow& row, std::ostream* os) { *os << row.name; }
  int game;
  std::string pointsLeftBefore;
  Target target;
  std::string pointsLeft;
  std::string lastThrow;
  bool finishMessage;
  bool over;
};

class Finish : public Rules, public ::testing::WithParamInterface<FinishRow> {};

TEST_P(Finish, endsTheGameAtExactlyZero) {
  const FinishRow& row = GetParam();
  form.MnuNyttClick(row.game);
  form.Label(1).caption = row.pointsLeftBefore;

  Throw(row.target);

  EXPECT_EQ(PointsLeft(), row.pointsLeft);
  EXPECT_EQ(LastThrow(), row.lastThrow);
  EXPECT_EQ(messages,
            row.finishMessage ? std::vector{kFinishMessage} : std::vector<ctl::MessageBox>{});
  EXPECT_EQ(Throws(), "1");

  Throw(kMiss);  // once the game is over, a click throws nothing
  EXPECT_EQ(form.state.dartsOnBoard, row.over ? 1 : 2);
  EXPECT_EQ(Throws(), row.over ? "1" : "2");
  EXPECT_EQ(PointsLeft(), row.pointsLeft);
  EXPECT_TRUE(form.shpPil(0).visible);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Finish,
    ::testing::Values(
        FinishRow{"exactDoubleFinishesQuietly", k301, "40", kDouble20, "0", "40", false, true},
        FinishRow{"exactDoubleFinishesA501", k501, "12", kDouble6, "0", "12", false, true},
        FinishRow{"singleFinishIsToldButStillEnds", k301, "20", kSingle20, "0", "20", true, true},
        FinishRow{"tripleFinishIsToldButStillEnds", k501, "60", kTriple20, "0", "60", true, true},
        FinishRow{"bullIsNoDouble", k301, "50", kBull, "0", "50", true, true},
        FinishRow{"outerBullIsNoDouble", k301, "25", kOuterBull, "0", "25", true, true},
        FinishRow{"bustScoresZeroAndLeavesThePoints", k301, "10", kSingle20, "10", "0", false,
                  false},
        FinishRow{"bustOnADouble", k501, "39", kDouble20, "39", "0", false, false},
        FinishRow{"doubleLeavingOneGoesOn", k301, "41", kDouble20, "1", "40", false, false}),
    RowName());

class GameOver : public Rules, public ::testing::WithParamInterface<std::string> {};

TEST_P(GameOver, clickOnlyHidesTheStatusAndLeavesTheDartsOnTheBoard) {
  form.MnuNyttClick(k301);
  Throw(kDouble20);
  Throw(kSingle20);
  Throw(kSingle20);
  ASSERT_TRUE(form.Frame(3).visible);
  form.Label(1).caption = GetParam();
  AimAt(kDouble20.x, kDouble20.y);
  Form1Controls expected = form;
  expected.Frame(3).visible = false;
  const GameState stateBefore = form.state;

  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE("click " + std::to_string(click));
    Click();
    EXPECT_TRUE(static_cast<const Form1Controls&>(form) == expected);
    EXPECT_TRUE(form.state == stateBefore);
  }
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Rules, GameOver, ::testing::Values("0", "-5"),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                           return row.param == "0" ? std::string("atZero")
                                                   : std::string("belowZero");
                         });

// --- Round the clock ---

struct ClockRow {
  std::string name;
  friend void PrintTo(const ClockRow& row, std::ostream* os) { *os << row.name; }
  std::string toHitBefore;
  Target target;
  std::string toHit;
  std::string lastThrow;
};

class RoundTheClock : public Rules, public ::testing::WithParamInterface<ClockRow> {};

TEST_P(RoundTheClock, advancesWhenTheScoreIsTheNumberToHit) {
  const ClockRow& row = GetParam();
  form.MnuNyttClick(kRoundTheClock);
  form.Label(2).caption = row.toHitBefore;

  Throw(row.target);

  EXPECT_EQ(ToHit(), row.toHit);
  EXPECT_EQ(LastThrow(), row.lastThrow);
  EXPECT_EQ(Throws(), "1");
  EXPECT_EQ(PointsLeft(), "0");
  EXPECT_TRUE(form.Frame(2).visible);
  EXPECT_FALSE(form.Frame(1).visible);
  EXPECT_TRUE(messages.empty());
}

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
  friend void PrintTo(const EarlyClickRow& row, std::ostream* os) { *os << row.name; }
  std::optional<Target> aim;  // none: no tick has run yet
  std::string lastThrow;
  Rect marker;
};

class BeforeAnyGame : public Rules, public ::testing::WithParamInterface<EarlyClickRow> {};

TEST_P(BeforeAnyGame, clickThrowsByRoundTheClockWithTwentyToHit) {
  const EarlyClickRow& row = GetParam();
  if (row.aim) {
    AimAt(row.aim->x, row.aim->y);
  }

  Click();

  EXPECT_EQ(form.shpPil(0).place, row.marker);
  EXPECT_TRUE(form.shpPil(0).visible);
  EXPECT_EQ(Throws(), "1");
  EXPECT_EQ(LastThrow(), row.lastThrow);
  EXPECT_EQ(ToHit(), "20");
  EXPECT_EQ(PointsLeft(), "301");
  EXPECT_TRUE(form.Frame(4).visible);
  EXPECT_TRUE(form.Frame(5).visible);
  EXPECT_FALSE(form.Frame(1).visible);
  EXPECT_FALSE(form.Frame(2).visible);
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
  std::optional<Target> thrown;  // none: a click that should collect the darts
  int dartsOnBoard;
  std::array<bool, 3> markers;
  bool status;
  std::string throws;
  std::string lastThrow;
  std::string pointsLeft;
};

TEST_F(Rules, visitPlacesThreeDartsShowsHamtaPilarnaAndTheNextClickCollects) {
  form.MnuNyttClick(k301);
  const std::vector<VisitStep> steps = {
      {kDouble20, 1, {true, false, false}, false, "1", "40", "261"},
      {kTriple20, 2, {true, true, false}, false, "2", "60", "201"},
      {kSingle1, 3, {true, true, true}, true, "3", "1", "200"},
      {std::nullopt, 0, {false, false, false}, false, "3", "", "200"},
      {kSingle20, 1, {true, false, false}, false, "4", "20", "180"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const VisitStep& step = steps[i];
    SCOPED_TRACE("click " + std::to_string(i + 1));
    if (step.thrown) {
      Throw(*step.thrown);
      // The marker of this dart is centred on the aim point.
      const int n = step.dartsOnBoard - 1;
      EXPECT_EQ(form.shpPil(n).place, (Rect{step.thrown->x - 4, step.thrown->y - 4, 8, 8}));
    } else {
      Throw(kDouble20);  // where the aim point is plays no part in collecting
    }
    EXPECT_EQ(form.state.dartsOnBoard, step.dartsOnBoard);
    EXPECT_EQ(MarkersShown(), step.markers);
    EXPECT_EQ(form.Frame(3).visible, step.status);
    EXPECT_EQ(form.Label(3).caption, "Hämta pilarna");
    EXPECT_EQ(Throws(), step.throws);
    EXPECT_EQ(LastThrow(), step.lastThrow);
    EXPECT_EQ(PointsLeft(), step.pointsLeft);
    EXPECT_TRUE(form.Frame(4).visible);
    EXPECT_TRUE(form.Frame(5).visible);
  }
  // The earlier darts of a visit keep their places.
  EXPECT_EQ(form.shpPil(1).place, (Rect{kTriple20.x - 4, kTriple20.y - 4, 8, 8}));
  EXPECT_EQ(form.shpPil(2).place, (Rect{kSingle1.x - 4, kSingle1.y - 4, 8, 8}));
  EXPECT_TRUE(messages.empty());
}

TEST_F(Rules, eachNewDartLiesOverTheEarlierOnes) {
  Throw(kBull);
  Throw(kBull);
  const std::vector<std::string> order = DrawingOrderNames(form);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], "shpPil(0)");
  EXPECT_EQ(order.back(), "shpPil(1)");
}

TEST_F(Rules, thirdDartRefusedByTheStartRuleStillEndsTheVisit) {
  form.MnuNyttClick(k301);
  Throw(kSingle20);
  Throw(kSingle20);
  Throw(kSingle20);
  EXPECT_EQ(messages, std::vector(3, kStartMessage));
  EXPECT_TRUE(form.Frame(3).visible);
  EXPECT_EQ(form.state.dartsOnBoard, 3);

  Throw(kSingle20);  // collects, and so is not refused
  EXPECT_EQ(messages.size(), 3u);
  EXPECT_EQ(form.state.dartsOnBoard, 0);
  EXPECT_EQ(MarkersShown(), (std::array{false, false, false}));
  EXPECT_EQ(Throws(), "3");
  EXPECT_EQ(PointsLeft(), "301");
}

struct DoubleClickRow {
  std::string name;
  friend void PrintTo(const DoubleClickRow& row, std::ostream* os) { *os << row.name; }
  int dartsBefore;
  int dartsAfter;
  std::array<bool, 3> markers;
  std::string throws;
};

class DoubleClicks : public Rules, public ::testing::WithParamInterface<DoubleClickRow> {};

TEST_P(DoubleClicks, areTwoClicks) {
  const DoubleClickRow& row = GetParam();
  form.MnuNyttClick(kRoundTheClock);
  AimAt(kSingle6.x, kSingle6.y);
  for (int dart = 0; dart < row.dartsBefore; ++dart) {
    Click();
  }

  DoubleClick();

  EXPECT_EQ(form.state.dartsOnBoard, row.dartsAfter);
  EXPECT_EQ(MarkersShown(), row.markers);
  EXPECT_EQ(Throws(), row.throws);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DoubleClicks,
    ::testing::Values(
        DoubleClickRow{"withNoDartsThrowsTwo", 0, 2, {true, true, false}, "2"},
        DoubleClickRow{"withTwoDartsThrowsTheThirdAndCollects", 2, 0, {false, false, false}, "3"},
        DoubleClickRow{"withThreeDartsCollectsAndThrowsTheFirst", 3, 1, {true, false, false}, "4"}),
    RowName());

TEST_F(Rules, throwCountGoesOnInPlainDigitsPastAHundredThousand) {
  form.Label(4).caption = "99999";
  Throw(kSingle20);
  EXPECT_EQ(Throws(), "100000");
  Throw(kSingle20);
  EXPECT_EQ(Throws(), "100001");
}

// --- One whole game of 501 ---

struct GameStep {
  std::optional<Target> thrown;  // none: a click that collects the darts or finds the game over
  std::string pointsLeft;
  std::string lastThrow;
  std::string throws;
  int dartsOnBoard;
  bool status;
  std::optional<ctl::MessageBox> message;
};

TEST_F(Rules, wholeGameOf501FromTheFirstDoubleDownToZero) {
  form.MnuNyttClick(k501);
  const std::vector<GameStep> game = {
      {kSingle20, "501", "", "1", 1, false, kStartMessage},
      {kMiss, "501", "0", "2", 2, false, std::nullopt},
      {kDouble20, "461", "40", "3", 3, true, std::nullopt},
      {std::nullopt, "461", "", "3", 0, false, std::nullopt},
      {kTriple20, "401", "60", "4", 1, false, std::nullopt},
      {kTriple20, "341", "60", "5", 2, false, std::nullopt},
      {kTriple20, "281", "60", "6", 3, true, std::nullopt},
      {std::nullopt, "281", "", "6", 0, false, std::nullopt},
      {kTriple20, "221", "60", "7", 1, false, std::nullopt},
      {kTriple20, "161", "60", "8", 2, false, std::nullopt},
      {kTriple20, "101", "60", "9", 3, true, std::nullopt},
      {std::nullopt, "101", "", "9", 0, false, std::nullopt},
      {kTriple20, "41", "60", "10", 1, false, std::nullopt},
      {kTriple20, "41", "0", "11", 2, false, std::nullopt},  // bust
      {kSingle1, "40", "1", "12", 3, true, std::nullopt},
      {std::nullopt, "40", "", "12", 0, false, std::nullopt},
      {kDouble20, "0", "40", "13", 1, false, std::nullopt},
      {std::nullopt, "0", "40", "13", 1, false, std::nullopt},  // game over
  };
  std::vector<ctl::MessageBox> expectedMessages;
  for (std::size_t i = 0; i < game.size(); ++i) {
    const GameStep& step = game[i];
    SCOPED_TRACE("click " + std::to_string(i + 1));
    if (step.thrown) {
      Throw(*step.thrown);
    } else {
      Throw(kBull);
    }
    if (step.message) {
      expectedMessages.push_back(*step.message);
    }
    EXPECT_EQ(PointsLeft(), step.pointsLeft);
    EXPECT_EQ(LastThrow(), step.lastThrow);
    EXPECT_EQ(Throws(), step.throws);
    EXPECT_EQ(form.state.dartsOnBoard, step.dartsOnBoard);
    EXPECT_EQ(form.Frame(3).visible, step.status);
    EXPECT_EQ(messages, expectedMessages);
    EXPECT_TRUE(form.Frame(1).visible);
  }
  EXPECT_EQ(MarkersShown(), (std::array{true, false, false}));
}

}  // namespace
}  // namespace krokvall

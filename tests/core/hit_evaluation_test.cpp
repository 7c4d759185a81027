// What the aim point is worth: distance, ring code, angle, sector and score, with the gap angles,
// the ring bounds on which the ring code and the multipliers disagree, and the bust rule.

#include <gtest/gtest.h>

#include <string>

#include "board/geometry.h"
#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using tests::PrintTo;
namespace ring = board::ring;

// The sector that the board's set-up leaves behind; a gap angle keeps it.
constexpr double kKept = 369;

struct AimRow {
  std::string name;
  float x;
  float y;
  double distance;
  double ringFactor;
  double angle;
  double sectorIndex;
  double score;
  double gameMode = kRoundTheClock;
  std::string pointsLeft = "301";  // the caption of Label(kPointsLeft)
};

class HitEvaluation : public LoadedForm, public ::testing::WithParamInterface<AimRow> {};

TEST_P(HitEvaluation, classifiesTheAimPoint) {
  const AimRow& row = GetParam();
  Form1TestAccess::State(form).gameMode = row.gameMode;
  form.Label(kPointsLeft).caption = row.pointsLeft;

  AimAt(row.x, row.y);

  EXPECT_EQ(form.State().distance, row.distance);
  EXPECT_EQ(form.State().ringFactor, row.ringFactor);
  EXPECT_EQ(form.State().angle, row.angle);
  EXPECT_EQ(form.State().sectorIndex, row.sectorIndex);
  EXPECT_EQ(form.State().score, row.score);
}

INSTANTIATE_TEST_SUITE_P(
    AimPoint, HitEvaluation,
    ::testing::Values(
        // Straight above the centre, from the bull out past the edge: sector 6, the 20.
        AimRow{"centreIsTheBullAt90Degrees", 150, 150, 0, ring::kBull, 90, 6, 50},
        AimRow{"fiveOutIsStillTheBull", 150, 145, 5, ring::kBull, 90, 6, 50},
        AimRow{"outerBullAtItsLowerBoundScoresTheSector", 150, 144, 6, ring::kOuterBull, 90, 6, 20},
        AimRow{"outerBull", 150, 139, 11, ring::kOuterBull, 90, 6, 25},
        AimRow{"outerBullEndsAt12", 150, 138, 12, ring::kSingle, 90, 6, 20},
        AimRow{"singleTwenty", 150, 100, 50, ring::kSingle, 90, 6, 20},
        AimRow{"tripleRingAtItsLowerBoundScoresTheSector", 150, 83, 67, ring::kTriple, 90, 6, 20},
        AimRow{"tripleTwenty", 150, 80, 70, ring::kTriple, 90, 6, 60},
        AimRow{"doubleRingAtItsLowerBoundScoresTheSector", 150, 35, 115, ring::kDouble, 90, 6, 20},
        AimRow{"doubleTwenty", 150, 30, 120, ring::kDouble, 90, 6, 40},
        AimRow{"edgeOfTheBoardScoresTheSector", 150, 25, 125, ring::kMiss, 90, 6, 20},
        AimRow{"outsideTheBoardScoresNothing", 150, 10, 140, ring::kMiss, 90, 6, 0},
        // The axes and the sector boundaries.
        AimRow{"straightBelowIsTheThree", 150, 200, 50, ring::kSingle, 270, 16, 3},
        AimRow{"straightLeftIsTheEleven", 100, 150, 50, ring::kSingle, 180, 11, 11},
        AimRow{"straightRightIsTheSix", 200, 150, 50, ring::kSingle, 0, 1, 6},
        AimRow{"tenDegreesStartsSectorTwo", 250, 132, 101, ring::kSingle, 10, 2, 13},
        AimRow{"nineDegreesEndsSectorOne", 250, 133, 101, ring::kSingle, 9, 1, 6},
        AimRow{"sectorNineReachesTo155", 50, 103, 110, ring::kSingle, 155, 9, 9},
        AimRow{"sectorTenStartsAt156", 50, 105, 109, ring::kSingle, 156, 10, 14},
        AimRow{"gapAngleScoresNothing", 250, 96, 113, ring::kSingle, 28, kKept, 0},
        AimRow{"gapAngleInTheDoubleRingScoresNothing", 251, 95, 115, ring::kDouble, 28, kKept, 0},
        AimRow{"bullOffTheAxis", 155, 147, 5, ring::kBull, 30, 3, 50},
        AimRow{"lowerRightNextToTheAxisIs360", 300, 151, 150, ring::kMiss, 360, 1, 0},
        AimRow{"topLeftCornerOfTheWindow", 0, 0, 212, ring::kMiss, 135, 8, 0},
        // A gap angle inside the bulls: the bulls score all the same.
        AimRow{"gapAngleInsideTheBullScores50", 152, 151, 2, ring::kBull, 334, kKept, 50},
        AimRow{"gapAngleInsideTheOuterBullScores25", 158, 154, 8, ring::kOuterBull, 334, kKept, 25},
        // The bust rule of 301 and 501 reads the points left from Label(kPointsLeft).
        AimRow{"bustIn301ScoresNothing", 150, 80, 70, ring::kTriple, 90, 6, 0, k301, "10"},
        AimRow{"scoreEqualToThePointsLeftIsNoBust", 150, 80, 70, ring::kTriple, 90, 6, 60, k301,
               "60"},
        AimRow{"bustIn501ScoresNothing", 150, 80, 70, ring::kTriple, 90, 6, 0, k501, "59"},
        AimRow{"bustOfTheBull", 150, 150, 0, ring::kBull, 90, 6, 0, k501, "49"},
        AimRow{"roundTheClockKnowsNoBust", 150, 80, 70, ring::kTriple, 90, 6, 60, kRoundTheClock,
               "10"}),
    RowName());

TEST_F(LoadedForm, everyTickEvaluatesTheAimPointItMovedTo) {
  form.Timer1Tick();  // to (0, 0)
  EXPECT_EQ(form.State().distance, 212);
  EXPECT_EQ(form.State().angle, 135);
  EXPECT_EQ(form.State().sectorIndex, 8);
  EXPECT_EQ(form.State().score, 0);
  EXPECT_EQ(form.State().ringFactor, 0);

  for (int tick = 2; tick <= 151; ++tick) {
    form.Timer1Tick();  // diagonally down to the centre
  }
  ASSERT_EQ(form.Line2.x1, 150);
  ASSERT_EQ(form.Line1.y1, 150);
  EXPECT_EQ(form.State().distance, 0);
  EXPECT_EQ(form.State().score, 50);
  EXPECT_EQ(form.State().ringFactor, 50);
}

TEST_F(LoadedForm, gapAngleScoresNothingRightAfterAScoringAimPoint) {
  AimAt(150, 100);  // single 20
  ASSERT_EQ(form.State().score, 20);
  AimAt(250, 96);  // 28 degrees
  EXPECT_EQ(form.State().score, 0);
  EXPECT_EQ(form.State().sectorIndex, 6);
}

}  // namespace
}  // namespace krokvall

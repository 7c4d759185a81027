// The board's geometry as a module of its own: the ring code of each band with its bounds, and
// the sector of every whole angle with its gaps.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/geometry.h"

namespace krokvall::board {
namespace {

TEST(RingFactor, includesTheLowerBoundOfEachBand) {
  const std::vector<std::pair<double, double>> distanceToRing = {
      {0, ring::kBull},    {5, ring::kBull},     {6, ring::kOuterBull}, {11, ring::kOuterBull},
      {12, ring::kSingle}, {66, ring::kSingle},  {67, ring::kTriple},   {74, ring::kTriple},
      {75, ring::kSingle}, {114, ring::kSingle}, {115, ring::kDouble},  {124, ring::kDouble},
      {125, ring::kMiss},  {500, ring::kMiss},
  };
  for (const auto& [distance, ring] : distanceToRing) {
    EXPECT_EQ(RingFactor(distance), ring) << "at " << distance << " pixels";
  }
}

TEST(DistanceFromCentre, isRoundedDownToWholePixels) {
  EXPECT_EQ(DistanceFromCentre(150, 150), 0);
  EXPECT_EQ(DistanceFromCentre(150, 25), 125);
  EXPECT_EQ(DistanceFromCentre(0, 0), 212);  // 212.13
  EXPECT_EQ(DistanceFromCentre(155.9f, 150), 5);
}

TEST(SectorAt, leavesExactlyTheEighteenGapAnglesOutside) {
  const std::set<int> gaps = {28,  46,  64,  82,  100, 118, 136, 172, 190,
                              208, 226, 244, 262, 280, 298, 316, 334, 352};
  std::set<int> sectors;
  for (int angle = 0; angle <= kFullTurn; ++angle) {
    SCOPED_TRACE(std::to_string(angle) + " degrees");
    const int sector = SectorAt(angle);
    EXPECT_EQ(sector == kNoSector, gaps.contains(angle));
    if (sector != kNoSector) {
      sectors.insert(sector);
    }
  }
  EXPECT_EQ(sectors.size(), static_cast<std::size_t>(kSectors));
  // Sector 9 reaches to 155 and sector 10 begins at 156: no gap between them.
  EXPECT_EQ(SectorAt(155), 9);
  EXPECT_EQ(SectorAt(156), 10);
  EXPECT_EQ(SectorAt(0), 1);
  EXPECT_EQ(SectorAt(360), 1);
}

}  // namespace
}  // namespace krokvall::board

/*
 * Turns a point into a whole-pixel distance and that into a ring code, and looks up an angle's
 * sector in a table built at compile time.
 */
#include "board/geometry.h"

#include <cmath>
#include <cstddef>

namespace krokvall::board {

namespace {

// The sector of each whole angle 0..360.
constexpr std::array<int, kFullTurn + 1> kSectorOfAngle = [] {
  std::array<int, kFullTurn + 1> sectors{};
  sectors.fill(kNoSector);
  for (const SectorRange& range : kSectorRanges) {
    for (int a = range.first; a <= range.last; ++a) {
      sectors[static_cast<std::size_t>(a)] = range.sector;
    }
  }
  return sectors;
}();

}  // namespace

double DistanceFromCentre(float x, float y) {
  const double dx = kCentreX - x;
  const double dy = kCentreY - y;
  // The band bounds are whole, so rounding down never changes the band: 74.9 becomes 74, still
  // triple.
  return std::floor(std::sqrt(dx * dx + dy * dy));
}

double RingFactor(double distance) {
  // The tests must run from the outside in, as each relies on the larger distances having returned
  // already.
  if (distance >= kEdge) return ring::kMiss;
  if (distance >= kDoubleInner) return ring::kDouble;
  if (distance >= kTripleOuter) return ring::kSingle;
  if (distance >= kTripleInner) return ring::kTriple;
  if (distance >= kOuterBullRadius) return ring::kSingle;
  if (distance >= kBullRadius) return ring::kOuterBull;
  return ring::kBull;
}

int SectorAt(double angle) {
  // The cast drops any fraction, and at() throws std::out_of_range for 361 and above.
  return kSectorOfAngle.at(static_cast<std::size_t>(angle));
}

}  // namespace krokvall::board

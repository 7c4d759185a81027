// What the aim point is worth, worked out at the end of every tick: its distance from the board
// centre, its ring code, its angle, its sector and the points a dart there would score.

#include <array>
#include <cmath>
#include <cstddef>

#include "board/geometry.h"
#include "controls/captions.h"
#include "window/form1.h"

namespace krokvall {

namespace {

struct SectorRange {
  int first;  // whole degrees, both ends included
  int last;
  int sector;
};

// The angles by which the aim point is scored. The angles between the ranges are gaps that
// score nothing; sector 9 reaches to 155, so there is no gap between sectors 9 and 10.
constexpr std::array<SectorRange, 21> kSectorRanges{{
    {0, 9, 1},      {10, 27, 2},    {29, 45, 3},    {47, 63, 4},    {65, 81, 5},    {83, 99, 6},
    {101, 117, 7},  {119, 135, 8},  {137, 155, 9},  {156, 171, 10}, {173, 189, 11}, {191, 207, 12},
    {209, 225, 13}, {227, 243, 14}, {245, 261, 15}, {263, 279, 16}, {281, 297, 17}, {299, 315, 18},
    {317, 333, 19}, {335, 351, 20}, {353, 360, 1},
}};

// The sector of each whole angle 0..360, or 0 for a gap angle.
constexpr std::array<int, 361> kSectorOfAngle = [] {
  std::array<int, 361> sectors{};
  for (const SectorRange& range : kSectorRanges) {
    for (int a = range.first; a <= range.last; ++a) {
      sectors[static_cast<std::size_t>(a)] = range.sector;
    }
  }
  return sectors;
}();

// Whole pixels from the board centre to (x, y).
double DistanceFromCentre(float x, float y) {
  const double dx = board::kCentreX - x;
  const double dy = board::kCentreY - y;
  return std::floor(std::sqrt(dx * dx + dy * dy));
}

// The ring code by the bands of the board, each including its lower bound.
double RingFactor(double d) {
  if (d >= 125) return 0;
  if (d >= 115) return 2;
  if (d >= 75) return 1;
  if (d >= 67) return 3;
  if (d >= 12) return 1;
  if (d >= 6) return 25;
  return 50;
}

}  // namespace

void Form1::EvaluateAim() {
  state.distance = DistanceFromCentre(Line2.x1, Line1.y1);
  state.ringFactor = RingFactor(state.distance);
  AimAngle();
}

void Form1::AimAngle() {
  const double x = Line2.x1;
  const double y = Line1.y1;
  double a = 0;
  if (x != board::kCentreX) {
    a = std::floor(std::atan(std::abs(board::kCentreY - y) / std::abs(board::kCentreX - x)) * 180 /
                   board::kPi);
  }
  // The truncation comes before the quadrant, so the angle is always whole.
  if (x > board::kCentreX) {
    state.angle = y <= board::kCentreY ? a : 360 - a;
  } else if (x < board::kCentreX) {
    state.angle = y < board::kCentreY ? 180 - a : y == board::kCentreY ? 180 : 180 + a;
  } else {
    state.angle = y <= board::kCentreY ? 90 : 270;
  }
  ScoreAim();
}

void Form1::ScoreAim() {
  const int sector = kSectorOfAngle.at(static_cast<std::size_t>(state.angle));
  if (sector != 0) {
    state.sectorIndex = sector;
    state.score = state.boardNumbers.at(static_cast<std::size_t>(sector));
  } else {
    state.score = 0;
  }

  // The ring rules exclude both bounds of each ring, unlike the ring code's bands: at 6, 67, 115
  // and 125 pixels the sector's number stands unmultiplied.
  state.distance = DistanceFromCentre(Line2.x1, Line1.y1);
  const double d = state.distance;
  if (d > 125) state.score = 0;
  if (d > 115 && d < 125) state.score = state.score * 2;
  if (d > 67 && d < 75) state.score = state.score * 3;
  if (d > 6 && d < 12) state.score = 25;
  if (d >= 0 && d < 6) state.score = 50;

  // Bust: in 301 and 501 a throw may not take the points left below 0.
  if (state.gameMode != 0 && ctl::CaptionNumber(Label(1).caption) - state.score < 0) {
    state.score = 0;
  }
}

}  // namespace krokvall

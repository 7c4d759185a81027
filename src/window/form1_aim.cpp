// What the aim point is worth, worked out at the end of every tick: its distance from the board
// centre, its ring code, its angle, its sector and the points a dart there would score, bust
// included.

#include <cmath>
#include <cstddef>

#include "board/geometry.h"
#include "window/form1.h"

namespace krokvall {

using board::kBullRadius;
using board::kCentreX;
using board::kCentreY;
using board::kDoubleInner;
using board::kEdge;
using board::kOuterBullRadius;
using board::kTripleInner;
using board::kTripleOuter;

void Form1::EvaluateAim() {
  state.distance = board::DistanceFromCentre(Line2.x1, Line1.y1);
  state.ringFactor = board::RingFactor(state.distance);
  AimAngle();
}

void Form1::AimAngle() {
  const double x = Line2.x1;
  const double y = Line1.y1;
  double a = 0;
  if (x != kCentreX) {
    a = std::floor(std::atan(std::abs(kCentreY - y) / std::abs(kCentreX - x)) * 180 / board::kPi);
  }
  // The truncation comes before the quadrant, so the angle is always whole.
  if (x > kCentreX) {
    state.angle = y <= kCentreY ? a : board::kFullTurn - a;
  } else if (x < kCentreX) {
    state.angle = y < kCentreY ? 180 - a : y == kCentreY ? 180 : 180 + a;
  } else {
    state.angle = y <= kCentreY ? 90 : 270;
  }
  ScoreAim();
}

void Form1::ScoreAim() {
  const int sector = board::SectorAt(state.angle);
  if (sector != board::kNoSector) {
    state.sectorIndex = sector;
    state.score = state.boardNumbers.at(static_cast<std::size_t>(sector));
  } else {
    state.score = 0;
  }

  // The distance is worked out again from the lines; it is the value EvaluateAim found.
  state.distance = board::DistanceFromCentre(Line2.x1, Line1.y1);
  // The ring rules exclude both bounds of each ring, unlike the ring code's bands: at 6, 67, 115
  // and 125 pixels the sector's number stands unmultiplied.
  const double d = state.distance;
  if (d > kEdge) state.score = 0;
  if (d > kDoubleInner && d < kEdge) state.score = state.score * board::ring::kDouble;
  if (d > kTripleInner && d < kTripleOuter) state.score = state.score * board::ring::kTriple;
  if (d > kBullRadius && d < kOuterBullRadius) state.score = board::kOuterBullPoints;
  if (d >= 0 && d < kBullRadius) state.score = board::kBullPoints;

  // Bust, a rule of 301 and 501 that the evaluation applies: a throw may not take the points
  // left below 0, so such an aim point scores 0.
  aimBusts_ = state.gameMode != kRoundTheClock && PointsLeft() - state.score < 0;
  if (aimBusts_) {
    state.score = 0;
  }
}

}  // namespace krokvall

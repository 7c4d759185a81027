#pragma once

#include <algorithm>

#include "board/geometry.h"

// The smallest scale at which either front end shows the board: device pixels to a pixel of the
// client area. Below it the narrowest band of the board (the bull, and the outer bull around it)
// is thinner than a device pixel, so what a dart hits can no longer be seen. It is one over that
// band's width, rounded up to hundredths: 0.17 for 6 pixels.
namespace krokvall::board {

inline constexpr double kNarrowestBand =
    std::min({kBullRadius, kOuterBullRadius - kBullRadius, kTripleOuter - kTripleInner,
              kEdge - kDoubleInner});

inline constexpr double kHundredths = 100;

constexpr double RoundedUpToHundredths(double value) {
  const double whole = static_cast<int>(value * kHundredths);
  return (whole < value * kHundredths ? whole + 1 : whole) / kHundredths;
}

inline constexpr double kSmallestScale = RoundedUpToHundredths(1 / kNarrowestBand);

}  // namespace krokvall::board

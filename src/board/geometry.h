#pragma once

// The board's geometry in pixels of the client area. Angles are degrees counter-clockwise on the
// screen from the ray pointing right; with y growing downwards, the point at angle a and distance
// r from the centre is (150 + r cos a, 150 - r sin a).
namespace krokvall::board {

inline constexpr double kCentreX = 150;
inline constexpr double kCentreY = 150;

// Degrees become radians with this value of pi, not the full-precision one: the board's wires,
// its numbers and the scored angles all agree on it.
inline constexpr double kPi = 3.14159265358979;

inline constexpr double Radians(double degrees) {
  return degrees * kPi / 180;
}

}  // namespace krokvall::board

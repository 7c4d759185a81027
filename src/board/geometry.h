#pragma once

#include <array>

// The board's geometry in pixels of the client area, as the board is drawn and as the aim point
// is scored. Angles are degrees counter-clockwise on the screen from the ray pointing right; with
// y growing downwards, the point at angle a and distance r from the centre is
// (150 + r cos a, 150 - r sin a).
namespace krokvall::board {

inline constexpr double kCentreX = 150;
inline constexpr double kCentreY = 150;

// Degrees become radians with this value of pi, not the full-precision one: the board's wires,
// its numbers and the scored angles all agree on it.
inline constexpr double kPi = 3.14159265358979;

inline constexpr int kFullTurn = 360;  // degrees

inline constexpr double Radians(double degrees) {
  return degrees * kPi / 180;
}

// Where the bands of the board meet, in pixels from the centre.
inline constexpr double kBullRadius = 6;
inline constexpr double kOuterBullRadius = 12;
inline constexpr double kTripleInner = 67;
inline constexpr double kTripleOuter = 75;
inline constexpr double kDoubleInner = 115;
inline constexpr double kEdge = 125;  // the outer edge of the double ring, and of the board

// The twenty sectors: sector i (1..20) is centred on (i - 1) * kSectorDegrees, and the wires lie
// half a sector off those angles.
inline constexpr int kSectors = 20;
inline constexpr double kSectorDegrees = 18;

inline constexpr double kOuterBullPoints = 25;
inline constexpr double kBullPoints = 50;

// The ring code of a point: 0 off the board, else the factor of its ring, or for the two bulls
// their points. It is a 64-bit float, as the game keeps it.
namespace ring {
inline constexpr double kMiss = 0;
inline constexpr double kSingle = 1;
inline constexpr double kDouble = 2;
inline constexpr double kTriple = 3;
inline constexpr double kOuterBull = kOuterBullPoints;
inline constexpr double kBull = kBullPoints;
}  // namespace ring

// Whole pixels from the board centre to (x, y), rounded down.
double DistanceFromCentre(float x, float y);

// The ring code at a whole-pixel distance from the centre. Each band includes its lower bound.
double RingFactor(double distance);

// The angles, whole degrees with both ends included, by which the aim point is scored.
struct SectorRange {
  int first;
  int last;
  int sector;  // 1..kSectors
};

// The scored ranges from 0 to 360 degrees. The angles between them are gaps that score
// nothing; sector 9 reaches to 155, so there is no gap between sectors 9 and 10.
inline constexpr std::array<SectorRange, kSectors + 1> kSectorRanges{{
    {0, 9, 1},      {10, 27, 2},    {29, 45, 3},    {47, 63, 4},    {65, 81, 5},    {83, 99, 6},
    {101, 117, 7},  {119, 135, 8},  {137, 155, 9},  {156, 171, 10}, {173, 189, 11}, {191, 207, 12},
    {209, 225, 13}, {227, 243, 14}, {245, 261, 15}, {263, 279, 16}, {281, 297, 17}, {299, 315, 18},
    {317, 333, 19}, {335, 351, 20}, {353, 360, 1},
}};

// What SectorAt returns for a gap angle.
inline constexpr int kNoSector = 0;

// The sector of a whole angle 0..360, or kNoSector for a gap angle. Any other angle is an error.
int SectorAt(double angle);

}  // namespace krokvall::board

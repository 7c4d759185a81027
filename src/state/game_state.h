#pragma once

#include <array>
#include <cstdint>

namespace krokvall {

// The games, by the value of gameMode while they run. Each is also the index of the item of
// mnuNytt that starts it.
inline constexpr int kRoundTheClock = 0;
inline constexpr int k301 = 1;
inline constexpr int k501 = 2;

// The window-level variables that every procedure of the game reads and writes, in their order.
// All are zero when the window is created. Besides this record, the running game keeps four of
// its numbers as the captions of the read-out labels Label(1), Label(2), Label(4) and Label(5).
//
// The numbers are 64-bit floats, modes and counters included; the mouse position and the last
// computed wire end point are 32-bit floats like the line coordinates they come from or go to.
struct GameState {
  double gameMode = kRoundTheClock;  // kRoundTheClock, k301 or k501
  double stepX = 0;                  // pixels Line2 moves in x per tick: +1 or -1 once set
  double stepY = 0;                  // pixels Line1 moves in y per tick: +1 or -1 once set
  float lastMouseX = 0;
  float lastMouseY = 0;
  std::uint8_t dartsOnBoard = 0;          // dart markers shown in the current visit, 0..3
  std::array<double, 21> boardNumbers{};  // board number of sector 1..20; [0] stays 0
  double wireCount = 0;                   // sector wires created so far
  double sectorIndex = 0;  // sector of the aim point; also the board set-up's loop counter
  float endX = 0;          // end point that LineAngle computed last
  float endY = 0;
  double distance = 0;    // whole pixels from the board centre to the aim point
  double angle = 0;       // whole degrees, counter-clockwise from the right, 0..360
  double score = 0;       // points a dart at the aim point would score now
  double ringFactor = 0;  // ring code of the aim point: 0, 1, 2, 3, 25 or 50

  friend bool operator==(const GameState&, const GameState&) = default;
};

}  // namespace krokvall

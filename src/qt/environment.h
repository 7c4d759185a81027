#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "board/geometry.h"
#include "window/form1.h"

namespace krokvall::qt {

// The exit code of a start refused because of the environment the game was started in.
inline constexpr int kExitRefusedEnvironment = 1;

// The scale factors that the window is opened at: Qt multiplies QT_SCALE_FACTOR with the factor
// of the screen (from QT_SCREEN_SCALE_FACTORS), and each of them and their product must lie in
// this range, both ends included.
// - Below kSmallestScaleFactor the narrowest band of the board (the bull, and the outer bull
//   around it) is thinner than a pixel of the screen, so what a dart hits can no longer be seen.
//   It is one over that band's width, rounded up to hundredths: 0.17 for 6 pixels.
// - Above kLargestScaleFactor the window is wider than the largest window X can make, 32,767
//   pixels a side; Qt cuts it to that size and cannot paint it any more. It is a whole factor,
//   75 for the 433 pixels of the client area's width. The window is wider than it is tall (its
//   menu bar is one line of text), so its width is what reaches that size first.
inline constexpr double kNarrowestBand =
    std::min({board::kBullRadius, board::kOuterBullRadius - board::kBullRadius,
              board::kTripleOuter - board::kTripleInner, board::kEdge - board::kDoubleInner});
inline constexpr double kHundredths = 100;
constexpr double RoundedUpToHundredths(double value) {
  const double whole = static_cast<int>(value * kHundredths);
  return (whole < value * kHundredths ? whole + 1 : whole) / kHundredths;
}
inline constexpr double kSmallestScaleFactor = RoundedUpToHundredths(1 / kNarrowestBand);
inline constexpr int kLargestXWindowSide = 32767;  // pixels
inline constexpr double kLargestScaleFactor = kLargestXWindowSide / kClientWidth;

// Why the window cannot open in the environment the game was started in, as one line for the
// terminal, or nothing if it can. This is checked before Qt starts, where Qt itself would crash,
// hang, abort with advice that does not help, or open a window that cannot be seen or painted:
// - a QT_SCALE_FACTOR, or a factor of QT_SCREEN_SCALE_FACTORS ("1;2" or "name=1;name2=2"), that
//   is not a number from kSmallestScaleFactor to kLargestScaleFactor (Qt takes 0 and below as
//   they stand), or the two of them together outside that range;
// - no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY set and no platform
//   chosen, with QT_QPA_PLATFORM or -platform.
std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments);

// Watches Qt open its platform (the QApplication constructed while this object lives, until
// Opened). Where no platform can be opened, because the display that DISPLAY, -display or
// WAYLAND_DISPLAY names cannot be reached or the platform that QT_QPA_PLATFORM or -platform names
// does not exist, Qt would abort with a core dump and advice to reinstall; instead one line that
// names what could not be opened goes to the terminal, and the program ends with
// kExitRefusedEnvironment. What Qt reports meanwhile is held back and passed on once the platform
// is open. There can be one at a time.
class PlatformOpening {
 public:
  // The arguments of main, before QApplication takes its own out of them.
  explicit PlatformOpening(std::span<char* const> arguments);
  ~PlatformOpening();
  PlatformOpening(const PlatformOpening&) = delete;
  PlatformOpening& operator=(const PlatformOpening&) = delete;

  // The platform is open: Qt's messages go where they went before, the held ones first.
  void Opened();

 private:
  bool watching_ = true;
};

}  // namespace krokvall::qt

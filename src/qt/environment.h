#pragma once

#include <optional>
#include <span>
#include <string>

#include "board/scale.h"
#include "window/client_area.h"

namespace krokvall::qt {

// The exit code of a start refused because of the environment the game was started in.
inline constexpr int kExitRefusedEnvironment = 1;

// The scale factors that the window is opened at: Qt multiplies QT_SCALE_FACTOR with the factor
// of the screen (from QT_SCREEN_SCALE_FACTORS, or else from the screen's dots per inch, which
// QT_FONT_DPI overrides: that many over 96, and never below 1), and each of them and their product
// must lie in this range, both ends included.
// - Below kSmallestScaleFactor the narrowest band of the board is thinner than a pixel of the
//   screen (board::kSmallestScale, the web page's smallest scale too).
// - Above kLargestScaleFactor the window is wider than the largest window X can make, 32,767
//   pixels a side; Qt cuts it to that size and cannot paint it any more. It is a whole factor,
//   75 for the 433 pixels of the client area's width. The window is wider than it is tall (its
//   menu bar is one line of text), so its width is what reaches that size first.
// Once Qt has started, the screen the window opens on bounds the factor too (ScreenProblem).
inline constexpr double kSmallestScaleFactor = board::kSmallestScale;
inline constexpr int kLargestXWindowSide = 32767;  // pixels
inline constexpr double kLargestScaleFactor = kLargestXWindowSide / kClientWidth;

// Why the window cannot open in the environment the game was started in, as one line for the
// terminal, or nothing if it can. This is checked before Qt starts, where Qt itself would crash,
// hang, abort with advice that does not help, or open a window that cannot be seen or painted:
// - a QT_SCALE_FACTOR, or a factor of QT_SCREEN_SCALE_FACTORS ("1;2" or "name=1;name2=2"), that
//   is not a number from kSmallestScaleFactor to kLargestScaleFactor (Qt takes 0 and below as
//   they stand), or the two of them together outside that range, or a QT_FONT_DPI that makes the
//   screen's factor, alone or with QT_SCALE_FACTOR, larger than kLargestScaleFactor;
// - no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY set and no platform
//   chosen, with QT_QPA_PLATFORM or -platform;
// - no platform that Qt would try can open the window: each of those that -platform or
//   QT_QPA_PLATFORM names, or else the one of each display named (Wayland's, then X's), has no
//   plugin in Qt's plugin folders, or is X or Wayland and its display does not open with the
//   library that Qt's plugin opens it with (libxcb, libwayland-client). Qt would abort with a
//   core dump and advice to reinstall. The line tells an X display that cannot be reached from
//   one whose server refused the game, and from one whose server has no screen of the number
//   asked for (":0.5");
// - the first of those platforms that Qt would start cannot show a window of widgets at all
//   (vkkhrdisplay shows only Vulkan surfaces): Qt would start it and wait for ever with no window.
std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments);

// The scale at which the game lays out its window itself, for a window that Qt would open at a
// factor below 1 (QT_SCALE_FACTOR, or it with a factor of QT_SCREEN_SCALE_FACTORS): that factor.
// Qt's painter never draws a pixel smaller than a device pixel, so below 1 Qt would shrink the
// window and still draw its contents at full size, cut off. Where the factor is below 1,
// QT_SCALE_FACTOR is set so that Qt's own factor is 1 on the screen of the smallest factor, and
// higher on the others by as much as they asked; elsewhere this returns 1 and changes nothing.
// Called before Qt starts, once EnvironmentProblem has found no problem.
double TakeScaleBelowOne();

// Why the window, at `layoutScale` and Qt's factor on the screen it opens on, is larger than that
// screen could sensibly show (more than kLargestScreenMultiple times the screen's size in either
// direction), as one line for the terminal, or nothing if it is not. Checked once QApplication
// is made and before the window is, since the window's pixels take memory in proportion.
inline constexpr int kLargestScreenMultiple = 2;
std::optional<std::string> ScreenProblem(double layoutScale);

// Watches Qt open its platform (the QApplication constructed while this object lives, until
// Opened), for what can be known only once Qt tries: a platform whose plugin is there and whose
// display opens (EnvironmentProblem has seen to both), but which gives up on its own. Qt would
// abort with a core dump; instead one line that names the platform, with the first line of Qt's
// own report, goes to the terminal, and the program ends with kExitRefusedEnvironment. What Qt
// says while it opens the platform is held until Opened, and then goes where it went before, or
// is left out where the window cannot be shown, so that the reason is one line. There can be one
// at a time.
class PlatformOpening {
 public:
  // The arguments of main, before QApplication takes its own out of them.
  explicit PlatformOpening(std::span<char* const> arguments);
  ~PlatformOpening();
  PlatformOpening(const PlatformOpening&) = delete;
  PlatformOpening& operator=(const PlatformOpening&) = delete;

  // The platform is open: why the game's window cannot be shown on it, as one line for the
  // terminal, or nothing if it can. Qt would crash, or paint only empty boxes, where
  // - the platform found no screen (linuxfb without a frame buffer),
  // - its screen's pixels are of a kind that Qt cannot paint (an X screen of 8 bits a pixel),
  // - or there is no font to write the game's texts with.
  // Qt's messages go where they went before.
  std::optional<std::string> Opened();

 private:
  // Qt's messages go where they went before, those held with them if `tell`.
  void Restore(bool tell);

  bool watching_ = true;
};

// While it lives, a game on an X display that loses it (the X server ends or the connection
// breaks), which Qt ends with exit code 1 and its own English words, also tells one line of its
// own on the terminal that names the display. Made once the QApplication is; on any other platform
// it does nothing.
class XDisplayWatch {
 public:
  explicit XDisplayWatch(std::span<char* const> arguments);
  ~XDisplayWatch();
  XDisplayWatch(const XDisplayWatch&) = delete;
  XDisplayWatch& operator=(const XDisplayWatch&) = delete;
};

// While it lives, a game on a Wayland display that loses it (the compositor ends or the connection
// breaks), which Qt ends with exit code 1 and its own English words, also tells one line of its
// own on the terminal that names the display. Made once the QApplication is; on any other platform
// it does nothing.
class WaylandDisplayWatch {
 public:
  WaylandDisplayWatch();
  ~WaylandDisplayWatch();
  WaylandDisplayWatch(const WaylandDisplayWatch&) = delete;
  WaylandDisplayWatch& operator=(const WaylandDisplayWatch&) = delete;
};

}  // namespace krokvall::qt

#pragma once

#include <optional>
#include <span>
#include <string>

namespace krokvall::qt {

// The exit code of a start refused because of the environment the game was started in.
inline constexpr int kExitRefusedEnvironment = 1;

// Why the window cannot open in the environment the game was started in, as one line for the
// terminal, or nothing if it can. This is checked before Qt starts, where Qt itself would crash,
// hang or abort with advice that does not help:
// - a QT_SCALE_FACTOR that is not a positive number (Qt takes 0 and below as they stand);
// - no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY set and no platform
//   chosen, with QT_QPA_PLATFORM or -platform.
std::optional<std::string> EnvironmentProblem(std::span<char* const> arguments);

}  // namespace krokvall::qt

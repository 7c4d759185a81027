#pragma once

// The window's client area, in its own pixels: its size, and how far the aiming lines go in it.

namespace krokvall {

inline constexpr int kClientWidth = 433;   // pixels
inline constexpr int kClientHeight = 307;  // pixels, below the menu bar

// The aiming lines bounce between 0 and this, in client pixels: the aim point stays in
// 0..kAimLimit on both axes.
inline constexpr int kAimLimit = 305;

}  // namespace krokvall

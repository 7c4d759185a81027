#pragma once

// The measurements, one to a process. Each shows its window, runs the Qt event loop until it is
// done and prints its figures as its last line (PrintResult).

#include <cstdint>

#include "subject.h"

namespace krokvall::bench {

// Time for the window to settle after the game has started and before a measurement begins.
inline constexpr int kSettleMs = 500;

// Ticks, paints, painted pixels and CPU time per second over `seconds` of a running game at
// `intervalMs`, and the memory held.
int MeasureRun(WindowKind kind, int intervalMs, double seconds);

// From `t0`, the parent's clock just before it started this process, to main() (`mainNs`), to
// the window built, to its first paint and to the first frame on screen.
int MeasureStart(WindowKind kind, std::int64_t t0, std::int64_t mainNs);

// From a click to the frame that shows its dart, over `clicks` throws at random moments.
int MeasureClicks(WindowKind kind, int intervalMs, int clicks, std::uint32_t seed);

}  // namespace krokvall::bench

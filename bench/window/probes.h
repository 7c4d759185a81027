#pragma once

// What a measurement reads of the process and the machine, and how it hands its figures on.

#include <cstdint>
#include <map>
#include <string>

namespace krokvall::bench {

using Figures = std::map<std::string, double>;

// CLOCK_MONOTONIC, which every process on the machine shares, so that a parent's reading before
// it starts a process can be compared with the child's readings. In nanoseconds.
std::int64_t MonotonicNs();

inline double Ms(std::int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// User plus system time of every thread of this process, in seconds.
double CpuSeconds();

// The most this process has held resident so far, in MiB.
double PeakRssMb();

// The resident memory now, by kind, from /proc/self/status: "RssAnon" (heap and stacks),
// "RssFile" (the pages of the program, its libraries and fonts) and "RssShmem" (shared memory,
// such as the window's image shared with the X server). In MiB.
double ResidentMb(const std::string& kind);

// Prints the figures as one JSON object on a line of its own, the last the process prints.
void PrintResult(const Figures& figures);

}  // namespace krokvall::bench

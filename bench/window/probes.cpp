/*
 * Takes clock, CPU and memory readings from the system afresh at each call, keeping no state
 * between them, and writes a map of figures as JSON.
 */
#include "probes.h"

#include <sys/resource.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace krokvall::bench {

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double ResidentMb(const std::string& kind) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    // 0 is also the result for a kind the file does not list.
    return 0;
  }
  std::array<char, 256> line{};
  double kib = 0;
  // The colon keeps a kind from matching a longer field name that begins with it.
  const std::string prefix = kind + ":";
  while (std::fgets(line.data(), static_cast<int>(line.size()), status) != nullptr) {
    if (std::strncmp(line.data(), prefix.c_str(), prefix.size()) == 0) {
      // strtod skips the blanks and stops at the unit: "RssAnon:   2048 kB" gives 2048, returned
      // as 2.
      kib = std::strtod(line.data() + prefix.size(), nullptr);
    }
  }
  std::fclose(status);
  return kib / 1024.0;
}

void PrintResult(const Figures& figures) {
  std::string line = "{";
  for (const auto& [key, value] : figures) {
    // With only the brace written, this is the first figure and takes no comma.
    if (line.size() > 1) {
      line += ", ";
    }
    std::array<char, 64> number{};
    std::snprintf(number.data(), number.size(), "%.9g", value);
    line += "\"" + key + "\": " + number.data();
  }
  std::printf("%s}\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace krokvall::bench

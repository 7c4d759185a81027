// window_bench: one measurement of one window, in a process of its own. The platform is Qt's
// own choice (QT_QPA_PLATFORM: xcb, offscreen). bench/run_benchmarks.py starts the measurements
// and takes their medians.
//
//   window_bench run   --window W --interval MS --seconds S
//   window_bench start --window W --t0 NS
//   window_bench click --window W --interval MS --clicks N [--seed N]
//
// W is game, baseline or floor (run only). The last line printed is one JSON object of the
// figures.

#include <QApplication>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "measurements.h"
#include "probes.h"
#include "subject.h"

namespace krokvall::bench {
namespace {

// How long a measurement may take beyond what it was asked for before it counts as hung.
constexpr double kGraceSeconds = 20;

struct Options {
  std::string mode;
  WindowKind window = WindowKind::Game;
  int interval = 25;
  double seconds = 3;
  int clicks = 30;
  std::uint32_t seed = 5;
  std::int64_t t0 = 0;
};

Options ParseOptions(int argc, char** argv) {
  if (argc < 2) {
    throw std::invalid_argument("no measurement named");
  }
  Options options;
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        throw std::invalid_argument(arg + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--window") {
      const std::string name = value();
      const std::optional<WindowKind> kind = ParseWindowKind(name);
      if (!kind) {
        throw std::invalid_argument("unknown window " + name);
      }
      options.window = *kind;
    } else if (arg == "--interval") {
      options.interval = std::stoi(value());
    } else if (arg == "--seconds") {
      options.seconds = std::stod(value());
    } else if (arg == "--clicks") {
      options.clicks = std::stoi(value());
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint32_t>(std::stoul(value()));
    } else if (arg == "--t0") {
      options.t0 = std::stoll(value());
    } else if (arg == "-platform") {
      ++i;  // Qt's own option, for QApplication
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }
  return options;
}

int Measure(const Options& options, std::int64_t mainNs) {
  if (options.mode == "run") {
    return MeasureRun(options.window, options.interval, options.seconds);
  }
  if (options.mode == "start") {
    return MeasureStart(options.window, options.t0, mainNs);
  }
  if (options.mode == "click") {
    return MeasureClicks(options.window, options.interval, options.clicks, options.seed);
  }
  throw std::invalid_argument("unknown measurement " + options.mode);
}

}  // namespace
}  // namespace krokvall::bench

int main(int argc, char* argv[]) {
  using namespace krokvall::bench;
  const std::int64_t mainNs = MonotonicNs();
  try {
    const Options options = ParseOptions(argc, argv);
    QApplication app(argc, argv);
    // A measurement that hangs fails instead of holding up the others.
    const double limit = kGraceSeconds + options.seconds + options.clicks;
    QTimer::singleShot(static_cast<int>(limit * 1000), [&] {
      std::fprintf(stderr, "window_bench: %s did not finish in %g s\n", options.mode.c_str(),
                   limit);
      std::exit(3);
    });
    return Measure(options, mainNs);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_bench: %s\n", error.what());
    std::fprintf(stderr,
                 "usage: window_bench run --window game|baseline|floor --interval MS --seconds S\n"
                 "       window_bench start --window game|baseline --t0 NS\n"
                 "       window_bench click --window game|baseline --interval MS --clicks N "
                 "[--seed N]\n");
    return 2;
  }
}

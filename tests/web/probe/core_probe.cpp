// The game's core, asked the same questions in the native build and in the browser's build: what
// every whole aim point is worth in every game, and how captions are written and read. The web
// tests run both and compare what they print. The page tests also ask the native probe where the
// crosshair runs and which of the game's invariants (tests/invariants) what the page shows breaks.
//
//   core_probe aim                      one line per game and points left: a hash of every point
//   core_probe aim-dump MODE POINTS     every point of one of them, one line each
//   core_probe captions                 captions written and read, cases first, then a hash
//   core_probe captions-dump            the same with every caption of the hash, one line each
//   core_probe invariants               the game's invariants that what a front end shows breaks,
//                                       one JSON line in, one out (native only)
//   core_probe path X Y STEPX STEPY N   where the crosshair runs from (X, Y) with these steps
//                                       over N ticks: X Y on a line, where it stands first

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "controls/captions.h"
#include "form1_test_access.h"
#include "window/client_area.h"
#include "window/form1.h"

#ifndef __EMSCRIPTEN__
#include "invariants_command.h"
#endif

namespace {

using krokvall::Form1;
using krokvall::Form1TestAccess;
using krokvall::kAimLimit;
using krokvall::ctl::CaptionNumber;
using krokvall::ctl::NumberCaption;

struct Game {
  double mode;
  double pointsLeft;
};

std::vector<Game> Games() {
  std::vector<Game> games = {{krokvall::kRoundTheClock, 301}};
  for (const double mode : {krokvall::k301, krokvall::k501}) {
    for (const double points : {501.0, 301.0, 60.0, 50.0, 40.0, 3.0, 2.0, 1.0}) {
      games.push_back({mode, points});
    }
  }
  return games;
}

class Fnv1a {
 public:
  void Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
  }
  void Add(double value) { Add(&value, sizeof value); }
  void Add(std::string_view text) {
    Add(text.data(), text.size());
    Add("\n", 1);
  }
  unsigned long long Value() const { return hash_; }

 private:
  unsigned long long hash_ = 14695981039346656037ull;
};

Form1 LoadedForm() {
  Form1 form;
  form.FormLoad();
  return form;
}

// Puts the aim point at (x, y) and evaluates it as the end of a tick does.
void Aim(Form1& form, const Game& game, int x, int y) {
  Form1TestAccess::State(form).gameMode = game.mode;
  form.Label(1).caption = NumberCaption(game.pointsLeft);
  form.Line2.x1 = form.Line2.x2 = static_cast<float>(x);
  form.Line1.y1 = form.Line1.y2 = static_cast<float>(y);
  Form1TestAccess::EvaluateAim(form);
}

int ProbeAim() {
  Form1 form = LoadedForm();
  for (const Game& game : Games()) {
    Fnv1a hash;
    for (int y = 0; y <= kAimLimit; ++y) {
      for (int x = 0; x <= kAimLimit; ++x) {
        Aim(form, game, x, y);
        for (const double value :
             {form.State().distance, form.State().ringFactor, form.State().angle,
              form.State().sectorIndex, form.State().score}) {
          hash.Add(value);
        }
      }
    }
    std::printf("mode %g points %g hash %016llx\n", game.mode, game.pointsLeft, hash.Value());
  }
  return 0;
}

int DumpAim(double mode, double points) {
  Form1 form = LoadedForm();
  for (int y = 0; y <= kAimLimit; ++y) {
    for (int x = 0; x <= kAimLimit; ++x) {
      Aim(form, {mode, points}, x, y);
      std::printf("%d %d distance %.17g ring %.17g angle %.17g sector %.17g score %.17g\n", x, y,
                  form.State().distance, form.State().ringFactor, form.State().angle,
                  form.State().sectorIndex, form.State().score);
    }
  }
  return 0;
}

// A number by its bits, which print alike everywhere (printf's %a does not, for tiny numbers).
std::string Bits(double number) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

std::string Read(const std::string& caption) {
  try {
    return Bits(CaptionNumber(caption));
  } catch (const std::invalid_argument&) {
    return "not a number";
  }
}

int ProbeCaptions(bool dump) {
  // The cases of the captions' own tests, and the edges around them.
  const std::vector<double> numbers = {301,
                                       40,
                                       0,
                                       -0.0,
                                       -12,
                                       261,
                                       10000,
                                       1e5,
                                       1e6,
                                       2.5e6,
                                       1e15,
                                       2.5,
                                       0.1,
                                       -0.5,
                                       1e16,
                                       1e22,
                                       1.25e-20,
                                       123.456,
                                       9007199254740993.0};
  for (const double n : numbers) {
    const std::string caption = NumberCaption(n);
    std::printf("write %s \"%s\" reads %s\n", Bits(n).c_str(), caption.c_str(),
                Read(caption).c_str());
  }
  const std::vector<std::string> captions = {
      "301", "0",    "-5",    "2.5",   "100000", "",     "Hämta pilarna",
      "12a", " 5",   "5 ",    "1e+05", "+5",     ".5",   "5.",
      "-",   "0x10", "1.2.3", "007",   "inf",    "-nan", std::string(400, '9')};
  for (const std::string& caption : captions) {
    std::printf("read \"%s\" %s\n", caption.substr(0, 20).c_str(), Read(caption).c_str());
  }
  // Numbers of every size, from raw bits: the generator's output is the same everywhere.
  std::mt19937_64 bits(20261222);
  Fnv1a hash;
  for (int i = 0; i < 200000; ++i) {
    double n = 0;
    const std::uint64_t raw = bits();
    switch (i % 3) {
      case 0:
        std::memcpy(&n, &raw, sizeof n);
        break;
      case 1:
        n = static_cast<double>(static_cast<std::int64_t>(raw >> (raw % 64)));
        break;
      default:
        n = static_cast<double>(raw % 100000000) / static_cast<double>(1u << (raw % 20));
    }
    const std::string caption = NumberCaption(n);
    hash.Add(caption);
    hash.Add(Read(caption));
    if (dump) {
      std::printf("%s \"%s\" %s\n", Bits(n).c_str(), caption.c_str(), Read(caption).c_str());
    }
  }
  std::printf("random %016llx\n", hash.Value());
  return 0;
}

// The crosshair run by the game's own ticks from (x, y) with these steps, no mouse or key
// turning it.
int ProbePath(float x, float y, double stepX, double stepY, int ticks) {
  Form1 form = LoadedForm();
  form.Line2.x1 = form.Line2.x2 = x;
  form.Line1.y1 = form.Line1.y2 = y;
  Form1TestAccess::State(form).stepX = stepX;
  Form1TestAccess::State(form).stepY = stepY;
  std::printf("%g %g\n", form.Line2.x1, form.Line1.y1);
  for (int i = 0; i < ticks; ++i) {
    form.Timer1Tick();
    std::printf("%g %g\n", form.Line2.x1, form.Line1.y1);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "aim") {
    return ProbeAim();
  }
  if (command == "aim-dump" && argc == 4) {
    return DumpAim(std::stod(argv[2]), std::stod(argv[3]));
  }
  if (command == "captions" || command == "captions-dump") {
    return ProbeCaptions(command == "captions-dump");
  }
  if (command == "path" && argc == 7) {
    return ProbePath(std::stof(argv[2]), std::stof(argv[3]), std::stod(argv[4]), std::stod(argv[5]),
                     std::stoi(argv[6]));
  }
#ifndef __EMSCRIPTEN__
  if (command == "invariants") {
    return krokvall::probe::ProbeInvariants(std::cin, std::cout);
  }
#endif
  std::fprintf(stderr,
               "usage: core_probe aim | aim-dump MODE POINTS | captions | captions-dump | "
               "invariants | path X Y STEPX STEPY TICKS\n");
  return 2;
}

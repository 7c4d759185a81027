// libFuzzer target: the fuzzer's bytes choose the events of the event storm, and a broken
// invariant of the game is reported as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "storm.h"

namespace {

// Enough events for a game to be played out, few enough that each input runs quickly.
constexpr int kMaxEvents = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krokvall::storm::ByteChoices choices(data, size);
  krokvall::storm::Session session;
  for (int index = 0; index < kMaxEvents; ++index) {
    const krokvall::storm::Event event = krokvall::storm::NextEvent(choices);
    if (choices.Exhausted()) {
      break;
    }
    if (const auto broken = session.Apply(event)) {
      std::fprintf(stderr, "storm_fuzzer: event #%d: %s\n  %s\n", index,
                   krokvall::storm::Describe(event).c_str(), broken->c_str());
      std::abort();
    }
  }
  return 0;
}

// Runs the game through a long random order of every event its window answers, sent as a host
// sends them, checking the game's invariants after each display frame.
//
//   event_storm [EVENTS [SEED]]
//
// Without a seed it takes a fresh one. Every run prints its seed; the same EVENTS and SEED replay
// the same events exactly. On a broken invariant it prints the event that broke it, the events
// just before, and the command that replays the run, and exits with 1.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <random>
#include <string>

#include "storm.h"

namespace {

// Sized for CI: a few seconds in a plain build, well under a minute under the sanitizers.
constexpr std::uint64_t kDefaultEvents = 300'000;
constexpr std::size_t kContext = 8;  // events shown before the one that failed

std::uint64_t FreshSeed() {
  std::random_device device;
  return static_cast<std::uint64_t>(device()) << 32 | device();
}

std::uint64_t Parse(const char* text, const char* what) {
  try {
    std::size_t end = 0;
    const std::uint64_t value = std::stoull(text, &end, 0);
    if (text[end] == '\0') {
      return value;
    }
  } catch (const std::exception&) {
  }
  std::fprintf(stderr, "event_storm: %s \"%s\" is not a number\n", what, text);
  std::exit(2);
}

}  // namespace

int main(int argc, char* argv[]) {
  using krokvall::storm::Describe;
  using krokvall::storm::Event;

  if (argc > 3) {
    std::fprintf(stderr, "usage: event_storm [EVENTS [SEED]]\n");
    return 2;
  }
  const std::uint64_t events = argc > 1 ? Parse(argv[1], "EVENTS") : kDefaultEvents;
  const std::uint64_t seed = argc > 2 ? Parse(argv[2], "SEED") : FreshSeed();
  std::printf("event_storm: %llu events, seed %llu\n", static_cast<unsigned long long>(events),
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  krokvall::storm::SeededChoices choices(seed);
  krokvall::storm::Session session;
  std::deque<Event> recent;
  for (std::uint64_t index = 0; index < events; ++index) {
    const Event event = krokvall::storm::NextEvent(choices);
    if (const auto broken = session.Apply(event)) {
      std::printf("event_storm: FAILED with seed %llu at event #%llu: %s\n  %s\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(index),
                  Describe(event).c_str(), broken->c_str());
      std::printf("  the events before it:\n");
      std::uint64_t earlier = index - recent.size();
      for (const Event& before : recent) {
        std::printf("    #%llu %s\n", static_cast<unsigned long long>(earlier++),
                    Describe(before).c_str());
      }
      std::printf("  replay: event_storm %llu %llu\n", static_cast<unsigned long long>(index + 1),
                  static_cast<unsigned long long>(seed));
      return 1;
    }
    recent.push_back(event);
    if (recent.size() > kContext) {
      recent.pop_front();
    }
  }

  const krokvall::storm::Tally& tally = session.Counts();
  std::printf(
      "event_storm: passed: %llu events, %llu ticks, %llu clicks on the window, "
      "%llu keys taken, "
      "%llu \"start on a double\" and %llu \"finish on a double\" messages, "
      "%llu events held off by an open message box, "
      "%llu games of 301 or 501 played out, %llu windows\n",
      static_cast<unsigned long long>(tally.events), static_cast<unsigned long long>(tally.ticks),
      static_cast<unsigned long long>(tally.clicks), static_cast<unsigned long long>(tally.keys),
      static_cast<unsigned long long>(tally.startMessages),
      static_cast<unsigned long long>(tally.finishMessages),
      static_cast<unsigned long long>(tally.heldOff),
      static_cast<unsigned long long>(tally.gamesOver),
      static_cast<unsigned long long>(tally.windows));
  return 0;
}

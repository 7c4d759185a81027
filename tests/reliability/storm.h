#pragma once

// Random orders of every event the game's window answers, with the game's invariants
// (tests/invariants) checked after each of them. The event-storm test draws the events from a
// seeded generator, the fuzzer from its input bytes; both run them through a Session.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "controls/controls.h"
#include "invariants/invariants.h"
#include "window/form1.h"

namespace krokvall::storm {

// Where the numbers that make up the events come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number in 0..n-1, for n >= 1.
  virtual std::uint32_t Below(std::uint32_t n) = 0;
};

// A seeded generator. Taking the remainder instead of a standard distribution keeps the events
// of a seed the same under every standard library, so a seed printed by one build replays in any
// other.
class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : generator_(seed) {}
  std::uint32_t Below(std::uint32_t n) override {
    return static_cast<std::uint32_t>(generator_() % n);
  }

 private:
  std::mt19937_64 generator_;
};

// The bytes of a fuzzer input, read from the front; once they run out every choice is 0.
class ByteChoices : public Choices {
 public:
  ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t Below(std::uint32_t n) override;
  bool Exhausted() const { return exhausted_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  bool exhausted_ = false;
};

enum class Kind : std::uint8_t {
  Ticks,               // `value` ticks of Timer1 in a row
  PointerMove,         // the mouse moved to (x, y), routed as the window routes it
  PointerClick,        // a click at (x, y), routed
  PointerDoubleClick,  // a double click at (x, y), routed: a click, then a double click
  FormClick,           // the window's own click event, wherever the mouse is
  FormDblClick,        // the window's own double click event alone
  NewGame,             // mnuNytt(value)
  Level,               // mnuNivå, the speed bar
  Help,                // mnuHur, the help panel
  Quit,                // mnuAvsluta
  CloseButton,         // the window's close button
  ScrollBar,           // the user moved the speed bar to `value`
  KeyDown,             // `press` went down, routed by who has the keyboard
};

struct Event {
  Kind kind = Kind::Ticks;
  float x = 0;  // client-area pixels
  float y = 0;
  int value = 0;
  KeyPress press;  // for KeyDown
  // If the event opens a message box: the ticks that arrive while it is open, before it is
  // answered. A box is modal, so nothing else reaches the game meanwhile.
  int boxTicks = 0;
};

std::string Describe(const Event& event);

// The next event, made from the choices.
Event NextEvent(Choices& choices);

// What a run has met so far, for the report at its end.
struct Tally {
  std::uint64_t events = 0;
  std::uint64_t ticks = 0;
  std::uint64_t clicks = 0;  // click and double click events that reached the game, and Space
  std::uint64_t keys = 0;    // keys that the game took
  std::uint64_t startMessages = 0;
  std::uint64_t finishMessages = 0;
  std::uint64_t gamesOver = 0;  // 301 or 501 reached 0 or less
  std::uint64_t windows = 1;
};

// One game window at a time, driven event by event as the Qt layer drives it: each event, then
// the changes taken for display. When the window closes the next event goes to a fresh window.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs the event and checks the invariants after it, and after each tick inside it. Returns
  // what was broken first, or nothing.
  std::optional<std::string> Apply(const Event& event);

  const Tally& Counts() const { return tally_; }

 private:
  void OpenWindow();
  void Run(const Event& event);
  void Tick();
  void PressKey(const KeyPress& press);
  void Answer(const ctl::MessageBox& box);
  void Check(bool justTicked, const char* where);
  void Fail(const std::string& what);

  std::unique_ptr<Form1> form_;
  bool gameChosen_ = false;
  bool ticked_ = false;
  bool timerStarted_ = false;
  bool gameOver_ = false;
  int boxTicks_ = 0;
  int openBoxes_ = 0;
  std::optional<ctl::MessageBox> openBox_;
  std::optional<std::string> failure_;
  Tally tally_;
};

// What the window shows, for the game's invariants (tests/invariants) at this moment. The
// drawing order, the one costly part, is looked at only just after a tick, where it is checked.
invariants::Shown ShownIn(const Form1& form, invariants::Moment moment);

}  // namespace krokvall::storm

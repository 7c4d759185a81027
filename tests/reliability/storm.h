#pragma once

// Random orders of every event the game's window answers, sent to the running game as a host
// sends them, with the game's invariants (tests/invariants) checked after each display frame. The
// event-storm test draws the events from a seeded generator, the fuzzer from its input bytes; both
// run them through a Session.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "controls/controls.h"
#include "invariants/invariants.h"
#include "running/running_game.h"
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
  Ticks,               // `value` ticks of Timer1 fall due, a display frame every `ticksPerFrame`
  PointerMove,         // the mouse moved to (x, y)
  PointerClick,        // a click at (x, y)
  PointerDoubleClick,  // a double click at (x, y), as a host reports it: a click, a double click
  FormClick,           // the window's own click event, wherever the mouse is
  FormDblClick,        // the window's own double click event alone
  NewGame,             // the menu item of game `value`
  Level,               // the menu item "&SpelNivå", the speed bar
  Help,                // the menu item "&Hur gör man...?", the help panel
  Quit,                // the menu item "&Avsluta"
  CloseButton,         // the window's close button
  ScrollBar,           // the user moved the speed bar to `value`
  KeyDown,             // `press` went down, with who has the keyboard as the host saw it
  AnswerBox,           // the player answers the open message box, if one is open, the `way` a host
                       // takes the answer
};

// How a host takes the answer to a message box: the desktop shows the next frame at once, the
// page at its next display frame, after any input that comes first.
enum class AnswerWay : std::uint8_t { FrameAtOnce, FrameLater };

struct Event {
  Kind kind = Kind::Ticks;
  float x = 0;  // client-area pixels
  float y = 0;
  int value = 0;
  int ticksPerFrame = 1;                   // for Ticks
  KeyPress press;                          // for KeyDown
  AnswerWay way = AnswerWay::FrameAtOnce;  // for AnswerBox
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
  std::uint64_t heldOff = 0;    // events sent while a message box was open, which it kept away
  std::uint64_t gamesOver = 0;  // 301 or 501 reached 0 or less
  std::uint64_t windows = 1;
};

// One running game at a time, driven as a host drives it (RunningGame): each event at the
// session's clock, then a display frame (Step) that shows its changes and gives the message box
// the game asked for. A box stays open, and the events go on coming to a window that holds them
// off, until an AnswerBox event answers it. Time passes only in Ticks events. When the window
// closes the next event goes to a fresh one.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs the event and checks the invariants after each display frame. Returns what was broken
  // first, or nothing.
  std::optional<std::string> Apply(const Event& event);

  const Tally& Counts() const { return tally_; }

 private:
  using Duration = RunningGame::Duration;

  void OpenWindow();
  // Runs the event and its frames; returns whether it closes the window.
  bool Run(const Event& event);
  // Sends the event to the game; returns whether it reached the window.
  bool Send(const Event& event);
  void PassTime(int ticks, int ticksPerFrame);
  int ShowFrame();
  void Answer(AnswerWay way);
  void Check(bool justTicked, const char* where);
  void Fail(const std::string& what);

  std::unique_ptr<RunningGame> game_;
  Duration now_{};
  bool gameChosen_ = false;
  bool ticked_ = false;
  bool timerStarted_ = false;
  bool gameOver_ = false;
  bool closed_ = false;          // a frame reported the window closed
  bool reachedSinceBox_ = true;  // an event reached the window since the last box was given
  std::optional<ctl::MessageBox> openBox_;
  std::optional<std::string> failure_;
  Tally tally_;
};

// What the window shows, for the game's invariants (tests/invariants) at this moment. The
// drawing order, the one costly part, is looked at only just after a tick, where it is checked.
invariants::Shown ShownIn(const Form1& form, invariants::Moment moment);

}  // namespace krokvall::storm

#include "storm.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <sstream>
#include <string_view>

#include "form1_test_access.h"
#include "running/outcome.h"
#include "window/client_area.h"
#include "window/game_texts.h"
#include "window/menu_bar.h"

namespace krokvall::storm {

namespace {

// How often each kind of event comes, out of the sum of the weights. Ticks and mouse moves are
// what a running game mostly receives; a new game, quitting and closing are rare enough that a
// game lasts some hundred throws and 301 can be played out. A message box is answered some ten
// events after it opened, with the events between held off and ticks going on behind it.
struct Weight {
  Kind kind;
  std::uint32_t weight;
};
constexpr std::array<Weight, 14> kWeights{{
    {Kind::Ticks, 4600},
    {Kind::PointerMove, 2600},
    {Kind::PointerClick, 900},
    {Kind::PointerDoubleClick, 450},
    {Kind::FormClick, 400},
    {Kind::FormDblClick, 200},
    {Kind::Level, 200},
    {Kind::Help, 200},
    {Kind::ScrollBar, 400},
    {Kind::KeyDown, 600},
    {Kind::NewGame, 30},
    {Kind::Quit, 2},
    {Kind::CloseButton, 2},
    {Kind::AnswerBox, 1200},
}};

// The weights add up to 10584, so a new game comes about once in 353 events and a closed window,
// by either kind, about once in 2646.
constexpr std::uint32_t TotalWeight() {
  std::uint32_t total = 0;
  for (const Weight& w : kWeights) {
    total += w.weight;
  }
  return total;
}

// Walks the table, taking each weight off the number until it falls inside a row. For example 7300
// passes Ticks (2700 left) and PointerMove (100 left) and lands in PointerClick, as 100 < 900.
Kind PickKind(Choices& choices) {
  std::uint32_t pick = choices.Below(TotalWeight());
  for (const Weight& w : kWeights) {
    if (pick < w.weight) {
      return w.kind;
    }
    pick -= w.weight;
  }
  // Reached only if Below breaks its rule of returning less than its argument.
  return Kind::Ticks;
}

// A pointer coordinate from `low` to `high` pixels, often fractional; now and then far off.
float Coordinate(Choices& choices, int low, int high) {
  // One coordinate in 64 lies anywhere from -1,000,000 to 999,999, to try positions far outside
  // the window.
  if (choices.Below(64) == 0) {
    return static_cast<float>(choices.Below(2'000'000)) - 1'000'000.0f;
  }
  // `high` itself is not drawn: the whole part runs from `low` to `high - 1`, and the cases below
  // add a fraction to it. The difference has to be positive for the unsigned cast to make sense.
  const auto whole = static_cast<float>(
      static_cast<int>(choices.Below(static_cast<std::uint32_t>(high - low))) + low);
  switch (choices.Below(4)) {
    case 0:
      return whole;
    case 1:
      return whole + 0.5f;
    case 2:
      return whole + 0.25f * static_cast<float>(choices.Below(4));
    default:
      return whole + static_cast<float>(choices.Below(1u << 20)) / static_cast<float>(1u << 20);
  }
}

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Ticks:
      return "Ticks";
    case Kind::PointerMove:
      return "PointerMove";
    case Kind::PointerClick:
      return "PointerClick";
    case Kind::PointerDoubleClick:
      return "PointerDoubleClick";
    case Kind::FormClick:
      return "FormClick";
    case Kind::FormDblClick:
      return "FormDblClick";
    case Kind::NewGame:
      return "ChooseMenu mnuNytt";
    case Kind::Level:
      return "ChooseMenu mnuNivå";
    case Kind::Help:
      return "ChooseMenu mnuHur";
    case Kind::Quit:
      return "ChooseMenu mnuAvsluta";
    case Kind::CloseButton:
      return "Unload";
    case Kind::ScrollBar:
      return "ScrollBarMoved";
    case Kind::KeyDown:
      return "KeyDown";
    case Kind::AnswerBox:
      return "AnswerBox";
  }
  return "?";
}

std::string_view KeyName(Key key) {
  switch (key) {
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Space:
      return "Space";
    case Key::Other:
      return "Other";
  }
  return "?";
}

std::string_view FocusName(KeyboardFocus focus) {
  switch (focus) {
    case KeyboardFocus::GameArea:
      return "GameArea";
    case KeyboardFocus::SpeedBar:
      return "SpeedBar";
    case KeyboardFocus::Menu:
      return "Menu";
    case KeyboardFocus::MessageBox:
      return "MessageBox";
  }
  return "?";
}

// A key as a player presses it: an arrow or Space mostly, now and then held (auto-repeat) or
// another key, mostly with the game area focused.
KeyPress RandomKeyPress(Choices& choices) {
  constexpr std::array kKeys{Key::Left, Key::Right, Key::Up, Key::Down, Key::Space, Key::Other};
  constexpr std::array kFocus{KeyboardFocus::SpeedBar, KeyboardFocus::Menu,
                              KeyboardFocus::MessageBox};
  KeyPress press;
  press.key = kKeys[choices.Below(kKeys.size())];
  press.autoRepeat = choices.Below(4) == 0;
  // Three presses in four go to the game area. The focus table is drawn from only in the remaining
  // case, so the number of draws differs from press to press.
  press.focus =
      choices.Below(4) != 0 ? KeyboardFocus::GameArea : kFocus[choices.Below(kFocus.size())];
  return press;
}

// The id by which a host chooses `item` from the menu bar.
std::string_view MenuId(const Form1& form, const ctl::MenuItem& item) {
  for (const MenuEntry& entry : MenuBar()) {
    if (&entry.item(form) == &item) {
      return entry.id;
    }
  }
  return {};
}

}  // namespace

// Reads 1, 2 or 4 bytes, high byte first, depending on the size of `n`, and reduces them modulo
// `n`, which must not be 0. With n = 10584 the bytes 1C 84 make 7300.
std::uint32_t ByteChoices::Below(std::uint32_t n) {
  std::uint32_t raw = 0;
  const std::size_t bytes = n <= 0x100 ? 1 : n <= 0x10000 ? 2 : 4;
  for (std::size_t i = 0; i < bytes; ++i) {
    // When the data runs out, even in the middle of a number, the answer is 0 from here on.
    // NextEvent then gives single ticks, since 0 selects Ticks and a count of 1.
    if (next_ == size_) {
      exhausted_ = true;
      return 0;
    }
    raw = raw << 8 | data_[next_++];
  }
  return raw % n;
}

std::string Describe(const Event& event) {
  std::ostringstream out;
  out << KindName(event.kind);
  switch (event.kind) {
    case Kind::Ticks:
      out << " x" << event.value;
      if (event.ticksPerFrame > 1) {
        out << ", " << event.ticksPerFrame << " a frame";
      }
      break;
    case Kind::PointerMove:
    case Kind::PointerClick:
    case Kind::PointerDoubleClick:
      out << "(" << event.x << ", " << event.y << ")";
      break;
    case Kind::NewGame:
    case Kind::ScrollBar:
      out << "(" << event.value << ")";
      break;
    case Kind::KeyDown:
      out << "(" << KeyName(event.press.key) << (event.press.autoRepeat ? ", repeated" : "") << ", "
          << FocusName(event.press.focus) << ")";
      break;
    case Kind::AnswerBox:
      out << (event.way == AnswerWay::FrameAtOnce ? "(the frame at once)" : "(the frame later)");
      break;
    default:
      break;
  }
  return out.str();
}

Event NextEvent(Choices& choices) {
  Event event;
  event.kind = PickKind(choices);
  switch (event.kind) {
    case Kind::Ticks:
      // Mostly a few ticks, as between two input events; now and then enough to cross the board.
      event.value =
          1 + static_cast<int>(choices.Below(8) == 0 ? choices.Below(400) : choices.Below(8));
      // Mostly a frame a tick, as at intervals of a display frame or more; now and then many
      // ticks a frame, as at the shortest intervals.
      event.ticksPerFrame = choices.Below(4) == 0 ? 1 + static_cast<int>(choices.Below(16)) : 1;
      break;
    case Kind::PointerMove:
    case Kind::PointerClick:
    case Kind::PointerDoubleClick:
      // The client area and a margin round it.
      event.x = Coordinate(choices, -60, kClientWidth + 60);
      event.y = Coordinate(choices, -60, kClientHeight + 60);
      break;
    case Kind::NewGame:
      event.value = static_cast<int>(choices.Below(3));
      break;
    case Kind::ScrollBar:
      event.value = 1 + static_cast<int>(choices.Below(50));
      break;
    case Kind::KeyDown:
      event.press = RandomKeyPress(choices);
      break;
    case Kind::AnswerBox:
      event.way = choices.Below(2) == 0 ? AnswerWay::FrameAtOnce : AnswerWay::FrameLater;
      break;
    default:
      break;
  }
  return event;
}

invariants::Shown ShownIn(const Form1& form, invariants::Moment moment) {
  invariants::Shown shown;
  shown.moment = moment;
  shown.variables = form.State();
  shown.helpChecked = form.mnuHur.checked;
  shown.speedChecked = form.mnuNivå.checked;
  shown.speedBarShown = form.HScroll1.visible;
  shown.speedBarValue = form.HScroll1.value;
  shown.timerInterval = form.Timer1.interval;
  shown.timerEnabled = form.Timer1.enabled;
  for (int n = 0; n < kDartsPerVisit; ++n) {
    shown.markers += form.shpPil(n).visible ? 1 : 0;
  }
  form.Label.ForEach([&](int index, const ctl::Label& label) {
    shown.labels.at(static_cast<std::size_t>(index)) = label.caption;
  });
  form.Frame.ForEach([&](int index, const ctl::Frame& frame) {
    shown.frames.at(static_cast<std::size_t>(index)) = frame.visible;
  });
  shown.lines = {form.Line1, form.Line2};
  // The drawing order, the one costly part, is looked at only where it is checked.
  if (moment.justTicked) {
    const std::vector<Drawn>& order = form.DrawingOrder();
    shown.linesLast = order.size() >= 2 && order[order.size() - 2] == Drawn(&form.Line1) &&
                      order.back() == Drawn(&form.Line2);
  }
  return shown;
}

Session::Session() {
  OpenWindow();
}

void Session::OpenWindow() {
  // The window as a host makes it: created, its load event, then its first frame.
  game_ = std::make_unique<RunningGame>();
  gameChosen_ = false;
  ticked_ = false;
  timerStarted_ = false;
  gameOver_ = false;
  closed_ = false;
  reachedSinceBox_ = true;
  openBox_.reset();
  game_->Load(now_);
  ShowFrame();
}

std::optional<std::string> Session::Apply(const Event& event) {
  failure_.reset();
  ++tally_.events;
  try {
    const bool closing = Run(event);
    // The host closes the window when a frame says so.
    if (!failure_ && (closed_ != closing || game_->Form().IsClosed() != closing)) {
      Fail(closing ? "the window did not close" : "the window closed by itself");
    }
    if (closing) {
      OpenWindow();
      ++tally_.windows;
    }
  } catch (const std::exception& error) {
    Fail(std::string("the game threw: ") + error.what());
  }
  return failure_;
}

bool Session::Run(const Event& event) {
  if (event.kind == Kind::Ticks) {
    PassTime(event.value, event.ticksPerFrame);
    return false;
  }
  if (event.kind == Kind::AnswerBox) {
    Answer(event.way);
    return false;
  }
  // Behind an open box the window keeps what it shows: the event does not reach it.
  const Form1& form = game_->Form();
  const bool boxOpen = openBox_.has_value();
  std::optional<Form1Controls> controls;
  std::optional<GameState> state;
  if (boxOpen) {
    controls = form;
    state = form.State();
  }
  const bool reached = Send(event);
  if (boxOpen) {
    ++tally_.heldOff;
    if (reached) {
      Fail("an event reached the window behind an open message box");
    } else if (*controls != form || !(*state == form.State())) {
      Fail("an event changed the window behind an open message box");
    }
  }
  reachedSinceBox_ = reachedSinceBox_ || reached;
  if (!failure_) {
    ShowFrame();
  }
  return reached && (event.kind == Kind::Quit || event.kind == Kind::CloseButton);
}

bool Session::Send(const Event& event) {
  RunningGame& game = *game_;
  const Form1& form = game.Form();
  // An event reaches the window unless a box holds it off or the window has closed.
  const bool open = !form.IsClosed();
  const auto reaches = [open](const Outcomes& outcomes) {
    return open && !(outcomes.size() == 1 && outcomes.front().kind == OutcomeKind::Held);
  };
  const auto pointer = [&](auto send) {
    const bool takes = form.WindowTakesMouseAt(event.x, event.y);
    const bool reached = reaches(send());
    tally_.clicks += reached && takes ? 1 : 0;
    return reached;
  };
  const auto handler = [&](void (Form1::*handle)()) {
    const bool reached =
        reaches(Form1TestAccess::Handle(game, now_, [&](Form1& f) { (f.*handle)(); }));
    tally_.clicks += reached ? 1 : 0;
    return reached;
  };
  bool reached = false;
  switch (event.kind) {
    case Kind::PointerMove:
      reached = reaches(game.PointerMove(now_, event.x, event.y));
      break;
    case Kind::PointerClick:
      reached = pointer([&] { return game.PointerClick(now_, event.x, event.y); });
      break;
    case Kind::PointerDoubleClick: {
      // The second press of a double click comes as an event of its own, after the first
      // click's: behind the box the first one opened, if it did.
      reached = pointer([&] { return game.PointerClick(now_, event.x, event.y); });
      const bool second = pointer([&] { return game.PointerDoubleClick(now_, event.x, event.y); });
      reached = reached || second;
      break;
    }
    case Kind::FormClick:
      reached = handler(&Form1::FormClick);
      break;
    case Kind::FormDblClick:
      reached = handler(&Form1::FormDblClick);
      break;
    case Kind::NewGame:
      reached = reaches(game.ChooseMenu(now_, MenuId(form, form.mnuNytt(event.value))));
      if (reached) {
        gameChosen_ = true;
        timerStarted_ = true;
        gameOver_ = false;
      }
      break;
    case Kind::Level:
      reached = reaches(game.ChooseMenu(now_, MenuId(form, form.mnuNivå)));
      timerStarted_ = timerStarted_ || reached;
      break;
    case Kind::Help:
      reached = reaches(game.ChooseMenu(now_, MenuId(form, form.mnuHur)));
      break;
    case Kind::Quit:
      reached = reaches(game.ChooseMenu(now_, MenuId(form, form.mnuAvsluta)));
      break;
    case Kind::CloseButton:
      reached = reaches(game.Unload(now_));
      break;
    case Kind::ScrollBar:
      reached = reaches(game.ScrollBarMoved(now_, event.value));
      break;
    case Kind::KeyDown: {
      // The game decides whether the key is its own; one it does not take changes nothing.
      const Form1Controls controls = form;
      const GameState state = form.State();
      reached = game.KeyDown(now_, event.press).taken;
      tally_.keys += reached ? 1 : 0;
      tally_.clicks += reached && event.press.key == Key::Space && !event.press.autoRepeat ? 1 : 0;
      if (!reached && (controls != form || !(state == form.State()))) {
        Fail("a key that the game did not take changed the window");
      }
      break;
    }
    case Kind::Ticks:
    case Kind::AnswerBox:
      break;
  }
  if (form.State().gameMode != kRoundTheClock && !gameOver_) {
    const auto left = invariants::WholeNumber(form.Label(kPointsLeft).caption);
    if (left && *left <= 0) {
      gameOver_ = true;
      ++tally_.gamesOver;
    }
  }
  return reached;
}

// The clock moves on by `ticks` intervals of Timer1, a display frame after every `ticksPerFrame`
// of them (fewer than the schedule drops after a stall). A stopped timer lets the time pass.
void Session::PassTime(int ticks, int ticksPerFrame) {
  using std::chrono::milliseconds;
  const RunningGame& game = *game_;
  for (int passed = 0; passed < ticks && !failure_;) {
    const milliseconds interval(std::max(1, game.Form().Timer1.interval));
    const auto mostInAFrame = static_cast<int>(ctl::TickSchedule::kMaxCatchUp / interval);
    const int inFrame = std::min({ticksPerFrame, ticks - passed, std::max(1, mostInAFrame)});
    const bool ticking = game.Ticking();
    now_ = ticking ? game.NextTickDue() + (inFrame - 1) * interval : now_ + inFrame * interval;
    // The crosshair goes on moving behind an open box too.
    if (ShowFrame() != (ticking ? inFrame : 0) && !failure_) {
      Fail(ticking ? "a frame did not run the ticks that fell due" : "a stopped timer ticked");
    }
    passed += inFrame;
  }
}

// A display frame: the ticks due, the changes, and a box to open, which stays open until the
// player answers it. Returns the ticks it ran.
int Session::ShowFrame() {
  const FrameStep step = game_->Step(now_);
  tally_.ticks += static_cast<std::uint64_t>(step.ticks);
  ticked_ = ticked_ || step.ticks > 0;
  closed_ = closed_ || step.changes.closed;
  if (step.message) {
    if (openBox_) {
      Fail("a message box was given while another one was open");
    } else if (!reachedSinceBox_) {
      Fail("a message box opened that no event since the last one asked for");
    }
    tally_.startMessages += *step.message == kStartOnADouble ? 1u : 0u;
    tally_.finishMessages += *step.message == kFinishOnADouble ? 1u : 0u;
    openBox_ = step.message;
    reachedSinceBox_ = false;
  }
  Check(step.ticks > 0, openBox_ ? "in a frame with a message box open" : "in a frame");
  return step.ticks;
}

// The player answers the open box; the desktop shows its next frame at once, the page at its next
// display frame, which here comes with the next event.
void Session::Answer(AnswerWay way) {
  if (!openBox_) {
    return;
  }
  game_->MessageAnswered();
  openBox_.reset();
  if (way == AnswerWay::FrameAtOnce) {
    ShowFrame();
  }
}

void Session::Check(bool justTicked, const char* where) {
  invariants::Shown shown = ShownIn(game_->Form(), {.ticked = ticked_,
                                                    .justTicked = justTicked,
                                                    .gameChosen = gameChosen_,
                                                    .timerStarted = timerStarted_});
  shown.box = openBox_;
  if (const std::vector<std::string> broken = invariants::BrokenInvariants(shown);
      !broken.empty()) {
    Fail(std::string(where) + ": " + broken.front());
  }
}

void Session::Fail(const std::string& what) {
  // Keeps the first failure, since later ones may merely follow from it.
  if (!failure_) {
    failure_ = what;
  }
}

}  // namespace krokvall::storm

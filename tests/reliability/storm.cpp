#include "storm.h"

#include <array>
#include <exception>
#include <sstream>
#include <string_view>

namespace krokvall::storm {

namespace {

// How often each kind of event comes, out of the sum of the weights. Ticks and mouse moves are
// what a running game mostly receives; a new game, quitting and closing are rare enough that a
// game lasts some hundred throws and 301 can be played out.
struct Weight {
  Kind kind;
  std::uint32_t weight;
};
constexpr std::array<Weight, 13> kWeights{{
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
}};

constexpr std::uint32_t TotalWeight() {
  std::uint32_t total = 0;
  for (const Weight& w : kWeights) {
    total += w.weight;
  }
  return total;
}

Kind PickKind(Choices& choices) {
  std::uint32_t pick = choices.Below(TotalWeight());
  for (const Weight& w : kWeights) {
    if (pick < w.weight) {
      return w.kind;
    }
    pick -= w.weight;
  }
  return Kind::Ticks;
}

// A pointer coordinate from `low` to `high` pixels, often fractional; now and then far off.
float Coordinate(Choices& choices, int low, int high) {
  if (choices.Below(64) == 0) {
    return static_cast<float>(choices.Below(2'000'000)) - 1'000'000.0f;
  }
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
      return "MnuNyttClick";
    case Kind::Level:
      return "MnuNivåClick";
    case Kind::Help:
      return "MnuHurClick";
    case Kind::Quit:
      return "MnuAvslutaClick";
    case Kind::CloseButton:
      return "FormUnload";
    case Kind::ScrollBar:
      return "ScrollBarMoved";
    case Kind::KeyDown:
      return "KeyDown";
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
  press.focus =
      choices.Below(4) != 0 ? KeyboardFocus::GameArea : kFocus[choices.Below(kFocus.size())];
  return press;
}

bool OpensMessageBox(const Event& event) {
  const Kind kind = event.kind;
  return kind == Kind::PointerClick || kind == Kind::PointerDoubleClick ||
         kind == Kind::FormClick || kind == Kind::FormDblClick ||
         (kind == Kind::KeyDown && event.press.key == Key::Space);
}

}  // namespace

std::uint32_t ByteChoices::Below(std::uint32_t n) {
  std::uint32_t raw = 0;
  const std::size_t bytes = n <= 0x100 ? 1 : n <= 0x10000 ? 2 : 4;
  for (std::size_t i = 0; i < bytes; ++i) {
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
    default:
      break;
  }
  if (OpensMessageBox(event)) {
    out << "; a message box it opens is answered after " << event.boxTicks << " ticks";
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
    default:
      break;
  }
  if (OpensMessageBox(event)) {
    event.boxTicks = choices.Below(3) == 0 ? 0 : static_cast<int>(choices.Below(40));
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
  // The window as the program makes it: created, then its load event.
  form_ = std::make_unique<Form1>([this](const ctl::MessageBox& box) { Answer(box); });
  form_->FormLoad();
  form_->TakeChanges();
  gameChosen_ = false;
  ticked_ = false;
  timerStarted_ = false;
  gameOver_ = false;
}

std::optional<std::string> Session::Apply(const Event& event) {
  failure_.reset();
  ++tally_.events;
  try {
    Run(event);
    if (!failure_) {
      Check(event.kind == Kind::Ticks, "after the event");
    }
    // The Qt layer takes the changes after every event, and closes the window when told.
    const bool closing = event.kind == Kind::Quit || event.kind == Kind::CloseButton;
    const Changes changes = form_->TakeChanges();
    if (!failure_ && (changes.closed != closing || form_->IsClosed() != closing)) {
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

void Session::Run(const Event& event) {
  Form1& form = *form_;
  boxTicks_ = event.boxTicks;
  const auto throwAt = [&](float x, float y) {
    if (form.WindowTakesMouseAt(x, y)) {
      ++tally_.clicks;
    }
  };
  switch (event.kind) {
    case Kind::Ticks:
      for (int i = 0; i < event.value && !failure_; ++i) {
        Tick();
      }
      break;
    case Kind::PointerMove:
      form.PointerMove(event.x, event.y);
      break;
    case Kind::PointerClick:
      throwAt(event.x, event.y);
      form.PointerClick(event.x, event.y);
      break;
    case Kind::PointerDoubleClick:
      // The window reports a double click as a click and then a double click.
      throwAt(event.x, event.y);
      form.PointerClick(event.x, event.y);
      if (!failure_) {
        throwAt(event.x, event.y);
        form.PointerDoubleClick(event.x, event.y);
      }
      break;
    case Kind::FormClick:
      ++tally_.clicks;
      form.FormClick();
      break;
    case Kind::FormDblClick:
      ++tally_.clicks;
      form.FormDblClick();
      break;
    case Kind::NewGame:
      form.MnuNyttClick(event.value);
      gameChosen_ = true;
      timerStarted_ = true;
      gameOver_ = false;
      break;
    case Kind::Level:
      form.MnuNivåClick();
      timerStarted_ = true;
      break;
    case Kind::Help:
      form.MnuHurClick();
      break;
    case Kind::Quit:
      form.MnuAvslutaClick();
      break;
    case Kind::CloseButton:
      form.FormUnload();
      break;
    case Kind::ScrollBar:
      form.ScrollBarMoved(event.value);
      break;
    case Kind::KeyDown:
      PressKey(event.press);
      break;
  }
  if (form.State().gameMode != kRoundTheClock && !gameOver_) {
    const auto left = invariants::WholeNumber(form.Label(kPointsLeft).caption);
    if (left && *left <= 0) {
      gameOver_ = true;
      ++tally_.gamesOver;
    }
  }
}

// An open menu or message box keeps every key and the focused speed bar the arrows; the game takes
// the others it answers, Space as a click. A key the game does not take changes nothing.
void Session::PressKey(const KeyPress& press) {
  Form1& form = *form_;
  const bool arrow = press.key != Key::Space && press.key != Key::Other;
  const bool kept = press.focus == KeyboardFocus::Menu ||
                    press.focus == KeyboardFocus::MessageBox ||
                    (press.focus == KeyboardFocus::SpeedBar && arrow);
  const bool answered = !kept && press.key != Key::Other;
  if (answered && press.key == Key::Space && !press.autoRepeat) {
    ++tally_.clicks;
  }
  const Form1Controls controls = form;
  const GameState state = form.State();
  const bool taken = form.KeyDown(press);
  tally_.keys += taken ? 1 : 0;
  if (failure_) {
    return;
  }
  if (taken != answered) {
    Fail(taken ? "the game took a key that was not its own" : "the game did not take its key");
  } else if (!taken && (controls != form || !(state == form.State()))) {
    Fail("a key that the game did not take changed the window");
  }
}

// The drawing order, the one costly check, is looked at after the last tick of a row only: no
// event but a tick comes between two ticks of a row.
void Session::Tick() {
  form_->Timer1Tick();
  ++tally_.ticks;
  ticked_ = true;
  Check(false, "after a tick");
}

// The message-box host: the box is answered when this returns.
void Session::Answer(const ctl::MessageBox& box) {
  ++openBoxes_;
  if (openBoxes_ > 1) {
    Fail("a message box opened while another one was open");
  }
  tally_.startMessages += box == kStartOnADouble ? 1u : 0u;
  tally_.finishMessages += box == kFinishOnADouble ? 1u : 0u;
  openBox_ = box;
  Check(false, "while a message box was open");
  for (int i = 0; i < boxTicks_ && !failure_; ++i) {
    Tick();
  }
  if (boxTicks_ > 0 && !failure_) {
    Check(true, "after the ticks while a message box was open");
  }
  openBox_.reset();
  --openBoxes_;
}

void Session::Check(bool justTicked, const char* where) {
  invariants::Shown shown = ShownIn(*form_, {.ticked = ticked_,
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
  if (!failure_) {
    failure_ = what;
  }
}

}  // namespace krokvall::storm

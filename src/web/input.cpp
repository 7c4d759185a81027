// The page's input calls: the pointer, the keys, the speed bar, the menus and the message box's
// answer, each forwarded to the game's own handler at the page's clock, so that the ticks that fell
// due run first. The darts an input threw are heard with the next frame's report.

#include <string>
#include <string_view>
#include <utility>

#include "presentation/presentation.h"
#include "running/running_game.h"
#include "web/page.h"
#include "window/keys.h"

namespace krokvall::web {

namespace {

// What an event came to: each dart thrown is heard in the side panel's words, with the next
// frame, which shows it.
void Heard(const Outcomes& outcomes) {
  for (const Outcome& outcome : outcomes) {
    if (outcome.DartThrown()) {
      ThePage().heard.push_back(outcome.panel);
    }
  }
}

// MouseEvent.button: the main button, the auxiliary (middle) one and the secondary one.
constexpr int kMainButton = 0;
constexpr int kAuxiliaryButton = 1;
constexpr int kSecondaryButton = 2;

presentation::PointerButton ButtonOf(int button) {
  using presentation::PointerButton;
  switch (button) {
    case kMainButton:
      return PointerButton::Left;
    case kAuxiliaryButton:
      return PointerButton::Middle;
    case kSecondaryButton:
      return PointerButton::Right;
    default:
      return PointerButton::Other;
  }
}

// What a press or a release is to the window, landed where it is.
void Land(presentation::Click click, float x, float y) {
  if (click == presentation::Click::Click) {
    Heard(Game().PointerClick(Now(), x, y));
  } else if (click == presentation::Click::DoubleClick) {
    Heard(Game().PointerDoubleClick(Now(), x, y));
  }
}

// A key as KeyboardEvent.key names it.
Key KeyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down}, {" ", Key::Space},
  };
  for (const auto& [named, key] : kNames) {
    if (name == named) {
      return key;
    }
  }
  return Key::Other;
}

presentation::FocusKey FocusKeyNamed(std::string_view name) {
  return name == "Escape" ? presentation::FocusKey::Escape
         : name == "Tab"  ? presentation::FocusKey::Tab
                          : presentation::FocusKey::Other;
}

}  // namespace

void PointerMove(float x, float y) {
  Game().PointerMove(Now(), x, y);
}
// A tap of a finger, which the page reads as a click.
void Click(float x, float y) {
  Heard(Game().PointerClick(Now(), x, y));
}

// A button of the mouse that went down on the board, with the browser's count of quick presses
// (MouseEvent.detail), and one that went up anywhere, each at its place in the client area: one
// call each, which throws what the press or the release is to the window.
void PointerPress(int button, int clickCount, float x, float y) {
  Land(ThePage().clicks.Press(ButtonOf(button), clickCount), x, y);
}
void PointerRelease(int button, float x, float y) {
  Land(ThePage().clicks.Release(ButtonOf(button)), x, y);
}

// A key that went down, by its KeyboardEvent.key, while `focus` had the keyboard: one call.
KeyAnswer KeyDown(const std::string& name, bool autoRepeat, KeyboardFocus focus) {
  if (presentation::FocusAfterKey(FocusKeyNamed(name), focus) != focus) {
    return KeyAnswer::ToTheBoard;
  }
  const Key key = KeyNamed(name);
  if (key == Key::Other) {
    return KeyAnswer::Ignored;
  }
  Heard(Game().KeyDown(Now(), {key, autoRepeat, focus}).outcomes);
  // Taken or kept by the speed bar, an arrow or Space never scrolls the page.
  return focus == KeyboardFocus::GameArea || focus == KeyboardFocus::SpeedBar ? KeyAnswer::Kept
                                                                              : KeyAnswer::Ignored;
}
void ScrollBarMoved(int value) {
  Game().ScrollBarMoved(Now(), value);
}
// A menu item, by the id its report gave it.
void ChooseMenu(const std::string& id) {
  Game().ChooseMenu(Now(), id);
}
void MessageAnswered() {
  Game().MessageAnswered();
}

}  // namespace krokvall::web

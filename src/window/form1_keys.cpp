// The keyboard: the arrow keys steer the aiming lines as the mouse does, and Space throws as a
// click does. Which keys reach the window's own key event depends on who has the keyboard.

#include "window/form1.h"

namespace krokvall {

namespace {

bool IsArrow(Key key) {
  return key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down;
}

}  // namespace

bool Form1::KeyDown(const KeyPress& press) {
  switch (press.focus) {
    case KeyboardFocus::GameArea:
      break;
    case KeyboardFocus::SpeedBar:
      if (IsArrow(press.key)) {
        return false;
      }
      break;
    case KeyboardFocus::Menu:
    case KeyboardFocus::MessageBox:
      return false;
  }
  if (press.key == Key::Other) {
    return false;
  }
  FormKeyDown(press.key, press.autoRepeat);
  return true;
}

// An arrow sets the step of its own line only, as a mouse move along one axis does; a held arrow
// keeps setting it, as a mouse that keeps moving does. Space is a click, so it throws, collects
// or does nothing as a click would; a held Space throws once.
void Form1::FormKeyDown(Key key, bool autoRepeat) {
  switch (key) {
    case Key::Right:
      state.stepX = 1;
      break;
    case Key::Left:
      state.stepX = -1;
      break;
    case Key::Down:
      state.stepY = 1;
      break;
    case Key::Up:
      state.stepY = -1;
      break;
    case Key::Space:
      if (!autoRepeat) {
        FormClick();
      }
      break;
    case Key::Other:
      break;
  }
}

}  // namespace krokvall

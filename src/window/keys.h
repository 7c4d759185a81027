#pragma once

// The keyboard's input as the game takes it from a front end.

namespace krokvall {

// The keys the game answers. A front end passes every other key as Other, and so a key held
// with Alt, Ctrl or a system key, which belongs to the menus and the desktop.
enum class Key { Left, Right, Up, Down, Space, Other };

// Who has the keyboard when a key goes down. The game area's keys are the game's; an open menu
// and an open message box keep every key, and the focused speed bar keeps the arrow keys.
enum class KeyboardFocus { GameArea, SpeedBar, Menu, MessageBox };

// A key that went down. A key held down comes again and again with autoRepeat set.
struct KeyPress {
  Key key = Key::Other;
  bool autoRepeat = false;
  KeyboardFocus focus = KeyboardFocus::GameArea;
};

}  // namespace krokvall

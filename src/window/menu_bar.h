#pragma once

#include <span>
#include <string_view>

#include "controls/controls.h"
#include "window/form1.h"

namespace krokvall {

// One line of the window's menu bar: an item, or a separator, under its menu's title. Every front
// end builds its menus from MenuBar() and runs an item's handler when the player chooses it. An
// item's access key is the one its caption marks (ctl::MenuItem::AccessKey), since a caption may
// change while the game runs.
struct MenuEntry {
  std::string_view id;  // the item's control name, "mnuNytt(1)", by which a front end calls it
  const ctl::MenuItem& (*title)(const Form1Controls&);
  const ctl::MenuItem& (*item)(const Form1Controls&);
  void (*choose)(Form1&);  // the item's click event; null for a separator
  // The item shows or hides something and is checked while it is shown, as "&SpelNivå" and "&Hur
  // gör man...?" are: a check box among the menu's items for assistive technology.
  bool toggles = false;
};

// The menu bar from left to right and each menu from the top: "&Meny" with the three games, a
// separator and "&Avsluta", "&Inställningar" with "&SpelNivå", and "&Hjälp" with "&Hur gör
// man...?".
std::span<const MenuEntry> MenuBar();

// One menu of the menu bar: its title and its lines from the top.
struct Menu {
  const ctl::MenuItem& (*title)(const Form1Controls&);
  std::span<const MenuEntry> entries;
};

// The menu bar's menus from left to right: MenuBar() grouped under its titles, as every front end
// shows it.
std::span<const Menu> Menus();

// The entry whose item is called `id`, or null.
const MenuEntry* FindMenuEntry(std::string_view id);

}  // namespace krokvall

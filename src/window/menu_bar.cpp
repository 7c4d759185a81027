/*
 * Keeps the menu bar as one constant table in display order and hands it out whole, grouped into
 * menus, or one entry at a time. An entry holds functions rather than controls, so the caller
 * supplies the window that they act on. The grouped view is built on first use, and its spans
 * point into the table.
 */
#include "window/menu_bar.h"

#include <algorithm>
#include <array>
#include <vector>

namespace krokvall {

namespace {

using Controls = const Form1Controls&;
using Item = const ctl::MenuItem&;

const std::array<MenuEntry, 7> kMenuBar{{
    {"mnuNytt(0)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(kRoundTheClock); },
     [](Form1& form) { form.MnuNyttClick(kRoundTheClock); }},
    {"mnuNytt(1)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(k301); },
     [](Form1& form) { form.MnuNyttClick(k301); }},
    {"mnuNytt(2)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(k501); },
     [](Form1& form) { form.MnuNyttClick(k501); }},
    {"mnuTomt", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuTomt; }, nullptr},
    {"mnuAvsluta", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuAvsluta; }, [](Form1& form) { form.MnuAvslutaClick(); }},
    {"mnuNivå", [](Controls c) -> Item { return c.mnuInställningar; },
     [](Controls c) -> Item { return c.mnuNivå; }, [](Form1& form) { form.MnuNivåClick(); }, true},
    {"mnuHur", [](Controls c) -> Item { return c.mnuHelp; },
     [](Controls c) -> Item { return c.mnuHur; }, [](Form1& form) { form.MnuHurClick(); }, true},
}};

}  // namespace

std::span<const MenuEntry> MenuBar() {
  return kMenuBar;
}

std::span<const Menu> Menus() {
  static const std::vector<Menu> menus = [] {
    // These controls only lend their addresses: two lines share a menu when their title functions
    // return the same control. The result keeps no pointer to them.
    const Form1Controls controls;
    std::vector<Menu> grouped;
    const std::span<const MenuEntry> bar = kMenuBar;
    const auto title = [&](std::size_t i) { return &bar[i].title(controls); };
    std::size_t first = 0;  // the first line of the menu being grouped
    for (std::size_t i = 1; i <= bar.size(); ++i) {
      // Only neighbouring lines are grouped, so the lines of one title must stay together in the
      // table. The pass with i == 7 closes the last menu, and testing it first keeps title(7) from
      // reading past the end. Breaks at 5, 6 and 7 give menus of 5, 1 and 1 lines.
      if (i == bar.size() || title(i) != title(first)) {
        grouped.push_back({bar[first].title, bar.subspan(first, i - first)});
        first = i;
      }
    }
    return grouped;
  }();
  return menus;
}

const MenuEntry* FindMenuEntry(std::string_view id) {
  const auto* entry = std::find_if(kMenuBar.begin(), kMenuBar.end(),
                                   [&](const MenuEntry& e) { return e.id == id; });
  return entry == kMenuBar.end() ? nullptr : entry;
}

}  // namespace krokvall

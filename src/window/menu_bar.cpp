#include "window/menu_bar.h"

#include <algorithm>
#include <array>

namespace krokvall {

namespace {

using Controls = const Form1Controls&;
using Item = const ctl::MenuItem&;

const std::array<MenuEntry, 7> kMenuBar{{
    {"mnuMeny", "mnuNytt(0)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(kRoundTheClock); },
     [](Form1& form) { form.MnuNyttClick(kRoundTheClock); }},
    {"mnuMeny", "mnuNytt(1)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(k301); },
     [](Form1& form) { form.MnuNyttClick(k301); }},
    {"mnuMeny", "mnuNytt(2)", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuNytt(k501); },
     [](Form1& form) { form.MnuNyttClick(k501); }},
    {"mnuMeny", "mnuTomt", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuTomt; }, nullptr},
    {"mnuMeny", "mnuAvsluta", [](Controls c) -> Item { return c.mnuMeny; },
     [](Controls c) -> Item { return c.mnuAvsluta; }, [](Form1& form) { form.MnuAvslutaClick(); }},
    {"mnuInställningar", "mnuNivå", [](Controls c) -> Item { return c.mnuInställningar; },
     [](Controls c) -> Item { return c.mnuNivå; }, [](Form1& form) { form.MnuNivåClick(); }, true},
    {"mnuHelp", "mnuHur", [](Controls c) -> Item { return c.mnuHelp; },
     [](Controls c) -> Item { return c.mnuHur; }, [](Form1& form) { form.MnuHurClick(); }, true},
}};

}  // namespace

std::span<const MenuEntry> MenuBar() {
  return kMenuBar;
}

const MenuEntry* FindMenuEntry(std::string_view id) {
  const auto* entry = std::find_if(kMenuBar.begin(), kMenuBar.end(),
                                   [&](const MenuEntry& e) { return e.id == id; });
  return entry == kMenuBar.end() ? nullptr : entry;
}

}  // namespace krokvall

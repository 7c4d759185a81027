#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "controls/controls.h"

namespace krokvall::web {

// A colour as a style sheet writes it, "#rrggbb". The system's own colours have no such value:
// the caller maps them to the page's first.
inline std::string HexColor(ctl::Color color) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex = "#";
  for (const int part : {color.Red(), color.Green(), color.Blue()}) {
    hex += kDigits[static_cast<std::size_t>(part / 16)];
    hex += kDigits[static_cast<std::size_t>(part % 16)];
  }
  return hex;
}

}  // namespace krokvall::web

#pragma once

// What the core tests share: readable failure output for the control values they compare, the
// window after its load with its message boxes recorded, names for the drawn elements, and the
// naming of the rows of their tables.

#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "controls/controls.h"
#include "form1_test_access.h"
#include "named_cases.h"
#include "running/outcome.h"
#include "window/form1.h"

namespace krokvall::ctl {

inline void PrintTo(const Color& color, std::ostream* os) {
  if (color.IsSystem()) {
    *os << "system colour 0x" << std::hex << color.value << std::dec;
  } else {
    *os << "RGB(" << color.Red() << ", " << color.Green() << ", " << color.Blue() << ")";
  }
}

inline void PrintTo(const Rect& rect, std::ostream* os) {
  *os << "{" << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height << "}";
}

inline void PrintTo(const Font& font, std::ostream* os) {
  *os << font.name << " " << font.points << " pt" << (font.bold ? " bold" : "");
}

// The prompt's line breaks (a lone carriage return) are shown as " / ".
inline void PrintTo(const MessageBox& box, std::ostream* os) {
  *os << box.title << ": ";
  for (const char c : box.prompt) {
    if (c == '\r') {
      *os << " / ";
    } else {
      *os << c;
    }
  }
}

}  // namespace krokvall::ctl

namespace krokvall {

inline const char* NameOf(OutcomeKind kind) {
  switch (kind) {
    case OutcomeKind::Nothing:
      return "Nothing";
    case OutcomeKind::Held:
      return "Held";
    case OutcomeKind::Scored:
      return "Scored";
    case OutcomeKind::Refused:
      return "Refused";
    case OutcomeKind::Bust:
      return "Bust";
    case OutcomeKind::Finished:
      return "Finished";
    case OutcomeKind::Collected:
      return "Collected";
    case OutcomeKind::StatusHidden:
      return "StatusHidden";
  }
  return "?";
}

inline void PrintTo(OutcomeKind kind, std::ostream* os) {
  *os << NameOf(kind);
}

// "Scored 40 on a double, heard as "Utfall 40, Kvar 261"", "Collected".
inline void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << NameOf(outcome.kind);
  if (outcome.DartThrown()) {
    *os << " " << outcome.points << (outcome.onADouble ? " on a double" : "") << ", heard as \""
        << outcome.panel << "\"";
  }
  if (outcome.box) {
    *os << ", with the box ";
    ctl::PrintTo(*outcome.box, os);
  }
}

inline constexpr ctl::Color kDarkGreen = ctl::Color::Rgb(48, 80, 48);
inline constexpr ctl::Color kWireColour = ctl::Color::Rgb(112, 96, 80);

// Aim points of the board and what a dart there scores.
struct Aim {
  float x;
  float y;
};
inline constexpr Aim kMiss{150, 10};
inline constexpr Aim kSingle20{150, 100};
inline constexpr Aim kDouble20{150, 30};
inline constexpr Aim kSingle1{165, 102};
inline constexpr Aim kBull{150, 150};

// A point of the board that no frame or label covers, where a click throws.
inline constexpr float kBoardX = 200;
inline constexpr float kBoardY = 200;

// The window after its load event, with every message box it shows recorded and answered at once.
class LoadedForm : public ::testing::Test {
 protected:
  LoadedForm() { form.FormLoad(); }

  // Puts the crossing of the aiming lines at (x, y) and evaluates it, as the end of a tick does.
  void AimAt(float x, float y) {
    form.Line2.x1 = form.Line2.x2 = x;
    form.Line1.y1 = form.Line1.y2 = y;
    Form1TestAccess::EvaluateAim(form);
  }

  std::vector<ctl::MessageBox> messages;
  Form1 form{[this](const ctl::MessageBox& box) { messages.push_back(box); }};
};

using tests::RowName;

// The name of a drawn element as the game writes it: "Shape1(2)", "Line1".
inline std::string NameOf(const Form1& form, const Drawn& element) {
  std::string name = "?";
  const auto search = [&](const std::string& arrayName, const auto& array) {
    array.ForEach([&](int index, const auto& control) {
      if (Drawn(&control) == element) {
        name = arrayName + "(" + std::to_string(index) + ")";
      }
    });
  };
  search("lblSiffra", form.lblSiffra);
  search("Shape1", form.Shape1);
  search("Line6", form.Line6);
  search("shpPil", form.shpPil);
  for (const auto& [lineName, line] :
       {std::pair{"Line1", &form.Line1}, std::pair{"Line2", &form.Line2},
        std::pair{"Line3", &form.Line3}, std::pair{"Line4", &form.Line4}}) {
    if (Drawn(line) == element) {
      name = lineName;
    }
  }
  return name;
}

// The drawn elements from back to front, by name.
inline std::vector<std::string> DrawingOrderNames(const Form1& form) {
  std::vector<std::string> names;
  for (const Drawn& element : form.DrawingOrder()) {
    names.push_back(NameOf(form, element));
  }
  return names;
}

// The indices of a control array, in order.
template <typename Control>
std::vector<int> IndicesOf(const ctl::ControlArray<Control>& array) {
  std::vector<int> indices;
  array.ForEach([&](int index, const Control&) { indices.push_back(index); });
  return indices;
}

}  // namespace krokvall

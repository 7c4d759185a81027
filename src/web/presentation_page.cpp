// What the page asks the game of how to show the window and how to read a person's input
// (presentation/presentation.h), bound beside the game's own calls in game_page.cpp: the
// pointer's presses and releases as clicks and double clicks, the keys that take the keyboard out
// of the speed bar, a group box's edges, a message box's lines and the announcements kept. The
// page passes in what only the browser knows (its count of quick presses, its fonts' measures)
// and does what the answer says.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>

#include "presentation/presentation.h"
#include "window/keys.h"

namespace krokvall::web {

namespace {

using emscripten::val;
using presentation::Click;
using presentation::FocusKey;
using presentation::PointerButton;

// MouseEvent.button: the main button, the auxiliary (middle) one and the secondary one.
constexpr int kMainButton = 0;
constexpr int kAuxiliaryButton = 1;
constexpr int kSecondaryButton = 2;

PointerButton ButtonOf(int button) {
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

// The page's one reader of the canvas's buttons.
presentation::ClickReader& Reader() {
  static presentation::ClickReader reader;
  return reader;
}

// A button that went down on the board, with the browser's count of quick presses
// (MouseEvent.detail), and one that went up anywhere: each what it is to the window there.
Click PointerPress(int button, int clickCount) {
  return Reader().Press(ButtonOf(button), clickCount);
}
Click PointerRelease(int button) {
  return Reader().Release(ButtonOf(button));
}

// A key as KeyboardEvent.key names it, and who had the keyboard: who has it after.
KeyboardFocus FocusAfterKey(const std::string& name, KeyboardFocus focus) {
  const FocusKey key = name == std::string_view("Escape") ? FocusKey::Escape
                       : name == std::string_view("Tab")  ? FocusKey::Tab
                                                          : FocusKey::Other;
  return presentation::FocusAfterKey(key, focus);
}

// A rectangle in a group box's own CSS pixels.
struct EdgeBox {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

EdgeBox BoxOf(const ctl::Rect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

struct GroupBoxEdgesModel {
  EdgeBox dark;
  EdgeBox light;
  EdgeBox captionGap;
  float captionLeft = 0;
};

// The page lays its window out in the client area's pixels, and scales it as one.
constexpr double kPageLayoutScale = 1;

GroupBoxEdgesModel GroupBoxEdges(float width, float height, int lineHeight, float captionAdvance) {
  const presentation::GroupBoxEdges edges =
      presentation::GroupBoxEdgesOf({.width = width,
                                     .height = height,
                                     .lineHeight = lineHeight,
                                     .captionAdvance = captionAdvance,
                                     .scale = kPageLayoutScale});
  return {.dark = BoxOf(edges.dark),
          .light = BoxOf(edges.light),
          .captionGap = BoxOf(edges.captionGap),
          .captionLeft = edges.captionLeft};
}

val MessageLines(const std::string& text) {
  val lines = val::array();
  for (const std::string& line : presentation::MessageLines(text)) {
    lines.call<void>("push", val(line));
  }
  return lines;
}

int AnnouncementsToDrop(int kept) {
  return static_cast<int>(presentation::AnnouncementsToDrop(static_cast<std::size_t>(kept)));
}

}  // namespace

}  // namespace krokvall::web

EMSCRIPTEN_BINDINGS(presentation) {
  using namespace emscripten;
  using namespace krokvall::web;
  using krokvall::presentation::Click;

  function("pointerPress", &PointerPress);
  function("pointerRelease", &PointerRelease);
  function("focusAfterKey", &FocusAfterKey);
  function("groupBoxEdges", &GroupBoxEdges);
  function("messageLines", &MessageLines);
  function("announcementsToDrop", &AnnouncementsToDrop);

  enum_<Click>("Click")
      .value("None", Click::None)
      .value("Click", Click::Click)
      .value("DoubleClick", Click::DoubleClick);
  value_object<EdgeBox>("EdgeBox")
      .field("left", &EdgeBox::left)
      .field("top", &EdgeBox::top)
      .field("width", &EdgeBox::width)
      .field("height", &EdgeBox::height);
  value_object<GroupBoxEdgesModel>("GroupBoxEdgesModel")
      .field("dark", &GroupBoxEdgesModel::dark)
      .field("light", &GroupBoxEdgesModel::light)
      .field("captionGap", &GroupBoxEdgesModel::captionGap)
      .field("captionLeft", &GroupBoxEdgesModel::captionLeft);
}

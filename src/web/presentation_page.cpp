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

// A rectangle in a group box's own CSS pixels, as a plain object.
val BoxOf(const ctl::Rect& rect) {
  val box = val::object();
  box.set("left", rect.left);
  box.set("top", rect.top);
  box.set("width", rect.width);
  box.set("height", rect.height);
  return box;
}

// The page lays its window out in the client area's pixels, and scales it as one.
constexpr double kPageLayoutScale = 1;

// Where a group box's lines and its caption's gap lie: dark, light and captionGap, and captionLeft.
val GroupBoxEdges(float width, float height, int lineHeight, float captionAdvance) {
  const presentation::GroupBoxEdges edges =
      presentation::GroupBoxEdgesOf({.width = width,
                                     .height = height,
                                     .lineHeight = lineHeight,
                                     .captionAdvance = captionAdvance,
                                     .scale = kPageLayoutScale});
  val model = val::object();
  model.set("dark", BoxOf(edges.dark));
  model.set("light", BoxOf(edges.light));
  model.set("captionGap", BoxOf(edges.captionGap));
  model.set("captionLeft", edges.captionLeft);
  return model;
}

}  // namespace

}  // namespace krokvall::web

EMSCRIPTEN_BINDINGS(presentation) {
  using namespace emscripten;
  using namespace krokvall::web;

  function("groupBoxEdges", &GroupBoxEdges);
  // How many of the latest announcements the live region keeps.
  constant("keptAnnouncements", static_cast<int>(krokvall::presentation::kKeptAnnouncements));
}

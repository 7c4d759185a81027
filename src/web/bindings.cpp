// The one list of what the page may call, and the shapes of what the game reports (report.h),
// bound by embind: the page's script creates the module and calls nothing but these. The page's
// one running game is a function each (page.h), rather than a class_, whose glue would cost the
// page more to download than everything else embind brings. The keys and the keyboard's focus
// cross as enum_s.

#include <emscripten/bind.h>

#include "board/scale.h"
#include "presentation/presentation.h"
#include "web/page.h"
#include "web/report.h"
#include "window/keys.h"

EMSCRIPTEN_BINDINGS(krokvall) {
  using namespace emscripten;
  using namespace krokvall;
  using namespace krokvall::web;

  function("load", &Load);
  function("frame", &Frame);
  function("setScale", &SetScale);
  function("overlayElements", &OverlayElements);
  function("pointerMove", &PointerMove);
  function("click", &Click);
  function("pointerPress", &PointerPress);
  function("pointerRelease", &PointerRelease);
  function("keyDown", &KeyDown);
  function("scrollBarMoved", &ScrollBarMoved);
  function("menu", &ChooseMenu);
  function("messageAnswered", &MessageAnswered);
  function("state", &State);
  function("labelFonts", &LabelFonts);
  // What the page asks the game of how to show the window: a group box's edges, with the measures
  // only the browser knows, and how many of the latest announcements the live region keeps.
  function("groupBoxEdges", &GroupBoxEdges);
  constant("keptAnnouncements", static_cast<int>(presentation::kKeptAnnouncements));
  // The smallest scale at which the board shows, the desktop's smallest scale factor too.
  constant("smallestScale", board::kSmallestScale);

  enum_<KeyAnswer>("KeyAnswer")
      .value("Ignored", KeyAnswer::Ignored)
      .value("Kept", KeyAnswer::Kept)
      .value("ToTheBoard", KeyAnswer::ToTheBoard);
  enum_<KeyboardFocus>("KeyboardFocus")
      .value("GameArea", KeyboardFocus::GameArea)
      .value("SpeedBar", KeyboardFocus::SpeedBar)
      .value("Menu", KeyboardFocus::Menu)
      .value("MessageBox", KeyboardFocus::MessageBox);

  value_object<Report>("Report")
      .field("client", &Report::client)
      .field("systemColors", &Report::systemColors)
      .field("gameArea", &Report::gameArea)
      .field("caption", &Report::caption)
      .field("backColor", &Report::backColor)
      .field("board", &Report::board)
      .field("inverted", &Report::inverted)
      .field("overlay", &Report::overlay)
      .field("groupBoxes", &Report::groupBoxes)
      .field("scrollBar", &Report::scrollBar)
      .field("menus", &Report::menus)
      .field("outcomes", &Report::outcomes)
      .field("message", &Report::message)
      .field("closed", &Report::closed)
      .field("wakeAt", &Report::wakeAt);
  value_object<LabelElement>("LabelElement")
      .field("kind", &LabelElement::kind)
      .field("caption", &LabelElement::caption)
      .field("left", &LabelElement::left)
      .field("top", &LabelElement::top)
      .field("width", &LabelElement::width)
      .field("height", &LabelElement::height)
      .field("color", &LabelElement::color)
      .field("px", &LabelElement::px)
      .field("bold", &LabelElement::bold)
      .field("baseline", &LabelElement::baseline);
  value_object<CircleElement>("CircleElement")
      .field("kind", &CircleElement::kind)
      .field("left", &CircleElement::left)
      .field("top", &CircleElement::top)
      .field("width", &CircleElement::width)
      .field("height", &CircleElement::height)
      .field("fill", &CircleElement::fill)
      .field("border", &CircleElement::border)
      .field("solid", &CircleElement::solid)
      .field("invert", &CircleElement::invert);
  value_object<LineElement>("LineElement")
      .field("kind", &LineElement::kind)
      .field("x1", &LineElement::x1)
      .field("y1", &LineElement::y1)
      .field("x2", &LineElement::x2)
      .field("y2", &LineElement::y2)
      .field("width", &LineElement::width)
      .field("color", &LineElement::color)
      .field("invert", &LineElement::invert);
  value_object<GroupBoxLabel>("GroupBoxLabel")
      .field("index", &GroupBoxLabel::index)
      .field("caption", &GroupBoxLabel::caption)
      .field("left", &GroupBoxLabel::left)
      .field("top", &GroupBoxLabel::top)
      .field("width", &GroupBoxLabel::width)
      .field("height", &GroupBoxLabel::height)
      .field("visible", &GroupBoxLabel::visible)
      .field("color", &GroupBoxLabel::color)
      .field("px", &GroupBoxLabel::px)
      .field("bold", &GroupBoxLabel::bold)
      .field("autoSize", &GroupBoxLabel::autoSize)
      .field("wordWrap", &GroupBoxLabel::wordWrap);
  value_object<GroupBoxModel>("GroupBoxModel")
      .field("index", &GroupBoxModel::index)
      .field("caption", &GroupBoxModel::caption)
      .field("left", &GroupBoxModel::left)
      .field("top", &GroupBoxModel::top)
      .field("width", &GroupBoxModel::width)
      .field("height", &GroupBoxModel::height)
      .field("visible", &GroupBoxModel::visible)
      .field("backColor", &GroupBoxModel::backColor)
      .field("color", &GroupBoxModel::color)
      .field("px", &GroupBoxModel::px)
      .field("bold", &GroupBoxModel::bold)
      .field("helpPanel", &GroupBoxModel::helpPanel)
      .field("labels", &GroupBoxModel::labels);
  value_object<ScrollBarModel>("ScrollBarModel")
      .field("left", &ScrollBarModel::left)
      .field("top", &ScrollBarModel::top)
      .field("width", &ScrollBarModel::width)
      .field("height", &ScrollBarModel::height)
      .field("visible", &ScrollBarModel::visible)
      .field("min", &ScrollBarModel::min)
      .field("max", &ScrollBarModel::max)
      .field("value", &ScrollBarModel::value)
      .field("smallChange", &ScrollBarModel::smallChange)
      .field("largeChange", &ScrollBarModel::largeChange)
      .field("name", &ScrollBarModel::name)
      .field("valueText", &ScrollBarModel::valueText);
  value_object<MenuItemModel>("MenuItemModel")
      .field("id", &MenuItemModel::id)
      .field("caption", &MenuItemModel::caption)
      .field("checked", &MenuItemModel::checked)
      .field("enabled", &MenuItemModel::enabled)
      .field("visible", &MenuItemModel::visible)
      .field("separator", &MenuItemModel::separator)
      .field("accessKey", &MenuItemModel::accessKey)
      .field("accessAt", &MenuItemModel::accessAt)
      .field("toggles", &MenuItemModel::toggles);
  value_object<MenuModel>("MenuModel")
      .field("title", &MenuModel::title)
      .field("items", &MenuModel::items);
}

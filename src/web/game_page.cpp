// The game in a web page. The page's script forwards every window event to one handler of the
// game through the functions bound below (EMSCRIPTEN_BINDINGS), the one list of what the page may
// call, and shows what the game reports changed. A report is a plain JavaScript object
// (value_object), but for the elements over the board, which come as numbers in one view of the
// module's memory; the script keeps nothing of the game but what the last reports said.
//
// The game reads the page's clock itself (emscripten_get_now(), which is performance.now(), in
// milliseconds): each display frame runs the ticks that fell due since the last one, and so does
// every input event before it reaches the game. A message box goes to the page with the next
// report.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "board/scale.h"
#include "controls/text_place.h"
#include "running/running_game.h"
#include "web/css_color.h"
#include "window/changes.h"
#include "window/client_area.h"
#include "window/drawn.h"
#include "window/game_texts.h"
#include "window/keys.h"
#include "window/menu_bar.h"

namespace krokvall::web {

namespace {

using emscripten::val;

// The page's own shades of the system's colours.
constexpr ctl::Color kPageButtonFace = ctl::Color::Rgb(0xef, 0xef, 0xef);
constexpr ctl::Color kPageButtonShadow = ctl::Color::Rgb(0x9f, 0x9f, 0x9f);

// Now, on the page's clock.
std::chrono::nanoseconds Now() {
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1e6)));
}

// A colour as the page shows it: the system's colours in the page's shades.
ctl::Color PageColor(ctl::Color color) {
  if (color == ctl::Color::ButtonFace()) {
    return kPageButtonFace;
  }
  if (color == ctl::Color::ButtonShadow()) {
    return kPageButtonShadow;
  }
  return color;
}

// "#rrggbb".
std::string CssColor(ctl::Color color) {
  return HexColor(PageColor(color));
}

// What the page is told of the controls: plain objects of the fields below (value_object), in
// client-area pixels, colours as "#rrggbb" and fonts by their pixel size.

struct LabelElement {  // a label drawn on the window
  std::string kind = "label";
  std::string caption;
  float left, top, width, height;
  std::string color;
  int px;
  bool bold;
};

struct CircleElement {  // a shape
  std::string kind = "circle";
  float left, top, width, height;
  std::string fill;
  std::string border;
  bool solid;
  bool invert;
};

struct LineElement {
  std::string kind = "line";
  float x1, y1, x2, y2;
  int width;
  std::string color;
  bool invert;
};

struct GroupBoxLabel {  // a label inside a group box
  int index;
  std::string caption;
  float left, top, width, height;
  bool visible;
  std::string color;
  int px;
  bool bold;
  bool autoSize;
  bool wordWrap;
};

// A group box (the word "frame" on the page means a display frame).
struct GroupBoxModel {
  int index;
  std::string caption;
  float left, top, width, height;
  bool visible;
  std::string backColor;
  std::string color;
  int px;
  bool bold;
  bool helpPanel;             // its labels are the help panel's lines
  val labels = val::array();  // GroupBoxLabel
};

struct ScrollBarModel {
  float left, top, width, height;
  bool visible;
  int min, max, value, smallChange, largeChange;
  std::string name, valueText;  // for assistive technology
};

// A menu's title or item: its caption as shown, and its access key, which is underlined at
// accessAt (in UTF-16 units of the caption; -1 for none).
struct MenuItemModel {
  std::string id;  // an item's, by which the page chooses it; "" for a title
  std::string caption;
  bool checked, enabled, visible, separator;
  std::string accessKey;
  int accessAt;
  bool toggles;  // shows or hides something, as a check box
};

struct MenuModel {
  MenuItemModel title;
  val items = val::array();  // MenuItemModel
};

struct SizeModel {
  int width, height;
};

struct SystemColorsModel {
  std::string buttonFace, buttonShadow;
};

// The client area as assistive technology hears it: its name and how it tells of its keys.
struct GameAreaModel {
  std::string name, description;
};

struct TimerModel {
  bool enabled;
  int interval;
};

struct MessageModel {
  std::string title, prompt;
};

// What changed, each part only when it changed (or everything, for the load): a part left
// undefined did not change.
struct Report {
  val client = val::undefined();        // SizeModel, of the client area: with the load's report
  val systemColors = val::undefined();  // SystemColorsModel: with the load's report
  val gameArea = val::undefined();      // GameAreaModel: with the load's report
  val caption = val::undefined();       // the window's caption, with its back colour
  val backColor = val::undefined();
  val board = val::undefined();    // the drawn elements of the board, when it is drawn afresh
  val overlay = val::undefined();  // the elements above it, when they changed and are not in
                                   // the overlay's numbers
  int overlayLength = -1;          // when they changed and are in the numbers: how many (Overlay)
  val groupBoxes = val::undefined();  // GroupBoxModel
  val scrollBar = val::undefined();   // ScrollBarModel
  val menus = val::undefined();       // MenuModel, from left to right
  val timer = val::undefined();       // TimerModel
  val outcomes = val::undefined();    // what each dart thrown came to, in the side panel's words
  val message = val::undefined();     // MessageModel: a box to open
  bool closed = false;                // the window closed
};

// A plain object of the given fields, for the tests' numbers.
val Object(std::initializer_list<std::pair<const char*, val>> fields) {
  val object = val::object();
  for (const auto& [name, value] : fields) {
    object.set(name, value);
  }
  return object;
}

val DrawnElement(const Drawn& element) {
  return std::visit(
      [](const auto* control) {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          const ctl::Rect& p = control->place;
          return val(LabelElement{.caption = control->caption,
                                  .left = p.left,
                                  .top = p.top,
                                  .width = p.width,
                                  .height = p.height,
                                  .color = CssColor(control->foreColor),
                                  .px = control->font.Pixels(),
                                  .bold = control->font.bold});
        } else if constexpr (std::is_same_v<Control, ctl::Shape>) {
          const ctl::Rect& p = control->place;
          return val(CircleElement{.left = p.left,
                                   .top = p.top,
                                   .width = p.width,
                                   .height = p.height,
                                   .fill = CssColor(control->fillColor),
                                   .border = CssColor(control->borderColor),
                                   .solid = control->fillStyle == ctl::FillStyle::Solid,
                                   .invert = control->drawMode == ctl::DrawMode::Invert});
        } else {
          return val(LineElement{.x1 = control->x1,
                                 .y1 = control->y1,
                                 .x2 = control->x2,
                                 .y2 = control->y2,
                                 .width = control->borderWidth,
                                 .color = CssColor(control->borderColor),
                                 .invert = control->drawMode == ctl::DrawMode::Invert});
        }
      },
      element);
}

// A display frame's overlay in numbers: while the overlay is made of lines and shapes, as it is
// while the aiming lines move, the page reads it from one view of numbers (Overlay) instead of
// taking an object for each element. An element takes kOverlayStride numbers: its kind, the
// index of its row in the table below, and then its fields in the row's order, each a number, a
// flag (0 or 1) or a colour (0xrrggbb). The page reads them by the same table (OverlayLayout),
// which is their one description.
enum class FieldIs { Number, Flag, Color };
struct OverlayField {
  const char* name;
  FieldIs is;
};
struct OverlayKind {
  const char* kind;  // as the element's objects name it
  std::array<OverlayField, 8> fields;
  std::size_t count;
};
constexpr std::size_t kOverlayLine = 0;
constexpr std::size_t kOverlayShape = 1;
constexpr std::array<OverlayKind, 2> kOverlayKinds{{
    {"line",
     {{{"invert", FieldIs::Flag},
       {"x1", FieldIs::Number},
       {"y1", FieldIs::Number},
       {"x2", FieldIs::Number},
       {"y2", FieldIs::Number},
       {"width", FieldIs::Number},
       {"color", FieldIs::Color}}},
     7},
    {"circle",
     {{{"invert", FieldIs::Flag},
       {"left", FieldIs::Number},
       {"top", FieldIs::Number},
       {"width", FieldIs::Number},
       {"height", FieldIs::Number},
       {"solid", FieldIs::Flag},
       {"fill", FieldIs::Color},
       {"border", FieldIs::Color}}},
     8},
}};
constexpr std::size_t kOverlayStride = 9;     // the kind and the most fields of a kind
constexpr std::size_t kOverlayCapacity = 16;  // elements; an overlay of more goes as objects
using OverlayNumbers = std::array<double, kOverlayStride * kOverlayCapacity>;

double ColorNumber(ctl::Color color) {
  color = PageColor(color);
  return color.Red() << 16 | color.Green() << 8 | color.Blue();
}

// One element's numbers, in the order of its kind's row.
std::array<double, kOverlayStride> ElementNumbers(const Drawn& element) {
  const auto flag = [](bool set) { return set ? 1.0 : 0.0; };
  if (const auto* const* line = std::get_if<const ctl::Line*>(&element)) {
    const ctl::Line& l = **line;
    return {kOverlayLine,
            flag(l.drawMode == ctl::DrawMode::Invert),
            l.x1,
            l.y1,
            l.x2,
            l.y2,
            static_cast<double>(l.borderWidth),
            ColorNumber(l.borderColor),
            0};
  }
  const ctl::Shape& s = *std::get<const ctl::Shape*>(element);
  const ctl::Rect& p = s.place;
  return {kOverlayShape,
          flag(s.drawMode == ctl::DrawMode::Invert),
          p.left,
          p.top,
          p.width,
          p.height,
          flag(s.fillStyle == ctl::FillStyle::Solid),
          ColorNumber(s.fillColor),
          ColorNumber(s.borderColor)};
}

// Writes the shown elements of order[begin, end) into `numbers`; returns how many, or nothing
// when a label is among them or they do not fit.
std::optional<int> WriteOverlay(OverlayNumbers& numbers, const std::vector<Drawn>& order,
                                std::size_t begin, std::size_t end) {
  std::size_t count = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (!IsShown(order[i])) {
      continue;
    }
    if (count == kOverlayCapacity || std::holds_alternative<const ctl::Label*>(order[i])) {
      return std::nullopt;
    }
    const std::array<double, kOverlayStride> element = ElementNumbers(order[i]);
    std::copy(element.begin(), element.end(), numbers.begin() + count * kOverlayStride);
    ++count;
  }
  return static_cast<int>(count);
}

// A key as the page's keydown event names it (KeyboardEvent.key): the game's keys, and Other
// for every key the game has no use for, which the page leaves to the browser.
Key KeyNamed(const std::string& name) {
  static constexpr std::array<std::pair<std::string_view, Key>, 5> kKeys{{
      {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},
      {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down},
      {" ", Key::Space},
  }};
  for (const auto& [named, key] : kKeys) {
    if (name == named) {
      return key;
    }
  }
  return Key::Other;
}

// Where a label's text lies: the baseline of its first line, for a label whose place begins at
// `top` and a font of that `ascent`, in client-area pixels.
float TextBaseline(float top, double ascent) {
  return ctl::TextBaseline({0, top, 0, 0}, ascent);
}

// The page's one running game, the overlay's numbers as the last frame left them, and the words
// of the darts thrown since the last frame, which its report tells.
struct Page {
  RunningGame game;
  OverlayNumbers overlay{};
  std::vector<std::string> heard;
};

Page& ThePage() {
  static Page page;
  return page;
}

// What an event came to: each dart thrown is heard in the side panel's words, with the next
// frame, which shows it.
void Heard(const Outcomes& outcomes) {
  for (const Outcome& outcome : outcomes) {
    if (outcome.DartThrown()) {
      ThePage().heard.push_back(outcome.panel);
    }
  }
}

// The page's running game, whose window events each run the ticks that fell due first; while a
// message box is open it keeps every input away from the window.
RunningGame& Game() {
  return ThePage().game;
}

GroupBoxLabel LabelModelOf(int index, const ctl::Label& label) {
  const ctl::Rect& p = label.place;
  return {.index = index,
          .caption = label.caption,
          .left = p.left,
          .top = p.top,
          .width = p.width,
          .height = p.height,
          .visible = label.visible,
          .color = CssColor(label.foreColor),
          .px = label.font.Pixels(),
          .bold = label.font.bold,
          .autoSize = label.autoSize,
          .wordWrap = label.wordWrap};
}

// Every group box with the labels inside it: a handful of short texts.
val GroupBoxes() {
  val boxes = val::array();
  Game().GroupBoxes().ForEach([&](int index, const ctl::Frame& frame) {
    const ctl::Rect& p = frame.place;
    GroupBoxModel model{.index = index,
                        .caption = frame.caption,
                        .left = p.left,
                        .top = p.top,
                        .width = p.width,
                        .height = p.height,
                        .visible = frame.visible,
                        .backColor = CssColor(frame.backColor),
                        .color = CssColor(frame.foreColor),
                        .px = frame.font.Pixels(),
                        .bold = frame.font.bold,
                        .helpPanel = index == kHelpPanel};
    if (index == kHelpPanel) {
      Game().HelpLines().ForEach([&](int i, const ctl::Label& label) {
        model.labels.call<void>("push", LabelModelOf(i, label));
      });
    } else if (Game().ReadOuts().Contains(index)) {
      model.labels.call<void>("push", LabelModelOf(index, Game().ReadOuts()(index)));
    }
    boxes.call<void>("push", model);
  });
  return boxes;
}

// The number of UTF-16 units in the UTF-8 text, as JavaScript counts a string's length.
int Utf16Length(std::string_view text) {
  int units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0u) != 0x80u) {
      units += byte >= 0xF0u ? 2 : 1;  // a sequence of four bytes is a surrogate pair
    }
  }
  return units;
}

MenuItemModel MenuItemModelOf(std::string_view id, const ctl::MenuItem& item, bool toggles) {
  const std::string shown = item.ShownCaption();
  const std::size_t at = item.AccessKeyAt();
  return {
      .id = std::string(id),
      .caption = shown,
      .checked = item.checked,
      .enabled = item.enabled,
      .visible = item.visible,
      .separator = item.IsSeparator(),
      .accessKey = item.AccessKey(),
      .accessAt = at == std::string::npos ? -1 : Utf16Length(std::string_view(shown).substr(0, at)),
      .toggles = toggles};
}

// The menus as the core groups them, each title with its items in order.
val Menus() {
  val menus = val::array();
  for (const Menu& menu : krokvall::Menus()) {
    MenuModel model{.title = MenuItemModelOf("", Game().TitleOf(menu), false)};
    for (const MenuEntry& entry : menu.entries) {
      model.items.call<void>("push",
                             MenuItemModelOf(entry.id, Game().ItemOf(entry), entry.toggles));
    }
    menus.call<void>("push", model);
  }
  return menus;
}

// The board (the normally drawn elements below every shown inverted one) is sent only when the
// frame step says it is to be drawn afresh, and the page keeps it in a cache; the elements
// above it come with every change, in numbers where they can be.
void AddDrawing(Report& report, const FrameStep& step, bool overlayChanged) {
  const std::vector<Drawn>& order = Game().ClientArea().DrawingOrder();
  const auto elements = [&](std::size_t begin, std::size_t end) {
    val list = val::array();
    for (std::size_t i = begin; i < end; ++i) {
      if (IsShown(order[i])) {
        list.call<void>("push", DrawnElement(order[i]));
      }
    }
    return list;
  };
  if (step.redrawBoard) {
    report.board = elements(0, step.boardEnd);
    overlayChanged = true;
  }
  if (overlayChanged) {
    if (const std::optional<int> count =
            WriteOverlay(ThePage().overlay, order, step.boardEnd, order.size())) {
      report.overlayLength = *count;
    } else {
      report.overlay = elements(step.boardEnd, order.size());
    }
  }
}

// The report of a frame step: each part only when it changed, or everything.
Report ReportOf(const FrameStep& step, bool everything) {
  const Changes& changes = step.changes;
  const RunningGame& game = Game();
  Report report;
  if (everything || changes.captionOrBackColorChanged) {
    report.caption = val(game.Caption());
    report.backColor = val(CssColor(game.ClientArea().BoardColour()));
  }
  AddDrawing(report, step,
             everything || !changes.dirtyAreas.empty() || !changes.invertedAreas.empty());
  if (everything || !changes.frames.empty() || !changes.labels.empty() ||
      !changes.helpLabels.empty()) {
    report.groupBoxes = GroupBoxes();
  }
  if (everything || changes.scrollBarChanged) {
    const ctl::ScrollBar& bar = game.SpeedBar();
    const ctl::Rect& p = bar.place;
    report.scrollBar = val(ScrollBarModel{p.left, p.top, p.width, p.height, bar.visible, bar.min,
                                          bar.max, bar.value, bar.smallChange, bar.largeChange,
                                          game.SpeedBarName(), game.SpeedBarValueText()});
  }
  if (everything || changes.menusChanged) {
    report.menus = Menus();
  }
  if (everything || changes.timerChanged) {
    const ctl::Timer& timer = game.CrosshairTimer();
    report.timer = val(TimerModel{timer.enabled, timer.interval});
  }
  if (std::vector<std::string> heard = std::exchange(ThePage().heard, {}); !heard.empty()) {
    report.outcomes = val::array();
    for (const std::string& words : heard) {
      report.outcomes.call<void>("push", words);
    }
  }
  if (step.message) {
    report.message = val(MessageModel{step.message->title, step.message->prompt});
  }
  report.closed = changes.closed;
  return report;
}

// --- What the page may call, each bound as it is below -------------------------------------

// The window's load event; its report holds everything, the size of the client area and the
// system's colours.
Report Load() {
  Game().Load(Now());
  Report report = ReportOf(Game().Step(Now()), true);
  report.client = val(SizeModel{kClientWidth, kClientHeight});
  report.gameArea = val(GameAreaModel{kGameAreaName, kGameAreaDescription});
  report.systemColors = val(
      SystemColorsModel{CssColor(ctl::Color::ButtonFace()), CssColor(ctl::Color::ButtonShadow())});
  return report;
}

// A display frame: the game's frame step, shown. Null when nothing changed; a report otherwise,
// which holds nothing but the overlay's length when the overlay alone moved and is in numbers.
val Frame() {
  const FrameStep step = Game().Step(Now());
  if (step.changes.Empty() && !step.message && ThePage().heard.empty()) {
    return val::null();
  }
  if (!step.message && !step.redrawBoard && step.changes.OnlyDrawnElementsMoved() &&
      ThePage().heard.empty()) {
    const std::vector<Drawn>& order = Game().ClientArea().DrawingOrder();
    if (const std::optional<int> count =
            WriteOverlay(ThePage().overlay, order, step.boardEnd, order.size())) {
      return val(Report{.overlayLength = *count});
    }
  }
  return val(ReportOf(step, false));
}

// The overlay's numbers, where the reports leave them: a view that stays valid, as the module's
// memory never grows.
val Overlay() {
  const OverlayNumbers& numbers = ThePage().overlay;
  return val(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

// How the overlay's numbers are laid out, from kOverlayKinds: { stride, kinds: [{ kind, fields:
// [{ name, is: "number" | "flag" | "color" }] }] }, a kind's index being its number.
val OverlayLayout() {
  val kinds = val::array();
  for (const OverlayKind& kind : kOverlayKinds) {
    val fields = val::array();
    for (std::size_t i = 0; i < kind.count; ++i) {
      const OverlayField& field = kind.fields[i];
      const char* is = field.is == FieldIs::Flag    ? "flag"
                       : field.is == FieldIs::Color ? "color"
                                                    : "number";
      fields.call<void>("push", Object({{"name", val(field.name)}, {"is", val(is)}}));
    }
    kinds.call<void>("push", Object({{"kind", val(kind.kind)}, {"fields", fields}}));
  }
  return Object({{"stride", val(kOverlayStride)}, {"kinds", kinds}});
}

void PointerMove(float x, float y) {
  Game().PointerMove(Now(), x, y);
}
void Click(float x, float y) {
  Heard(Game().PointerClick(Now(), x, y));
}
void DoubleClick(float x, float y) {
  Heard(Game().PointerDoubleClick(Now(), x, y));
}
// A key that went down, as KeyNamed named it; returns whether the game took it, which then does
// nothing else in the page.
bool KeyDown(Key key, bool autoRepeat, KeyboardFocus focus) {
  const KeyOutcomes pressed = Game().KeyDown(Now(), {key, autoRepeat, focus});
  Heard(pressed.outcomes);
  return pressed.taken;
}
void ScrollBarMoved(int value) {
  Game().ScrollBarMoved(Now(), value);
}
// A menu item, by the id its report gave it.
void ChooseMenu(const std::string& id) {
  Game().ChooseMenu(Now(), id);
}
void MessageAnswered() {
  Game().MessageAnswered();
}

// When the next tick of the game's timer falls due, in milliseconds of the page's clock; a
// negative number while the timer is off.
double NextTickDue() {
  const RunningGame& game = Game();
  if (!game.Ticking()) {
    return -1;
  }
  return std::chrono::duration<double, std::milli>(game.NextTickDue()).count();
}

// The game's numbers, for the page's tests, once the ticks due by now have run.
val State() {
  RunningGame& game = Game();
  game.RunDueTicks(Now());
  const GameState& variables = game.Variables();
  val state = val::object();
  state.set("gameMode", variables.gameMode);
  state.set("score", variables.score);
  state.set("ringFactor", variables.ringFactor);
  state.set("distance", variables.distance);
  state.set("angle", variables.angle);
  state.set("sectorIndex", variables.sectorIndex);
  state.set("stepX", variables.stepX);
  state.set("stepY", variables.stepY);
  state.set("dartsOnBoard", static_cast<int>(variables.dartsOnBoard));
  const ClientAreaView area = game.ClientArea();
  state.set("aimX", area.VerticalAimingLine().x1);
  state.set("aimY", area.HorizontalAimingLine().y1);
  state.set("mouseX", variables.lastMouseX);
  state.set("mouseY", variables.lastMouseY);
  state.set("interval", game.CrosshairTimer().interval);
  state.set("enabled", game.CrosshairTimer().enabled);
  state.set("ticks", static_cast<double>(game.Ticks()));
  val darts = val::array();
  area.DartMarkers().ForEach([&](int, const ctl::Shape& dart) {
    const ctl::Rect& p = dart.place;
    darts.call<void>("push", Object({{"visible", val(dart.visible)},
                                     {"left", val(p.left)},
                                     {"top", val(p.top)},
                                     {"width", val(p.width)},
                                     {"height", val(p.height)}}));
  });
  state.set("darts", darts);
  return state;
}

}  // namespace

}  // namespace krokvall::web

// The one list of what the page may call, and the shapes of what the game reports. The page's one
// running game is a function each, rather than a class_, whose glue would cost the page more to
// download than everything else embind brings.
EMSCRIPTEN_BINDINGS(krokvall) {
  using namespace emscripten;
  using namespace krokvall;
  using namespace krokvall::web;

  function("load", &Load);
  function("frame", &Frame);
  function("overlay", &Overlay);
  function("overlayLayout", &OverlayLayout);
  function("pointerMove", &PointerMove);
  function("click", &Click);
  function("doubleClick", &DoubleClick);
  function("keyNamed", &KeyNamed);
  function("keyDown", &KeyDown);
  function("scrollBarMoved", &ScrollBarMoved);
  function("menu", &ChooseMenu);
  function("messageAnswered", &MessageAnswered);
  function("nextTickDue", &NextTickDue);
  function("state", &State);
  function("textBaseline", &TextBaseline);
  // The smallest scale at which the board shows, the desktop's smallest scale factor too.
  constant("smallestScale", board::kSmallestScale);

  enum_<Key>("Key")
      .value("Left", Key::Left)
      .value("Right", Key::Right)
      .value("Up", Key::Up)
      .value("Down", Key::Down)
      .value("Space", Key::Space)
      .value("Other", Key::Other);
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
      .field("overlay", &Report::overlay)
      .field("overlayLength", &Report::overlayLength)
      .field("groupBoxes", &Report::groupBoxes)
      .field("scrollBar", &Report::scrollBar)
      .field("menus", &Report::menus)
      .field("timer", &Report::timer)
      .field("outcomes", &Report::outcomes)
      .field("message", &Report::message)
      .field("closed", &Report::closed);
  value_object<SizeModel>("SizeModel")
      .field("width", &SizeModel::width)
      .field("height", &SizeModel::height);
  value_object<SystemColorsModel>("SystemColorsModel")
      .field("buttonFace", &SystemColorsModel::buttonFace)
      .field("buttonShadow", &SystemColorsModel::buttonShadow);
  value_object<GameAreaModel>("GameAreaModel")
      .field("name", &GameAreaModel::name)
      .field("description", &GameAreaModel::description);
  value_object<TimerModel>("TimerModel")
      .field("enabled", &TimerModel::enabled)
      .field("interval", &TimerModel::interval);
  value_object<MessageModel>("MessageModel")
      .field("title", &MessageModel::title)
      .field("prompt", &MessageModel::prompt);
  value_object<LabelElement>("LabelElement")
      .field("kind", &LabelElement::kind)
      .field("caption", &LabelElement::caption)
      .field("left", &LabelElement::left)
      .field("top", &LabelElement::top)
      .field("width", &LabelElement::width)
      .field("height", &LabelElement::height)
      .field("color", &LabelElement::color)
      .field("px", &LabelElement::px)
      .field("bold", &LabelElement::bold);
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

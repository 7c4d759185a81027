// The game in a web page. The page's script forwards every window event to one handler of the
// game through the class `Game` bound below, the one list of what the page may call, and shows
// what the game reports changed. A report is a plain JavaScript object, but for the elements over
// the board, which come as numbers; the script keeps nothing of the game but what the last
// reports said.
//
// Times come from the page's clock (performance.now(), milliseconds), on which the game runs:
// each display frame runs the ticks that fell due since the last one, and so does every input
// event before it reaches the game. A message box goes to the page with the next report.

#include <emscripten/bind.h>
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

#include "controls/text_place.h"
#include "running/running_game.h"
#include "web/css_color.h"
#include "window/form1.h"
#include "window/menu_bar.h"

namespace krokvall::web {

namespace {

using emscripten::val;

// The page's own shades of the system's colours.
constexpr ctl::Color kPageButtonFace = ctl::Color::Rgb(0xef, 0xef, 0xef);
constexpr ctl::Color kPageButtonShadow = ctl::Color::Rgb(0x9f, 0x9f, 0x9f);

std::chrono::nanoseconds FromMilliseconds(double ms) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ms * 1e6)));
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

struct LabelModel {  // a label inside a frame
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

struct FrameModel {
  int index;
  std::string caption;
  float left, top, width, height;
  bool visible;
  std::string backColor;
  std::string color;
  int px;
  bool bold;
  bool helpPanel;             // its labels are the help texts, lblHjälp
  val labels = val::array();  // LabelModel
};

struct ScrollBarModel {
  float left, top, width, height;
  bool visible;
  int min, max, value, smallChange, largeChange;
};

struct MenuItemModel {
  std::string id;
  std::string caption;
  bool checked, enabled, visible, separator;
  std::string accessKey;
};

// A plain object of the given fields, for the report's small shapes.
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
// while the aiming lines move, the page reads it from one buffer of numbers instead of taking an
// object for each element. An element takes kOverlayStride numbers:
//   a line:  0, invert, x1, y1, x2, y2, width, color, 0
//   a shape: 1, invert, left, top, width, height, solid, fill, border
// with colours as the numbers 0xrrggbb, and invert and solid as 0 or 1. bridge.js reads it so.
constexpr std::size_t kOverlayStride = 9;
constexpr std::size_t kOverlayCapacity = 16;  // elements; an overlay of more goes as objects
constexpr double kOverlayLine = 0;
constexpr double kOverlayShape = 1;
using OverlayNumbers = std::array<double, kOverlayStride * kOverlayCapacity>;

// What a display frame returns but for the overlay's length: nothing changed, or a report waits.
constexpr int kNothingChanged = -1;
constexpr int kReportWaiting = -2;

double ColorNumber(ctl::Color color) {
  color = PageColor(color);
  return color.Red() << 16 | color.Green() << 8 | color.Blue();
}

// One element's numbers, as above.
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

// A key as the page's keydown event names it (KeyboardEvent.key).
Key KeyNamed(std::string_view name) {
  if (name == "ArrowLeft") {
    return Key::Left;
  }
  if (name == "ArrowRight") {
    return Key::Right;
  }
  if (name == "ArrowUp") {
    return Key::Up;
  }
  if (name == "ArrowDown") {
    return Key::Down;
  }
  if (name == " ") {
    return Key::Space;
  }
  return Key::Other;
}

// Who has the keyboard, as the page names it.
KeyboardFocus FocusNamed(std::string_view name) {
  if (name == "speedBar") {
    return KeyboardFocus::SpeedBar;
  }
  if (name == "menu") {
    return KeyboardFocus::Menu;
  }
  if (name == "message") {
    return KeyboardFocus::MessageBox;
  }
  return KeyboardFocus::GameArea;
}

void RunMenu(Form1& form, std::string_view id) {
  if (const MenuEntry* entry = FindMenuEntry(id); entry != nullptr && entry->choose != nullptr) {
    entry->choose(form);
  }
}

// Where a label's text lies: the baseline of its first line, for a label whose place begins at
// `top` and a font of that `ascent`, in client-area pixels.
float TextBaseline(float top, double ascent) {
  return ctl::TextBaseline({0, top, 0, 0}, ascent);
}

}  // namespace

// The running game as the page holds it: one per page.
class GamePage {
 public:
  // The window's load event; its report holds everything, the size of the client area and the
  // system's colours.
  val Load(double nowMs) {
    game_.Handle(FromMilliseconds(nowMs), [](Form1& form) { form.FormLoad(); });
    val report = Report(game_.Step(FromMilliseconds(nowMs)), true);
    report.set("client", Object({{"width", val(kClientWidth)}, {"height", val(kClientHeight)}}));
    report.set("systemColors",
               Object({{"buttonFace", val(CssColor(ctl::Color::ButtonFace()))},
                       {"buttonShadow", val(CssColor(ctl::Color::ButtonShadow()))}}));
    return report;
  }

  // A display frame: the game's frame step, shown. Returns kNothingChanged; or, when the overlay
  // alone moved and it is made of lines and shapes, how many of its elements the overlay's
  // numbers hold (Overlay); or kReportWaiting, and TakeReport gives the report.
  int Frame(double nowMs) {
    const FrameStep step = game_.Step(FromMilliseconds(nowMs));
    if (step.changes.Empty() && !step.message) {
      return kNothingChanged;
    }
    if (!step.message && !step.redrawBoard && step.changes.OnlyDrawnElementsMoved()) {
      const std::vector<Drawn>& order = Game().DrawingOrder();
      if (const std::optional<int> count =
              WriteOverlay(overlay_, order, step.boardEnd, order.size())) {
        return *count;
      }
    }
    report_ = Report(step, false);
    return kReportWaiting;
  }

  // The report that Frame said was waiting, once.
  val TakeReport() { return std::exchange(report_, val::null()); }

  // The overlay's numbers, where Frame and the reports leave them: a view that stays valid, as
  // the module's memory never grows.
  val Overlay() const {
    return val(emscripten::typed_memory_view(overlay_.size(), overlay_.data()));
  }

  // Window events. The ticks that fell due come first; while a message box is open it keeps
  // every input away from the window.
  void PointerMove(double nowMs, float x, float y) {
    Handle(nowMs, [&](Form1& form) { form.PointerMove(x, y); });
  }
  void Click(double nowMs, float x, float y) {
    Handle(nowMs, [&](Form1& form) { form.PointerClick(x, y); });
  }
  void DoubleClick(double nowMs, float x, float y) {
    Handle(nowMs, [&](Form1& form) { form.PointerDoubleClick(x, y); });
  }
  // Returns whether the game took the key, which then does nothing else in the page.
  bool KeyDown(double nowMs, const std::string& key, bool autoRepeat, const std::string& focus) {
    const KeyPress press{KeyNamed(key), autoRepeat, FocusNamed(focus)};
    bool taken = false;
    Handle(nowMs, [&](Form1& form) { taken = form.KeyDown(press); });
    return taken;
  }
  void ScrollBarMoved(double nowMs, int value) {
    Handle(nowMs, [&](Form1& form) { form.ScrollBarMoved(value); });
  }
  // A menu item, by the id its report gave it.
  void Menu(double nowMs, const std::string& id) {
    Handle(nowMs, [&](Form1& form) { RunMenu(form, id); });
  }

  void MessageAnswered() { game_.MessageAnswered(); }

  // When the next tick of the game's timer falls due, in milliseconds of the page's clock; a
  // negative number while the timer is off.
  double NextTickDue() const {
    if (!game_.Ticking()) {
      return -1;
    }
    return std::chrono::duration<double, std::milli>(game_.NextTickDue()).count();
  }

  // The game's numbers, for the page's tests, once the ticks due by now have run.
  val State(double nowMs) {
    game_.RunDueTicks(FromMilliseconds(nowMs));
    const Form1& form = Game();
    val state = val::object();
    state.set("gameMode", form.state.gameMode);
    state.set("score", form.state.score);
    state.set("ringFactor", form.state.ringFactor);
    state.set("distance", form.state.distance);
    state.set("angle", form.state.angle);
    state.set("sectorIndex", form.state.sectorIndex);
    state.set("stepX", form.state.stepX);
    state.set("stepY", form.state.stepY);
    state.set("dartsOnBoard", static_cast<int>(form.state.dartsOnBoard));
    state.set("aimX", form.Line2.x1);
    state.set("aimY", form.Line1.y1);
    state.set("mouseX", form.state.lastMouseX);
    state.set("mouseY", form.state.lastMouseY);
    state.set("interval", form.Timer1.interval);
    state.set("enabled", form.Timer1.enabled);
    state.set("ticks", static_cast<double>(game_.Ticks()));
    val darts = val::array();
    form.shpPil.ForEach([&](int, const ctl::Shape& dart) {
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

 private:
  const Form1& Game() const { return game_.Game(); }

  template <typename Event>
  void Handle(double nowMs, Event&& event) {
    game_.Handle(FromMilliseconds(nowMs), std::forward<Event>(event));
  }

  // The report's parts, each only when it changed (or everything).
  val Report(const FrameStep& step, bool everything) {
    const Changes& changes = step.changes;
    const std::optional<ctl::MessageBox>& message = step.message;
    val report = val::object();
    if (everything || changes.formChanged) {
      report.set("caption", Game().caption);
      report.set("backColor", CssColor(Game().backColor));
    }
    AddDrawing(report, step,
               everything || !changes.dirtyAreas.empty() || !changes.invertedAreas.empty());
    if (everything || !changes.frames.empty() || !changes.labels.empty() ||
        !changes.helpLabels.empty()) {
      report.set("frames", Frames());
    }
    if (everything || changes.scrollBarChanged) {
      const ctl::ScrollBar& bar = Game().HScroll1;
      const ctl::Rect& p = bar.place;
      report.set("scrollBar", ScrollBarModel{p.left, p.top, p.width, p.height, bar.visible, bar.min,
                                             bar.max, bar.value, bar.smallChange, bar.largeChange});
    }
    if (everything || changes.menusChanged) {
      report.set("menus", Menus());
    }
    if (everything || changes.timerChanged) {
      report.set("timer", Object({{"enabled", val(Game().Timer1.enabled)},
                                  {"interval", val(Game().Timer1.interval)}}));
    }
    if (!changes.outcomes.empty()) {
      val outcomes = val::array();
      for (const std::string& outcome : changes.outcomes) {
        outcomes.call<void>("push", outcome);
      }
      report.set("outcomes", outcomes);
    }
    if (message) {
      report.set("message",
                 Object({{"title", val(message->title)}, {"prompt", val(message->prompt)}}));
    }
    if (changes.closed) {
      report.set("closed", true);
    }
    return report;
  }

  // The board (the normally drawn elements below every shown inverted one) is sent only when the
  // frame step says it is to be drawn afresh, and the page keeps it in a cache; the elements
  // above it come with every change.
  void AddDrawing(val& report, const FrameStep& step, bool overlayChanged) {
    const std::vector<Drawn>& order = Game().DrawingOrder();
    const std::size_t boardEnd = step.boardEnd;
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
      report.set("board", elements(0, boardEnd));
      overlayChanged = true;
    }
    if (overlayChanged) {
      // In numbers where it can be, as Frame sends it; the page reads them into "overlay".
      if (const std::optional<int> count = WriteOverlay(overlay_, order, boardEnd, order.size())) {
        report.set("overlayLength", *count);
      } else {
        report.set("overlay", elements(boardEnd, order.size()));
      }
    }
  }

  static LabelModel Label(int index, const ctl::Label& label) {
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

  // Every frame with the labels inside it: a handful of short texts.
  val Frames() const {
    val frames = val::array();
    Game().Frame.ForEach([&](int index, const ctl::Frame& frame) {
      const ctl::Rect& p = frame.place;
      FrameModel model{.index = index,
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
        Game().lblHjälp.ForEach([&](int i, const ctl::Label& label) {
          model.labels.call<void>("push", Label(i, label));
        });
      } else if (Game().Label.Contains(index)) {
        model.labels.call<void>("push", Label(index, Game().Label(index)));
      }
      frames.call<void>("push", model);
    });
    return frames;
  }

  // The menu bar as the core's table has it: each title ({caption, items}) with its items, in
  // order.
  val Menus() const {
    val menus = val::array();
    const ctl::MenuItem* title = nullptr;
    val items = val::null();
    for (const MenuEntry& entry : MenuBar()) {
      if (&entry.title(Game()) != title) {
        title = &entry.title(Game());
        items = val::array();
        menus.call<void>("push", Object({{"caption", val(title->caption)}, {"items", items}}));
      }
      const ctl::MenuItem& item = entry.item(Game());
      items.call<void>("push", MenuItemModel{.id = std::string(entry.id),
                                             .caption = item.caption,
                                             .checked = item.checked,
                                             .enabled = item.enabled,
                                             .visible = item.visible,
                                             .separator = item.IsSeparator(),
                                             .accessKey = item.AccessKey()});
    }
    return menus;
  }

  RunningGame game_;
  val report_ = val::null();
  OverlayNumbers overlay_{};
};

GamePage& Page() {
  static GamePage page;
  return page;
}

// What the page may call, each on the one running game.
val Load(double nowMs) {
  return Page().Load(nowMs);
}
int Frame(double nowMs) {
  return Page().Frame(nowMs);
}
val TakeReport() {
  return Page().TakeReport();
}
val Overlay() {
  return Page().Overlay();
}
void PointerMove(double nowMs, float x, float y) {
  Page().PointerMove(nowMs, x, y);
}
void Click(double nowMs, float x, float y) {
  Page().Click(nowMs, x, y);
}
void DoubleClick(double nowMs, float x, float y) {
  Page().DoubleClick(nowMs, x, y);
}
bool KeyDown(double nowMs, const std::string& key, bool autoRepeat, const std::string& focus) {
  return Page().KeyDown(nowMs, key, autoRepeat, focus);
}
void ScrollBarMoved(double nowMs, int value) {
  Page().ScrollBarMoved(nowMs, value);
}
void Menu(double nowMs, const std::string& id) {
  Page().Menu(nowMs, id);
}
void MessageAnswered() {
  Page().MessageAnswered();
}
double NextTickDue() {
  return Page().NextTickDue();
}
val State(double nowMs) {
  return Page().State(nowMs);
}

}  // namespace krokvall::web

// The one list of what the page may call, and the shapes of what the game reports.
EMSCRIPTEN_BINDINGS(krokvall) {
  using namespace emscripten;
  using namespace krokvall::web;

  // The page's one running game: a function each, rather than a class_, whose glue would cost the
  // page more to download than everything else embind brings.
  function("load", &Load);
  function("frame", &Frame);
  function("takeReport", &TakeReport);
  function("overlay", &Overlay);
  function("pointerMove", &PointerMove);
  function("click", &Click);
  function("doubleClick", &DoubleClick);
  function("keyDown", &KeyDown);
  function("scrollBarMoved", &ScrollBarMoved);
  function("menu", &Menu);
  function("messageAnswered", &MessageAnswered);
  function("nextTickDue", &NextTickDue);
  function("state", &State);
  function("textBaseline", &TextBaseline);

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
  value_object<LabelModel>("LabelModel")
      .field("index", &LabelModel::index)
      .field("caption", &LabelModel::caption)
      .field("left", &LabelModel::left)
      .field("top", &LabelModel::top)
      .field("width", &LabelModel::width)
      .field("height", &LabelModel::height)
      .field("visible", &LabelModel::visible)
      .field("color", &LabelModel::color)
      .field("px", &LabelModel::px)
      .field("bold", &LabelModel::bold)
      .field("autoSize", &LabelModel::autoSize)
      .field("wordWrap", &LabelModel::wordWrap);
  value_object<FrameModel>("FrameModel")
      .field("index", &FrameModel::index)
      .field("caption", &FrameModel::caption)
      .field("left", &FrameModel::left)
      .field("top", &FrameModel::top)
      .field("width", &FrameModel::width)
      .field("height", &FrameModel::height)
      .field("visible", &FrameModel::visible)
      .field("backColor", &FrameModel::backColor)
      .field("color", &FrameModel::color)
      .field("px", &FrameModel::px)
      .field("bold", &FrameModel::bold)
      .field("helpPanel", &FrameModel::helpPanel)
      .field("labels", &FrameModel::labels);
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
      .field("largeChange", &ScrollBarModel::largeChange);
  value_object<MenuItemModel>("MenuItemModel")
      .field("id", &MenuItemModel::id)
      .field("caption", &MenuItemModel::caption)
      .field("checked", &MenuItemModel::checked)
      .field("enabled", &MenuItemModel::enabled)
      .field("visible", &MenuItemModel::visible)
      .field("separator", &MenuItemModel::separator)
      .field("accessKey", &MenuItemModel::accessKey);
}

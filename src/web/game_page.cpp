// The game in a web page. The page's script forwards every window event to one handler of the
// game through the functions bound below (EMSCRIPTEN_BINDINGS), the one list of what the page may
// call, and shows each display frame's scene as the game reports it: a plain JavaScript object
// (value_object) of what changed, whose overlay comes as the device pixels to invert, in one view
// of the module's memory; the script keeps nothing of the game but what the last reports said.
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
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "board/scale.h"
#include "controls/text_place.h"
#include "presentation/presentation.h"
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

RunningGame& Game();

// "#rrggbb", the system's colours in the page's shades.
std::string CssColor(ctl::Color color) {
  return HexColor(Game().Shown(color));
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
  float baseline;  // of its text, centred across its place (ctl::TextBaseline)
};

// A font of the labels drawn on the window, and its ascent in the page's font, in pixels.
struct FontAscent {
  int px;
  bool bold;
  double ascent;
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

// What changed, each part only when it changed (or everything, for the load): a part left
// undefined did not change.
struct Report {
  // With the load's report: the client area's width and height; the system colours as the page
  // shows them (buttonFace, buttonShadow); the client area as assistive technology hears it, its
  // name and how it tells of its keys (name, description).
  val client = val::undefined();
  val systemColors = val::undefined();
  val gameArea = val::undefined();
  val caption = val::undefined();  // the window's caption, with its back colour
  val backColor = val::undefined();
  val board = val::undefined();  // the drawn elements of the board, when it is drawn afresh
  // What lies above the board, when it changed: the device pixels to invert (InvertedView), or,
  // where not everything above the board inverts whole device pixels, its elements (OverlayOf).
  val inverted = val::undefined();
  val overlay = val::undefined();
  val groupBoxes = val::undefined();  // GroupBoxModel, of the group boxes that changed
  val scrollBar = val::undefined();   // ScrollBarModel
  val menus = val::undefined();       // MenuModel, from left to right
  val outcomes = val::undefined();    // what each dart thrown came to, in the side panel's words
  val message = val::undefined();     // a box to open: its title and the lines of its text
  bool closed = false;                // the window closed
  double wakeAt = -1;                 // WakeAt
};

// A plain object of the given fields, for the tests' numbers.
val Object(std::initializer_list<std::pair<const char*, val>> fields) {
  val object = val::object();
  for (const auto& [name, value] : fields) {
    object.set(name, value);
  }
  return object;
}

double AscentOf(const ctl::Font& font);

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
                                  .bold = control->font.bold,
                                  .baseline = ctl::TextBaseline(p, AscentOf(control->font))});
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

// A copy of an element above the board, as a scene last gave the overlay.
using DrawnCopy = std::variant<ctl::Label, ctl::Shape, ctl::Line>;

// The page's one running game, the device pixels of the overlay as the last scene gave them
// (left, top, width and height of each rectangle), the elements they came from, and the words of
// the darts thrown since the last frame, which its report tells, and the reader of the mouse's
// buttons on the board.
struct Page {
  RunningGame game;
  presentation::ClickReader clicks;
  std::vector<FontAscent> ascents;  // as the page measured them, once
  std::vector<std::int32_t> inverted;
  std::vector<DrawnCopy> overlay;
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

// The ascent of the font in the page's font, as the page measured it. The board's numbers keep the
// font of their template, which LabelFonts names before the load.
double AscentOf(const ctl::Font& font) {
  for (const FontAscent& measured : ThePage().ascents) {
    if (measured.px == font.Pixels() && measured.bold == font.bold) {
      return measured.ascent;
    }
  }
  return 0;
}

// The fonts of the labels the window draws directly, each once: the page measures their ascents
// and hands them to Load.
val LabelFonts() {
  std::vector<FontAscent> fonts;
  Game().ClientArea().BoardNumbers().ForEach([&](int, const ctl::Label& label) {
    const FontAscent font{label.font.Pixels(), label.font.bold, 0};
    if (std::none_of(fonts.begin(), fonts.end(),
                     [&](const FontAscent& f) { return f.px == font.px && f.bold == font.bold; })) {
      fonts.push_back(font);
    }
  });
  val list = val::array();
  for (const FontAscent& font : fonts) {
    list.call<void>("push", Object({{"px", val(font.px)}, {"bold", val(font.bold)}}));
  }
  return list;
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

bool Holds(const std::vector<int>& indices, int index) {
  return std::find(indices.begin(), indices.end(), index) != indices.end();
}

// The group boxes that changed, or whose labels did, each with those of its labels that changed:
// everything when `changes` is null, as for the load.
val GroupBoxes(const Changes* changes) {
  val boxes = val::array();
  const auto changed = [&](const std::vector<int> Changes::*indices, int index) {
    return changes == nullptr || Holds((*changes).*indices, index);
  };
  Game().GroupBoxes().ForEach([&](int index, const ctl::Frame& frame) {
    const bool help = index == kHelpPanel;
    const bool labelChanged = help ? changes == nullptr || !changes->helpLabels.empty()
                                   : changed(&Changes::labels, index);
    if (!changed(&Changes::frames, index) && !labelChanged) {
      return;
    }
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
                        .helpPanel = help};
    if (help) {
      Game().HelpLines().ForEach([&](int i, const ctl::Label& label) {
        if (changed(&Changes::helpLabels, i)) {
          model.labels.call<void>("push", LabelModelOf(i, label));
        }
      });
    } else if (Game().ReadOuts().Contains(index) && changed(&Changes::labels, index)) {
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

// When the page is to wake for its next frame, in milliseconds of the page's clock: while the
// game's timer runs, when its next tick falls due, and -1 otherwise.
double WakeAt(const Scene& scene) {
  if (!scene.wakeAt) {
    return -1;
  }
  return std::chrono::duration<double, std::milli>(*scene.wakeAt).count();
}

// The shown elements of order[begin, end) as plain objects.
val Elements(const std::vector<Drawn>& order, std::size_t begin, std::size_t end) {
  val list = val::array();
  for (std::size_t i = begin; i < end; ++i) {
    if (IsShown(order[i])) {
      list.call<void>("push", DrawnElement(order[i]));
    }
  }
  return list;
}

// Numbers as a view of the module's memory: valid until they change, as the memory never grows.
val View(const std::vector<std::int32_t>& numbers) {
  return val(emscripten::typed_memory_view(numbers.size(), numbers.data()));
}

// The device pixels as numbers: the left, top, width and height of each rectangle.
void WriteRects(const std::vector<DeviceRect>& rects, std::vector<std::int32_t>& numbers) {
  numbers.clear();
  for (const DeviceRect& r : rects) {
    numbers.insert(numbers.end(), {r.left, r.top, r.width, r.height});
  }
}

// Keeps the overlay that a scene gave: its device pixels, for the page (View), and a copy of its
// elements, for the tests (OverlayElements).
void KeepOverlay(const Scene& scene) {
  const std::vector<Drawn>& order = Game().ClientArea().DrawingOrder();
  std::vector<DrawnCopy>& kept = ThePage().overlay;
  kept.clear();
  for (std::size_t i = scene.boardEnd; i < order.size(); ++i) {
    if (IsShown(order[i])) {
      std::visit([&](const auto* control) { kept.emplace_back(*control); }, order[i]);
    }
  }
  WriteRects(scene.overlay->inverted, ThePage().inverted);
}

// The overlay that a scene gave: its device pixels, or, where not everything above the board
// inverts whole device pixels, its elements, each inverted one with the device pixels it inverts
// (`pixels`, where it has them).
void AddOverlay(Report& report, const Scene& scene) {
  KeepOverlay(scene);
  if (scene.overlay->exact) {
    report.inverted = View(ThePage().inverted);
    return;
  }
  const std::vector<Drawn>& order = Game().ClientArea().DrawingOrder();
  report.overlay = val::array();
  for (std::size_t i = scene.boardEnd; i < order.size(); ++i) {
    if (!IsShown(order[i])) {
      continue;
    }
    val element = DrawnElement(order[i]);
    std::vector<DeviceRect> pixels;
    if (DrawModeOf(order[i]) == ctl::DrawMode::Invert &&
        AddInvertedPixels(order[i], Game().Mapping(), pixels)) {
      std::vector<std::int32_t> numbers;
      WriteRects(pixels, numbers);
      element.set("pixels", View(numbers).call<val>("slice"));
    }
    report.overlay.call<void>("push", element);
  }
}

// The report of a scene: each part only when it changed, or everything.
Report ReportOf(const Scene& scene, bool everything) {
  const Changes& changes = scene.changes;
  const RunningGame& game = Game();
  Report report;
  if (everything || changes.captionOrBackColorChanged) {
    report.caption = val(game.Caption());
    report.backColor = val(CssColor(game.ClientArea().BoardColour()));
  }
  // The board is sent only when the scene says it is to be drawn afresh, and the page keeps it in
  // a cache.
  if (scene.redrawBoard) {
    report.board = Elements(game.ClientArea().DrawingOrder(), 0, scene.boardEnd);
  }
  if (scene.overlay) {
    AddOverlay(report, scene);
  }
  if (everything || !changes.frames.empty() || !changes.labels.empty() ||
      !changes.helpLabels.empty()) {
    report.groupBoxes = GroupBoxes(everything ? nullptr : &changes);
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
  if (std::vector<std::string> heard = std::exchange(ThePage().heard, {}); !heard.empty()) {
    report.outcomes = val::array();
    for (const std::string& words : heard) {
      report.outcomes.call<void>("push", words);
    }
  }
  if (scene.message) {
    val lines = val::array();
    for (const std::string& line : presentation::MessageLines(scene.message->prompt)) {
      lines.call<void>("push", val(line));
    }
    report.message = Object({{"title", val(scene.message->title)}, {"lines", lines}});
  }
  report.closed = changes.closed;
  report.wakeAt = WakeAt(scene);
  return report;
}

// --- What the page may call, each bound as it is below -------------------------------------

// The window's load event, with the device pixels the canvas has to a pixel of the client area and
// the ascents of the fonts of LabelFonts in the page's font ({ px, bold, ascent } each); its report
// holds everything, the size of the client area and the system's colours.
Report Load(double scale, const val& ascents) {
  std::vector<FontAscent>& measured = ThePage().ascents;
  measured.clear();
  for (int i = 0, n = ascents["length"].as<int>(); i < n; ++i) {
    const val font = ascents[i];
    measured.push_back(
        {font["px"].as<int>(), font["bold"].as<bool>(), font["ascent"].as<double>()});
  }
  Game().SetSystemShades({.buttonFace = kPageButtonFace, .buttonShadow = kPageButtonShadow});
  Game().SetDeviceMapping({.scale = scale});
  Game().Load(Now());
  Report report = ReportOf(Game().Step(Now()), true);
  report.client = Object({{"width", val(kClientWidth)}, {"height", val(kClientHeight)}});
  report.gameArea = Object({{"name", val(std::string(kGameAreaName))},
                            {"description", val(std::string(kGameAreaDescription))}});
  report.systemColors = Object({{"buttonFace", val(CssColor(ctl::Color::ButtonFace()))},
                                {"buttonShadow", val(CssColor(ctl::Color::ButtonShadow()))}});
  return report;
}

// The canvas's new scale, in device pixels to a pixel of the client area: the next scene gives the
// overlay at it.
void SetScale(double scale) {
  Game().SetDeviceMapping({.scale = scale});
}

// A display frame: the game's scene, shown. When nothing changed, only when to wake (WakeAt); a
// report otherwise, which holds nothing but the overlay's device pixels and when to wake when the
// overlay alone moved.
val Frame() {
  const Scene scene = Game().Step(Now());
  if (!scene.message && ThePage().heard.empty() && !scene.redrawBoard &&
      scene.changes.OnlyDrawnElementsMoved()) {
    if (!scene.overlay) {
      return val(WakeAt(scene));
    }
    if (scene.overlay->exact) {
      KeepOverlay(scene);
      // Only the overlay moved: its device pixels and when to wake.
      return Object({{"inverted", View(ThePage().inverted)}, {"wakeAt", val(WakeAt(scene))}});
    }
  }
  return val(ReportOf(scene, false));
}

// The elements above the board as the last scene gave them, as plain objects, for the page's
// tests.
val OverlayElements() {
  val list = val::array();
  for (const DrawnCopy& copy : ThePage().overlay) {
    std::visit([&](const auto& control) { list.call<void>("push", DrawnElement(&control)); }, copy);
  }
  return list;
}

void PointerMove(float x, float y) {
  Game().PointerMove(Now(), x, y);
}
// A tap of a finger, which the page reads as a click.
void Click(float x, float y) {
  Heard(Game().PointerClick(Now(), x, y));
}

// MouseEvent.button: the main button, the auxiliary (middle) one and the secondary one.
constexpr int kMainButton = 0;
constexpr int kAuxiliaryButton = 1;
constexpr int kSecondaryButton = 2;

presentation::PointerButton ButtonOf(int button) {
  using presentation::PointerButton;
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

// What a press or a release is to the window, landed where it is.
void Land(presentation::Click click, float x, float y) {
  if (click == presentation::Click::Click) {
    Heard(Game().PointerClick(Now(), x, y));
  } else if (click == presentation::Click::DoubleClick) {
    Heard(Game().PointerDoubleClick(Now(), x, y));
  }
}

// A button of the mouse that went down on the board, with the browser's count of quick presses
// (MouseEvent.detail), and one that went up anywhere, each at its place in the client area: one
// call each, which throws what the press or the release is to the window.
void PointerPress(int button, int clickCount, float x, float y) {
  Land(ThePage().clicks.Press(ButtonOf(button), clickCount), x, y);
}
void PointerRelease(int button, float x, float y) {
  Land(ThePage().clicks.Release(ButtonOf(button)), x, y);
}

// What the page does with a key once the game has had it.
enum class KeyAnswer {
  Ignored,     // not the game's: the browser does with it what it does
  Kept,        // the game's, or the speed bar's: it scrolls nothing
  ToTheBoard,  // it took the keyboard back to the game area, and does nothing else
};

// A key as KeyboardEvent.key names it.
Key KeyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"ArrowUp", Key::Up},
      {"ArrowDown", Key::Down}, {" ", Key::Space},
  };
  for (const auto& [named, key] : kNames) {
    if (name == named) {
      return key;
    }
  }
  return Key::Other;
}

presentation::FocusKey FocusKeyNamed(std::string_view name) {
  return name == "Escape" ? presentation::FocusKey::Escape
         : name == "Tab"  ? presentation::FocusKey::Tab
                          : presentation::FocusKey::Other;
}

// A key that went down, by its KeyboardEvent.key, while `focus` had the keyboard: one call.
KeyAnswer KeyDown(const std::string& name, bool autoRepeat, KeyboardFocus focus) {
  if (presentation::FocusAfterKey(FocusKeyNamed(name), focus) != focus) {
    return KeyAnswer::ToTheBoard;
  }
  const Key key = KeyNamed(name);
  if (key == Key::Other) {
    return KeyAnswer::Ignored;
  }
  Heard(Game().KeyDown(Now(), {key, autoRepeat, focus}).outcomes);
  // Taken or kept by the speed bar, an arrow or Space never scrolls the page.
  return focus == KeyboardFocus::GameArea || focus == KeyboardFocus::SpeedBar ? KeyAnswer::Kept
                                                                              : KeyAnswer::Ignored;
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

// The game's numbers, for the page's tests, once the ticks due by now have run.
val State() {
  RunningGame& game = Game();
  game.RunDueTicks(Now());
  const GameState& variables = game.Variables();
  const ClientAreaView area = game.ClientArea();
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

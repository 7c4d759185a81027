// The scene's conversion into the page's report. The game reads the page's clock itself
// (emscripten_get_now(), which is performance.now(), in milliseconds): each display frame runs the
// ticks that fell due since the last one, and shows the game's scene as a plain JavaScript object
// (value_object, report.h) of what changed, whose overlay comes as the device pixels to invert, in
// one view of the module's memory; the script keeps nothing of the game but what the last reports
// said. A message box goes to the page with the next report.

#include "web/report.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "controls/text_place.h"
#include "presentation/presentation.h"
#include "running/running_game.h"
#include "web/css_color.h"
#include "web/page.h"
#include "window/changes.h"
#include "window/client_area.h"
#include "window/drawn.h"
#include "window/game_texts.h"
#include "window/menu_bar.h"

namespace krokvall::web {

namespace {

// The page's own shades of the system's colours.
constexpr ctl::Color kPageButtonFace = ctl::Color::Rgb(0xef, 0xef, 0xef);
constexpr ctl::Color kPageButtonShadow = ctl::Color::Rgb(0x9f, 0x9f, 0x9f);

// "#rrggbb", the system's colours in the page's shades.
std::string CssColor(ctl::Color color) {
  return HexColor(Game().Shown(color));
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

// The page lays its window out in the client area's pixels, and scales it as one.
constexpr double kPageLayoutScale = 1;

// A rectangle in a group box's own CSS pixels, as a plain object.
val BoxOf(const ctl::Rect& rect) {
  val box = val::object();
  box.set("left", rect.left);
  box.set("top", rect.top);
  box.set("width", rect.width);
  box.set("height", rect.height);
  return box;
}

}  // namespace

// --- What the page may call, each bound by bindings.cpp -----------------------------------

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

}  // namespace krokvall::web

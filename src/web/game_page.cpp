// The game in a web page: the page's script forwards every window event to one handler of the
// game, through the functions below, and paints what the game reports changed. Each report is
// one JSON text; the script keeps nothing of the game but what the last reports said.
//
// Times come from the page's clock (performance.now(), milliseconds), on which the game runs:
// each display frame runs the ticks that fell due since the last one, and so does every input
// event before it reaches the game. A message box goes to the page with the next report.

#include <emscripten/emscripten.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "controls/text_place.h"
#include "running/running_game.h"
#include "web/json_writer.h"
#include "window/form1.h"
#include "window/menu_bar.h"

namespace krokvall::web {

namespace {

std::chrono::nanoseconds FromMilliseconds(double ms) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ms * 1e6)));
}

// "#rrggbb", or the name of one of the system's own colours, which the page's style sheet holds.
std::string CssColor(ctl::Color color) {
  if (color == ctl::Color::ButtonFace()) {
    return "buttonface";
  }
  if (color == ctl::Color::ButtonShadow()) {
    return "buttonshadow";
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string css = "#";
  for (const int part : {color.Red(), color.Green(), color.Blue()}) {
    css += kHex[static_cast<std::size_t>(part / 16)];
    css += kHex[static_cast<std::size_t>(part % 16)];
  }
  return css;
}

void WritePlace(JsonWriter& json, const ctl::Rect& place) {
  json.Field("left", place.left).Field("top", place.top);
  json.Field("width", place.width).Field("height", place.height);
}

void WriteFont(JsonWriter& json, const ctl::Font& font) {
  json.Field("font", font.name).Field("px", font.Pixels()).Field("bold", font.bold);
}

void WriteDrawn(JsonWriter& json, const Drawn& element) {
  json.Open('{');
  std::visit(
      [&](const auto* control) {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          json.Field("kind", "label").Field("caption", control->caption);
          WritePlace(json, control->place);
          json.Field("color", CssColor(control->foreColor));
          WriteFont(json, control->font);
        } else if constexpr (std::is_same_v<Control, ctl::Shape>) {
          json.Field("kind", "circle");
          WritePlace(json, control->place);
          json.Field("fill", CssColor(control->fillColor));
          json.Field("border", CssColor(control->borderColor));
          json.Field("solid", control->fillStyle == ctl::FillStyle::Solid);
          json.Field("invert", control->drawMode == ctl::DrawMode::Invert);
        } else {
          json.Field("kind", "line");
          json.Field("x1", control->x1).Field("y1", control->y1);
          json.Field("x2", control->x2).Field("y2", control->y2);
          json.Field("width", control->borderWidth);
          json.Field("color", CssColor(control->borderColor));
          json.Field("invert", control->drawMode == ctl::DrawMode::Invert);
        }
      },
      element);
  json.Close('}');
}

class GamePage {
 public:
  // The window's load event; the first report holds everything.
  const std::string& Load(double nowMs) {
    game_.Handle(FromMilliseconds(nowMs), [](Form1& form) { form.FormLoad(); });
    Report(nowMs, true);
    return json_.Text();
  }

  // A display frame: the ticks that fell due, then what they and the events since the last frame
  // changed; empty when nothing did.
  const std::string& Frame(double nowMs) {
    game_.RunDueTicks(FromMilliseconds(nowMs));
    Report(nowMs, false);
    return json_.Text();
  }

  // A window event: the ticks that fell due come first. While a message box is open it keeps
  // every input away from the window.
  template <typename Event>
  void Handle(double nowMs, Event&& event) {
    game_.Handle(FromMilliseconds(nowMs), std::forward<Event>(event));
  }

  void MessageAnswered() { game_.MessageAnswered(); }

  // The game's numbers, for the page's tests, once the ticks due by now have run.
  const std::string& State(double nowMs) {
    game_.RunDueTicks(FromMilliseconds(nowMs));
    json_.Clear();
    json_.Open('{');
    json_.Field("gameMode", Game().state.gameMode).Field("score", Game().state.score);
    json_.Field("ringFactor", Game().state.ringFactor).Field("distance", Game().state.distance);
    json_.Field("angle", Game().state.angle).Field("sectorIndex", Game().state.sectorIndex);
    json_.Field("stepX", Game().state.stepX).Field("stepY", Game().state.stepY);
    json_.Field("dartsOnBoard", static_cast<int>(Game().state.dartsOnBoard));
    json_.Field("aimX", Game().Line2.x1).Field("aimY", Game().Line1.y1);
    json_.Field("mouseX", Game().state.lastMouseX).Field("mouseY", Game().state.lastMouseY);
    json_.Field("interval", Game().Timer1.interval).Field("enabled", Game().Timer1.enabled);
    json_.Field("ticks", static_cast<double>(game_.Ticks()));
    json_.Key("darts").Open('[');
    Game().shpPil.ForEach([&](int, const ctl::Shape& dart) {
      json_.Open('{').Field("visible", dart.visible);
      WritePlace(json_, dart.place);
      json_.Close('}');
    });
    json_.Close(']');
    json_.Close('}');
    return json_.Text();
  }

 private:
  const Form1& Game() const { return game_.Game(); }

  void Report(double nowMs, bool everything) {
    const Changes changes = game_.TakeChanges(FromMilliseconds(nowMs));
    const std::optional<ctl::MessageBox> message = game_.TakeMessageToShow();
    json_.Clear();
    if (!everything && changes.Empty() && !message) {
      return;
    }
    json_.Open('{');
    if (everything || changes.formChanged) {
      json_.Field("caption", Game().caption).Field("backColor", CssColor(Game().backColor));
    }
    WriteDrawing(everything || changes.boardChanged, everything || !changes.dirtyAreas.empty());
    if (everything || !changes.frames.empty() || !changes.labels.empty() ||
        !changes.helpLabels.empty()) {
      WriteFrames();
    }
    if (everything || changes.scrollBarChanged) {
      WriteScrollBar();
    }
    if (everything || changes.menusChanged) {
      WriteMenus();
    }
    if (everything || changes.timerChanged) {
      json_.Key("timer").Open('{');
      json_.Field("enabled", Game().Timer1.enabled).Field("interval", Game().Timer1.interval);
      json_.Close('}');
    }
    if (!changes.outcomes.empty()) {
      json_.Key("outcomes").Open('[');
      for (const std::string& outcome : changes.outcomes) {
        json_.Value(outcome);
      }
      json_.Close(']');
    }
    if (message) {
      json_.Key("message").Open('{');
      json_.Field("title", message->title).Field("prompt", message->prompt);
      json_.Close('}');
    }
    if (changes.closed) {
      json_.Field("closed", true);
    }
    json_.Close('}');
  }

  // The board (the normally drawn elements below every shown inverted one) is sent only when it
  // changed, and the page keeps it in a cache; the elements above it come with every change.
  void WriteDrawing(bool boardChanged, bool overlayChanged) {
    const std::vector<Drawn> order = Game().DrawingOrder();
    const std::size_t boardEnd = BoardEnd(order);
    if (boardChanged) {
      board_.Invalidate();
    }
    if (board_.Stale(order, boardEnd)) {
      board_.Refreshed(order, boardEnd);
      json_.Key("board").Open('[');
      for (std::size_t i = 0; i < boardEnd; ++i) {
        if (IsShown(order[i])) {
          WriteDrawn(json_, order[i]);
        }
      }
      json_.Close(']');
      overlayChanged = true;
    }
    if (overlayChanged) {
      json_.Key("overlay").Open('[');
      for (std::size_t i = boardEnd; i < order.size(); ++i) {
        if (IsShown(order[i])) {
          WriteDrawn(json_, order[i]);
        }
      }
      json_.Close(']');
    }
  }

  void WriteLabel(int index, const ctl::Label& label) {
    json_.Open('{').Field("index", index).Field("caption", label.caption);
    WritePlace(json_, label.place);
    json_.Field("visible", label.visible).Field("color", CssColor(label.foreColor));
    WriteFont(json_, label.font);
    json_.Field("autoSize", label.autoSize).Field("wordWrap", label.wordWrap);
    json_.Close('}');
  }

  // Every frame with the labels inside it: a handful of short texts.
  void WriteFrames() {
    json_.Key("frames").Open('[');
    Game().Frame.ForEach([&](int index, const ctl::Frame& frame) {
      json_.Open('{').Field("index", index).Field("caption", frame.caption);
      WritePlace(json_, frame.place);
      json_.Field("visible", frame.visible);
      json_.Field("backColor", CssColor(frame.backColor));
      json_.Field("color", CssColor(frame.foreColor));
      WriteFont(json_, frame.font);
      json_.Key("labels").Open('[');
      if (index == kHelpPanel) {
        Game().lblHjälp.ForEach([&](int i, const ctl::Label& label) { WriteLabel(i, label); });
      } else if (Game().Label.Contains(index)) {
        WriteLabel(index, Game().Label(index));
      }
      json_.Close(']');
      json_.Close('}');
    });
    json_.Close(']');
  }

  void WriteScrollBar() {
    const ctl::ScrollBar& bar = Game().HScroll1;
    json_.Key("scrollBar").Open('{');
    WritePlace(json_, bar.place);
    json_.Field("visible", bar.visible).Field("min", bar.min).Field("max", bar.max);
    json_.Field("value", bar.value).Field("smallChange", bar.smallChange);
    json_.Field("largeChange", bar.largeChange);
    json_.Close('}');
  }

  void WriteMenuItem(std::string_view id, const ctl::MenuItem& item) {
    json_.Open('{').Field("id", id).Field("caption", item.caption);
    json_.Field("checked", item.checked).Field("enabled", item.enabled);
    json_.Field("visible", item.visible).Field("separator", item.IsSeparator());
    json_.Field("accessKey", item.AccessKey());
    json_.Close('}');
  }

  // The menu bar: each title with its items, in order.
  void WriteMenus() {
    json_.Key("menus").Open('[');
    const ctl::MenuItem* title = nullptr;
    for (const MenuEntry& entry : MenuBar()) {
      if (&entry.title(Game()) != title) {
        if (title != nullptr) {
          json_.Close(']').Close('}');
        }
        title = &entry.title(Game());
        json_.Open('{').Field("caption", title->caption).Key("items").Open('[');
      }
      WriteMenuItem(entry.id, entry.item(Game()));
    }
    json_.Close(']').Close('}');
    json_.Close(']');
  }

  RunningGame game_;
  BoardCache board_;  // what the page's cached board shows
  JsonWriter json_;
};

GamePage& Page() {
  static GamePage page;
  return page;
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

}  // namespace

}  // namespace krokvall::web

using krokvall::Form1;
using krokvall::web::Page;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* krokvall_load(double nowMs) {
  return Page().Load(nowMs).c_str();
}

EMSCRIPTEN_KEEPALIVE const char* krokvall_frame(double nowMs) {
  return Page().Frame(nowMs).c_str();
}

EMSCRIPTEN_KEEPALIVE void krokvall_pointer_move(double nowMs, float x, float y) {
  Page().Handle(nowMs, [&](Form1& form) { form.PointerMove(x, y); });
}

EMSCRIPTEN_KEEPALIVE void krokvall_click(double nowMs, float x, float y) {
  Page().Handle(nowMs, [&](Form1& form) { form.PointerClick(x, y); });
}

EMSCRIPTEN_KEEPALIVE void krokvall_double_click(double nowMs, float x, float y) {
  Page().Handle(nowMs, [&](Form1& form) { form.PointerDoubleClick(x, y); });
}

// Returns whether the game took the key, which then does nothing else in the page.
EMSCRIPTEN_KEEPALIVE bool krokvall_key_down(double nowMs, const char* key, bool autoRepeat,
                                            const char* focus) {
  const krokvall::KeyPress press{krokvall::web::KeyNamed(key), autoRepeat,
                                 krokvall::web::FocusNamed(focus)};
  bool taken = false;
  Page().Handle(nowMs, [&](Form1& form) { taken = form.KeyDown(press); });
  return taken;
}

EMSCRIPTEN_KEEPALIVE void krokvall_scroll_bar_moved(double nowMs, int value) {
  Page().Handle(nowMs, [&](Form1& form) { form.ScrollBarMoved(value); });
}

EMSCRIPTEN_KEEPALIVE void krokvall_menu(double nowMs, const char* id) {
  const std::string_view item(id);
  Page().Handle(nowMs, [&](Form1& form) { krokvall::web::RunMenu(form, item); });
}

EMSCRIPTEN_KEEPALIVE void krokvall_message_answered() {
  Page().MessageAnswered();
}

EMSCRIPTEN_KEEPALIVE const char* krokvall_state(double nowMs) {
  return Page().State(nowMs).c_str();
}

EMSCRIPTEN_KEEPALIVE float krokvall_text_baseline(float top, double ascent) {
  return krokvall::ctl::TextBaseline({0, top, 0, 0}, ascent);
}

}  // extern "C"

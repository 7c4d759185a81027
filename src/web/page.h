#pragma once

// What the page's files share: the page's one running game on the page's clock, the words of the
// darts thrown since the last frame, and each call that bindings.cpp binds for the page. Each call
// is defined in the file of its role: report.cpp (the load and the display frames, each scene as
// the page's report), input.cpp (the window's input) and test_numbers.cpp (the game's numbers for
// the page's tests).

#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "controls/controls.h"
#include "presentation/presentation.h"
#include "running/running_game.h"
#include "window/drawn.h"
#include "window/keys.h"

namespace krokvall::web {

// A font of the labels drawn on the window, and its ascent in the page's font, in pixels.
struct FontAscent {
  int px;
  bool bold;
  double ascent;
};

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

inline Page& ThePage() {
  static Page page;
  return page;
}

// The page's running game, whose window events each run the ticks that fell due first; while a
// message box is open it keeps every input away from the window.
inline RunningGame& Game() {
  return ThePage().game;
}

// Now, on the page's clock.
inline std::chrono::nanoseconds Now() {
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1e6)));
}

// A plain object of the given fields.
inline emscripten::val Object(
    std::initializer_list<std::pair<const char*, emscripten::val>> fields) {
  emscripten::val object = emscripten::val::object();
  for (const auto& [name, value] : fields) {
    object.set(name, value);
  }
  return object;
}

// --- report.cpp: the load and the display frames --------------------------------------------

struct Report;
Report Load(double scale, const emscripten::val& ascents);
void SetScale(double scale);
emscripten::val Frame();
emscripten::val LabelFonts();
emscripten::val GroupBoxEdges(float width, float height, int lineHeight, float captionAdvance);
// An element drawn on the window as a plain object, as the board's report gives it.
emscripten::val DrawnElement(const Drawn& element);

// --- input.cpp: the window's input ----------------------------------------------------------

// What the page does with a key once the game has had it.
enum class KeyAnswer {
  Ignored,     // not the game's: the browser does with it what it does
  Kept,        // the game's, or the speed bar's: it scrolls nothing
  ToTheBoard,  // it took the keyboard back to the game area, and does nothing else
};

void PointerMove(float x, float y);
void Click(float x, float y);
void PointerPress(int button, int clickCount, float x, float y);
void PointerRelease(int button, float x, float y);
KeyAnswer KeyDown(const std::string& name, bool autoRepeat, KeyboardFocus focus);
void ScrollBarMoved(int value);
void ChooseMenu(const std::string& id);
void MessageAnswered();

// --- test_numbers.cpp: the game's numbers, for the page's tests -----------------------------

emscripten::val State();
emscripten::val OverlayElements();

}  // namespace krokvall::web

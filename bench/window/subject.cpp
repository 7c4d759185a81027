/*
 * Turns a name into a window kind and a kind into a new window object the caller owns, and
 * measures a menu bar.
 */
#include "subject.h"

#include <QMenuBar>

#include "baseline_window.h"
#include "floor_window.h"
#include "game_window.h"

namespace krokvall::bench {

std::optional<WindowKind> ParseWindowKind(const std::string& name) {
  if (name == "game") {
    return WindowKind::Game;
  }
  if (name == "baseline") {
    return WindowKind::Baseline;
  }
  if (name == "floor") {
    return WindowKind::Floor;
  }
  // Matching is exact, so "Game" gives no kind.
  return std::nullopt;
}

std::unique_ptr<Subject> MakeSubject(WindowKind kind) {
  switch (kind) {
    case WindowKind::Game:
      return std::make_unique<GameWindow>();
    case WindowKind::Baseline:
      return std::make_unique<BaselineWindow>();
    case WindowKind::Floor:
      return std::make_unique<FloorWindow>();
  }
  return nullptr;
}

int MenuBarHeight(QWidget* parent) {
  // The bar lives on the stack and leaves its parent when it is destroyed on return.
  QMenuBar bar(parent);
  bar.addMenu("&Meny");
  return bar.sizeHint().height();
}

}  // namespace krokvall::bench

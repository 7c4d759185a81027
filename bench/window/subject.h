#pragma once

// The windows a measurement can run: the game's own window and two references beside it.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/form1.h"

namespace krokvall::bench {

enum class WindowKind {
  Game,      // the game's own window
  Baseline,  // the same game, repainted whole on every tick of a plain precise QTimer
  Floor,     // two bare moving lines: the least a window showing them can cost
};

std::optional<WindowKind> ParseWindowKind(const std::string& name);

// What a measurement needs of a window: the widget that takes the pointer and paints, its
// counters, and the game in it if it holds one.
class Subject {
 public:
  virtual ~Subject() = default;
  virtual QWidget* Window() = 0;
  // The widget that paints the client area; its points are points of the client area.
  virtual QWidget* Surface() = 0;
  virtual std::uint64_t Ticks() const = 0;
  virtual std::uint64_t Paints() const = 0;
  virtual std::uint64_t PaintedPixels() const = 0;
  // Called at the end of every paint of the surface.
  virtual void OnPainted(std::function<void()> callback) = 0;
  // Sets the lines moving at the given timer interval; in a game, starts round the clock.
  virtual void Start(int intervalMs) = 0;
  virtual int TimerIntervalMs() const = 0;
  // The game in the window, or null for a window without one.
  virtual const Form1* Form() const { return nullptr; }
};

std::unique_ptr<Subject> MakeSubject(WindowKind kind);

// The height of a menu bar like the game's, measured on a child that never shows: a menu bar of
// its own would be a window of its own. The references add it above their client area, so that
// every window measured has the game window's size.
int MenuBarHeight(QWidget* parent);

}  // namespace krokvall::bench

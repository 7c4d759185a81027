#pragma once

// Input as a player gives it, and hooks on the paints of the window measured.

#include <QEvent>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "subject.h"

namespace krokvall::bench {

// Quits once the event at hand is done: Qt closes every window when it is asked to quit, and a
// window closed inside its own paint could not flush that paint.
void Quit();

// A mouse event at a point of the surface, sent straight to it.
void SendMouse(QWidget* surface, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons);

// Moves the pointer over the board now and then, so that the crosshair does not only run up and
// down its diagonal.
class Steering {
 public:
  explicit Steering(Subject& subject);
  void Start() { timer_.start(); }

  // The pointer moves again to where it is. The game's window runs the ticks that are due before
  // any input, so afterwards its tick count is up to date to the moment.
  void Nudge();

 private:
  Subject& subject_;
  QTimer timer_;
  std::size_t next_ = 0;
};

// Runs an action once, at the end of the next paint.
class PaintHook {
 public:
  explicit PaintHook(Subject& subject);
  void AtNextPaint(std::function<void()> action) { action_ = std::move(action); }

 private:
  std::function<void()> action_;
};

// Shows the window and, after its first paint (not inside it), starts its game at `intervalMs`
// and the steering; `settled` runs `settleMs` later. The hook's next paint is taken for this.
void ShowAndStart(Subject& subject, PaintHook& hook, Steering& steering, int intervalMs,
                  int settleMs, std::function<void()> settled);

}  // namespace krokvall::bench

/*
 * Runs a game on a fixed-size widget and repaints the whole client area after each tick. The
 * timer, started by Start, calls the form's tick handler and then Repaint, which checks the board
 * cache before asking the canvas to paint. Pointer events go straight from the canvas to the form.
 */
#include "baseline_window.h"

#include <utility>

#include "qt/look.h"
#include "window/client_area.h"

namespace krokvall::bench {

BaselineWindow::BaselineWindow() : canvas_(new qt::Canvas(ClientAreaView(form_), &widget_)) {
  const int top = MenuBarHeight(&widget_);
  widget_.setFixedSize(kClientWidth, kClientHeight + top);
  widget_.setWindowTitle(qt::ToQString(form_.caption));
  canvas_->move(0, top);
  form_.FormLoad();
  Repaint();

  // No repaint here: whatever a move changes is shown by the next tick's Repaint, whereas a click
  // repaints at once.
  QObject::connect(canvas_, &qt::Canvas::PointerMoved, canvas_, [this](QPointF p) {
    form_.PointerMove(static_cast<float>(p.x()), static_cast<float>(p.y()));
  });
  QObject::connect(canvas_, &qt::Canvas::Clicked, canvas_, [this](QPointF p) {
    form_.PointerClick(static_cast<float>(p.x()), static_cast<float>(p.y()));
    Repaint();
  });
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, canvas_, [this] {
    form_.Timer1Tick();
    ++ticks_;
    Repaint();
  });
}

// As the game's canvas did before the frame step told it: the cache is stale once the number of
// shown elements in the board changed.
void BaselineWindow::Repaint() {
  // The canvas has to hear whether its cached board is stale before the update is requested.
  const std::vector<Drawn>& order = form_.DrawingOrder();
  const std::size_t boardEnd = BoardEnd(order);
  const bool redraw = board_.Stale(order, boardEnd);
  if (redraw) {
    board_.Refreshed(order, boardEnd);
  }
  canvas_->ShowBoard(redraw, boardEnd);
  canvas_->update();
}

void BaselineWindow::OnPainted(std::function<void()> callback) {
  QObject::connect(canvas_, &qt::Canvas::Painted, canvas_, std::move(callback));
}

void BaselineWindow::Start(int intervalMs) {
  form_.MnuNyttClick(kRoundTheClock);
  form_.ScrollBarMoved(intervalMs);
  Repaint();
  timer_.start(form_.Timer1.interval);
}

}  // namespace krokvall::bench

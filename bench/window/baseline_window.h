#pragma once

// The baseline: the design the game's window replaces. A plain widget the size of the game's
// window holds the same game and the game's own canvas; a precise QTimer runs one tick per
// timeout and repaints the whole client area after each. The two windows therefore differ in
// when and how much they paint, not in what a paint draws.

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "qt/canvas.h"
#include "running/running_game.h"
#include "subject.h"

namespace krokvall::bench {

class BaselineWindow : public Subject {
 public:
  BaselineWindow();

  QWidget* Window() override { return &widget_; }
  QWidget* Surface() override { return canvas_; }
  std::uint64_t Ticks() const override { return ticks_; }
  std::uint64_t Paints() const override { return canvas_->Paints(); }
  std::uint64_t PaintedPixels() const override { return canvas_->PaintedPixels(); }
  void OnPainted(std::function<void()> callback) override;
  // Straight into the game's handlers, with no menu or speed bar to go through.
  void Start(int intervalMs) override;
  // Repaints the whole client area, telling the canvas of the board as a frame step would.
  void Repaint();
  int TimerIntervalMs() const override { return form_.Timer1.interval; }
  const Form1* Form() const override { return &form_; }

 private:
  Form1 form_;
  QWidget widget_;
  qt::Canvas* canvas_;  // a child of widget_
  BoardCache board_;    // what the canvas's cached board shows
  QTimer timer_;
  std::uint64_t ticks_ = 0;
};

}  // namespace krokvall::bench

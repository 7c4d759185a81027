#pragma once

// The floor: the least a window can do to show what the game's window shows while it runs. A
// bare window of the game window's size, with no board and no panel, holds two 1-pixel lines,
// one across and one down. A precise timer moves each line one pixel per tick, bouncing between
// the limits of the game's aiming lines, and the window repaints only the strips the lines left
// and entered, at most once per display frame. The game's window cannot cost less than this.

#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "subject.h"

namespace krokvall::bench {

class FloorWidget : public QWidget {
 public:
  FloorWidget();

  void Start(int intervalMs);
  int IntervalMs() const { return intervalMs_; }
  std::uint64_t Ticks() const { return ticks_; }
  std::uint64_t Paints() const { return paints_; }
  std::uint64_t PaintedPixels() const { return pixels_; }
  std::vector<std::function<void()>> painted;  // called at the end of every paint

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The pointer only brings the ticks up to date, as it does in the game's window.
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // One coordinate of a line, moving one pixel per tick between the limits.
  struct Bouncing {
    int at = 0;
    int step = 1;
    void Move();
  };

  void RunDueTicks();
  void Wake();
  QRect Row(int y) const;
  QRect Column(int x) const;

  QElapsedTimer clock_;
  QTimer timer_;
  int intervalMs_ = 0;
  Bouncing row_;     // the line across
  Bouncing column_;  // the line down
  int shownRow_ = 0;
  int shownColumn_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t paints_ = 0;
  std::uint64_t pixels_ = 0;
};

class FloorWindow : public Subject {
 public:
  QWidget* Window() override { return &widget_; }
  QWidget* Surface() override { return &widget_; }
  std::uint64_t Ticks() const override { return widget_.Ticks(); }
  std::uint64_t Paints() const override { return widget_.Paints(); }
  std::uint64_t PaintedPixels() const override { return widget_.PaintedPixels(); }
  void OnPainted(std::function<void()> callback) override {
    widget_.painted.push_back(std::move(callback));
  }
  void Start(int intervalMs) override { widget_.Start(intervalMs); }
  int TimerIntervalMs() const override { return widget_.IntervalMs(); }

 private:
  FloorWidget widget_;
};

}  // namespace krokvall::bench

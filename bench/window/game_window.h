#pragma once

// The game's own window, driven as a player drives it.

#include "qt/main_window.h"
#include "subject.h"

namespace krokvall::bench {

class GameWindow : public Subject {
 public:
  QWidget* Window() override { return &window_; }
  QWidget* Surface() override { return window_.ClientArea(); }
  std::uint64_t Ticks() const override { return window_.Ticks(); }
  std::uint64_t Paints() const override { return window_.ClientArea()->Paints(); }
  std::uint64_t PaintedPixels() const override { return window_.ClientArea()->PaintedPixels(); }
  void OnPainted(std::function<void()> callback) override;
  // Through the menu item and the speed bar, like the player.
  void Start(int intervalMs) override;
  int TimerIntervalMs() const override { return window_.Game().Form().Timer1.interval; }
  const Form1* Form() const override { return &window_.Game().Form(); }

 private:
  qt::MainWindow window_;
};

}  // namespace krokvall::bench

#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "qt/accessibility.h"
#include "qt/canvas.h"
#include "running/running_game.h"

namespace krokvall::qt {

// The game's window in Qt. It holds the running game, realises its controls as widgets, forwards
// every window event to one handler of the game and then shows what the game reports changed.
//
// The game runs on a steady clock: each wake-up runs the ticks that fell due, and so does every
// input event before it reaches the game, so a click always meets the crosshair where the timer
// has put it by then. While the interval is shorter than a display frame the window wakes once a
// frame. What the ticks change is repainted at most once a frame; what an input event changes (a
// dart, a new game) is repainted at once. A message box opens, modal, once the event that asked
// for it is over.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow();

  const RunningGame& Game() const { return game_; }
  Canvas* ClientArea() const { return canvas_; }
  QGroupBox* FrameWidget(int index) const { return frames_.at(index); }
  QLabel* LabelWidget(int index) const { return labels_.at(index); }
  QScrollBar* ScrollBarWidget() const { return scrollBar_; }
  const Announcer& ThrowAnnouncer() const { return *announcer_; }
  // The menu title, item or separator that shows `item`, one of the game's menu controls.
  QAction* MenuAction(const ctl::MenuItem& item) const { return menuActions_.at(&item); }

  std::uint64_t Ticks() const { return game_.Ticks(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs one window event of the game, `event(game, now)`, between two frame steps: the ticks
  // that are due and what they changed shown first, and what the event changed painted at once.
  template <typename Event>
  void Handle(Event&& event);
  enum class PaintWhen { NextFrame, Now };

  // Runs the game's frame step at `now` and shows what it returns, the box it opens included;
  // each dart thrown of `outcomes`, those of the event just handled, is heard before the box.
  void ShowFrame(std::chrono::nanoseconds now, PaintWhen when = PaintWhen::NextFrame,
                 const Outcomes& outcomes = {});
  void ShowMessage(const ctl::MessageBox& message);
  static void MakeRoomForTitle(QMessageBox& box);
  void Wake();
  void ArmWake();
  void RequestPaint(const QRegion& region, PaintWhen when);
  void FlushPaint();
  std::chrono::nanoseconds Now() const;

  void BuildWidgets();
  void BuildMenus();
  void ApplyFrame(int index);
  void ApplyLabel(QLabel* widget, const ctl::Label& label);
  void ApplyScrollBar();
  void ApplyMenus();
  void ApplyAll();

  RunningGame game_;
  Canvas* canvas_ = nullptr;
  std::map<int, QGroupBox*> frames_;
  std::map<int, QLabel*> labels_;
  std::map<int, QLabel*> helpLabels_;
  QScrollBar* scrollBar_ = nullptr;
  std::unique_ptr<Announcer> announcer_;
  std::map<const ctl::MenuItem*, QAction*> menuActions_;

  QElapsedTimer clock_;
  QTimer wakeTimer_;
  std::chrono::nanoseconds lastPaint_{-std::chrono::seconds(1)};
  QRegion pendingPaint_;
};

}  // namespace krokvall::qt

#pragma once

#include <QLabel>
#include <QScrollBar>
#include <deque>

#include "running/running_game.h"

namespace krokvall::qt {

// What assistive technology is told of the window beyond Qt's own account of its widgets:
// - the board numbers, which the client area draws itself, as labels of their own, each named by
//   its number and placed where it is drawn;
// - a read-out by its own text, so that an empty one reads as empty (Qt would name it after the
//   frame that holds it);
// - the game area's keys, in its description;
// - what a throw came to, as a notification of its own for each throw;
// - the "Nä!" box as the alert it is.
// Installed once, before the window is built.
void InstallAccessibility();

// Marks a label as a read-out, named by its text alone.
void MarkAsReadOut(QLabel* label);

// Names the speed bar after its menu item and tells its value in words, as the game has them:
// the value as the milliseconds a line takes per pixel, in the bar's description (Qt gives AT-SPI
// no text of a value of its own). Called whenever the bar changes.
void DescribeSpeedBar(QScrollBar* bar, const RunningGame& game);

// Tells a screen reader what just happened, once, without moving the keyboard focus: each text
// a notification of its own, named by it, which AT-SPI reports as shown. A screen reader that
// comes to a notification late, after more throws, still reads that one's own words: the
// notifications of the last texts that the game keeps (presentation::kKeptAnnouncements) stay,
// hidden but for the latest, which holds the last text for a screen reader's review. They paint
// nothing.
class Announcer {
 public:
  explicit Announcer(QWidget* parent);

  void Announce(const QString& text);
  const QLabel* Notification() const { return notifications_.back(); }

 private:
  QLabel* NewNotification();

  QWidget* parent_;
  std::deque<QLabel*> notifications_;  // the oldest first, each a child of parent_
  bool used_ = false;                  // the latest has told a text
};

}  // namespace krokvall::qt

#pragma once

#include <QLabel>

namespace krokvall::qt {

// What assistive technology is told of the window beyond Qt's own account of its widgets:
// - the board numbers, which the client area draws itself, as labels of their own, each named by
//   its number and placed where it is drawn;
// - a read-out by its own text, so that an empty one reads as empty (Qt would name it after the
//   frame that holds it);
// - what a throw came to, as a notification that appears anew with each throw;
// - the "Nä!" box as the alert it is.
// Installed once, before the window is built.
void InstallAccessibility();

// Marks a label as a read-out, named by its text alone.
void MarkAsReadOut(QLabel* label);

// Tells a screen reader what just happened, once, without moving the keyboard focus: a
// notification named by the text, which AT-SPI reports as shown with each new text. It paints
// nothing, and holds the last text for a screen reader's review.
class Announcer {
 public:
  explicit Announcer(QWidget* parent);

  void Announce(const QString& text);
  const QLabel* Notification() const { return label_; }

 private:
  QLabel* label_;
};

}  // namespace krokvall::qt

#pragma once

#include <QLabel>

namespace krokvall::qt {

// What assistive technology is told of the window beyond Qt's own account of its widgets:
// - the board numbers, which the client area draws itself, as labels of their own, each named by
//   its number and placed where it is drawn;
// - a read-out by its own text, so that an empty one reads as empty (Qt would name it after the
//   frame that holds it).
// Installed once, before the window is built.
void InstallAccessibility();

// Marks a label as a read-out, named by its text alone.
void MarkAsReadOut(QLabel* label);

}  // namespace krokvall::qt

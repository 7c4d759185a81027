#pragma once

// How the game's control values look in Qt: colours, fonts, geometry and painting of the elements
// drawn directly on the window.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <optional>
#include <vector>

#include "window/drawn.h"

namespace krokvall::qt {

QColor ToQColor(ctl::Color color, const QPalette& palette);

// At the font's size in whole pixels (ctl::Font::Pixels).
QFont ToQFont(const ctl::Font& font);

// The game's own scale: its window laid out this many times its size in Qt's pixels, where Qt's
// factor alone would be below 1 (TakeScaleBelowOne), and 1 everywhere else. Set once, before the
// window is made.
void SetLayoutScale(double scale);
double LayoutScale();

// A place in the client area in the pixels of Qt's widgets, at LayoutScale.
QRectF ToWidgetRectF(const ctl::Rect& r);

// The font of a widget that shows a control: ToQFont at LayoutScale, in whole pixels, at least
// one.
QFont ToWidgetFont(const ctl::Font& font);

// A font of Qt's own (the menus') at LayoutScale.
QFont AtLayoutScale(QFont font);

// Lets the game's font name resolve to the freely licensed stand-in that fits its boxes.
void InstallFontSubstitutes();

inline QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

inline QRectF ToQRectF(const ctl::Rect& r) {
  return {r.left, r.top, r.width, r.height};
}

// Whole pixels that cover `r` and the pixels that antialiasing may touch around it, at this many
// device pixels to a pixel of the client area. At a fractional ratio the margin holds two device
// pixels more, for the rounding of the area to device pixels and of an inverted element onto them.
// The pixels an element inverts have no antialiased edge: at a whole ratio they need no margin.
enum class Edge { Antialiased, None };
QRect DirtyRect(const QRectF& r, qreal devicePixelRatio, Edge edge = Edge::Antialiased);

// Paints one drawn element, in its own colours or inverting what lies beneath it.
void PaintDrawn(QPainter& painter, const Drawn& element, const QPalette& palette);

// Paints one drawn element with a painter that draws in device pixels, `toDevice` mapping the
// client area onto them. An inverted shape or straight line covers whole device pixels, the same
// ones every time it is drawn at the same place, so drawing it again restores each of them at any
// scale; what else there is, is drawn as PaintDrawn draws it.
void PaintOnDevice(QPainter& painter, const Drawn& element, const QTransform& toDevice,
                   const QPalette& palette);

// Whether the element paints nothing (it is hidden) or paints only by inverting what lies beneath
// it. Inverting is its own undoing and the order of two inversions does not matter, so elements of
// this kind may be painted over one another in any order.
bool HiddenOrInverted(const Drawn& element);

// The whole device pixels that PaintOnDevice inverts for a shown inverted straight line, with
// `toDevice` mapping the client area onto them; nothing for any other element.
std::optional<QRect> InvertedLinePixels(const Drawn& element, const QTransform& toDevice);

}  // namespace krokvall::qt

#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "window/form1.h"

namespace krokvall::qt {

// The window's client area: paints the elements drawn directly on the window in their drawing
// order, and passes the pointer on. The board (the normally drawn elements below every inverted
// one) is painted once into a cache; each paint copies the cache and draws the aiming lines and
// dart markers over it.
class Canvas : public QWidget {
  Q_OBJECT

 public:
  Canvas(const Form1& form, QWidget* parent);

  // A normally drawn element or the window's colour changed: the cache is painted afresh.
  void InvalidateBoard() { boardValid_ = false; }

  std::uint64_t Paints() const { return paints_; }
  std::uint64_t PaintedPixels() const { return paintedPixels_; }

 signals:
  void PointerMoved(QPointF position);
  void Clicked(QPointF position);
  void DoubleClicked(QPointF position);
  void Painted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PaintBoard(const std::vector<Drawn>& order, std::size_t boardEnd);

  const Form1& form_;
  QPixmap board_;
  bool boardValid_ = false;
  std::size_t boardShown_ = 0;     // shown elements in the cache
  bool pressed_ = false;           // the left button went down over the client area
  bool afterDoubleClick_ = false;  // the next release ends a double click, not a click
  std::uint64_t paints_ = 0;
  std::uint64_t paintedPixels_ = 0;
};

}  // namespace krokvall::qt

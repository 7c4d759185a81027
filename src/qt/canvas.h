#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "presentation/presentation.h"
#include "qt/look.h"
#include "running/running_game.h"
#include "window/drawn.h"
#include "window/keys.h"

namespace krokvall::qt {

// Qt's raster engine hands a fill of 96 or more scan lines to its thread pool, and waking those
// threads costs far more than the few pixels of an aiming line. A painter's fills and copies of a
// strip therefore go band by band, each band at most this many rows and clipped to a plain
// rectangle.
inline constexpr int kBandRows = 64;

// The window's client area: paints the elements drawn directly on the window in their drawing
// order, and passes the pointer on. The board (the normally drawn elements below every inverted
// one) is painted once into a cache of device pixels; each paint copies the cache and draws the
// aiming lines and dart markers over it, on whole device pixels. While everything above the board
// inverts, the aiming lines invert the pixels just copied from the cache, in place, where the
// canvas paints straight into an image (the window's backing store), and are copied from an
// inverted copy of the cache elsewhere; either costs far less than a painter's inverting fill.
class Canvas : public QWidget {
  Q_OBJECT

 public:
  Canvas(ClientAreaView area, QWidget* parent);

  // Takes a key that went down in the client area or in the speed bar, which lets through the
  // keys it has no use for; returns whether the game took it.
  using KeyHandler = std::function<bool(const KeyPress&)>;
  void SetKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  const ClientAreaView& Area() const { return area_; }

  // What the game's frame step said of the board: whether the cache is to be painted afresh, and
  // where the board ends in the drawing order.
  void ShowBoard(bool redraw, std::size_t boardEnd) {
    boardDrawn_ = boardDrawn_ && !redraw;
    boardEnd_ = boardEnd;
  }

  // The pixels of the widget to repaint when a drawn element covering `area` changes: with
  // the edge that antialiasing may touch, or none for the exact pixels an element inverts.
  QRect RepaintArea(const ctl::Rect& area, Edge edge = Edge::Antialiased) const;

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
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PaintBoard(const std::vector<Drawn>& order, std::size_t boardEnd, const QTransform& toDevice,
                  const QTransform& widgetToDevice);
  // From the client area's pixels to the widget's, at the layout scale, and back.
  static QTransform ClientToWidget();
  static QPointF InClient(QPointF widget);
  // The device pixel that holds the client area's top left corner.
  static QPoint DeviceOrigin(const QTransform& toDevice);
  // Emits what a press or a release is to the window, where the event is.
  void EmitClick(presentation::Click click, const QMouseEvent* event);

  ClientAreaView area_;
  KeyHandler keyHandler_;
  QImage board_;                    // in device pixels, from DeviceOrigin
  std::vector<QRgb> boardColumns_;  // the board's pixels column by column, each from the top
  // The board with every colour inverted: what an inverted element over the bare board shows.
  QImage invertedBoard_;
  bool boardDrawn_ = false;  // the cache shows the board as the frame step last told of it
  std::size_t boardEnd_ = 0;
  QTransform boardMapping_;  // from the client area to the device pixels the cache was drawn for
  presentation::ClickReader clicks_;
  std::uint64_t paints_ = 0;
  std::uint64_t paintedPixels_ = 0;
};

}  // namespace krokvall::qt

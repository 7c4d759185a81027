#include "qt/canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "qt/look.h"

namespace krokvall::qt {

namespace {

// Qt's raster engine hands a fill of 96 or more scan lines to its thread pool, and waking those
// threads costs far more than the few pixels of an aiming line. A paint therefore goes band by
// band, each band at most this many rows and clipped to a plain rectangle.
constexpr int kBandRows = 64;

// How many of the first `end` elements are shown. Hidden elements paint nothing, so a hidden dart
// marker brought to the front (as every throw does) leaves the cached board as it is; any other
// change to the shown board elements is reported by the game and invalidates the cache.
std::size_t ShownCount(const std::vector<Drawn>& order, std::size_t end) {
  std::size_t shown = 0;
  for (std::size_t i = 0; i < end; ++i) {
    shown += std::visit([](const auto* control) { return control->visible ? 1u : 0u; }, order[i]);
  }
  return shown;
}

}  // namespace

Canvas::Canvas(const Form1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFixedSize(kClientWidth, kClientHeight);
}

void Canvas::PaintBoard(const std::vector<Drawn>& order, std::size_t boardEnd) {
  const qreal ratio = devicePixelRatioF();
  board_ = QPixmap(size() * ratio);
  board_.setDevicePixelRatio(ratio);
  board_.fill(ToQColor(form_.backColor, palette()));
  QPainter painter(&board_);
  for (std::size_t i = 0; i < boardEnd; ++i) {
    PaintDrawn(painter, order[i], palette());
  }
  boardValid_ = true;
  boardShown_ = ShownCount(order, boardEnd);
}

void Canvas::paintEvent(QPaintEvent* event) {
  const std::vector<Drawn> order = form_.DrawingOrder();
  const std::size_t boardEnd = BoardEnd(order);
  if (!boardValid_ || ShownCount(order, boardEnd) != boardShown_ ||
      board_.devicePixelRatio() != devicePixelRatioF()) {
    PaintBoard(order, boardEnd);
  }

  // Band by band, each clipped to a plain rectangle: see kBandRows.
  QPainter painter(this);
  const qreal ratio = board_.devicePixelRatio();
  for (const QRect& rect : event->region()) {
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
      const QRect band(rect.left(), top, rect.width(),
                       std::min(kBandRows, rect.bottom() + 1 - top));
      painter.setClipRect(band);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawPixmap(
          QRectF(band), board_,
          QRectF(band.x() * ratio, band.y() * ratio, band.width() * ratio, band.height() * ratio));
      for (std::size_t i = boardEnd; i < order.size(); ++i) {
        PaintDrawn(painter, order[i], palette());
      }
    }
  }

  ++paints_;
  for (const QRect& rect : event->region()) {
    paintedPixels_ +=
        static_cast<std::uint64_t>(rect.width()) * static_cast<std::uint64_t>(rect.height());
  }
  emit Painted();
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  emit PointerMoved(event->position());
}

// Only the left button throws. Qt reports a double click as press, release, double click,
// release: the first release is a click and the double click event a double click.
void Canvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
  }
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  if (pressed_ && !afterDoubleClick_) {
    emit Clicked(event->position());
  }
  pressed_ = false;
  afterDoubleClick_ = false;
}

void Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  pressed_ = true;
  afterDoubleClick_ = true;
  emit DoubleClicked(event->position());
}

}  // namespace krokvall::qt

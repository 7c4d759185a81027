#include "qt/canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "qt/look.h"

namespace krokvall::qt {

namespace {

bool IsInverted(const Drawn& element) {
  return std::visit(
      [](const auto* control) {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          return false;
        } else {
          return control->visible && control->drawMode == ctl::DrawMode::Invert;
        }
      },
      element);
}

// The elements up to the first shown inverted one: what the cache holds.
std::size_t BoardEnd(const std::vector<Drawn>& order) {
  std::size_t end = 0;
  while (end < order.size() && !IsInverted(order[end])) {
    ++end;
  }
  return end;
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
  boardEnd_ = boardEnd;
}

void Canvas::paintEvent(QPaintEvent* event) {
  const std::vector<Drawn> order = form_.DrawingOrder();
  const std::size_t boardEnd = BoardEnd(order);
  if (!boardValid_ || boardEnd != boardEnd_ || board_.devicePixelRatio() != devicePixelRatioF()) {
    PaintBoard(order, boardEnd);
  }

  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawPixmap(0, 0, board_);
  for (std::size_t i = boardEnd; i < order.size(); ++i) {
    PaintDrawn(painter, order[i], palette());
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

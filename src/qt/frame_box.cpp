#include "qt/frame_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "qt/look.h"

namespace krokvall::qt {

namespace {

constexpr int kCaptionIndent = 6;  // pixels from the frame's left edge to its caption
constexpr int kCaptionPadding = 2;

// Pixels of the client area in the widget's, at the layout scale.
int Scaled(int pixels) {
  return static_cast<int>(std::lround(pixels * LayoutScale()));
}

}  // namespace

FrameBox::FrameBox(QWidget* parent) : QGroupBox(parent) {
  setAutoFillBackground(true);
  // Frames keep the mouse over their own area: nothing reaches the window beneath them.
  setAttribute(Qt::WA_NoMousePropagation);
}

void FrameBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const QRect border = rect().adjusted(0, metrics.height() / 2, -1, -1);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(border.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(border.adjusted(1, 1, 0, 0));

  const QRect caption(Scaled(kCaptionIndent), 0,
                      metrics.horizontalAdvance(title()) + 2 * Scaled(kCaptionPadding),
                      metrics.height());
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace krokvall::qt

#include "qt/frame_box.h"

#include <QFontMetrics>
#include <QPainter>

#include "presentation/presentation.h"
#include "qt/look.h"

namespace krokvall::qt {

namespace {

// The pixels that a one-pixel pen's outline of `rect` covers are those of `rect` itself.
QRect Outline(const ctl::Rect& rect) {
  return ToQRectF(rect).toRect().adjusted(0, 0, -1, -1);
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
  const presentation::GroupBoxEdges edges = presentation::GroupBoxEdgesOf(
      {.width = static_cast<float>(width()),
       .height = static_cast<float>(height()),
       .lineHeight = metrics.height(),
       .captionAdvance = static_cast<float>(metrics.horizontalAdvance(title())),
       .scale = LayoutScale()});
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(Outline(edges.dark));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(Outline(edges.light));

  if (edges.captionGap.width > 0) {
    const QRect caption = ToQRectF(edges.captionGap).toRect();
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
  }
}

}  // namespace krokvall::qt

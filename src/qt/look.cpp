#include "qt/look.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/text_place.h"

namespace krokvall::qt {

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Laid out in its place as Qt lays out text, but moved up or down so that the first line's
// baseline, which Qt puts at the place's top plus the font's exact ascent, is the core's.
void PaintLabel(QPainter& painter, const ctl::Label& label, const QPalette& palette) {
  const QFont font = ToQFont(label.font);
  painter.setFont(font);
  painter.setPen(ToQColor(label.foreColor, palette));
  const int flags = Qt::AlignHCenter | Qt::AlignTop | (label.wordWrap ? Qt::TextWordWrap : 0);
  const qreal ascent = QFontMetricsF(font).ascent();
  QRectF place = ToQRectF(label.place);
  place.moveTop(ctl::TextBaseline(label.place, ascent) - ascent);
  painter.drawText(place, flags, ToQString(label.caption));
}

// A circle inscribed in the shape's place.
QRectF CircleRect(const ctl::Shape& shape) {
  const float d = std::min(shape.place.width, shape.place.height);
  return {shape.place.left + (shape.place.width - d) / 2,
          shape.place.top + (shape.place.height - d) / 2, d, d};
}

void PaintShape(QPainter& painter, const ctl::Shape& shape, const QPalette& palette) {
  const QRectF circle = CircleRect(shape);
  if (shape.drawMode == ctl::DrawMode::Invert) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(ToQColor(shape.borderColor, palette), 1));
  if (shape.fillStyle == ctl::FillStyle::Solid) {
    painter.setBrush(ToQColor(shape.fillColor, palette));
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  // The outline lies inside the place, its outer edge on the place's edge.
  painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A line of width w covers the w pixels that start at its coordinates.
void PaintLine(QPainter& painter, const ctl::Line& line, const QPalette& palette) {
  const auto width = static_cast<qreal>(line.borderWidth);
  if (line.drawMode == ctl::DrawMode::Invert) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    const qreal left = std::min(line.x1, line.x2);
    const qreal top = std::min(line.y1, line.y2);
    if (line.y1 == line.y2) {
      painter.fillRect(QRectF(left, top, std::abs(line.x2 - line.x1), width), Qt::white);
    } else if (line.x1 == line.x2) {
      painter.fillRect(QRectF(left, top, width, std::abs(line.y2 - line.y1)), Qt::white);
    } else {
      painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
    }
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(ToQColor(line.borderColor, palette), width, Qt::SolidLine, Qt::FlatCap));
  const qreal offset = width / 2;
  painter.drawLine(QLineF(line.x1 + offset, line.y1 + offset, line.x2 + offset, line.y2 + offset));
}

// The whole device pixels whose centres lie in `r`, given in device pixels; at least one each
// way, so that a line thinner than a device pixel still shows.
QRect WholeDevicePixels(const QRectF& r) {
  const auto left = static_cast<int>(std::lround(r.left()));
  const auto top = static_cast<int>(std::lround(r.top()));
  const int right = std::max(left + 1, static_cast<int>(std::lround(r.right())));
  const int bottom = std::max(top + 1, static_cast<int>(std::lround(r.bottom())));
  return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

// What an inverted element covers in the client area: a circle's square, or a straight line's
// pixels; nothing for a slanted line.
std::optional<QRectF> InvertedArea(const Drawn& element) {
  return std::visit(
      [](const auto* control) -> std::optional<QRectF> {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<Control, ctl::Shape>) {
          if (control->drawMode != ctl::DrawMode::Invert) {
            return std::nullopt;
          }
          return CircleRect(*control);
        } else {
          const ctl::Line& line = *control;
          if (line.drawMode != ctl::DrawMode::Invert ||
              (line.x1 != line.x2 && line.y1 != line.y2)) {
            return std::nullopt;
          }
          const auto width = static_cast<qreal>(line.borderWidth);
          const qreal left = std::min(line.x1, line.x2);
          const qreal top = std::min(line.y1, line.y2);
          return line.y1 == line.y2 ? QRectF(left, top, std::abs(line.x2 - line.x1), width)
                                    : QRectF(left, top, width, std::abs(line.y2 - line.y1));
        }
      },
      element);
}

}  // namespace

QColor ToQColor(ctl::Color color, const QPalette& palette) {
  if (color == ctl::Color::ButtonFace()) {
    return palette.color(QPalette::Button);
  }
  if (color == ctl::Color::ButtonShadow()) {
    return palette.color(QPalette::Dark);
  }
  return {color.Red(), color.Green(), color.Blue()};
}

QFont ToQFont(const ctl::Font& font) {
  QFont qfont(ToQString(font.name));
  qfont.setPixelSize(static_cast<int>(std::lround(font.points * kPixelsPerPoint)));
  qfont.setBold(font.bold);
  return qfont;
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

QRect DirtyRect(const QRectF& r, qreal devicePixelRatio) {
  constexpr double kRoundingDevicePixels = 2;
  const int margin =
      devicePixelRatio == std::floor(devicePixelRatio)
          ? 1
          : 1 + static_cast<int>(std::ceil(kRoundingDevicePixels / devicePixelRatio));
  return r.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void PaintDrawn(QPainter& painter, const Drawn& element, const QPalette& palette) {
  std::visit(
      [&](const auto* control) {
        if (!control->visible) {
          return;
        }
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          PaintLabel(painter, *control, palette);
        } else if constexpr (std::is_same_v<Control, ctl::Shape>) {
          PaintShape(painter, *control, palette);
        } else {
          PaintLine(painter, *control, palette);
        }
      },
      element);
}

void PaintOnDevice(QPainter& painter, const Drawn& element, const QTransform& toDevice,
                   const QPalette& palette) {
  const bool visible = std::visit([](const auto* control) { return control->visible; }, element);
  if (!visible) {
    return;
  }
  const std::optional<QRectF> area = InvertedArea(element);
  if (!area) {
    painter.save();
    painter.setWorldTransform(toDevice, true);
    PaintDrawn(painter, element, palette);
    painter.restore();
    return;
  }
  const QRect pixels = WholeDevicePixels(toDevice.mapRect(*area));
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  if (std::holds_alternative<const ctl::Shape*>(element)) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(pixels);
  } else {
    painter.fillRect(pixels, Qt::white);
  }
}

bool PaintsInverted(const Drawn& element) {
  return std::visit(
      [](const auto* control) {
        using Control = std::remove_cvref_t<decltype(*control)>;
        if constexpr (std::is_same_v<Control, ctl::Label>) {
          return !control->visible;
        } else {
          return !control->visible || control->drawMode == ctl::DrawMode::Invert;
        }
      },
      element);
}

std::optional<QRect> InvertedLinePixels(const Drawn& element, const QTransform& toDevice) {
  const auto* const* line = std::get_if<const ctl::Line*>(&element);
  if (line == nullptr || !(*line)->visible) {
    return std::nullopt;
  }
  const std::optional<QRectF> area = InvertedArea(element);
  if (!area) {
    return std::nullopt;
  }
  return WholeDevicePixels(toDevice.mapRect(*area));
}

}  // namespace krokvall::qt

/*
 * Turns the game's colours, fonts and places into Qt's and paints the elements drawn directly on
 * the window. PaintOnDevice first asks AddInvertedPixels for whole device pixels to invert;
 * without them it maps the painter and goes through PaintDrawn to the Paint overload for the
 * element's type. The two paths differ because only whole pixels can be inverted back exactly. The
 * widget conversions share one layout scale, which has to be set before they are used, while the
 * painting functions take their scale from the caller's transform.
 */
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

// Laid out in its place as Qt lays out text, but moved up or down so that the first line's
// baseline, which Qt puts at the place's top plus the font's exact ascent, is the core's.
void Paint(QPainter& painter, const ctl::Label& label, const SystemShades& shades) {
  const QFont font = ToQFont(label.font);
  painter.setFont(font);
  painter.setPen(ToQColor(label.foreColor, shades));
  const int flags = Qt::AlignHCenter | Qt::AlignTop | (label.wordWrap ? Qt::TextWordWrap : 0);
  const qreal ascent = QFontMetricsF(font).ascent();
  QRectF place = ToQRectF(label.place);
  place.moveTop(ctl::TextBaseline(label.place, ascent) - ascent);
  painter.drawText(place, flags, ToQString(label.caption));
}

void Paint(QPainter& painter, const ctl::Shape& shape, const SystemShades& shades) {
  const QRectF circle = ToQRectF(CircleSquare(shape));
  if (shape.drawMode == ctl::DrawMode::Invert) {
    // A half-covered edge pixel would blend to mid grey, and a second drawing could not bring it
    // back.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Difference with white turns each channel c into 255 - c: 200 becomes 55, and the next
    // drawing makes it 200 again.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    return;
  }
  // Hint and mode are set anew because the painter may still hold those of an inverted element
  // drawn before.
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(ToQColor(shape.borderColor, shades), 1));
  if (shape.fillStyle == ctl::FillStyle::Solid) {
    painter.setBrush(ToQColor(shape.fillColor, shades));
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  // The outline lies inside the place, its outer edge on the place's edge.
  painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

// A line of width w covers the w pixels that start at its coordinates.
void Paint(QPainter& painter, const ctl::Line& line, const SystemShades& shades) {
  const auto width = static_cast<qreal>(line.borderWidth);
  if (line.drawMode == ctl::DrawMode::Invert) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    if (const std::optional<ctl::Rect> straight = InvertedArea(&line)) {
      painter.fillRect(ToQRectF(*straight), Qt::white);
    } else {
      painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
    }
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(ToQColor(line.borderColor, shades), width, Qt::SolidLine, Qt::FlatCap));
  // Qt centres a pen on its line: at x = 10 with width 3 the centre moves to 11.5, so a vertical
  // line covers 10 to 13.
  const qreal offset = width / 2;
  painter.drawLine(QLineF(line.x1 + offset, line.y1 + offset, line.x2 + offset, line.y2 + offset));
}

}  // namespace

SystemShades ShadesOf(const QPalette& palette) {
  const auto shade = [&](QPalette::ColorRole role) {
    const QColor colour = palette.color(role);
    return ctl::Color::Rgb(colour.red(), colour.green(), colour.blue());
  };
  return {.buttonFace = shade(QPalette::Button), .buttonShadow = shade(QPalette::Dark)};
}

QColor ToQColor(ctl::Color color, const SystemShades& shades) {
  const ctl::Color shown = Resolved(color, shades);
  return {shown.Red(), shown.Green(), shown.Blue()};
}

QColor ToQColor(ctl::Color color, const QPalette& palette) {
  return ToQColor(color, ShadesOf(palette));
}

QFont ToQFont(const ctl::Font& font) {
  QFont qfont(ToQString(font.name));
  qfont.setPixelSize(font.Pixels());
  qfont.setBold(font.bold);
  return qfont;
}

namespace {
double layoutScale = 1;
}  // namespace

void SetLayoutScale(double scale) {
  layoutScale = scale;
}

double LayoutScale() {
  return layoutScale;
}

QRectF ToWidgetRectF(const ctl::Rect& r) {
  return {r.left * layoutScale, r.top * layoutScale, r.width * layoutScale, r.height * layoutScale};
}

QFont ToWidgetFont(const ctl::Font& font) {
  QFont qfont = ToQFont(font);
  if (layoutScale != 1) {
    // Scales the point size rather than the rounded pixel size, so rounding happens once; Qt
    // refuses a pixel size of 0, hence the minimum.
    qfont.setPixelSize(std::max(
        1, static_cast<int>(std::lround(font.points * ctl::kPixelsPerPoint * layoutScale))));
  }
  return qfont;
}

QFont AtLayoutScale(QFont font) {
  if (layoutScale == 1) {
    return font;
  }
  // A font sized in points reports a pixel size of -1, so the unit in use has to be scaled.
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * layoutScale))));
  } else {
    font.setPointSizeF(font.pointSizeF() * layoutScale);
  }
  return font;
}

void InstallFontSubstitutes() {
  QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
}

QRect DirtyRect(const QRectF& r, qreal devicePixelRatio, Edge edge) {
  constexpr double kRoundingDevicePixels = 2;
  const bool wholeRatio = devicePixelRatio == std::floor(devicePixelRatio);
  // An inverted element is painted on the whole device pixels whose centres it covers, at least
  // one each way: inside the whole pixels of `r` where `r` has a width and a height.
  const bool exact = edge == Edge::None && wholeRatio && r.width() > 0 && r.height() > 0;
  // At ratio 1.5 the margin is 1 + ceil(2 / 1.5) = 3; at ratio 2 it is 1, or 0 for an exact area.
  const int margin =
      exact        ? 0
      : wholeRatio ? 1
                   : 1 + static_cast<int>(std::ceil(kRoundingDevicePixels / devicePixelRatio));
  return r.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void PaintDrawn(QPainter& painter, const Drawn& element, const SystemShades& shades) {
  if (IsShown(element)) {
    std::visit([&](const auto* control) { Paint(painter, *control, shades); }, element);
  }
}

QPoint DeviceOrigin(const QTransform& toDevice) {
  // Floor, not a bare cast, keeps the remainder in MappingOf from 0 up to 1 for negative offsets
  // too: -0.25 gives origin -1 and remainder 0.75.
  return {static_cast<int>(std::floor(toDevice.dx())), static_cast<int>(std::floor(toDevice.dy()))};
}

DeviceMapping MappingOf(const QTransform& toDevice) {
  const QPoint origin = DeviceOrigin(toDevice);
  // One factor serves both directions, so the transform must scale evenly and neither rotate nor
  // shear.
  return {.scale = toDevice.m11(),
          .originX = toDevice.dx() - origin.x(),
          .originY = toDevice.dy() - origin.y()};
}

void PaintOnDevice(QPainter& painter, const Drawn& element, const QTransform& toDevice,
                   const SystemShades& shades) {
  if (!IsShown(element)) {
    return;
  }
  std::vector<DeviceRect> pixels;
  if (!AddInvertedPixels(element, MappingOf(toDevice), pixels)) {
    // Keeps the mapping and the element's pen, brush and mode from reaching what is painted next.
    painter.save();
    painter.setWorldTransform(toDevice, true);
    PaintDrawn(painter, element, shades);
    painter.restore();
    return;
  }
  const QPoint origin = DeviceOrigin(toDevice);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  for (const DeviceRect& r : pixels) {
    // The rectangles are relative to the whole-pixel origin: with dx = 12.4, a left of 5 lands on
    // device pixel 17. No two may overlap, since a pixel inverted twice shows its old colour.
    painter.fillRect(QRect(r.left + origin.x(), r.top + origin.y(), r.width, r.height), Qt::white);
  }
}

}  // namespace krokvall::qt

#include "running/scene.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace krokvall {

namespace {

// The device pixel in which a coordinate of the client area begins, at the nearest edge.
int DeviceEdge(double client, double scale, double origin) {
  return static_cast<int>(std::lround(client * scale + origin));
}

// The whole device pixels of a straight line's rectangle `r`: from the nearest edge of its start
// to the nearest edge of its end, at least one device pixel each way.
DeviceRect LinePixels(const ctl::Rect& r, const DeviceMapping& m) {
  const int left = DeviceEdge(r.left, m.scale, m.originX);
  const int top = DeviceEdge(r.top, m.scale, m.originY);
  const int right = std::max(left + 1, DeviceEdge(r.left + r.width, m.scale, m.originX));
  const int bottom = std::max(top + 1, DeviceEdge(r.top + r.height, m.scale, m.originY));
  return {left, top, right - left, bottom - top};
}

// The device pixels whose centres lie inside the circle inscribed in `square`, row by row; a row
// of the same span as the row above it widens that row's rectangle.
void AddCirclePixels(const ctl::Rect& square, const DeviceMapping& m,
                     std::vector<DeviceRect>& pixels) {
  const double r = square.width / 2.0 * m.scale;
  const double cx = (square.left + square.width / 2.0) * m.scale + m.originX;
  const double cy = (square.top + square.height / 2.0) * m.scale + m.originY;
  const std::size_t first = pixels.size();
  const auto last = static_cast<int>(std::ceil(cy + r));
  for (auto y = static_cast<int>(std::floor(cy - r)); y < last; ++y) {
    const double dy = y + 0.5 - cy;
    if (std::abs(dy) >= r) {
      continue;
    }
    const double half = std::sqrt(r * r - dy * dy);
    const auto left = static_cast<int>(std::ceil(cx - half - 0.5));
    const auto right = static_cast<int>(std::floor(cx + half - 0.5));
    if (right < left) {
      continue;
    }
    const DeviceRect row{left, y, right - left + 1, 1};
    if (pixels.size() > first) {
      DeviceRect& above = pixels.back();
      if (above.left == row.left && above.width == row.width &&
          above.top + above.height == row.top) {
        ++above.height;
        continue;
      }
    }
    pixels.push_back(row);
  }
}

}  // namespace

bool AddInvertedPixels(const Drawn& element, const DeviceMapping& mapping,
                       std::vector<DeviceRect>& pixels) {
  if (!IsShown(element)) {
    return true;
  }
  const std::optional<ctl::Rect> area = InvertedArea(element);
  if (!area) {
    return false;
  }
  if (std::holds_alternative<const ctl::Shape*>(element)) {
    AddCirclePixels(*area, mapping, pixels);
  } else {
    pixels.push_back(LinePixels(*area, mapping));
  }
  return true;
}

Overlay OverlayOf(const std::vector<Drawn>& order, std::size_t boardEnd,
                  const DeviceMapping& mapping) {
  Overlay overlay;
  for (std::size_t i = boardEnd; i < order.size(); ++i) {
    if (!AddInvertedPixels(order[i], mapping, overlay.inverted)) {
      return {.exact = false, .inverted = {}};
    }
  }
  return overlay;
}

ctl::Color Resolved(ctl::Color color, const SystemShades& shades) {
  if (color == ctl::Color::ButtonFace()) {
    return shades.buttonFace;
  }
  if (color == ctl::Color::ButtonShadow()) {
    return shades.buttonShadow;
  }
  return color;
}

}  // namespace krokvall

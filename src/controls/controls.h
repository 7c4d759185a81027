#pragma once

// The window's controls as plain values. The game reads and writes their properties directly;
// each front end realises them. All positions and sizes are pixels of the window's client area
// (origin top left, y down), or of the frame that holds the control, held as 32-bit floats.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace krokvall::ctl {

// A colour as one number: red in the low byte, green in the middle, blue in the high byte, so
// Rgb(160, 192, 160) is 10535072. A value with the top bit set names one of the system's own
// colours instead, which a front end shows as its system has them (the desktop's palette, the
// page's own shades).
struct Color {
  std::uint32_t value = 0;

  static constexpr Color Rgb(int red, int green, int blue) {
    return {static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
            static_cast<std::uint32_t>(blue) << 16};
  }
  static constexpr Color ButtonFace() { return {0x8000000Fu}; }
  static constexpr Color ButtonShadow() { return {0x80000010u}; }

  constexpr bool IsSystem() const { return (value & 0x80000000u) != 0; }
  constexpr int Red() const { return static_cast<int>(value & 0xFFu); }
  constexpr int Green() const { return static_cast<int>(value >> 8 & 0xFFu); }
  constexpr int Blue() const { return static_cast<int>(value >> 16 & 0xFFu); }

  friend constexpr bool operator==(Color, Color) = default;
};

// Points are taken at 96 dots per inch, since the whole layout is in pixels.
inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

struct Font {
  std::string name = "MS Sans Serif";
  double points = 8.25;
  bool bold = false;

  // The size in whole pixels: 9.75 pt is 13 px, 12 pt 16 px, 13.5 pt 18 px and 18 pt 24 px.
  int Pixels() const { return static_cast<int>(std::lround(points * kPixelsPerPoint)); }

  friend bool operator==(const Font&, const Font&) = default;
};

// Normal draws a control in its own colours; Invert replaces every pixel the control covers by
// its inverse (255 minus each of red, green and blue), so drawing it twice restores the pixels.
enum class DrawMode { Normal, Invert };

enum class FillStyle { Solid, Transparent };

struct Rect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;

  constexpr bool Contains(float x, float y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A framed group box with a caption: an opaque child window that takes the mouse over its area.
struct Frame {
  std::string caption;
  Rect place;
  bool visible = true;
  Color backColor = Color::ButtonFace();
  Color foreColor = Color::Rgb(0, 0, 0);
  Font font;

  friend bool operator==(const Frame&, const Frame&) = default;
};

// A label with centred text and a transparent background. It lies either inside a frame (placed
// relative to it) or directly on the window, where it has a place in the drawing order.
struct Label {
  std::string caption;
  Rect place;
  bool visible = true;
  Color foreColor = Color::Rgb(0, 0, 0);
  Font font;
  bool autoSize = false;    // the width and height follow the caption; left and top stay
  bool wordWrap = false;    // the text breaks at spaces to fit the width
  std::int64_t zOrder = 0;  // place in the drawing order: larger is further to the front

  friend bool operator==(const Label&, const Label&) = default;
};

// A circle inscribed in its place.
struct Shape {
  Rect place;
  bool visible = true;
  Color fillColor = Color::Rgb(0, 0, 0);
  Color borderColor = Color::Rgb(0, 0, 0);
  FillStyle fillStyle = FillStyle::Transparent;
  DrawMode drawMode = DrawMode::Normal;
  std::int64_t zOrder = 0;  // place in the drawing order: larger is further to the front

  friend bool operator==(const Shape&, const Shape&) = default;
};

struct Line {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  bool visible = true;
  Color borderColor = Color::Rgb(0, 0, 0);
  int borderWidth = 1;
  DrawMode drawMode = DrawMode::Normal;
  std::int64_t zOrder = 0;  // place in the drawing order: larger is further to the front

  friend bool operator==(const Line&, const Line&) = default;
};

// A horizontal scroll bar. `min` is the value at the left end and `max` the value at the right
// end; `min` may be the larger of the two, and then the value grows towards the left.
struct ScrollBar {
  Rect place;
  bool visible = true;
  int min = 0;
  int max = 32767;
  int value = 0;
  int smallChange = 1;
  int largeChange = 1;

  friend bool operator==(const ScrollBar&, const ScrollBar&) = default;
};

struct Timer {
  bool enabled = false;
  int interval = 0;  // milliseconds between ticks

  friend bool operator==(const Timer&, const Timer&) = default;
};

// A menu title or item. "&" marks the access key; the caption "-" is a separator line.
struct MenuItem {
  std::string caption;
  bool checked = false;
  bool enabled = true;
  bool visible = true;

  bool IsSeparator() const { return caption == "-"; }
  // The character after the "&" (one UTF-8 sequence), or "" for a caption without one.
  std::string AccessKey() const {
    const std::size_t at = caption.find('&');
    if (at == std::string::npos || at + 1 >= caption.size()) {
      return {};
    }
    std::size_t end = at + 2;
    while (end < caption.size() && (static_cast<unsigned char>(caption[end]) & 0xC0u) == 0x80u) {
      ++end;
    }
    return caption.substr(at + 1, end - at - 1);
  }
  // The caption as shown, without its "&"; the access key is underlined at AccessKeyAt().
  std::string ShownCaption() const {
    std::string shown = caption;
    if (const std::size_t at = shown.find('&'); at != std::string::npos) {
      shown.erase(at, 1);
    }
    return shown;
  }
  // Where the access key starts in ShownCaption(), in bytes; npos for a caption without one.
  std::size_t AccessKeyAt() const {
    const std::size_t at = caption.find('&');
    return at == std::string::npos || at + 1 >= caption.size() ? std::string::npos : at;
  }
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// A modal message box with one OK button and no icon. The lines of the prompt are separated by a
// lone carriage return.
struct MessageBox {
  std::string prompt;
  std::string title;

  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

}  // namespace krokvall::ctl

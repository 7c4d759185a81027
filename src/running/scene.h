#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "controls/controls.h"
#include "window/changes.h"
#include "window/drawn.h"

namespace krokvall {

// A rectangle of whole device pixels: columns left .. left + width - 1, rows top .. top +
// height - 1.
struct DeviceRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// How a front end's screen holds the client area: `scale` device pixels to a pixel of the client
// area, and the client area's top left corner `originX`, `originY` device pixels into the device
// pixel from which the front end counts its device pixels (0 where the client area begins on a
// whole device pixel, as on the page; a fraction below 1 where a fractional scale puts it part way
// into one).
struct DeviceMapping {
  double scale = 1;
  double originX = 0;
  double originY = 0;
  friend bool operator==(const DeviceMapping&, const DeviceMapping&) = default;
};

// The device pixels that an inverted element inverts at `mapping`, added to `pixels`, and whether
// it inverts whole device pixels at all: a straight line covers the whole device pixels from the
// one its start lies in to the one its end lies in (the nearest edges), at least one each way, so
// that a line thinner than a device pixel still shows; a shape inverts the device pixels whose
// centres lie inside its circle, row by row, rows of the same span as one rectangle. A hidden
// element adds nothing and is whole; one drawn normally, or a slanted line, adds nothing and is
// not.
bool AddInvertedPixels(const Drawn& element, const DeviceMapping& mapping,
                       std::vector<DeviceRect>& pixels);

// What a front end shows above its cached board (the drawn elements from BoardEnd on).
struct Overlay {
  // Every shown element above the board inverts whole device pixels: the front end copies its
  // cached board and inverts each of `inverted`, in any order, as inverting is its own undoing;
  // two rectangles over one pixel leave it as the board shows it. Otherwise `inverted` is empty
  // and the front end paints the elements above the board one by one, in the drawing order,
  // inverting for an element the pixels AddInvertedPixels gives it.
  bool exact = true;
  std::vector<DeviceRect> inverted;
  friend bool operator==(const Overlay&, const Overlay&) = default;
};

// The overlay of the drawing order above `boardEnd` at `mapping`.
Overlay OverlayOf(const std::vector<Drawn>& order, std::size_t boardEnd,
                  const DeviceMapping& mapping);

// The shades in which a front end shows the system's colours (ctl::Color::ButtonFace() and
// ButtonShadow()), as its own controls show them.
struct SystemShades {
  ctl::Color buttonFace = ctl::Color::Rgb(0xf0, 0xf0, 0xf0);
  ctl::Color buttonShadow = ctl::Color::Rgb(0xa0, 0xa0, 0xa0);
  friend bool operator==(const SystemShades&, const SystemShades&) = default;
};

// A colour as shown: a system colour in the front end's shade, any other as it is.
ctl::Color Resolved(ctl::Color color, const SystemShades& shades);

// The whole of one display frame, as a front end shows it: what the ticks that fell due and the
// events since the last scene changed, the message box to open, the board that the front end
// caches (the drawn elements below boardEnd in the drawing order) and, when it changed, what lies
// above it in the front end's device pixels; and when the front end is to wake for the next.
struct Scene {
  using Duration = std::chrono::nanoseconds;

  int ticks = 0;                           // the ticks of Timer1 that fell due and ran
  Changes changes;                         // what they and the events before them changed
  std::optional<ctl::MessageBox> message;  // a box to open now, once
  // The cached board no longer shows what the board shows, and is to be drawn afresh; the next
  // scene takes it as drawn.
  bool redrawBoard = false;
  std::size_t boardEnd = 0;  // where the board ends in the drawing order (BoardEnd)
  // What lies above the board, at the front end's DeviceMapping: given when it differs from the
  // last scene's (or the board is drawn afresh, or the mapping changed), absent otherwise.
  std::optional<Overlay> overlay;
  // While Timer1 runs, when its next tick falls due: the front end wakes for a frame then, or
  // at its next display frame after that, whichever comes later.
  std::optional<Duration> wakeAt;
};

}  // namespace krokvall

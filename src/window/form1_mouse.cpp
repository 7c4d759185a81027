// Which pointer input reaches the window's own events: the frames, the labels and the scroll bar
// keep it over their own areas, and nothing outside the client area arrives.

#include "window/client_area.h"
#include "window/form1.h"

namespace krokvall {

bool Form1::WindowTakesMouseAt(float x, float y) const {
  if (!(x >= 0 && y >= 0 && x < kClientWidth && y < kClientHeight)) {
    return false;
  }
  bool covered = HScroll1.visible && HScroll1.place.Contains(x, y);
  Frame.ForEach([&](int, const ctl::Frame& frame) {
    covered = covered || (frame.visible && frame.place.Contains(x, y));
  });
  lblSiffra.ForEach([&](int, const ctl::Label& label) {
    covered = covered || (label.visible && label.place.Contains(x, y));
  });
  return !covered;
}

void Form1::PointerMove(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormMouseMove(x, y);
  }
}

void Form1::PointerClick(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormClick();
  }
}

void Form1::PointerDoubleClick(float x, float y) {
  if (WindowTakesMouseAt(x, y)) {
    FormDblClick();
  }
}

}  // namespace krokvall

#pragma once

#include "controls/controls.h"

namespace krokvall::ctl {

// The baseline of a label's first line of text, in the label's own pixels (of the client area,
// or of the frame that holds it): the place's top and the font's `ascent` (in pixels), each
// rounded to the nearest whole pixel, one below the other.
//
// Font engines place text that starts at a fraction of a pixel in their own ways: one adds the
// font's exact ascent to the top and rounds the sum, another rounds each. The board numbers have
// fractional tops, so every front end draws a label at this baseline and its text lands on the
// same rows everywhere; each number then also sits as far from the board's middle as its mirror
// image across it, as their places do.
float TextBaseline(const Rect& place, double ascent);

}  // namespace krokvall::ctl

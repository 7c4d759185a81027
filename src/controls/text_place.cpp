/*
 * Rounds top and ascent separately: 10.4 and 12.4 give 22, not 23.
 */
#include "controls/text_place.h"

#include <cmath>

namespace krokvall::ctl {

float TextBaseline(const Rect& place, double ascent) {
  return static_cast<float>(std::round(static_cast<double>(place.top)) + std::round(ascent));
}

}  // namespace krokvall::ctl

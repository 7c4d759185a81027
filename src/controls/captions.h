#pragma once

#include <string>
#include <string_view>

namespace krokvall::ctl {

// Reads a caption as a number. The whole caption must be a plain decimal number ("301", "-5",
// "2.5"); anything else is an error (std::invalid_argument).
double CaptionNumber(std::string_view caption);

// Writes a number as a caption: its plain decimal form, with no leading blank, no fractional part
// for whole numbers, and a minus sign only when it is negative ("301", "40", "0", "-12").
std::string NumberCaption(double number);

}  // namespace krokvall::ctl

#include "controls/captions.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <system_error>

namespace krokvall::ctl {

double CaptionNumber(std::string_view caption) {
  double number = 0;
  const char* const first = caption.data();
  const char* const last = first + caption.size();
  const auto [end, error] = std::from_chars(first, last, number, std::chars_format::fixed);
  if (caption.empty() || error != std::errc{} || end != last) {
    throw std::invalid_argument("caption is not a number: \"" + std::string(caption) + "\"");
  }
  return number;
}

std::string NumberCaption(double number) {
  // Adding 0.0 turns a negative zero into "0".
  const double value = number + 0.0;
  // Fixed notation: the shortest form would write 100000 as "1e+05", which is no plain decimal
  // text and does not read back. The buffer holds the longest fixed form of any double.
  std::array<char, 512> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc{}) {
    throw std::invalid_argument("number has no caption");
  }
  return {buffer.data(), end};
}

}  // namespace krokvall::ctl

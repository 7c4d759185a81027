#include "controls/captions.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

// The conversions use only what every standard library has: integer std::to_chars, printf's %e
// and strtod. Floating-point to_chars and from_chars are missing from some (the libc++ that
// compiles the game for the browser). printf and strtod follow the process's locale, which
// would read "2,5" and write a comma under a Swedish one, so the decimal point is handled here.

namespace krokvall::ctl {

namespace {

[[noreturn]] void NotANumber(std::string_view caption) {
  throw std::invalid_argument("caption is not a number: \"" + std::string(caption) + "\"");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) {
      return false;
    }
  }
  return true;
}

// "nan" with an optional "(chars)" of letters, digits and underscores, in any case.
bool IsNan(std::string_view text) {
  if (text.size() < 3 || !EqualsIgnoringCase(text.substr(0, 3), "nan")) {
    return false;
  }
  const std::string_view rest = text.substr(3);
  if (rest.empty()) {
    return true;
  }
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') {
    return false;
  }
  for (const char c : rest.substr(1, rest.size() - 2)) {
    if (!(IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) {
      return false;
    }
  }
  return true;
}

// Digits with at most one decimal point among or around them, and at least one digit: the
// fixed form, with no sign, blank, exponent or hexadecimal prefix.
bool IsFixedDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// strtod in the classic locale's terms: the text's decimal point is turned into the one of the
// process's locale, which strtod expects. strtod rounds correctly, tiny numbers included.
double ReadDecimal(std::string text) {
  const char point = *std::localeconv()->decimal_point;
  for (char& c : text) {
    if (c == '.') {
      c = point;
    }
  }
  return std::strtod(text.c_str(), nullptr);
}

// Reads a fixed decimal whatever the process's locale. A number too large for a double, or too
// small for anything but zero, has no value to read.
bool ReadFixedDecimal(std::string_view text, double& number) {
  number = ReadDecimal(std::string(text));
  if (std::isinf(number)) {
    return false;
  }
  const bool nonzeroDigit = text.find_first_of("123456789") != std::string_view::npos;
  return number != 0 || !nonzeroDigit;
}

// The shortest significant digits that read back as `value` (finite, above zero), and the
// decimal exponent of the first of them.
void ShortestDigits(double value, std::string& digits, int& exponent) {
  constexpr int kMaxPrecision = 17;  // digits after the first; 17 significant always suffice
  std::array<char, 64> buffer{};
  for (int precision = 0; precision < kMaxPrecision; ++precision) {
    std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, value);
    digits.clear();
    const char* p = buffer.data();
    for (; *p != 'e'; ++p) {
      if (IsDigit(*p)) {
        digits += *p;
      }
    }
    exponent = std::atoi(p + 1);
    const std::string scientific =
        digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
    if (ReadDecimal(scientific) == value) {
      return;
    }
  }
}

// Digits d1 d2 ... dn with the first at 10^exponent, in plain fixed notation.
std::string FixedFromDigits(const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  if (exponent + 1 >= count) {
    return digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
  }
  const auto whole = static_cast<std::size_t>(exponent + 1);
  return digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

double CaptionNumber(std::string_view caption) {
  const bool negative = !caption.empty() && caption.front() == '-';
  const std::string_view magnitude = negative ? caption.substr(1) : caption;
  double number = 0;
  if (EqualsIgnoringCase(magnitude, "inf") || EqualsIgnoringCase(magnitude, "infinity")) {
    number = HUGE_VAL;
  } else if (IsNan(magnitude)) {
    number = std::nan("");
  } else if (!IsFixedDecimal(magnitude) || !ReadFixedDecimal(magnitude, number)) {
    NotANumber(caption);
  }
  return negative ? -number : number;
}

std::string NumberCaption(double number) {
  // Adding 0.0 turns a negative zero into "0".
  const double value = number + 0.0;
  if (std::isnan(value)) {
    return std::signbit(value) ? "-nan" : "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  // Fixed notation: the shortest form would write 100000 as "1e+05", which is no plain decimal
  // text and does not read back. Whole numbers below 2^53 are their own shortest fixed form.
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  if (std::abs(value) < kExactWhole && std::trunc(value) == value) {
    std::array<char, 32> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<long long>(value));
    if (error != std::errc{}) {
      throw std::invalid_argument("number has no caption");
    }
    return {buffer.data(), end};
  }
  if (std::abs(value) >= kExactWhole) {
    // Every double this large is whole, and is written with all its digits, exactly.
    std::array<char, 512> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.0f", value);
    return {buffer.data(), static_cast<std::size_t>(length)};
  }
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::abs(value), digits, exponent);
  return (value < 0 ? "-" : "") + FixedFromDigits(digits, exponent);
}

}  // namespace krokvall::ctl

// The read-out labels are the game's storage: numbers are written into captions as plain decimal
// text and read back from them.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "controls/captions.h"

namespace krokvall::ctl {
namespace {

// Round numbers are where shortest or six-digit formatting would turn to an exponent, such as
// 1e+06. Negative zero must lose its sign.
TEST(Captions, numbersAreWrittenInPlainDecimalDigits) {
  const std::vector<std::pair<double, std::string>> written = {
      {301, "301"},
      {40, "40"},
      {0, "0"},
      {-0.0, "0"},
      {-12, "-12"},
      {261, "261"},
      {10000, "10000"},
      {100000, "100000"},
      {1000000, "1000000"},
      {2500000, "2500000"},
      {1e15, "1000000000000000"},
      {2.5, "2.5"},
  };
  for (const auto& [number, caption] : written) {
    EXPECT_EQ(NumberCaption(number), caption) << number;
  }
}

TEST(Captions, captionsAreReadAsTheNumbersTheyShow) {
  const std::vector<std::pair<std::string, double>> read = {
      {"301", 301}, {"0", 0}, {"-5", -5}, {"2.5", 2.5}, {"100000", 100000},
  };
  for (const auto& [caption, number] : read) {
    EXPECT_EQ(CaptionNumber(caption), number) << caption;
  }
}

// Nothing is skipped or cut off: a space on either side or trailing letters refuse the whole
// caption. The empty one matters because the last score's caption is empty after a new game or a
// collection, so it must be written before it is read.
TEST(Captions, onlyAWholeCaptionThatIsANumberCanBeRead) {
  for (const std::string caption : {"", "Hämta pilarna", "12a", " 5", "5 ", "1e+05"}) {
    EXPECT_THROW(CaptionNumber(caption), std::invalid_argument) << '"' << caption << '"';
  }
}

// Equality is exact because a double holds whole numbers of this size, at most 5e12, without
// rounding. number + 1 needs every digit, as in 1000000000001, and so exposes a caption cut to
// fewer.
TEST(Captions, everyWholeNumberWrittenReadsBack) {
  for (double number = 1; number <= 1e12; number *= 10) {
    for (const double n : {number, number + 1, -number, 5 * number}) {
      EXPECT_EQ(CaptionNumber(NumberCaption(n)), n) << NumberCaption(n);
    }
  }
}

}  // namespace
}  // namespace krokvall::ctl

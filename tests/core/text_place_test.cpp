// Where a label's text is drawn: the one rounding of its place and its font's ascent to whole
// pixels that the front ends share.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "controls/text_place.h"
#include "form_fixture.h"

namespace krokvall::ctl {
namespace {

struct Baseline {
  std::string name;
  float top;
  double ascent;
  float baseline;
};

using tests::PrintTo;

class TextBaselines : public ::testing::TestWithParam<Baseline> {};

TEST_P(TextBaselines, roundTheTopAndTheAscentEachToAWholePixel) {
  const Baseline& row = GetParam();
  EXPECT_EQ(TextBaseline({0, row.top, 19, 16}, row.ascent), row.baseline);
}

// The ascents are Liberation Sans at 13 px as one font engine gives it (exact) and another
// (rounded). Adding the exact ascent first would put the first two of these a pixel higher.
INSTANTIATE_TEST_SUITE_P(
    Labels, TextBaselines,
    ::testing::Values(Baseline{"numberEightsExactAscent", 184.64435F, 11.768, 197},
                      Baseline{"numberEightsRoundedAscent", 184.64435F, 12, 197},
                      Baseline{"numberTwelvesExactAscent", 99.35565F, 11.768, 111},
                      Baseline{"numberOnesExactAscent", 10.754201F, 11.768, 23},
                      Baseline{"wholeTop", 142, 11.768, 154},
                      Baseline{"halfPixelTopMovesDown", 2.5F, 12, 15},
                      Baseline{"smallAscentRoundsDown", 184.64435F, 11.4, 196},
                      Baseline{"insideAFrame", 17, 21.7, 39}),
    tests::RowName());

// The numbers' places mirror each other across the board's middle; the rows their text is drawn
// on must too, whatever the font's ascent, or the board looks lopsided by a pixel.
TEST_F(LoadedForm, eachBoardNumbersTextMirrorsItsPartnersAcrossTheMiddle) {
  for (const double ascent : {11.768, 12.0, 11.3, 17.6}) {
    for (int sector = 2; sector <= board::kSectors; ++sector) {
      const int partner = board::kSectors + 2 - sector;  // at the angle mirrored across 0
      const Label& number = form.lblSiffra(sector);
      const Label& mirrored = form.lblSiffra(partner);
      const double textTop = TextBaseline(number.place, ascent) - std::round(ascent);
      const double mirroredTop = TextBaseline(mirrored.place, ascent) - std::round(ascent);
      EXPECT_EQ(textTop + mirroredTop, 2 * board::kCentreY - number.place.height)
          << "sector " << sector << " at top " << number.place.top << ", sector " << partner
          << " at top " << mirrored.place.top << ", ascent " << ascent;
    }
  }
}

}  // namespace
}  // namespace krokvall::ctl

// The dartboard that the window builds while it loads: its colours, numbers, discs and wires,
// their drawing order, and the counters the set-up leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using ctl::Color;
using ctl::FillStyle;
using ctl::Rect;

using Board = LoadedForm;

// The board number of each sector 1..20, sector 1 at 0 degrees (right), counter-clockwise.
constexpr std::array<double, 21> kBoardNumbers = {0,  6, 13, 4, 18, 1, 20, 5, 12, 9, 14,
                                                  11, 8, 16, 7, 19, 3, 17, 2, 15, 10};

// Index 0 is compared too: it belongs to no sector and must hold 0.
TEST_F(Board, numberTableGivesEachSectorItsBoardNumber) {
  for (std::size_t i = 0; i <= 20; ++i) {
    EXPECT_EQ(form.State().boardNumbers[i], kBoardNumbers[i]) << "sector " << i;
  }
}

// The array has 21 labels for 20 sectors because index 0 is the template. It stays hidden with its
// own caption "00", and the shown labels must match its font.
TEST_F(Board, eachNumberIsShownWithoutALeadingZero) {
  EXPECT_EQ(IndicesOf(form.lblSiffra).size(), 21u);
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE("lblSiffra(" + std::to_string(i) + ")");
    const ctl::Label& number = form.lblSiffra(i);
    EXPECT_EQ(number.caption,
              std::to_string(static_cast<int>(kBoardNumbers[static_cast<std::size_t>(i)])));
    EXPECT_TRUE(number.visible);
    EXPECT_EQ(number.foreColor, kDarkGreen);
    EXPECT_EQ(number.font, form.lblSiffra(0).font);
    EXPECT_FLOAT_EQ(number.place.width, 19);
    EXPECT_FLOAT_EQ(number.place.height, 16);
  }
  EXPECT_FALSE(form.lblSiffra(0).visible);
  EXPECT_EQ(form.lblSiffra(0).caption, "00");
}

struct NumberPlace {
  int sector;
  float left;
  float top;
};

// A label's corner is the point 138 pixels from (150, 150) at its sector's angle, less half the
// label's 19 x 16 size. Sector 1 at 0 degrees gives 150 + 138 - 9.5 = 278.5 and 150 - 8 = 142.
// Sector 2 at 18 degrees gives 150 + 131.2458 - 9.5 = 271.7458.
TEST_F(Board, numbersAreCentred138PixelsOutOnTheirSector) {
  // 6 right of the centre, 13 next to it, 20 above, 11 left and 3 below.
  const std::vector<NumberPlace> places = {
      {1, 278.5f, 142}, {2, 271.7458f, 99.35565f}, {6, 140.5f, 4},
      {11, 2.5f, 142},  {16, 140.5f, 280},
  };
  for (const NumberPlace& row : places) {
    SCOPED_TRACE("sector " + std::to_string(row.sector));
    EXPECT_FLOAT_EQ(form.lblSiffra(row.sector).place.left, row.left);
    EXPECT_FLOAT_EQ(form.lblSiffra(row.sector).place.top, row.top);
  }
}

// The template is resized before FormLoad, because the load works out the places from its size.
// With 30 x 20 the halves to subtract are 15 and 10, so a fixed 9.5 and 8 in the load would fail
// here.
TEST(BoardWithAnotherTemplate, numbersStayCentredWhateverTheTemplateSize) {
  Form1 form;
  form.lblSiffra(0).place.width = 30;
  form.lblSiffra(0).place.height = 20;
  form.FormLoad();
  EXPECT_FLOAT_EQ(form.lblSiffra(1).place.left, 288 - 15);
  EXPECT_FLOAT_EQ(form.lblSiffra(1).place.top, 150 - 10);
  EXPECT_FLOAT_EQ(form.lblSiffra(6).place.left, 150 - 15);
  EXPECT_FLOAT_EQ(form.lblSiffra(6).place.top, 12 - 10);
}

TEST_F(Board, twentyWiresRunFromTheCentreToTheEdgeBetweenTheSectors) {
  EXPECT_EQ(IndicesOf(form.Line6).size(), 21u);
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE("Line6(" + std::to_string(k) + ")");
    const ctl::Line& wire = form.Line6(k);
    EXPECT_FLOAT_EQ(wire.x1, 150);
    EXPECT_FLOAT_EQ(wire.y1, 150);
    EXPECT_TRUE(wire.visible);
    EXPECT_EQ(wire.borderColor, kWireColour);
    // Counter-clockwise from the right, with y growing downwards.
    const double dx = wire.x2 - wire.x1;
    // The operands are swapped against dx because y grows downwards on the window, while the
    // angles count upwards from the right.
    const double dy = wire.y1 - wire.y2;
    double degrees = std::atan2(dy, dx) * 180 / 3.14159265358979;
    // atan2 gives -180 to 180 degrees, so the wires in the lower half come out negative. Wire 11
    // gives -171, which becomes 189 = 9 + 10 * 18.
    if (degrees < 0) {
      degrees += 360;
    }
    EXPECT_NEAR(degrees, 9 + (k - 1) * 18, 1e-4);
    EXPECT_NEAR(std::hypot(dx, dy), 125, 1e-4);
  }
  EXPECT_FALSE(form.Line6(0).visible);
}

struct WireEnd {
  int wire;
  float x;
  float y;
};

// Wire k ends 125 pixels out at 9 + (k - 1) * 18 degrees. Wire 1 at 9 degrees ends at 150 +
// 123.461 across and 150 - 19.554 down; wire 20 at 351 degrees is its mirror image below the
// centre.
TEST_F(Board, wiresEndWhereTheirAngleAndPiGiveThem) {
  const std::vector<WireEnd> ends = {
      {1, 273.46103f, 130.44569f}, {5, 169.55431f, 26.538958f}, {20, 273.46103f, 169.55431f}};
  for (const WireEnd& end : ends) {
    SCOPED_TRACE("Line6(" + std::to_string(end.wire) + ")");
    EXPECT_FLOAT_EQ(form.Line6(end.wire).x2, end.x);
    EXPECT_FLOAT_EQ(form.Line6(end.wire).y2, end.y);
  }
}

struct DiscRow {
  int index;
  float radius;
  Color fill;
};

TEST_F(Board, discsAreCentredOnTheBoard) {
  const std::vector<DiscRow> discs = {
      {1, 115, Color::Rgb(224, 208, 192)}, {2, 125, Color::Rgb(192, 176, 160)},
      {3, 75, Color::Rgb(192, 176, 160)},  {4, 67, Color::Rgb(224, 208, 192)},
      {5, 12, Color::Rgb(224, 208, 192)},  {6, 6, Color::Rgb(240, 176, 176)},
  };
  EXPECT_EQ(IndicesOf(form.Shape1).size(), 7u);
  for (const DiscRow& row : discs) {
    SCOPED_TRACE("Shape1(" + std::to_string(row.index) + ")");
    const ctl::Shape& disc = form.Shape1(row.index);
    // A disc's place is its bounding square: radius 115 gives the corner 150 - 115 = 35 and the
    // size 230.
    const float corner = 150 - row.radius;
    const float size = 2 * row.radius;
    EXPECT_EQ(disc.place, (Rect{corner, corner, size, size}));
    EXPECT_EQ(disc.fillColor, row.fill);
    EXPECT_EQ(disc.fillStyle, FillStyle::Solid);
    EXPECT_EQ(disc.borderColor, kWireColour);
    EXPECT_TRUE(disc.visible);
  }
  EXPECT_FALSE(form.Shape1(0).visible);
}

// The discs are solid, so a larger one must lie behind each smaller one or it would hide it: radii
// 125, 115, 75, 67, then 12 and 6. The wires start at the centre and come before the last two
// discs, which therefore cover their inner ends.
TEST_F(Board, isStackedFromTheDoubleRingToTheBull) {
  std::vector<std::string> expected = {"Shape1(2)", "Shape1(1)", "Shape1(3)", "Shape1(4)"};
  for (int k = 1; k <= 20; ++k) {
    expected.push_back("Line6(" + std::to_string(k) + ")");
  }
  expected.push_back("Shape1(5)");
  expected.push_back("Shape1(6)");

  const std::vector<std::string> all = DrawingOrderNames(form);
  std::vector<std::string> board;
  std::copy_if(all.begin(), all.end(), std::back_inserter(board), [](const std::string& name) {
    // Leaves out the templates with index 0. The opening bracket in the suffix matters: without it
    // Line6(10), Line6(20) and their like would be dropped as well.
    return (name.starts_with("Shape1(") || name.starts_with("Line6(")) && !name.ends_with("(0)");
  });
  EXPECT_EQ(board, expected);
  // Sent to the back: behind everything else drawn on the window, the numbers too.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], "Shape1(2)");
  EXPECT_EQ(all[1], "Shape1(1)");
}

TEST_F(Board, setUpLeavesItsCountersAtTheirEnds) {
  EXPECT_EQ(form.State().wireCount, 20);
  // 369 is 9 + 20 * 18, one step of 18 past the 351 degrees of the last wire. The end point below
  // is still that of wire 20.
  EXPECT_EQ(form.State().sectorIndex, 369);
  EXPECT_FLOAT_EQ(form.State().endX, 273.46103f);
  EXPECT_FLOAT_EQ(form.State().endY, 169.55431f);
}

TEST_F(Board, windowAndSidePanelTakeTheBoardColours) {
  EXPECT_EQ(form.backColor, kWindowColour);
  EXPECT_EQ(form.backColor.value, 10535072u);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE("index " + std::to_string(i));
    EXPECT_EQ(form.Frame(i).backColor, form.backColor);
    EXPECT_EQ(form.Frame(i).foreColor, form.lblSiffra(0).foreColor);
    EXPECT_EQ(form.Label(i).foreColor, form.lblSiffra(0).foreColor);
  }
}

// The colours are set before the load to values that the load would not produce itself, so that
// any write to this panel shows up.
TEST(BoardLoad, leavesTheHelpPanelAsItWas) {
  Form1 form;
  form.Frame(kHelpPanel).backColor = Color::Rgb(1, 2, 3);
  form.Frame(kHelpPanel).foreColor = Color::Rgb(4, 5, 6);
  form.FormLoad();
  EXPECT_EQ(form.Frame(kHelpPanel).backColor, Color::Rgb(1, 2, 3));
  EXPECT_EQ(form.Frame(kHelpPanel).foreColor, Color::Rgb(4, 5, 6));
}

}  // namespace
}  // namespace krokvall

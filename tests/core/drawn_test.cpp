// What the front ends draw by: the pixels an inverted element covers, whether an element is shown
// and how it draws, and a font's size in pixels.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form_fixture.h"
#include "window/form1.h"

namespace krokvall {
namespace {

using ctl::DrawMode;
using ctl::Rect;
using tests::PrintTo;

struct AreaRow {
  std::string name;
  // Points to one of the constants below. They stand at namespace scope so that the pointers stay
  // valid while the tests run.
  Drawn element;
  std::optional<Rect> area;
};

class InvertedAreas : public ::testing::TestWithParam<AreaRow> {};

TEST_P(InvertedAreas, coverTheCirclesSquareOrTheStraightLinesPixels) {
  EXPECT_EQ(InvertedArea(GetParam().element), GetParam().area);
}

const ctl::Line kAcross{.x1 = 305, .y1 = 40, .x2 = 0, .y2 = 40, .drawMode = DrawMode::Invert};
// The extra width goes to the right of x, so this line covers the columns 7 and 8.
const ctl::Line kDownTwoWide{
    .x1 = 7, .y1 = 0, .x2 = 7, .y2 = 319, .borderWidth = 2, .drawMode = DrawMode::Invert};
const ctl::Line kSlanted{.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 20, .drawMode = DrawMode::Invert};
const ctl::Line kHiddenAcross{
    .x1 = 0, .y1 = -1, .x2 = 305, .y2 = -1, .visible = false, .drawMode = DrawMode::Invert};
// Names no draw mode and so gets the default, Normal, as kNormalShape does.
const ctl::Line kNormalAcross{.x1 = 0, .y1 = 40, .x2 = 305, .y2 = 40};
// The circle takes the shorter side, 33, as its diameter and is centred in the longer one: its
// left edge is 116 + (81 - 33) / 2 = 140.
const ctl::Shape kWideShape{.place = {116, 180, 81, 33}, .drawMode = DrawMode::Invert};
const ctl::Shape kDart{.place = {146, 96, 8, 8}, .drawMode = DrawMode::Invert};
const ctl::Shape kNormalShape{.place = {146, 96, 8, 8}};
const ctl::Label kLabel = [] {
  ctl::Label label;
  label.caption = "20";
  label.place = {140, 10, 19, 16};
  return label;
}();

// A line's length leaves out its far end: 0 to 305 is 305 pixels, whichever end comes first. A
// hidden line still has an area, since visibility is asked separately through IsShown. Elements
// that don't invert have none, and neither does a slanted line, whose pixels fill no upright
// rectangle.
INSTANTIATE_TEST_SUITE_P(
    Elements, InvertedAreas,
    ::testing::Values(AreaRow{"LineAcrossDrawnRightToLeft", &kAcross, Rect{0, 40, 305, 1}},
                      AreaRow{"LineDownTwoPixelsWide", &kDownTwoWide, Rect{7, 0, 2, 319}},
                      AreaRow{"HiddenLine", &kHiddenAcross, Rect{0, -1, 305, 1}},
                      AreaRow{"SlantedLine", &kSlanted, std::nullopt},
                      AreaRow{"NormalLine", &kNormalAcross, std::nullopt},
                      AreaRow{"ShapeWiderThanTall", &kWideShape, Rect{140, 180, 33, 33}},
                      AreaRow{"DartMarker", &kDart, Rect{146, 96, 8, 8}},
                      AreaRow{"NormalShape", &kNormalShape, std::nullopt},
                      AreaRow{"Label", &kLabel, std::nullopt}),
    RowName());

TEST(DrawnElements, labelsDrawNormallyAndEachKindTellsWhetherItIsShown) {
  EXPECT_EQ(DrawModeOf(&kLabel), DrawMode::Normal);
  EXPECT_EQ(DrawModeOf(&kDart), DrawMode::Invert);
  EXPECT_EQ(DrawModeOf(&kNormalAcross), DrawMode::Normal);
  EXPECT_TRUE(IsShown(&kLabel));
  EXPECT_FALSE(IsShown(&kHiddenAcross));
  // FormLoad is not called here: the first dart marker and the first number label already exist in
  // a new window but are hidden. This gives IsShown a shape and a label to refuse, beside the
  // hidden line.
  const Form1 form;
  EXPECT_FALSE(IsShown(&form.shpPil(0)));
  EXPECT_FALSE(IsShown(&form.lblSiffra(0)));
}

struct PixelRow {
  std::string name;
  // Sizes can be fractions of a point, so this is a double while the pixels are whole.
  double points;
  int pixels;
};

class FontPixels : public ::testing::TestWithParam<PixelRow> {};

// The sizes the window's fonts come in, at 96 dots per inch.
TEST_P(FontPixels, areThePointsAt96DotsPerInchRounded) {
  // A point is 1/72 of an inch, so the size in pixels is points * 96 / 72. For 8.25 points that is
  // 11, for 13.5 points 18.
  EXPECT_EQ((ctl::Font{.points = GetParam().points}.Pixels()), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(TheWindowsSizes, FontPixels,
                         ::testing::Values(PixelRow{"Default", 8.25, 11},
                                           PixelRow{"BoardNumbers", 9.75, 13},
                                           PixelRow{"FrameCaptions", 12, 16},
                                           PixelRow{"ReadOuts", 13.5, 18},
                                           PixelRow{"PointsLeft", 18, 24}),
                         RowName());

}  // namespace
}  // namespace krokvall

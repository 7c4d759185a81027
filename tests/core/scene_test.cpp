// What the core hands a front end each display frame: the overlay as the device pixels to invert
// at the front end's scale, the system colours in its shades, the parts that did not change left
// out, and when to wake.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "form1_test_access.h"
#include "form_fixture.h"
#include "running/running_game.h"
#include "running/scene.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using ctl::DrawMode;
using std::chrono::milliseconds;
using tests::PrintTo;
using tests::RowName;

// The aiming lines as a tick leaves them, and a dart marker as a throw places it.
const ctl::Line kAcross{.x1 = 0, .y1 = 150, .x2 = 305, .y2 = 150, .drawMode = DrawMode::Invert};
const ctl::Line kAcrossBelow{
    .x1 = 0, .y1 = 151, .x2 = 305, .y2 = 151, .drawMode = DrawMode::Invert};
const ctl::Line kDown{.x1 = 7, .y1 = 0, .x2 = 7, .y2 = 305, .drawMode = DrawMode::Invert};
const ctl::Line kDownTwoWide{
    .x1 = 7, .y1 = 0, .x2 = 7, .y2 = 305, .borderWidth = 2, .drawMode = DrawMode::Invert};
const ctl::Shape kDart{.place = {100, 100, 8, 8}, .drawMode = DrawMode::Invert};
const ctl::Shape kWideDart{.place = {100, 100, 12, 8}, .drawMode = DrawMode::Invert};

// The device pixels each front end inverted for the element before the core gave them: the
// desktop and the page alike rounded a straight line's ends to the nearest device pixel edge, at
// least one device pixel each way, and the page inverted a marker's pixels whose centres lie
// inside its circle.
struct PixelsRow {
  std::string name;
  Drawn element;
  DeviceMapping mapping;
  std::vector<DeviceRect> pixels;
};

class InvertedPixels : public ::testing::TestWithParam<PixelsRow> {};

TEST_P(InvertedPixels, areTheWholeDevicePixelsTheHostsInvertedBefore) {
  std::vector<DeviceRect> pixels;
  EXPECT_TRUE(AddInvertedPixels(GetParam().element, GetParam().mapping, pixels));
  EXPECT_EQ(pixels, GetParam().pixels);
}

// The rows of the 8-pixel marker at (100, 100) at a scale of 1: 4, 6, 8, 8, 8, 8, 6 and 4 pixels
// wide, the four middle rows as one rectangle.
const std::vector<DeviceRect> kDartAtOne{
    {102, 100, 4, 1}, {101, 101, 6, 1}, {100, 102, 8, 4}, {101, 106, 6, 1}, {102, 107, 4, 1}};

INSTANTIATE_TEST_SUITE_P(
    Scales, InvertedPixels,
    ::testing::Values(
        PixelsRow{"acrossAtOne", &kAcross, {.scale = 1}, {{0, 150, 305, 1}}},
        PixelsRow{"acrossAtTwo", &kAcross, {.scale = 2}, {{0, 300, 610, 2}}},
        PixelsRow{"acrossAtThree", &kAcross, {.scale = 3}, {{0, 450, 915, 3}}},
        // At 1.5 a row of the client area is one or two device pixels high, by where it begins.
        PixelsRow{"acrossAtOneAndAHalf", &kAcross, {.scale = 1.5}, {{0, 225, 458, 2}}},
        PixelsRow{"acrossBelowAtOneAndAHalf", &kAcrossBelow, {.scale = 1.5}, {{0, 227, 458, 1}}},
        // At 0.5 two rows share a device pixel; each line still inverts one.
        PixelsRow{"acrossAtAHalf", &kAcross, {.scale = 0.5}, {{0, 75, 153, 1}}},
        PixelsRow{"acrossBelowAtAHalf", &kAcrossBelow, {.scale = 0.5}, {{0, 76, 153, 1}}},
        PixelsRow{"acrossAtTheSmallestScales", &kAcross, {.scale = 0.17}, {{0, 26, 52, 1}}},
        // The desktop's client area half a device pixel into one, at a fractional scale.
        PixelsRow{"acrossAtOneAndAHalfHalfwayIn",
                  &kAcross,
                  {.scale = 1.5, .originX = 0.5, .originY = 0.5},
                  {{1, 226, 457, 1}}},
        PixelsRow{"downAtOne", &kDown, {.scale = 1}, {{7, 0, 1, 305}}},
        PixelsRow{"downAtOneAndAHalf", &kDown, {.scale = 1.5}, {{11, 0, 1, 458}}},
        PixelsRow{"downTwoWideAtOneAndAHalf", &kDownTwoWide, {.scale = 1.5}, {{11, 0, 3, 458}}},
        PixelsRow{"dartAtOne", &kDart, {.scale = 1}, kDartAtOne},
        PixelsRow{"wideDartInscribesItsCircle",
                  &kWideDart,
                  {.scale = 1},
                  {{104, 100, 4, 1},
                   {103, 101, 6, 1},
                   {102, 102, 8, 4},
                   {103, 106, 6, 1},
                   {104, 107, 4, 1}}},
        PixelsRow{"dartAtTwo",
                  &kDart,
                  {.scale = 2},
                  {{205, 200, 6, 1},
                   {203, 201, 10, 1},
                   {202, 202, 12, 1},
                   {201, 203, 14, 2},
                   {200, 205, 16, 6},
                   {201, 211, 14, 2},
                   {202, 213, 12, 1},
                   {203, 214, 10, 1},
                   {205, 215, 6, 1}}},
        PixelsRow{"dartAtAHalf",
                  &kDart,
                  {.scale = 0.5},
                  {{51, 50, 2, 1}, {50, 51, 4, 2}, {51, 53, 2, 1}}}),
    RowName());

TEST(Overlay, isExactOnlyWhileEveryShownElementAboveTheBoardInvertsWholeDevicePixels) {
  const ctl::Line hiddenAcross{
      .x1 = 0, .y1 = -1, .x2 = 305, .y2 = -1, .visible = false, .drawMode = DrawMode::Invert};
  const ctl::Line slanted{.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 20, .drawMode = DrawMode::Invert};
  const ctl::Line wire{.x1 = 0, .y1 = 40, .x2 = 305, .y2 = 40};
  const DeviceMapping atOne{.scale = 1};

  const Overlay lines = OverlayOf({&kAcross, &hiddenAcross, &kDown}, 0, atOne);
  EXPECT_TRUE(lines.exact);
  EXPECT_EQ(lines.inverted, (std::vector<DeviceRect>{{0, 150, 305, 1}, {7, 0, 1, 305}}))
      << "in the drawing order, a hidden element adding none";
  EXPECT_EQ(OverlayOf({&wire, &kAcross}, 1, atOne).inverted,
            (std::vector<DeviceRect>{{0, 150, 305, 1}}))
      << "what lies below the board end is the board's";

  for (const Drawn& odd : {Drawn(&slanted), Drawn(&wire)}) {
    const Overlay overlay = OverlayOf({&kAcross, odd, &kDart}, 0, atOne);
    EXPECT_FALSE(overlay.exact);
    EXPECT_TRUE(overlay.inverted.empty()) << "the front end paints the elements one by one";
  }
}

struct ShadeRow {
  std::string name;
  ctl::Color color;
  ctl::Color desktop;  // in the shades of Qt's Fusion palette
  ctl::Color page;     // in the page's shades
};

class ShownColours : public ::testing::TestWithParam<ShadeRow> {};

const SystemShades kDesktopShades{.buttonFace = ctl::Color::Rgb(0xef, 0xef, 0xef),
                                  .buttonShadow = ctl::Color::Rgb(0x9f, 0x9f, 0x9f)};
const SystemShades kForcedShades{.buttonFace = ctl::Color::Rgb(0, 0, 0),
                                 .buttonShadow = ctl::Color::Rgb(0xff, 0xff, 0)};

TEST_P(ShownColours, areTheSystemColoursInTheFrontEndsShadesAndEveryOtherAsItIs) {
  RunningGame game;
  game.SetSystemShades(kDesktopShades);
  EXPECT_EQ(game.Shown(GetParam().color), GetParam().desktop);
  game.SetSystemShades(kForcedShades);
  EXPECT_EQ(game.Shown(GetParam().color), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(
    Shades, ShownColours,
    ::testing::Values(ShadeRow{"buttonFace", ctl::Color::ButtonFace(),
                               ctl::Color::Rgb(0xef, 0xef, 0xef), ctl::Color::Rgb(0, 0, 0)},
                      ShadeRow{"buttonShadow", ctl::Color::ButtonShadow(),
                               ctl::Color::Rgb(0x9f, 0x9f, 0x9f), ctl::Color::Rgb(0xff, 0xff, 0)},
                      ShadeRow{"theWindowsGreen", kWindowColour, kWindowColour, kWindowColour},
                      ShadeRow{"black", ctl::Color::Rgb(0, 0, 0), ctl::Color::Rgb(0, 0, 0),
                               ctl::Color::Rgb(0, 0, 0)}),
    RowName());

constexpr int kInterval = 25;  // ms, Timer1's interval as the window starts

// A loaded window whose first scene a front end has shown at `start`, at a scale of 2.
class Scenes : public ::testing::Test {
 protected:
  Scenes() {
    game.SetDeviceMapping({.scale = 2});
    game.Load(start);
    first = game.Step(start);
  }

  const milliseconds start{1000};
  RunningGame game;
  Scene first;
};

TEST_F(Scenes, giveTheOverlayOnlyWhenItChangedAndAgainAtANewScale) {
  ASSERT_TRUE(first.overlay) << "the first scene gives everything";
  EXPECT_TRUE(first.overlay->exact);
  EXPECT_FALSE(game.Step(start + milliseconds(500)).overlay) << "nothing moved";

  game.ChooseMenu(start + milliseconds(500), "mnuNytt(1)");
  game.Step(start + milliseconds(500));
  const Scene ticked = game.Step(start + milliseconds(500 + kInterval));
  ASSERT_EQ(ticked.ticks, 1);
  ASSERT_TRUE(ticked.overlay) << "the aiming lines moved";
  std::vector<DeviceRect> lines;
  for (const ctl::Line* line : {&game.Form().Line1, &game.Form().Line2}) {
    AddInvertedPixels(line, {.scale = 2}, lines);
  }
  EXPECT_EQ(ticked.overlay->inverted, lines) << "the two lines at a scale of 2, nothing else";

  game.SetDeviceMapping({.scale = 2});
  EXPECT_FALSE(game.Step(start + milliseconds(510)).overlay) << "the same scale told again";
  game.SetDeviceMapping({.scale = 3});
  const Scene rescaled = game.Step(start + milliseconds(511));
  ASSERT_TRUE(rescaled.overlay);
  EXPECT_EQ(rescaled.overlay->inverted.front().height, 3) << "a line a client pixel high";
}

TEST_F(Scenes, leaveOutWhatDidNotChange) {
  const Scene idle = game.Step(start + milliseconds(500));
  EXPECT_TRUE(idle.changes.Empty());
  EXPECT_FALSE(idle.overlay);
  EXPECT_FALSE(idle.redrawBoard);
  EXPECT_FALSE(idle.message);
  EXPECT_FALSE(idle.wakeAt);
}

TEST_F(Scenes, sayToWakeWhenTheNextTickFallsDueWhileTheTimerRuns) {
  EXPECT_FALSE(first.wakeAt) << "the timer is off";
  const milliseconds chosen = start + milliseconds(300);
  game.ChooseMenu(chosen, "mnuNytt(0)");
  EXPECT_EQ(game.Step(chosen).wakeAt, chosen + milliseconds(kInterval));
  // A frame late: two ticks ran, the next is due one interval after the second.
  EXPECT_EQ(game.Step(chosen + milliseconds(2 * kInterval + 5)).wakeAt,
            chosen + milliseconds(3 * kInterval));
  game.ChooseMenu(chosen + milliseconds(100), "mnuNivå");
  game.ScrollBarMoved(chosen + milliseconds(100), 10);
  EXPECT_EQ(game.Step(chosen + milliseconds(100)).wakeAt, chosen + milliseconds(110))
      << "the new interval from when its change was shown";
}

TEST_F(Scenes, askTheTickScheduleOnceForAnEventAndTheSceneAfterIt) {
  const milliseconds chosen = start + milliseconds(300);
  game.ChooseMenu(chosen, "mnuNytt(0)");
  game.Step(chosen);
  const std::uint64_t asked = game.ScheduleAsked();
  const milliseconds moved = chosen + milliseconds(2 * kInterval);
  game.PointerMove(moved, 20, 20);
  EXPECT_EQ(game.Step(moved).ticks, 0) << "the move ran the ticks due";
  EXPECT_EQ(game.Ticks(), 2u);
  EXPECT_EQ(game.ScheduleAsked(), asked + 1);
  game.Step(moved + milliseconds(1));
  EXPECT_EQ(game.ScheduleAsked(), asked + 2) << "a later moment asks again";
}

}  // namespace
}  // namespace krokvall

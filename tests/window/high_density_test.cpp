// The window on a screen with two device pixels to each pixel of the game (QT_SCALE_FACTOR=2):
// the board is drawn at the device's resolution, not enlarged from 433 x 307 pixels.

#include "open_window.h"

namespace krokvall::qt::window_tests {
namespace {

class HighDensity : public OpenWindow {
 protected:
  void SetUp() override {
    OpenWindow::SetUp();
    if (window.devicePixelRatioF() != 2) {
      GTEST_SKIP() << "needs a device pixel ratio of 2: run with QT_SCALE_FACTOR=2";
    }
  }
};

TEST_F(HighDensity, TheClientAreaIsGrabbedAt866By614DevicePixels) {
  EXPECT_EQ(window.ClientArea()->size(), QSize(433, 307)) << "the game's own pixels";
  const QImage image = GrabClientArea();
  EXPECT_EQ(image.size(), QSize(866, 614));
  EXPECT_EQ(image.devicePixelRatio(), 2);
  EXPECT_EQ(At(image, 2 * 150, 2 * 150), kBull);
  EXPECT_EQ(At(image, 2 * 180, 2 * 150), kSingles);
}

TEST_F(HighDensity, TheBoardIsSharpAtTheDevicesResolution) {
  // Once the crosshair runs, the whole board comes from the window's cache of it.
  ChooseRoundTheClock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ticks() >= 2; }));
  ASSERT_LT(Game().Line1.y1, 25) << "the crosshair is still in the top left corner";
  const QImage image = GrabClientArea();
  // Straight right of the centre the triple ring ends at 75 pixels of the game, device x 450,
  // with its outline just inside. Drawn at the device's resolution, the outline shows its own
  // colour, with at most a pixel of mixed colour on either side; an enlarged, smoothed image
  // would show only mixtures there.
  int outline = 0;
  int mixed = 0;
  int firstSingles = -1;
  for (int x = 2 * 220; x <= 2 * 230; ++x) {
    const Rgb c = At(image, x, 2 * 150 + 1);
    if (c == kSingles) {
      firstSingles = firstSingles < 0 ? x : firstSingles;
    } else if (c == kWire) {
      ++outline;
    } else if (c != kRings) {
      ++mixed;
    }
  }
  EXPECT_GE(outline, 1) << "device pixels of the outline's own colour";
  EXPECT_LE(mixed, 2) << "device pixels of mixed colour at the edge";
  EXPECT_NEAR(firstSingles, 2 * 225, 1) << "where the singles begin, in device pixels";

  // Edges drawn at the device's resolution fall between the two device pixels of a game pixel
  // here and there; a 433 x 307 image enlarged twice would show only pairs.
  int splitPairs = 0;
  for (int y = 2 * 25; y < 2 * 275; ++y) {
    for (int x = 2 * 25; x < 2 * 275; x += 2) {
      splitPairs += At(image, x, y) != At(image, x + 1, y) ? 1 : 0;
    }
  }
  EXPECT_GT(splitPairs, 200);
}

}  // namespace
}  // namespace krokvall::qt::window_tests

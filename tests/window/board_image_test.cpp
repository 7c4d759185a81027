// The board as the window paints it after load, and the inverted aiming lines and dart markers
// over it, in grabbed images of the client area.

#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "board/geometry.h"
#include "open_window.h"
#include "qt/look.h"

namespace krokvall::qt::window_tests {
namespace {

constexpr QPointF kCentre{150, 150};

// The client pixel at `radius` pixels from the board centre, `degrees` counter-clockwise from
// the right (y grows downwards).
QPoint Polar(double degrees, double radius) {
  const double a = degrees * std::numbers::pi / 180;
  return QPointF(kCentre.x() + radius * std::cos(a), kCentre.y() - radius * std::sin(a)).toPoint();
}

// Whether a wire darkens some pixel of the 3 x 3 pixels around `p`: a wire's colour mixed at
// least half into the band's.
bool WireNear(const QImage& image, QPoint p, Rgb band) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const Rgb c = At(image, p.x() + dx, p.y() + dy);
      if (c.red <= (band.red + kWire.red) / 2 + 4) {
        return true;
      }
    }
  }
  return false;
}

using TheBoardAfterLoad = OpenWindow;

TEST_F(TheBoardAfterLoad, showsEachBandInItsColour) {
  struct Band {
    double radius;
    Rgb colour;
  };
  // Along the middle of the sectors straight right, up, left and down: no wire lies there.
  const std::vector<Band> bands = {
      {0, kBull},   {2, kBull},     {9, kSingles},   {30, kSingles}, {60, kSingles},
      {71, kRings}, {85, kSingles}, {110, kSingles}, {120, kRings},
  };
  const QImage image = GrabClientArea();
  for (const Band& band : bands) {
    for (double degrees : {0.0, 90.0, 180.0, 270.0}) {
      const QPoint p = Polar(degrees, band.radius);
      EXPECT_EQ(At(image, p.x(), p.y()), band.colour)
          << "radius " << band.radius << " at " << degrees << " degrees";
    }
  }
  // Beyond the board, between the numbers, and in the corners: the window's own colour.
  for (double degrees : {45.0, 135.0, 225.0, 315.0}) {
    const QPoint p = Polar(degrees, 131);
    EXPECT_EQ(At(image, p.x(), p.y()), kBackground) << degrees << " degrees beyond the board";
  }
  for (const QPoint p : {QPoint(3, 3), QPoint(300, 3), QPoint(3, 303), QPoint(300, 303)}) {
    EXPECT_EQ(At(image, p.x(), p.y()), kBackground) << "at " << p.x() << ", " << p.y();
  }
  // The two separators: dark at 307 and 308, light at 310.
  EXPECT_EQ(At(image, 307, 150), (Rgb{80, 112, 80}));
  EXPECT_EQ(At(image, 308, 150), (Rgb{80, 112, 80}));
  EXPECT_EQ(At(image, 310, 150), (Rgb{208, 240, 208}));
}

TEST_F(TheBoardAfterLoad, showsTwentyWiresBetweenTheSectorsFromTheOuterBullToTheEdge) {
  const QImage image = GrabClientArea();
  for (int k = 0; k < 20; ++k) {
    const double wire = 9 + 18 * k;
    SCOPED_TRACE(testing::Message() << "the wire at " << wire << " degrees");
    EXPECT_TRUE(WireNear(image, Polar(wire, 40), kSingles));
    EXPECT_TRUE(WireNear(image, Polar(wire, 100), kSingles));
    EXPECT_TRUE(WireNear(image, Polar(wire, 71), kRings)) << "over the triple ring";
    // The outer bull lies above the wires.
    const QPoint inBull = Polar(wire, 9);
    EXPECT_EQ(At(image, inBull.x(), inBull.y()), kSingles);
    // No wire in the middle of a sector, 0 degrees included.
    EXPECT_FALSE(WireNear(image, Polar(wire - 9, 40), kSingles));
    EXPECT_FALSE(WireNear(image, Polar(wire - 9, 100), kSingles));
  }
}

TEST_F(TheBoardAfterLoad, showsEachNumberOutsideTheBoardWhereItsSectorPoints) {
  const QImage image = GrabClientArea();
  const auto textPixels = [&](QPoint centre, int halfWidth, int halfHeight) {
    int count = 0;
    for (int y = centre.y() - halfHeight; y <= centre.y() + halfHeight; ++y) {
      for (int x = centre.x() - halfWidth; x <= centre.x() + halfWidth; ++x) {
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
            At(image, x, y) != kBackground) {
          ++count;
        }
      }
    }
    return count;
  };
  for (int sector = 1; sector <= 20; ++sector) {
    const double degrees = (sector - 1) * 18;
    EXPECT_GE(textPixels(Polar(degrees, 138), 9, 7), 12) << "the number of sector " << sector;
    EXPECT_EQ(textPixels(Polar(degrees + 9, 138), 2, 2), 0)
        << "nothing between sectors " << sector << " and " << sector % 20 + 1;
  }
  // The four that face the edges of the board area, by their centres.
  for (const QPoint p : {QPoint(150, 12), QPoint(288, 150), QPoint(150, 288), QPoint(12, 150)}) {
    int dark = 0;
    for (int y = p.y() - 6; y <= p.y() + 6; ++y) {
      for (int x = p.x() - 8; x <= p.x() + 8; ++x) {
        // Text pixels, their edges mixed at most half into the background.
        dark += At(image, x, y).green <= (kText.green + kBackground.green) / 2 ? 1 : 0;
      }
    }
    EXPECT_GE(dark, 8) << "the number centred at " << p.x() << ", " << p.y();
  }
}

// The numbers' places mirror each other across the board's middle (150 - 140 sin t and
// 150 + 140 sin t, less half their height), and so must the rows their text is drawn on: a number
// whose top is a fraction of a pixel is not to fall a pixel off its mirror image.
TEST_F(TheBoardAfterLoad, drawsEachNumberOnTheRowsMirroredByItsPartnerAcrossTheMiddle) {
  const QImage image = GrabClientArea();
  // The lowest and the highest row of text in the number's place: pixels that are more text than
  // background, and green as the text is, which the brownish wires nearby are not.
  const auto textRows = [&](const ctl::Label& number) {
    const QRect around = ToQRectF(number.place).toAlignedRect().adjusted(-2, -2, 2, 2);
    int top = image.height();
    int bottom = -1;
    for (int y = std::max(0, around.top()); y <= std::min(image.height() - 1, around.bottom());
         ++y) {
      for (int x = std::max(0, around.left()); x <= std::min(image.width() - 1, around.right());
           ++x) {
        const Rgb c = At(image, x, y);
        if (c.red <= (kText.red + kBackground.red) / 2 && c.green - c.red >= kText.green / 4) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return std::pair{top, bottom};
  };
  // Sector 1 lies on the middle and is its own mirror image.
  const auto [middleTop, middleBottom] = textRows(Form().lblSiffra(1));
  ASSERT_LT(middleTop, middleBottom) << "the number of sector 1 shows";
  for (int sector = 2; sector <= board::kSectors; ++sector) {
    const int partner = board::kSectors + 2 - sector;
    const auto [top, bottom] = textRows(Form().lblSiffra(sector));
    const auto [partnerTop, partnerBottom] = textRows(Form().lblSiffra(partner));
    EXPECT_EQ(top + partnerTop, 2 * middleTop) << "sector " << sector << " and " << partner;
    EXPECT_EQ(bottom + partnerBottom, 2 * middleBottom)
        << "sector " << sector << " and " << partner;
  }
}

using TheInvertedDrawing = OpenWindow;

TEST_F(TheInvertedDrawing, showsTheBoardWhereAnAimingLineCrossesADartMarker) {
  const QImage bare = GrabClientArea();
  ChooseRoundTheClock();
  // The crosshair runs down the diagonal from the top left corner onto the board.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line2.x1 >= 100; }, 20000));

  ClickAt(kOnTheBoard);
  // Nothing has run since the throw: the lines still cross at the marker's centre.
  const QImage image = GrabClientArea();
  const ctl::Rect dart = Form().shpPil(0).place;
  const QPoint marker(static_cast<int>(dart.left) + 4, static_cast<int>(dart.top) + 4);
  ASSERT_TRUE(Form().shpPil(0).visible);
  ASSERT_EQ(QPoint(static_cast<int>(Form().Line2.x1), static_cast<int>(Form().Line1.y1)), marker);
  ASSERT_LT(std::hypot(marker.x() - kCentre.x(), marker.y() - kCentre.y()), 125)
      << "the dart is on the board";

  struct Spot {
    QPoint offset;
    int inversions;
    const char* what;
  };
  const std::vector<Spot> spots = {
      {{0, 2}, 2, "the vertical line inside the marker"},
      {{0, -3}, 2, "the vertical line inside the marker"},
      {{2, 0}, 2, "the horizontal line inside the marker"},
      {{-3, 0}, 2, "the horizontal line inside the marker"},
      {{0, 0}, 3, "the crossing inside the marker"},
      {{2, 2}, 1, "the marker alone"},
      {{-2, -2}, 1, "the marker alone"},
      {{0, 20}, 1, "the vertical line alone"},
      {{20, 0}, 1, "the horizontal line alone"},
      {{20, 20}, 0, "the board alone"},
  };
  for (const Spot& spot : spots) {
    const QPoint p = marker + spot.offset;
    const Rgb beneath = At(bare, p.x(), p.y());
    EXPECT_EQ(At(image, p.x(), p.y()), spot.inversions % 2 == 0 ? beneath : Inverse(beneath))
        << spot.what << " at " << p.x() << ", " << p.y();
  }

  // Once the lines have moved on, the whole marker shows inverted and the lines leave no trace.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Form().Line2.x1 >= static_cast<float>(marker.x() + 8); }, 5000));
  const QImage later = GrabClientArea();
  for (const QPoint offset : {QPoint(0, 2), QPoint(2, 0), QPoint(0, 0)}) {
    const QPoint p = marker + offset;
    EXPECT_EQ(At(later, p.x(), p.y()), Inverse(At(bare, p.x(), p.y())))
        << "the marker at " << p.x() << ", " << p.y();
  }
  for (const QPoint offset : {QPoint(0, 5), QPoint(5, 0)}) {
    const QPoint p = marker + offset;
    EXPECT_EQ(At(later, p.x(), p.y()), At(bare, p.x(), p.y()))
        << "where a line was, at " << p.x() << ", " << p.y();
  }
}

}  // namespace
}  // namespace krokvall::qt::window_tests

// The window on a screen with two device pixels to each pixel of the game (QT_SCALE_FACTOR=2):
// the client area is drawn at the device's resolution, not drawn at 433 x 307 pixels and
// enlarged. Where a test compares with scale 1, it takes that grab from a second run of this
// program with QT_SCALE_FACTOR=1; both grabs show the window as it opens, the board drawn, no game
// started and no aiming line in sight.

#include <QImage>
#include <QPixmap>
#include <cmath>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "grab.h"
#include "open_window.h"
#include "qt/look.h"
#include "window/client_area.h"

namespace krokvall::qt::window_tests {
namespace {

// Colours within a few levels of each other in every channel: the same colour, give or take the
// trace that antialiasing leaves next to an edge.
bool Near(QRgb a, QRgb b) {
  constexpr int kTolerance = 12;
  return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
         std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// Device pixels from the board's centre outwards in the direction (dx, dy).
std::vector<QRgb> Ray(const QImage& image, int scale, int dx, int dy) {
  std::vector<QRgb> pixels;
  const int centreX = static_cast<int>(board::kCentreX) * scale;
  const int centreY = static_cast<int>(board::kCentreY) * scale;
  for (int x = centreX, y = centreY; image.valid(x, y); x += dx, y += dy) {
    pixels.push_back(image.pixel(x, y));
  }
  return pixels;
}

// What a number's box shows: how many of its pixels are not the background, and how many of its
// rows and columns differ from the one before them. An image enlarged by repeating each pixel
// has exactly as many different rows and columns as the original; one drawn at twice the
// resolution has about twice as many.
struct Glyphs {
  int ink = 0;
  int distinctLines = 0;
};

Glyphs Measure(const QImage& image, const QRect& r, QRgb background) {
  Glyphs glyphs;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      glyphs.ink += image.pixel(x, y) != background ? 1 : 0;
    }
  }
  for (int y = r.top() + 1; y <= r.bottom(); ++y) {
    bool same = true;
    for (int x = r.left(); x <= r.right() && same; ++x) {
      same = image.pixel(x, y) == image.pixel(x, y - 1);
    }
    glyphs.distinctLines += same ? 0 : 1;
  }
  for (int x = r.left() + 1; x <= r.right(); ++x) {
    bool same = true;
    for (int y = r.top(); y <= r.bottom() && same; ++y) {
      same = image.pixel(x, y) == image.pixel(x - 1, y);
    }
    glyphs.distinctLines += same ? 0 : 1;
  }
  return glyphs;
}

class HighDensity : public OpenWindow {
 protected:
  static void SetUpTestSuite() { scale1 = OpeningGrabAtScale("1").clientArea; }

  void SetUp() override {
    OpenWindow::SetUp();
    if (window.devicePixelRatioF() != 2) {
      GTEST_SKIP() << "needs a device pixel ratio of 2: run with QT_SCALE_FACTOR=2";
    }
  }

  // The client area now at scale 2, in device pixels.
  QImage Grab() const { return GrabClientArea().convertToFormat(QImage::Format_RGB32); }

  // The board's discs, without the hidden template.
  template <typename F>
  void ForEachDisc(F&& f) const {
    Form().Shape1.ForEach([&](int index, const ctl::Shape& disc) {
      if (index != 0) {
        f(index, disc);
      }
    });
  }

  static inline QImage scale1;  // the window as it opens, at scale 1
};

TEST_F(HighDensity, clientAreaIsGrabbedAt866By614DevicePixels) {
  EXPECT_EQ(window.ClientArea()->size(), QSize(433, 307)) << "the game's own pixels";
  const QPixmap grab = window.ClientArea()->grab();
  EXPECT_EQ(grab.devicePixelRatio(), 2);
  const QImage image = grab.toImage();
  EXPECT_EQ(image.size(), QSize(866, 614));
  EXPECT_EQ(image.devicePixelRatio(), 2);
  EXPECT_EQ(At(image, 2 * 150, 2 * 150), kBull);
  EXPECT_EQ(At(image, 2 * 180, 2 * 150), kSingles);
  EXPECT_EQ(scale1.size(), QSize(433, 307)) << "the grab at scale 1 failed";
}

TEST_F(HighDensity, boardIsSharpAtTheDevicesResolution) {
  // Once the crosshair runs, the whole board comes from the window's cache of it.
  ChooseRoundTheClock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ticks() >= 2; }));
  ASSERT_LT(Form().Line1.y1, 25) << "the crosshair is still in the top left corner";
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

// Each disc of the board ends in a one-pixel outline. At scale 2 the colour goes from one band
// to the next across that outline within two device pixels, and the curve of the edge is traced
// in device pixels. An image enlarged smoothly smears the change over four device pixels; one
// enlarged by repeating each pixel draws every client pixel as a block of four equal ones.
TEST_F(HighDensity, bandEdgesChangeColourWithinTwoDevicePixels) {
  const QImage scale2 = Grab();
  struct Direction {
    const char* name;
    int dx;
    int dy;
  };
  for (const Direction& d : {Direction{"right", 1, 0}, Direction{"left", -1, 0},
                             Direction{"down", 0, 1}, Direction{"up", 0, -1}}) {
    const std::vector<QRgb> ray = Ray(scale2, 2, d.dx, d.dy);
    ForEachDisc([&](int index, const ctl::Shape& disc) {
      SCOPED_TRACE(std::string("looking ") + d.name + " at the edge of Shape1(" +
                   std::to_string(index) + ")");
      // Two client pixels inside the edge and two outside it lie within the bands.
      const auto edge = static_cast<std::size_t>(disc.place.width);  // the radius, doubled
      const QRgb inner = ray.at(edge - 4);
      const QRgb outer = ray.at(edge + 4);
      std::size_t lastInner = edge - 4;
      while (lastInner + 1 < ray.size() && Near(ray[lastInner + 1], inner)) {
        ++lastInner;
      }
      std::size_t firstOuter = lastInner + 1;
      while (firstOuter < ray.size() && !Near(ray[firstOuter], outer)) {
        ++firstOuter;
      }
      EXPECT_LE(firstOuter - lastInner - 1, 2u)
          << "between device pixels " << lastInner << " and " << firstOuter << " of the ray";
    });
  }

  ForEachDisc([&](int index, const ctl::Shape& disc) {
    const double radius = disc.place.width / 2.0;
    int split = 0;  // client pixels near the edge whose four device pixels are not all equal
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        const double r = std::hypot(x + 0.5 - board::kCentreX, y + 0.5 - board::kCentreY);
        if (std::abs(r - radius) > 2) {
          continue;
        }
        const QRgb corner = scale2.pixel(2 * x, 2 * y);
        split += scale2.pixel(2 * x + 1, 2 * y) != corner ||
                         scale2.pixel(2 * x, 2 * y + 1) != corner ||
                         scale2.pixel(2 * x + 1, 2 * y + 1) != corner
                     ? 1
                     : 0;
      }
    }
    // The outline's two sides split about two client pixels for each pixel of the circumference;
    // more than one is asked.
    EXPECT_GT(split, 2 * board::kPi * radius)
        << "client pixels split in device pixels along the edge of Shape1(" << index << ")";
  });
}

TEST_F(HighDensity, boardNumbersAreDrawnWithTwiceTheDetail) {
  ASSERT_FALSE(scale1.isNull());
  const QImage scale2 = Grab();
  const QRgb background = ToQColor(Form().backColor, window.palette()).rgb();
  Glyphs atOne;
  Glyphs atTwo;
  Form().lblSiffra.ForEach([&](int index, const ctl::Label& number) {
    if (index == 0) {
      return;  // the hidden template
    }
    const QRectF box = ToQRectF(number.place);
    const Glyphs one = Measure(scale1, box.toAlignedRect(), background);
    const Glyphs two =
        Measure(scale2, QRectF(box.topLeft() * 2, box.size() * 2).toAlignedRect(), background);
    atOne.ink += one.ink;
    atOne.distinctLines += one.distinctLines;
    atTwo.ink += two.ink;
    atTwo.distinctLines += two.distinctLines;
  });
  // The same glyphs, twice as wide and twice as high: about four times the pixels, a little less
  // since the antialiased rim of a glyph grows only with its outline.
  EXPECT_GT(atTwo.ink, 3 * atOne.ink);
  EXPECT_LT(atTwo.ink, 5 * atOne.ink);
  // Twice the detail; a scale 1 image with each pixel doubled would have only as many.
  EXPECT_GT(2 * atTwo.distinctLines, 3 * atOne.distinctLines)
      << atOne.distinctLines << " different rows and columns at scale 1, " << atTwo.distinctLines
      << " at scale 2";
}

}  // namespace
}  // namespace krokvall::qt::window_tests

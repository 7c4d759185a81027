// The window on a high-density screen: at QT_SCALE_FACTOR=2 the client area is drawn at twice the
// resolution, not drawn at one and enlarged.
//
// The program grabs its client area at scale 2 and compares it with a grab at scale 1, which it
// takes by running itself again with QT_SCALE_FACTOR=1 and the arguments --grab FILE. Both grabs
// show the window as it opens: the board drawn, no game started, no aiming line in sight.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "qt/look.h"
#include "qt/main_window.h"

namespace krokvall {
namespace {

QImage ToImage(const QPixmap& grab) {
  return grab.toImage().convertToFormat(QImage::Format_RGB32);
}

// The scale 1 grab, taken by a second run of this program.
QImage GrabAtScaleOne() {
  const QTemporaryDir dir;
  const QString file = dir.filePath("scale1.png");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_SCALE_FACTOR", "1");
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--grab", file});
  if (!child.waitForFinished() || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    return {};
  }
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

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

class HighDensityWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = std::make_unique<qt::MainWindow>();
    window->show();
    const QPixmap grab = window->ClientArea()->grab();
    ratio = grab.devicePixelRatio();
    scale2 = ToImage(grab);
    scale1 = GrabAtScaleOne();
  }
  static void TearDownTestSuite() { window.reset(); }

  static const Form1& Game() { return window->Game(); }

  // The board's discs, without the hidden template.
  template <typename F>
  static void ForEachDisc(F&& f) {
    Game().Shape1.ForEach([&](int index, const ctl::Shape& disc) {
      if (index != 0) {
        f(index, disc);
      }
    });
  }

  static inline std::unique_ptr<qt::MainWindow> window;
  static inline qreal ratio = 0;  // of the scale 2 grab
  static inline QImage scale1;
  static inline QImage scale2;
};

TEST_F(HighDensityWindow, clientAreaIsGrabbedAtTwiceItsSizeInDevicePixels) {
  EXPECT_EQ(ratio, 2.0);
  EXPECT_EQ(scale2.size(), QSize(866, 614));
  ASSERT_EQ(scale1.size(), QSize(433, 307)) << "the grab at scale 1 failed";
}

// Each disc of the board ends in a one-pixel outline. At scale 2 the colour goes from one band
// to the next across that outline within two device pixels, and the curve of the edge is traced
// in device pixels. An image enlarged smoothly smears the change over four device pixels; one
// enlarged by repeating each pixel draws every client pixel as a block of four equal ones.
TEST_F(HighDensityWindow, bandEdgesChangeColourWithinTwoDevicePixels) {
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

TEST_F(HighDensityWindow, boardNumbersAreDrawnWithTwiceTheDetail) {
  ASSERT_FALSE(scale1.isNull());
  const QRgb background = qt::ToQColor(Game().backColor, window->palette()).rgb();
  Glyphs atOne;
  Glyphs atTwo;
  Game().lblSiffra.ForEach([&](int index, const ctl::Label& number) {
    if (index == 0) {
      return;  // the hidden template
    }
    const QRectF box = qt::ToQRectF(number.place);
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
}  // namespace krokvall

int main(int argc, char* argv[]) {
  if (argc == 3 && std::string(argv[1]) == "--grab") {
    QApplication app(argc, argv);
    krokvall::qt::MainWindow window;
    window.show();
    return krokvall::ToImage(window.ClientArea()->grab()).save(argv[2]) ? EXIT_SUCCESS
                                                                        : EXIT_FAILURE;
  }
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The window at a scale factor (QT_SCALE_FACTOR, below 1 too) shows the whole game: each grab is
// the grab at scale 1 scaled by the factor, give or take what drawing at another resolution
// changes, and not a part of it. The grabs at scale 1 come from a second run of this program with
// QT_SCALE_FACTOR=1, of the window as it opens and with its help panel and speed bar shown.

#include <QImage>
#include <QMenuBar>
#include <algorithm>
#include <cmath>
#include <string>

#include "grab.h"
#include "open_window.h"
#include "qt/look.h"

namespace krokvall::qt::window_tests {
namespace {

// The share of the pixels of two images of one size that differ by more than kFar in some
// channel: colours that antialiasing and the glyphs of another pixel size move a little are not
// counted, a board or a panel in another place or at another size is. Compared at half the size
// of the smaller grab, where a glyph's pixels blend.
constexpr int kFar = 48;

double FarApart(const QImage& a, const QImage& b) {
  int far = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      far += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q))}) > kFar
                 ? 1
                 : 0;
    }
  }
  return static_cast<double>(far) / (a.width() * a.height());
}

// The smallest rectangle that holds every dark pixel of `image`: the menu titles' glyphs on the
// light menu bar.
QRect Ink(const QImage& image) {
  constexpr int kDark = 128;
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < kDark) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

class ScaledGrab : public OpenWindow {
 protected:
  void SetUp() override {
    OpenWindow::SetUp();
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
      GTEST_SKIP() << "run with a scale factor, for example QT_SCALE_FACTOR=0.5";
    }
  }

  // Device pixels to a pixel of the game: Qt's factor times the game's own.
  double Factor() const { return window.devicePixelRatioF() * LayoutScale(); }

  // Compares the client area now with the one at scale 1, each shrunk to the smaller of the two.
  void ExpectTheScale1GrabScaled(const QImage& scale1) {
    ASSERT_FALSE(scale1.isNull()) << "the grab at scale 1 failed";
    const QImage grab = GrabClientArea().convertToFormat(QImage::Format_RGB32);
    const QSizeF expected = QSizeF(scale1.size()) * Factor();
    EXPECT_NEAR(grab.width(), expected.width(), 1) << "device pixels across, at " << Factor();
    EXPECT_NEAR(grab.height(), expected.height(), 1) << "device pixels down, at " << Factor();
    const QSize common = (grab.width() < scale1.width() ? grab.size() : scale1.size()) / 2;
    const auto shrunk = [&](const QImage& image) {
      return image.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const double far = FarApart(shrunk(grab), shrunk(scale1));
    if (far >= kMostFarApart) {
      grab.save(QStringLiteral("scaled-grab-%1.png").arg(Factor()));
    }
    EXPECT_LT(far, kMostFarApart) << "of the pixels far from the grab at scale 1, at " << Factor();
  }

  // Drawn at the factor, at most 1.4 % of the pixels are that far apart (0.75, with the panels'
  // texts); the window drawn at full size in a window shrunk by the factor has 9 % and more.
  static constexpr double kMostFarApart = 0.05;
};

TEST_F(ScaledGrab, theClientAreaIsTheScale1GrabScaledAsItOpensAndWithItsPanels) {
  ExpectTheScale1GrabScaled(OpeningGrabAtScale("1").clientArea);
  ShowPanels(window);
  ExpectTheScale1GrabScaled(OpeningGrabAtScale("1", true).clientArea);
}

// Qt's menu bar keeps the style's margins between its titles at any size, so only the titles'
// glyphs are held to the factor: whole, inside the menu bar, and as high as at scale 1 scaled,
// give or take what a font of a few pixels keeps.
TEST_F(ScaledGrab, theMenuTitlesAreShownWholeAtTheFactor) {
  const QImage scale1 = OpeningGrabAtScale("1").menuBar;
  ASSERT_FALSE(scale1.isNull()) << "the grab at scale 1 failed";
  const QImage grab = window.menuBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect ink = Ink(grab);
  const QRect ink1 = Ink(scale1);
  ASSERT_FALSE(ink1.isEmpty());
  EXPECT_TRUE(grab.rect().adjusted(1, 1, -1, -1).contains(ink))
      << "the titles end inside the menu bar, not at its edge: " << ink.x() << ", " << ink.y()
      << ", " << ink.width() << " x " << ink.height() << " in " << grab.width() << " x "
      << grab.height() << "; at scale 1 " << ink1.width() << " x " << ink1.height();
  EXPECT_LE(window.menuBar()->width(), window.width());
  constexpr double kSmallestGlyphs = 6;  // device pixels high, however small the font
  EXPECT_LE(ink.height(), std::max(kSmallestGlyphs, 1.25 * ink1.height() * Factor() + 1));
  EXPECT_GE(ink.height(), 0.75 * ink1.height() * Factor() - 1);
}

}  // namespace
}  // namespace krokvall::qt::window_tests

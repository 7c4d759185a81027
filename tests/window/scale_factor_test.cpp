// The window at a scale factor (QT_SCALE_FACTOR=1, 2, and the fractional 0.75, 1.25, 1.75, where a
// pixel of the game covers a fractional number of device pixels): the inverted aiming lines and
// dart markers, which undo themselves by being drawn again, must leave no device pixel changed
// behind them, however tightly the areas they leave are repainted.
//
// What the window shows is read from its backing store, as the screen shows it: a fresh
// rendering of the widget would repaint every pixel and hide any trail.

#include <QBackingStore>
#include <QWindow>
#include <cmath>

#include "open_window.h"

namespace krokvall::qt::window_tests {
namespace {

constexpr int kFastest = 1;  // milliseconds between ticks, the speed bar at its right end

class ScaleFactor : public OpenWindow {
 protected:
  void SetUp() override {
    OpenWindow::SetUp();
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
      GTEST_SKIP() << "run with a scale factor, for example QT_SCALE_FACTOR=1.25";
    }
    QObject::connect(window.ClientArea(), &Canvas::Painted, &window,
                     [this] { ticksPainted = window.Ticks(); });
  }

  // The window as its backing store holds it, in device pixels: what the screen is sent.
  QImage Shown() const {
    const auto* image = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    // A deep copy: the backing store's image wraps memory that the next paint overwrites.
    return image != nullptr ? image->copy().convertToFormat(QImage::Format_RGB32) : QImage();
  }

  // Waits until every tick that has run is painted, so that the backing store shows the game as
  // it is now.
  void WaitUntilPainted() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksPainted == window.Ticks(); }, 5000));
  }

  // The device pixels that a repaint of the whole client area changes: what the partial paints
  // left behind.
  int StrayPixels(const char* when) {
    WaitUntilPainted();
    const QImage before = Shown();
    window.ClientArea()->repaint();
    const QImage after = Shown();
    EXPECT_FALSE(before.isNull()) << "the backing store holds an image";
    EXPECT_EQ(before.size(), after.size());
    int stray = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
      for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
        if (before.pixel(x, y) != after.pixel(x, y)) {
          if (stray++ == 0) {
            first = {x, y};
          }
        }
      }
    }
    if (stray > 0) {
      before.save(QStringLiteral("stray-%1-before.png").arg(when));
      after.save(QStringLiteral("stray-%1-after.png").arg(when));
    }
    EXPECT_EQ(stray, 0) << when << ": the first at device pixel " << first.x() << ", " << first.y()
                        << " of the window";
    return stray;
  }

  // Sends the pointer over the client area, which steers the aiming lines its way.
  void MoveMouse(QPoint client) { QTest::mouseMove(window.windowHandle(), InWindow(client)); }

  std::uint64_t ticksPainted = 0;
};

TEST_F(ScaleFactor, TheAimingLinesLeaveNoTrailAcrossTheBoardAndTheDartMarkers) {
  ChooseRoundTheClock();
  Choose(Form().mnuNivå);
  window.ScrollBarWidget()->setValue(kFastest);
  ASSERT_EQ(Form().Timer1.interval, kFastest);

  // Three darts down the diagonal, where the lines run from the top left corner.
  for (const float at : {90.0F, 140.0F, 190.0F}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line2.x1 >= at; }, 10000));
    ClickAt(kOnTheBoard);
  }
  ASSERT_EQ(Form().Label(4).caption, "3");
  StrayPixels("after-the-throws");

  // On down the diagonal, then back up and left over the markers, then down and left.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line2.x1 >= 240; }, 10000));
  StrayPixels("past-the-markers");
  MoveMouse({250, 250});
  MoveMouse({240, 240});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line2.x1 <= 70; }, 10000));
  StrayPixels("back-over-the-markers");
  MoveMouse({240, 200});
  MoveMouse({230, 210});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line1.y1 >= 200; }, 10000));
  StrayPixels("down-and-left");
}

}  // namespace
}  // namespace krokvall::qt::window_tests

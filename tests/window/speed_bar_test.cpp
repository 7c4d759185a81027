// The speed bar as the player works it: its minimum, 50 ms, lies at the left end and its
// maximum, 1 ms, at the right end, so everything that moves the thumb right (the right arrow, the
// trough right of the thumb, the arrow keys) makes the game faster, and the reverse slower.

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <functional>
#include <vector>

#include "open_window.h"

namespace krokvall::qt::window_tests {
namespace {

constexpr int kStartingInterval = 25;  // milliseconds, the bar's value when the window opens
constexpr int kSlowest = 50;           // at the left end
constexpr int kFastest = 1;            // at the right end

class TheSpeedBar : public OpenWindow {
 protected:
  void SetUp() override {
    OpenWindow::SetUp();
    Choose(Form().mnuNivå);
    bar = window.ScrollBarWidget();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(Form().HScroll1.value, kStartingInterval);
  }

  // Where the style draws the thumb now, in the bar's own pixels.
  QRect Thumb() const {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        bar);
  }

  // A click with the left button at a point of the bar, delivered to the top-level window as the
  // platform delivers the user's click.
  void ClickOnBar(QPoint inBar) {
    const QPoint inWindow = bar->mapTo(&window, inBar);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow);
  }
  QPoint RightArrow() const { return {bar->width() - 4, bar->height() / 2}; }
  QPoint LeftArrow() const { return {3, bar->height() / 2}; }
  QPoint TroughRightOfTheThumb() const { return {Thumb().right() + 3, bar->height() / 2}; }
  QPoint TroughLeftOfTheThumb() const { return {Thumb().left() - 3, bar->height() / 2}; }

  void Key(Qt::Key key) {
    bar->setFocus();
    QTest::keyClick(window.windowHandle(), key);
  }

  QScrollBar* bar = nullptr;
};

TEST_F(TheSpeedBar, ShowsTheSlowestIntervalAtTheLeftEndAndTheFastestAtTheRightEnd) {
  const int middle = Thumb().center().x();
  window.ScrollBarWidget()->setValue(kSlowest);
  EXPECT_LT(Thumb().center().x(), middle);
  EXPECT_LE(Thumb().left(), bar->height()) << "the thumb is next to the left arrow";
  window.ScrollBarWidget()->setValue(kFastest);
  EXPECT_GT(Thumb().center().x(), middle);
  EXPECT_GE(Thumb().right(), bar->width() - 1 - bar->height()) << "next to the right arrow";
}

struct Move {
  const char* what;
  std::function<void()> act;
  int change;  // of the interval, in milliseconds: negative is faster
};

TEST_F(TheSpeedBar, MovesTheThumbTheWayOfEachArrowAndTroughClickAndArrowKey) {
  // Each step changes the value by the bar's small or large change, which are both 1.
  const std::vector<Move> moves = {
      {"a click on the right arrow", [this] { ClickOnBar(RightArrow()); }, -1},
      {"a click on the left arrow", [this] { ClickOnBar(LeftArrow()); }, +1},
      {"a click in the trough right of the thumb", [this] { ClickOnBar(TroughRightOfTheThumb()); },
       -1},
      {"a click in the trough left of the thumb", [this] { ClickOnBar(TroughLeftOfTheThumb()); },
       +1},
      {"the right arrow key", [this] { Key(Qt::Key_Right); }, -1},
      {"the left arrow key", [this] { Key(Qt::Key_Left); }, +1},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.what);
    const int thumbAtFirst = Thumb().left();
    for (int step = 1; step <= 5; ++step) {
      const int before = Form().HScroll1.value;
      const int thumbBefore = Thumb().left();
      move.act();
      ASSERT_EQ(Form().HScroll1.value, before + move.change) << "step " << step;
      EXPECT_EQ(Form().Timer1.interval, Form().HScroll1.value);
      // The trough has fewer pixels than the bar has values: a step may leave the thumb where
      // it is, but never moves it the other way.
      if (move.change < 0) {
        EXPECT_GE(Thumb().left(), thumbBefore) << "step " << step;
      } else {
        EXPECT_LE(Thumb().left(), thumbBefore) << "step " << step;
      }
    }
    if (move.change < 0) {
      EXPECT_GT(Thumb().left(), thumbAtFirst) << "the thumb has moved right";
    } else {
      EXPECT_LT(Thumb().left(), thumbAtFirst) << "the thumb has moved left";
    }
  }
}

TEST_F(TheSpeedBar, StopsAtTheFastestIntervalHoweverOftenTheRightArrowIsClicked) {
  for (int click = 0; click < 60; ++click) {
    ClickOnBar(RightArrow());
  }
  EXPECT_EQ(Form().HScroll1.value, kFastest);
  EXPECT_EQ(Form().Timer1.interval, kFastest);
  for (int click = 0; click < 60; ++click) {
    ClickOnBar(LeftArrow());
  }
  EXPECT_EQ(Form().HScroll1.value, kSlowest);
}

}  // namespace
}  // namespace krokvall::qt::window_tests

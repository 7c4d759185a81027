// Where a click goes: on the board it throws a dart; over a frame, a label or the scroll bar that
// control keeps it, so nothing is thrown and the crosshair is not steered.

#include <functional>
#include <string>
#include <vector>

#include "open_window.h"
#include "window/game_texts.h"

namespace krokvall::qt::window_tests {
namespace {

using tests::PrintTo;
using tests::RowName;

QPoint CentreOf(const QWidget* widget, const MainWindow& window) {
  return widget->mapTo(window.ClientArea(), widget->rect().center());
}

QPoint CentreOfHelpText(int index, const MainWindow& window) {
  return CentreOf(window.findChild<QLabel*>(QStringLiteral("lblHjälp(%1)").arg(index)), window);
}

enum class Shown { SidePanel, HelpPanel, SpeedBar };

struct Target {
  std::string name;
  Shown shown;
  std::function<QPoint(const MainWindow&)> point;  // client pixels
};

// Below the side panel's frames and right of the speed bar: the window's own area.
constexpr QPoint kBottomRight{428, 302};

class AClickOn : public OpenWindow, public ::testing::WithParamInterface<Target> {
 protected:
  // A round-the-clock game (it asks no questions) with one dart thrown, so that "Antal kast" and
  // "Utfall" are shown, and the mouse last seen at the bottom right of the window.
  void SetUp() override {
    OpenWindow::SetUp();
    ChooseRoundTheClock();
    ClickAt(kOnTheBoard);
    ASSERT_EQ(ThrowCount(), "1") << "a click on the board throws";
    ASSERT_TRUE(window.FrameWidget(kThrows)->isVisible());
    ASSERT_TRUE(window.FrameWidget(kLastScore)->isVisible());
    QTest::mouseMove(window.windowHandle(), InWindow(kBottomRight));
    ASSERT_EQ(Form().State().lastMouseX, kBottomRight.x());
  }
};

TEST_P(AClickOn, throwsNothingAndAMoveThereDoesNotSteer) {
  const Target& target = GetParam();
  if (target.shown == Shown::HelpPanel) {
    Choose(Form().mnuHur);
  } else if (target.shown == Shown::SpeedBar) {
    Choose(Form().mnuNivå);
  }
  const QPoint at = target.point(window);
  ASSERT_TRUE(window.ClientArea()->rect().contains(at));

  // Up and to the left of the last move: were it the window's, both steps would turn to -1.
  QTest::mouseMove(window.windowHandle(), InWindow(at));
  ClickAt(at);
  DoubleClickAt(at);

  EXPECT_EQ(ThrowCount(), "1");
  EXPECT_EQ(Form().State().dartsOnBoard, 1);
  EXPECT_FALSE(Form().shpPil(1).visible);
  EXPECT_EQ(Form().State().lastMouseX, kBottomRight.x()) << "the window saw no move";
}

INSTANTIATE_TEST_SUITE_P(
    , AClickOn,
    ::testing::Values(
        Target{"theBoardNumber20", Shown::SidePanel, [](auto&) { return QPoint(150, 12); }},
        Target{"theBoardNumber11", Shown::SidePanel, [](auto&) { return QPoint(12, 150); }},
        Target{"theBoardNumber3", Shown::SidePanel, [](auto&) { return QPoint(150, 288); }},
        Target{"theReadOutTraffa", Shown::SidePanel,
               [](const MainWindow& w) { return CentreOf(w.LabelWidget(kToHit), w); }},
        Target{"theReadOutAntalKast", Shown::SidePanel,
               [](const MainWindow& w) { return CentreOf(w.LabelWidget(kThrows), w); }},
        Target{"theReadOutUtfall", Shown::SidePanel,
               [](const MainWindow& w) { return CentreOf(w.LabelWidget(kLastScore), w); }},
        Target{"theFrameAntalKastBesideItsReadOut", Shown::SidePanel,
               [](const MainWindow& w) {
                 return w.FrameWidget(kThrows)->geometry().topLeft() + QPoint(84, 12);
               }},
        Target{"aHelpText", Shown::HelpPanel,
               [](const MainWindow& w) { return CentreOfHelpText(3, w); }},
        Target{"theHelpPanelOverTheBoard", Shown::HelpPanel,
               [](auto&) { return QPoint(150, 104); }},
        Target{"theSpeedBar", Shown::SpeedBar,
               [](const MainWindow& w) { return CentreOf(w.ScrollBarWidget(), w); }}),
    RowName());

using AClickOnTheBoard = OpenWindow;

TEST_F(AClickOnTheBoard, throwsOnlyWithTheLeftButton) {
  ChooseRoundTheClock();
  ClickAt(kOnTheBoard, Qt::RightButton);
  ClickAt(kOnTheBoard, Qt::MiddleButton);
  EXPECT_EQ(ThrowCount(), "0");

  ClickAt(kOnTheBoard);
  EXPECT_EQ(ThrowCount(), "1");
  EXPECT_TRUE(Form().shpPil(0).visible);
}

struct DoubleClick {
  std::string name;
  int dartsBefore;
  std::string throwsAfter;
  int dartsAfter;
  bool statusShown = false;  // "Hämta pilarna"
};

class ADoubleClickOnTheBoard : public OpenWindow,
                               public ::testing::WithParamInterface<DoubleClick> {};

// A double click is a click and then a double click: exactly two turns of the visit cycle.
TEST_P(ADoubleClickOnTheBoard, isTwoTurnsOfTheVisit) {
  const DoubleClick& c = GetParam();
  ChooseRoundTheClock();
  for (int dart = 0; dart < c.dartsBefore; ++dart) {
    ClickAt(kOnTheBoard);
  }
  const std::string before = ThrowCount();

  DoubleClickAt(kOnTheBoard);

  EXPECT_EQ(ThrowCount(), c.throwsAfter) << "was " << before;
  EXPECT_EQ(Form().State().dartsOnBoard, c.dartsAfter);
  EXPECT_EQ(window.FrameWidget(kStatus)->isVisible(), c.statusShown);
  for (int n = 0; n < kDartsPerVisit; ++n) {
    EXPECT_EQ(Form().shpPil(n).visible, n < c.dartsAfter) << "shpPil(" << n << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    , ADoubleClickOnTheBoard,
    ::testing::Values(
        // two darts thrown
        DoubleClick{
            .name = "with0DartsOnTheBoard", .dartsBefore = 0, .throwsAfter = "2", .dartsAfter = 2},
        // the second dart, then the third with "Hämta pilarna"
        DoubleClick{.name = "with1DartsOnTheBoard",
                    .dartsBefore = 1,
                    .throwsAfter = "3",
                    .dartsAfter = 3,
                    .statusShown = true},
        // the third dart, then the darts collected
        DoubleClick{
            .name = "with2DartsOnTheBoard", .dartsBefore = 2, .throwsAfter = "3", .dartsAfter = 0},
        // the darts collected, then the first dart of the next visit
        DoubleClick{
            .name = "with3DartsOnTheBoard", .dartsBefore = 3, .throwsAfter = "4", .dartsAfter = 1}),
    RowName());

}  // namespace
}  // namespace krokvall::qt::window_tests

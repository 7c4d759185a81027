// The keyboard in the real window: the game area has the keys from the start and forwards the
// arrows and Space; the speed bar keeps the arrows while it has the focus, and Escape or Tab gives
// them back. Keys reach the window as the platform delivers them.

#include <QApplication>
#include <QScrollBar>
#include <string>
#include <vector>

#include "open_window.h"

namespace krokvall::qt::window_tests {
namespace {

using tests::PrintTo;
using tests::RowName;

// A key pressed and let go, pressed and held, or repeated by the keyboard while it is held.
enum class Action { Click, Hold, Repeat };

struct Stroke {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = {};
  Action action = Action::Click;
};

enum class Has { GameArea, SpeedBar };

struct KeyRow {
  std::string name;
  Has start;
  std::vector<Stroke> strokes;
  double stepX;  // after the keys, from +1, +1
  double stepY;
  int throws;
  int slower;  // milliseconds the interval grew by
  Has end;
};

class KeysInTheWindow : public OpenWindow, public ::testing::WithParamInterface<KeyRow> {
 protected:
  // A key as the platform delivers it to the window, to whichever widget has the focus.
  void Send(const Stroke& stroke) {
    QTest::simulateEvent(window.windowHandle(), true, stroke.key, stroke.modifiers, QString(),
                         stroke.action == Action::Repeat);
    if (stroke.action == Action::Click) {
      QTest::simulateEvent(window.windowHandle(), false, stroke.key, stroke.modifiers, QString(),
                           false);
    }
  }

  Has Focus() const {
    return QApplication::focusWidget() == window.ScrollBarWidget() ? Has::SpeedBar : Has::GameArea;
  }
};

TEST_P(KeysInTheWindow, steerThrowAndMoveTheFocusAsThePlayerMeans) {
  const KeyRow& row = GetParam();
  ChooseRoundTheClock();
  Choose(Form().mnuNivå);  // shows the speed bar
  ASSERT_EQ(QApplication::focusWidget(), window.ClientArea()) << "the game area has the keys";
  Send({Qt::Key_Right});
  Send({Qt::Key_Down});
  ASSERT_EQ(Form().State().stepX, 1);
  ASSERT_EQ(Form().State().stepY, 1);
  if (row.start == Has::SpeedBar) {
    window.ScrollBarWidget()->setFocus();
  }
  const int interval = Form().HScroll1.value;

  for (const Stroke& stroke : row.strokes) {
    Send(stroke);
  }

  EXPECT_EQ(Form().State().stepX, row.stepX);
  EXPECT_EQ(Form().State().stepY, row.stepY);
  EXPECT_EQ(ThrowCount(), std::to_string(row.throws));
  EXPECT_EQ(Form().HScroll1.value, interval + row.slower);
  EXPECT_EQ(Focus(), row.end);
}

constexpr Stroke kRepeatedSpace{Qt::Key_Space, {}, Action::Repeat};

INSTANTIATE_TEST_SUITE_P(
    Window, KeysInTheWindow,
    ::testing::Values(
        KeyRow{"leftSteersTheVerticalLineOnly",
               Has::GameArea,
               {{Qt::Key_Left}},
               -1,
               1,
               0,
               0,
               Has::GameArea},
        KeyRow{"upSteersTheHorizontalLineOnly",
               Has::GameArea,
               {{Qt::Key_Up}},
               1,
               -1,
               0,
               0,
               Has::GameArea},
        KeyRow{"keypadArrowsSteerToo",
               Has::GameArea,
               {{Qt::Key_Left, Qt::KeypadModifier}, {Qt::Key_Up, Qt::KeypadModifier}},
               -1,
               -1,
               0,
               0,
               Has::GameArea},
        KeyRow{"spaceThrows", Has::GameArea, {{Qt::Key_Space}}, 1, 1, 1, 0, Has::GameArea},
        KeyRow{"heldSpaceThrowsOnce",
               Has::GameArea,
               {{Qt::Key_Space, {}, Action::Hold}, kRepeatedSpace, kRepeatedSpace, kRepeatedSpace},
               1,
               1,
               1,
               0,
               Has::GameArea},
        KeyRow{"withAltOrCtrlTheKeysAreNotTheGames",
               Has::GameArea,
               {{Qt::Key_Left, Qt::AltModifier},
                {Qt::Key_Up, Qt::ControlModifier},
                {Qt::Key_Space, Qt::ControlModifier}},
               1,
               1,
               0,
               0,
               Has::GameArea},
        KeyRow{"tabGivesTheSpeedBarTheKeys",
               Has::GameArea,
               {{Qt::Key_Tab}},
               1,
               1,
               0,
               0,
               Has::SpeedBar},
        KeyRow{"theSpeedBarKeepsTheArrows",
               Has::SpeedBar,
               {{Qt::Key_Left}, {Qt::Key_Up}},
               1,
               1,
               0,
               2,
               Has::SpeedBar},
        KeyRow{"spaceThrowsFromTheSpeedBar",
               Has::SpeedBar,
               {{Qt::Key_Space}},
               1,
               1,
               1,
               0,
               Has::SpeedBar},
        KeyRow{"escapeGivesTheKeysBack",
               Has::SpeedBar,
               {{Qt::Key_Escape}, {Qt::Key_Left}},
               -1,
               1,
               0,
               0,
               Has::GameArea},
        KeyRow{"tabGivesTheKeysBack",
               Has::SpeedBar,
               {{Qt::Key_Tab}, {Qt::Key_Up}},
               1,
               -1,
               0,
               0,
               Has::GameArea}),
    RowName());

}  // namespace
}  // namespace krokvall::qt::window_tests

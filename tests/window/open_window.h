#pragma once

// A freshly opened game window and what a test does with it as a user would: choose menu items,
// click on the client area, grab what is painted.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>
#include <ostream>
#include <string>

#include "named_cases.h"
#include "qt/look.h"
#include "qt/main_window.h"
#include "window/game_texts.h"

namespace krokvall::qt::window_tests {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "RGB(" << c.red << ", " << c.green << ", " << c.blue << ")";
  }
};

inline Rgb Inverse(Rgb c) {
  return {255 - c.red, 255 - c.green, 255 - c.blue};
}

// The colour at a pixel of a grabbed image, in device pixels.
inline Rgb At(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return {c.red(), c.green(), c.blue()};
}

// The colours of the board as the game paints it.
inline constexpr Rgb kBackground{kWindowColour.Red(), kWindowColour.Green(), kWindowColour.Blue()};
inline constexpr Rgb kSingles{224, 208, 192};
inline constexpr Rgb kRings{192, 176, 160};  // the triple and the double ring
inline constexpr Rgb kBull{240, 176, 176};
inline constexpr Rgb kWire{112, 96, 80};
inline constexpr Rgb kText{48, 80, 48};

class OpenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  const Form1& Form() const { return window.Game().Form(); }
  std::string ThrowCount() const { return Form().Label(kThrows).caption; }

  // The menu item as the window shows it, found through the window's own map of its menus.
  QAction* Action(const ctl::MenuItem& item) const { return window.MenuAction(item); }
  void Choose(const ctl::MenuItem& item) { Action(item)->trigger(); }
  void ChooseRoundTheClock() { Choose(Form().mnuNytt(kRoundTheClock)); }

  // A point of the client area in the coordinates of the top-level window, at the game's layout
  // scale.
  QPoint InWindow(QPoint client) const {
    return window.ClientArea()->mapTo(&window, (QPointF(client) * LayoutScale()).toPoint());
  }

  // The mouse goes to the top-level window as the platform delivers it, and Qt finds the widget
  // under the pointer, as it does for a user's click.
  void ClickAt(QPoint client, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window.windowHandle(), button, {}, InWindow(client));
  }
  void DoubleClickAt(QPoint client) {
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, InWindow(client));
  }

  // What the client area shows now, in device pixels.
  QImage GrabClientArea() const { return window.ClientArea()->grab().toImage(); }

  MainWindow window;
};

// A point of the board that no wire, number or ring edge comes near, where a click throws.
inline constexpr QPoint kOnTheBoard{200, 230};

}  // namespace krokvall::qt::window_tests

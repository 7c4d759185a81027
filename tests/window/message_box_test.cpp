// The "Nä!" box of the start rule, as it opens over the window.

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "open_window.h"

namespace krokvall::qt::window_tests {
namespace {

constexpr int kQuick = 5;  // milliseconds between ticks, so the crosshair soon reaches the board

// What an open message box showed, and its width, in pixels of the game.
struct SeenBox {
  QString title;
  QString text;
  QStringList buttons;
  bool hasIcon = true;
  int width = 0;
  int titleWidth = 0;  // of its title in the bold font of title bars
};

using TheMessageBox = OpenWindow;

TEST_F(TheMessageBox, KeepsItsTextsAndIsWideEnoughForItsTitleBesideTheTitleBarsButtons) {
  Choose(Form().mnuNytt(k301));
  Choose(Form().mnuNivå);
  window.ScrollBarWidget()->setValue(kQuick);
  // Down the diagonal from the top left corner, past the triple ring into the singles: a single
  // before the start is refused with the box.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form().Line2.x1 >= 105; }, 10000));
  ASSERT_LE(Form().Line2.x1, 120) << "the crosshair ran past the singles";

  SeenBox seen;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      return;
    }
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons << button->text();
    }
    seen.hasIcon = box->icon() != QMessageBox::NoIcon;
    seen.width = box->width();
    QFont bold = box->font();
    bold.setBold(true);
    seen.titleWidth = QFontMetrics(bold).horizontalAdvance(seen.title);
    box->accept();
  });
  answer.start();
  ClickAt(kOnTheBoard);
  answer.stop();

  ASSERT_EQ(seen.title, "Nä!") << "a box came up";
  EXPECT_EQ(seen.text, "Börja med\nen 'dubbel'");
  EXPECT_EQ(seen.buttons, QStringList{"OK"});
  EXPECT_FALSE(seen.hasIcon);
  // Room for the title and four title-bar buttons of 40 pixels, as wide as the widest common
  // window managers draw them; the box was 110 pixels wide.
  EXPECT_GE(seen.width, seen.titleWidth + 4 * 40);
}

}  // namespace
}  // namespace krokvall::qt::window_tests

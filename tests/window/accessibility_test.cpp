// The window as assistive technology reads it: the board numbers, which the client area draws
// itself, and the read-outs of the side panel.

#include <QAccessible>
#include <map>
#include <set>
#include <string>

#include "open_window.h"
#include "qt/look.h"

namespace krokvall::qt::window_tests {
namespace {

// A place on the screen as a failure shows it: "left,top width x height".
std::string Place(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .toStdString();
}

using ToAScreenReader = OpenWindow;

TEST_F(ToAScreenReader, TheBoardShowsTwentyNumberedLabelsWhereTheNumbersAreDrawn) {
  QAccessibleInterface* board = QAccessible::queryAccessibleInterface(window.ClientArea());
  ASSERT_NE(board, nullptr);
  // Where each board number is drawn, by its caption.
  std::map<std::string, std::string> drawn;
  Form().lblSiffra.ForEach([&](int, const ctl::Label& label) {
    if (label.visible) {
      const QRect place = ToQRectF(label.place).toRect();
      drawn[label.caption] =
          Place({window.ClientArea()->mapToGlobal(place.topLeft()), place.size()});
    }
  });
  ASSERT_EQ(drawn.size(), 20u);

  std::map<std::string, std::string> read;
  for (int i = 0; i < board->childCount(); ++i) {
    QAccessibleInterface* child = board->child(i);
    ASSERT_NE(child, nullptr) << "child " << i;
    if (child->role() == QAccessible::StaticText && child->parent() == board) {
      EXPECT_EQ(board->indexOfChild(child), i);
      EXPECT_FALSE(child->state().invisible);
      read[child->text(QAccessible::Name).toStdString()] = Place(child->rect());
    }
  }
  EXPECT_EQ(read, drawn);
  std::set<std::string> numbers;
  for (const auto& [name, place] : read) {
    numbers.insert(name);
  }
  std::set<std::string> oneToTwenty;
  for (int n = 1; n <= 20; ++n) {
    oneToTwenty.insert(std::to_string(n));
  }
  EXPECT_EQ(numbers, oneToTwenty);

  // The frames, the speed bar and the notification that tells of each throw are still there, as
  // Qt tells of them.
  int widgets = 0;
  for (int i = 0; i < board->childCount(); ++i) {
    widgets += board->child(i)->object() != nullptr ? 1 : 0;
  }
  EXPECT_EQ(widgets, 8) << "six frames, the speed bar and the notification";
}

TEST_F(ToAScreenReader, EachReadOutReadsItsOwnTextAndAnEmptyOneReadsAsEmpty) {
  ChooseRoundTheClock();
  ClickAt(kOnTheBoard);  // a dart: "Antal kast" 1 and "Utfall" its points
  ClickAt(kOnTheBoard);
  ClickAt(kOnTheBoard);
  ClickAt(kOnTheBoard);  // collects the darts: "Utfall" is empty
  ASSERT_EQ(Form().Label(5).caption, "");
  for (int index = 1; index <= 5; ++index) {
    SCOPED_TRACE(testing::Message() << "Label(" << index << ")");
    QAccessibleInterface* readOut =
        QAccessible::queryAccessibleInterface(window.LabelWidget(index));
    ASSERT_NE(readOut, nullptr);
    EXPECT_EQ(readOut->role(), QAccessible::StaticText);
    const std::string name = readOut->text(QAccessible::Name).toStdString();
    EXPECT_EQ(name, Form().Label(index).caption);
    EXPECT_NE(name, window.FrameWidget(index)->title().toStdString())
        << "not named after its frame";
  }
}

}  // namespace
}  // namespace krokvall::qt::window_tests

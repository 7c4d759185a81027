// The window itself: its frame, its menus, the help panel and the look of its texts.

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <vector>

#include "open_window.h"
#include "qt/look.h"
#include "window/game_texts.h"

namespace krokvall::qt::window_tests {
namespace {

using tests::PrintTo;
using tests::RowName;

using TheWindow = OpenWindow;

// The sizes are plain numbers, not multiplied by LayoutScale(), so they hold at a layout scale of
// 1. The window's height is derived from the menu bar's actual height, which depends on the style
// and font.
TEST_F(TheWindow, isCaptionedAndFixedAtA433By307ClientAreaUnderTheMenuBar) {
  EXPECT_EQ(window.windowTitle(), "Krokvall av Lindeborr");

  const QRect client = window.ClientArea()->geometry();
  EXPECT_EQ(client.size(), QSize(433, 307));
  EXPECT_EQ(client.left(), 0);
  // QRect::bottom() is top + height - 1, so 1 is added to reach the first row below the bar: a bar
  // 22 pixels high at y 0 has its bottom at 21, and the client area starts at 22.
  EXPECT_EQ(client.top(), window.menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(window.size(), QSize(433, window.menuBar()->height() + 307));

  // Equal minimum and maximum sizes are what fix a window in Qt: resize() is clamped between them,
  // so the request for 800 x 600 must leave the size as it was.
  const QSize size = window.size();
  EXPECT_EQ(window.minimumSize(), size);
  EXPECT_EQ(window.maximumSize(), size);
  window.resize(800, 600);
  // Lets any resize or layout event still in the queue arrive before the size is read again.
  QApplication::processEvents();
  EXPECT_EQ(window.size(), size) << "the user cannot resize the window";
}

TEST_F(TheWindow, canBeMinimisedButNotMaximised) {
  // CustomizeWindowHint switches off the default title bar hints, so every button has to be asked
  // for by its own flag, and a button whose flag is not set is one the window does not request.
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "only the buttons asked for are shown";
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

  window.showMinimized();
  // The window system may carry out the minimising later, so the state is polled while events are
  // processed instead of being read once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
}

TEST_F(TheWindow, opensCentredOnTheScreenWithItsIcon) {
  // The available geometry leaves out task bars and the like, and the frame geometry below
  // includes the title bar, so it is the whole framed window that has to be centred, not its
  // client area.
  const QPoint centre = window.screen()->availableGeometry().center();
  const QPoint offset = window.frameGeometry().center() - centre;
  // The length is |x| + |y|, and centres are whole pixels, so one pixel of rounding is allowed in
  // total: an offset of (1, 0) passes, (1, 1) does not.
  EXPECT_LE(offset.manhattanLength(), 1)
      << "window centre is off by " << offset.x() << ", " << offset.y();

  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(32, 32)));
}

// --- The menu bar ---

struct MenuEntry {
  // An empty text stands for a separator in the expected table.
  QString text;  // with "&" before the access key
  QKeySequence accessKey;
};

using TheMenuBar = OpenWindow;

TEST_F(TheMenuBar, holdsEveryItemWithItsCaptionAndAccessKeyAndNoShortcut) {
  // Order counts, as the entries are compared by position. "Kör "klockan"" has no "&", so its
  // expected key sequence is empty. The 301 and 501 items share Alt+K; in an open Qt menu a shared
  // access key moves between its items instead of choosing one.
  const std::vector<std::pair<MenuEntry, std::vector<MenuEntry>>> expected = {
      {{"&Meny", QKeySequence(Qt::ALT | Qt::Key_M)},
       {{"Kör \"klockan\"", QKeySequence()},
        {"&Kör 301-an", QKeySequence(Qt::ALT | Qt::Key_K)},
        {"&Kör 501-an", QKeySequence(Qt::ALT | Qt::Key_K)},
        {"", QKeySequence()},  // the separator line
        {"&Avsluta", QKeySequence(Qt::ALT | Qt::Key_A)}}},
      {{"&Inställningar", QKeySequence(Qt::ALT | Qt::Key_I)},
       {{"&SpelNivå", QKeySequence(Qt::ALT | Qt::Key_S)}}},
      {{"&Hjälp", QKeySequence(Qt::ALT | Qt::Key_H)},
       {{"&Hur gör man...?", QKeySequence(Qt::ALT | Qt::Key_H)}}},
  };

  const QList<QAction*> titles = window.menuBar()->actions();
  // A fatal check, because the loop below indexes the titles by the expected table's positions;
  // the same goes for each menu's items.
  ASSERT_EQ(titles.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t m = 0; m < expected.size(); ++m) {
    const auto& [title, items] = expected[m];
    const QAction* menu = titles[static_cast<qsizetype>(m)];
    EXPECT_EQ(menu->text(), title.text);
    // The mnemonic is worked out from the "&" in the text: "&Meny" gives Alt+M, and a text without
    // "&" gives an empty sequence.
    EXPECT_EQ(QKeySequence::mnemonic(menu->text()), title.accessKey) << title.text.toStdString();
    ASSERT_NE(menu->menu(), nullptr);

    const QList<QAction*> actions = menu->menu()->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << title.text.toStdString();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const QAction* action = actions[static_cast<qsizetype>(i)];
      SCOPED_TRACE(items[i].text.toStdString());
      EXPECT_EQ(action->isSeparator(), items[i].text.isEmpty());
      if (!action->isSeparator()) {
        EXPECT_EQ(action->text(), items[i].text);
        EXPECT_EQ(QKeySequence::mnemonic(action->text()), items[i].accessKey);
      }
      // An access key works through its menu, whereas a shortcut would work with the menu closed;
      // no item may have the latter.
      EXPECT_TRUE(action->shortcut().isEmpty());
      EXPECT_FALSE(action->isChecked());
      EXPECT_TRUE(action->isEnabled());
      EXPECT_TRUE(action->isVisible());
    }
  }
}

// One row for each game. shownFrame is used both as a frame index and as a label index, since a
// read-out's label has the same number as the frame around it.
struct GameChoice {
  const char* name;
  int game;
  int shownFrame;
  int hiddenFrame;
  const char* readOut;
};

class ChoosingAGame : public OpenWindow, public ::testing::WithParamInterface<GameChoice> {};

TEST_P(ChoosingAGame, showsItsReadOutAndSetsTheCrosshairGoing) {
  const GameChoice& game = GetParam();
  Choose(Form().mnuNytt(game.game));

  EXPECT_TRUE(window.FrameWidget(game.shownFrame)->isVisible());
  EXPECT_EQ(window.LabelWidget(game.shownFrame)->text(), game.readOut);
  EXPECT_FALSE(window.FrameWidget(game.hiddenFrame)->isVisible());
  // These stay hidden as long as no dart has been thrown; the game's own read-out is the only one
  // of these panels on show.
  for (int frame : {kHelpPanel, kStatus, kThrows, kLastScore}) {
    EXPECT_FALSE(window.FrameWidget(frame)->isVisible()) << "Frame(" << frame << ")";
  }
  // qWaitFor runs the event loop while it waits, which is what lets the timer tick. The line's
  // position is read only after at least three ticks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.Ticks() >= 3; }))
      << "the timer runs once a game is chosen";
  EXPECT_GE(Form().Line2.x1, 0) << "the vertical aiming line has come onto the board";
}

// The empty first argument leaves the suite without a prefix in the test names.
INSTANTIATE_TEST_SUITE_P(, ChoosingAGame,
                         ::testing::Values(GameChoice{.name = "roundTheClock",
                                                      .game = kRoundTheClock,
                                                      .shownFrame = kToHit,
                                                      .hiddenFrame = kPointsLeft,
                                                      .readOut = "1"},
                                           GameChoice{.name = "301",
                                                      .game = k301,
                                                      .shownFrame = kPointsLeft,
                                                      .hiddenFrame = kToHit,
                                                      .readOut = "301"},
                                           GameChoice{.name = "501",
                                                      .game = k501,
                                                      .shownFrame = kPointsLeft,
                                                      .hiddenFrame = kToHit,
                                                      .readOut = "501"}),
                         RowName());

TEST_F(TheMenuBar, spelNivaShowsTheSpeedBarWithItsCheckMarkAndHidesItAgain) {
  QAction* level = Action(Form().mnuNivå);
  ASSERT_NE(level, nullptr);
  // The item works as a toggle: the first trigger shows the bar and sets the check mark, the
  // second undoes both.
  level->trigger();
  EXPECT_TRUE(window.ScrollBarWidget()->isVisible());
  EXPECT_TRUE(level->isChecked());

  level->trigger();
  EXPECT_FALSE(window.ScrollBarWidget()->isVisible());
  EXPECT_FALSE(level->isChecked());
  // No game is chosen in this test, so this asks for an enabled timer without one, and after the
  // speed bar has been hidden.
  EXPECT_TRUE(Form().Timer1.enabled) << "the crosshair keeps moving";
}

TEST_F(TheMenuBar, avslutaClosesTheWindowInTheMiddleOfAGame) {
  Choose(Form().mnuNytt(k301));
  Choose(Form().mnuAvsluta);
  // The window object is a member of the fixture and outlives its closing, so both it and the form
  // can still be asked for their state.
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(Form().IsClosed());
}

// The title's key is pressed with Alt, the item's key without it.
struct AccessKeys {
  Qt::Key title;
  Qt::Key item;
  const char* name;
};

class TheAccessKeys : public OpenWindow, public ::testing::WithParamInterface<AccessKeys> {
 protected:
  // Alt and the title's key open its menu; the item's key then chooses the item.
  void Press(const AccessKeys& keys) {
    // Keyboard input belongs to the active window, so the test waits for activation before it
    // presses a key.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, keys.title, Qt::AltModifier);
    QWidget* menu = nullptr;
    // The lambda stores the popup in `menu` as it polls, so the wait ends with the pointer set to
    // the open menu, which is where the next key must go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = QApplication::activePopupWidget()); }))
        << "the menu opens";
    QTest::keyClick(menu, keys.item);
  }
};

TEST_P(TheAccessKeys, reachEachItemFromTheKeyboard) {
  const AccessKeys& keys = GetParam();
  Press(keys);
  // The item's key picks the outcome to check, so a new row in the table needs a case here, or the
  // default branch fails it. Two rows with the same item key would share one outcome.
  switch (keys.item) {
    case Qt::Key_A:
      EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
      break;
    case Qt::Key_S:
      EXPECT_TRUE(window.ScrollBarWidget()->isVisible());
      break;
    case Qt::Key_H:
      EXPECT_TRUE(window.FrameWidget(kHelpPanel)->isVisible());
      break;
    default:
      FAIL() << "no expectation for this item";
  }
}

// Hjälp and its item both use H without a clash: the first H goes with Alt to the window, the
// second to the open menu.
INSTANTIATE_TEST_SUITE_P(, TheAccessKeys,
                         ::testing::Values(AccessKeys{Qt::Key_M, Qt::Key_A, "menyAvsluta"},
                                           AccessKeys{Qt::Key_I, Qt::Key_S, "spelNiva"},
                                           AccessKeys{Qt::Key_H, Qt::Key_H, "hurGorMan"}),
                         RowName());

// --- The help panel ---

struct BoardPoint {
  QPoint at;  // client pixels, clear of the help texts, wires and ring edges
  // The colour expected there while the panel is hidden.
  Rgb board;
};

// Points of the board between the lines of help text.
const std::vector<BoardPoint> kUnderTheHelpPanel = {
    {{150, 104}, kSingles},  // straight above the centre, inner singles
    {{80, 104}, kSingles},   // the outer singles
    {{150, 140}, kSingles},  // the outer bull
    {{73, 242}, kRings},     // the double ring
};

using TheHelpPanel = OpenWindow;

TEST_F(TheHelpPanel, coversTheBoardInAGrabbedImageWhileItsItemIsChecked) {
  QAction* help = Action(Form().mnuHur);
  ASSERT_NE(help, nullptr);
  // Taken before the panel is shown, this image serves twice: to confirm the points' colours now,
  // and as the reference once the panel is hidden again.
  const QImage board = GrabClientArea();
  for (const BoardPoint& p : kUnderTheHelpPanel) {
    // Confirms that each point shows a board colour first; on a point that was already background,
    // the check with the panel shown would prove nothing.
    ASSERT_EQ(At(board, p.at.x(), p.at.y()), p.board) << "at " << p.at.x() << ", " << p.at.y();
  }

  help->trigger();
  EXPECT_TRUE(help->isChecked());
  const QImage covered = GrabClientArea();
  for (const BoardPoint& p : kUnderTheHelpPanel) {
    EXPECT_EQ(At(covered, p.at.x(), p.at.y()), kBackground)
        << "at " << p.at.x() << ", " << p.at.y();
  }
  // The help texts are painted on it, in the help panel's text colour.
  const auto* line = window.findChild<QLabel*>("lblHjälp(3)");
  ASSERT_NE(line, nullptr);
  // A widget's geometry is relative to its parent, so the label's rectangle is moved by the
  // panel's position to match the coordinates of the grabbed client area.
  const QRect text = line->geometry().translated(window.FrameWidget(kHelpPanel)->pos());
  int inked = 0;
  for (int y = text.top(); y <= text.bottom(); ++y) {
    for (int x = text.left(); x <= text.right(); ++x) {
      // Only pixels of exactly the text colour count. Antialiased glyph edges blend with the
      // background and are missed, so the threshold below asks for far fewer pixels than the text
      // covers.
      inked += At(covered, x, y) == kText ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 20) << "the text of lblHjälp(3) is seen";

  help->trigger();
  EXPECT_FALSE(help->isChecked());
  // The whole images are compared, so anything else that changed between the two grabs would fail
  // this as well.
  EXPECT_EQ(GrabClientArea(), board) << "hiding the panel shows the board again";
}

TEST_F(TheHelpPanel, liesAboveTheSidePanelsFrames) {
  Choose(Form().mnuNytt(k301));
  Choose(Form().mnuHur);
  // Frame(1) "Kvar" and the help panel overlap at the top of the side panel.
  const QPoint inKvar = window.FrameWidget(kPointsLeft)->geometry().center();
  // The precondition for the rest: unless the two overlap at this point, neither the widget found
  // there nor the painted pixels would tell which lies on top.
  ASSERT_TRUE(window.FrameWidget(kHelpPanel)->geometry().contains(inKvar));
  // childAt() returns the innermost visible child at the point, which may be a help label and not
  // the panel itself, so an ancestor check is accepted too.
  QWidget* top = window.ClientArea()->childAt(inKvar);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top == window.FrameWidget(kHelpPanel) ||
              window.FrameWidget(kHelpPanel)->isAncestorOf(top))
      << "found " << top->objectName().toStdString();

  // Where the caption "Kvar" and its "301" were, the grabbed image shows only the help panel.
  const QImage image = GrabClientArea();
  // All 41 x 10 pixels must be plain background, so no help text may reach into this area. The
  // fatal check stops at the first wrong pixel instead of reporting up to 410.
  for (int y = 21; y <= 30; ++y) {
    for (int x = 340; x <= 380; ++x) {
      ASSERT_EQ(At(image, x, y), kBackground) << "at " << x << ", " << y;
    }
  }
}

// --- Fonts and texts ---

struct FontUse {
  const char* widget;  // objectName
  int pixelSize;
  bool bold;
};

using TheTexts = OpenWindow;

TEST_F(TheTexts, drawMsSansSerifInLiberationSansAtWholePixelSizes) {
  const std::vector<FontUse> uses = {
      {"Frame(1)", 16, false}, {"Frame(0)", 16, false},    {"Label(1)", 24, true},
      {"Label(2)", 24, true},  {"Label(3)", 18, false},    {"Label(4)", 18, false},
      {"Label(5)", 18, false}, {"lblHjälp(0)", 18, false}, {"lblHjälp(6)", 18, false},
  };
  for (const FontUse& use : uses) {
    const auto* widget = window.findChild<QWidget*>(use.widget);
    ASSERT_NE(widget, nullptr) << use.widget;
    // The font keeps the family it was asked for, while QFontInfo reports the one actually used to
    // draw. Checking both shows that the name is kept and that the substitution takes place.
    EXPECT_EQ(widget->font().family(), "MS Sans Serif") << use.widget;
    const QFontInfo info(widget->font());
    EXPECT_EQ(info.family(), "Liberation Sans") << use.widget;
    EXPECT_EQ(info.pixelSize(), use.pixelSize) << use.widget;
    EXPECT_EQ(info.bold(), use.bold) << use.widget;
  }
  // The board numbers are painted by the canvas in 9.75 pt bold.
  const QFontInfo numbers(ToQFont(Form().lblSiffra(1).font));
  EXPECT_EQ(numbers.family(), "Liberation Sans");
  // 9.75 points at 96 dots per inch are 9.75 * 96 / 72 = 13 pixels.
  EXPECT_EQ(numbers.pixelSize(), 13);
  EXPECT_TRUE(numbers.bold());
}

// Whether `text`, laid out as the label lays it out, lies wholly inside `box`.
::testing::AssertionResult FitsIn(const QString& text, const QFont& font, QRect box, int flags) {
  const QFontMetrics metrics(font);
  // Only letters that occur in the text are looked up. This comes before measuring because a size
  // alone would not reveal a missing glyph.
  for (const char32_t letter : {U'å', U'ä', U'ö', U'Å', U'Ä', U'Ö'}) {
    if (text.contains(QString::fromUcs4(&letter, 1)) && !metrics.inFontUcs4(letter)) {
      return ::testing::AssertionFailure() << "the font has no glyph for a Swedish letter";
    }
  }
  // The text is aligned, and wrapped if the flags say so, within the box but not cut to it, so a
  // text that is too long gives a rectangle that sticks out.
  const QRect needed = metrics.boundingRect(box, flags, text);
  // The font's line height does not depend on the text, so a box too low for one line fails
  // whatever is written in it.
  if (box.contains(needed) && metrics.height() <= box.height()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "\"" << text.toStdString() << "\" needs " << needed.width() << " x " << needed.height()
         << " at " << needed.x() << ", " << needed.y() << ", its box is " << box.width() << " x "
         << box.height();
}

TEST_F(TheTexts, fitWhollyInsideTheirBoxes) {
  // Every read-out with the texts a game writes into it, and every help text.
  const std::vector<std::pair<int, std::vector<QString>>> readOuts = {
      {1, {"301", "501", "0", "261", "-20"}},
      {2, {"20", "1", "19"}},
      {3, {"Hämta pilarna"}},
      {4, {"0", "8", "123"}},
      {5, {"", "0", "60", "50"}},
  };
  for (const auto& [index, texts] : readOuts) {
    QLabel* label = window.LabelWidget(index);
    for (const QString& text : texts) {
      // The texts are set on the widget directly, without playing a game; the form's own captions
      // stay as they are.
      label->setText(text);
      if (index == 1) {
        // After this the label's box follows its text, so for Label(1) the check that counts is
        // the one against the frame.
        label->adjustSize();  // Label(1) sizes itself to its caption
      }
      // Rebuilds the layout flags from the label's own settings, so that the text is measured with
      // the same alignment and wrapping as it is shown with.
      const int flags = static_cast<int>(label->alignment()) |
                        (label->wordWrap() ? static_cast<int>(Qt::TextWordWrap) : 0);
      EXPECT_TRUE(FitsIn(text, label->font(), label->rect(), flags)) << "Label(" << index << ")";
      // The label's geometry is in its frame's coordinates, hence the comparison with the frame's
      // rect(), which starts at 0, 0.
      EXPECT_TRUE(window.FrameWidget(index)->rect().contains(label->geometry()))
          << "Label(" << index << ") with \"" << text.toStdString() << "\" stays in its frame";
    }
  }
  for (int index = 0; index <= 6; ++index) {
    const auto* help = window.findChild<QLabel*>(QStringLiteral("lblHjälp(%1)").arg(index));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->width(), 342);
    // Without the word wrap flag a line wider than the label is not broken but sticks out of the
    // box, and so fails.
    EXPECT_TRUE(FitsIn(help->text(), help->font(), help->rect(), Qt::AlignHCenter | Qt::AlignTop))
        << "lblHjälp(" << index << ")";
  }
  // Each frame's caption, from its indent to its end, within the frame's width.
  for (int index = 0; index <= 5; ++index) {
    const QGroupBox* frame = window.FrameWidget(index);
    const QFontMetrics metrics(frame->font());
    // The caption starts 6 pixels in and needs 4 after it: one that is 50 pixels wide takes a
    // frame of at least 60.
    EXPECT_LE(6 + metrics.horizontalAdvance(frame->title()) + 4, frame->width())
        << frame->title().toStdString();
  }
  // The board numbers, painted centred in their 19 x 16 places.
  Form().lblSiffra.ForEach([&](int index, const ctl::Label& number) {
    if (index == 0) {
      return;
    }
    // Rounds outwards to whole pixels: a place from 10.5 to 29.5 becomes 10 to 30. Only its size
    // is used below, with the box moved to the origin.
    const QRect place = ToQRectF(number.place).toAlignedRect();
    EXPECT_TRUE(FitsIn(ToQString(number.caption), ToQFont(number.font),
                       QRect(QPoint(0, 0), place.size()), Qt::AlignHCenter | Qt::AlignTop))
        << "lblSiffra(" << index << ")";
  });
}

// A group box is etched round its edge, half a caption line down; its caption interrupts the top
// line, and a box without a caption has it whole.
class AGroupBox : public OpenWindow {};

TEST_F(AGroupBox, hasItsCaptionInAGapOfItsTopLineAndNoGapWithoutOne) {
  ChooseRoundTheClock();
  QGroupBox* frame = window.FrameWidget(kToHit);
  ASSERT_TRUE(frame->isVisible());
  // The row of the etched top line: with a font 18 pixels high it is row 9.
  const int top = QFontMetrics(frame->font()).height() / 2;
  const QColor dark = frame->palette().color(QPalette::Dark);
  const int line = frame->width() - 1;  // the dark line's pixels along the top
  // Grabs the frame afresh on each call, so the same count can be taken before and after the
  // caption is removed. Only exact matches with the palette's dark colour count.
  const auto darkAlongTheTop = [&] {
    const QImage image = frame->grab().toImage();
    int pixels = 0;
    for (int x = 0; x < line; ++x) {
      pixels += image.pixelColor(x, top).rgb() == dark.rgb() ? 1 : 0;
    }
    return pixels;
  };
  EXPECT_LT(darkAlongTheTop(), line) << "with its caption";
  frame->setTitle(QString());
  // With no caption, every pixel from x = 0 to width - 2 must be dark, which shows that the gap
  // came from the caption.
  EXPECT_EQ(darkAlongTheTop(), line) << "without a caption";
}

}  // namespace
}  // namespace krokvall::qt::window_tests

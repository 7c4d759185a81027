// How both front ends show the window and read input: the pointer's buttons as clicks and double
// clicks, the keys that move the keyboard, a group box's edges, a message box's lines and the
// announcements kept for a screen reader.

#include "presentation/presentation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/game_texts.h"

namespace krokvall::presentation {
namespace {

using tests::PrintTo;

// --- The pointer's buttons ---

// A press or a release of a button, where it is in the client area's pixels; a press with the
// system's count of quick presses.
struct ButtonEvent {
  bool press;
  PointerButton button;
  // Has a meaning for a press only; releases carry 0 and the test never hands that on.
  int clickCount;
  float x;
  float y;
};

constexpr int kThirdQuickPress = 3;  // as a browser counts on; the desktop counts a new run

// The count stands before the button, so a press of the right or middle button has to spell out
// its count as well.
ButtonEvent PressAt(float x, float y, int count = kPressOnItsOwn,
                    PointerButton b = PointerButton::Left) {
  return {true, b, count, x, y};
}
ButtonEvent ReleaseAt(float x, float y, PointerButton b = PointerButton::Left) {
  return {false, b, 0, x, y};
}

// On the board, and places where the window's routing keeps a click from it.
constexpr float kBoardX = 150;
constexpr float kBoardY = 150;
// A second place on the board, so that a press and its release can be apart while the click still
// reaches the game.
constexpr float kElsewhereOnTheBoardX = 60;
constexpr float kElsewhereOnTheBoardY = 200;
constexpr float kRightOfTheWindowX = 500;
constexpr float kOnTheNumber20X = 150;
constexpr float kOnTheNumber20Y = 12;

struct ClickRow {
  std::string name;
  std::vector<ButtonEvent> events;
  // One entry per event, None included, so the length must match that of the events.
  std::vector<Click> clicks;  // what each event is to the window
  int darts;                  // on the board after them, each click routed where it lands
};

class Clicks : public LoadedForm, public ::testing::WithParamInterface<ClickRow> {};

// One reader lives through the whole row, because what a release means depends on the presses
// before it. Its answers are then played into the form, so a row checks both the reading of the
// buttons and the window's routing: a release to the right of the window still reads as a click,
// but leaves 0 darts.
TEST_P(Clicks, comeOfTheLeftButtonAndLandWhereTheirEventIs) {
  const ClickRow& row = GetParam();
  ClickReader reader;
  std::vector<Click> clicks;
  for (const ButtonEvent& event : row.events) {
    // The reader is told the button and the count but not the position, so the distance between
    // press and release cannot change its answer.
    const Click click =
        event.press ? reader.Press(event.button, event.clickCount) : reader.Release(event.button);
    clicks.push_back(click);
    // The position is that of the event being handled. That puts a click where the button was
    // released, and a double click where the second press was made.
    if (click == Click::Click) {
      form.PointerClick(event.x, event.y);
    } else if (click == Click::DoubleClick) {
      form.PointerDoubleClick(event.x, event.y);
    }
  }
  EXPECT_EQ(clicks, row.clicks);
  EXPECT_EQ(form.State().dartsOnBoard, row.darts);
}

constexpr Click kNone = Click::None;
constexpr Click kClick = Click::Click;
constexpr Click kDouble = Click::DoubleClick;
constexpr PointerButton kRight = PointerButton::Right;
constexpr PointerButton kMiddle = PointerButton::Middle;

// A double click reads as None, Click, DoubleClick, None. The second press throws at once, so its
// release must give None or the pair would throw three darts instead of two. A third quick press,
// count 3, starts afresh: None, then Click at its release. A left press stays pending while the
// right button goes down and up, and it is used up by its first release, so a second release gives
// None.
INSTANTIATE_TEST_SUITE_P(
    Pointer, Clicks,
    ::testing::Values(
        ClickRow{"aPressAndItsReleaseIsAClick",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY)},
                 {kNone, kClick},
                 1},
        ClickRow{"aPressAndAReleaseFarApartIsAClickWhereTheReleaseIs",
                 {PressAt(kOnTheNumber20X, kOnTheNumber20Y),
                  ReleaseAt(kElsewhereOnTheBoardX, kElsewhereOnTheBoardY)},
                 {kNone, kClick},
                 1},
        ClickRow{"aReleaseOutsideTheWindowIsAClickTheWindowNeverGets",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kRightOfTheWindowX, kBoardY)},
                 {kNone, kClick},
                 0},
        ClickRow{"aReleaseOverABoardNumberIsAClickTheNumberKeeps",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kOnTheNumber20X, kOnTheNumber20Y)},
                 {kNone, kClick},
                 0},
        ClickRow{"aDoubleClickIsAClickThenADoubleClickAtTheSecondPress",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kBoardX, kBoardY)},
                 {kNone, kClick, kDouble, kNone},
                 2},
        ClickRow{
            "aDoubleClickLandsWhereItsSecondPressIs",
            {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY),
             PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kRightOfTheWindowX, kBoardY)},
            {kNone, kClick, kDouble, kNone},
            2},
        ClickRow{"aThirdQuickPressIsAClickOfItsOwn",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY, kThirdQuickPress), ReleaseAt(kBoardX, kBoardY)},
                 {kNone, kClick, kDouble, kNone, kNone, kClick},
                 3},
        ClickRow{"twoDoubleClicksInARowAreFourThrows",
                 {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY),
                  PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kBoardX, kBoardY)},
                 {kNone, kClick, kDouble, kNone, kNone, kClick, kDouble, kNone},
                 0},  // three darts, then the fourth throw collects them
        ClickRow{
            "theRightButtonNeverThrows",
            {PressAt(kBoardX, kBoardY, kPressOnItsOwn, kRight), ReleaseAt(kBoardX, kBoardY, kRight),
             PressAt(kBoardX, kBoardY, kDoubleClickCount, kRight),
             ReleaseAt(kBoardX, kBoardY, kRight)},
            {kNone, kNone, kNone, kNone},
            0},
        ClickRow{"theMiddleButtonNeverThrows",
                 {PressAt(kBoardX, kBoardY, kPressOnItsOwn, kMiddle),
                  ReleaseAt(kBoardX, kBoardY, kMiddle)},
                 {kNone, kNone},
                 0},
        ClickRow{"theRightButtonInsideALeftClickLeavesItAClick",
                 {PressAt(kBoardX, kBoardY), PressAt(kBoardX, kBoardY, kPressOnItsOwn, kRight),
                  ReleaseAt(kBoardX, kBoardY, kRight), ReleaseAt(kBoardX, kBoardY)},
                 {kNone, kNone, kNone, kClick},
                 1},
        ClickRow{
            "aReleaseWhosePressWentElsewhereIsNothing", {ReleaseAt(kBoardX, kBoardY)}, {kNone}, 0},
        ClickRow{
            "aPressIsReleasedOnce",
            {PressAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY), ReleaseAt(kBoardX, kBoardY)},
            {kNone, kClick, kNone},
            1},
        ClickRow{"aDoubleClickWhoseFirstPressWentElsewhereIsStillADoubleClick",
                 {PressAt(kBoardX, kBoardY, kDoubleClickCount), ReleaseAt(kBoardX, kBoardY)},
                 {kDouble, kNone},
                 1}),
    RowName());

// --- The keyboard's place ---

struct FocusRow {
  std::string name;
  FocusKey key;
  KeyboardFocus before;
  KeyboardFocus after;
};

class KeyboardPlace : public ::testing::TestWithParam<FocusRow> {};

// The new place follows from the key and the present place alone. Just two rows change it: Escape
// and Tab in the speed bar. In the others the keyboard stays where it was, as with Escape in an
// open menu or Tab in a message box.
TEST_P(KeyboardPlace, movesOnlyFromTheSpeedBarToTheGameArea) {
  const FocusRow& row = GetParam();
  EXPECT_EQ(FocusAfterKey(row.key, row.before), row.after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardPlace,
    ::testing::Values(FocusRow{"escapeLeavesTheSpeedBar", FocusKey::Escape, KeyboardFocus::SpeedBar,
                               KeyboardFocus::GameArea},
                      FocusRow{"tabLeavesTheSpeedBar", FocusKey::Tab, KeyboardFocus::SpeedBar,
                               KeyboardFocus::GameArea},
                      FocusRow{"anotherKeyLeavesTheSpeedBarItsKeys", FocusKey::Other,
                               KeyboardFocus::SpeedBar, KeyboardFocus::SpeedBar},
                      FocusRow{"escapeInTheGameAreaStaysThere", FocusKey::Escape,
                               KeyboardFocus::GameArea, KeyboardFocus::GameArea},
                      FocusRow{"escapeInAnOpenMenuIsTheMenus", FocusKey::Escape,
                               KeyboardFocus::Menu, KeyboardFocus::Menu},
                      FocusRow{"tabInTheMessageBoxIsTheBoxs", FocusKey::Tab,
                               KeyboardFocus::MessageBox, KeyboardFocus::MessageBox}),
    RowName());

// --- A group box's edges ---

struct EdgeRow {
  std::string name;
  // In order: the box's width and height, the height of the caption's line, the caption's width,
  // and the scale, where 1 is normal size.
  GroupBoxMeasures box;
  // The dark and light edges and the caption's gap are each left, top, width and height; the last
  // number is where the caption's text starts.
  GroupBoxEdges edges;
};

class GroupBoxEdgeRows : public ::testing::TestWithParam<EdgeRow> {};

// For a box of 65 by 50 with a line of 13, the top edge is at 13 / 2 rounded down, 6. The dark
// edge is 65 - 1 = 64 wide and 50 - 6 - 1 = 43 high, which leaves room for the light edge, the
// same rectangle moved one pixel right and down. That one pixel does not grow with the scale.
TEST_P(GroupBoxEdgeRows, lieHalfACaptionLineDownWithTheCaptionsGapAtItsIndent) {
  const EdgeRow& row = GetParam();
  const GroupBoxEdges edges = GroupBoxEdgesOf(row.box);
  EXPECT_EQ(edges.dark, row.edges.dark);
  EXPECT_EQ(edges.light, row.edges.light);
  // The gap starts at the indent, 6 times the scale, and is the caption's width plus a padding of
  // 2 times the scale on both sides: 26 + 2 + 2 = 30. At scale 0.75 the indent 4.5 becomes 5 and
  // the padding 1.5 becomes 2, so a caption of 20 gets 24. An empty caption gets a width of 0, not
  // the bare padding.
  EXPECT_EQ(edges.captionGap, row.edges.captionGap);
  // Indent plus padding, each rounded before they are added: 6 + 2 = 8 at scale 1, and 5 + 2 = 7
  // at 0.75. It keeps its value when the caption is empty.
  EXPECT_EQ(edges.captionLeft, row.edges.captionLeft);
}

// "Kvar" is 65 by 50 pixels; its caption's line 13 pixels high, 26 wide.
INSTANTIATE_TEST_SUITE_P(
    Frames, GroupBoxEdgeRows,
    ::testing::Values(EdgeRow{"pointsLeft",
                              {65, 50, 13, 26, 1},
                              {{0, 6, 64, 43}, {1, 7, 64, 43}, {6, 0, 30, 13}, 8}},
                      EdgeRow{"anEvenLineIsHalvedExactly",
                              {65, 50, 14, 26, 1},
                              {{0, 7, 64, 42}, {1, 8, 64, 42}, {6, 0, 30, 14}, 8}},
                      EdgeRow{"aFractionalAdvanceKeepsItsFraction",
                              {88, 75, 13, 37.25F, 1},
                              {{0, 6, 87, 68}, {1, 7, 87, 68}, {6, 0, 41.25F, 13}, 8}},
                      EdgeRow{"atTwiceTheSizeTheIndentAndPaddingDouble",
                              {130, 100, 26, 52, 2},
                              {{0, 13, 129, 86}, {1, 14, 129, 86}, {12, 0, 60, 26}, 16}},
                      EdgeRow{"atThreeQuartersTheIndentAndPaddingRoundHalfUp",
                              {49, 38, 10, 20, 0.75},
                              {{0, 5, 48, 32}, {1, 6, 48, 32}, {5, 0, 24, 10}, 7}},
                      EdgeRow{"anEmptyCaptionLeavesNoGap",
                              {65, 50, 13, 0, 1},
                              {{0, 6, 64, 43}, {1, 7, 64, 43}, {6, 0, 0, 13}, 8}}),
    RowName());

// --- A message box's text ---

struct LinesRow {
  std::string name;
  std::string text;
  std::vector<std::string> lines;
};

class MessageBoxLines : public ::testing::TestWithParam<LinesRow> {};

// The result has one line more than the text has carriage returns: none gives one line, even for
// an empty text, and "Gå ut\r" gives two, the last one empty. Empty lines are kept, and a line
// feed stays inside its line as ordinary text.
TEST_P(MessageBoxLines, endAtEachLoneCarriageReturn) {
  const LinesRow& row = GetParam();
  EXPECT_EQ(MessageLines(row.text), row.lines);
}

// Long enough to show that lines are split at carriage returns alone and not wrapped at some
// width.
const std::string kLongLine(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxLines,
    ::testing::Values(
        LinesRow{"startOnADouble", kStartOnADouble.prompt, {"Börja med", "en 'dubbel'"}},
        LinesRow{"finishOnADouble", kFinishOnADouble.prompt, {"Gå ut", "på en", "'dubbel'"}},
        LinesRow{"aTextWithNoBreakIsOneLine", "Nä!", {"Nä!"}},
        LinesRow{"anEmptyTextIsOneEmptyLine", "", {""}},
        LinesRow{"aBreakAtTheEndLeavesAnEmptyLastLine", "Gå ut\r", {"Gå ut", ""}},
        LinesRow{"twoBreaksInARowLeaveAnEmptyLine", "Gå ut\r\rpå en", {"Gå ut", "", "på en"}},
        LinesRow{"aLongLineStaysWhole", kLongLine + "\r" + kLongLine, {kLongLine, kLongLine}},
        LinesRow{"aLineFeedIsNoBreak", "Gå ut\npå en", {"Gå ut\npå en"}}),
    RowName());

// --- Announcements ---

struct DropRow {
  std::string name;
  // How many announcements are held at the moment, before dropping.
  std::size_t kept;
  std::size_t dropped;
};

class Announcements : public ::testing::TestWithParam<DropRow> {};

// The answer is the excess over kKeptAnnouncements, and 0 up to and including that limit. The
// counts are unsigned, so a plain subtraction below the limit would wrap round to a huge number;
// the row with 0 held guards against that.
TEST_P(Announcements, keepTheLatestOnes) {
  const DropRow& row = GetParam();
  EXPECT_EQ(AnnouncementsToDrop(row.kept), row.dropped);
}

// The rows round the limit are written relative to the constant, so they still hold if it is
// changed, as long as at least one announcement is kept.
INSTANTIATE_TEST_SUITE_P(
    ScreenReader, Announcements,
    ::testing::Values(DropRow{"none", 0, 0}, DropRow{"theFirst", 1, 0},
                      DropRow{"asManyAsAreKept", kKeptAnnouncements, 0},
                      DropRow{"oneMoreDropsTheOldest", kKeptAnnouncements + 1, 1},
                      DropRow{"aRunOfThemDropsAllButTheKept", kKeptAnnouncements + 5, 5}),
    RowName());

}  // namespace
}  // namespace krokvall::presentation

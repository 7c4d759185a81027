// The window's inventory, pinned control by control: every control with its place, looks and
// state as the window opens, the game state, the help toggle, quitting, and which pointer input
// reaches the window. A failure here means the inventory changed, not that a rule broke.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using tests::PrintTo;

using ctl::Color;
using ctl::DrawMode;
using ctl::FillStyle;
using ctl::Font;
using ctl::Rect;

// Expected font in the one family these tests pin. Bold defaults to false, so a row names it only
// for the heavy read-outs and the board numbers.
Font SansSerif(double points, bool bold = false) {
  return {"MS Sans Serif", points, bold};
}

// --- The controls before any code runs ---

TEST(WindowAtStart, hasItsCaptionAndTheSystemBackground) {
  const Form1 form;
  EXPECT_EQ(form.caption, "Krokvall av Lindeborr");
  EXPECT_EQ(form.backColor, Color::ButtonFace());
  EXPECT_FALSE(form.IsClosed());
}

// Form1 is built here without the load that LoadedForm stands for, so lblSiffra, Shape1 and Line6
// hold just the element 0 from which further ones are copied. Label begins at 1 because its
// indices pair with the frames: the same constant, such as kPointsLeft, picks both the frame and
// its read-out, while Frame(0) is the help panel with the lblHjälp texts.
TEST(WindowAtStart, controlArraysHoldTheirIndices) {
  const Form1 form;
  EXPECT_EQ(IndicesOf(form.Frame), (std::vector{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(IndicesOf(form.Label), (std::vector{1, 2, 3, 4, 5}));
  EXPECT_EQ(IndicesOf(form.lblHjälp), (std::vector{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(IndicesOf(form.lblSiffra), (std::vector{0}));
  EXPECT_EQ(IndicesOf(form.Shape1), (std::vector{0}));
  EXPECT_EQ(IndicesOf(form.Line6), (std::vector{0}));
  EXPECT_EQ(IndicesOf(form.shpPil), (std::vector{0, 1, 2}));
  EXPECT_EQ(IndicesOf(form.mnuNytt), (std::vector{0, 1, 2}));
}

// Load() copies element 0 with all its looks but forces the copy to be hidden, so a caller must
// set visible itself once the new element is in place.
TEST(ControlArray, newElementIsAHiddenCopyOfElementZero) {
  ctl::Label shown;
  shown.caption = "00";
  shown.place = {25, 292, 19, 16};
  ctl::ControlArray<ctl::Label> labels = {{0, shown}};
  // Without this the hidden state checked below would prove nothing, since a plain copy of a
  // hidden template would be hidden too.
  ASSERT_TRUE(labels(0).visible);

  ctl::Label& created = labels.Load(7);

  EXPECT_EQ(created.caption, "00");
  EXPECT_EQ(created.place, (Rect{25, 292, 19, 16}));
  EXPECT_FALSE(created.visible);
  EXPECT_TRUE(labels(0).visible);
  EXPECT_EQ(IndicesOf(labels), (std::vector{0, 7}));
  // Loading an index twice is an error, as is reading one that was never loaded. std::out_of_range
  // derives from std::logic_error, so the first check accepts either type and the second accepts
  // only the narrower one.
  EXPECT_THROW(labels.Load(7), std::logic_error);
  EXPECT_THROW(labels(3), std::out_of_range);
}

// One expected frame; the index is the element's number in the control array, not its position in
// the table.
struct FrameRow {
  int index;
  std::string caption;
  Rect place;
};

// The frames for kPointsLeft and kToHit lie one pixel apart and so cover nearly the same spot,
// which works only while at most one of them is shown. The others have places of their own.
TEST(WindowAtStart, framesAreHiddenInTheirPlaces) {
  const Form1 form;
  const std::vector<FrameRow> frames = {
      {kHelpPanel, "Hjälp", {37, 9, 349, 285}},    {kPointsLeft, "Kvar", {337, 8, 65, 50}},
      {kToHit, "Träffa", {338, 9, 65, 50}},        {kStatus, "Status", {328, 71, 88, 75}},
      {kThrows, "Antal kast", {327, 155, 88, 48}}, {kLastScore, "Utfall", {327, 207, 88, 48}},
  };
  // The checks in the loop do not stop the test, so the trace is what ties each failure to its
  // frame.
  for (const FrameRow& row : frames) {
    SCOPED_TRACE("Frame(" + std::to_string(row.index) + ")");
    const ctl::Frame& frame = form.Frame(row.index);
    EXPECT_EQ(frame.caption, row.caption);
    EXPECT_EQ(frame.place, row.place);
    EXPECT_FALSE(frame.visible);
    EXPECT_EQ(frame.font, SansSerif(12));
  }
  EXPECT_EQ(form.Frame(kHelpPanel).backColor, kWindowColour);
  EXPECT_EQ(form.Frame(kHelpPanel).foreColor, kDarkGreen);
}

// The two flags default to false, so the designated initialisers below name them just where a
// read-out differs: autoSize for the points left, wordWrap for the status text.
struct ReadOutRow {
  int index;
  std::string caption;
  Rect place;
  Font font;
  bool autoSize = false;
  bool wordWrap = false;
};

// The labels' own visible flag is true although their frames start hidden, so a read-out needs no
// change of its own when its frame is shown. The captions are those from before a game: 301 and 20
// are both set, though a chosen game uses one of the two.
TEST(WindowAtStart, readOutsShowTheirStartingCaptions) {
  const Form1 form;
  const std::vector<ReadOutRow> readOuts = {
      {.index = kPointsLeft,
       .caption = "301",
       .place = {4, 17, 58, 29},
       .font = SansSerif(18, true),
       .autoSize = true},
      {.index = kToHit, .caption = "20", .place = {18, 17, 30, 29}, .font = SansSerif(18, true)},
      {.index = kStatus,
       .caption = "Hämta pilarna",
       .place = {4, 18, 81, 54},
       .font = SansSerif(13.5),
       .wordWrap = true},
      {.index = kThrows, .caption = "0", .place = {3, 19, 81, 28}, .font = SansSerif(13.5)},
      {.index = kLastScore, .caption = "", .place = {3, 19, 81, 28}, .font = SansSerif(13.5)},
  };
  for (const ReadOutRow& row : readOuts) {
    SCOPED_TRACE("Label(" + std::to_string(row.index) + ")");
    const ctl::Label& label = form.Label(row.index);
    EXPECT_EQ(label.caption, row.caption);
    EXPECT_EQ(label.place, row.place);
    EXPECT_EQ(label.font, row.font);
    EXPECT_EQ(label.autoSize, row.autoSize);
    EXPECT_EQ(label.wordWrap, row.wordWrap);
    EXPECT_TRUE(label.visible);
  }
}

TEST(WindowAtStart, helpTextsReadFromTopToBottom) {
  const Form1 form;
  const std::vector<std::pair<float, std::string>> texts = {
      {31, "Om man hittar av den yttre \"ringen\""},
      {64, "så ger detta två gånger siffran."},
      {102, "Detta kallas för en \"dubbel\"."},
      {136, "Man både börjar och"},
      {167, "går ut på en \"dubbel\"."},
      {203, "Den inre ringen ger"},
      {241, "tre gånger siffran."},
  };
  // A text's index is its position in the table, so the bound must follow the table's seven rows.
  // Only the top and the caption vary; left edge, width, height, colour and font are shared.
  for (int i = 0; i <= 6; ++i) {
    SCOPED_TRACE("lblHjälp(" + std::to_string(i) + ")");
    const ctl::Label& label = form.lblHjälp(i);
    const auto& [top, text] = texts[static_cast<std::size_t>(i)];
    EXPECT_EQ(label.caption, text);
    EXPECT_EQ(label.place, (Rect{4, top, 342, 24}));
    EXPECT_EQ(label.foreColor, kDarkGreen);
    EXPECT_EQ(label.font, SansSerif(13.5));
    EXPECT_TRUE(label.visible);
  }
}

// Element 0 of each array is the pattern that Load() copies, so a colour, font or draw mode
// changed here carries over to the numbers, rings and wires made from it. The end points of
// Line6(0) are pinned with the other lines further down.
TEST(WindowAtStart, boardTemplatesAreHidden) {
  const Form1 form;
  const ctl::Label& number = form.lblSiffra(0);
  EXPECT_EQ(number.caption, "00");
  EXPECT_EQ(number.place, (Rect{25, 292, 19, 16}));
  EXPECT_FALSE(number.visible);
  EXPECT_EQ(number.foreColor, kDarkGreen);
  EXPECT_EQ(number.font, SansSerif(9.75, true));

  const ctl::Shape& disc = form.Shape1(0);
  EXPECT_EQ(disc.place, (Rect{116, 180, 81, 33}));
  EXPECT_FALSE(disc.visible);
  EXPECT_EQ(disc.borderColor, kWireColour);
  EXPECT_EQ(disc.fillColor, Color::ButtonFace());
  EXPECT_EQ(disc.fillStyle, FillStyle::Transparent);
  EXPECT_EQ(disc.drawMode, DrawMode::Normal);

  const ctl::Line& wire = form.Line6(0);
  EXPECT_FALSE(wire.visible);
  EXPECT_EQ(wire.borderColor, kWireColour);
  EXPECT_EQ(wire.borderWidth, 1);
  EXPECT_EQ(wire.drawMode, DrawMode::Normal);
}

// These are resting places from before a throw. A marker is shown when its dart lands, and by then
// it has moved to the aim point.
TEST(WindowAtStart, dartMarkersAreHiddenInvertedDiscs) {
  const Form1 form;
  const std::vector<Rect> places = {{311, 93, 8, 8}, {311, 115, 8, 8}, {312, 136, 8, 8}};
  for (int n = 0; n <= 2; ++n) {
    SCOPED_TRACE("shpPil(" + std::to_string(n) + ")");
    const ctl::Shape& marker = form.shpPil(n);
    EXPECT_EQ(marker.place, places[static_cast<std::size_t>(n)]);
    EXPECT_FALSE(marker.visible);
    EXPECT_EQ(marker.fillStyle, FillStyle::Solid);
    EXPECT_EQ(marker.drawMode, DrawMode::Invert);
  }
}

// Holds a pointer into the form under test, so the form must outlive the rows; the test below
// declares it first.
struct LineRow {
  std::string name;
  const ctl::Line* line;
  float x1, y1, x2, y2;
  Color colour;
  int width;
  DrawMode drawMode;
};

// Line1 lies at y -1 and Line2 at x -1, one pixel outside a client area that starts at 0. They are
// therefore visible from the start yet cannot be seen, and no code has to show them before they
// move in.
TEST(WindowAtStart, aimingLinesLieJustOutsideTheClientAreaBesideTheSeparators) {
  const Form1 form;
  const std::vector<LineRow> lines = {
      {"Line1", &form.Line1, 0, -1, 305, -1, Color::ButtonShadow(), 1, DrawMode::Invert},
      {"Line2", &form.Line2, -1, 0, -1, 319, Color::ButtonShadow(), 1, DrawMode::Invert},
      {"Line3", &form.Line3, 310, 0, 310, 320, Color::Rgb(208, 240, 208), 1, DrawMode::Normal},
      {"Line4", &form.Line4, 307, 0, 307, 323, Color::Rgb(80, 112, 80), 2, DrawMode::Normal},
      {"Line6(0)", &form.Line6(0), 135, 150, 215, 182, kWireColour, 1, DrawMode::Normal},
  };
  for (const LineRow& row : lines) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.line->x1, row.x1);
    EXPECT_EQ(row.line->y1, row.y1);
    EXPECT_EQ(row.line->x2, row.x2);
    EXPECT_EQ(row.line->y2, row.y2);
    EXPECT_EQ(row.line->borderColor, row.colour);
    EXPECT_EQ(row.line->borderWidth, row.width);
    EXPECT_EQ(row.line->drawMode, row.drawMode);
  }
  // Visibility is checked apart from the table because Line6(0), a template, is in the table but
  // hidden.
  EXPECT_TRUE(form.Line1.visible);
  EXPECT_TRUE(form.Line2.visible);
  EXPECT_TRUE(form.Line3.visible);
  EXPECT_TRUE(form.Line4.visible);
}

// The bar runs backwards: min is 50 and max is 1, so moving right lowers the value. As the value
// is the timer's interval in milliseconds, right means faster. The bar's value and Timer1's
// interval must start equal, here both 25.
TEST(WindowAtStart, speedBarIsHiddenAndTheTimerOff) {
  const Form1 form;
  EXPECT_EQ(form.HScroll1.place, (Rect{332, 277, 86, 18}));
  EXPECT_FALSE(form.HScroll1.visible);
  EXPECT_EQ(form.HScroll1.min, 50);  // at the left end
  EXPECT_EQ(form.HScroll1.max, 1);   // at the right end
  EXPECT_EQ(form.HScroll1.value, 25);
  EXPECT_EQ(form.HScroll1.smallChange, 1);
  EXPECT_EQ(form.HScroll1.largeChange, 1);
  EXPECT_FALSE(form.Timer1.enabled);
  EXPECT_EQ(form.Timer1.interval, 25);
}

// The table holds addresses of the form's own items, which lets the loop tell the separator by
// identity: IsSeparator() must be true for mnuTomt, whose caption is a lone dash, and false for
// the other nine.
TEST(WindowAtStart, menusCarryTheirCaptionsAndNoCheckMarks) {
  const Form1 form;
  const std::vector<std::pair<const ctl::MenuItem*, std::string>> menus = {
      {&form.mnuMeny, "&Meny"},
      {&form.mnuNytt(0), "Kör \"klockan\""},
      {&form.mnuNytt(1), "&Kör 301-an"},
      {&form.mnuNytt(2), "&Kör 501-an"},
      {&form.mnuTomt, "-"},
      {&form.mnuAvsluta, "&Avsluta"},
      {&form.mnuInställningar, "&Inställningar"},
      {&form.mnuNivå, "&SpelNivå"},
      {&form.mnuHelp, "&Hjälp"},
      {&form.mnuHur, "&Hur gör man...?"},
  };
  for (const auto& [item, caption] : menus) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(item->caption, caption);
    EXPECT_FALSE(item->checked);
    EXPECT_TRUE(item->enabled);
    EXPECT_TRUE(item->visible);
    EXPECT_EQ(item->IsSeparator(), item == &form.mnuTomt);
  }
}

TEST(WindowAtStart, gameStateIsAllZero) {
  const Form1 form;
  EXPECT_TRUE(form.State() == GameState{});
  // Comparing with GameState{} would also pass if the defaults were something other than zero, so
  // the board numbers are checked against 0 themselves.
  for (const double number : form.State().boardNumbers) {
    EXPECT_EQ(number, 0);
  }
}

// Loading must not show anything of a game before one is chosen. The crosshair is unseen by its
// place, not by its flag: both lines still lie at -1, outside the client area.
TEST_F(LoadedForm, loadLeavesTheSidePanelEmptyAndTheCrosshairUnseen) {
  form.Frame.ForEach([](int index, const ctl::Frame& frame) {
    EXPECT_FALSE(frame.visible) << "Frame(" << index << ")";
  });
  form.shpPil.ForEach([](int index, const ctl::Shape& marker) {
    EXPECT_FALSE(marker.visible) << "shpPil(" << index << ")";
  });
  EXPECT_FALSE(form.HScroll1.visible);
  EXPECT_FALSE(form.Timer1.enabled);
  EXPECT_FALSE(form.mnuNivå.checked);
  EXPECT_FALSE(form.mnuHur.checked);
  EXPECT_EQ(form.Line1.y1, -1);
  EXPECT_EQ(form.Line2.x1, -1);
  EXPECT_TRUE(messages.empty());
}

// --- Help and quit ---

TEST_F(LoadedForm, helpItemTogglesItsCheckMarkTogetherWithThePanel) {
  // Five choices go through the toggle more than twice: 1, 3 and 5 show the panel, 2 and 4 hide
  // it. The mark and the panel are checked after each, so they cannot drift apart unnoticed.
  for (int choice = 1; choice <= 5; ++choice) {
    SCOPED_TRACE("after choice " + std::to_string(choice));
    form.MnuHurClick();
    const bool shown = choice % 2 == 1;
    EXPECT_EQ(form.Frame(kHelpPanel).visible, shown);
    EXPECT_EQ(form.mnuHur.checked, shown);
  }
}

// A game is started and ticked first so that the controls and the state differ from their starting
// values; a handler that wrongly reset something would otherwise go unnoticed.
TEST_F(LoadedForm, helpItemChangesNothingElse) {
  form.MnuNyttClick(k301);
  form.Timer1Tick();
  // Copies only the Form1Controls part of the form, a snapshot that later events do not touch.
  const Form1Controls controlsBefore = form;
  const GameState stateBefore = form.State();

  form.MnuHurClick();

  // The expected controls are the snapshot with the two permitted changes applied, so a change to
  // any other compared control fails the equality.
  Form1Controls expected = controlsBefore;
  expected.mnuHur.checked = true;
  expected.Frame(kHelpPanel).visible = true;
  EXPECT_TRUE(static_cast<const Form1Controls&>(form) == expected);
  EXPECT_TRUE(form.State() == stateBefore);
}

TEST_F(LoadedForm, quitClosesTheWindowMidGameWithoutAQuestion) {
  form.MnuNyttClick(k501);
  form.Timer1Tick();
  form.FormClick();
  // Changes gathered so far are dropped, so that the closed flag below is read from a call made
  // after the quit.
  form.TakeChanges();

  form.MnuAvslutaClick();

  EXPECT_TRUE(form.IsClosed());
  EXPECT_TRUE(form.TakeChanges().closed);
  EXPECT_TRUE(messages.empty());
}

// Closing by FormUnload() must end in the same state as the menu item, again with no message box.
TEST_F(LoadedForm, closeButtonClosesTheWindowLikeQuit) {
  form.FormUnload();
  EXPECT_TRUE(form.IsClosed());
  EXPECT_TRUE(messages.empty());
}

// --- Which pointer input reaches the window ---

enum class Shown { Nothing, HelpPanel, SpeedBar, PointsLeft };

// One pointer position, what is put on screen before it is tried, and whether the window's own
// handlers should receive the input.
struct PointerRow {
  std::string name;
  Shown shown;
  float x;
  float y;
  bool windowTakesIt;
};

constexpr bool kReachesTheWindow = true;
constexpr bool kKeptFromTheWindow = false;

// Adds the parameter through WithParamInterface, because LoadedForm already brings the test base
// class and TestWithParam would bring a second one.
class PointerRouting : public LoadedForm, public ::testing::WithParamInterface<PointerRow> {
 protected:
  void SetUp() override {
    switch (GetParam().shown) {
      case Shown::Nothing:
        break;
      case Shown::HelpPanel:
        form.MnuHurClick();
        break;
      case Shown::SpeedBar:
        form.MnuNivåClick();
        break;
      case Shown::PointsLeft:
        form.MnuNyttClick(k301);
        break;
    }
  }
};

// One position is tried with all three kinds of input on the same form, so the counts build up: a
// click throws the first dart, a double click exactly one more. Where a control takes the input,
// the count stays 0 and the last mouse position keeps its starting zeros.
TEST_P(PointerRouting, clickDoubleClickAndMoveReachTheWindowOnlyWhereNoControlTakesThem) {
  const PointerRow& row = GetParam();
  EXPECT_EQ(form.WindowTakesMouseAt(row.x, row.y), row.windowTakesIt);

  form.PointerClick(row.x, row.y);
  EXPECT_EQ(form.State().dartsOnBoard, row.windowTakesIt ? 1 : 0) << "after a click";
  EXPECT_EQ(form.shpPil(0).visible, row.windowTakesIt);

  form.PointerDoubleClick(row.x, row.y);
  EXPECT_EQ(form.State().dartsOnBoard, row.windowTakesIt ? 2 : 0) << "after a double click";

  form.PointerMove(row.x, row.y);
  EXPECT_EQ(form.State().lastMouseX, row.windowTakesIt ? row.x : 0);
  EXPECT_EQ(form.State().lastMouseY, row.windowTakesIt ? row.y : 0);
}

// A point on wire 1 (9 degrees), 100 pixels out from the centre.
constexpr float kOnWire1X = 248.76883f;
// Angles turn anticlockwise from the right while y grows downwards: 150 + 100 cos 9° = 248.769 and
// 150 - 100 sin 9° = 134.357.
constexpr float kOnWire1Y = 134.35655f;

// The points (150, 150), (360, 30) and (340, 280) each occur twice, with the control there hidden
// and shown, so the outcome depends on visibility alone. The edge rows fix the client area at 433
// by 307: (432, 306) is the last pixel inside, and x 433 or y 307 is already out. Lines let the
// input through, while the number labels keep it.
INSTANTIATE_TEST_SUITE_P(
    Window, PointerRouting,
    ::testing::Values(
        PointerRow{"onTheBull", Shown::Nothing, 150, 150, kReachesTheWindow},
        PointerRow{"onTheDoubleRing", Shown::Nothing, 150, 30, kReachesTheWindow},
        PointerRow{"onAWire", Shown::Nothing, kOnWire1X, kOnWire1Y, kReachesTheWindow},
        PointerRow{"onTheDarkSeparator", Shown::Nothing, 307, 100, kReachesTheWindow},
        PointerRow{"onTheHiddenNumberTemplate", Shown::Nothing, 30, 298, kReachesTheWindow},
        PointerRow{"onTheHiddenFrames", Shown::Nothing, 360, 30, kReachesTheWindow},
        PointerRow{"onTheHiddenSpeedBar", Shown::Nothing, 340, 280, kReachesTheWindow},
        PointerRow{"atTheTopLeftPixel", Shown::Nothing, 0, 0, kReachesTheWindow},
        PointerRow{"atTheBottomRightPixel", Shown::Nothing, 432, 306, kReachesTheWindow},
        PointerRow{"onTheNumber20", Shown::Nothing, 150, 12, kKeptFromTheWindow},
        PointerRow{"onTheNumber6", Shown::Nothing, 288, 150, kKeptFromTheWindow},
        PointerRow{"onTheShownHelpPanel", Shown::HelpPanel, 150, 150, kKeptFromTheWindow},
        PointerRow{"onTheShownSpeedBar", Shown::SpeedBar, 340, 280, kKeptFromTheWindow},
        PointerRow{"onTheShownPointsLeft", Shown::PointsLeft, 360, 30, kKeptFromTheWindow},
        PointerRow{"leftOfTheClientArea", Shown::Nothing, -1, 100, kKeptFromTheWindow},
        PointerRow{"aboveTheClientArea", Shown::Nothing, 100, -1, kKeptFromTheWindow},
        PointerRow{"rightOfTheClientArea", Shown::Nothing, 433, 100, kKeptFromTheWindow},
        PointerRow{"belowTheClientArea", Shown::Nothing, 100, 307, kKeptFromTheWindow}),
    RowName());

// The dart lands at the aim point and not under the pointer, hence the click at (10, 10) with the
// marker appearing around (150, 100). Clicking on that marker must pass through to the window, or
// a dart would block the next throw.
TEST_F(LoadedForm, clickOnADartMarkerThrowsTheNextDart) {
  AimAt(150, 100);
  form.PointerClick(10, 10);
  ASSERT_TRUE(form.shpPil(0).visible);

  form.PointerClick(150, 100);  // the middle of the marker
  EXPECT_EQ(form.State().dartsOnBoard, 2);
  EXPECT_TRUE(form.shpPil(1).visible);
}

}  // namespace
}  // namespace krokvall

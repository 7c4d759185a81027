// Playing with the keyboard: the arrow keys steer the aiming lines as a mouse move along one axis
// does, Space throws as a click on the board does, a held key throws once, and only the keys
// that reach the game area count. After each throw the side panel's outcome is told in words.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {
namespace {

using tests::PrintTo;

// Puts the crossing of the aiming lines there and evaluates it, as the end of a tick does.
void PutAim(Form1& form, Aim aim) {
  form.Line2.x1 = form.Line2.x2 = aim.x;
  form.Line1.y1 = form.Line1.y2 = aim.y;
  Form1TestAccess::EvaluateAim(form);
}

void ThrowAt(Form1& form, Aim aim) {
  PutAim(form, aim);
  form.FormClick();
}

// The words heard of the darts thrown among `outcomes`.
std::vector<std::string> Heard(const Outcomes& outcomes) {
  std::vector<std::string> heard;
  for (const Outcome& outcome : outcomes) {
    if (outcome.DartThrown()) {
      heard.push_back(outcome.panel);
    }
  }
  return heard;
}

class Keys : public LoadedForm {
 protected:
  bool Press(Key key, bool autoRepeat = false, KeyboardFocus focus = KeyboardFocus::GameArea) {
    return form.KeyDown({key, autoRepeat, focus});
  }
};

// --- The arrows ---

struct ArrowRow {
  std::string name;
  Key key;
  double stepX;  // the steps after the key, from +1, +1 (or -1, -1)
  double stepY;
};

class Arrow : public Keys, public ::testing::WithParamInterface<ArrowRow> {};

TEST_P(Arrow, setsTheStepOfItsOwnLineOnlyAndMovesItAtTheNextTick) {
  const ArrowRow& row = GetParam();
  for (const double from : {1.0, -1.0}) {
    SCOPED_TRACE(from);
    form.Line2.x1 = form.Line2.x2 = 100;
    form.Line1.y1 = form.Line1.y2 = 100;
    GameState& state = Form1TestAccess::State(form);
    state.stepX = state.stepY = from;
    state.lastMouseX = state.lastMouseY = 50;
    const Form1Controls before = form;

    EXPECT_TRUE(Press(row.key));

    // Either the key's own axis took its direction, or the axis kept the step it had.
    const double wantX = row.stepX != 0 ? row.stepX : from;
    const double wantY = row.stepY != 0 ? row.stepY : from;
    EXPECT_EQ(form.State().stepX, wantX);
    EXPECT_EQ(form.State().stepY, wantY);
    EXPECT_EQ(form.State().lastMouseX, 50) << "a key is not a mouse move";
    EXPECT_EQ(form.State().lastMouseY, 50);
    EXPECT_TRUE(static_cast<const Form1Controls&>(form) == before) << "a key moves no line itself";

    form.Timer1Tick();
    EXPECT_EQ(form.Line2.x1, 100 + wantX);
    EXPECT_EQ(form.Line1.y1, 100 + wantY);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, Arrow,
                         ::testing::Values(ArrowRow{"right", Key::Right, 1, 0},
                                           ArrowRow{"left", Key::Left, -1, 0},
                                           ArrowRow{"down", Key::Down, 0, 1},
                                           ArrowRow{"up", Key::Up, 0, -1}),
                         RowName());

TEST_F(Keys, heldRightKeepsTheVerticalLineAtTheRightLimitAsAMouseMovingRightDoes) {
  form.Line2.x1 = form.Line2.x2 = 304;
  Form1TestAccess::State(form).stepX = 1;
  std::vector<float> positions;
  for (int tick = 0; tick < 5; ++tick) {
    Press(Key::Right, tick > 0);
    form.Timer1Tick();
    positions.push_back(form.Line2.x1);
  }
  EXPECT_EQ(positions, (std::vector<float>{305, 305, 305, 305, 305}));

  form.Timer1Tick();  // the key let go: the line turns back
  EXPECT_EQ(form.Line2.x1, 304);
}

// --- Space is a click ---

struct SpaceRow {
  std::string name;
  std::function<void(Form1&)> before;  // brings a window to the state of the row
  int dartsAfter;
  std::string throwsAfter;                 // what "Antal kast" shows after the key
  std::optional<ctl::MessageBox> message;  // the box the key brings up
  std::vector<std::string> outcomes;       // what the throw is heard as
};

class Space : public Keys, public ::testing::WithParamInterface<SpaceRow> {
 protected:
  std::vector<ctl::MessageBox> clickMessages;
  Form1 clicked{[this](const ctl::MessageBox& box) { clickMessages.push_back(box); }};
};

TEST_P(Space, doesExactlyWhatAClickOnTheBoardDoes) {
  const SpaceRow& row = GetParam();
  clicked.FormLoad();
  row.before(form);
  row.before(clicked);
  form.TakeChanges();
  clicked.TakeChanges();
  form.TakeOutcomes();
  clicked.TakeOutcomes();
  messages.clear();
  clickMessages.clear();

  EXPECT_TRUE(Press(Key::Space));
  clicked.PointerClick(kBoardX, kBoardY);

  EXPECT_TRUE(static_cast<const Form1Controls&>(form) == clicked);
  EXPECT_EQ(form.State(), clicked.State());
  EXPECT_EQ(messages, clickMessages);
  const Outcomes keyOutcomes = form.TakeOutcomes();
  EXPECT_EQ(keyOutcomes, clicked.TakeOutcomes());

  // And what that is, so that two windows doing nothing alike would not pass.
  EXPECT_EQ(form.State().dartsOnBoard, row.dartsAfter);
  EXPECT_EQ(form.Label(kThrows).caption, row.throwsAfter);
  if (row.message) {
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0], *row.message);
  } else {
    EXPECT_TRUE(messages.empty());
  }
  EXPECT_EQ(Heard(keyOutcomes), row.outcomes);
}

// A fresh game of `mode`, darts thrown at `thrown`, and the aim point then at `next`.
std::function<void(Form1&)> Game(int mode, std::vector<Aim> thrown, Aim next,
                                 std::string pointsLeft = "") {
  return [=](Form1& form) {
    form.MnuNyttClick(mode);
    if (!pointsLeft.empty()) {
      form.Label(kPointsLeft).caption = pointsLeft;
    }
    for (const Aim& aim : thrown) {
      ThrowAt(form, aim);
    }
    PutAim(form, next);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Space,
    ::testing::Values(SpaceRow{"beforeAnyGame", [](Form1&) {}, 1, "1", std::nullopt, {"Utfall 0"}},
                      SpaceRow{"firstDartStartsOnADouble",
                               Game(k301, {}, kDouble20),
                               1,
                               "1",
                               std::nullopt,
                               {"Utfall 40, Kvar 261"}},
                      SpaceRow{"secondDart",
                               Game(k301, {kDouble20}, kSingle20),
                               2,
                               "2",
                               std::nullopt,
                               {"Utfall 20, Kvar 241"}},
                      SpaceRow{"thirdDartBringsHamtaPilarna",
                               Game(k301, {kDouble20, kSingle20}, kSingle1),
                               3,
                               "3",
                               std::nullopt,
                               {"Utfall 1, Kvar 240, Hämta pilarna"}},
                      SpaceRow{"afterTheThirdDartCollects",
                               Game(k301, {kDouble20, kSingle20, kSingle1}, kBull),
                               0,
                               "3",
                               std::nullopt,
                               {}},
                      SpaceRow{"firstScoringDartOffADoubleIsRefused",
                               Game(k301, {}, kSingle20),
                               1,
                               "1",
                               kStartOnADouble,
                               {"Kvar 301"}},
                      SpaceRow{"refusedRightAfterTheCollectionTellsNoEmptyUtfall",
                               Game(k301, {kMiss, kMiss, kMiss, kMiss}, kSingle20),
                               1,
                               "4",
                               kStartOnADouble,
                               {"Kvar 301"}},
                      SpaceRow{"finishOffADoubleIsTold",
                               Game(k301, {}, kSingle20, "20"),
                               1,
                               "1",
                               kFinishOnADouble,
                               {"Utfall 20, Kvar 0"}},
                      SpaceRow{"finishedGameThrowsNothing",
                               Game(k301, {kDouble20}, kDouble20, "40"),
                               1,
                               "1",
                               std::nullopt,
                               {}},
                      SpaceRow{"roundTheClockHit",
                               Game(kRoundTheClock, {}, kSingle1),
                               1,
                               "1",
                               std::nullopt,
                               {"Utfall 1, Träffa 2"}}),
    RowName());

TEST_F(Keys, heldSpaceThrowsOnceHowLongItIsHeld) {
  form.MnuNyttClick(kRoundTheClock);
  form.TakeChanges();
  EXPECT_TRUE(Press(Key::Space));
  ASSERT_EQ(form.State().dartsOnBoard, 1);
  const Form1Controls afterTheThrow = form;
  const GameState stateAfterTheThrow = form.State();
  form.TakeOutcomes();
  for (int repeat = 0; repeat < 10; ++repeat) {
    EXPECT_TRUE(Press(Key::Space, true)) << "the game keeps the repeats, which throw nothing";
  }
  EXPECT_TRUE(static_cast<const Form1Controls&>(form) == afterTheThrow);
  EXPECT_EQ(form.State(), stateAfterTheThrow);
  EXPECT_TRUE(form.TakeOutcomes().empty());

  EXPECT_TRUE(Press(Key::Space));  // let go and pressed again
  EXPECT_EQ(form.State().dartsOnBoard, 2);
}

// --- Who has the keyboard ---

struct FocusRow {
  std::string name;
  KeyboardFocus focus;
  Key key;
  bool reachesTheGame;
};

class Focus : public Keys, public ::testing::WithParamInterface<FocusRow> {};

TEST_P(Focus, decidesWhetherTheKeyReachesTheGame) {
  const FocusRow& row = GetParam();
  form.MnuNyttClick(kRoundTheClock);
  GameState& state = Form1TestAccess::State(form);
  state.stepX = state.stepY = 1;
  const Form1Controls before = form;
  const GameState stateBefore = form.State();

  EXPECT_EQ(Press(row.key, false, row.focus), row.reachesTheGame);

  const bool changed =
      !(static_cast<const Form1Controls&>(form) == before) || !(form.State() == stateBefore);
  EXPECT_EQ(changed, row.reachesTheGame);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Focus,
    ::testing::Values(FocusRow{"gameAreaSpace", KeyboardFocus::GameArea, Key::Space, true},
                      FocusRow{"gameAreaLeft", KeyboardFocus::GameArea, Key::Left, true},
                      FocusRow{"gameAreaOtherKey", KeyboardFocus::GameArea, Key::Other, false},
                      FocusRow{"openMenuSpace", KeyboardFocus::Menu, Key::Space, false},
                      FocusRow{"openMenuLeft", KeyboardFocus::Menu, Key::Left, false},
                      FocusRow{"openMenuUp", KeyboardFocus::Menu, Key::Up, false},
                      FocusRow{"openMessageSpace", KeyboardFocus::MessageBox, Key::Space, false},
                      FocusRow{"openMessageRight", KeyboardFocus::MessageBox, Key::Right, false},
                      FocusRow{"speedBarKeepsLeft", KeyboardFocus::SpeedBar, Key::Left, false},
                      FocusRow{"speedBarKeepsDown", KeyboardFocus::SpeedBar, Key::Down, false},
                      FocusRow{"speedBarLetsSpaceThrow", KeyboardFocus::SpeedBar, Key::Space,
                               true}),
    RowName());

// --- What a throw is heard as ---

TEST_F(Keys, eachThrowIsToldOnceAndACollectionNotAtAll) {
  form.MnuNyttClick(k301);
  // A double click with two darts on the board: the third dart, then the collection.
  ThrowAt(form, kDouble20);
  ThrowAt(form, kMiss);
  EXPECT_EQ(Heard(form.TakeOutcomes()),
            (std::vector<std::string>{"Utfall 40, Kvar 261", "Utfall 0, Kvar 261"}));
  PutAim(form, kSingle20);
  form.FormClick();
  form.FormDblClick();
  EXPECT_EQ(Heard(form.TakeOutcomes()),
            (std::vector<std::string>{"Utfall 20, Kvar 241, Hämta pilarna"}));
  EXPECT_TRUE(form.TakeOutcomes().empty()) << "told once";
  EXPECT_EQ(form.ThrowOutcome(), "Kvar 241") << "the panel after the collection, no empty Utfall";
}

}  // namespace
}  // namespace krokvall

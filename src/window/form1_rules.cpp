// Starting a game from the menu (round the clock, 301 or 501), and throwing a dart at the aim
// point when the player clicks, by the rules of the game. The aim point's score and ring code are
// the ones the latest tick left in the game state; the bust rule is applied there.

#include <utility>

#include "board/geometry.h"
#include "controls/captions.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {

using ctl::CaptionNumber;
using ctl::NumberCaption;

namespace {

constexpr double kLastNumber = 20;  // round the clock stays at 20 once there

// 301 and 501 count down from these points.
constexpr double kPoints301 = 301;
constexpr double kPoints501 = 501;

}  // namespace

// The item's index is the game it starts.
void Form1::MnuNyttClick(int index) {
  Frame(kPointsLeft).visible = false;
  Frame(kToHit).visible = false;
  Label(kPointsLeft).caption = "0";
  Label(kToHit).caption = "0";
  switch (index) {
    case kRoundTheClock:
      state.gameMode = kRoundTheClock;
      Label(kToHit).caption = "1";
      Frame(kToHit).visible = true;
      break;
    case k301:
      state.gameMode = k301;
      Label(kPointsLeft).caption = NumberCaption(kPoints301);
      Frame(kPointsLeft).visible = true;
      break;
    case k501:
      state.gameMode = k501;
      Label(kPointsLeft).caption = NumberCaption(kPoints501);
      Frame(kPointsLeft).visible = true;
      break;
    default:
      break;
  }
  Timer1.enabled = true;
  for (int n = 0; n < kDartsPerVisit; ++n) {
    shpPil(n).visible = false;
  }
  Frame(kStatus).visible = false;
  state.dartsOnBoard = 0;
  Label(kThrows).caption = "0";
  Label(kLastScore).caption = "";
  Frame(kThrows).visible = false;
  Frame(kLastScore).visible = false;
}

// A double click is a click and then a double click: two throws, or a throw and a collection.
void Form1::FormClick() {
  ThrowDart();
}

void Form1::FormDblClick() {
  ThrowDart();
}

void Form1::ThrowDart() {
  // Game over: 301 and 501 end when no points are left.
  if (state.gameMode != kRoundTheClock && PointsLeft() <= 0) {
    Frame(kStatus).visible = false;
    outcomes_.push_back(OutcomeOf(OutcomeKind::StatusHidden));
    return;
  }

  // The last dart of a visit.
  if (state.dartsOnBoard == kDartsPerVisit - 1) {
    Label(kStatus).caption = kCollectTheDarts;
    Frame(kStatus).visible = true;
  }

  // The click after the third dart collects the visit and throws nothing.
  if (state.dartsOnBoard == kDartsPerVisit) {
    for (int n = 0; n < kDartsPerVisit; ++n) {
      shpPil(n).visible = false;
    }
    Frame(kStatus).visible = false;
    Label(kLastScore).caption = "";
    state.dartsOnBoard = 0;
    outcomes_.push_back(OutcomeOf(OutcomeKind::Collected));
    return;
  }

  // The marker is 8 pixels across, centred on the aim point.
  ctl::Shape& dart = shpPil(state.dartsOnBoard);
  dart.place.left = Line2.x1 - 4;
  dart.place.top = Line1.y1 - 4;
  dart.visible = true;
  BringToFront(dart);
  state.dartsOnBoard = static_cast<std::uint8_t>(state.dartsOnBoard + 1);
  Label(kThrows).caption = NumberCaption(CaptionNumber(Label(kThrows).caption) + 1);

  // Round the clock compares the number to hit with the points of the throw.
  if (state.gameMode == kRoundTheClock && CaptionNumber(Label(kToHit).caption) == state.score &&
      CaptionNumber(Label(kToHit).caption) < kLastNumber) {
    Label(kToHit).caption = NumberCaption(CaptionNumber(Label(kToHit).caption) + 1);
  }

  // Points left still at the starting value mean the game has not started: the first throw
  // that scores anything must be a double.
  const bool notStarted = (state.gameMode == k301 && PointsLeft() == kPoints301) ||
                          (state.gameMode == k501 && PointsLeft() == kPoints501);
  if (notStarted && state.score != 0 && state.ringFactor != board::ring::kDouble) {
    Frame(kThrows).visible = true;
    Frame(kLastScore).visible = true;
    NoteThrow(OutcomeKind::Refused, kStartOnADouble);
    MsgBox(kStartOnADouble.prompt, kStartOnADouble.title);
    return;
  }

  Label(kLastScore).caption = NumberCaption(state.score);
  if (state.gameMode != kRoundTheClock) {
    Label(kPointsLeft).caption =
        NumberCaption(PointsLeft() - CaptionNumber(Label(kLastScore).caption));
  }
  Frame(kThrows).visible = true;
  Frame(kLastScore).visible = true;

  // A finish off a double still ends the game; the player is only told. Points left below 0,
  // which two throws between ticks can leave, end it too, with no box.
  const bool over = state.gameMode != kRoundTheClock && PointsLeft() <= 0;
  const bool offADouble = state.ringFactor != board::ring::kDouble;
  if (over && PointsLeft() == 0 && offADouble) {
    NoteThrow(OutcomeKind::Finished, kFinishOnADouble);
    MsgBox(kFinishOnADouble.prompt, kFinishOnADouble.title);
  } else if (over) {
    NoteThrow(OutcomeKind::Finished);
  } else if (aimBusts_ && state.score == 0) {
    NoteThrow(OutcomeKind::Bust);
  } else {
    NoteThrow(OutcomeKind::Scored);
  }
}

// The throw is noted before its message box opens, so that it is heard before the box.
void Form1::NoteThrow(OutcomeKind kind, std::optional<ctl::MessageBox> box) {
  outcomes_.push_back({.kind = kind,
                       .points = state.score,
                       .onADouble = state.ringFactor == board::ring::kDouble,
                       .box = std::move(box),
                       .panel = ThrowOutcome()});
}

Outcomes Form1::TakeOutcomes() {
  return std::exchange(outcomes_, {});
}

std::string Form1::ThrowOutcome() const {
  std::string outcome;
  for (const int readOut : {kLastScore, kPointsLeft, kToHit, kStatus}) {
    // A read-out tells of the throw only when it shows something: "Utfall" is shown empty after
    // the darts are collected, and stays so when the next dart is refused.
    if (!Frame(readOut).visible || Label(readOut).caption.empty()) {
      continue;
    }
    if (!outcome.empty()) {
      outcome += ", ";
    }
    // The status frame's one text says it all; the others name their number by the caption.
    if (readOut != kStatus) {
      outcome += Frame(readOut).caption + " ";
    }
    outcome += Label(readOut).caption;
  }
  return outcome;
}

}  // namespace krokvall

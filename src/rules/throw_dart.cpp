// Throwing a dart at the aim point when the player clicks, and the rules of the three games.
// The aim point's score and ring code are the ones the latest tick left in the game state.

#include "controls/captions.h"
#include "window/form1.h"

namespace krokvall {

using ctl::CaptionNumber;
using ctl::NumberCaption;

namespace {

constexpr double kDouble = 2;  // the ring code of the double ring
constexpr double kLastNumber = 20;

}  // namespace

// A double click is a click and then a double click: two throws, or a throw and a collection.
void Form1::FormClick() {
  ThrowDart();
}

void Form1::FormDblClick() {
  ThrowDart();
}

void Form1::ThrowDart() {
  // Game over: 301 and 501 end when no points are left.
  if (state.gameMode != 0 && CaptionNumber(Label(1).caption) <= 0) {
    Frame(3).visible = false;
    return;
  }

  // The last dart of a visit.
  if (state.dartsOnBoard == 2) {
    Label(3).caption = "Hämta pilarna";
    Frame(3).visible = true;
  }

  // The click after the third dart collects the visit and throws nothing.
  if (state.dartsOnBoard == 3) {
    for (int n = 0; n <= 2; ++n) {
      shpPil(n).visible = false;
    }
    Frame(3).visible = false;
    Label(5).caption = "";
    state.dartsOnBoard = 0;
    return;
  }

  // The marker is 8 pixels across, centred on the aim point.
  ctl::Shape& dart = shpPil(state.dartsOnBoard);
  dart.place.left = Line2.x1 - 4;
  dart.place.top = Line1.y1 - 4;
  dart.visible = true;
  BringToFront(dart);
  state.dartsOnBoard = static_cast<std::uint8_t>(state.dartsOnBoard + 1);
  Label(4).caption = NumberCaption(CaptionNumber(Label(4).caption) + 1);

  // Round the clock compares the number to hit with the points of the throw.
  if (state.gameMode == 0 && CaptionNumber(Label(2).caption) == state.score &&
      CaptionNumber(Label(2).caption) < kLastNumber) {
    Label(2).caption = NumberCaption(CaptionNumber(Label(2).caption) + 1);
  }

  // Points left still at the starting value mean the game has not started: the first throw
  // that scores anything must be a double.
  const bool notStarted = (state.gameMode == 1 && CaptionNumber(Label(1).caption) == 301) ||
                          (state.gameMode == 2 && CaptionNumber(Label(1).caption) == 501);
  if (notStarted && state.score != 0 && state.ringFactor != kDouble) {
    Frame(4).visible = true;
    Frame(5).visible = true;
    MsgBox("Börja med\ren 'dubbel'", "Nä!");
    return;
  }

  Label(5).caption = NumberCaption(state.score);
  if (state.gameMode != 0) {
    Label(1).caption =
        NumberCaption(CaptionNumber(Label(1).caption) - CaptionNumber(Label(5).caption));
  }
  Frame(4).visible = true;
  Frame(5).visible = true;

  // A finish off a double still ends the game; the player is only told.
  if (state.gameMode != 0 && CaptionNumber(Label(1).caption) == 0 && state.ringFactor != kDouble) {
    MsgBox("Gå ut\rpå en\r'dubbel'", "Nä!");
  }
}

}  // namespace krokvall

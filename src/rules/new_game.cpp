// Starting a game from the menu: round the clock, 301 or 501.

#include "window/form1.h"

namespace krokvall {

// Hides both score panels, then shows the one the chosen game counts in: Label(2) climbs from 1,
// Label(1) falls from 301 or 501.
void Form1::MnuNyttClick(int index) {
  Frame(1).visible = false;
  Frame(2).visible = false;
  Label(1).caption = "0";
  Label(2).caption = "0";
  switch (index) {
    case 0:
      state.gameMode = 0;
      Label(2).caption = "1";
      Frame(2).visible = true;
      break;
    case 1:
      state.gameMode = 1;
      // ThrowDart takes a caption still at 301 in this mode as a game not yet started.
      Label(1).caption = "301";
      Frame(1).visible = true;
      break;
    case 2:
      state.gameMode = 2;
      Label(1).caption = "501";
      Frame(1).visible = true;
      break;
    default:
      break;
  }
  Timer1.enabled = true;
  for (int n = 0; n <= 2; ++n) {
    shpPil(n).visible = false;
  }
  Frame(3).visible = false;
  // ThrowDart picks the next marker by this count.
  state.dartsOnBoard = 0;
  Label(4).caption = "0";
  Label(5).caption = "";
  Frame(4).visible = false;
  Frame(5).visible = false;
}

}  // namespace krokvall

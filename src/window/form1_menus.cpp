// The settings and help menus and quitting: the speed bar shown or hidden and its value as the
// timer's interval, the help panel shown or hidden, and the window closed.

#include <string>
#include <string_view>

#include "controls/captions.h"
#include "window/form1.h"
#include "window/game_texts.h"

namespace krokvall {

// Showing the speed bar also sets the crosshair going, whether or not a game runs.
void Form1::MnuNivåClick() {
  mnuNivå.checked = !mnuNivå.checked;
  HScroll1.visible = !HScroll1.visible;
  Timer1.enabled = true;
}

void Form1::ScrollBarMoved(int value) {
  if (value != HScroll1.value) {
    HScroll1.value = value;
    HScroll1Change();
  }
}

void Form1::HScroll1Change() {
  Timer1.interval = HScroll1.value;
}

std::string Form1::SpeedBarName() const {
  return mnuNivå.ShownCaption();
}

// One millisecond, and any other number of them.
std::string Form1::SpeedBarValueText() const {
  const int value = HScroll1.value;
  return ctl::NumberCaption(value) + (value == 1 ? " millisekund" : " millisekunder") +
         " per pixel";
}

void Form1::MnuHurClick() {
  mnuHur.checked = !mnuHur.checked;
  Frame(kHelpPanel).visible = !Frame(kHelpPanel).visible;
}

void Form1::MnuAvslutaClick() {
  FormUnload();
}

// Nothing is asked and nothing is saved.
void Form1::FormUnload() {
  closed_ = true;
}

}  // namespace krokvall

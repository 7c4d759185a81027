// The settings and help menus and quitting: the speed bar shown or hidden and its value as the
// timer's interval, the help panel shown or hidden, and the window closed.

#include "window/form1.h"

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

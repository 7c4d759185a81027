#pragma once

#include <cstdint>
#include <string>

#include "controls/control_array.h"
#include "controls/controls.h"

namespace krokvall {

// Every control of the game's window, by the names the game uses. Label(i) lies inside Frame(i)
// and the help texts lblHjälp inside Frame(kHelpPanel); everything else lies directly on the
// window.
// Element 0 of lblSiffra, Shape1 and Line6 is a hidden template for the board.
struct Form1Controls {
  std::string caption;   // the window's title, "Krokvall av Lindeborr"
  ctl::Color backColor;  // the window's background: the board area's colour

  ctl::ControlArray<ctl::Frame> Frame;      // 0: the help panel; 1..5: the side panel's read-outs
  ctl::ControlArray<ctl::Label> Label;      // 1..5: the read-outs' numbers and texts
  ctl::ControlArray<ctl::Label> lblHjälp;   // 0..6: the help panel's lines of text
  ctl::ControlArray<ctl::Label> lblSiffra;  // 1..20: the numbers around the board
  ctl::ControlArray<ctl::Shape>
      Shape1;  // 1..6: the filled discs that make the board's rings and bull
  ctl::ControlArray<ctl::Line> Line6;    // 1..20: the wires between the board's sectors
  ctl::ControlArray<ctl::Shape> shpPil;  // 0..2: the markers of the darts of a visit
  ctl::Line Line1;                       // the horizontal aiming line
  ctl::Line Line2;                       // the vertical aiming line
  ctl::Line Line3;                       // light edge of the side panel
  ctl::Line Line4;                       // dark edge of the side panel, 2 pixels wide
  ctl::ScrollBar HScroll1;               // the speed bar: the timer's interval
  ctl::Timer Timer1;                     // its tick moves the crosshair

  ctl::MenuItem mnuMeny;                     // the first menu's title, "&Meny"
  ctl::ControlArray<ctl::MenuItem> mnuNytt;  // 0..2: round the clock, 301 and 501, by gameMode
  ctl::MenuItem mnuTomt;                     // the separator line above "&Avsluta"
  ctl::MenuItem mnuAvsluta;                  // quits
  ctl::MenuItem mnuInställningar;            // the second menu's title, "&Inställningar"
  ctl::MenuItem mnuNivå;                     // shows or hides the speed bar, checked while shown
  ctl::MenuItem mnuHelp;                     // the third menu's title, "&Hjälp"
  ctl::MenuItem mnuHur;                      // shows or hides the help panel, checked while shown

  // Ends of the drawing order of the elements drawn directly on the window.
  std::int64_t frontZ = 0;
  std::int64_t backZ = 0;

  friend bool operator==(const Form1Controls&, const Form1Controls&) = default;
};

// The window's controls in their state before any code runs.
Form1Controls InitialControls();

}  // namespace krokvall

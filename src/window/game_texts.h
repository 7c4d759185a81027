#pragma once

#include "controls/controls.h"

// The indices and the texts of the game that its chapters, the front ends and the tests name: the
// side panel's read-outs, what "Status" says, the darts of a visit, the window's colour, the boxes
// of the rules, and what assistive technology calls the game area.

namespace krokvall {

// The read-outs of the side panel: Label(i) lies inside Frame(i). The help panel is
// Frame(kHelpPanel).
inline constexpr int kHelpPanel = 0;
inline constexpr int kPointsLeft = 1;  // "Kvar", in 301 and 501
inline constexpr int kToHit = 2;       // "Träffa", in round the clock
inline constexpr int kStatus = 3;      // "Status", which only ever says kCollectTheDarts
inline constexpr int kThrows = 4;      // "Antal kast"
inline constexpr int kLastScore = 5;   // "Utfall"
inline constexpr int kFirstReadOut = kPointsLeft;
inline constexpr int kLastReadOut = kLastScore;

// What Label(kStatus) says after the last dart of a visit, until the darts are collected.
inline constexpr const char* kCollectTheDarts = "Hämta pilarna";

// A visit is three darts, shown by the markers shpPil(0) .. shpPil(kDartsPerVisit - 1).
inline constexpr int kDartsPerVisit = 3;

// The window's colour, and the background of the help panel and the read-outs.
inline constexpr ctl::Color kWindowColour = ctl::Color::Rgb(160, 192, 160);

// The rules of 301 and 501 tell the player of a broken rule in these boxes.
inline const ctl::MessageBox kStartOnADouble{"Börja med\ren 'dubbel'", "Nä!"};
inline const ctl::MessageBox kFinishOnADouble{"Gå ut\rpå en\r'dubbel'", "Nä!"};

// What assistive technology calls the client area, the game area that takes the keyboard, and
// how it tells of the area's keys.
inline constexpr const char* kGameAreaName = "Darttavlan";
inline constexpr const char* kGameAreaDescription =
    "Piltangenterna styr siktlinjerna, mellanslag kastar en pil.";

}  // namespace krokvall

#pragma once

// The invariants of the game in what it shows, written once: the event storm checks them in the
// window after every event, and the web storm, through the core probe, in what the page shows.
// Each front end reports what it shows as a Shown; what breaks an invariant is a sentence.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "state/game_state.h"

namespace krokvall::invariants {

// Frame(i) and Label(i) by index: Frame(kHelpPanel), and the side panel's read-outs from
// kFirstReadOut to kLastReadOut (there is no Label(0)).
inline constexpr std::size_t kPanels = 6;

// How far the game has come, which decides the invariants that apply.
struct Moment {
  bool ticked = false;        // the timer has ticked at least once
  bool justTicked = false;    // the last thing the game received was a tick
  bool gameChosen = false;    // a game has been chosen from the menu
  bool timerStarted = false;  // a game or the speed bar has been chosen, which starts the timer
};

// What the game shows, and the game variables behind it. An item a front end could not find
// (a read-out, a menu item) is left empty, which breaks every invariant that reads it.
struct Shown {
  Moment moment;
  GameState variables;  // those a front end reports; the others stay as a new window has them
  int markers = 0;      // the dart markers shown
  std::array<std::optional<std::string>, kPanels> labels;  // Label(i)'s caption
  std::array<bool, kPanels> frames{};                      // whether Frame(i) is shown
  std::optional<bool> helpChecked;                         // the check mark of mnuHur
  std::optional<bool> speedChecked;                        // the check mark of mnuNivå
  bool speedBarShown = false;
  std::optional<double> speedBarValue;  // where the speed bar stands, when it can be read
  double timerInterval = 0;
  bool timerEnabled = false;
  // The aiming lines drawn, in their drawing order (none before the first tick, on the page),
  // and whether they are the last things drawn.
  std::vector<ctl::Line> lines;
  bool linesLast = false;
  std::optional<ctl::MessageBox> box;  // the message box open, if any
};

// A whole number as the game writes it: "0", or digits without a leading zero, with a minus
// sign when negative; nothing for any other caption.
std::optional<long long> WholeNumber(const std::optional<std::string>& caption);

// Every invariant of the game that what is shown breaks, the first first; none when it keeps
// them all.
std::vector<std::string> BrokenInvariants(const Shown& shown);

}  // namespace krokvall::invariants

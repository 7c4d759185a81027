#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/controls.h"

namespace krokvall {

// What an event of the running game came to, as the player meets it.
enum class OutcomeKind {
  Nothing,       // the event threw no dart and collected none (a move, a menu, a closed window)
  Held,          // a message box is open: the event never reached the window
  Scored,        // a dart counted its points, 0 off the board included
  Refused,       // 301 or 501 not started: a dart that scored off a double, with its box
  Bust,          // a dart that would have taken the points left below 0, which scores 0
  Finished,      // no points left: the game is over, on a double or, with its box, not
  Collected,     // the click after the last dart of a visit collected the darts
  StatusHidden,  // the game is over, and the click only hid "Status"
};

// One outcome. A dart thrown (Scored, Refused, Bust, Finished) tells what it scored and what the
// side panel then shows, which is what the player hears of it.
struct Outcome {
  OutcomeKind kind = OutcomeKind::Nothing;
  double points = 0;       // a dart thrown: the points of its aim point, after the bust rule
  bool onADouble = false;  // a dart thrown: it landed in the double ring
  // The box the dart brought up: Refused, or Finished off a double.
  std::optional<ctl::MessageBox> box;
  // A dart thrown: the side panel after it, in its words (Form1::ThrowOutcome), heard as the
  // news of the throw before any box it brings up.
  std::string panel;

  bool DartThrown() const {
    return kind == OutcomeKind::Scored || kind == OutcomeKind::Refused ||
           kind == OutcomeKind::Bust || kind == OutcomeKind::Finished;
  }
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// An outcome of `kind` that throws no dart.
inline Outcome OutcomeOf(OutcomeKind kind) {
  Outcome outcome;
  outcome.kind = kind;
  return outcome;
}

// What one event came to, in order: one outcome for each dart thrown, collection or hidden
// "Status" (a double click in the window is a click and a double click, two throws), or a single
// Nothing or Held.
using Outcomes = std::vector<Outcome>;

// A key that went down: whether the game took it (it then does nothing else in the front end),
// and what it came to.
struct KeyOutcomes {
  bool taken = false;
  Outcomes outcomes;
};

}  // namespace krokvall

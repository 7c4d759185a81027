#pragma once

// The tests' one way to the inside of the game's window, past what a front end may touch (its
// events and a const view): the game variables, set to reach a position that play would take long
// to reach, and the evaluation of the aim point on its own. Form1 declares it its friend; the
// core's tests and the core probe use it, and nothing else does.

#include "state/game_state.h"
#include "window/form1.h"

namespace krokvall {

class Form1TestAccess {
 public:
  static GameState& State(Form1& form) { return form.state; }
  // The second half of a tick alone, where the aiming lines stand now.
  static void EvaluateAim(Form1& form) { form.EvaluateAim(); }
};

}  // namespace krokvall

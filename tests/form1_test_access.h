#pragma once

// The tests' one way to the inside of the game's window, past what a front end may touch (its
// events, and the parts of the game that RunningGame shows): the game variables, set to reach a
// position that play would take long to reach, the evaluation of the aim point on its own, and any
// of the window's handlers run as an event of the running game. Form1 and RunningGame declare it
// their friend; the core's tests, the core probe and the event storm (for the window's own click
// events) use it, and nothing else does.

#include <utility>

#include "running/running_game.h"
#include "state/game_state.h"
#include "window/form1.h"

namespace krokvall {

class Form1TestAccess {
 public:
  static GameState& State(Form1& form) { return form.state; }
  // The second half of a tick alone, where the aiming lines stand now.
  static void EvaluateAim(Form1& form) { form.EvaluateAim(); }
  // `event(form)` as a window event of `game` at `now` (RunningGame's events are each one such).
  template <typename Event>
  static Outcomes Handle(RunningGame& game, RunningGame::Duration now, Event&& event) {
    return game.Handle(now, std::forward<Event>(event));
  }
};

}  // namespace krokvall

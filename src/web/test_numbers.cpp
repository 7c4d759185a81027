// The game's numbers and the elements above the board, for the page's tests: what the game holds
// behind what the page shows, which the tests compare with what they see.

#include <emscripten/val.h>

#include <variant>

#include "running/running_game.h"
#include "web/page.h"
#include "window/client_area.h"

namespace krokvall::web {

using emscripten::val;

// The elements above the board as the last scene gave them, as plain objects, for the page's
// tests.
val OverlayElements() {
  val list = val::array();
  for (const DrawnCopy& copy : ThePage().overlay) {
    std::visit([&](const auto& control) { list.call<void>("push", DrawnElement(&control)); }, copy);
  }
  return list;
}

// The game's numbers, for the page's tests, once the ticks due by now have run.
val State() {
  RunningGame& game = Game();
  game.RunDueTicks(Now());
  const GameState& variables = game.Variables();
  const ClientAreaView area = game.ClientArea();
  val state = val::object();
  state.set("gameMode", variables.gameMode);
  state.set("score", variables.score);
  state.set("ringFactor", variables.ringFactor);
  state.set("distance", variables.distance);
  state.set("angle", variables.angle);
  state.set("sectorIndex", variables.sectorIndex);
  state.set("stepX", variables.stepX);
  state.set("stepY", variables.stepY);
  state.set("dartsOnBoard", static_cast<int>(variables.dartsOnBoard));
  state.set("aimX", area.VerticalAimingLine().x1);
  state.set("aimY", area.HorizontalAimingLine().y1);
  state.set("mouseX", variables.lastMouseX);
  state.set("mouseY", variables.lastMouseY);
  state.set("interval", game.CrosshairTimer().interval);
  state.set("enabled", game.CrosshairTimer().enabled);
  state.set("ticks", static_cast<double>(game.Ticks()));
  val darts = val::array();
  area.DartMarkers().ForEach([&](int, const ctl::Shape& dart) {
    const ctl::Rect& p = dart.place;
    darts.call<void>("push", Object({{"visible", val(dart.visible)},
                                     {"left", val(p.left)},
                                     {"top", val(p.top)},
                                     {"width", val(p.width)},
                                     {"height", val(p.height)}}));
  });
  state.set("darts", darts);
  return state;
}

}  // namespace krokvall::web

#include "game_window.h"

#include <QAction>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace krokvall::bench {

void GameWindow::OnPainted(std::function<void()> callback) {
  QObject::connect(window_.ClientArea(), &qt::Canvas::Painted, window_.ClientArea(),
                   std::move(callback));
}

// Round the clock, which never ends, from its menu item. The bar changes its value on release
// only (no tracking); setValue sends the change as a release does.
void GameWindow::Start(int intervalMs) {
  const Form1& game = window_.Game().Form();
  window_.MenuAction(game.mnuNytt(kRoundTheClock))->trigger();
  window_.ScrollBarWidget()->setValue(intervalMs);
  if (!game.Timer1.enabled || game.Timer1.interval != intervalMs) {
    std::fprintf(stderr, "window_bench: the game's timer runs at %d ms, not %d ms\n",
                 game.Timer1.interval, intervalMs);
    std::exit(2);
  }
}

}  // namespace krokvall::bench

// What the tests and the benchmark read of the page, as window.krokvall: whether the game runs
// (ready, closed), what stopped it (errors), the page's counters (frames, paints, firstFrameAt),
// and, once the window is open, the game's numbers through its module and the canvas's pixels.

import { errors, recordError } from "./loader.js";

const page = { ready: false, closed: false, errors, frames: 0, paints: 0, firstFrameAt: null };
window.krokvall = page;
window.addEventListener("error", (event) => recordError(event.message));

// The open window's parts: `game` the game's module, `loop` its frame loop and `painter` the
// canvas's painter.
export function showToTests({ game, loop, painter }) {
  Object.defineProperties(page, {
    closed: { get: () => loop.stopped },
    frames: { get: () => loop.frames },
    paints: { get: () => painter.paints },
    firstFrameAt: { get: () => painter.firstPaintAt },
  });
  page.bridge = game;
  page.state = () => {
    const numbers = game.state();
    loop.request();
    return numbers;
  };
  page.board = () => painter.boardElements;
  page.overlay = () => game.overlayElements();

  // What the player sees, each a promise as a test awaits it: the canvas's pixels, and the
  // canvas painted afresh.
  page.pixels = async () => painter.pixels();
  page.repaint = async () => {
    painter.repaint();
  };
}

// The window is open and has the keyboard: the game runs.
export function windowReady() {
  page.ready = true;
}

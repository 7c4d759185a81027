// The game's window in the page. The game itself is the C++ core, built to WebAssembly
// (krokvall.js and krokvall.wasm): the page forwards every window event to it, takes what it
// reports changed once per display frame, and shows that. No rule of the game lives here. This
// file wires the parts, a module each.

import { FrameLoop } from "./frame-loop.js";
import { reportDispatcher } from "./game-window.js";
import { GroupBoxes } from "./group-boxes.js";
import { Menus } from "./menus.js";
import { MessageBox } from "./message-box.js";
import { Announcer } from "./announcer.js";
import { bindKeyboard } from "./keyboard.js";
import { gameEnded, loadGame, showWindow } from "./loader.js";
import { withAscents } from "./look.js";
import { Painter } from "./painting.js";
import { bindPointer } from "./pointer.js";
import { WindowPlacement } from "./screen.js";
import { SpeedBar } from "./speed-bar.js";
import { showToTests, windowReady } from "./test-interface.js";

// `game` is the game's module, whose calls bindings.cpp binds.
function openWindow(game) {
  const byId = (id) => document.getElementById(id);
  const board = byId("board");
  const painter = new Painter(board);
  let view = null;
  // A frame is one call into the game: its scene, or, when nothing changed, only when to wake.
  const loop = new FrameLoop(() => view.frame(game.frame()));
  // The window is placed once it is shown and laid out, and again whenever the screen changes.
  const placement = new WindowPlacement(
    byId("window"),
    byId("client"),
    game.smallestScale,
    (scale) => {
      game.setScale(scale);
      painter.setScale(scale);
      loop.request();
    },
  );
  // After an input the game has run it; its changes are shown by the next frame.
  const input =
    (call) =>
    (...args) => {
      const answer = call(...args);
      loop.request();
      return answer;
    };
  const messageBox = new MessageBox(byId("messagebox"), {
    answered: input(() => game.messageAnswered()),
  });
  const blocked = () => messageBox.isOpen || loop.stopped;
  const speedBar = new SpeedBar(byId("controls"), {
    moved: input((value) => game.scrollBarMoved(value)),
    blocked,
    leave: () => board.focus({ preventScroll: true }),
  });
  const menus = new Menus(byId("menubar"), { choose: input((id) => game.menu(id)), blocked });
  bindPointer(board, byId("client"), {
    game: {
      move: input((points) => points.forEach(([x, y]) => game.pointerMove(x, y))),
      press: input((button, count, x, y) => game.pointerPress(button, count, x, y)),
      release: input((button, x, y) => game.pointerRelease(button, x, y)),
      click: input((x, y) => game.click(x, y)),
    },
    menus,
    clientPoint: (event) => placement.clientPoint(event),
  });
  bindKeyboard(board, byId("HScroll1"), {
    gameWindow: byId("window"),
    game: {
      KeyAnswer: game.KeyAnswer,
      Focus: game.KeyboardFocus,
      keyDown: input((name, repeat, focus) => game.keyDown(name, repeat, focus)),
    },
    menus,
    messageBox,
  });
  const groupBoxes = new GroupBoxes(byId("controls"), {
    edges: (width, height, lineHeight, captionAdvance) =>
      game.groupBoxEdges(width, height, lineHeight, captionAdvance),
  });
  const announcer = new Announcer(byId("announcer"), {
    kept: game.keptAnnouncements,
  });
  view = reportDispatcher({
    board,
    painter,
    groupBoxes,
    speedBar,
    menus,
    messageBox,
    announcer,
    loop,
    ended: gameEnded,
  });

  showToTests({ game, loop, painter });

  // The page's font as the game's labels are drawn in it, measured once.
  view.show(game.load(1, withAscents(game.labelFonts())));
  showWindow();
  placement.fit();
  // The board has the keyboard from the start, as the desktop window's game area does.
  board.focus({ preventScroll: true });
  windowReady();
  loop.request();
}

const module = await loadGame();
if (module) {
  openWindow(module);
}

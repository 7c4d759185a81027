// The keyboard in the game area. Every key goes to the game's own key handler with who has the
// keyboard, and the game says what it does: the arrows steer, Space throws. The page only keeps
// the keys it forwards from scrolling it, and moves the focus where the game says: the speed bar
// keeps the arrows while it has the focus, and the game names the keys that give them back to the
// board.

// `game` is the game's: `keyNamed(name)` names a key by its KeyboardEvent.key, Key.Other for a
// key the game has no use for; `focusAfterKey(name, focus)` says who has the keyboard after that
// key, which the page then gives the board, the only place a key moves it to; `keyDown(key,
// repeat, focus)` forwards a key, with who has the keyboard (a `Focus`); a key held with Alt,
// Ctrl or the system key is the browser's. `menus` and `messageBox` say whether they are open;
// `board` is the game area's canvas, which takes the focus, `speedBar` the bar and `gameWindow`
// the game's window.
export function bindKeyboard(board, speedBar, { gameWindow, game, menus, messageBox }) {
  board.tabIndex = 0;
  // A click on the menu bar, a frame or a label takes nobody the keyboard, as on the desktop:
  // only the board and the speed bar take it.
  gameWindow.addEventListener("mousedown", (event) => {
    if (event.target !== board && !speedBar.contains(event.target)) {
      event.preventDefault();
    }
  });

  const { Key, Focus } = game;
  const who = () => {
    if (messageBox.isOpen) {
      return Focus.MessageBox;
    }
    if (menus.isOpen) {
      return Focus.Menu;
    }
    const focused = document.activeElement;
    if (speedBar.contains(focused)) {
      return Focus.SpeedBar;
    }
    // The page is the game's window: with nothing else focused, the board has the keys.
    return focused === board || focused === document.body || focused === null
      ? Focus.GameArea
      : null;
  };

  document.addEventListener("keydown", (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const focus = who();
    if (focus !== null && game.focusAfterKey(event.key, focus) !== focus) {
      event.preventDefault();
      board.focus({ preventScroll: true });
      return;
    }
    const key = focus === null ? Key.Other : game.keyNamed(event.key);
    if (key === Key.Other) {
      return;
    }
    game.keyDown(key, event.repeat, focus);
    // Taken or kept by the speed bar, an arrow or Space never scrolls the page.
    if (focus === Focus.GameArea || focus === Focus.SpeedBar) {
      event.preventDefault();
    }
  });
}

// The keyboard in the game area. Every key goes to the game's own key handler with who has the
// keyboard, and the game says what it does: the arrows steer, Space throws. The page only keeps
// the keys it forwards from scrolling it, and moves the focus where the game says: the speed bar
// keeps the arrows while it has the focus, and the game names the keys that give them back to the
// board.

// `game` is the game's: `keyDown(name, repeat, focus)` forwards a key by its KeyboardEvent.key,
// with who has the keyboard (a `Focus`), in one call, and answers what the page does with it (a
// `KeyAnswer`): nothing, keep it from scrolling the page, or give the keyboard back to the board,
// the only place a key moves it to; a key held with Alt, Ctrl or the system key is the browser's.
// `menus` are offered each key first (`takeKey`) and say whether they are open, as `messageBox`
// does; `board` is the game area's canvas, which takes the focus, `speedBar` the bar and
// `gameWindow` the game's window.
export function bindKeyboard(board, speedBar, { gameWindow, game, menus, messageBox }) {
  board.tabIndex = 0;
  // A click on the menu bar, a frame or a label takes nobody the keyboard, as on the desktop:
  // only the board and the speed bar take it.
  gameWindow.addEventListener("mousedown", (event) => {
    if (event.target !== board && !speedBar.contains(event.target)) {
      event.preventDefault();
    }
  });

  const { KeyAnswer, Focus } = game;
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

  // The page's one listener of the keys, in the capture phase, so that it has each key before
  // any part of the page does and decides from the key and the page's state alone: the menus
  // first, and a key they have goes no further (not to the speed bar behind an open menu); every
  // other key is the game's, with who has the keyboard, and the speed bar's own keys reach it
  // after.
  document.addEventListener(
    "keydown",
    (event) => {
      if (menus.takeKey(event)) {
        event.stopPropagation();
        return;
      }
      if (event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      const focus = who();
      if (focus === null) {
        return;
      }
      const answer = game.keyDown(event.key, event.repeat, focus);
      if (answer !== KeyAnswer.Ignored) {
        event.preventDefault();
      }
      if (answer === KeyAnswer.ToTheBoard) {
        board.focus({ preventScroll: true });
      }
    },
    true,
  );
}

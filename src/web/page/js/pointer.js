// The mouse and the finger on the client area. Moves steer, on the canvas only: frames and the
// scroll bar lie above it and keep their own input. What a press or a release of a button is to
// the window (a click, a double click or nothing) is the game's to say, from the browser's count
// of quick presses, which keeps the system's double-click interval. A touch drag steers as the
// mouse does, and a tap is a click.

const kTapSlop = 10; // CSS pixels a finger may move and still tap
const kTouchClickDelay = 800; // ms after a touch in which the browser's mouse events are the touch's

// `game` takes the input in client-area pixels: move(points), the moves since the last event as
// [x, y] pairs; press(button, count, x, y) and release(button, x, y), a button of the mouse by its
// MouseEvent.button (with the browser's count of quick presses, MouseEvent.detail), each one call
// that throws what the press or the release is to the window there; click(x, y), a tap.
// `menus` is the menu bar: while a menu is open the pointer only closes it.
// `clientPoint(event)` is the client area's pixel under the pointer (see screen.js).
export function bindPointer(canvas, client, { game, menus, clientPoint }) {
  let swallowClick = false;
  document.addEventListener(
    "pointerdown",
    (event) => {
      // A click outside an open menu only closes it.
      swallowClick = menus.isOpen && !event.target.closest("#menubar");
      if (swallowClick) {
        menus.close();
      }
    },
    true,
  );
  canvas.addEventListener("pointermove", (event) => {
    if (menus.isOpen) {
      return;
    }
    const events = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    game.move(events.length > 0 ? events.map(clientPoint) : [clientPoint(event)]);
  });
  // A finger steers from where it lands; lifted where it landed, it was a tap, which throws.
  // The browser's own mouse events after a tap are left alone, so that a tap is one throw.
  let touchStart = null;
  let lastTouch = -Infinity;
  canvas.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") {
      touchStart = { x: event.clientX, y: event.clientY, id: event.pointerId };
      lastTouch = performance.now();
      game.move([clientPoint(event)]);
    }
  });
  canvas.addEventListener("pointerup", (event) => {
    if (event.pointerType !== "touch" || !touchStart || touchStart.id !== event.pointerId) {
      return;
    }
    const tap = Math.hypot(event.clientX - touchStart.x, event.clientY - touchStart.y) <= kTapSlop;
    touchStart = null;
    lastTouch = performance.now();
    if (tap && !swallowClick) {
      game.click(...clientPoint(event));
    }
  });
  // The mouse's buttons: a press on the board, and a release anywhere, as a press on the board
  // that is released over a frame or outside the window is a click there, which the game's
  // routing keeps from the window. Each lands where the pointer is: the browser gives the mouse's
  // own events a place in whole CSS pixels only, which on a scaled window may be another pixel
  // of the client area, so the place is that of the pointer event just before it.
  let pointerAt = null;
  for (const type of ["pointerdown", "pointermove", "pointerup"]) {
    document.addEventListener(
      type,
      (event) => {
        if (event.pointerType !== "touch") {
          pointerAt = event;
        }
      },
      true,
    );
  }
  const fromTouch = () => performance.now() - lastTouch < kTouchClickDelay;
  const at = (event) => clientPoint(pointerAt ?? event);
  canvas.addEventListener("mousedown", (event) => {
    if (!swallowClick && !fromTouch()) {
      game.press(event.button, event.detail, ...at(event));
    }
  });
  document.addEventListener("mouseup", (event) => {
    if (!fromTouch()) {
      game.release(event.button, ...at(event));
    }
  });
  client.addEventListener("contextmenu", (event) => event.preventDefault());
  // No pinch or double-tap zoom under the player's fingers on the game's window (its style sheet
  // says so too, by touch-action); beside it they zoom the page as anywhere.
  const gameWindow = client.closest("#window");
  gameWindow.addEventListener("gesturestart", (event) => event.preventDefault());
  gameWindow.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
}

// The mouse and the finger on the client area. Moves steer and the left button throws, on the
// canvas only: frames and the scroll bar lie above it and keep their own input. A double click is
// a click and a double click: the browser reports it as two clicks and a double click, so the
// second click is left to the double click. A touch drag steers as the mouse does, and a tap is a
// click.

const kLeftButton = 0; // MouseEvent.button
const kSecondClick = 2; // MouseEvent.detail of a double click's second click
const kTapSlop = 10; // CSS pixels a finger may move and still tap
const kTouchClickDelay = 800; // ms after a touch in which the browser's click is the touch's

// `game` takes the input in client-area pixels: move(points), the moves since the last event as
// [x, y] pairs; click(x, y) and doubleClick(x, y).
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
  // The browser's own click after a tap is left alone, so that a tap is one throw.
  let touchStart = null;
  let lastTouch = -Infinity;
  canvas.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") {
      touchStart = { x: event.clientX, y: event.clientY, id: event.pointerId };
      lastTouch = performance.now();
      game.move([clientPoint(event)]);
    }
  });
  // A click or a double click is where the button went up: the browser gives a click's place in
  // whole CSS pixels only, which on a scaled window may be another pixel of the client area.
  let releasedAt = null;
  const clickPoint = (event) => releasedAt ?? clientPoint(event);
  canvas.addEventListener("pointerup", (event) => {
    releasedAt = clientPoint(event);
  });
  canvas.addEventListener("pointerleave", () => {
    releasedAt = null;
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
  const fromTouch = () => performance.now() - lastTouch < kTouchClickDelay;
  canvas.addEventListener("click", (event) => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    if (
      event.button !== kLeftButton ||
      event.detail === kSecondClick ||
      event.pointerType === "touch" ||
      fromTouch()
    ) {
      return;
    }
    game.click(...clickPoint(event));
  });
  canvas.addEventListener("dblclick", (event) => {
    if (event.button !== kLeftButton || fromTouch()) {
      return;
    }
    game.doubleClick(...clickPoint(event));
  });
  client.addEventListener("contextmenu", (event) => event.preventDefault());
  // No pinch or double-tap zoom under the player's fingers on the game's window (its style sheet
  // says so too, by touch-action); beside it they zoom the page as anywhere.
  const gameWindow = client.closest("#window");
  gameWindow.addEventListener("gesturestart", (event) => event.preventDefault());
  gameWindow.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
}

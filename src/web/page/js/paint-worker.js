// The worker that paints the client area, on the canvas the page hands over, and runs the
// display frames the page asks for. A display frame of a worker costs the page's own thread
// nothing: while a game runs, the page has no frame of its own to lay out, paint and commit.
// It loads the game's fonts as it starts, and then answers { ready }.
//
// Messages, from the page, each taken in the order sent:
//   { canvas, timeOrigin }   the canvas to paint, handed over, and the page's clock
//   { scale, size, backColor, board, overlay, paint, repaint, frame, pixels }
//                            any of them: what changed, to paint if `paint`, or afresh if
//                            `repaint`; a display frame asked for if `frame`; the pixels if
//                            `pixels` (an id)
// and to it:
//   { frame: time }            the display frame asked for, its time on the page's clock
//   { paints, firstPaintAt }   after a paint: paints so far, the first one's time; with the
//                              next frame's message when one was asked for with the paint
//   { pixels: id, image }      the canvas's pixels, as asked for

import { gameFonts } from "./loader.js";
import { Painter } from "./painting.js";

// The page's clock (performance.now() there) from this worker's.
let pageClock = 0;
let painter = null;
let frameAsked = false;
// A worker without display frames of its own has them at the common screens' rate.
const kFramePeriod = 1000 / 60;
const nextFrame =
  typeof self.requestAnimationFrame === "function"
    ? (callback) => self.requestAnimationFrame(callback)
    : (callback) => setTimeout(() => callback(performance.now()), kFramePeriod);

async function loadFonts() {
  const fonts = gameFonts(new URL("../", import.meta.url));
  const faces = await Promise.all(fonts.map(({ face }) => face.load()));
  faces.forEach((face) => self.fonts.add(face));
}

function take(message) {
  if (message.canvas) {
    pageClock = performance.timeOrigin - message.timeOrigin;
    // Labels come with their baselines, worked out by the game in the page.
    painter = new Painter(message.canvas, { textBaseline: (label) => label.baseline });
  }
  if (message.size) {
    painter.setSize(message.size);
  }
  if (message.scale) {
    painter.setScale(message.scale);
  }
  if (message.backColor) {
    painter.setBackColor(message.backColor);
  }
  if (message.board) {
    painter.setBoard(message.board);
  }
  if (message.overlay) {
    painter.setOverlay(message.overlay);
  }
  const paints = painter.paints;
  if (message.repaint) {
    painter.repaint();
  } else if (message.paint) {
    painter.paintIfDue();
  }
  // A paint is told with the display frame asked for in the same message, if one was, and
  // otherwise at once: one message a frame while the game runs.
  const painted = painter.paints !== paints;
  if (painted && !(message.frame && !frameAsked)) {
    postMessage(paintsSoFar());
  }
  if (message.pixels !== undefined) {
    const image = painter.pixels();
    postMessage({ pixels: message.pixels, image }, [image.data.buffer]);
  }
  if (message.frame && !frameAsked) {
    frameAsked = true;
    const told = painted ? paintsSoFar() : {};
    nextFrame((time) => {
      frameAsked = false;
      postMessage({ ...told, frame: time + pageClock });
    });
  }
}

function paintsSoFar() {
  return { paints: painter.paints, firstPaintAt: painter.firstPaintAt + pageClock };
}

const ready = loadFonts().then(
  () => postMessage({ ready: true }),
  () => postMessage({ ready: false }),
);
self.onmessage = ({ data }) => ready.then(() => take(data));

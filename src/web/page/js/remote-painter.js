// The canvas painted by a worker (paint-worker.js), from the page's side: a painter with the
// Painter's calls, which sends what changed to the worker, and the source of the display frames
// that run the game, which the worker has. The page paints its own canvas until the worker is
// ready, and then hands over to it (PainterHandOver); where a browser cannot hand a canvas to a
// worker, or the worker does not start, the page goes on painting it.

import { canvasSize } from "./painting.js";

// The longest the worker may take to start with the game's fonts, in ms, as each file may take
// to load.
const kStartLimit = 10000;

export class PaintWorker {
  #worker;
  #canvas = null;
  #textBaseline = null;
  #outbox = null; // what changed since the last message, sent at the end of the task
  #due = false; // a paint is due for what changed
  #width = 0;
  #height = 0;
  #scale = 1;
  #board = [];
  #overlay = [];
  #paints = 0;
  #firstPaintAt = null;
  #frame = null; // the callback of the display frame asked for
  #asked = new Map(); // id -> the answer's resolve
  #painted = []; // the resolves of painted()
  #nextId = 1;

  // A worker that has loaded the game's fonts; null where none can paint a canvas, or it did
  // not start in time.
  static start() {
    if (
      typeof Worker !== "function" ||
      typeof HTMLCanvasElement.prototype.transferControlToOffscreen !== "function"
    ) {
      return Promise.resolve(null);
    }
    return new Promise((resolve) => {
      const worker = new Worker(new URL("./paint-worker.js", import.meta.url), { type: "module" });
      const timer = setTimeout(() => answer(false), kStartLimit);
      const answer = (ready) => {
        clearTimeout(timer);
        if (ready) {
          resolve(new PaintWorker(worker));
        } else {
          worker.terminate();
          resolve(null);
        }
      };
      worker.onmessage = ({ data }) => answer(data.ready === true);
      worker.onerror = () => answer(false);
    });
  }

  constructor(worker) {
    this.#worker = worker;
    worker.onerror = null;
    worker.onmessage = ({ data }) => this.#receive(data);
  }

  // Hands the canvas to the worker to paint. `textBaseline(label)` is where a label's text lies.
  paint(canvas, textBaseline) {
    this.#canvas = canvas;
    this.#textBaseline = textBaseline;
    const offscreen = canvas.transferControlToOffscreen();
    this.#worker.postMessage({ canvas: offscreen, timeOrigin: performance.timeOrigin }, [
      offscreen,
    ]);
    return this;
  }

  // --- The painter ---------------------------------------------------------------------------

  setScale(scale) {
    this.#scale = scale;
    this.#send({ scale });
    this.#showAtSize();
  }

  setSize(size) {
    this.#width = size.width;
    this.#height = size.height;
    this.#send({ size });
    this.#showAtSize();
  }

  setBackColor(backColor) {
    this.#send({ backColor });
  }

  setBoard(elements) {
    this.#board = elements;
    const textBaseline = this.#textBaseline;
    const board = elements.map((e) =>
      e.kind === "label" ? { ...e, baseline: textBaseline(e) } : e,
    );
    this.#send({ board });
  }

  setOverlay(elements) {
    this.#overlay = elements;
    this.#send({ overlay: elements });
  }

  get boardElements() {
    return this.#board;
  }

  get overlay() {
    return this.#overlay;
  }

  // Paints that the worker made, as it last told, and when the first one was.
  get paints() {
    return this.#paints;
  }

  get firstPaintAt() {
    return this.#firstPaintAt;
  }

  // Resolves once the worker tells of its next paint.
  painted() {
    return new Promise((resolve) => this.#painted.push(resolve));
  }

  paintIfDue() {
    if (this.#due) {
      this.#send({ paint: true });
      this.#due = false;
    }
  }

  // For the tests: paints everything afresh from the board up, once the paints sent before it.
  repaint() {
    return this.#ask({ repaint: true });
  }

  // For the tests: the canvas's pixels once the paints sent before have been made.
  pixels() {
    return this.#ask({}).then((answer) => answer.image);
  }

  // --- The display frames ---------------------------------------------------------------------

  request(callback) {
    this.#frame = callback;
    this.#send({ frame: true });
    return 1;
  }

  // The frame asked for, when it comes, runs nothing.
  cancel() {
    this.#frame = null;
  }

  // The canvas's size on the page, from its size in device pixels, which the worker sets.
  #showAtSize() {
    const style = this.#canvas.style;
    style.width = canvasSize(this.#width, this.#scale).css;
    style.height = canvasSize(this.#height, this.#scale).css;
  }

  // Everything sent in one task of the page goes in one message, in the order of the calls.
  #send(fields) {
    if (!fields.paint && !fields.frame) {
      this.#due = true;
    }
    if (this.#outbox === null) {
      this.#outbox = {};
      queueMicrotask(() => this.#flush());
    }
    Object.assign(this.#outbox, fields);
  }

  #flush() {
    if (this.#outbox !== null) {
      this.#worker.postMessage(this.#outbox);
      this.#outbox = null;
    }
  }

  #ask(fields) {
    this.#flush();
    const id = this.#nextId++;
    this.#worker.postMessage({ ...fields, pixels: id });
    return new Promise((resolve) => this.#asked.set(id, resolve));
  }

  #receive(data) {
    if (data.frame !== undefined) {
      const callback = this.#frame;
      this.#frame = null;
      callback?.(data.frame);
    }
    if (data.paints !== undefined) {
      this.#paints = data.paints;
      this.#firstPaintAt = data.firstPaintAt;
      this.#painted.splice(0).forEach((resolve) => resolve());
    }
    if (data.pixels !== undefined) {
      const resolve = this.#asked.get(data.pixels);
      this.#asked.delete(data.pixels);
      resolve?.(data);
    }
  }
}

// The painter of the page's own canvas, until hand over() gives it the worker's: what the first
// one was last given goes to the next, which paints from then on.
export class PainterHandOver {
  #current;
  #first;
  #size = null;
  #scale = 1;
  #backColor = null;

  constructor(painter) {
    this.#current = painter;
    this.#first = painter;
  }

  handOver(next) {
    const current = this.#current;
    next.setScale(this.#scale);
    if (this.#size) {
      next.setSize(this.#size);
    }
    if (this.#backColor !== null) {
      next.setBackColor(this.#backColor);
    }
    next.setBoard(current.boardElements);
    next.setOverlay(current.overlay);
    this.#current = next;
  }

  // Whether the worker paints.
  get handedOver() {
    return this.#current !== this.#first;
  }

  // The page's canvas keeps the size of the worker's, as it keeps the pointer.
  setScale(scale) {
    this.#scale = scale;
    this.#each((painter) => painter.setScale(scale));
  }

  setSize(size) {
    this.#size = size;
    this.#each((painter) => painter.setSize(size));
  }

  #each(call) {
    call(this.#first);
    if (this.handedOver) {
      call(this.#current);
    }
  }

  setBackColor(color) {
    this.#backColor = color;
    this.#current.setBackColor(color);
  }

  setBoard(elements) {
    this.#current.setBoard(elements);
  }

  setOverlay(elements) {
    this.#current.setOverlay(elements);
  }

  get boardElements() {
    return this.#current.boardElements;
  }

  get overlay() {
    return this.#current.overlay;
  }

  // Paints on either canvas, and when the page's first one was.
  get paints() {
    return this.#first.paints + (this.handedOver ? this.#current.paints : 0);
  }

  get firstPaintAt() {
    return this.#first.firstPaintAt;
  }

  paintIfDue() {
    this.#current.paintIfDue();
  }

  repaint() {
    return this.#current.repaint();
  }

  pixels() {
    return this.#current.pixels();
  }
}

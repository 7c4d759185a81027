// Painting the client area on its canvas, which holds a pixel for each device pixel it covers on
// the screen: `scale` of them to a pixel of the client area (see screen.js). Coordinates are the
// client area's pixels.
//
// The page's own thread paints. In Chromium it paints into an OffscreenCanvas that the canvas
// hands its pixels to (transferControlToOffscreen): such a canvas sends each paint to the screen
// itself, and a display frame in which only the game's canvas changed leaves the page nothing to
// paint or commit of its own (the web bench measured the renderer at 0.96 of the floor's at 1 ms
// with it, and 1.13 to 1.27 painted in place). Every other engine has the canvas painted in place:
// WebKitGTK's web process crashes on the hand-over when it paints with Skia on the GPU, as it
// does on Mesa's software GL on any machine without a GPU driver, and no script can tell that
// beforehand. See docs/performance.md.

import { cssFont } from "./look.js";

// The layout's unit, in which the canvas's size is given to the page: 1/64 of a pixel.
const kLayoutUnit = 64;

// The brand that every engine built on Chromium gives (Chrome, Edge, Opera and the others), the
// engines in which the hand-over is safe. Browsers tell their brands in secure contexts only;
// elsewhere the canvas is painted in place.
const kSafeHandOverBrand = "Chromium";

// Whether the canvas hands its pixels to an OffscreenCanvas that this thread paints.
function handsOver(canvas) {
  const brands = globalThis.navigator?.userAgentData?.brands ?? [];
  return (
    typeof canvas.transferControlToOffscreen === "function" &&
    brands.some(({ brand }) => brand === kSafeHandOverBrand)
  );
}

// Drawn in whole device pixels, without smoothing: an inverted circle, or an inverted line along
// an axis.
function invertsExactly(element) {
  return (
    element.invert &&
    (element.kind === "circle" || element.x1 === element.x2 || element.y1 === element.y2)
  );
}

// A canvas for `pixels` pixels of the client area at `scale` device pixels to one: the nearest
// whole number of device pixels, and the size in CSS pixels at which it shows them one to one.
function canvasSize(pixels, scale) {
  const device = Math.round(pixels * scale);
  return { device, css: `${Math.ceil((device / scale) * kLayoutUnit) / kLayoutUnit}px` };
}

// Centred text at the top of the place, as the desktop draws a label: its baseline where the
// game's rule puts it, `textBaseline(label)`.
function paintLabel(context, label, textBaseline) {
  context.font = cssFont(label);
  context.fillStyle = label.color;
  context.textAlign = "center";
  context.textBaseline = "alphabetic";
  context.fillText(label.caption, label.left + label.width / 2, textBaseline(label));
}

// Inverts the pixels the element covers: difference with white is 255 minus each channel. It is
// drawn in whole device pixels, without smoothing, so drawing it twice restores the pixels. A
// line covers at least one device pixel across, also where a pixel of the client area is less.
function paintInverted(context, element, ratio) {
  startInverting(context);
  invert(context, element, ratio);
  context.globalCompositeOperation = "source-over";
}

// The context's state for invert(): device pixels, difference with white.
function startInverting(context) {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.globalCompositeOperation = "difference";
  context.fillStyle = "#ffffff";
}

function invert(context, element, ratio) {
  const px = (v) => Math.round(v * ratio);
  const span = (from, length) => Math.max(1, px(from + length) - px(from));
  if (element.kind === "circle") {
    const d = Math.min(element.width, element.height);
    const cx = (element.left + element.width / 2) * ratio;
    const cy = (element.top + element.height / 2) * ratio;
    const r = (d / 2) * ratio;
    // Row by row, the pixels whose centres lie inside the circle.
    for (let y = Math.floor(cy - r); y < Math.ceil(cy + r); y++) {
      const dy = y + 0.5 - cy;
      if (Math.abs(dy) >= r) {
        continue;
      }
      const half = Math.sqrt(r * r - dy * dy);
      const left = Math.ceil(cx - half - 0.5);
      const right = Math.floor(cx + half - 0.5);
      if (right >= left) {
        context.fillRect(left, y, right - left + 1, 1);
      }
    }
  } else {
    const w = element.width;
    const left = Math.min(element.x1, element.x2);
    const top = Math.min(element.y1, element.y2);
    const length = Math.abs(element.x2 - element.x1) + Math.abs(element.y2 - element.y1);
    if (element.y1 === element.y2) {
      context.fillRect(px(left), px(top), span(left, length), span(top, w));
    } else if (element.x1 === element.x2) {
      context.fillRect(px(left), px(top), span(left, w), span(top, length));
    } else {
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.beginPath();
      context.moveTo(element.x1, element.y1);
      context.lineTo(element.x2, element.y2);
      context.lineWidth = w;
      context.strokeStyle = "#ffffff";
      context.stroke();
      context.setTransform(1, 0, 0, 1, 0, 0);
    }
  }
}

// The same element: the same object, or one with the same fields.
function sameElement(a, b) {
  if (a === b) {
    return true;
  }
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

function paintElement(context, element, ratio, textBaseline) {
  if (element.invert) {
    paintInverted(context, element, ratio);
    return;
  }
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.globalCompositeOperation = "source-over";
  if (element.kind === "label") {
    paintLabel(context, element, textBaseline);
  } else if (element.kind === "circle") {
    // A circle inscribed in the place; its 1-pixel outline lies inside the place.
    const d = Math.min(element.width, element.height);
    const cx = element.left + element.width / 2;
    const cy = element.top + element.height / 2;
    context.beginPath();
    context.arc(cx, cy, (d - 1) / 2, 0, 2 * Math.PI);
    if (element.solid) {
      context.fillStyle = element.fill;
      context.fill();
    }
    context.lineWidth = 1;
    context.strokeStyle = element.border;
    context.stroke();
  } else {
    // A line of width w covers the w pixels that start at its coordinates.
    const offset = element.width / 2;
    context.beginPath();
    context.moveTo(element.x1 + offset, element.y1 + offset);
    context.lineTo(element.x2 + offset, element.y2 + offset);
    context.lineWidth = element.width;
    context.lineCap = "butt";
    context.strokeStyle = element.color;
    context.stroke();
  }
}

// The board (the elements below every inverted one) is painted once into an image of the
// canvas's size, and each paint copies from it; the elements above it, the overlay, are painted
// on top.
export class Painter {
  #element; // the page's canvas
  #canvas; // what is painted: its OffscreenCanvas, or itself
  #context;
  #textBaseline;
  #board = null; // the cached board, at the canvas's resolution
  #boardElements = [];
  #overlay = [];
  #backColor = null;
  #width = 0; // the client area, in its pixels
  #height = 0;
  #scale = 1;
  #boardValid = false;
  #painted = null; // the overlay as last painted
  #paintDue = true;
  #paints = 0;
  #firstPaintAt = null;

  // `canvas` is the page's; `textBaseline(label)` is where a label's text lies, by the game's
  // rule.
  constructor(canvas, { textBaseline }) {
    this.#element = canvas;
    this.#canvas = handsOver(canvas) ? canvas.transferControlToOffscreen() : canvas;
    this.#context = this.#canvas.getContext("2d");
    this.#textBaseline = textBaseline;
  }

  // Device pixels to a pixel of the client area: the canvas takes one pixel for each device
  // pixel it covers. At a fractional scale it covers a hair more or less than the client area,
  // the nearest whole number of device pixels, so that none of them is smoothed into another.
  setScale(scale) {
    const canvas = this.#canvas;
    this.#scale = scale;
    const width = canvasSize(this.#width, scale);
    const height = canvasSize(this.#height, scale);
    canvas.width = width.device;
    canvas.height = height.device;
    this.#element.style.width = width.css;
    this.#element.style.height = height.css;
    this.#boardValid = false;
    this.#paintDue = true;
  }

  // The size of the client area, in its pixels.
  setSize({ width, height }) {
    this.#width = width;
    this.#height = height;
    this.setScale(this.#scale);
  }

  // Paints everything afresh from the board up, as after a new board: for the tests, to compare
  // with what the paints before left.
  repaint() {
    this.#boardValid = false;
    this.#paint();
  }

  // The window's own colour, behind the board.
  setBackColor(color) {
    this.#backColor = color;
    this.#boardValid = false;
    this.#paintDue = true;
  }

  setBoard(elements) {
    this.#boardElements = elements;
    this.#boardValid = false;
    this.#paintDue = true;
  }

  setOverlay(elements) {
    this.#overlay = elements;
    this.#paintDue = true;
  }

  // The board and the overlay as last reported.
  get boardElements() {
    return this.#boardElements;
  }

  get overlay() {
    return this.#overlay;
  }

  // Paints that the canvas took, and when the first one was.
  get paints() {
    return this.#paints;
  }

  get firstPaintAt() {
    return this.#firstPaintAt;
  }

  // The canvas's pixels as they are, for the tests.
  pixels() {
    const canvas = this.#canvas;
    return this.#context.getImageData(0, 0, canvas.width, canvas.height);
  }

  // Paints when something changed since the last paint, or the scale did.
  paintIfDue() {
    if (this.#paintDue) {
      this.#paint();
    }
  }

  // Inverting a pixel twice restores it, so while everything above the board inverts (the
  // aiming lines and the dart markers), a paint only inverts again where those elements were and
  // inverts where they are now; an element that stayed put is left alone. Two alike elements
  // (two darts in one place) invert each other back, as in a paint of everything, so what is
  // inverted is each element shown an odd number of times before and now together. Anything
  // else, or a new board, repaints everything from the cached board.
  #paint() {
    const context = this.#context;
    const ratio = this.#scale;
    const overlay = this.#overlay;
    const painted = this.#painted;
    if (
      this.#boardValid &&
      painted &&
      painted.every(invertsExactly) &&
      overlay.every(invertsExactly)
    ) {
      const odd = [];
      for (const element of [...painted, ...overlay]) {
        const alike = odd.findIndex((e) => sameElement(e, element));
        if (alike >= 0) {
          odd.splice(alike, 1);
        } else {
          odd.push(element);
        }
      }
      startInverting(context);
      for (const element of odd) {
        invert(context, element, ratio);
      }
      context.globalCompositeOperation = "source-over";
    } else {
      if (!this.#boardValid) {
        this.#paintBoard();
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalCompositeOperation = "copy";
      context.drawImage(this.#board, 0, 0);
      context.globalCompositeOperation = "source-over";
      for (const element of overlay) {
        paintElement(context, element, ratio, this.#textBaseline);
      }
    }
    this.#painted = overlay;
    this.#paintDue = false;
    this.#paints++;
    if (this.#firstPaintAt === null) {
      this.#firstPaintAt = performance.now();
    }
  }

  #paintBoard() {
    const board = new OffscreenCanvas(this.#canvas.width, this.#canvas.height);
    const context = board.getContext("2d");
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = this.#backColor;
    context.fillRect(0, 0, board.width, board.height);
    for (const element of this.#boardElements) {
      paintElement(context, element, this.#scale, this.#textBaseline);
    }
    this.#board = board.transferToImageBitmap();
    this.#boardValid = true;
  }
}

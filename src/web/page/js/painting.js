// Painting the client area on its canvas, which is drawn at the screen's device pixel ratio.
// Coordinates are the client area's pixels, which are CSS pixels.

import { cssColor, cssFont, measure } from "./look.js";

const kClientWidth = 433;
const kClientHeight = 307;

// Drawn in whole device pixels, without smoothing: an inverted circle, or an inverted line along
// an axis.
function invertsExactly(element) {
  return (
    element.invert &&
    (element.kind === "circle" || element.x1 === element.x2 || element.y1 === element.y2)
  );
}

// Centred text with its top at the top of the place, as the desktop draws a label.
function paintLabel(context, label) {
  const font = cssFont(label);
  context.font = font;
  context.fillStyle = cssColor(label.color);
  context.textAlign = "center";
  context.textBaseline = "alphabetic";
  const ascent = Math.round(measure(font).fontBoundingBoxAscent);
  context.fillText(label.caption, label.left + label.width / 2, label.top + ascent);
}

// Inverts the pixels the element covers: difference with white is 255 minus each channel. It is
// drawn in whole device pixels, without smoothing, so drawing it twice restores the pixels.
function paintInverted(context, element, ratio) {
  const px = (v) => Math.round(v * ratio);
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.globalCompositeOperation = "difference";
  context.fillStyle = "#ffffff";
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
      context.fillRect(px(left), px(top), px(left + length) - px(left), px(top + w) - px(top));
    } else if (element.x1 === element.x2) {
      context.fillRect(px(left), px(top), px(left + w) - px(left), px(top + length) - px(top));
    } else {
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.beginPath();
      context.moveTo(element.x1, element.y1);
      context.lineTo(element.x2, element.y2);
      context.lineWidth = w;
      context.strokeStyle = "#ffffff";
      context.stroke();
    }
  }
  context.globalCompositeOperation = "source-over";
}

function paintElement(context, element, ratio) {
  if (element.invert) {
    paintInverted(context, element, ratio);
    return;
  }
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.globalCompositeOperation = "source-over";
  if (element.kind === "label") {
    paintLabel(context, element);
  } else if (element.kind === "circle") {
    // A circle inscribed in the place; its 1-pixel outline lies inside the place.
    const d = Math.min(element.width, element.height);
    const cx = element.left + element.width / 2;
    const cy = element.top + element.height / 2;
    context.beginPath();
    context.arc(cx, cy, (d - 1) / 2, 0, 2 * Math.PI);
    if (element.solid) {
      context.fillStyle = cssColor(element.fill);
      context.fill();
    }
    context.lineWidth = 1;
    context.strokeStyle = cssColor(element.border);
    context.stroke();
  } else {
    // A line of width w covers the w pixels that start at its coordinates.
    const offset = element.width / 2;
    context.beginPath();
    context.moveTo(element.x1 + offset, element.y1 + offset);
    context.lineTo(element.x2 + offset, element.y2 + offset);
    context.lineWidth = element.width;
    context.lineCap = "butt";
    context.strokeStyle = cssColor(element.color);
    context.stroke();
  }
}

// The board (the elements below every inverted one) is painted once into an image of the
// canvas's size, and each paint copies from it; the elements above it, the overlay, are painted
// on top.
export class Painter {
  #canvas;
  #context;
  #board = null; // the cached board, at the canvas's resolution
  #boardElements = [];
  #overlay = [];
  #backColor = "#efefef";
  #ratio = 1;
  #boardValid = false;
  #painted = null; // the overlay as last painted
  #paintDue = true;
  #paints = 0;
  #firstPaintAt = null;

  constructor(canvas) {
    this.#canvas = canvas;
    this.#context = canvas.getContext("2d");
  }

  // The window's own colour, behind the board.
  setBackColor(color) {
    this.#backColor = cssColor(color);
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

  // Paints when something changed since the last paint, or the screen's resolution did.
  paintIfDue() {
    if (this.#syncRatio() || this.#paintDue) {
      this.#paint();
    }
  }

  // Keeps the canvas at the screen's resolution; true when that changed.
  #syncRatio() {
    const ratio = window.devicePixelRatio || 1;
    const canvas = this.#canvas;
    if (ratio === this.#ratio && canvas.width === Math.round(kClientWidth * ratio)) {
      return false;
    }
    this.#ratio = ratio;
    canvas.width = Math.round(kClientWidth * ratio);
    canvas.height = Math.round(kClientHeight * ratio);
    this.#boardValid = false;
    return true;
  }

  // Inverting a pixel twice restores it, so while everything above the board inverts (the
  // aiming lines and the dart markers), a paint only inverts again where those elements were and
  // inverts where they are now; an element that stayed put is left alone. Anything else, or a
  // new board, repaints everything from the cached board.
  #paint() {
    this.#syncRatio();
    const context = this.#context;
    const ratio = this.#ratio;
    const overlay = this.#overlay;
    const painted = this.#painted;
    const key = (element) => JSON.stringify(element);
    if (this.#boardValid && painted && [...painted, ...overlay].every(invertsExactly)) {
      const now = new Set(overlay.map(key));
      const before = new Set(painted.map(key));
      for (const element of painted) {
        if (!now.has(key(element))) {
          paintInverted(context, element, ratio);
        }
      }
      for (const element of overlay) {
        if (!before.has(key(element))) {
          paintInverted(context, element, ratio);
        }
      }
    } else {
      if (!this.#boardValid) {
        this.#paintBoard();
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalCompositeOperation = "copy";
      context.drawImage(this.#board, 0, 0);
      context.globalCompositeOperation = "source-over";
      for (const element of overlay) {
        paintElement(context, element, ratio);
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
      paintElement(context, element, this.#ratio);
    }
    this.#board = board.transferToImageBitmap();
    this.#boardValid = true;
  }
}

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

// A canvas for `pixels` pixels of the client area at `scale` device pixels to one: the nearest
// whole number of device pixels, and the size in CSS pixels at which it shows them one to one.
function canvasSize(pixels, scale) {
  const device = Math.round(pixels * scale);
  return { device, css: `${Math.ceil((device / scale) * kLayoutUnit) / kLayoutUnit}px` };
}

// Centred text at the top of the place, as the desktop draws a label: its baseline where the
// game puts it.
function paintLabel(context, label) {
  context.font = cssFont(label);
  context.fillStyle = label.color;
  context.textAlign = "center";
  context.textBaseline = "alphabetic";
  context.fillText(label.caption, label.left + label.width / 2, label.baseline);
}

// Inverts the device pixels of `rects`, the left, top, width and height of each rectangle in
// turn, as the game gives them: difference with white is 255 minus each channel, so inverting a
// pixel twice restores it.
function invert(context, rects) {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.globalCompositeOperation = "difference";
  context.fillStyle = "#ffffff";
  for (let i = 0; i < rects.length; i += 4) {
    context.fillRect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
  }
  context.globalCompositeOperation = "source-over";
}

// A slanted inverted line, whose pixels no rectangle holds, smoothed as the canvas draws it.
function strokeInverted(context, line, ratio) {
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.globalCompositeOperation = "difference";
  context.beginPath();
  context.moveTo(line.x1, line.y1);
  context.lineTo(line.x2, line.y2);
  context.lineWidth = line.width;
  context.strokeStyle = "#ffffff";
  context.stroke();
  context.globalCompositeOperation = "source-over";
}

function paintElement(context, element, ratio) {
  if (element.pixels) {
    invert(context, element.pixels);
    return;
  }
  if (element.invert) {
    strokeInverted(context, element, ratio);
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
// canvas's size, and each paint copies from it; the overlay above it is inverted on top, as the
// device pixels the game gives, or, where it gives elements, painted element by element.
export class Painter {
  #element; // the page's canvas
  #canvas; // what is painted: its OffscreenCanvas, or itself
  #context;
  #board = null; // the cached board, at the canvas's resolution
  #boardElements = [];
  #inverted = new Int32Array(0); // the overlay's device pixels to invert, as the game gave them
  #overlay = null; // or its elements
  #backColor = null;
  #width = 0; // the client area, in its pixels
  #height = 0;
  #scale = 1;
  #boardValid = false;
  #painted = null; // the overlay as last painted
  #paintDue = true;
  #paints = 0;
  #firstPaintAt = null;

  // `canvas` is the page's.
  constructor(canvas) {
    this.#element = canvas;
    this.#canvas = handsOver(canvas) ? canvas.transferControlToOffscreen() : canvas;
    this.#context = this.#canvas.getContext("2d");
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

  // The overlay as the device pixels to invert: a view of the game's memory, copied.
  setInverted(rects) {
    this.#inverted = rects.slice();
    this.#overlay = null;
    this.#paintDue = true;
  }

  // The overlay as elements, each inverted one with its device pixels.
  setOverlay(elements) {
    this.#overlay = elements;
    this.#paintDue = true;
  }

  // The board as last reported.
  get boardElements() {
    return this.#boardElements;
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

  // Inverting a pixel twice restores it, so while the overlay is device pixels to invert, a paint
  // over the last one inverts again the pixels inverted then and inverts the pixels given now:
  // where a pixel is in both, it is left as it is. Anything else, or a new board, repaints
  // everything from the cached board.
  #paint() {
    const context = this.#context;
    const painted = this.#painted;
    if (this.#boardValid && painted && this.#overlay === null) {
      invert(context, painted);
      invert(context, this.#inverted);
    } else {
      if (!this.#boardValid) {
        this.#paintBoard();
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalCompositeOperation = "copy";
      context.drawImage(this.#board, 0, 0);
      context.globalCompositeOperation = "source-over";
      if (this.#overlay === null) {
        invert(context, this.#inverted);
      } else {
        for (const element of this.#overlay) {
          paintElement(context, element, this.#scale);
        }
      }
    }
    this.#painted = this.#overlay === null ? this.#inverted : null;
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
      paintElement(context, element, this.#scale);
    }
    this.#board = board.transferToImageBitmap();
    this.#boardValid = true;
  }
}

// The page's calls into the game, as game_page.cpp binds them, each on the page's clock
// (performance.now(), in milliseconds). A report is what changed since the last one: a plain
// object, or null.

// What the game's frame returns but for the length of the overlay, which alone changed.
const kNothingChanged = -1;
const kReportWaiting = -2;

// The overlay in numbers, as game_page.cpp writes them: kStride a line or a shape,
//   a line:  0, invert, x1, y1, x2, y2, width, color, 0
//   a shape: 1, invert, left, top, width, height, solid, fill, border
// colours as 0xrrggbb. Read into the same objects as the game's other reports give.
const kStride = 9;
const kShape = 1;

const colors = new Map(); // 0xrrggbb to "#rrggbb"
function cssColor(number) {
  let color = colors.get(number);
  if (color === undefined) {
    color = `#${number.toString(16).padStart(6, "0")}`;
    colors.set(number, color);
  }
  return color;
}

function readElement(n, at) {
  if (n[at] === kShape) {
    return {
      kind: "circle",
      left: n[at + 2],
      top: n[at + 3],
      width: n[at + 4],
      height: n[at + 5],
      fill: cssColor(n[at + 7]),
      border: cssColor(n[at + 8]),
      solid: n[at + 6] === 1,
      invert: n[at + 1] === 1,
    };
  }
  return {
    kind: "line",
    x1: n[at + 2],
    y1: n[at + 3],
    x2: n[at + 4],
    y2: n[at + 5],
    width: n[at + 6],
    color: cssColor(n[at + 7]),
    invert: n[at + 1] === 1,
  };
}

export class Bridge {
  #game;
  #numbers; // the overlay's numbers, a view of the game's memory
  #shown; // a copy of the numbers of the overlay last read
  #overlay = []; // and its elements

  constructor(module) {
    this.#game = module;
    this.#numbers = module.overlay();
    this.#shown = new Float64Array(this.#numbers.length);
  }

  // The window's load event; its report holds everything.
  load() {
    return this.#complete(this.#game.load(performance.now()));
  }

  // A display frame: the ticks that fell due, then the report.
  frame() {
    const result = this.#game.frame(performance.now());
    if (result === kNothingChanged) {
      return null;
    }
    if (result === kReportWaiting) {
      return this.#complete(this.#game.takeReport());
    }
    return { overlay: this.#readOverlay(result) };
  }

  pointerMove(x, y) {
    this.#game.pointerMove(performance.now(), x, y);
  }

  click(x, y) {
    this.#game.click(performance.now(), x, y);
  }

  doubleClick(x, y) {
    this.#game.doubleClick(performance.now(), x, y);
  }

  // A key that went down, by its KeyboardEvent.key, whether it repeats a held key, and who has
  // the keyboard ("game", "speedBar", "menu" or "message"). Returns whether the game took it.
  keyDown(key, repeat, focus) {
    return this.#game.keyDown(performance.now(), key, repeat, focus);
  }

  scrollBarMoved(value) {
    this.#game.scrollBarMoved(performance.now(), value);
  }

  // A menu item, by the id its report gave it.
  menu(id) {
    this.#game.menu(performance.now(), id);
  }

  messageAnswered() {
    this.#game.messageAnswered();
  }

  // Where a label's text lies: the baseline of its first line, in client-area pixels, for a label
  // whose place begins at `top` and a font of that `ascent` (in pixels).
  textBaseline(top, ascent) {
    return this.#game.textBaseline(top, ascent);
  }

  // When the timer next ticks, on the page's clock; below 0 while it is off.
  nextTickDue() {
    return this.#game.nextTickDue();
  }

  // The game's numbers once the ticks due by now have run, for the tests and the benchmark.
  state() {
    return this.#game.state(performance.now());
  }

  // A report's overlay, when it came in numbers.
  #complete(report) {
    if (report.overlayLength !== undefined) {
      report.overlay = this.#readOverlay(report.overlayLength);
      delete report.overlayLength;
    }
    return report;
  }

  // The overlay's `length` elements; an element whose numbers did not change since the last
  // overlay is the same object as then.
  #readOverlay(length) {
    const numbers = this.#numbers;
    const shown = this.#shown;
    const before = this.#overlay;
    const overlay = [];
    for (let i = 0, at = 0; i < length; i++, at += kStride) {
      let same = i < before.length;
      for (let k = at; same && k < at + kStride; k++) {
        same = numbers[k] === shown[k];
      }
      overlay.push(same ? before[i] : readElement(numbers, at));
    }
    shown.set(numbers.subarray(0, length * kStride));
    this.#overlay = overlay;
    return overlay;
  }
}

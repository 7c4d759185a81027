// The reader of the game's reports (game_page.cpp): a report is what changed since the last one,
// a plain object or null, whose overlay may come as numbers in a view of the game's memory; the
// reader turns them into the same objects as the game's other reports give. Every other call goes
// to the game as it is bound.

const colors = new Map(); // 0xrrggbb to "#rrggbb"
function cssColor(number) {
  let color = colors.get(number);
  if (color === undefined) {
    color = `#${number.toString(16).padStart(6, "0")}`;
    colors.set(number, color);
  }
  return color;
}

const kRead = {
  number: (n) => n,
  flag: (n) => n === 1,
  color: cssColor,
};

export class ReportReader {
  #game;
  #layout; // how the numbers are laid out, as the game describes them
  #numbers; // the overlay's numbers, a view of the game's memory
  #shown; // a copy of the numbers of the overlay last read
  #overlay = []; // and its elements

  constructor(game) {
    this.#game = game;
    const layout = game.overlayLayout();
    this.#layout = {
      stride: layout.stride,
      kinds: layout.kinds.map(({ kind, fields }) => ({
        kind,
        fields: fields.map(({ name, is }) => [name, kRead[is]]),
      })),
    };
    this.#numbers = game.overlay();
    this.#shown = new Float64Array(this.#numbers.length);
  }

  // The window's load event; its report holds everything.
  load() {
    return this.#complete(this.#game.load());
  }

  // A display frame: the ticks that fell due, then the report, or null.
  frame() {
    const report = this.#game.frame();
    return report && this.#complete(report);
  }

  // A report's overlay, when it came in numbers.
  #complete(report) {
    if (report.overlayLength >= 0) {
      report.overlay = this.#readOverlay(report.overlayLength);
    }
    return report;
  }

  // The overlay's `length` elements; an element whose numbers did not change since the last
  // overlay is the same object as then.
  #readOverlay(length) {
    const numbers = this.#numbers;
    const shown = this.#shown;
    const before = this.#overlay;
    const stride = this.#layout.stride;
    const overlay = [];
    for (let i = 0, at = 0; i < length; i++, at += stride) {
      let same = i < before.length;
      for (let k = at; same && k < at + stride; k++) {
        same = numbers[k] === shown[k];
      }
      overlay.push(same ? before[i] : this.#readElement(at));
    }
    shown.set(numbers.subarray(0, length * stride));
    this.#overlay = overlay;
    return overlay;
  }

  #readElement(at) {
    const numbers = this.#numbers;
    const { kind, fields } = this.#layout.kinds[numbers[at]];
    const element = { kind };
    for (let i = 0; i < fields.length; i++) {
      const [name, read] = fields[i];
      element[name] = read(numbers[at + 1 + i]);
    }
    return element;
  }
}

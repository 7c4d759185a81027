// The page's calls into the game, as game_page.cpp binds them, each on the page's clock
// (performance.now(), in milliseconds). A report is what changed since the last one: a plain
// object, or null.

export class Bridge {
  #game;

  constructor(module) {
    this.#game = module;
  }

  // The window's load event; its report holds everything.
  load() {
    return this.#game.load(performance.now());
  }

  // A display frame: the ticks that fell due, then the report.
  frame() {
    return this.#game.frame(performance.now());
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
}

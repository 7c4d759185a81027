// The calls the page makes into the game, each on the page's clock (performance.now(), in
// milliseconds). A report is what the game says changed since the last one: a plain object, or
// null when nothing did.

export class Bridge {
  #api;

  constructor(module) {
    this.#api = {
      load: module.cwrap("krokvall_load", "string", ["number"]),
      frame: module.cwrap("krokvall_frame", "string", ["number"]),
      pointerMove: module.cwrap("krokvall_pointer_move", null, ["number", "number", "number"]),
      click: module.cwrap("krokvall_click", null, ["number", "number", "number"]),
      doubleClick: module.cwrap("krokvall_double_click", null, ["number", "number", "number"]),
      keyDown: module.cwrap("krokvall_key_down", "boolean", [
        "number",
        "string",
        "boolean",
        "string",
      ]),
      scrollBarMoved: module.cwrap("krokvall_scroll_bar_moved", null, ["number", "number"]),
      menu: module.cwrap("krokvall_menu", null, ["number", "string"]),
      messageAnswered: module.cwrap("krokvall_message_answered", null, []),
      state: module.cwrap("krokvall_state", "string", ["number"]),
      textBaseline: module.cwrap("krokvall_text_baseline", "number", ["number", "number"]),
    };
  }

  // The window's load event; its report holds everything.
  load() {
    return JSON.parse(this.#api.load(performance.now()));
  }

  // A display frame: the ticks that fell due, then the report.
  frame() {
    const text = this.#api.frame(performance.now());
    return text ? JSON.parse(text) : null;
  }

  pointerMove(x, y) {
    this.#api.pointerMove(performance.now(), x, y);
  }

  click(x, y) {
    this.#api.click(performance.now(), x, y);
  }

  doubleClick(x, y) {
    this.#api.doubleClick(performance.now(), x, y);
  }

  // A key that went down, by its KeyboardEvent.key, whether it repeats a held key, and who has
  // the keyboard ("game", "speedBar", "menu" or "message"). Returns whether the game took it.
  keyDown(key, repeat, focus) {
    return this.#api.keyDown(performance.now(), key, repeat, focus);
  }

  scrollBarMoved(value) {
    this.#api.scrollBarMoved(performance.now(), value);
  }

  // A menu item, by the id its report gave it.
  menu(id) {
    this.#api.menu(performance.now(), id);
  }

  messageAnswered() {
    this.#api.messageAnswered();
  }

  // Where a label's text lies: the baseline of its first line, in client-area pixels, for a label
  // whose place begins at `top` and a font of that `ascent` (in pixels).
  textBaseline(top, ascent) {
    return this.#api.textBaseline(top, ascent);
  }

  // The game's numbers once the ticks due by now have run, for the tests and the benchmark.
  state() {
    return JSON.parse(this.#api.state(performance.now()));
  }
}

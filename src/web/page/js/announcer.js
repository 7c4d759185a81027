// What each throw came to, for a screen reader: a polite live region, unseen, that takes each
// throw's account, in the game's own words, as a line of its own. A screen reader says each new
// line once, when it is free, and the focus stays where it is. Two throws that one display frame
// shows (a double click) are two lines, where one text put in the other's place would be heard
// once; and the same words twice are two lines, heard twice.

export class Announcer {
  #region;
  #said = []; // the lines of the last display frame that told of a throw
  #saying = false; // lines are being added in this task

  constructor(region) {
    this.#region = region;
  }

  say(text) {
    // The lines of an earlier frame have been read into the page's accessibility tree by now,
    // and go; a line that goes is not read again.
    if (!this.#saying) {
      this.#saying = true;
      this.#said.forEach((line) => line.remove());
      this.#said = [];
      queueMicrotask(() => (this.#saying = false));
    }
    const line = document.createElement("div");
    line.textContent = text;
    this.#region.appendChild(line);
    this.#said.push(line);
  }
}

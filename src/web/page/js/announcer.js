// What each throw came to, for a screen reader: a polite live region, unseen, that takes each
// throw's account, in the game's own words, as a line of its own. A screen reader says each new
// line once, when it is free, and the focus stays where it is. Two throws that one display frame
// shows (a double click) are two lines, where one text put in the other's place would be heard
// once; and the same words twice are two lines, heard twice.

// The lines the region keeps: those of the last two visits. A line that goes is not read again,
// but a line must stay until the browser has told the screen reader of it, which a busy browser
// may do frames later; a line taken away in the frame after it came could go unheard. Counted in
// lines, not time, the region stays as short on a slow machine as on a fast one.
const kKeptLines = 6;

export class Announcer {
  #region;

  constructor(region) {
    this.#region = region;
  }

  say(text) {
    const line = document.createElement("div");
    line.textContent = text;
    this.#region.appendChild(line);
    while (this.#region.childElementCount > kKeptLines) {
      this.#region.firstElementChild.remove();
    }
  }
}

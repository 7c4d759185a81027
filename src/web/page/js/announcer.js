// What each throw came to, for a screen reader: a polite live region, unseen, that takes each
// throw's account, in the game's own words, as a line of its own. A screen reader says each new
// line once, when it is free, and the focus stays where it is. Two throws that one display frame
// shows (a double click) are two lines, where one text put in the other's place would be heard
// once; and the same words twice are two lines, heard twice.

// How many lines the region keeps is the game's to say, the same on the desktop: a line that goes
// is not read again, but a line must stay until the browser has told the screen reader of it,
// which a busy browser may do frames later.
export class Announcer {
  #region;
  #kept;

  // `kept` is the game's: how many of the latest lines stay, the oldest going first.
  constructor(region, { kept }) {
    this.#region = region;
    this.#kept = kept;
  }

  say(text) {
    const line = document.createElement("div");
    line.textContent = text;
    this.#region.appendChild(line);
    while (this.#region.childElementCount > this.#kept) {
      this.#region.firstElementChild.remove();
    }
  }
}

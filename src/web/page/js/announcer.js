// What each throw came to, for a screen reader: a polite live region, unseen, whose text is the
// game's own account of the throw. A screen reader says it once, when it is free, and the focus
// stays where it is.

export class Announcer {
  #region;
  #alternate = false;

  constructor(region) {
    this.#region = region;
  }

  // The same words twice are still two throws: every other text ends in a no-break space, so
  // that the region's text changes with each one.
  say(text) {
    this.#alternate = !this.#alternate;
    this.#region.textContent = this.#alternate ? text : `${text}\u00a0`;
  }
}

// The display frames that run the game: each runs the ticks due, shows what changed and paints
// at most once. They go on while the timer runs, stop while the tab is hidden, and an input asks
// for one; one frame at most is asked for at a time, so one loop runs.

export class FrameLoop {
  #frames = 0;
  #step;
  #frame = 0; // the frame asked for
  #running = false;
  #stopped = false;

  // `step` is one frame's work.
  constructor(step) {
    this.#step = step;
    // Shown again: a new request replaces the last; the schedule catches up no more than its bound.
    const resume = () => {
      if (document.visibilityState === "visible") {
        cancelAnimationFrame(this.#frame);
        this.#frame = 0;
        this.request();
      }
    };
    document.addEventListener("visibilitychange", resume);
    document.addEventListener("resume", resume);
  }

  // Asks for the next display frame, once.
  request() {
    if (!this.#frame && !this.#stopped) {
      this.#frame = requestAnimationFrame(() => this.#onFrame());
    }
  }

  // Whether the game's timer runs, which keeps the frames going.
  setRunning(running) {
    this.#running = running;
  }

  // No frame runs again: the game has ended.
  stop() {
    this.#stopped = true;
  }

  // Display frames that ran the game.
  get frames() {
    return this.#frames;
  }

  get stopped() {
    return this.#stopped;
  }

  #onFrame() {
    this.#frame = 0;
    this.#frames++;
    this.#step();
    if (this.#running) {
      this.request();
    }
  }
}

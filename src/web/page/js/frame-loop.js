// The display frames that run the game. Each frame runs the ticks that fell due, shows what
// changed and paints at most once. Frames go on while the game's timer runs and stop while it is
// off and nothing is to be shown, and while the tab is hidden; an input asks for one frame, which
// shows what the input changed.

export class FrameLoop {
  #frames = 0;
  #step;
  #requested = false;
  #running = false;
  #stopped = false;

  // `step` is one frame's work.
  constructor(step) {
    this.#step = step;
    // Back from a hidden or frozen state: frames start again, whatever became of the last one
    // asked for, and the schedule catches up no more than its bound.
    const resume = () => {
      if (document.visibilityState === "visible") {
        this.#requested = false;
        this.request();
      }
    };
    document.addEventListener("visibilitychange", resume);
    document.addEventListener("resume", resume);
  }

  // Asks for the next display frame, once.
  request() {
    if (!this.#requested && !this.#stopped) {
      this.#requested = true;
      requestAnimationFrame(() => this.#onFrame());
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
    this.#requested = false;
    this.#frames++;
    this.#step();
    if (this.#running) {
      this.request();
    }
  }
}

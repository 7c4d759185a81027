// The display frames that run the game: each runs the ticks due, shows what changed and paints
// at most once. A frame is asked for when a tick is due or after an input; one request at most,
// a frame or a timer for one, is outstanding, so one loop runs whatever the tab does.

const kMargin = 1; // ms past a tick, so that a timer a hair early still finds it due

export class FrameLoop {
  #frames = 0;
  #step;
  #nextTickDue;
  #frame = 0; // the frame asked for
  #timer = 0; // the timer that will ask for one
  #running = false;
  #stopped = false;

  // `step` is one frame's work; `nextTickDue()` tells when the timer next ticks (below 0: off).
  constructor(step, nextTickDue) {
    this.#step = step;
    this.#nextTickDue = nextTickDue;
    // Shown again (from hidden, frozen, the back-forward cache): a new request replaces the last.
    const resume = () => {
      if (document.visibilityState === "visible") {
        this.#cancel();
        this.request();
      }
    };
    document.addEventListener("visibilitychange", resume);
    document.addEventListener("resume", resume);
  }

  // Asks for the next display frame, once.
  request() {
    if (this.#frame !== 0 || this.#stopped) {
      return;
    }
    this.#clearTimer();
    this.#frame = requestAnimationFrame(() => this.#onFrame());
  }

  // Whether the game's timer runs, which keeps the frames going.
  setRunning(running) {
    this.#running = running;
  }

  // No frame runs again: the game has ended.
  stop() {
    this.#stopped = true;
    this.#cancel();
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
    if (!this.#running) {
      return;
    }
    const due = this.#nextTickDue();
    const wait = due < 0 ? 0 : due + kMargin - performance.now();
    if (wait <= 0) {
      this.request();
    } else {
      this.#timer = setTimeout(() => {
        this.#timer = 0;
        this.request();
      }, wait);
    }
  }

  #cancel() {
    if (this.#frame !== 0) {
      cancelAnimationFrame(this.#frame);
      this.#frame = 0;
    }
    this.#clearTimer();
  }

  #clearTimer() {
    if (this.#timer !== 0) {
      clearTimeout(this.#timer);
      this.#timer = 0;
    }
  }
}

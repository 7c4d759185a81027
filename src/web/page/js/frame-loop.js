// The display frames that run the game: each runs the ticks due, shows what changed and paints
// at most once. A frame is asked for when the game's scene says to wake or after an input; one
// request at most, a frame or a timer for one, is outstanding, so one loop runs whatever the tab
// does.
//
// A wake that falls before the next display frame is asked for that frame at once; a later one
// waits on a timer, which asks for the frame after it. The display's frame period is
// the shortest time seen between a frame and the one asked for from it, over the last few; until
// one is seen, the period of the fastest screens.

const kMargin = 1; // ms past a tick, so that a frame or timer a hair early still finds it due
const kPeriods = 8; // frame periods kept
const kShortestPeriod = 3; // ms

// The page's display frames, shared by the parts of the page that want them: however many ask
// for the next frame, one request of the browser's at most is outstanding, and each callback
// asked for runs in that frame, with its time.
const waiting = new Map(); // id -> callback
let nextId = 1;
let asked = 0; // the browser's request
export const displayFrames = {
  request(callback) {
    const id = nextId++;
    waiting.set(id, callback);
    if (asked === 0) {
      asked = requestAnimationFrame((time) => {
        asked = 0;
        const callbacks = [...waiting.values()];
        waiting.clear();
        callbacks.forEach((run) => run(time));
      });
    }
    return id;
  },
  cancel(id) {
    waiting.delete(id);
    if (waiting.size === 0 && asked !== 0) {
      cancelAnimationFrame(asked);
      asked = 0;
    }
  },
};

export class FrameLoop {
  #frames = 0;
  #step;
  #frame = 0; // the frame asked for
  #timer = 0; // the timer that will ask for one
  #stopped = false;
  #askedAt = null; // the time of the frame that asked for the next one at once, if one did
  #periods = []; // the last times between such a frame and the next, in ms

  // `step()` is one frame's work, which returns when to wake for the next, on the page's clock
  // (below 0: not until an input).
  constructor(step) {
    this.#step = step;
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

  // Asks for the next display frame, once, while the page is shown: a hidden page's frames stop,
  // and showing the page again asks anew.
  request() {
    if (this.#frame !== 0 || this.#stopped || document.visibilityState === "hidden") {
      return;
    }
    this.#clearTimer();
    this.#frame = displayFrames.request((time) => this.#onFrame(time));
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

  // `time` is the display frame's, on the page's clock.
  #onFrame(time) {
    this.#frame = 0;
    this.#frames++;
    if (this.#askedAt !== null) {
      this.#periods.push(time - this.#askedAt);
      if (this.#periods.length > kPeriods) {
        this.#periods.shift();
      }
      this.#askedAt = null;
    }
    const due = this.#step();
    if (due < 0) {
      return;
    }
    const wait = due + kMargin - performance.now();
    const nextFrame =
      time + (this.#periods.length > 0 ? Math.min(...this.#periods) : kShortestPeriod);
    if (wait <= 0 || due + kMargin <= nextFrame) {
      this.request();
      this.#askedAt = this.#frame !== 0 ? time : null;
    } else {
      this.#timer = setTimeout(() => {
        this.#timer = 0;
        this.request();
      }, wait);
    }
  }

  #cancel() {
    this.#askedAt = null;
    if (this.#frame !== 0) {
      displayFrames.cancel(this.#frame);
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

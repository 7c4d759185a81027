// The speed bar: a horizontal scroll bar whose left end holds `min` and right end `max`; min may
// be the larger. The thumb's value is taken when it is released; the arrows step by the small
// change and a click on the track by the large change. The wheel steps it as the desktop's bar
// takes the wheel: turned down towards the right end, by three small changes a notch but never
// more than the large change, and a part of a notch (a touchpad's) is kept for the next. A screen
// reader hears the bar by the name and the value in words that the game gives it.

import { div, place } from "./look.js";

const kLeftButton = 0; // MouseEvent.button
// A notch of the wheel, in the units of WheelEvent.wheelDeltaY, and the small changes it steps.
const kNotch = 120;
const kStepsANotch = 3;
// A notch in deltaY's pixels or lines, for a browser that gives no wheelDeltaY.
const kPixelsANotch = 100;
const kLinesANotch = 3;

export class SpeedBar {
  #root;
  #track;
  #thumb;
  #model = null; // the scroll bar as last reported
  #dragging = null;
  #wheelSteps = 0; // the part of a step the wheel turned so far
  #moved;
  #leave;

  // Built in `parent`. `moved(value)` tells the game the bar's new value; `blocked()` is true
  // while the window takes no input; `leave()` gives the keyboard back to the board when the bar
  // is hidden while it has it.
  constructor(parent, { moved, blocked, leave }) {
    this.#moved = moved;
    this.#leave = leave;
    const root = div("scrollbar");
    root.id = "HScroll1";
    root.tabIndex = 0;
    root.setAttribute("role", "scrollbar");
    root.setAttribute("aria-orientation", "horizontal");
    const left = div("arrow left");
    const track = div("track");
    const thumb = div("thumb");
    track.appendChild(thumb);
    const right = div("arrow right");
    root.append(left, track, right);
    parent.appendChild(root);
    this.#root = root;
    this.#track = track;
    this.#thumb = thumb;

    // The scroll bar keeps the mouse over its own area.
    for (const type of ["pointermove", "click", "dblclick"]) {
      root.addEventListener(type, (event) => event.stopPropagation());
    }
    root.addEventListener("pointerdown", (event) => {
      event.stopPropagation();
      event.preventDefault();
      if (event.button !== kLeftButton || blocked()) {
        return;
      }
      root.focus();
      const model = this.#model;
      if (event.target === left) {
        this.#step(-model.smallChange);
      } else if (event.target === right) {
        this.#step(model.smallChange);
      } else if (event.target === thumb) {
        thumb.setPointerCapture(event.pointerId);
        const start = parseFloat(thumb.style.left) || 0;
        this.#dragging = { x: event.clientX, start, position: start };
      } else {
        const x = (event.clientX - track.getBoundingClientRect().left) / this.#shownScale();
        const thumbLeft = parseFloat(thumb.style.left) || 0;
        this.#step(x < thumbLeft ? -model.largeChange : model.largeChange);
      }
    });
    thumb.addEventListener("pointermove", (event) => {
      const drag = this.#dragging;
      if (drag) {
        const shift = (event.clientX - drag.x) / this.#shownScale();
        drag.position = Math.max(0, Math.min(this.#travel(), drag.start + shift));
        thumb.style.left = `${drag.position}px`;
      }
    });
    const release = () => {
      const drag = this.#dragging;
      if (drag) {
        this.#dragging = null;
        this.#moveTo(this.#valueAt(drag.position));
      }
    };
    // Any release ends a drag, with or without the thumb's capture.
    document.addEventListener("pointerup", release, true);
    document.addEventListener("pointercancel", release, true);
    root.addEventListener(
      "wheel",
      (event) => {
        event.preventDefault();
        if (!blocked() && !this.#dragging) {
          this.#turnWheel(notches(event));
        }
      },
      { passive: false },
    );
    root.addEventListener("keydown", (event) => {
      const model = this.#model;
      const keys = {
        ArrowLeft: () => this.#step(-model.smallChange),
        ArrowRight: () => this.#step(model.smallChange),
        // As the desktop's bar takes them: up as the wheel turned up, towards the left end.
        ArrowUp: () => this.#step(-model.smallChange),
        ArrowDown: () => this.#step(model.smallChange),
        PageUp: () => this.#step(-model.largeChange),
        PageDown: () => this.#step(model.largeChange),
        Home: () => this.#moveTo(model.min),
        End: () => this.#moveTo(model.max),
      };
      if (keys[event.key] && !event.altKey) {
        event.preventDefault();
        keys[event.key]();
      }
    });
  }

  apply(model) {
    this.#model = model;
    const root = this.#root;
    place(root, model);
    root.style.display = model.visible ? "" : "none";
    root.setAttribute("aria-label", model.name);
    root.setAttribute("aria-valuemin", Math.min(model.min, model.max));
    root.setAttribute("aria-valuemax", Math.max(model.min, model.max));
    root.setAttribute("aria-valuenow", model.value);
    root.setAttribute("aria-valuetext", model.valueText);
    if (!model.visible && root.contains(document.activeElement)) {
      this.#leave();
    }
    if (!this.#dragging) {
      this.#placeThumb();
    }
  }

  // CSS pixels of the page to a pixel of the client area, as the window is shown scaled.
  #shownScale() {
    const track = this.#track;
    return track.clientWidth > 0 ? track.getBoundingClientRect().width / track.clientWidth : 1;
  }

  #travel() {
    return Math.max(0, this.#track.clientWidth - this.#thumb.offsetWidth);
  }

  // Steps towards the right end (positive) or the left end (negative).
  #step(amount) {
    const model = this.#model;
    const direction = model.max >= model.min ? 1 : -1;
    this.#moveTo(model.value + direction * amount);
  }

  #turnWheel(turned) {
    const model = this.#model;
    const most = model.largeChange;
    this.#wheelSteps += Math.max(-most, Math.min(most, turned * kStepsANotch * model.smallChange));
    const steps = Math.trunc(this.#wheelSteps);
    this.#wheelSteps -= steps;
    if (steps !== 0) {
      this.#step(steps);
    }
  }

  #valueAt(position) {
    const model = this.#model;
    const span = this.#travel();
    const fraction = span > 0 ? position / span : 0;
    return Math.round(model.min + (model.max - model.min) * fraction);
  }

  #moveTo(value) {
    const model = this.#model;
    const low = Math.min(model.min, model.max);
    const high = Math.max(model.min, model.max);
    const clamped = Math.max(low, Math.min(high, value));
    if (clamped !== model.value) {
      this.#moved(clamped);
    } else {
      this.#placeThumb();
    }
  }

  #placeThumb() {
    const model = this.#model;
    const range = model.max - model.min;
    const fraction = range !== 0 ? (model.value - model.min) / range : 0;
    this.#thumb.style.left = `${Math.round(fraction * this.#travel())}px`;
  }
}

// Notches the wheel turned, down (or right, when it turned more to the side) as more than 0.
function notches(event) {
  const sideways = Math.abs(event.deltaX) > Math.abs(event.deltaY);
  const shown = sideways ? event.wheelDeltaX : event.wheelDeltaY;
  if (shown !== undefined) {
    return -shown / kNotch;
  }
  const delta = sideways ? event.deltaX : event.deltaY;
  return event.deltaMode === WheelEvent.DOM_DELTA_LINE
    ? delta / kLinesANotch
    : event.deltaMode === WheelEvent.DOM_DELTA_PAGE
      ? delta
      : delta / kPixelsANotch;
}

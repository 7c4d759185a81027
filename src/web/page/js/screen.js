// The window on the screen: in the middle of the viewport, as large as it fits, and on whole
// device pixels, so that the board, its lines and the text are as sharp as on the desktop.
//
// The window is laid out in pixels of the client area, as the desktop has it, and scaled as one.
// The scale is counted in device pixels to a pixel of the client area. It is the largest whole
// number at which the window fits, so that each pixel of the game is a square of whole device
// pixels; on a screen too small for even one device pixel to a pixel (a narrow phone at a ratio of
// 1), it is the largest fraction n / h that fits, h being the menu bar's height, so that the
// client area below the menu bar still begins on a whole device pixel; but never below the game's
// smallest scale (the module's smallestScale, where the bull would be thinner than a device
// pixel), the smallest fraction n / h at or above it. A viewport too small for that shows part of
// the window.

import { displayFrames } from "./frame-loop.js";

// The scale for a viewport of `deviceWidth` x `deviceHeight` device pixels and a window of
// `width` x `height` pixels whose client area begins `clientTop` pixels down, at least `smallest`.
export function windowScale(deviceWidth, deviceHeight, width, height, clientTop, smallest) {
  const fits = Math.min(deviceWidth / width, deviceHeight / height);
  if (fits >= 1) {
    return Math.floor(fits);
  }
  const fewest = Math.ceil(smallest * clientTop);
  return Math.max(fewest, Math.floor(fits * clientTop)) / clientTop;
}

const kFollowRatio = 1000; // ms after a resize in which each display frame fits the window again

export class WindowPlacement {
  #window;
  #client;
  #smallest;
  #scale = 0;
  #changed;
  #watched = null; // the ratio whose media query is watched, and how to stop watching it
  #followUntil = 0; // until when each display frame fits the window again
  #followFrame = 0; // the display frame asked for to fit again in

  // `windowElement` is the whole window, `client` its client area, `smallest` the game's smallest
  // scale; `changed(scale)` is told of every new scale, the first one included.
  constructor(windowElement, client, smallest, changed) {
    this.#window = windowElement;
    this.#client = client;
    this.#smallest = smallest;
    this.#changed = changed;
    // A new viewport (the screen turned, the browser window resized or zoomed) or a new device
    // pixel ratio (the window moved to another screen, see fit()). Pinching zooms in on the page
    // as it is.
    window.addEventListener("resize", () => {
      this.fit();
      this.#followUntil = performance.now() + kFollowRatio;
      this.#follow();
    });
  }

  // Device pixels to a pixel of the client area.
  get scale() {
    return this.#scale;
  }

  // Places and scales the window for the viewport as it is now, while it is shown.
  fit() {
    const ratio = window.devicePixelRatio || 1;
    this.#watchRatio(ratio);
    const root = document.documentElement;
    const deviceWidth = Math.floor(root.clientWidth * ratio);
    const deviceHeight = Math.floor(root.clientHeight * ratio);
    // The window's own size, unscaled, as the style sheet lays it out; nothing to place once the
    // game has ended and the window is gone.
    const width = this.#window.offsetWidth;
    const height = this.#window.offsetHeight;
    const clientTop = this.#client.offsetTop;
    if (width === 0 || height === 0 || clientTop === 0) {
      return;
    }
    const scale = windowScale(deviceWidth, deviceHeight, width, height, clientTop, this.#smallest);
    const left = Math.floor((deviceWidth - Math.ceil(width * scale)) / 2);
    const top = Math.floor((deviceHeight - Math.ceil(height * scale)) / 2);
    const style = this.#window.style;
    style.transform = `translate(${left / ratio}px, ${top / ratio}px) scale(${scale / ratio})`;
    document.documentElement.style.setProperty("--window-scale", `${scale / ratio}`);
    if (scale !== this.#scale) {
      this.#scale = scale;
      this.#changed(scale);
    }
  }

  // A browser may take on the ratio that came with a resize only a frame or two after it, and
  // then tell of no change at all: no resize and no change of the ratio's media query
  // (Chromium's emulated screens do, now and then). So for a while after a resize each display
  // frame fits the window again.
  #follow() {
    if (this.#followFrame !== 0) {
      return;
    }
    this.#followFrame = displayFrames.request(() => {
      this.#followFrame = 0;
      if (performance.now() < this.#followUntil) {
        this.fit();
        this.#follow();
      }
    });
  }

  // Fits again once the device pixel ratio is no longer `ratio`. The query for a ratio that has
  // gone stays watched until fit() has seen the new one, so a change it reports while the page
  // still reads the old ratio is not lost.
  #watchRatio(ratio) {
    if (this.#watched?.ratio === ratio) {
      return;
    }
    this.#watched?.stop.abort();
    const stop = new AbortController();
    matchMedia(`(resolution: ${ratio}dppx)`).addEventListener("change", () => this.fit(), {
      signal: stop.signal,
    });
    this.#watched = { ratio, stop };
  }

  // The client area's pixel under the pointer: the one that the device pixel under it shows
  // (the one in which that device pixel's middle lies), as a click on a pixel at a scale of 1 is
  // on that pixel.
  clientPoint(event) {
    const ratio = window.devicePixelRatio || 1;
    const rect = this.#client.getBoundingClientRect();
    // The client area begins on a whole device pixel; a pointer is on a whole device pixel, or
    // a fraction into one, give or take the rounding of CSS pixels.
    const kRounding = 1e-4;
    const pixel = (offset) => Math.floor(offset * ratio + kRounding);
    return [
      Math.floor((pixel(event.clientX - rect.left) + 0.5) / this.#scale),
      Math.floor((pixel(event.clientY - rect.top) + 0.5) / this.#scale),
    ];
  }
}

// The least a page can do to show the game's crosshair: two 1-pixel lines that move one pixel
// per tick at the interval given in the address (?interval=25), bouncing between 0 and 305, at
// the scale the game's window has beside it (&scale=2: device pixels to a client pixel). A
// display frame is asked for only when a tick falls due, and a frame repaints only the strips
// that the lines left and entered, over a plain background. The web benchmark measures the
// game's page against this one.

"use strict";

(() => {
  const kWidth = 433;
  const kHeight = 307;
  const kLimit = 305;
  const kMaxCatchUp = 100; // ms, as the game's schedule
  const kBackground = "#a0c0a0";
  const address = new URLSearchParams(location.search);
  const interval = Math.max(1, Number(address.get("interval")) || 25);
  const canvas = document.getElementById("board");
  const context = canvas.getContext("2d");
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.max(1, Number(address.get("scale")) || ratio); // device pixels to a pixel
  canvas.width = Math.round(kWidth * scale);
  canvas.height = Math.round(kHeight * scale);
  canvas.style.width = `${canvas.width / ratio}px`;
  canvas.style.height = `${canvas.height / ratio}px`;
  const px = (v) => Math.round(v * scale);

  const floor = { ticks: 0, paints: 0, frames: 0, firstFrameAt: null };
  window.floor = floor;
  let x = 0;
  let y = 0;
  let stepX = 1;
  let stepY = 1;
  let shownX = null; // where the lines were painted last; null before the first paint
  let shownY = null;
  let next = performance.now() + interval;

  function move(position, step) {
    position += step;
    if (position < 0) return [0, 1];
    if (position > kLimit) return [kLimit, -1];
    return [position, step];
  }

  // The strips of the canvas that hold the line across at `row` and the line down at `column`.
  function rowStrip(row) {
    return [0, px(row), px(kLimit), Math.max(1, px(1))];
  }
  function columnStrip(column) {
    return [px(column), 0, Math.max(1, px(1)), canvas.height];
  }

  function paint() {
    const strips =
      shownX === null
        ? [[0, 0, canvas.width, canvas.height]]
        : [rowStrip(shownY), rowStrip(y), columnStrip(shownX), columnStrip(x)];
    context.save();
    context.beginPath();
    for (const strip of strips) {
      context.rect(...strip);
    }
    context.clip();
    context.fillStyle = kBackground;
    for (const strip of strips) {
      context.fillRect(...strip);
    }
    context.globalCompositeOperation = "difference";
    context.fillStyle = "#ffffff";
    context.fillRect(...rowStrip(y));
    context.fillRect(...columnStrip(x));
    context.restore();
    shownX = x;
    shownY = y;
    floor.paints++;
    if (floor.firstFrameAt === null) {
      floor.firstFrameAt = performance.now();
    }
  }

  // Asks for the display frame after the next tick falls due.
  function askForFrame() {
    const wait = next - performance.now();
    if (wait <= 0) {
      requestAnimationFrame(frame);
    } else {
      setTimeout(() => requestAnimationFrame(frame), wait);
    }
  }

  function frame() {
    floor.frames++;
    const now = performance.now();
    let due = now >= next ? 1 + Math.floor((now - next) / interval) : 0;
    const most = Math.max(1, Math.floor(kMaxCatchUp / interval));
    if (due > most) {
      due = most;
      next = now + interval;
    } else {
      next += due * interval;
    }
    for (let i = 0; i < due; i++) {
      [y, stepY] = move(y, stepY);
      [x, stepX] = move(x, stepX);
      floor.ticks++;
    }
    if (due > 0 || shownX === null) {
      paint();
    }
    askForFrame();
  }
  requestAnimationFrame(frame);
})();

// The least a page can do to show the game's crosshair: two 1-pixel lines that move one pixel
// per tick at the interval given in the address (?interval=25), bouncing between 0 and 305, and
// painted at most once per display frame over a plain background. The web benchmark measures
// the game's page against this one.

"use strict";

(() => {
  const kWidth = 433;
  const kHeight = 307;
  const kLimit = 305;
  const kMaxCatchUp = 100; // ms, as the game's schedule
  const interval = Math.max(1, Number(new URLSearchParams(location.search).get("interval")) || 25);
  const canvas = document.getElementById("board");
  const context = canvas.getContext("2d");
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.round(kWidth * ratio);
  canvas.height = Math.round(kHeight * ratio);

  const floor = { ticks: 0, paints: 0, frames: 0, firstFrameAt: null };
  window.floor = floor;
  let x = 0;
  let y = 0;
  let stepX = 1;
  let stepY = 1;
  let next = performance.now() + interval;

  function move(position, step) {
    position += step;
    if (position < 0) return [0, 1];
    if (position > kLimit) return [kLimit, -1];
    return [position, step];
  }

  function frame(now) {
    requestAnimationFrame(frame);
    floor.frames++;
    now = performance.now();
    let due = now >= next ? 1 + Math.floor((now - next) / interval) : 0;
    if (due > Math.max(1, Math.floor(kMaxCatchUp / interval))) {
      due = Math.max(1, Math.floor(kMaxCatchUp / interval));
      next = now + interval;
    } else {
      next += due * interval;
    }
    if (due === 0) {
      return;
    }
    for (let i = 0; i < due; i++) {
      [y, stepY] = move(y, stepY);
      [x, stepX] = move(x, stepX);
      floor.ticks++;
    }
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = "#a0c0a0";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.globalCompositeOperation = "difference";
    context.fillStyle = "#ffffff";
    context.fillRect(0, Math.round(y * ratio), Math.round(kLimit * ratio), Math.round(ratio));
    context.fillRect(Math.round(x * ratio), 0, Math.round(ratio), Math.round(319 * ratio));
    context.globalCompositeOperation = "source-over";
    floor.paints++;
    if (floor.firstFrameAt === null) {
      floor.firstFrameAt = performance.now();
    }
  }
  requestAnimationFrame(frame);
})();

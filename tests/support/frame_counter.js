// Counts the page's requests for display frames and the callbacks that ran, before the page's
// own script runs; each of `hooks` runs before each callback. Two frame loops show as two
// requests pending at once: each loop asks again in its frame. The tests' own waits for a frame
// use the browser's own request (`request`), which is not counted.
// A statement, run before the page's own script.
(() => {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const pending = new Set();
  const count = (window.frameCount = {
    request,
    callbacks: 0,
    mostPending: 0,
    lastAt: null,
    hooks: [],
    pending: () => pending.size,
  });
  window.requestAnimationFrame = (callback) => {
    const id = request((stamp) => {
      pending.delete(id);
      count.callbacks++;
      count.lastAt = Date.now();
      for (const hook of count.hooks) {
        hook();
      }
      callback(stamp);
    });
    pending.add(id);
    count.mostPending = Math.max(count.mostPending, pending.size);
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    pending.delete(id);
    cancel(id);
  };
})();

// The web storm's checks of what the page shows, run before the page's own script and after the
// tests' count of the page's frame requests (support/frame_counter.js). page_storm.py calls this
// function with the client area's width and the script function that finds stray pixels
// (support/stray_pixels.js), and reads what it finds through window.__storm.
(config) => {
  const frameCount = window.frameCount;
  const storm = { gameChosen: false, timerStarted: false };
  window.__storm = storm;
  frameCount.hooks.push(() => watchMenuChoices());
  // Whether "Avsluta" was chosen, by whatever event: a random click or key may choose it in a
  // menu that another one opened. The page's menus call the game through its bridge, which is
  // watched from the page's first frame on.
  storm.quitChosen = false;
  function watchMenuChoices() {
    const bridge = window.krokvall && window.krokvall.bridge;
    if (bridge && !bridge.__watched) {
      const choose = bridge.menu.bind(bridge);
      bridge.menu = (id) => {
        storm.quitChosen = storm.quitChosen || id === "mnuAvsluta";
        choose(id);
      };
      bridge.__watched = true;
    }
  }
  // The canvas pixels that a paint of everything afresh changes, right after a frame of the
  // page's (which its state() asks for), and the first of them: a marker or a line left behind.
  const strayPixels = config.strayPixels;
  storm.strayPixels = async () => {
    const [stray, first] = await strayPixels();
    return { stray, first };
  };
  // The last pointer events on the speed bar, to tell how a thumb came to stand where it does.
  storm.barEvents = [];
  for (const type of [
    "pointerdown",
    "pointerup",
    "pointercancel",
    "gotpointercapture",
    "lostpointercapture",
    "click",
  ]) {
    document.addEventListener(
      type,
      (event) => {
        if (event.target.closest && event.target.closest("#HScroll1")) {
          const value = document.getElementById("HScroll1").getAttribute("aria-valuenow");
          storm.barEvents.push(
            `${type} on ${event.target.className} at ${event.clientX.toFixed(1)}` + ` (${value})`,
          );
          storm.barEvents.splice(0, storm.barEvents.length - 12);
        }
      },
      true,
    );
  }
  // Every box the page opens, so that a box answered and another opened at once are told from
  // one that stayed open.
  storm.boxesOpened = 0;
  const showModal = HTMLDialogElement.prototype.showModal;
  HTMLDialogElement.prototype.showModal = function () {
    storm.boxesOpened++;
    return showModal.call(this);
  };
  const shown = (selector) => {
    const e = document.querySelector(selector);
    return !!e && getComputedStyle(e).display !== "none" && e.getClientRects().length > 0;
  };
  const text = (selector) => {
    const e = document.querySelector(selector);
    return e ? e.textContent : null;
  };
  const lines = (overlay) => ({
    horizontal: overlay.filter((e) => e.kind === "line" && e.y1 === e.y2),
    vertical: overlay.filter((e) => e.kind === "line" && e.x1 === e.x2),
  });

  // What the page shows now, for the checks and the storm's oracles. What it has shown once
  // decides what the timer must be doing.
  const remember = (now) => {
    storm.gameChosen = storm.gameChosen || now.frames[1] || now.frames[2];
    storm.timerStarted = storm.timerStarted || storm.gameChosen || now.bar !== null;
    return now;
  };
  storm.shown = () => {
    watchMenuChoices();
    return window.krokvall && window.krokvall.ready ? remember(look()) : look();
  };
  const look = () => {
    const page = window.krokvall;
    if (!page || !page.ready) {
      return { running: false, errors: page ? page.errors : ["no page script"] };
    }
    const overlay = page.overlay();
    const { horizontal, vertical } = lines(overlay);
    const checked = (id) => {
      const row = document.querySelector(`.menu-item[data-id="${id}"]`);
      return row
        ? row.getAttribute("aria-checked") === "true" && row.textContent.includes("✓")
        : null;
    };
    const bar = document.getElementById("HScroll1");
    const thumb = bar.querySelector(".thumb");
    const track = bar.querySelector(".track");
    return {
      running: true,
      closed: page.closed,
      notice: shown("#notice") ? text("#notice-text") : null,
      errors: page.errors,
      frames: [0, 1, 2, 3, 4, 5].map((i) => shown(`#frame-${i}`)),
      labels: [0, 1, 2, 3, 4, 5].map((i) => (i === 0 ? null : text(`#label-${i}`))),
      markers: overlay.filter((e) => e.kind === "circle").length,
      aim: horizontal.length && vertical.length ? [vertical[0].x1, horizontal[0].y1] : null,
      helpChecked: checked("mnuHur"),
      speedChecked: checked("mnuNivå"),
      bar: shown("#HScroll1")
        ? {
            value: Number(bar.getAttribute("aria-valuenow")),
            // In the bar's own pixels, whatever the window's scale on the screen.
            thumb:
              (thumb.getBoundingClientRect().left - track.getBoundingClientRect().left) /
                (track.getBoundingClientRect().width / track.offsetWidth) -
              track.clientLeft,
            travel: track.clientWidth - thumb.offsetWidth,
          }
        : null,
      box: document.getElementById("messagebox").open
        ? {
            title: text("#messagebox-title"),
            prompt: text("#messagebox-prompt"),
            opened: storm.boxesOpened,
          }
        : null,
      focus: document.activeElement
        ? `${document.activeElement.tagName}#${document.activeElement.id}`
        : null,
      menuOpen: !!document.querySelector("#menubar .menu-title.open"),
      highlighted: [...document.querySelectorAll("#menubar .menu-item.active")].map(
        (row) => row.dataset.caption,
      ),
      focused: document.hasFocus(),
    };
  };

  // Columns and rows of the canvas that are the exact inverse of the pixels beside them over
  // half the board: a line left behind where no line is now.
  function trails(image, overlay) {
    const width = image.width;
    const height = image.height;
    const data = image.data;
    const ratio = width / config.clientWidth; // canvas pixels to a client pixel
    const skipColumns = new Set();
    const skipRows = new Set();
    for (const e of overlay) {
      if (e.kind !== "line") {
        continue;
      }
      const [skip, at] = e.x1 === e.x2 ? [skipColumns, e.x1] : [skipRows, e.y1];
      for (let p = Math.floor(at * ratio) - 2; p <= Math.ceil((at + e.width) * ratio) + 2; p++) {
        skip.add(p);
      }
    }
    const at = (x, y) => 4 * (y * width + x);
    const same = (i, j) =>
      data[i] === data[j] && data[i + 1] === data[j + 1] && data[i + 2] === data[j + 2];
    const inverse = (i, j) =>
      data[i] + data[j] === 255 &&
      data[i + 1] + data[j + 1] === 255 &&
      data[i + 2] + data[j + 2] === 255;
    const edge = Math.min(width, Math.round((BOARD + 1) * ratio));
    const least = 0.5 * BOARD * ratio;
    const found = [];
    for (let x = 2; x < edge; x++) {
      if (skipColumns.has(x)) {
        continue;
      }
      let n = 0;
      for (let y = 0; y < Math.min(height, edge); y++) {
        const i = at(x, y);
        if (same(at(x - 1, y), at(x - 2, y)) && inverse(i, at(x - 1, y))) {
          n++;
        }
      }
      if (n > least) {
        found.push(`a column at device pixel ${x}`);
      }
    }
    for (let y = 2; y < Math.min(height, edge); y++) {
      if (skipRows.has(y)) {
        continue;
      }
      let n = 0;
      for (let x = 0; x < edge; x++) {
        if (same(at(x, y - 1), at(x, y - 2)) && inverse(at(x, y), at(x, y - 1))) {
          n++;
        }
      }
      if (n > least) {
        found.push(`a row at device pixel ${y}`);
      }
    }
    return found;
  }
  const BOARD = 305;

  // What the page shows, for the game's invariants (`report`, which the storm hands the core
  // probe), and the invariants of the page itself (`broken`, each a sentence). `before` is what
  // the page showed a few ticks earlier.
  storm.check = async (before) => {
    const page = window.krokvall;
    const now = storm.shown();
    const broken = [];
    if (!now.running) {
      return { broken: ["the game is not running: " + now.errors.join("; ")], now, report: null };
    }
    if (now.errors.length > 0) {
      broken.push("the page reported errors: " + now.errors.join("; "));
    }
    if (now.closed) {
      return { broken, now, report: null };
    }
    const state = page.state();
    const overlay = page.overlay();
    // The game's invariants are the core's (tests/invariants): the storm hands the probe what
    // the page shows, the game variables and the overlay as the page reports them, and how far
    // the game has come.
    const report = {
      moment: {
        ticked: state.ticks > 0,
        justTicked: !!(before && before.ticked),
        gameChosen: storm.gameChosen,
        timerStarted: storm.timerStarted,
      },
      shown: now,
      state,
      overlay,
    };
    // What only the page can break: the thumb where the bar's value puts it, and the screen
    // moving while the timer runs.
    if (now.bar) {
      const value = now.bar.value;
      const expected = ((50 - value) / 49) * now.bar.travel;
      if (Math.abs(now.bar.thumb - expected) > 1) {
        broken.push(
          `the speed bar's thumb stands at ${now.bar.thumb} px for ${value} ms, ` +
            `not at ${expected.toFixed(1)} px; the bar's last pointer events: ` +
            storm.barEvents.join(", "),
        );
      }
    }
    if (
      before &&
      state.enabled &&
      before.aim &&
      now.aim &&
      before.aim[0] === now.aim[0] &&
      before.aim[1] === now.aim[1]
    ) {
      broken.push(`the timer runs but the crosshair shown stays at (${now.aim})`);
    }
    // The page's one canvas.
    for (const canvas of document.querySelectorAll("#client canvas")) {
      const cssWidth = canvas.getBoundingClientRect().width;
      if (Math.abs(canvas.width - cssWidth * devicePixelRatio) > 1) {
        broken.push(
          `the canvas is ${canvas.width} pixels wide for ${cssWidth} CSS pixels at ` +
            `a device pixel ratio of ${devicePixelRatio}`,
        );
      }
    }
    for (const trail of trails(await page.pixels(), overlay)) {
      broken.push(`the canvas keeps an inverted line where none is now: ${trail}`);
    }
    if (frameCount.mostPending > 1) {
      broken.push(`${frameCount.mostPending} frame requests were pending at once`);
    }
    frameCount.mostPending = frameCount.pending();
    return { broken, now: { ...now, ticked: state.ticks > 0 }, state, report };
  };
};

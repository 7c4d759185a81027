// The game's window in the page. The game itself is the C++ core, built to WebAssembly
// (krokvall.js and krokvall.wasm): this script forwards every window event to it, takes what it
// reports changed once per display frame, and shows that. No rule of the game lives here.
//
// Coordinates are the client area's pixels, which are CSS pixels; the canvas is drawn at the
// screen's device pixel ratio.

"use strict";

(() => {
  const kClientWidth = 433;
  const kClientHeight = 307;
  const kFontFamily = '"Krokvall Sans"';
  const kFonts = [
    { file: "fonts/LiberationSans-Regular.ttf", weight: "400" },
    { file: "fonts/LiberationSans-Bold.ttf", weight: "700" },
  ];
  const kSystemColors = { buttonface: "#efefef", buttonshadow: "#9f9f9f" };
  const kLeftButton = 0; // MouseEvent.button
  const kSecondClick = 2; // MouseEvent.detail of a double click's second click
  const kTapSlop = 10; // pixels a finger may move and still tap
  const kTouchClickDelay = 800; // ms after a touch in which the browser's click is the touch's

  const page = {
    api: null,
    ready: false,
    closed: false,
    frames: 0, // display frames that ran the game
    paints: 0, // frames that repainted the canvas
    firstFrameAt: null,
    errors: [],
  };
  window.krokvall = page;

  // --- Plain messages when the game cannot run ---

  function showNotice(text) {
    const notice = document.getElementById("notice");
    document.getElementById("notice-text").textContent = text;
    notice.querySelector(".late").remove();
    notice.hidden = false;
    document.getElementById("window").hidden = true;
  }

  function loadFailed(file, detail) {
    page.errors.push(file);
    showNotice(
      `Spelet kunde inte starta: filen ${file} gick inte att ladda` +
        (detail ? ` (${detail})` : "") +
        ". Kontrollera att den finns bredvid index.html och ladda om sidan.",
    );
  }

  function stopped(reason) {
    page.errors.push(String(reason));
    showNotice("Ett fel stoppade spelet. Ladda om sidan för att börja om.");
  }

  // --- Loading: style sheet, fonts, the game's script and its WebAssembly ---

  function loadScript(file) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = file;
      script.onload = resolve;
      script.onerror = () => reject(new Error(file));
      document.head.appendChild(script);
    });
  }

  async function loadFonts() {
    await Promise.all(
      kFonts.map(async ({ file, weight }) => {
        const face = new FontFace("Krokvall Sans", `url(${file})`, { weight });
        try {
          await face.load();
        } catch (error) {
          throw new Error(file);
        }
        document.fonts.add(face);
      }),
    );
  }

  // The module fetches its .wasm through this hook, so that a failed load names the file.
  function instantiateWasm(imports, receive) {
    const file = "krokvall.wasm";
    fetch(file, { credentials: "same-origin" })
      .then((response) => {
        if (!response.ok) {
          throw new Error(`HTTP ${response.status}`);
        }
        return WebAssembly.instantiateStreaming(response, imports);
      })
      .then((result) => receive(result.instance))
      .catch((error) => loadFailed(file, error.message));
    return {};
  }

  async function start() {
    if (getComputedStyle(document.documentElement).getPropertyValue("--krokvall-style").trim() !== "1") {
      loadFailed("krokvall.css");
      return;
    }
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiateStreaming !== "function") {
      showNotice(
        "Krokvall behöver WebAssembly, och den här webbläsaren saknar det eller har stängt av det. " +
          "Prova en nyare webbläsare, eller slå på WebAssembly.",
      );
      return;
    }
    try {
      await loadFonts();
    } catch (error) {
      loadFailed(error.message);
      return;
    }
    try {
      await loadScript("krokvall.js");
    } catch (error) {
      loadFailed("krokvall.js");
      return;
    }
    let module;
    try {
      module = await createKrokvall({ instantiateWasm, onAbort: stopped });
    } catch (error) {
      stopped(error);
      return;
    }
    page.api = {
      load: module.cwrap("krokvall_load", "string", ["number"]),
      frame: module.cwrap("krokvall_frame", "string", ["number"]),
      pointerMove: module.cwrap("krokvall_pointer_move", null, ["number", "number", "number"]),
      click: module.cwrap("krokvall_click", null, ["number", "number", "number"]),
      doubleClick: module.cwrap("krokvall_double_click", null, ["number", "number", "number"]),
      scrollBarMoved: module.cwrap("krokvall_scroll_bar_moved", null, ["number", "number"]),
      menu: module.cwrap("krokvall_menu", null, ["number", "string"]),
      messageAnswered: module.cwrap("krokvall_message_answered", null, []),
      state: module.cwrap("krokvall_state", "string", ["number"]),
    };
    // For the tests and the benchmark: the game's numbers, and the board as last reported.
    page.state = () => {
      const numbers = JSON.parse(page.api.state(performance.now()));
      requestFrame();
      return numbers;
    };
    page.board = () => view.boardElements;
    page.overlay = () => view.overlay;
    openWindow();
  }

  // --- The window ---

  const view = {
    canvas: null,
    context: null,
    board: null, // the cached board, at the canvas's resolution
    boardElements: [],
    overlay: [],
    backColor: "#efefef",
    ratio: 1,
    boardValid: false,
    painted: null, // the elements above the board as last painted
    paintDue: true,
    frameRequested: false,
    timerEnabled: false,
    frames: new Map(),
    scrollBar: null,
    scrollModel: null,
    menus: [],
    menuModel: [],
    openMenu: -1,
    messageOpen: false,
  };

  function openWindow() {
    view.canvas = document.getElementById("board");
    view.context = view.canvas.getContext("2d");
    buildScrollBar();
    bindPointer();
    bindKeys();
    bindMessageBox();
    apply(JSON.parse(page.api.load(performance.now())));
    document.getElementById("notice").hidden = true;
    document.getElementById("window").hidden = false;
    page.ready = true;
    requestFrame();
  }

  function requestFrame() {
    if (!view.frameRequested && !page.closed) {
      view.frameRequested = true;
      requestAnimationFrame(onFrame);
    }
  }

  // One display frame: the ticks that fell due, what changed, and at most one paint. The frames
  // stop while the timer is off and nothing is to be shown, and while the tab is hidden.
  function onFrame(now) {
    view.frameRequested = false;
    const text = page.api.frame(performance.now());
    page.frames++;
    if (text) {
      apply(JSON.parse(text));
    }
    if (syncRatio() || view.paintDue) {
      paint();
    }
    if (view.timerEnabled) {
      requestFrame();
    }
  }

  // After an input event: the game has run it; its changes are shown by the next frame.
  function afterInput() {
    requestFrame();
  }

  function apply(report) {
    if (report.caption !== undefined) {
      document.title = report.caption;
      view.backColor = cssColor(report.backColor);
      view.boardValid = false;
      view.paintDue = true;
    }
    if (report.board) {
      view.boardElements = report.board;
      view.boardValid = false;
      view.paintDue = true;
    }
    if (report.overlay) {
      view.overlay = report.overlay;
      view.paintDue = true;
    }
    if (report.frames) {
      report.frames.forEach(applyFrame);
    }
    if (report.scrollBar) {
      applyScrollBar(report.scrollBar);
    }
    if (report.menus) {
      applyMenus(report.menus);
    }
    if (report.timer) {
      view.timerEnabled = report.timer.enabled;
    }
    if (report.message) {
      showMessage(report.message);
    }
    if (report.closed) {
      close();
    }
  }

  function close() {
    page.closed = true;
    closeMenus();
    showNotice("Krokvall är avslutat. Ladda om sidan för att spela igen.");
  }

  // --- Colours and fonts ---

  function cssColor(color) {
    return kSystemColors[color] || color;
  }

  function cssFont(model) {
    return `${model.bold ? "bold " : ""}${model.px}px ${kFontFamily}`;
  }

  // The height of a line of text, as the desktop's font engine gives it: ascent and descent, each
  // rounded to whole pixels.
  const lineHeights = new Map();
  function lineHeight(model) {
    const font = cssFont(model);
    if (!lineHeights.has(font)) {
      const metrics = measure(font);
      lineHeights.set(font, Math.round(metrics.fontBoundingBoxAscent) + Math.round(metrics.fontBoundingBoxDescent));
    }
    return lineHeights.get(font);
  }

  const measureContext = document.createElement("canvas").getContext("2d");
  function measure(font, text = "Hg") {
    measureContext.font = font;
    return measureContext.measureText(text);
  }

  // --- Painting the client area ---

  // Keeps the canvas at the screen's resolution; true when that changed.
  function syncRatio() {
    const ratio = window.devicePixelRatio || 1;
    if (ratio === view.ratio && view.canvas.width === Math.round(kClientWidth * ratio)) {
      return false;
    }
    view.ratio = ratio;
    view.canvas.width = Math.round(kClientWidth * ratio);
    view.canvas.height = Math.round(kClientHeight * ratio);
    view.boardValid = false;
    return true;
  }

  // Inverting a pixel twice restores it, so while everything above the board inverts (the
  // aiming lines and the dart markers), a paint only inverts again where those elements were and
  // inverts where they are now; an element that stayed put is left alone. Anything else, or a
  // new board, repaints everything from the cached board.
  function paint() {
    syncRatio();
    const context = view.context;
    const key = (element) => JSON.stringify(element);
    if (view.boardValid && view.painted && [...view.painted, ...view.overlay].every(invertsExactly)) {
      const now = new Set(view.overlay.map(key));
      const before = new Set(view.painted.map(key));
      for (const element of view.painted) {
        if (!now.has(key(element))) {
          paintInverted(context, element);
        }
      }
      for (const element of view.overlay) {
        if (!before.has(key(element))) {
          paintInverted(context, element);
        }
      }
    } else {
      if (!view.boardValid) {
        paintBoard();
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalCompositeOperation = "copy";
      context.drawImage(view.board, 0, 0);
      context.globalCompositeOperation = "source-over";
      for (const element of view.overlay) {
        paintElement(context, element);
      }
    }
    view.painted = view.overlay;
    view.paintDue = false;
    page.paints++;
    if (page.firstFrameAt === null) {
      page.firstFrameAt = performance.now();
    }
  }

  // Drawn in whole device pixels, without smoothing: an inverted circle, or an inverted line
  // along an axis.
  function invertsExactly(element) {
    return element.invert && (element.kind === "circle" || element.x1 === element.x2 || element.y1 === element.y2);
  }

  // The board is painted once into an image of the canvas's size; each paint copies from it.
  function paintBoard() {
    const board = new OffscreenCanvas(view.canvas.width, view.canvas.height);
    const context = board.getContext("2d");
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = view.backColor;
    context.fillRect(0, 0, board.width, board.height);
    for (const element of view.boardElements) {
      paintElement(context, element);
    }
    view.board = board.transferToImageBitmap();
    view.boardValid = true;
  }

  function paintElement(context, element) {
    if (element.invert) {
      paintInverted(context, element);
      return;
    }
    const ratio = view.ratio;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.globalCompositeOperation = "source-over";
    if (element.kind === "label") {
      paintLabel(context, element);
    } else if (element.kind === "circle") {
      // A circle inscribed in the place; its 1-pixel outline lies inside the place.
      const d = Math.min(element.width, element.height);
      const cx = element.left + element.width / 2;
      const cy = element.top + element.height / 2;
      context.beginPath();
      context.arc(cx, cy, (d - 1) / 2, 0, 2 * Math.PI);
      if (element.solid) {
        context.fillStyle = cssColor(element.fill);
        context.fill();
      }
      context.lineWidth = 1;
      context.strokeStyle = cssColor(element.border);
      context.stroke();
    } else {
      // A line of width w covers the w pixels that start at its coordinates.
      const offset = element.width / 2;
      context.beginPath();
      context.moveTo(element.x1 + offset, element.y1 + offset);
      context.lineTo(element.x2 + offset, element.y2 + offset);
      context.lineWidth = element.width;
      context.lineCap = "butt";
      context.strokeStyle = cssColor(element.color);
      context.stroke();
    }
  }

  // Centred text with its top at the top of the place, as the desktop draws a label.
  function paintLabel(context, label) {
    const font = cssFont(label);
    context.font = font;
    context.fillStyle = cssColor(label.color);
    context.textAlign = "center";
    context.textBaseline = "alphabetic";
    const ascent = Math.round(measure(font).fontBoundingBoxAscent);
    context.fillText(label.caption, label.left + label.width / 2, label.top + ascent);
  }

  // Inverts the pixels the element covers: difference with white is 255 minus each channel. It
  // is drawn in whole device pixels, without smoothing, so drawing it twice restores the pixels.
  function paintInverted(context, element) {
    const ratio = view.ratio;
    const px = (v) => Math.round(v * ratio);
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalCompositeOperation = "difference";
    context.fillStyle = "#ffffff";
    if (element.kind === "circle") {
      const d = Math.min(element.width, element.height);
      const cx = (element.left + element.width / 2) * ratio;
      const cy = (element.top + element.height / 2) * ratio;
      const r = (d / 2) * ratio;
      // Row by row, the pixels whose centres lie inside the circle.
      for (let y = Math.floor(cy - r); y < Math.ceil(cy + r); y++) {
        const dy = y + 0.5 - cy;
        if (Math.abs(dy) >= r) {
          continue;
        }
        const half = Math.sqrt(r * r - dy * dy);
        const left = Math.ceil(cx - half - 0.5);
        const right = Math.floor(cx + half - 0.5);
        if (right >= left) {
          context.fillRect(left, y, right - left + 1, 1);
        }
      }
    } else {
      const w = element.width;
      const left = Math.min(element.x1, element.x2);
      const top = Math.min(element.y1, element.y2);
      if (element.y1 === element.y2) {
        context.fillRect(px(left), px(top), px(left + Math.abs(element.x2 - element.x1)) - px(left), px(top + w) - px(top));
      } else if (element.x1 === element.x2) {
        context.fillRect(px(left), px(top), px(left + w) - px(left), px(top + Math.abs(element.y2 - element.y1)) - px(top));
      } else {
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.beginPath();
        context.moveTo(element.x1, element.y1);
        context.lineTo(element.x2, element.y2);
        context.lineWidth = w;
        context.strokeStyle = "#ffffff";
        context.stroke();
      }
    }
    context.globalCompositeOperation = "source-over";
  }

  // --- Frames and their labels ---

  function applyFrame(model) {
    let frame = view.frames.get(model.index);
    if (!frame) {
      frame = buildFrame(model.index);
      view.frames.set(model.index, frame);
    }
    const { root, dark, light, caption } = frame;
    place(root, model);
    root.hidden = !model.visible;
    root.style.display = model.visible ? "" : "none";
    root.style.background = cssColor(model.backColor);
    root.style.color = cssColor(model.color);
    root.style.font = cssFont(model);
    root.setAttribute("aria-label", model.caption);
    // The border lies half a caption line down, dark with a light line inside and below it.
    const half = Math.floor(lineHeight(model) / 2);
    setBox(dark, 0, half, model.width - 1, model.height - half - 1);
    setBox(light, 1, half + 1, model.width - 1, model.height - half - 1);
    caption.textContent = model.caption;
    caption.style.height = caption.style.lineHeight = `${lineHeight(model)}px`;
    caption.style.background = cssColor(model.backColor);
    for (const label of model.labels) {
      applyLabel(frame, label);
    }
  }

  // A <div> of the given classes: the page's frames, menus and speed bar are built of them.
  function div(className) {
    const element = document.createElement("div");
    element.className = className;
    return element;
  }

  function buildFrame(index) {
    const root = div("frame");
    root.id = `frame-${index}`;
    root.setAttribute("role", "group");
    const dark = div("edge dark");
    const light = div("edge light");
    const caption = div("caption");
    caption.setAttribute("aria-hidden", "true");
    root.append(dark, light, caption);
    // A frame keeps the mouse over its own area: nothing reaches the window beneath it.
    for (const type of ["pointerdown", "pointermove", "click", "dblclick"]) {
      root.addEventListener(type, (event) => event.stopPropagation());
    }
    document.getElementById("controls").appendChild(root);
    return { root, dark, light, caption, labels: new Map() };
  }

  function applyLabel(frame, model) {
    let label = frame.labels.get(model.index);
    if (!label) {
      label = div("label");
      label.id = frame.root.id === "frame-0" ? `lblHjalp-${model.index}` : `label-${model.index}`;
      frame.root.appendChild(label);
      frame.labels.set(model.index, label);
    }
    label.textContent = model.caption;
    label.classList.toggle("wrap", model.wordWrap);
    label.classList.toggle("auto", model.autoSize);
    label.style.left = `${model.left}px`;
    label.style.top = `${model.top}px`;
    if (model.autoSize) {
      label.style.width = label.style.height = "";
    } else {
      label.style.width = `${model.width}px`;
      label.style.height = `${model.height}px`;
    }
    label.style.font = cssFont(model);
    label.style.lineHeight = `${lineHeight(model)}px`;
    label.style.color = cssColor(model.color);
    label.style.display = model.visible ? "" : "none";
  }

  function place(element, model) {
    setBox(element, model.left, model.top, model.width, model.height);
  }

  function setBox(element, left, top, width, height) {
    element.style.left = `${left}px`;
    element.style.top = `${top}px`;
    element.style.width = `${width}px`;
    element.style.height = `${height}px`;
  }

  // --- The speed bar ---

  // A horizontal scroll bar whose left end holds `min` and right end `max`; min may be the
  // larger. The thumb's value is taken when it is released; the arrows step by the small change
  // and a click on the track by the large change.
  function buildScrollBar() {
    const root = div("scrollbar");
    root.id = "HScroll1";
    root.tabIndex = 0;
    root.setAttribute("role", "scrollbar");
    root.setAttribute("aria-orientation", "horizontal");
    root.setAttribute("aria-label", "SpelNivå");
    const left = div("arrow left");
    const track = div("track");
    const thumb = div("thumb");
    track.appendChild(thumb);
    const right = div("arrow right");
    root.append(left, track, right);
    document.getElementById("controls").appendChild(root);
    view.scrollBar = { root, left, track, thumb, right, dragging: null };

    // The scroll bar keeps the mouse over its own area.
    for (const type of ["pointermove", "click", "dblclick"]) {
      root.addEventListener(type, (event) => event.stopPropagation());
    }
    root.addEventListener("pointerdown", (event) => {
      event.stopPropagation();
      event.preventDefault();
      if (event.button !== kLeftButton || view.messageOpen) {
        return;
      }
      root.focus();
      const model = view.scrollModel;
      if (event.target === left) {
        step(-model.smallChange);
      } else if (event.target === right) {
        step(model.smallChange);
      } else if (event.target === thumb) {
        thumb.setPointerCapture(event.pointerId);
        const start = parseFloat(thumb.style.left) || 0;
        view.scrollBar.dragging = { x: event.clientX, start, position: start };
      } else {
        const x = event.clientX - track.getBoundingClientRect().left;
        const thumbLeft = parseFloat(thumb.style.left) || 0;
        step(x < thumbLeft ? -model.largeChange : model.largeChange);
      }
    });
    thumb.addEventListener("pointermove", (event) => {
      const drag = view.scrollBar.dragging;
      if (drag) {
        drag.position = Math.max(0, Math.min(travel(), drag.start + event.clientX - drag.x));
        thumb.style.left = `${drag.position}px`;
      }
    });
    const release = () => {
      const drag = view.scrollBar.dragging;
      if (drag) {
        view.scrollBar.dragging = null;
        moveTo(valueAt(drag.position));
      }
    };
    thumb.addEventListener("pointerup", release);
    thumb.addEventListener("pointercancel", release);
    root.addEventListener("keydown", (event) => {
      const model = view.scrollModel;
      const keys = {
        ArrowLeft: () => step(-model.smallChange),
        ArrowRight: () => step(model.smallChange),
        PageUp: () => step(-model.largeChange),
        PageDown: () => step(model.largeChange),
        Home: () => moveTo(model.min),
        End: () => moveTo(model.max),
      };
      if (keys[event.key] && !event.altKey) {
        event.preventDefault();
        keys[event.key]();
      }
    });
  }

  function travel() {
    const bar = view.scrollBar;
    return Math.max(0, bar.track.clientWidth - bar.thumb.offsetWidth);
  }

  // Steps towards the right end (positive) or the left end (negative).
  function step(amount) {
    const model = view.scrollModel;
    const direction = model.max >= model.min ? 1 : -1;
    moveTo(model.value + direction * amount);
  }

  function valueAt(position) {
    const model = view.scrollModel;
    const span = travel();
    const fraction = span > 0 ? position / span : 0;
    return Math.round(model.min + (model.max - model.min) * fraction);
  }

  function moveTo(value) {
    const model = view.scrollModel;
    const low = Math.min(model.min, model.max);
    const high = Math.max(model.min, model.max);
    const clamped = Math.max(low, Math.min(high, value));
    if (clamped !== model.value) {
      page.api.scrollBarMoved(performance.now(), clamped);
      afterInput();
    } else {
      placeThumb();
    }
  }

  function placeThumb() {
    const model = view.scrollModel;
    const range = model.max - model.min;
    const fraction = range !== 0 ? (model.value - model.min) / range : 0;
    view.scrollBar.thumb.style.left = `${Math.round(fraction * travel())}px`;
  }

  function applyScrollBar(model) {
    view.scrollModel = model;
    const { root } = view.scrollBar;
    place(root, model);
    root.style.display = model.visible ? "" : "none";
    root.setAttribute("aria-valuemin", Math.min(model.min, model.max));
    root.setAttribute("aria-valuemax", Math.max(model.min, model.max));
    root.setAttribute("aria-valuenow", model.value);
    if (!view.scrollBar.dragging) {
      placeThumb();
    }
  }

  // --- Menus ---

  // "&Kör 301-an": the letter after "&" is the access key, shown underlined.
  function accessKey(caption) {
    const at = caption.indexOf("&");
    return at >= 0 && at + 1 < caption.length ? caption[at + 1].toLowerCase() : null;
  }

  function captionNodes(caption) {
    const at = caption.indexOf("&");
    if (at < 0 || at + 1 >= caption.length) {
      return [document.createTextNode(caption)];
    }
    const key = document.createElement("span");
    key.className = "access";
    key.textContent = caption[at + 1];
    return [document.createTextNode(caption.slice(0, at)), key, document.createTextNode(caption.slice(at + 2))];
  }

  function plainCaption(caption) {
    return caption.replace("&", "");
  }

  function applyMenus(menus) {
    const bar = document.getElementById("menubar");
    const open = view.openMenu;
    bar.replaceChildren();
    view.menuModel = menus;
    view.menus = menus.map((menu, index) => {
      const title = div("menu-title");
      title.setAttribute("role", "menuitem");
      title.setAttribute("aria-haspopup", "true");
      title.dataset.menu = plainCaption(menu.caption);
      const caption = document.createElement("span");
      caption.className = "menu-caption";
      caption.append(...captionNodes(menu.caption));
      const popup = div("menu-popup");
      popup.setAttribute("role", "menu");
      const items = [];
      for (const item of menu.items) {
        if (!item.visible) {
          continue;
        }
        if (item.separator) {
          const line = div("menu-separator");
          line.setAttribute("role", "separator");
          popup.appendChild(line);
          continue;
        }
        const row = div("menu-item" + (item.enabled ? "" : " disabled"));
        row.setAttribute("role", "menuitemcheckbox");
        row.setAttribute("aria-checked", item.checked ? "true" : "false");
        row.dataset.id = item.id;
        row.dataset.caption = plainCaption(item.caption);
        const check = document.createElement("span");
        check.className = "check";
        check.textContent = item.checked ? "✓" : "";
        const text = document.createElement("span");
        text.className = "text";
        text.append(...captionNodes(item.caption));
        row.append(check, text);
        row.addEventListener("pointerenter", () => highlight(index, items.indexOf(row)));
        row.addEventListener("click", (event) => {
          event.stopPropagation();
          choose(item);
        });
        popup.appendChild(row);
        items.push(row);
      }
      title.append(caption, popup);
      title.addEventListener("pointerdown", (event) => {
        event.stopPropagation();
        if (event.target.closest(".menu-popup")) {
          return;
        }
        event.preventDefault();
        if (view.openMenu === index) {
          closeMenus();
        } else {
          openMenu(index);
        }
      });
      title.addEventListener("pointerenter", () => {
        if (view.openMenu >= 0 && view.openMenu !== index) {
          openMenu(index);
        }
      });
      bar.appendChild(title);
      return { title, popup, items, model: menu, active: -1 };
    });
    if (open >= 0) {
      openMenu(open);
    }
  }

  function openMenu(index, firstItem = false) {
    closeMenus();
    view.openMenu = index;
    view.menus[index].title.classList.add("open");
    if (firstItem) {
      highlight(index, 0);
    }
  }

  function closeMenus() {
    for (const menu of view.menus) {
      menu.title.classList.remove("open");
      menu.active = -1;
      menu.items.forEach((row) => row.classList.remove("active"));
    }
    view.openMenu = -1;
  }

  function highlight(menuIndex, itemIndex) {
    const menu = view.menus[menuIndex];
    menu.active = itemIndex;
    menu.items.forEach((row, i) => row.classList.toggle("active", i === itemIndex));
  }

  function choose(item) {
    closeMenus();
    if (!item.enabled || view.messageOpen) {
      return;
    }
    page.api.menu(performance.now(), item.id);
    afterInput();
  }

  function itemModel(menuIndex, itemIndex) {
    const row = view.menus[menuIndex].items[itemIndex];
    return view.menuModel[menuIndex].items.find((item) => item.id === row.dataset.id);
  }

  function bindKeys() {
    document.addEventListener("keydown", (event) => {
      if (view.messageOpen || page.closed) {
        return;
      }
      const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
      // Alt and a title's access key opens that menu.
      if (event.altKey && !event.ctrlKey && !event.metaKey) {
        const index = view.menuModel.findIndex((menu) => accessKey(menu.caption) === key);
        if (index >= 0) {
          event.preventDefault();
          openMenu(index, true);
        }
        return;
      }
      if (view.openMenu < 0) {
        return;
      }
      const menu = view.menus[view.openMenu];
      const count = menu.items.length;
      const handled = () => event.preventDefault();
      if (key === "Escape") {
        handled();
        closeMenus();
      } else if (key === "ArrowDown") {
        handled();
        highlight(view.openMenu, (menu.active + 1) % count);
      } else if (key === "ArrowUp") {
        handled();
        highlight(view.openMenu, (menu.active - 1 + count) % count);
      } else if (key === "ArrowRight" || key === "ArrowLeft") {
        handled();
        const step = key === "ArrowRight" ? 1 : -1;
        openMenu((view.openMenu + step + view.menus.length) % view.menus.length, true);
      } else if (key === "Enter" || key === " ") {
        handled();
        if (menu.active >= 0) {
          choose(itemModel(view.openMenu, menu.active));
        }
      } else if (key.length === 1) {
        // An item's access key: one item with it is chosen, several are stepped through.
        const matching = [];
        view.menuModel[view.openMenu].items
          .filter((item) => item.visible && !item.separator)
          .forEach((item, i) => {
            if (accessKey(item.caption) === key) {
              matching.push(i);
            }
          });
        if (matching.length === 1) {
          handled();
          choose(itemModel(view.openMenu, matching[0]));
        } else if (matching.length > 1) {
          handled();
          const next = matching.find((i) => i > menu.active);
          highlight(view.openMenu, next !== undefined ? next : matching[0]);
        }
      }
    });
  }

  // --- The mouse and the finger ---

  function clientPoint(event) {
    const rect = view.canvas.getBoundingClientRect();
    return [event.clientX - rect.left, event.clientY - rect.top];
  }

  // Moves steer and the left button throws, on the canvas only: frames and the scroll bar lie
  // above it and keep their own input. A double click is a click and a double click: the browser
  // reports it as two clicks and a double click, so the second click is left to the double click.
  // A touch drag steers as the mouse does, and a tap is a click.
  function bindPointer() {
    const canvas = view.canvas;
    let swallowClick = false;
    document.addEventListener(
      "pointerdown",
      (event) => {
        // A click outside an open menu only closes it.
        swallowClick = view.openMenu >= 0 && !event.target.closest("#menubar");
        if (swallowClick) {
          closeMenus();
        }
      },
      true,
    );
    canvas.addEventListener("pointermove", (event) => {
      if (view.openMenu >= 0) {
        return;
      }
      const events = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
      for (const move of events.length > 0 ? events : [event]) {
        const [x, y] = clientPoint(move);
        page.api.pointerMove(performance.now(), x, y);
      }
      afterInput();
    });
    // A finger steers from where it lands; lifted where it landed, it was a tap, which throws.
    // The browser's own click after a tap is left alone, so that a tap is one throw.
    let touchStart = null;
    let lastTouch = -Infinity;
    canvas.addEventListener("pointerdown", (event) => {
      if (event.pointerType === "touch") {
        const [x, y] = clientPoint(event);
        touchStart = { x, y, id: event.pointerId };
        lastTouch = performance.now();
        page.api.pointerMove(performance.now(), x, y);
        afterInput();
      }
    });
    canvas.addEventListener("pointerup", (event) => {
      if (event.pointerType !== "touch" || !touchStart || touchStart.id !== event.pointerId) {
        return;
      }
      const [x, y] = clientPoint(event);
      const tap = Math.hypot(x - touchStart.x, y - touchStart.y) <= kTapSlop;
      touchStart = null;
      lastTouch = performance.now();
      if (tap && !swallowClick) {
        page.api.click(performance.now(), x, y);
        afterInput();
      }
    });
    const fromTouch = () => performance.now() - lastTouch < kTouchClickDelay;
    canvas.addEventListener("click", (event) => {
      if (swallowClick) {
        swallowClick = false;
        return;
      }
      if (event.button !== kLeftButton || event.detail === kSecondClick || event.pointerType === "touch" || fromTouch()) {
        return;
      }
      const [x, y] = clientPoint(event);
      page.api.click(performance.now(), x, y);
      afterInput();
    });
    canvas.addEventListener("dblclick", (event) => {
      if (event.button !== kLeftButton || fromTouch()) {
        return;
      }
      const [x, y] = clientPoint(event);
      page.api.doubleClick(performance.now(), x, y);
      afterInput();
    });
    const client = document.getElementById("client");
    client.addEventListener("contextmenu", (event) => event.preventDefault());
    // No pinch or double-tap zoom under the player's fingers.
    document.addEventListener("gesturestart", (event) => event.preventDefault());
    document.addEventListener("touchmove", (event) => event.preventDefault(), { passive: false });
    // Back from a hidden or frozen state: frames start again, whatever became of the last one
    // asked for, and the schedule catches up no more than its bound.
    const resume = () => {
      if (document.visibilityState === "visible") {
        view.frameRequested = false;
        requestFrame();
      }
    };
    document.addEventListener("visibilitychange", resume);
    document.addEventListener("resume", resume);
  }

  // --- "Nä!" ---

  function bindMessageBox() {
    const box = document.getElementById("messagebox");
    // A click beside the button, or outside the box, leaves the focus on OK.
    const ok = document.getElementById("messagebox-ok");
    box.addEventListener("mousedown", (event) => {
      if (event.target !== ok) {
        event.preventDefault();
      }
    });
    box.addEventListener("close", () => {
      view.messageOpen = false;
      page.api.messageAnswered();
      afterInput();
    });
  }

  // A modal box with one OK button, which has the focus so that Enter answers it. The timer goes
  // on behind it; the window takes no input until it is answered.
  function showMessage(message) {
    const box = document.getElementById("messagebox");
    document.getElementById("messagebox-title").textContent = message.title;
    document.getElementById("messagebox-prompt").textContent = message.prompt.split("\r").join("\n");
    closeMenus();
    view.messageOpen = true;
    box.showModal();
    document.getElementById("messagebox-ok").focus();
  }

  window.addEventListener("error", (event) => page.errors.push(String(event.message)));
  start();
})();

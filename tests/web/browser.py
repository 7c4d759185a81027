"""The web page served on a local port and opened in a headless Chromium, for the web tests and
the web benchmark.

Chromium and its driver come from Debian (chromium, chromium-driver) and are driven with
python3-selenium; nothing is downloaded. Chromium's sandbox is left on, except when running as
root, where Chromium refuses to start with it.
"""

import base64
import contextlib
import functools
import http.server
import json
import os
import shutil
import socket
import socketserver
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


class _Chromedriver(Service):
    """chromedriver, started and stopped as selenium does it, and waited for only as long as it
    takes: selenium looks for the driver's port every half second while it starts and every
    second while it stops, which cost every browser of a test a second or more for nothing."""

    LONGEST = 30  # seconds, as selenium waits at most

    def start(self):
        self._start_process(self.path)
        deadline = time.monotonic() + self.LONGEST
        while not self.is_connectable():
            self.assert_process_still_running()
            if time.monotonic() > deadline:
                raise RuntimeError(f"chromedriver took no connection in {self.LONGEST} s")
            time.sleep(0.01)

    def send_remote_shutdown_command(self):
        try:
            urllib.request.urlopen(f"{self.service_url}/shutdown", timeout=self.LONGEST)
        except OSError:  # gone already, or gone while it answered
            return
        deadline = time.monotonic() + self.LONGEST
        while self.is_connectable() and time.monotonic() < deadline:
            time.sleep(0.01)


FILE_MAP = "files.json"  # the build's map from each file's own name to the name it is served by


def served_name(page_dir, name):
    """The name the built page has for its file `name` (krokvall.css: krokvall.0123456789ab.css)."""
    with open(os.path.join(page_dir, FILE_MAP), encoding="utf-8") as f:
        return json.load(f)[name]


def require_page(page_dir):
    """Stops with a message that says how to build the page when it is not there."""
    missing = [f for f in ("index.html", FILE_MAP) if not os.path.isfile(os.path.join(page_dir, f))]
    if not missing:
        missing = [f for f in ("krokvall.js", "krokvall.wasm") if
                   not os.path.isfile(os.path.join(page_dir, served_name(page_dir, f)))]
    if missing:
        sys.exit(f"The web page is not built in {page_dir} (missing {', '.join(missing)}). "
                 "Run scripts/build-web.sh first.")


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    requests = None
    store = False

    def log_message(self, format, *args):  # the base class's names
        pass

    def end_headers(self):
        # The tests load the page afresh each time, unless they want the browser to keep it.
        if not self.store:
            self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        if self.requests is not None:
            self.requests.append(self.path)
        super().do_GET()


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """Stopped, it answers nothing more: not even on a connection that the browser opened ahead
    of a request (Chromium connects before it asks), which would be served after the stop."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.connections = set()
        self.connections_lock = threading.Lock()

    def process_request(self, request, client_address):
        with self.connections_lock:
            self.connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.connections_lock:
            self.connections.discard(request)
        super().shutdown_request(request)

    def close_connections(self):
        with self.connections_lock:
            open_ones = list(self.connections)
        for connection in open_ones:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # closed by its own thread meanwhile


@contextlib.contextmanager
def serve(directory, store=False):
    """Serves `directory` on 127.0.0.1 at a free port; yields (base address, paths requested).
    With `store` the browser may keep what it loads, and so keep a page left by the back button
    in its back-forward cache; otherwise every load is afresh."""
    requests = []
    handler = functools.partial(
        type("Handler", (_QuietHandler,), {"requests": requests, "store": store}),
        directory=directory)
    server = _Server(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/", requests
    finally:
        server.shutdown()
        server.server_close()
        server.close_connections()


@contextlib.contextmanager
def chromium(width=800, height=600, scale=1.0, touch=False, extra_args=(), headless=True,
             page_load="normal"):
    """A headless Chromium with its console and network logs kept; with headless False, a window
    on the X display that DISPLAY names. With page_load "none" a navigation returns at once
    instead of once the page has loaded, for a page whose load is held up on purpose."""
    options = webdriver.ChromeOptions()
    options.page_load_strategy = page_load
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="krokvall-chromium-")
    for arg in (*(["--headless=new"] if headless else []), f"--window-size={width},{height}",
                f"--force-device-scale-factor={scale}", "--disable-gpu-sandbox",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--metrics-recording-only", "--password-store=basic",
                f"--user-data-dir={profile}", *extra_args):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=_Chromedriver(CHROMEDRIVER), options=options)
    driver.profile_dir = profile  # names this browser's processes among others'
    try:
        if touch:
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                   {"enabled": True, "maxTouchPoints": 1})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def open_game(driver, address, timeout=10):
    """Loads the page and waits until the game runs."""
    driver.get(address)
    wait_for(driver, "return window.krokvall && (window.krokvall.ready || "
             "window.krokvall.errors.length > 0)", timeout)
    errors = driver.execute_script("return window.krokvall.errors")
    if errors:
        raise AssertionError(f"the page did not start: {errors}")


def wait_for(driver, script, timeout=10, *args):
    deadline = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for: {script}")
        time.sleep(0.02)


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry["level"] in ("SEVERE",)]


def requested_urls(driver):
    """Every address the page asked the network for, from Chromium's performance log."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            urls.append(message["params"]["request"]["url"])
    return urls


def state(driver):
    return driver.execute_script("return window.krokvall.state()")


# A script function that paints everything on the page's canvas afresh and resolves to how many
# canvas pixels that changed, and the first of them as [x, y]: a marker or a line that the
# page's paints of what changed left behind. The three asks go to the painter at once, so that no
# paint comes between them.
STRAY_PIXELS = """async () => {
  const page = window.krokvall;
  const [shown, , fresh] = await Promise.all([page.pixels(), page.repaint(), page.pixels()]);
  const before = shown.data;
  const after = fresh.data;
  let stray = 0;
  let first = null;
  for (let i = 0; i < before.length; i += 4) {
    if (before[i] !== after[i] || before[i + 1] !== after[i + 1] ||
        before[i + 2] !== after[i + 2]) {
      if (stray++ === 0) {
        first = [(i / 4) % fresh.width, Math.floor(i / 4 / fresh.width)];
      }
    }
  }
  return [stray, first];
}"""


def text_of(driver, selector):
    return driver.execute_script(
        "const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
        selector)


def shown(driver, selector):
    return driver.execute_script(
        "const e = document.querySelector(arguments[0]);"
        "return !!e && getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0;",
        selector)


# Counts the page's requests for display frames and the callbacks that ran, before the page's
# own script runs; each of `hooks` runs before each callback. Two frame loops show as two
# requests pending at once: each loop asks again in its frame. The tests' own waits for a frame
# use the browser's own request (`request`), which is not counted.
FRAME_COUNTER = """
(() => {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const pending = new Set();
  const count = (window.frameCount = {
    request, callbacks: 0, mostPending: 0, lastAt: null, hooks: [],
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
"""

# A script function that resolves after the page has shown `count` more display frames: each one
# a frame of the game's, once the game runs and for at most 30 display frames, and then the
# display frame that shows it. The page's state() asks for a frame of the game's.
NEXT_FRAMES = """async (count) => {
  const raf = window.frameCount ? window.frameCount.request
                                : window.requestAnimationFrame.bind(window);
  const displayFrame = () => new Promise((resolve) => raf(resolve));
  const gameFrame = async () => {
    const page = window.krokvall;
    if (!page || !page.ready || page.closed) {
      return;
    }
    const start = page.frames;
    page.state();
    for (let left = 30; left > 0 && page.frames === start; left--) {
      await displayFrame();
    }
  };
  for (let left = count; left > 0; left--) {
    await gameFrame();
    await displayFrame();
  }
}"""

# Keys by their DOM name: (code, text, Windows key code); a letter is its own.
KEYS = {
    "Enter": ("Enter", "\r", 13), "Escape": ("Escape", "", 27), "Tab": ("Tab", "", 9),
    " ": ("Space", " ", 32), "ArrowDown": ("ArrowDown", "", 40), "ArrowUp": ("ArrowUp", "", 38),
    "ArrowLeft": ("ArrowLeft", "", 37), "ArrowRight": ("ArrowRight", "", 39),
    "Home": ("Home", "", 36), "End": ("End", "", 35), "PageUp": ("PageUp", "", 33),
    "PageDown": ("PageDown", "", 34),
}
ALT = 1  # DevTools' modifier bit
# DevTools' names for the mouse buttons, with their bits in MouseEvent.buttons.
BUTTONS = {"left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}

BOARD = "document.getElementById('board')"  # the client area's canvas


class Player:
    """A player's hands on the page: real input through Chromium's input pipeline (DevTools'
    Input.dispatch* events), the one way the tests, the storm, the benchmark and the screenshots
    drive the page.

    Page points are CSS pixels of the viewport; client points are pixels of the client area,
    wherever and at whatever scale the page shows it. An event goes by Selenium, which waits for
    each, unless `send` sends it otherwise (the storm sends bursts over a DevTools connection of
    its own, and `evaluate` then asks the page over it too, after the events). `window` is the
    browser window the page is in, where one browser shows several. With `pixels`, the device
    pixels a client pixel is shown on, a client point is the middle of the device pixel that
    shows the middle of that client pixel; without, the window's own scale maps it, fractions
    and all. The player waits `settle` frames before it looks where the client area lies."""

    def __init__(self, driver, send=None, evaluate=None, window=None, pixels=None, settle=0,
                 fail=None):
        self.driver = driver
        self.window = window
        self._send = send or self.send_waiting
        self._evaluate = evaluate or self.evaluate_waiting
        self._fail = fail
        self.pixels = pixels
        self.settle = settle
        self.origin = None  # the client area's top left corner, as a page point
        self.size = None  # the client area's width and height as shown, in CSS pixels
        self.scale = 1.0  # CSS pixels to a client pixel
        self.ratio = 1.0  # device pixels to a CSS pixel
        self.viewport = None
        self.pointer = (0, 0)  # where the mouse rests, as a page point
        self.buttons = 0

    # --- Talking to the page ---

    def _here(self):
        if self.window is not None and self.driver.current_window_handle != self.window:
            self.driver.switch_to.window(self.window)

    def send_waiting(self, method, params):
        """A DevTools command through Selenium, which returns once Chromium has taken it."""
        self._here()
        return self.driver.execute_cdp_cmd(method, params)

    def evaluate_waiting(self, expression):
        """The value of a JavaScript expression in the page, a promise awaited."""
        self._here()
        return self.driver.execute_script(f"return {expression};")

    def evaluate(self, expression):
        return self._evaluate(expression)

    def fail(self, what):
        if self._fail:
            self._fail(what)
        raise AssertionError(what)

    def frames(self, count=1):
        """Waits until the page has shown `count` more display frames after every event sent, at
        least one of the game's each."""
        self.evaluate(f"({NEXT_FRAMES})({int(count)})")

    def after_frames(self, body, count=1):
        """The value of `body` (a function body) once the page has shown `count` more frames."""
        return self.evaluate(f"({NEXT_FRAMES})({int(count)}).then(() => {{ {body} }})")

    def state(self):
        return self.evaluate("window.krokvall.state()")

    def center(self, selector):
        """The middle of the element shown for `selector`, as a page point; None where none is
        shown."""
        return self.evaluate(
            f"(() => {{ const e = document.querySelector({json.dumps(selector)});"
            "if (!e) return null; const r = e.getBoundingClientRect();"
            "if (r.width === 0) return null;"
            "return [r.left + r.width / 2, r.top + r.height / 2]; })()")

    # --- Where the client area is ---

    def locate(self):
        """Where the client area lies on the page and its scale, as the page shows it now."""
        left, top, width, height, own, self.ratio, *self.viewport = self.after_frames(
            f"const b = {BOARD}; const r = b ? b.getBoundingClientRect() : new DOMRect();"
            "return [r.left, r.top, r.width, r.height, b ? b.offsetWidth : 0, devicePixelRatio,"
            " innerWidth, innerHeight];", self.settle)
        self.origin = (left, top)
        self.size = (width, height)
        # The window is scaled as a whole: its client area is shown `scale` times its own size.
        self.scale = width / own if own else 1.0

    def page_point(self, x, y):
        """The page point of the client point (x, y)."""
        if self.origin is None:
            self.locate()
        if self.pixels is None:
            return (self.origin[0] + x * self.scale, self.origin[1] + y * self.scale)
        # The device pixel under the middle of client pixel x, counted from the client area's
        # edge, is int((x + 0.5) * pixels).
        left = round(self.origin[0] * self.ratio)
        top = round(self.origin[1] * self.ratio)
        return ((left + int((x + 0.5) * self.pixels) + 0.5) / self.ratio,
                (top + int((y + 0.5) * self.pixels) + 0.5) / self.ratio)

    def inside(self, point):
        """The page point, kept inside the page's viewport, as a player's mouse is. No point:
        the element aimed at (center() of it) is not shown."""
        if point is None:
            self.fail("the pointer's target is not shown")
        if self.origin is None:
            self.locate()
        return (min(max(point[0], 0), self.viewport[0] - 1),
                min(max(point[1], 0), self.viewport[1] - 1))

    # --- The mouse, at page points ---

    def mouse(self, kind, point, button="none", count=1, waiting=False, **extra):
        """A mouse event; `waiting` sends it by Selenium, which waits for a page that it leaves,
        whatever this player sends by otherwise."""
        x, y = point = self.inside(point)
        (self.send_waiting if waiting else self._send)("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": button, "buttons": self.buttons,
            "clickCount": count, **extra})
        self.pointer = point

    def move_to(self, point):
        self.mouse("mouseMoved", point)

    def press(self, point, button="left", count=1, waiting=False):
        self.buttons |= BUTTONS[button]
        self.mouse("mousePressed", point, button, count, waiting)

    def release(self, point, button="left", count=1, waiting=False):
        self.buttons &= ~BUTTONS[button]
        self.mouse("mouseReleased", point, button, count, waiting)

    def click_at(self, point, button="left", count=1, waiting=False):
        self.press(point, button, count, waiting)
        self.release(point, button, count, waiting)

    def double_click_at(self, point):
        self.click_at(point, "left", 1)
        self.click_at(point, "left", 2)

    def drag(self, start, end, steps=4, button="left"):
        """From `start` to `end` with the button held, in `steps` moves."""
        self.move_to(start)
        self.press(start, button)
        for i in range(1, steps + 1):
            self.move_to((start[0] + (end[0] - start[0]) * i / steps,
                          start[1] + (end[1] - start[1]) * i / steps))
        self.release(end, button)

    def wheel(self, point, dx, dy):
        self.mouse("mouseWheel", point, deltaX=dx, deltaY=dy)

    # --- The mouse, at client points ---

    def move(self, x, y):
        self.move_to(self.page_point(x, y))

    def click(self, x, y, button="left"):
        self.click_at(self.page_point(x, y), button)

    def double_click(self, x, y):
        self.double_click_at(self.page_point(x, y))

    # --- Fingers ---

    def fingers(self, kind, points):
        """A touch event with a finger at each page point; each point may carry its id."""
        self._send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": p[0], "y": p[1], **({"id": p[2]} if len(p) > 2 else {})} for p in points]})

    def touch(self, kind, points):
        """A touch event with a finger at each client point."""
        self.fingers(kind, [self.page_point(x, y) for x, y in points])

    def tap(self, point):
        """A finger put down and lifted at one page point."""
        self.fingers("touchStart", [point])
        self.fingers("touchEnd", [])

    def gesture(self, kind, x, y, **params):
        """One of Chromium's synthesized gestures (Tap, Scroll, Pinch) at the client point."""
        px, py = self.page_point(x, y)
        self._send(f"Input.synthesize{kind}Gesture", {"x": px, "y": py, **params})

    # --- The keyboard ---

    def key_down(self, key, alt=False, repeat=False):
        code, text, vk = KEYS[key] if key in KEYS else (f"Key{key.upper()}", key, ord(key.upper()))
        self._send("Input.dispatchKeyEvent", {
            "type": "keyDown", "key": key, "code": code, "text": "" if alt else text,
            "windowsVirtualKeyCode": vk, "modifiers": ALT if alt else 0, "autoRepeat": repeat})

    def key_up(self, key, alt=False):
        code, _, vk = KEYS[key] if key in KEYS else (f"Key{key.upper()}", key, ord(key.upper()))
        self._send("Input.dispatchKeyEvent", {
            "type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk,
            "modifiers": ALT if alt else 0})

    def key(self, key, alt=False):
        """A key pressed and let go: a DOM key name ("Enter", " ", "ArrowLeft") or a letter;
        with `alt`, with Alt held."""
        self.key_down(key, alt)
        self.key_up(key, alt)

    def keys(self, *keys, alt=False):
        for key in keys:
            self.key(key, alt)

    def hold(self, key, repeats):
        """A key held down until the keyboard has repeated it `repeats` times, then let go."""
        self.key_down(key)
        for _ in range(repeats):
            self.key_down(key, repeat=True)
        self.key_up(key)

    # --- The menus ---

    def title(self, menu):
        return self.center(f"#menubar .menu-title[data-menu='{menu}'] .menu-caption")

    def row(self, item):
        """The row of an item of the open menu."""
        return self.center(f"#menubar .menu-title.open .menu-item[data-caption='{item}']")

    def choose(self, menu, item):
        """Opens a menu and clicks one of its items, with the mouse."""
        self.click_at(self.title(menu))
        row = self.row(item)
        if row is None:
            self.fail(f"the menu {menu} did not open for {item}")
        self.move_to(row)
        self.click_at(row)

    # --- What the page shows ---

    def client_png(self):
        """The client area as Chromium shows it, a pixel a CSS pixel, as PNG."""
        if self.origin is None:
            self.locate()
        self._here()
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "clip": {"x": self.origin[0], "y": self.origin[1],
                                      "width": self.size[0], "height": self.size[1],
                                      "scale": 1}})
        return base64.b64decode(shot["data"])

    def screenshot(self, path):
        """The viewport, saved as PNG."""
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        self._here()
        self.driver.save_screenshot(path)

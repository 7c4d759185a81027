"""The web page served on a local port and opened in a headless Chromium, for the web tests and
the web benchmark.

Chromium and its driver come from Debian (chromium, chromium-driver) and are driven with
python3-selenium; nothing is downloaded. Chromium's sandbox is left on, except when running as
root, where Chromium refuses to start with it.
"""

import contextlib
import functools
import http.server
import json
import os
import shutil
import socketserver
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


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
    daemon_threads = True
    allow_reuse_address = True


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
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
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

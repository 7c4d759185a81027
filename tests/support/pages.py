"""Questions to the game's page in a browser that Selenium drives: the built page's files, the
game loaded and waited for, its state, its texts and what it logged, and the scripts that count
and wait for its display frames. The page's player (support.player) acts on it.
"""

import json
import os
import sys

from support import waiting

_HERE = os.path.dirname(os.path.abspath(__file__))


def _script(name, statement=False):
    """A script of the tests' own that a test hands the page, this folder's `name`, which eslint
    and prettier check: a function expression, which a test calls (without the semicolon that
    ends it in the file), or a statement."""
    with open(os.path.join(_HERE, name), encoding="utf-8") as f:
        text = f.read().strip()
    return text if statement else text.removesuffix(";")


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


def open_game(driver, address, timeout=10):
    """Loads the page and waits until the game runs."""
    driver.get(address)
    wait_for(driver, "return window.krokvall && (window.krokvall.ready || "
             "window.krokvall.errors.length > 0)", timeout)
    errors = driver.execute_script("return window.krokvall.errors")
    if errors:
        raise AssertionError(f"the page did not start: {errors}")


def wait_for(driver, script, timeout=10, *args):
    """Runs `script` in the page until it returns something true, and returns that."""
    return waiting.wait_for(lambda: driver.execute_script(script, *args), f"the page: {script}",
                            timeout, interval=0.02)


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
STRAY_PIXELS = _script("stray_pixels.js")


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
FRAME_COUNTER = _script("frame_counter.js", statement=True)

# A script function that resolves after the page has shown `count` more display frames: each one
# a frame of the game's, once the game runs and for at most 30 display frames, and then the
# display frame that shows it. The page's state() asks for a frame of the game's.
NEXT_FRAMES = _script("next_frames.js")

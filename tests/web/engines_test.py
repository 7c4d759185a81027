#!/usr/bin/env python3
"""The web page played in the other two engines that players use, as Debian has them: Firefox ESR
(firefox-esr), driven over WebDriver BiDi, which it speaks itself, and WebKit (WebKitGTK's
MiniBrowser, driven by WebKitWebDriver from webkit2gtk-driver through Selenium). Chromium plays
the page in the other web tests.

    engines_test.py --engine firefox|webkit --page build-web/page [--case play|offline]
                    [--minibrowser PATH]

In either engine the test plays as a player: the page loads with no error and its lines move
once 301 is chosen from the menu with the mouse; a click and Space each throw a dart, which the
throw count shows; "Nä!", which a first dart off a double brings, is answered with Enter; and
once the page has been visited it loads and plays again with its server gone.

Each engine runs as a player gets it, with no setting that changes how it paints or composites
the page, and a WebKit run whose web process crashed fails, also where the driver did not notice.
Firefox runs headless. WebKit has no headless mode: MiniBrowser opens its window on the X server
that DISPLAY names (ctest gives the test one of its own, tests/xvfb.py). Each engine gets a
profile in a folder of its own and the page a server on a free port of its own. A failed run
prints what the browser wrote, and for WebKit its driver too, before the error.
"""

import argparse
import base64
import contextlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)]

import browser  # noqa: E402
import devtools  # noqa: E402
import waiting  # noqa: E402
from xvfb import die_with_parent  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKIT_SETTINGS = "WEBKIT_"  # the prefix of the variables by which WebKitGTK is set
# What MiniBrowser writes when it has lost the page's web process.
WEB_PROCESS_CRASHED = "WebProcess CRASHED"
WINDOW = (900, 700)

POINTS_LEFT = "#label-1"  # "Kvar"
THROWS = "#label-4"  # "Antal kast"
START_301 = ("Meny", "Kör 301-an")
NA = "Nä!"

# Keys as WebDriver names them.
ENTER = "\ue006"  # the main keyboard's Enter, as WebDriver names it (\ue007 is the keypad's)
SPACE = " "


class EngineError(RuntimeError):
    pass


# --- Firefox over WebDriver BiDi -------------------------------------------------------------

class BiDi(devtools.DevTools):
    """A WebDriver BiDi connection: the same WebSocket and the same commands by id as
    Chromium's DevTools protocol, with the events kept as they come."""

    def __init__(self, url):
        # Not DevTools.__init__, which asks a Chromium driver for its address.
        self._connect(url)
        self._next_id = 0
        self._outstanding = []
        self.events = []

    def _message(self):
        message = super()._message()
        if message.get("type") == "event":
            self.events.append(message)
        return message


class Firefox:
    name = "Firefox"

    def __init__(self, minibrowser):
        self.folder = tempfile.mkdtemp(prefix="krokvall-firefox-")
        profile = os.path.join(self.folder, "profile")
        os.makedirs(profile)
        # No first-run pages and no asking the network for anything but the page.
        with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
            for name, value in (("browser.shell.checkDefaultBrowser", False),
                                ("browser.startup.homepage_override.mstone", "ignore"),
                                ("datareporting.policy.dataSubmissionEnabled", False),
                                ("toolkit.telemetry.reportingpolicy.firstRun", False),
                                ("app.update.disabledForTesting", True),
                                ("services.settings.server", "data:,"),
                                ("network.captive-portal-service.enabled", False),
                                ("network.connectivity-service.enabled", False)):
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        env = {**os.environ, "HOME": self.folder, "MOZ_CRASHREPORTER_DISABLE": "1"}
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", profile,
             f"--width={WINDOW[0]}", f"--height={WINDOW[1]}",
             "--remote-debugging-port", "0", "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
        self.output = []
        url = self._listening(timeout=60)
        threading.Thread(target=self._drain, daemon=True).start()
        self.bidi = BiDi(url + "/session")
        self.bidi.call("session.new", {"capabilities": {}})
        self.bidi.call("session.subscribe", {"events": ["log.entryAdded"]})
        # A tab of the test's own: the one Firefox opens with leaves the keyboard in the address
        # bar, where the page's focused button takes no Enter.
        self.context = self.bidi.call("browsingContext.create",
                                      {"type": "tab", "background": False})["context"]
        self.bidi.call("browsingContext.setViewport", {
            "context": self.context, "viewport": {"width": WINDOW[0], "height": WINDOW[1]}})

    def _listening(self, timeout):
        """The address that Firefox says its WebDriver BiDi server listens on."""
        deadline = time.monotonic() + timeout
        for line in self.process.stderr:
            self.output.append(line)
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                return found.group(1)
            if time.monotonic() > deadline:
                break
        raise EngineError("Firefox opened no WebDriver BiDi port:\n" + "".join(self.output))

    def _drain(self):
        for line in self.process.stderr:
            self.output.append(line)

    def close(self):
        try:
            self.bidi.call("browser.close", {})
        except (devtools.DevToolsError, OSError):
            pass
        self.bidi.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def log(self):
        """What Firefox wrote to its standard error."""
        return "".join(self.output)

    def open(self, address):
        self.bidi.call("browsingContext.navigate",
                       {"context": self.context, "url": address, "wait": "complete"})

    def value(self, expression):
        """The value of a JavaScript expression in the page, through JSON."""
        result = self.bidi.call("script.evaluate", {
            "expression": f"JSON.stringify({expression})", "target": {"context": self.context},
            "awaitPromise": True, "resultOwnership": "none"})
        if result["type"] == "exception":
            raise EngineError(f"the page threw: {result['exceptionDetails']['text']}")
        text = result["result"].get("value")
        return None if text is None else json.loads(text)

    def click(self, x, y):
        self.bidi.call("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def key(self, value):
        self.bidi.call("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})

    def screenshot(self, box):
        """The PNG of a box of the viewport, as the page shows it."""
        x, y, width, height = box
        data = self.bidi.call("browsingContext.captureScreenshot", {
            "context": self.context, "clip": {"type": "box", "x": x, "y": y,
                                              "width": width, "height": height}})["data"]
        return base64.b64decode(data)

    def console_errors(self):
        self.value("0")  # every event sent so far has come in before the answer
        return [e["params"].get("text") for e in self.bidi.events
                if e["method"] == "log.entryAdded" and e["params"].get("level") == "error"]

    def lost_page(self):
        """Firefox shows a crashed tab's own page in its place, which fails the next look for
        the game."""
        return False


# --- WebKit through WebKitWebDriver ----------------------------------------------------------

class WebKit:
    name = "WebKit"

    def __init__(self, minibrowser):
        from selenium import webdriver

        if not os.environ.get("DISPLAY"):
            raise EngineError("MiniBrowser needs an X server: run me under tests/xvfb.py")
        self.folder = tempfile.mkdtemp(prefix="krokvall-webkit-")
        options = webdriver.WebKitGTKOptions()
        options.binary_location = minibrowser
        options.add_argument("--automation")
        os.environ["HOME"] = self.folder  # MiniBrowser keeps its data under the home folder
        os.environ["XDG_CACHE_HOME"] = os.path.join(self.folder, "cache")
        os.environ["XDG_DATA_HOME"] = os.path.join(self.folder, "data")
        # WebKit paints and composites the page as it does for a player: with Skia on the GPU,
        # which under Xvfb is Mesa's software GL. Its own settings, which change that (painting
        # on the CPU, no compositing, no DMA-BUF renderer), are left out of its environment.
        for name in [name for name in os.environ if name.startswith(WEBKIT_SETTINGS)]:
            del os.environ[name]
        try:
            self.driver = webdriver.WebKitGTK(
                executable_path=WEBKIT_DRIVER, options=options,
                service_log_path=os.path.join(self.folder, "driver.log"))
        except BaseException:
            shutil.rmtree(self.folder, ignore_errors=True)
            raise
        self.driver.set_window_rect(0, 0, *WINDOW)

    def close(self):
        from selenium.common.exceptions import WebDriverException

        # MiniBrowser and its web and network processes, which write to the folder until they
        # end: the driver kills MiniBrowser when it has lost the page, and the others end after.
        browser_processes = descendants(self.driver.service.process.pid)
        try:
            self.driver.quit()
        except WebDriverException:
            pass  # the session is gone with its page, which the failure before it told
        finally:
            end_all(browser_processes)
            shutil.rmtree(self.folder, ignore_errors=True)

    def log(self):
        """What WebKitWebDriver and MiniBrowser, whose output goes to the same file, wrote."""
        with open(os.path.join(self.folder, "driver.log"), encoding="utf-8",
                  errors="replace") as f:
            return f.read()

    def open(self, address):
        self.driver.get(address)

    def value(self, expression):
        text = self.driver.execute_script(f"return JSON.stringify({expression})")
        return None if text is None else json.loads(text)

    def click(self, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder

        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(round(x), round(y))
        actions.pointer_action.click()
        actions.perform()

    def key(self, value):
        from selenium.webdriver.common.action_chains import ActionChains

        ActionChains(self.driver).key_down(value).key_up(value).perform()

    def screenshot(self, box):
        """The PNG of the viewport: WebKitWebDriver takes no box, and the rest of the page
        stands still."""
        return self.driver.get_screenshot_as_png()

    def console_errors(self):
        return []  # WebKitWebDriver keeps no console log; the page's own record is read instead

    def lost_page(self):
        """Whether the page's web process crashed, also between two of the test's commands."""
        return WEB_PROCESS_CRASHED in self.log()


ENGINES = {"firefox": Firefox, "webkit": WebKit}


def process_state(pid):
    """A process's state letter and its parent's id from /proc/PID/stat, or None once it is
    gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            # "PID (NAME) STATE PPID ...", where the name may hold spaces and brackets.
            state, parent = f.read().rsplit(")", 1)[1].split()[:2]
        return state, int(parent)
    except (OSError, IndexError, ValueError):
        return None


def descendants(pid):
    """The ids of the processes that process `pid` started, and that those started."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        found = process_state(entry)
        if found:
            children.setdefault(found[1], []).append(int(entry))
    found, to_visit = [], [pid]
    while to_visit:
        for child in children.get(to_visit.pop(), []):
            found.append(child)
            to_visit.append(child)
    return found


def end_all(pids, timeout=10):
    """Waits until the processes `pids` have ended, and kills those still there after
    `timeout` seconds."""
    def running():
        return [pid for pid in pids if (process_state(pid) or ("Z",))[0] != "Z"]

    with contextlib.suppress(AssertionError):
        waiting.wait_for(lambda: not running(), "the browser's processes to end", timeout)
    for pid in running():
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)


# --- The player -------------------------------------------------------------------------------

def quoted(text):
    """A string in JavaScript and CSS alike: in quotes, its letters as they are."""
    return json.dumps(text, ensure_ascii=False)


class Play:
    def __init__(self, engine):
        self.engine = engine

    def wait(self, what, condition, timeout=10):
        return waiting.wait_for(condition, f"{what} in {self.engine.name}", timeout,
                                interval=0.02)

    def check(self, truth, what):
        if not truth:
            raise AssertionError(f"{self.engine.name}: {what}")

    def text(self, selector):
        return self.engine.value(f"document.querySelector({quoted(selector)})?.textContent")

    def centre(self, selector):
        box = self.engine.value(
            f"(() => {{ const e = document.querySelector({quoted(selector)});"
            " if (!e) return null; const r = e.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        self.check(box, f"nothing on the page matches {selector}")
        return box

    def board_box(self):
        return self.engine.value(
            "(() => { const r = document.getElementById('board').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def collect_due(self):
        """Whether the side panel asks for the darts back ("Hämta pilarna")."""
        return self.engine.value(
            "getComputedStyle(document.getElementById('frame-3')).display !== 'none'")

    def box_open(self):
        return self.engine.value("document.getElementById('messagebox').open")

    def load(self, address):
        """Opens the page and waits until the game runs, with no error on the way."""
        self.engine.open(address)
        self.wait("the game to run", lambda: self.engine.value(
            "!!window.krokvall && (window.krokvall.ready || window.krokvall.errors.length > 0)"),
            timeout=30)
        self.check(self.engine.value("window.krokvall.errors") == [],
                   f"the page did not start: {self.engine.value('window.krokvall.errors')}")
        self.check(self.engine.console_errors() == [],
                   f"console errors: {self.engine.console_errors()}")

    def choose(self, menu, item):
        """A menu item with the mouse: its menu's title clicked, then the item."""
        self.engine.click(*self.centre(
            f"#menubar .menu-title[data-menu={quoted(menu)}] .menu-caption"))
        self.engine.click(*self.centre(
            f"#menubar .menu-title.open .menu-item[data-caption={quoted(item)}]"))

    def start_301(self):
        self.choose(*START_301)
        self.wait('"Kvar" showing 301', lambda: self.text(POINTS_LEFT) == "301")

    def lines_move(self):
        """Two looks at the board a moment apart differ: the aiming lines run."""
        box = self.board_box()
        first = self.engine.screenshot(box)
        self.wait("the aiming lines to move", lambda: self.engine.screenshot(box) != first)

    def throw(self, how):
        """One dart, by a click on the board or by Space; waits for the throw count to show it
        and returns whether "Nä!" came up, which Enter then answers."""
        before = int(self.text(THROWS))
        if how == "click":
            x, y, width, height = self.board_box()
            self.engine.click(x + width * 0.6, y + height * 0.6)
        else:
            self.engine.key(SPACE)
        self.wait(f"the dart thrown by {how} to be counted ({before} before)",
                  lambda: self.text(THROWS) == str(before + 1))
        # "Nä!" opens with the dart's count, in the same frame.
        if not self.box_open():
            return False
        self.check(self.text("#messagebox-title") == NA,
                   f"the box is {self.text('#messagebox-title')!r}")
        self.engine.key(ENTER)
        self.wait('"Nä!" to close with Enter', lambda: not self.box_open())
        return True

    def a_game(self):
        """301 from the menu, a dart by a click and one by Space, and "Nä!" answered with
        Enter: a first dart off a double brings it, so fresh games are played until one did."""
        answered = False
        deadline = time.monotonic() + 60
        while True:
            self.start_301()
            self.lines_move()
            for how in ("click", "space"):
                answered |= self.throw(how)
            while not answered and self.text(POINTS_LEFT) == "301" and not self.collect_due():
                answered |= self.throw("space")
            if answered:
                return
            self.check(time.monotonic() < deadline, 'a minute of games brought no "Nä!"')


def visits(engine, address, server, case):
    """The first visit, and for the offline case the visits with the server there and gone
    (`server` is closed for the last)."""
    play = Play(engine)
    play.load(address)
    play.a_game()
    print(f"{engine.name}: loaded, lines moving, 301 from the menu, a click and Space "
          'thrown, "Nä!" answered with Enter', flush=True)
    if case == "play":
        return
    # The page keeps itself for offline play once its service worker is active and answers
    # for it: a visit that the worker answered is the sign.
    play.wait("the service worker to answer for the page", lambda: engine.value(
        "navigator.serviceWorker?.controller?.state === 'activated'"), timeout=30)
    play.load(address)
    play.wait("the service worker to answer for the page loaded again",
              lambda: engine.value("!!navigator.serviceWorker?.controller"))
    server.close()
    play.load(address)
    play.a_game()
    print(f"{engine.name}: played again with the server gone", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", choices=sorted(ENGINES), required=True)
    parser.add_argument("--page", required=True, help="the built page (build-web/page)")
    parser.add_argument("--case", choices=("play", "offline"), default="offline",
                        help="play: the first visit alone; offline (the default): the first "
                        "visit, and then the visits with the server there and gone")
    parser.add_argument("--minibrowser", default=MINIBROWSER,
                        help=f"WebKit's browser (default {MINIBROWSER})")
    args = parser.parse_args()
    browser.require_page(args.page)
    started = time.monotonic()
    with contextlib.ExitStack() as stack:
        # The server is stopped halfway, for the visit without it.
        server = contextlib.ExitStack()
        stack.enter_context(server)
        address, _ = server.enter_context(browser.serve(args.page))
        engine = ENGINES[args.engine](args.minibrowser)
        stack.callback(engine.close)
        try:
            visits(engine, address, server, args.case)
            if engine.lost_page():
                raise EngineError(f"{engine.name} lost the page's process")
        except BaseException:
            # What the browser said comes before the failure, which names what it did not do.
            print(f"--- {engine.name}'s output ---\n{engine.log()}--- end of output "
                  f"({time.monotonic() - started:.1f} s in) ---", file=sys.stderr, flush=True)
            raise
        print(f"{args.engine}: passed in {time.monotonic() - started:.0f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

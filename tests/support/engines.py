"""The page's other two engines as Debian has them, for the engines test: Firefox ESR
(firefox-esr), driven over WebDriver BiDi, which it speaks itself, and WebKit (WebKitGTK's
MiniBrowser, driven by WebKitWebDriver from webkit2gtk-driver through Selenium), each in a
profile of its own, started, asked what it logged and ended with every process it started.
Chromium's launcher is support.chromium.

None of this reads the game's facts: the engines test runs by hand without a build.
"""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from support import devtools
from support.processes import descendants, die_with_parent, end_all

FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKIT_SETTINGS = "WEBKIT_"  # the prefix of the variables by which WebKitGTK is set
# What MiniBrowser writes when it has lost the page's web process.
WEB_PROCESS_CRASHED = "WebProcess CRASHED"
WINDOW = (900, 700)  # the engine's window, in CSS pixels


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

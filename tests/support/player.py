"""A player's hands on the game's page: the page's driver (`Player`), with the verbs that the
desktop's driver (support.x11.Game) has too: choose(menu, item), click(x, y) on a client point,
key(key), read_out(caption) and answer_box().
"""

import base64
import json
import os

from support import facts
from support.pages import NEXT_FRAMES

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

    def read_out(self, caption):
        """The text of the side panel's read-out in the frame `caption` ("Kvar"), or None while
        the frame is hidden."""
        index = facts.frame_index(caption)
        return self.evaluate(
            f"(() => {{ const f = document.getElementById('frame-{index}');"
            f" const l = document.getElementById('label-{index}');"
            " return f && l && getComputedStyle(f).display !== 'none'"
            " && f.getClientRects().length > 0 ? l.textContent : null; })()")

    def box_open(self):
        """Whether a message box is open."""
        return bool(self.evaluate("(() => { const b = document.getElementById('messagebox');"
                                  " return !!b && b.open; })()"))

    def answer_box(self):
        """Answers the open box with Enter, as a player does; returns whether one was open."""
        if not self.box_open():
            return False
        self.key("Enter")
        return True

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

"""A private desktop for the end-to-end tests of Krokvall.

Each test script gets its own X server (Xvfb, on a display number that Xvfb picks itself), its
own session bus with the accessibility bus on it, and starts the built game as a user would.
The script then acts as a user: it clicks and types with xdotool, looks at the screen through
screenshots taken with ImageMagick's `import`, and reads the side panel as a screen reader does,
over AT-SPI with pyatspi. The X server, the game and its mouse, keys and screenshots are those
of tests/x11session.py, which the reliability tests share.

Positions are pixels. "Client" positions are pixels of the game's client area, the
CLIENT_WIDTH x CLIENT_HEIGHT pixels under the menu bar; "screen" positions are pixels of the X
screen.
"""

import contextlib
import ctypes
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from x11session import (  # noqa: E402,F401 - one folder up; the e2e tests use them from here
    BOX_TITLE, CLIENT_HEIGHT, CLIENT_WIDTH, TITLE, Game, XServer, die_with_parent, end,
    wait_for)
from game_facts import (  # noqa: E402,F401  (the game's facts, as the build writes them)
    aim_limit, board_centre, message_box, ring_bands)

BOARD_CENTRE = board_centre()

# The travel limits of the aiming lines: the aim point never leaves 0..AIM_LIMIT on either axis.
AIM_LIMIT = aim_limit()

_PRIVATE_BUS = "KROKVALL_E2E_PRIVATE_BUS"


def run_on_a_private_session_bus():
    """Runs this script again inside its own session bus, unless it runs in one already."""
    if os.environ.get(_PRIVATE_BUS) == "1":
        return
    os.environ[_PRIVATE_BUS] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])


class GameTest(unittest.TestCase):
    """A test of the built game: each test starts it on the script's one desktop and ends it
    afterwards. The desktop, with its accessibility bus, is one for the whole script, because
    pyatspi keeps to the first bus it meets."""

    binary = None  # the game's program, from the script's command line (main)
    desktop = None

    @classmethod
    def setUpClass(cls):
        if GameTest.desktop is None:
            GameTest.desktop = Desktop(accessibility=True).__enter__()
            unittest.addModuleCleanup(GameTest.desktop.__exit__, None, None, None)

    def setUp(self):
        self.game = self.desktop.start_game(self.binary)
        self.addCleanup(self.game.end)


def main():
    """Runs the script's tests on the game named by its first argument, on a session bus of its
    own."""
    run_on_a_private_session_bus()
    GameTest.binary = sys.argv.pop(1)
    unittest.main(module="__main__", verbosity=2,
                  warnings="ignore")  # pyatspi warns of its own deprecations


def settle(seconds=0.3):
    """Gives the game a moment to answer an input before the test looks again."""
    time.sleep(seconds)


# --- The X server ---------------------------------------------------------------------------


class Desktop(XServer):
    """An Xvfb display of its own, optionally with the accessibility bus, for one test script."""

    def __init__(self, accessibility=False):
        super().__init__()
        self._stack = contextlib.ExitStack()
        self.accessibility = accessibility
        self.shots = os.environ.get("KROKVALL_E2E_SHOTS")

    def __enter__(self):
        try:
            self.start()
            self._stack.callback(self.stop)
            os.environ["DISPLAY"] = self.display  # for pyatspi and libX11 in this process
            if self.accessibility:
                self._start_accessibility_bus()
        except BaseException:
            self._stack.close()
            raise
        return self

    def __exit__(self, *exc):
        self._stack.close()
        return False

    def _start_accessibility_bus(self):
        launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self._stack.callback(end, launcher)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"

    def start_game(self, binary):
        """Starts the game as a user would and waits for its window; with the accessibility bus,
        the game's `reader` reads it as a screen reader does."""
        game = Game(self, binary)
        self._stack.callback(game.end)
        if self.accessibility:
            game.reader = ScreenReader(game)
        return game

    def send_close_request(self, window):
        """Asks the window to close as a window manager's close button does: WM_DELETE_WINDOW."""
        _send_wm_delete_window(self.display, window)


# --- Screenshots -----------------------------------------------------------------------------


def inverted(colour):
    return tuple(255 - c for c in colour)


# A byte of a pixel mapped to its inverse, and any byte but 0 to 1.
_INVERT = bytes(255 - v for v in range(256))
_NONZERO = bytes([0] + [1] * 255)


class Crosshair:
    """What the inverted drawing shows on a client image, compared with the bare board.

    The aiming lines and the dart markers invert the pixels beneath them, so wherever the image
    shows the exact inverse of the bare board, one (or three) of them lies there; where two of
    them overlap, the board shows through again. (No 8-bit colour is its own inverse.)

    The pixels are compared a row at a time as whole numbers, so that a look costs the test a
    small part of the time the lines take to cross a ring of the board.
    """

    def __init__(self, bare, image):
        width = AIM_LIMIT + 4
        # One byte per pixel of the left part of the client area: 0 where it is inverted.
        mismatch = []
        for y in range(CLIENT_HEIGHT):
            start = 3 * y * bare.width
            inverse = bare.pixels[start:start + 3 * width].translate(_INVERT)
            shown = image.pixels[start:start + 3 * width]
            differs = (int.from_bytes(inverse, "big") ^ int.from_bytes(shown, "big")).to_bytes(
                3 * width, "big").translate(_NONZERO)
            channels = [int.from_bytes(differs[c::3], "big") for c in range(3)]
            mismatch.append((channels[0] | channels[1] | channels[2]).to_bytes(width, "big"))
        self.inverted = {(x, y) for y, row in enumerate(mismatch)
                         for x in (m.start() for m in re.finditer(b"\x00", row))}
        rows = [row[:AIM_LIMIT].count(0) for row in mismatch]
        columns = b"".join(mismatch)
        counts = [columns[x::width].count(0) for x in range(AIM_LIMIT + 1)]
        self.line_y = self._line(rows, AIM_LIMIT)
        self.line_x = self._line(counts, CLIENT_HEIGHT)

    @staticmethod
    def _line(covered, length):
        """The row (or column) that is inverted along most of its length, if any."""
        best = max(range(len(covered)), key=lambda at: (covered[at], -at))
        return best if covered[best] > 0.8 * length else None

    @property
    def aim(self):
        """The crossing of the two lines, or None when they are not both seen."""
        if self.line_x is None or self.line_y is None:
            return None
        return self.line_x, self.line_y

    def markers(self):
        """The centres of the inverted 8-pixel discs off the two lines, from left to right."""
        spots = {(x, y) for (x, y) in self.inverted if x != self.line_x and y != self.line_y}
        clusters = []
        for spot in sorted(spots):
            near = [c for c in clusters
                    if any(abs(spot[0] - x) <= 2 and abs(spot[1] - y) <= 2 for x, y in c)]
            merged = {spot}.union(*near)
            clusters = [c for c in clusters if c not in near] + [merged]
        centres = []
        for cluster in clusters:
            if len(cluster) < 12:  # stray pixels, not a marker
                continue
            xs = [x for x, _ in cluster]
            ys = [y for _, y in cluster]
            centres.append(((min(xs) + max(xs) + 1) / 2, (min(ys) + max(ys) + 1) / 2))
        return sorted(centres)


def _seen_bands():
    """The board's bands as a marker tells them apart: the two bulls are one "bull", and the last
    band reaches far beyond the screen."""
    bands = []
    for low, high, ring in ring_bands():
        ring = "bull" if ring == "outerBull" else ring
        high = 1000 if high is None else high
        if bands and bands[-1][2] == ring:
            bands[-1] = (bands[-1][0], high, ring)
        else:
            bands.append((low, high, ring))
    return bands


_SEEN_BANDS = _seen_bands()


def ring_at(point):
    """What a dart at this client point hits, by its distance from the board centre.

    Returns "miss", "double", "triple", "single" or "bull" (either bull), or None within two
    pixels of a ring's edge, where a test should not guess.
    """
    dx, dy = point[0] - BOARD_CENTRE[0], point[1] - BOARD_CENTRE[1]
    distance = (dx * dx + dy * dy) ** 0.5
    for low, high, ring in _SEEN_BANDS:
        if low + 2 <= distance <= high - 2 or (low == 0 and distance <= high - 2):
            return ring
    return None


# --- The screen reader -----------------------------------------------------------------------


class Heard(tuple):
    """One AT-SPI event: its type, and the role and name of its source as it came."""

    def __new__(cls, kind, role, name, detail):
        return super().__new__(cls, (kind, role, name, detail))

    kind = property(lambda self: self[0])
    role = property(lambda self: self[1])
    name = property(lambda self: self[2])
    detail = property(lambda self: self[3])

    def appeared(self, role):
        """Whether this is an object of the role becoming shown."""
        return self.kind == "object:state-changed:showing" and self.role == role and self.detail


class ScreenReader:
    """The game's window as AT-SPI presents it: frames (panels) holding their labels."""

    def __init__(self, game):
        import pyatspi  # only the scripts that read the panel need it

        self._pyatspi = pyatspi
        self.game = game
        self.app = wait_for(self._find_application, "the game on the accessibility bus")
        self.window = wait_for(lambda: self._child(self.app, "frame", TITLE),
                               "the game's window on the accessibility bus")

    def _find_application(self):
        desktop = self._pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.game.process.pid:
                return app
        return None

    @staticmethod
    def _children(node):
        node.clearCache()
        return [node.getChildAtIndex(i) for i in range(node.childCount)]

    def _child(self, node, role, name):
        for child in self._children(node):
            if child.getRoleName() == role and child.name == name:
                return child
        return None

    def _descendants(self, node):
        for child in self._children(node):
            yield child
            yield from self._descendants(child)

    def _showing(self, node):
        return node.getState().contains(self._pyatspi.STATE_SHOWING)

    def active(self):
        """Whether the game's window is the active one, which takes the keys and their
        shortcuts."""
        return self.window.getState().contains(self._pyatspi.STATE_ACTIVE)

    def frame(self, caption):
        """A frame of the side panel by its caption: (shown, text of its read-out).

        Qt names a label that has no text after the frame that holds it, as a screen reader
        would announce it; such a read-out is reported as the empty text.
        """
        for node in self._descendants(self.window):
            if node.getRoleName() == "panel" and node.name == caption:
                labels = [c for c in self._children(node) if c.getRoleName() == "label"]
                text = labels[0].name if labels else None
                return self._showing(node), "" if text == caption else text
        raise AssertionError(f'no frame "{caption}" on the accessibility bus')

    def panel(self):
        """Every frame of the side panel: caption -> its read-out's text if shown, else None."""
        captions = ("Kvar", "Träffa", "Status", "Antal kast", "Utfall")
        result = {}
        for node in self._descendants(self.window):
            if node.getRoleName() == "panel" and node.name in captions:
                labels = [c for c in self._children(node) if c.getRoleName() == "label"]
                text = labels[0].name if labels else None
                result[node.name] = ("" if text == node.name else text) if self._showing(node) \
                    else None
        missing = [caption for caption in captions if caption not in result]
        if missing:
            raise AssertionError(f"no frame {missing} on the accessibility bus")
        return result

    def throw_as_told(self):
        """What the side panel shows of a throw, as the game tells it: each shown frame's caption
        and text, "Utfall" first, then "Kvar" or "Träffa", then the status text; a read-out that
        shows nothing is left out."""
        panel = self.panel()
        parts = [f"{caption} {panel[caption]}"
                 for caption in ("Utfall", "Kvar", "Träffa") if panel[caption]]
        if panel["Status"]:
            parts.append(panel["Status"])
        return ", ".join(parts)

    def menu_item(self, *path):
        """Clicks through the menu bar by captions (without the access-key marks)."""
        node = self.window
        for name in path:
            item = wait_for(lambda n=node, nm=name: self._showing_item(n, nm),
                            f'the menu item "{name}" on the screen')
            extents = item.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)
            self.game.click_on_screen(extents.x + extents.width // 2,
                                      extents.y + extents.height // 2)
            node = item

    def _showing_item(self, node, name):
        for child in self._descendants(node):
            if (child.getRoleName() == "menu item" and child.name == name
                    and self._showing(child)):
                return child
        return None

    def read_out_centre(self, caption):
        """The screen point at the middle of the read-out inside the shown frame."""
        for node in self._descendants(self.window):
            if node.getRoleName() == "panel" and node.name == caption and self._showing(node):
                for label in self._children(node):
                    if label.getRoleName() == "label":
                        extents = label.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)
                        return extents.x + extents.width // 2, extents.y + extents.height // 2
        raise AssertionError(f'no shown frame "{caption}" with a read-out')

    # --- What a screen reader hears ---

    def listen(self, *event_types):
        """Keeps the AT-SPI events of these types (e.g. "object:state-changed:showing") from now
        on, for `heard` to return."""
        if not hasattr(self, "_heard"):
            self._heard = []
            self._listener = self._keep_event
        for event_type in event_types:
            self._pyatspi.Registry.registerEventListener(self._listener, event_type)

    def _keep_event(self, event):
        try:
            source = event.source
            self._heard.append(Heard(event.type, source.getRoleName(), source.name,
                                     event.detail1))
        except Exception as error:  # an object gone before it was read
            self._heard.append(Heard(event.type, None, repr(error), event.detail1))

    def heard(self, seconds=0.0):
        """The events kept since the last call, after letting them arrive for `seconds`."""
        from gi.repository import GLib

        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                break
            time.sleep(0.01)
        heard, self._heard = self._heard, []
        return heard

    def hear(self, what, condition, timeout=5.0):
        """Waits for an event that meets the condition; returns it and everything heard with it."""
        heard = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            heard += self.heard(0.05)
            if any(condition(event) for event in heard):
                return heard
        raise AssertionError(f"waited {timeout} s to hear {what}; heard {heard}")

    def message_box(self):  # noqa: F811 - the reader's, beside the facts' message_box above
        """The open message box: (title, lines of its text, captions of its buttons), or None."""
        for child in self._children(self.app):
            if child.name == BOX_TITLE and self._showing(child):
                texts = [n.name for n in self._descendants(child)
                         if n.getRoleName() == "label" and n.name and self._showing(n)]
                buttons = [n.name for n in self._descendants(child)
                           if n.getRoleName() == "push button" and self._showing(n)]
                lines = [line for text in texts for line in text.splitlines()]
                return child.name, lines, buttons
        return None


# --- WM_DELETE_WINDOW through libX11 ---------------------------------------------------------


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


def _send_wm_delete_window(display_name, window):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError(f"cannot open display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, False, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)

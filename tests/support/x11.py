"""A private X server and the built game on it, for the tests that drive the game in a real X
session.

Both the end-to-end tests (tests/e2e) and the reliability tests (tests/reliability) use it: Xvfb
on a display number that Xvfb picks itself (support.xvfb), the X tools run on that display
(xdotool, xwininfo), screenshots read over a connection of the test's own (support.xlib) or, on
screens it does not read, by ImageMagick's `import`, as RGB images (support.png), and the game's
process and window with a user's mouse and keys on it.
Only the Python standard library is used.

Positions are pixels. "Client" positions are pixels of the game's client area, the
CLIENT_WIDTH x CLIENT_HEIGHT pixels under the menu bar that the build writes down
(support.facts); "screen" positions are pixels of the X screen.
"""

import ctypes
import os
import subprocess
import tempfile
import unittest

from support import facts, waiting
from support.waiting import Failure
from support.png import read_ppm
from support.processes import die_with_parent, end
from support.xlib import ScreenPixels
from support.xvfb import Xvfb, XvfbError

# The game's window and its message boxes as the X server shows them, found by their captions.
TITLE = facts.caption()
BOX_TITLE = facts.box_title()
CLIENT_WIDTH, CLIENT_HEIGHT = facts.client_size()  # pixels of the client area, below the menu bar


def wait_for(condition, what, timeout=10.0, interval=0.05):
    """Waits until condition() returns something true, and returns it."""
    return waiting.wait_for(condition, what, timeout, interval)


class XTestKeys:
    """Keys pressed and released through the XTEST extension, as `xdotool key` presses them, over
    one X connection of this process's own: a key takes a fraction of a millisecond, where
    starting xdotool for it takes some tens of milliseconds, and more, and more unevenly, on a busy
    machine, which a test that times a key by what it sees cannot allow for."""

    def __init__(self, display):
        self._x11 = x11 = ctypes.CDLL("libX11.so.6")
        self._xtst = xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                           ctypes.c_ulong]
        self._display = x11.XOpenDisplay(display.encode())
        if not self._display:
            raise Failure(f"cannot open the X display {display} to press keys")

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

    def press(self, *names):
        """Presses and releases each key, named by its keysym ("Right", "space"), in turn."""
        for name in names:
            code = self._x11.XKeysymToKeycode(self._display,
                                              self._x11.XStringToKeysym(name.encode()))
            if not code:
                raise Failure(f'no key "{name}" on the X server\'s keyboard')
            for down in (True, False):
                self._xtst.XTestFakeKeyEvent(self._display, code, down, 0)
        self._x11.XFlush(self._display)


class XServer:
    """Xvfb on a free display number (xvfb.py), and the X tools run on it. `env` is the environment
    for programs on this display."""

    def __init__(self, screen="1024x768x24", auth=None):
        self.screen = screen
        self.display = None
        self.env = dict(os.environ)
        self._server = Xvfb(screen, auth)
        # Where named screenshots are kept, as PNG; none are kept without it.
        self.shots = None
        self._reader = None  # the screen read over a connection of this process's, once opened
        self._keys = None  # and the keys pressed over another
        self._auth = auth

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        try:
            self.display = self._server.start()
        except XvfbError as error:
            raise Failure(str(error)) from error
        self.env = self._server.env(self.env)
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def stop(self):
        if self._reader is not None:
            self._reader.close()
            self._reader = None
        if self._keys is not None:
            self._keys.close()
            self._keys = None
        self._server.stop()

    def run(self, *args, timeout=10, check=True):
        """Runs an X tool on this display and returns what it prints."""
        try:
            result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                    timeout=timeout, check=False)
        except subprocess.TimeoutExpired as error:
            raise Failure(" ".join(args) + f" did not finish in {timeout} s") from error
        if check and result.returncode != 0:
            raise Failure(" ".join(args) + " failed: " + result.stderr.strip())
        return result.stdout

    def xdotool(self, *args, check=True, timeout=10):
        return self.run("xdotool", *[str(a) for a in args], check=check, timeout=timeout)

    def press(self, *keys):
        """Presses the keys (keysyms, "Right", "space") in turn into the focused window, at once:
        for the tests that time a key by what the screen shows."""
        if self._keys is None:
            self._keys = XTestKeys(self.display)
        self._keys.press(*keys)

    def windows(self, title):
        """The ids of the mapped windows titled exactly `title`."""
        out = self.xdotool("search", "--onlyvisible", "--name", "^" + title + "$", check=False)
        return [int(line) for line in out.split()]

    def screenshot_ppm(self, area=None):
        """The screen now as `import -window root` sees it, as PPM; only the rectangle
        (x, y, width, height) of it if given."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*area), "+repage"] if area else []
        return subprocess.run(
            ["import", "-silent", "-window", "root", *crop, "-depth", "8", "ppm:-"],
            env=self.env, capture_output=True, timeout=20, check=True).stdout

    def geometry(self, window):
        """The window's place on the screen and its size, without the window manager's frame:
        (left, top, width, height). xwininfo's absolute corner is right with a window manager
        too, where xdotool's geometry is off by the frame."""
        info = {}
        for line in self.run("xwininfo", "-id", str(window)).splitlines():
            name, _, value = line.strip().partition(":")
            info[name] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def _read_screen(self, area):
        """The screen or the rectangle read over this process's own connection, as PPM, or None
        where that reader cannot: a server this process holds no key to, or a screen of another
        format."""
        if self._auth is not None:
            return None
        if self._reader is None:
            self._reader = ScreenPixels(self.display)
        if area is None:
            width, height = (int(n) for n in self.screen.split("x")[:2])
            area = (0, 0, width, height)
        pixels = self._reader.read(*area)
        if pixels is None:
            return None
        return b"P6\n%d %d\n255\n" % tuple(area[2:]) + pixels

    def screenshot(self, area=None, name=None):
        """The screen now, or the rectangle (x, y, width, height) of it, as an Image. Saved as
        PNG under `name` when shots are kept."""
        data = self._read_screen(area) or self.screenshot_ppm(area)
        if name and self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["convert", "ppm:-", os.path.join(self.shots, f"{name}.png")],
                           input=data, check=True)
        image = read_ppm(data)
        if area and (image.width, image.height) != tuple(area[2:]):
            raise Failure("unexpected screenshot format")
        return image


# Keys by their DOM names, as the page's driver takes them, and the X keysyms xdotool types.
KEYSYMS = {"Enter": "Return", "Escape": "Escape", "Tab": "Tab", " ": "space",
           "ArrowDown": "Down", "ArrowUp": "Up", "ArrowLeft": "Left", "ArrowRight": "Right",
           "Home": "Home", "End": "End", "PageUp": "Prior", "PageDown": "Next"}

# The mouse buttons by the names the page's driver gives them, as X numbers them.
BUTTONS = {"left": 1, "middle": 2, "right": 3}


def menu_keys(menu, item):
    """The keys that choose the item shown as `item` from the menu titled `menu`, from a closed
    menu bar, as the game's menus (support.facts) take them: Alt and the title's access key, then
    the item's access key where no other item of the menu shares it, or else the down arrow to the
    item (the menu opens on its first) and Enter."""
    for title in facts.menus():
        if title["shown"] != menu:
            continue
        rows = [row for row in title["items"] if not row["separator"]]
        for index, row in enumerate(rows):
            if row["shown"] != item:
                continue
            opening = "alt+" + title["accessKey"].lower()
            key = row["accessKey"].lower()
            if key and [r["accessKey"].lower() for r in rows].count(key) == 1:
                return [opening, key]
            return [opening, *["Down"] * index, "Return"]
    raise KeyError(f"no menu item {menu!r} > {item!r}")


class OnAnXServer(unittest.TestCase):
    """Tests that start the game on an X server of their own, one for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()


class Game:
    """The game program running on an X server: its process, its window, and a user's mouse and
    keys on it. The desktop's driver, with the verbs of the page's (support.player.Player):
    choose(menu, item), click(x, y) on a client point, key(key), read_out(caption) and
    answer_box()."""

    def __init__(self, server, program, keep_stderr=False, args=()):
        self.server = server
        # A file, not a pipe: nobody reads a pipe while the game runs, and a full one would block
        # the game in the middle of a long run.
        self._stderr = tempfile.TemporaryFile(mode="w+") if keep_stderr else None
        self.process = subprocess.Popen([program, *args], env=server.env, stdout=subprocess.DEVNULL,
                                        stderr=self._stderr or subprocess.DEVNULL, text=True,
                                        preexec_fn=die_with_parent)
        self.window = wait_for(lambda: next(iter(server.windows(TITLE)), None),
                               f'a window captioned "{TITLE}"', timeout=20)
        self.left, self.top, self.width, self.height = server.geometry(self.window)
        # The client area fills the window below the menu bar.
        self.client_left = self.left + (self.width - CLIENT_WIDTH) // 2
        self.client_top = self.top + self.height - CLIENT_HEIGHT

    def running(self):
        return self.process.poll() is None

    def errors(self):
        """What the game has written to stderr, where it was kept."""
        if self._stderr is None:
            return ""
        self._stderr.seek(0)
        return self._stderr.read()

    def exit_code(self, timeout=10, what="it was asked to"):
        """Waits for the game to end and returns its exit code."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired as error:
            raise Failure(f"the game did not end in {timeout} s after {what}") from error

    def end(self):
        end(self.process)

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("no VmRSS for the game")

    # --- The mouse ---

    def screen_point(self, client_x, client_y):
        return self.client_left + client_x, self.client_top + client_y

    def move_to(self, client_x, client_y):
        self.server.xdotool("mousemove", *self.screen_point(client_x, client_y))

    def click_at(self, client_x, client_y, repeat=1, delay_ms=100, button="left"):
        """Moves the mouse there (at once, without a path) and clicks the button `repeat`
        times, `delay_ms` apart."""
        x, y = self.screen_point(client_x, client_y)
        self.server.xdotool("mousemove", int(x), int(y), "click", "--repeat", repeat, "--delay",
                            delay_ms, BUTTONS[button])

    def click(self, client_x, client_y, button="left"):
        """Moves the mouse to a client point and clicks a button there ("left", "middle",
        "right", as the page's driver names them)."""
        self.click_at(client_x, client_y, button=button)

    def click_on_screen(self, x, y):
        self.server.xdotool("mousemove", x, y, "click", 1)

    # --- The keyboard ---

    def focus(self):
        """Gives the window the keyboard where no window manager runs."""
        self.server.xdotool("windowfocus", "--sync", self.window)

    def activate(self, window=None):
        """Asks the window manager to give the window (the game's own by default) the keyboard.
        While a box is open the window manager gives it to the box instead, so the wait for the
        window to become active is cut short."""
        try:
            self.server.xdotool("windowactivate", "--sync", window or self.window, check=False,
                                timeout=2)
        except Failure:
            pass

    def keys(self, *keys, delay_ms=150):
        """Types keys into the focused window."""
        self.server.xdotool("key", "--delay", delay_ms, *keys)

    def key(self, key, alt=False):
        """Presses and releases a key, by its DOM name ("Enter", " ", "ArrowLeft", "h") as the
        page's driver takes it, with Alt held if asked."""
        keysym = KEYSYMS.get(key, key)
        self.keys(f"alt+{keysym}" if alt else keysym)

    def menu(self, *keys):
        """A menu choice by its access keys, e.g. menu("alt+h", "h"), from a closed menu."""
        self.keys("Escape", *keys, delay_ms=15)

    def choose(self, menu, item):
        """Chooses a menu item by the captions shown, with the keys a player types for it."""
        self.menu(*menu_keys(menu, item))

    def choose_game(self, mode):
        """Starts the game of this mode (support.facts.mode), whose item in the game menu has its
        index."""
        self.choose(facts.menus()[0]["shown"], facts.menu_item(f"mnuNytt({mode})"))

    # --- What the screen shows ---

    def message_boxes(self):
        return self.server.windows(BOX_TITLE)

    def answer_box(self):
        """Answers the open box with Enter, as a player does; returns whether one was open."""
        return self.answer_boxes() > 0

    def read_out(self, caption):
        """The text of the side panel's read-out in the frame `caption`, as a screen reader reads
        it (the game started with the accessibility bus), or None while the frame is hidden."""
        shown, text = self.reader.frame(caption)
        return text if shown else None

    def answer_boxes(self):
        """Answers every "Nä!" box shown with Enter; returns how many there were."""
        answered = 0
        for box in self.message_boxes():
            self.activate(box)
            self.server.xdotool("key", "Return")
            answered += 1
        return answered

    def client_image(self, name=None):
        """The client area now, as an Image; the whole screen is saved if named."""
        if name:
            return self.server.screenshot(name=name).crop(self.client_left, self.client_top,
                                                          CLIENT_WIDTH, CLIENT_HEIGHT)
        return self.server.screenshot((self.client_left, self.client_top,
                                       CLIENT_WIDTH, CLIENT_HEIGHT))

    def region(self, x, y, width, height):
        """The pixels of a rectangle of the client area, row by row, as (red, green, blue)."""
        return self.server.screenshot((*self.screen_point(x, y), width, height)).colours()

    def uniform(self, x, y, width, height):
        """Whether the client-area rectangle shows one colour only."""
        return len(set(self.region(x, y, width, height))) == 1

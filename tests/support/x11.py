"""A private X server and the built game on it, for the tests that drive the game in a real X
session.

Both the end-to-end tests (tests/e2e) and the reliability tests (tests/reliability) use it: Xvfb
on a display number that Xvfb picks itself (xvfb.py), the X tools run on that display (xdotool,
xwininfo), screenshots read over a connection of the test's own (libX11's XGetImage, through
ctypes) or, on screens it does not read, by ImageMagick's `import`, as RGB images (png.py),
the game's process and window with a user's mouse and keys on it, waiting for a condition and
ending a child process.
Only the Python standard library is used.

Positions are pixels. "Client" positions are pixels of the game's client area, the
CLIENT_WIDTH x CLIENT_HEIGHT pixels under the menu bar that the build writes down
(game_facts.py); "screen" positions are pixels of the X screen.
"""

import ctypes
import os
import subprocess
import tempfile

import waiting
from game_facts import client_size
from png import read_ppm
from xvfb import Xvfb, XvfbError, die_with_parent

# The game's window as the X server shows it.
TITLE = "Krokvall av Lindeborr"
BOX_TITLE = "Nä!"
CLIENT_WIDTH, CLIENT_HEIGHT = client_size()  # pixels of the client area, below the menu bar


class Failure(AssertionError):
    """A check of a test failed."""


def wait_for(condition, what, timeout=10.0, interval=0.05):
    """Waits until condition() returns something true, and returns it."""
    return waiting.wait_for(condition, what, timeout, interval, failure=Failure)


def end(process, timeout=5):
    """Ends a child process: asks it to terminate, and kills it if it is still there after
    `timeout` seconds."""
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class _XImage(ctypes.Structure):
    """The head of libX11's XImage, up to the colour masks."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class ScreenPixels:
    """The screen's pixels, read over one X connection of this process's own (XGetImage). A look
    takes a few milliseconds, where starting ImageMagick's `import` for each takes a tenth of a
    second or more: a test that times a throw by what it sees cannot wait that long. It reads
    screens of 32 bits a pixel with 8 bits each of red, green and blue, as Xvfb's at depths 24
    (and `read` answers None on any other, for `import` to read)."""

    _Z_PIXMAP = 2
    _ALL_PLANES = (1 << 64) - 1
    _LSB_FIRST = 0

    def __init__(self, display):
        self._x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = x11.XOpenDisplay(display.encode())
        if not self._display:
            raise Failure(f"cannot open the X display {display} to read the screen")
        self._root = x11.XDefaultRootWindow(self._display)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

    def read(self, x, y, width, height):
        """The rectangle's pixels as RGB bytes, row by row, or None on a screen of another
        format."""
        image = self._x11.XGetImage(self._display, self._root, x, y, width, height,
                                    self._ALL_PLANES, self._Z_PIXMAP)
        if not image:
            raise Failure(f"XGetImage of {width}x{height}+{x}+{y} failed")
        try:
            head = image.contents
            if (head.bits_per_pixel != 32 or head.byte_order != self._LSB_FIRST
                    or (head.red_mask, head.green_mask, head.blue_mask)
                    != (0xFF0000, 0x00FF00, 0x0000FF)):
                return None
            stride = head.bytes_per_line
            raw = ctypes.string_at(head.data, stride * height)
        finally:
            self._x11.XDestroyImage(image)
        if stride != 4 * width:
            raw = b"".join(raw[row * stride:row * stride + 4 * width] for row in range(height))
        pixels = bytearray(3 * width * height)
        pixels[0::3] = raw[2::4]  # blue, green, red and a pad byte a pixel
        pixels[1::3] = raw[1::4]
        pixels[2::3] = raw[0::4]
        return bytes(pixels)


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


class Game:
    """The game program running on an X server: its process, its window, and a user's mouse and
    keys on it."""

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

    def click_at(self, client_x, client_y, repeat=1, delay_ms=100):
        """Moves the mouse there (at once, without a path) and clicks the left button `repeat`
        times, `delay_ms` apart."""
        x, y = self.screen_point(client_x, client_y)
        self.server.xdotool("mousemove", int(x), int(y), "click", "--repeat", repeat, "--delay",
                            delay_ms, 1)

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

    def menu(self, *keys):
        """A menu choice by its access keys, e.g. menu("alt+h", "h"), from a closed menu."""
        self.keys("Escape", *keys, delay_ms=15)

    def choose_game(self, index):
        """mnuNytt(index): the menu opens on its first item, round the clock."""
        self.menu("alt+m", *["Down"] * index, "Return")

    # --- What the screen shows ---

    def message_boxes(self):
        return self.server.windows(BOX_TITLE)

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

"""A private X server for the tests that drive the built game in a real X session.

Both the end-to-end tests (tests/e2e) and the reliability tests (tests/reliability) use it: Xvfb
on a display number that Xvfb picks itself, the X tools run on that display (xdotool, and
ImageMagick's `import` for screenshots), the screenshots as RGB images, waiting for a condition
and ending a child process. Only the Python standard library is used.
"""

import ctypes
import os
import signal
import subprocess
import time

# The game's window as the X server shows it.
TITLE = "Krokvall av Lindeborr"
BOX_TITLE = "Nä!"
CLIENT_WIDTH = 433  # pixels of the client area, below the menu bar
CLIENT_HEIGHT = 307


class Failure(AssertionError):
    """A check of a test failed."""


def wait_for(condition, what, timeout=10.0, interval=0.05):
    """Waits until condition() returns something true, and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout} s for {what}")
        time.sleep(interval)


def die_with_this_script():
    """Makes a child process end when this script ends, even if it is killed (a preexec_fn)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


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


class Image:
    """RGB pixels, row by row."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @staticmethod
    def from_ppm(data):
        """An 8-bit binary PPM (P6): magic, width, height, maximum, then the pixels."""
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("expected an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, data[at + 1:at + 1 + 3 * width * height])

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            start = 3 * (y * self.width + left)
            rows.append(self.pixels[start:start + 3 * width])
        return Image(width, height, b"".join(rows))

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def colours(self):
        """Every pixel, row by row, as (red, green, blue)."""
        return [tuple(self.pixels[i:i + 3]) for i in range(0, len(self.pixels), 3)]


class XServer:
    """Xvfb on a free display number, and the X tools run on it. `env` is the environment for
    programs on this display."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.display = None
        self.env = dict(os.environ)
        self._server = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_this_script)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            if not number:
                raise Failure("Xvfb did not start")
        except BaseException:
            self.stop()
            raise
        self.display = ":" + number
        self.env["DISPLAY"] = self.display
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("XAUTHORITY", None)

    def stop(self):
        end(self._server)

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

    def screenshot(self, area=None):
        """The screen now, or the rectangle (x, y, width, height) of it, as an Image."""
        image = Image.from_ppm(self.screenshot_ppm(area))
        if area and (image.width, image.height) != tuple(area[2:]):
            raise Failure("unexpected screenshot format")
        return image

"""A private X display for driving the real game window: Xvfb with the openbox window manager,
the game started on it, and the xdotool, wmctrl and screenshot helpers the tests use.

Only the Python standard library is used; the X tools are Debian packages (xvfb, openbox,
xdotool, wmctrl, imagemagick for `import`).
"""

import os
import shutil
import subprocess
import sys
import time

TITLE = "Krokvall av Lindeborr"
BOX_TITLE = "Nä!"
CLIENT_WIDTH = 433  # pixels of the client area, below the menu bar
CLIENT_HEIGHT = 307
SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

TOOLS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "import")


class Failure(Exception):
    """A check of the test failed."""


def require_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing) +
              " (Debian packages xvfb, openbox, xdotool, wmctrl, x11-utils, imagemagick)")
        sys.exit(SKIP)


def wait_until(condition, timeout, what, interval=0.05):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Display:
    """Xvfb on a free display number, with openbox managing its windows."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.env = None
        self._server = None
        self._wm = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env = dict(os.environ)
        self.env["DISPLAY"] = ":" + number
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.pop("WAYLAND_DISPLAY", None)
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(self._wm_running, 10, "openbox to manage the display")
        return self

    def __exit__(self, *exc):
        for process in (self._wm, self._server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def _wm_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True, check=False)
        return "window id" in result.stdout

    def run(self, *args, timeout=10, check=True):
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

    def close_request(self, window):
        """What the title bar's close button does: asks the window manager to close the window,
        which sends it WM_DELETE_WINDOW."""
        self.run("wmctrl", "-i", "-c", hex(window))

    def is_minimised(self, window):
        out = self.run("xprop", "-id", str(window), "WM_STATE", check=False)
        return "Iconic" in out

    def pixels(self, x, y, width, height):
        """The screen's pixels in the rectangle, row by row, as (red, green, blue)."""
        data = subprocess.run(
            ["import", "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
             "+repage", "-depth", "8", "ppm:-"],
            env=self.env, capture_output=True, timeout=20, check=True).stdout
        # P6 header: magic, width, height, maximum, then the binary pixels.
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        if fields[0] != b"P6" or int(fields[1]) != width or int(fields[2]) != height:
            raise Failure("unexpected screenshot format")
        body = data[pos:pos + 3 * width * height]
        return [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


class Game:
    """The game program running on a display."""

    def __init__(self, display, program):
        self.display = display
        self.process = subprocess.Popen([program], env=display.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.window = wait_until(lambda: self._main_window(), 20, "the game window")[0]
        self.activate(self.window)
        # Client area origin on the screen: the window is the menu bar above the client area.
        # (xwininfo, since xdotool's geometry is off by the frame under a window manager.)
        info = {}
        for line in display.run("xwininfo", "-id", str(self.window)).splitlines():
            name, _, value = line.strip().partition(":")
            info[name] = value.strip()
        width, height = int(info["Width"]), int(info["Height"])
        self.left = int(info["Absolute upper-left X"]) + (width - CLIENT_WIDTH) // 2
        self.top = int(info["Absolute upper-left Y"]) + height - CLIENT_HEIGHT

    def _main_window(self):
        return self.display.windows(TITLE)

    def alive(self):
        return self.process.poll() is None

    def rss_kib(self):
        with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("no VmRSS for the game")

    def activate(self, window):
        """Gives the window the keyboard. While a box is open the window manager gives it to the
        box instead, so the wait for the window to become active is cut short."""
        try:
            self.display.xdotool("windowactivate", "--sync", window, check=False, timeout=2)
        except Failure:
            pass

    def keys(self, *keys):
        """Types keys into the game's focused window."""
        self.display.xdotool("key", "--delay", "15", *keys)

    def menu(self, *keys):
        """A menu choice by its access keys, e.g. menu("alt+h", "h")."""
        self.keys("Escape", *keys)

    def choose_game(self, index):
        """mnuNytt(index): the menu opens on its first item, round the clock."""
        self.menu("alt+m", *["Down"] * index, "Return")

    def client_point(self, x, y):
        return self.left + x, self.top + y

    def click(self, x, y, repeat=1):
        sx, sy = self.client_point(x, y)
        clicks = ["click", "--delay", 0, 1] if repeat == 1 else ["click", "--repeat", repeat, "--delay", 40, 1]
        self.display.xdotool("mousemove", sx, sy, *clicks)

    def boxes(self):
        return self.display.windows(BOX_TITLE)

    def answer_boxes(self):
        """Answers every "Nä!" box shown with Enter; returns how many there were."""
        answered = 0
        for box in self.boxes():
            self.activate(box)
            self.display.xdotool("key", "Return")
            answered += 1
        return answered

    def region(self, x, y, width, height):
        sx, sy = self.client_point(x, y)
        return self.display.pixels(sx, sy, width, height)

    def uniform(self, x, y, width, height):
        """Whether the client-area rectangle shows one colour only."""
        return len(set(self.region(x, y, width, height))) == 1

    def wait_exit(self, timeout, what):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired as error:
            raise Failure("the game did not end after " + what) from error

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()


# Areas of the client area that tell what the window shows.
HELP_GAP = (60, 99, 240, 10)  # inside the help panel, between two lines of its text
KVAR = (337, 8, 65, 50)  # Frame(1) "Kvar"
ANTAL_KAST = (327, 155, 88, 48)  # Frame(4) "Antal kast"
SPEED_BAR = (332, 277, 86, 18)  # HScroll1


def help_shown(game):
    """The help panel lies over the board: one colour in a gap of its text, where the board's
    rings and wires would show."""
    return game.uniform(*HELP_GAP)


def frame_shown(game, area):
    """A frame of the side panel is shown: its border and caption break the background."""
    return not game.uniform(*area)


def settled_region(game, area):
    """The pixels of the area once two screenshots in a row agree."""
    last = [game.region(*area)]

    def same_as_last():
        now = game.region(*area)
        same = now == last[0]
        last[0] = now
        return same

    wait_until(same_as_last, 5, "the screen to settle", interval=0.1)
    return last[0]


def set_fastest_speed(game):
    """Shows the speed bar ("&SpelNivå") and drags its thumb to the right end, the 1 ms interval.
    The value changes when the thumb is released."""
    game.menu("alt+i", "s")
    wait_until(lambda: frame_shown(game, SPEED_BAR), 5, "the speed bar to be shown")
    before = settled_region(game, SPEED_BAR)
    x, y, width, height = SPEED_BAR
    end = game.client_point(x + width + 40, y + height // 2)

    def drag_from(grab_x):
        game.display.xdotool("mousemove", *game.client_point(grab_x, y + height // 2),
                             "mousedown", 1, "sleep", 0.1, "mousemove", *end, "sleep", 0.1,
                             "mouseup", 1)

    drag_from(x + width // 2)
    wait_until(lambda: game.region(*SPEED_BAR) != before, 5, "the speed bar's thumb to move")
    moved = settled_region(game, SPEED_BAR)
    # Already at the right end: a further drag to the right changes nothing.
    drag_from(x + width - 24)
    time.sleep(0.2)
    if settled_region(game, SPEED_BAR) != moved:
        raise Failure("the speed bar's thumb did not stand at its right end")


def main(test):
    """Runs `test(display, program)` with the program from the command line; the exit code is
    0 when it passes, 1 when it fails and 77 when the X tools are missing."""
    require_tools()
    program = sys.argv[1]
    try:
        with Display() as display:
            test(display, program, sys.argv[2:])
    except Failure as failure:
        print("FAILED: " + str(failure))
        sys.exit(1)
    print("passed")

"""A private X display for driving the real game window: Xvfb with the openbox window manager,
the game started on it, and the xdotool, wmctrl and screenshot helpers the tests use. The X
server, xdotool and the screenshots are those of tests/x11session.py, which the end-to-end tests
share.

Only the Python standard library is used; the X tools are Debian packages (xvfb, openbox,
xdotool, wmctrl, imagemagick for `import`).
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from x11session import (  # noqa: E402  (the shared part of tests/, one folder up)
    BOX_TITLE, CLIENT_HEIGHT, CLIENT_WIDTH, TITLE, Failure, XServer, end, wait_for)

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests

TOOLS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "import")


def require_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("missing " + ", ".join(missing) + ": ./scripts/deps.sh test installs them" +
              " (Debian packages xvfb, openbox, xdotool, wmctrl, x11-utils, imagemagick)")
        sys.exit(SKIP)


class Display(XServer):
    """Xvfb on a free display number, with openbox managing its windows."""

    def __init__(self, screen="1024x768x24"):
        super().__init__(screen)
        self._wm = None

    def __enter__(self):
        self.start()
        try:
            self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for(self._wm_running, "openbox to manage the display", timeout=10)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        end(self._wm)
        self.stop()
        return False

    def _wm_running(self):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                capture_output=True, text=True, check=False)
        return "window id" in result.stdout

    def close_request(self, window):
        """What the title bar's close button does: asks the window manager to close the window,
        which sends it WM_DELETE_WINDOW."""
        self.run("wmctrl", "-i", "-c", hex(window))

    def is_minimised(self, window):
        out = self.run("xprop", "-id", str(window), "WM_STATE", check=False)
        return "Iconic" in out

    def pixels(self, x, y, width, height):
        """The screen's pixels in the rectangle, row by row, as (red, green, blue)."""
        return self.screenshot((x, y, width, height)).colours()


class Game:
    """The game program running on a display."""

    def __init__(self, display, program):
        self.display = display
        self.process = subprocess.Popen([program], env=display.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.window = wait_for(self._main_window, "the game window", timeout=20)[0]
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

    wait_for(same_as_last, "the screen to settle", timeout=5, interval=0.1)
    return last[0]


def set_fastest_speed(game):
    """Shows the speed bar ("&SpelNivå") and drags its thumb to the right end, the 1 ms interval.
    The value changes when the thumb is released."""
    game.menu("alt+i", "s")
    wait_for(lambda: frame_shown(game, SPEED_BAR), "the speed bar to be shown", timeout=5)
    before = settled_region(game, SPEED_BAR)
    x, y, width, height = SPEED_BAR
    end = game.client_point(x + width + 40, y + height // 2)

    def drag_from(grab_x):
        game.display.xdotool("mousemove", *game.client_point(grab_x, y + height // 2),
                             "mousedown", 1, "sleep", 0.1, "mousemove", *end, "sleep", 0.1,
                             "mouseup", 1)

    drag_from(x + width // 2)
    wait_for(lambda: game.region(*SPEED_BAR) != before, "the speed bar's thumb to move",
             timeout=5)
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

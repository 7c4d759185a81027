"""A private X display for driving the real game window under a window manager: Xvfb with the
openbox window manager, the game started on it, the wmctrl helpers and the areas of the screen
that the reliability tests look at. The X server, the game and its mouse, keys and screenshots
are those of support.x11, which the end-to-end tests share.

Only the Python standard library is used; the X tools are Debian packages (xvfb, openbox,
xdotool, wmctrl, x11-utils, imagemagick for `import`), which tools.window_manager checks.
"""

import subprocess
import sys
import time

from support import facts
from support.processes import end
from support.x11 import (  # noqa: F401 - soak.py and shutdown.py read them here
    BOX_TITLE, CLIENT_HEIGHT, CLIENT_WIDTH, TITLE, Failure, Game, XServer, wait_for)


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

    def start_game(self, program):
        """Starts the game, waits for its window and gives that window the keyboard. What the
        game writes to stderr is kept for the report of a failure."""
        game = Game(self, program, keep_stderr=True)
        game.activate()
        return game


# Areas of the client area that tell what the window shows, where the game places its controls.
HELP_GAP = (60, 99, 240, 10)  # inside the help panel, between two lines of its text
KVAR = facts.frame_place("Kvar")
ANTAL_KAST = facts.frame_place("Antal kast")
SPEED_BAR = facts.speed_bar_place()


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


FURTHER_DRAGS = 4  # to the right, after the first, before a thumb that still moves is a fault


def set_fastest_speed(game):
    """Shows the speed bar ("&SpelNivå") and drags its thumb to the right end, the 1 ms interval.
    The value changes when the thumb is released."""
    game.choose("Inställningar", "SpelNivå")
    wait_for(lambda: frame_shown(game, SPEED_BAR), "the speed bar to be shown", timeout=5)
    before = settled_region(game, SPEED_BAR)
    x, y, width, height = SPEED_BAR
    end = game.screen_point(x + width + 40, y + height // 2)

    def drag_from(grab_x):
        game.server.xdotool("mousemove", *game.screen_point(grab_x, y + height // 2),
                            "mousedown", 1, "sleep", 0.1, "mousemove", *end, "sleep", 0.1,
                            "mouseup", 1)

    drag_from(x + width // 2)
    wait_for(lambda: game.region(*SPEED_BAR) != before, "the speed bar's thumb to move",
             timeout=5)
    # At the right end, a further drag to the right changes nothing. Two screenshots that agree
    # may still come before a busy game has painted the end of a drag, so a thumb that moved on
    # is dragged again, as a player would, until it stands.
    moved = settled_region(game, SPEED_BAR)
    for _ in range(FURTHER_DRAGS):
        drag_from(x + width - 24)
        time.sleep(0.2)
        after = settled_region(game, SPEED_BAR)
        if after == moved:
            return
        moved = after
    raise Failure("the speed bar's thumb did not stand at its right end")


def main(test):
    """Runs `test(display, program)` with the program from the command line; the exit code is
    0 when it passes and 1 when it fails. The X tools are checked before, by tools.window_manager
    (tests/CMakeLists.txt)."""
    program = sys.argv[1]
    try:
        with Display() as display:
            test(display, program, sys.argv[2:])
    except Failure as failure:
        print("FAILED: " + str(failure))
        sys.exit(1)
    print("passed")

"""A private desktop for the end-to-end tests of Krokvall.

Each test script gets its own X server (Xvfb, on a display number that Xvfb picks itself), its
own session bus with the accessibility bus on it (support.bus), and starts the built game as a
user would. The script then acts as a user: it clicks and types with xdotool, looks at the screen
through screenshots (support.crosshair reads them), and reads the side panel as a screen reader
does, over AT-SPI (support.screen_reader). The X server, the game and its mouse, keys and
screenshots are those of support.x11, which the reliability tests share.

Positions are pixels. "Client" positions are pixels of the game's client area, the
CLIENT_WIDTH x CLIENT_HEIGHT pixels under the menu bar; "screen" positions are pixels of the X
screen.
"""

import contextlib
import os
import sys
import time
import unittest

from support.bus import run_on_a_private_session_bus, start_accessibility_bus
from support.processes import end
from support.screen_reader import ScreenReader
from support.x11 import Game, XServer
from support.xlib import send_wm_delete_window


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
        self._stack.callback(end, start_accessibility_bus(self.env))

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
        send_wm_delete_window(self.display, window)

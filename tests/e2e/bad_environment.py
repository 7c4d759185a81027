"""The built game started in an environment where its window cannot open as asked.

A scale factor that is not a positive number, and a session with no display at all, are refused
before the window opens: one plain line on the terminal that names what is wrong, and exit code
1. Qt left alone would hang for ever (a factor of 0), crash once a game starts (-1), quietly
ignore the factor (a word), or abort with a core dump and advice to reinstall (no display).

Usage: bad_environment.py PATH_TO_KROKVALL
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from x11session import TITLE, XServer, wait_for  # noqa: E402

BINARY = None
REFUSED = 1  # the exit code of a refused start

# Long enough for the game to open its window and for a hang to show as one.
PATIENCE = 10


class Started:
    """The game run in an environment, until it ends or PATIENCE runs out."""

    def __init__(self, env, server=None, patience=PATIENCE):
        process = subprocess.Popen([BINARY], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        self.window_seen = False
        try:
            if server is not None:
                self.window_seen = bool(server.windows(TITLE))
            self.out, self.err = process.communicate(timeout=patience)
            self.code = process.returncode
        except subprocess.TimeoutExpired:
            if server is not None:
                self.window_seen = self.window_seen or bool(server.windows(TITLE))
            process.kill()
            self.out, self.err = process.communicate()
            self.code = None  # still running
        self.lines = [line for line in self.err.splitlines()
                      if not line.startswith("QStandardPaths:")]


class ABadScaleFactor(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_is_refused_before_the_window_opens_with_one_line_that_names_it(self):
        for value in ("-1", "0", "-0.5", "abc", "1,5", "nan", "inf"):
            with self.subTest(QT_SCALE_FACTOR=value):
                started = Started({**self.server.env, "QT_SCALE_FACTOR": value}, self.server)
                self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
                self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
                self.assertIn(f'QT_SCALE_FACTOR="{value}"', started.lines[0])
                self.assertFalse(started.window_seen, "no window opened")
                self.assertEqual(self.server.windows(TITLE), [])

    def test_that_is_positive_opens_the_window_fractional_or_not(self):
        for value in ("1", "0.75", "1.25", "2", " 1.5 "):
            with self.subTest(QT_SCALE_FACTOR=value):
                env = {**self.server.env, "QT_SCALE_FACTOR": value}
                process = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                try:
                    wait_for(lambda: self.server.windows(TITLE), "the game's window")
                    self.assertIsNone(process.poll(), "the game runs")
                finally:
                    process.kill()
                    process.wait()


class NoDisplay(unittest.TestCase):
    def test_is_told_in_one_line_and_ends_with_exit_code_1(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        started = Started(env)
        self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
        self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
        line = started.lines[0]
        self.assertIn("ingen skärm", line)
        self.assertIn("DISPLAY", line)
        self.assertIn("WAYLAND_DISPLAY", line)
        self.assertNotIn("einstall", line)

    def test_is_no_reason_to_refuse_a_platform_that_needs_none(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "offscreen"
        started = Started(env, patience=3)
        self.assertIsNone(started.code, f"the game runs offscreen; stderr: {started.err!r}")


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)

"""The built game with each of Qt's own options that its man page lists, on an X server.

The game reads no command line of its own; Qt takes its standard options, and the man page's
OPTIONS section names the ones that apply. Each option named there is run here and does what the
page says of it, and the page names every one of them: an option the page lists and the game does
not heed, or one tried here that the page leaves out, fails.

Usage: qt_options.py PATH_TO_KROKVALL
"""

import os
import re
import subprocess
import sys
import unittest

from support.processes import end
from support.x11 import TITLE, OnAnXServer, wait_for

BINARY = None
MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                        "packaging", "krokvall.6")
OWN_TITLE = "Pilkast"


def documented_options():
    """The options that the man page's OPTIONS section names, without their dash."""
    with open(MAN_PAGE, encoding="utf-8") as page:
        text = page.read()
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", text, re.S | re.M)
    assert section, "the man page has an OPTIONS section"
    return set(re.findall(r"\\-([a-z]+)", section.group(1)))


def window_titled(server, process, title):
    return wait_for(lambda: next(iter(server.windows(title)), None) or
                    (process.poll() is not None and -1), f'a window titled "{title}"')


def dark_columns(image):
    """The columns of an image that hold a dark pixel: text on the light menu bar."""
    return [x for x in range(image.width)
            if any(sum(image.pixel(x, y)) < 3 * 100 for y in range(image.height))]


class QtsOptions(OnAnXServer):
    def run_with(self, args, title=TITLE, env=None):
        """Runs the game with `args` until its window shows; returns the window's geometry and
        what the game told on stderr, once it is ended."""
        process = subprocess.Popen([BINARY, *args], env=env or self.server.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            window = window_titled(self.server, process, title)
            geometry = None if window == -1 else self.server.geometry(window)
            if geometry is not None and args and args[0] == "-reverse" or args == []:
                geometry = (*geometry, self.menu_bar_columns(geometry))
        finally:
            end(process)
            err = process.communicate()[1]
            wait_for(lambda: not self.server.windows(title), "the game's window to go")
        self.assertIsNotNone(geometry, f"the game ended: {err!r}")
        return geometry, err

    def menu_bar_columns(self, geometry):
        """The menu bar's dark columns once it shows painted: its light ground between the titles,
        and two looks in a row alike (a window mapped but not yet painted is dark all over)."""
        left, top, width, _ = geometry
        area = (left, top, width, 16)
        looks = []

        def painted():
            looks.append(dark_columns(self.server.screenshot(area)))
            last = looks[-1]
            return len(looks) > 1 and last == looks[-2] and 0 < len(last) < width and last
        return wait_for(painted, "the menu bar's titles painted")

    def check_title(self, option):
        self.run_with([option, OWN_TITLE], title=OWN_TITLE)

    def check_place(self, option):
        (left, top, _, _), _ = self.run_with([option, "+37+41"])
        self.assertEqual((left, top), (37, 41))

    def check_display(self, option):
        env = {k: v for k, v in self.server.env.items() if k != "DISPLAY"}
        self.run_with([option, self.server.env["DISPLAY"]], env=env)

    def check_platform(self, option):
        env = {k: v for k, v in self.server.env.items() if k != "QT_QPA_PLATFORM"}
        self.run_with([option, "xcb"], env=env)

    def check_style(self, option):
        for style in ("windows", "fusion"):
            _, err = self.run_with([option, style])
            self.assertNotIn("invalid style", err)

    def check_reverse(self, option):
        # The menu titles begin at the window's left edge, with -reverse as without it.
        shown = []
        for args in ([], [option]):
            (_, _, _, _, columns), _ = self.run_with(args)
            self.assertLess(columns[0], 20, f"{args}: {columns}")
            shown.append(columns)
        self.assertEqual(shown[0], shown[1])

    CHECKS = {
        "platform": check_platform,
        "display": check_display,
        "style": check_style,
        "qwindowgeometry": check_place,
        "geometry": check_place,
        "qwindowtitle": check_title,
        "title": check_title,
        "reverse": check_reverse,
    }

    def test_the_man_page_names_each_option_tried_here(self):
        self.assertEqual(documented_options(), set(self.CHECKS))

    def test_each_option_does_what_the_man_page_says(self):
        for option, check in self.CHECKS.items():
            with self.subTest(option=option):
                check(self, "-" + option)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)

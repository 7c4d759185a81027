#!/usr/bin/env python3
"""The web page played in the other two engines that players use, as Debian has them: Firefox ESR
(firefox-esr), driven over WebDriver BiDi, which it speaks itself, and WebKit (WebKitGTK's
MiniBrowser, driven by WebKitWebDriver from webkit2gtk-driver through Selenium). Chromium plays
the page in the other web tests.

    engines_test.py --engine firefox|webkit --page build-web/page [--case play|offline]
                    [--minibrowser PATH]

In either engine the test plays as a player: the page loads with no error and its lines move
once 301 is chosen from the menu with the mouse; a click and Space each throw a dart, which the
throw count shows; "Nä!", which a first dart off a double brings, is answered with Enter; and
once the page has been visited it loads and plays again with its server gone.

Each engine runs as a player gets it, with no setting that changes how it paints or composites
the page, and a WebKit run whose web process crashed fails, also where the driver did not notice.
Firefox runs headless. WebKit has no headless mode: MiniBrowser opens its window on the X server
that DISPLAY names (ctest gives the test one of its own, tests/xvfb.py). Each engine gets a
profile in a folder of its own and the page a server on a free port of its own. A failed run
prints what the browser wrote, and for WebKit its driver too, before the error.
"""

import argparse
import contextlib
import json
import sys
import time

from support import pages, static_server, waiting
from support.engines import ENGINES, MINIBROWSER, EngineError

POINTS_LEFT = "#label-1"  # "Kvar"
THROWS = "#label-4"  # "Antal kast"
START_301 = ("Meny", "Kör 301-an")
NA = "Nä!"

# Keys as WebDriver names them.
ENTER = "\ue006"  # the main keyboard's Enter, as WebDriver names it (\ue007 is the keypad's)
SPACE = " "


# --- The player -------------------------------------------------------------------------------

def quoted(text):
    """A string in JavaScript and CSS alike: in quotes, its letters as they are."""
    return json.dumps(text, ensure_ascii=False)


class Play:
    def __init__(self, engine):
        self.engine = engine

    def wait(self, what, condition, timeout=10):
        return waiting.wait_for(condition, f"{what} in {self.engine.name}", timeout,
                                interval=0.02)

    def check(self, truth, what):
        if not truth:
            raise AssertionError(f"{self.engine.name}: {what}")

    def text(self, selector):
        return self.engine.value(f"document.querySelector({quoted(selector)})?.textContent")

    def centre(self, selector):
        box = self.engine.value(
            f"(() => {{ const e = document.querySelector({quoted(selector)});"
            " if (!e) return null; const r = e.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        self.check(box, f"nothing on the page matches {selector}")
        return box

    def board_box(self):
        return self.engine.value(
            "(() => { const r = document.getElementById('board').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()")

    def collect_due(self):
        """Whether the side panel asks for the darts back ("Hämta pilarna")."""
        return self.engine.value(
            "getComputedStyle(document.getElementById('frame-3')).display !== 'none'")

    def box_open(self):
        return self.engine.value("document.getElementById('messagebox').open")

    def load(self, address):
        """Opens the page and waits until the game runs, with no error on the way."""
        self.engine.open(address)
        self.wait("the game to run", lambda: self.engine.value(
            "!!window.krokvall && (window.krokvall.ready || window.krokvall.errors.length > 0)"),
            timeout=30)
        self.check(self.engine.value("window.krokvall.errors") == [],
                   f"the page did not start: {self.engine.value('window.krokvall.errors')}")
        self.check(self.engine.console_errors() == [],
                   f"console errors: {self.engine.console_errors()}")

    def choose(self, menu, item):
        """A menu item with the mouse: its menu's title clicked, then the item."""
        self.engine.click(*self.centre(
            f"#menubar .menu-title[data-menu={quoted(menu)}] .menu-caption"))
        self.engine.click(*self.centre(
            f"#menubar .menu-title.open .menu-item[data-caption={quoted(item)}]"))

    def start_301(self):
        self.choose(*START_301)
        self.wait('"Kvar" showing 301', lambda: self.text(POINTS_LEFT) == "301")

    def lines_move(self):
        """Two looks at the board a moment apart differ: the aiming lines run."""
        box = self.board_box()
        first = self.engine.screenshot(box)
        self.wait("the aiming lines to move", lambda: self.engine.screenshot(box) != first)

    def throw(self, how):
        """One dart, by a click on the board or by Space; waits for the throw count to show it
        and returns whether "Nä!" came up, which Enter then answers."""
        before = int(self.text(THROWS))
        if how == "click":
            x, y, width, height = self.board_box()
            self.engine.click(x + width * 0.6, y + height * 0.6)
        else:
            self.engine.key(SPACE)
        self.wait(f"the dart thrown by {how} to be counted ({before} before)",
                  lambda: self.text(THROWS) == str(before + 1))
        # "Nä!" opens with the dart's count, in the same frame.
        if not self.box_open():
            return False
        self.check(self.text("#messagebox-title") == NA,
                   f"the box is {self.text('#messagebox-title')!r}")
        self.engine.key(ENTER)
        self.wait('"Nä!" to close with Enter', lambda: not self.box_open())
        return True

    def a_game(self):
        """301 from the menu, a dart by a click and one by Space, and "Nä!" answered with
        Enter: a first dart off a double brings it, so fresh games are played until one did."""
        answered = False
        deadline = time.monotonic() + 60
        while True:
            self.start_301()
            self.lines_move()
            for how in ("click", "space"):
                answered |= self.throw(how)
            while not answered and self.text(POINTS_LEFT) == "301" and not self.collect_due():
                answered |= self.throw("space")
            if answered:
                return
            self.check(time.monotonic() < deadline, 'a minute of games brought no "Nä!"')


def visits(engine, address, server, case):
    """The first visit, and for the offline case the visits with the server there and gone
    (`server` is closed for the last)."""
    play = Play(engine)
    play.load(address)
    play.a_game()
    print(f"{engine.name}: loaded, lines moving, 301 from the menu, a click and Space "
          'thrown, "Nä!" answered with Enter', flush=True)
    if case == "play":
        return
    # The page keeps itself for offline play once its service worker is active and answers
    # for it: a visit that the worker answered is the sign.
    play.wait("the service worker to answer for the page", lambda: engine.value(
        "navigator.serviceWorker?.controller?.state === 'activated'"), timeout=30)
    play.load(address)
    play.wait("the service worker to answer for the page loaded again",
              lambda: engine.value("!!navigator.serviceWorker?.controller"))
    server.close()
    play.load(address)
    play.a_game()
    print(f"{engine.name}: played again with the server gone", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", choices=sorted(ENGINES), required=True)
    parser.add_argument("--page", required=True, help="the built page (build-web/page)")
    parser.add_argument("--case", choices=("play", "offline"), default="offline",
                        help="play: the first visit alone; offline (the default): the first "
                        "visit, and then the visits with the server there and gone")
    parser.add_argument("--minibrowser", default=MINIBROWSER,
                        help=f"WebKit's browser (default {MINIBROWSER})")
    args = parser.parse_args()
    pages.require_page(args.page)
    started = time.monotonic()
    with contextlib.ExitStack() as stack:
        # The server is stopped halfway, for the visit without it.
        server = contextlib.ExitStack()
        stack.enter_context(server)
        address, _ = server.enter_context(static_server.serve(args.page))
        engine = ENGINES[args.engine](args.minibrowser)
        stack.callback(engine.close)
        try:
            visits(engine, address, server, args.case)
            if engine.lost_page():
                raise EngineError(f"{engine.name} lost the page's process")
        except BaseException:
            # What the browser said comes before the failure, which names what it did not do.
            print(f"--- {engine.name}'s output ---\n{engine.log()}--- end of output "
                  f"({time.monotonic() - started:.1f} s in) ---", file=sys.stderr, flush=True)
            raise
        print(f"{args.engine}: passed in {time.monotonic() - started:.0f} s", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

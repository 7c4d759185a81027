#!/usr/bin/env python3
"""A storm of real input events over the web page in a headless Chromium, with the game's
invariants checked in what the page shows after each phase: the page's own here, the game's by
the core's checker (tests/invariants), which the native core probe answers.

    KROKVALL_GAME_FACTS=build/tests/game_facts.json \
        page_storm.py --page build-web/page --probe build/tests/web/probe/core_probe
                      [--seed N] [--rounds N] [--phase NAME]... [--screenshots DIR]

Every run takes a fresh seed and prints it; --seed (or KROKVALL_WEB_STORM_SEED) replays the same
events. The game runs by the clock, so a replay sends the same events but the crosshair may stand
elsewhere when they come. --rounds (or KROKVALL_WEB_STORM_ROUNDS) sets how many times the phases
run: one round, the default, takes about a minute; a long run by hand takes more.

Each round runs these phases, each a few hundred events drawn from the seed:
  pointer  moves in and outside the board, clicks, double clicks, the other buttons (back and
           forward leave the page, which comes back from the back-forward cache), drags, wheel
  menus    every menu item by mouse and by access key, arrows, Escape, Enter, Space, Tab
  speed    the speed bar's arrows, its track on both sides of the thumb, the thumb dragged to
           both ends and beyond, its keys
  screens  window sizes and device pixel ratios from 1 to 3, between clicks and moves
  away     the tab hidden and shown, switched away from, frozen and resumed, with input between
  mixed    all of the above
A "Nä!" box that opens is answered in turn by Enter, Space, Escape, a click on OK and Tab then
Enter, with clicks and keys beside it that must not answer it; the round ends with the boxes,
every one of these answers at least once. --phase NAME runs that phase (or the boxes) alone on
a freshly loaded page, and may be given again for more, so that ctest runs the phases side by
side.

After each phase, once the page has shown a frame, what the page shows (its read-outs, panels,
check marks, speed bar, aiming lines and markers, message box) and the game variables behind it
go to the core probe, which answers the game's invariants that it breaks (tests/invariants, the
event storm's own); the storm itself checks what only the page can break: the speed bar's thumb
stands at its value, the screen moves while the timer runs, the canvas is at the screen's
resolution without trails of old lines and shows what a paint of everything afresh shows; no
console error, exactly one frame loop (never two frame requests pending at once), and a click on
the board still throws. Throughout, a menu choice does what its mouse click or its keys mean, and
the game ends only when "Avsluta" is chosen.

The events go through Chromium's input pipeline in bursts, over a DevTools connection of the
storm's own (devtools.py); the mouse stays inside the page's viewport.
"""

import argparse
import collections
import itertools
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import time
from pathlib import Path


from support import devtools, pages, static_server
from support.chromium import chromium
from support import facts
from support.facts import aim_limit, board_centre, client_size
from support.player import Player

CLIENT_WIDTH, CLIENT_HEIGHT = client_size()
BOARD_EDGE = aim_limit()  # the aim point stays in 0..BOARD_EDGE on both axes
BOARD_CENTRE = board_centre()
# Indices of Frame() and Label() on the page.
HELP_PANEL = facts.help_panel_index()
POINTS_LEFT = facts.frame_index("Kvar")
TO_HIT = facts.frame_index("Träffa")
THROWS = facts.frame_index("Antal kast")
WINDOW = (900, 700)

# The menus as the player reads them: title, access key, and each row's caption and access key
# (None for a row without one), separators left out.
MENUS = [(menu["shown"], menu["accessKey"].lower(),
          [(item["shown"], item["accessKey"].lower() or None)
           for item in menu["items"] if not item["separator"]])
         for menu in facts.menus()]
QUIT = facts.menu_item("mnuAvsluta")
CLOCK = facts.menu_item(f"mnuNytt({facts.mode('roundTheClock')})")
PLAY_301 = facts.menu_item(f"mnuNytt({facts.mode('game301')})")
PLAY_501 = facts.menu_item(f"mnuNytt({facts.mode('game501')})")
SPEED = facts.menu_item("mnuNivå")
HELP = facts.menu_item("mnuHur")
GAME_MENU = facts.menu_of("mnuAvsluta")
SETTINGS_MENU = facts.menu_of("mnuNivå")
HELP_MENU = facts.menu_of("mnuHur")

# How a "Nä!" box is answered, taken in turn; and what must leave it open.
# The phases of a round, in their order, and the answers to "Nä!" that end it; ctest runs each
# as a test of its own (tests/web/CMakeLists.txt reads them here).
PHASES = ("pointer", "menus", "speed", "screens", "away", "mixed")
BOXES = "boxes"
ANSWERS = ("Enter", "Space", "Escape", "click OK", "Tab Enter")
NOT_ANSWERS = ("click beside", "click the prompt", "letter", "Alt+M")

RATIOS = (1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 3)

# What the page runs before its own script, after support.pages's count of the page's frame
# requests: the checks of what the page shows (page_storm.js), called with what it needs.
PROBE = Path(__file__).with_name("page_storm.js").read_text(encoding="utf-8")


class StormFailed(AssertionError):
    pass


class Invariants:
    """The game's invariants, as the core checks them (tests/invariants): one core probe for the
    whole storm, asked a line at a time."""

    def __init__(self, probe):
        self.process = subprocess.Popen([probe, "invariants"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")

    def broken(self, report):
        """What breaks them in what the page shows (storm.check's report), each a sentence."""
        self.process.stdin.write(json.dumps(report, ensure_ascii=False) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise RuntimeError(f"the core probe ended with {self.process.wait()}")
        answer = json.loads(answer)
        if "error" in answer:
            raise RuntimeError(f"the core probe could not read {report}: {answer['error']}")
        return answer["broken"]

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Storm:
    def __init__(self, driver, address, seed, screenshots, invariants):
        self.driver = driver
        self.invariants = invariants
        self.address = address
        self.devtools = devtools.DevTools(driver)
        self.seed = seed
        self.rng = random.Random(seed)
        # For what depends on the page's answers, and for the length of each burst of events, so
        # that the seed's events stay the same.
        self.filler = random.Random(seed + 1)
        self.bursts = random.Random(seed + 2)
        self.burst = 1
        self.screenshots = screenshots
        self.recent = collections.deque(maxlen=16)
        self.phase = "start"
        self.index = 0
        self.tally = collections.Counter()
        self.answers = 0
        self.player = Player(
            driver, send=self.send, evaluate=self.query, settle=2,
            fail=lambda what: self.fail(f"{what}; the page shows {self.shown()}"))
        self.window_id = self.call("Browser.getWindowForTarget")["windowId"]
        self.main_handle = driver.current_window_handle
        self.forward_entry = False  # whether the browser's history has a page after this one

    # --- Talking to the page ---

    def send(self, method, params):
        """An input event, sent at once; the burst it belongs to is waited for as a whole."""
        self.devtools.post(method, params)
        self.burst -= 1
        if self.burst <= 0:
            self.devtools.flush()
            self.burst = self.bursts.choice((1, 1, 2, 4, 8, 16, 32))

    def call(self, method, params=None):
        return self.devtools.call(method, params)

    def query(self, expression):
        """What the page answers once every event sent has arrived."""
        try:
            return self.devtools.evaluate(expression)
        except (devtools.DevToolsError, OSError) as error:
            self.fail(f"the page did not answer: {error}")

    def shown(self, frames=1):
        """What the page shows at its next display frame."""
        now = self.player.after_frames("return window.__storm.shown();", frames)
        if not now["running"] and self.left_the_page():
            now = self.player.after_frames("return window.__storm.shown();", frames)
        if not now["running"]:
            self.fail("the game is not running: " + "; ".join(now["errors"]))
        return now

    def left_the_page(self):
        """Now and then the browser's own gestures leave the page for the one before it, as
        the back button does: the storm comes back, and the page plays on."""
        self.devtools.flush()
        if self.driver.current_url.rstrip("/") == self.address.rstrip("/"):
            return False
        self.note(f"the browser went to {self.driver.current_url}; forward again")
        self.forward_entry = False
        self.tally["pages the browser left by itself"] += 1
        if not self.went_forward():
            # The history kept no way forward (the page the browser went to, one of its own
            # from before the game's, took its place while it loaded): the player opens the
            # game again.
            self.note("no way forward: the page opened again")
            self.reopen()
            return True
        pages.wait_for(self.driver, "return window.krokvall && (window.krokvall.ready || "
                       "window.krokvall.errors.length > 0)")
        self.mark_loaded()
        return True

    def went_forward(self, tries=5):
        """The browser's forward button, pressed again while the page it went to still loads,
        until the game's page is back."""
        for _ in range(tries):
            self.driver.forward()
            if self.driver.current_url.rstrip("/") == self.address.rstrip("/"):
                return True
            time.sleep(0.5)
        return False

    def focus_page(self, now):
        """A Tab may have taken the keyboard out of the page, to the browser; a click on the
        page's margin gives it back, as a player's would."""
        if not now["focused"]:
            self.player.click_at((2, 2))
            self.note("a click on the page's margin for the keyboard")

    # --- Reporting ---

    def note(self, description):
        self.recent.append(f"#{self.index} {self.phase}: {description}")
        self.index += 1

    def fail(self, what):
        shot = ""
        if self.screenshots:
            path = os.path.join(self.screenshots, f"web-storm-{self.seed}-{self.index}.png")
            try:
                self.player.screenshot(path)
                shot = f"\n  screenshot: {path}"
            except Exception:  # a broken page may refuse even that
                pass
        raise StormFailed(
            f"web storm FAILED with seed {self.seed} in phase {self.phase} after event "
            f"#{self.index - 1}:\n  {what}\n  the events before it:\n    " +
            "\n    ".join(self.recent) + shot +
            f"\n  replay: page_storm.py --page PAGE --probe PROBE --seed {self.seed}")

    # --- The invariants, after each phase ---

    def check(self, where):
        """Waits for what the page shows, then checks the game's invariants in it, twice a few
        ticks apart with no input between."""
        self.ensure_shown()
        first = self.checked(where, "null")
        if first["now"].get("closed"):
            return
        time.sleep(2 * first["state"]["interval"] / 1000)
        self.checked(where, json.dumps(first["now"]))
        stray = self.player.after_frames("return window.__storm.strayPixels();")
        if stray["stray"]:
            self.fail(f"{where}: {stray['stray']} pixels of the canvas differ from a paint of "
                      f"everything afresh, the first at device pixel {stray['first']}: a marker "
                      "or a line left behind")
        errors = pages.console_errors(self.driver)
        if errors:
            self.fail(f"{where}: the console shows errors: {errors}")
        self.tally["checks"] += 1

    def checked(self, where, before):
        """What the page shows, once it has shown it, checked: the page's own invariants in the
        page, and the game's by the core."""
        result = self.player.after_frames(f"return window.__storm.check({before});", 2)
        broken = result["broken"]
        if result["report"]:
            broken = self.invariants.broken(result["report"]) + broken
        if broken:
            self.fail(f"{where}: " + "; ".join(broken))
        return result

    def still_throws(self):
        """A click on the board throws one dart, in a fresh round the clock."""
        self.settle()
        if self.shown()["frames"][HELP_PANEL]:
            self.choose_by_mouse(HELP_MENU, HELP)
        self.choose_by_mouse(GAME_MENU, CLOCK)
        before = self.shown()
        self.player.locate()
        self.player.click_at(self.player.page_point(60, 150))
        self.note("a click at (60, 150) to see that it throws")
        throws = int(before["labels"][THROWS])
        deadline = time.monotonic() + 5
        while True:
            after = self.shown()
            if after["labels"][THROWS] == str(throws + 1) and after["markers"] == 1:
                return
            if time.monotonic() > deadline:
                self.fail(f"a click on the board threw nothing: the throw count shows "
                          f"{after['labels'][THROWS]} after {throws}, with {after['markers']} "
                          "markers")

    def settle(self):
        """Closes an open menu and answers an open box, so that the next events mean what they
        say."""
        self.ensure_shown()
        for _ in range(5):
            now = self.shown()
            if now["closed"]:
                self.fail(f"the game has ended, though \"{QUIT}\" was not chosen")
            self.focus_page(now)
            if now["box"]:
                self.player.click_at(self.player.center("#messagebox-ok"))
            elif now["menuOpen"]:
                self.player.key("Escape")
            else:
                return
        self.fail("a menu or a box would not close")

    def ensure_shown(self):
        self.devtools.flush()
        if self.query("document.visibilityState") != "visible":
            self.show()

    def reopen_after_a_stray_quit(self):
        """A click or a key that was not meant for a menu may still choose "Avsluta" in one that
        an earlier event opened, and the game ends as it should: the player reloads the page."""
        if self.query("!!(window.__storm && window.__storm.quitChosen && window.krokvall "
                      "&& window.krokvall.closed)"):
            self.note(f"\"{QUIT}\" chosen in a menu that an earlier event opened")
            self.tally["stray quits"] += 1
            self.reopen()

    def reopen(self):
        """A new game window, as the player reloads the page after quitting."""
        self.devtools.flush()
        pages.open_game(self.driver, self.address)
        self.forward_entry = False
        self.mark_loaded()
        self.tally["windows"] += 1
        self.note("the page reloaded")

    def mark_loaded(self):
        self.query("window.__storm.restored = true")
        self.player.origin = None

    # --- Events ---

    def client_xy(self, margin=60):
        """A point of the client area and a margin round it, often whole, often not."""
        rng = self.rng
        x = rng.uniform(-margin, CLIENT_WIDTH + margin)
        y = rng.uniform(-margin, CLIENT_HEIGHT + margin)
        if rng.random() < 0.5:
            x, y = round(x), round(y)
        return x, y

    def board_xy(self):
        return self.rng.uniform(0, BOARD_EDGE + 1), self.rng.uniform(0, BOARD_EDGE + 1)

    def any_page_point(self):
        """A point of the page's viewport, by fractions drawn from the seed."""
        fx, fy = self.rng.random(), self.rng.random()
        if self.player.origin is None:
            self.player.locate()
        return fx * (self.player.viewport[0] - 1), fy * (self.player.viewport[1] - 1)

    def ev_move(self):
        rng = self.rng
        where = rng.choice(("board", "client", "page"))
        target = {"board": lambda: self.board_xy(), "client": lambda: self.client_xy(),
                  "page": self.any_page_point}[where]()
        steps = rng.choice((1, 1, 1, 3, 6, 12))
        point = target if where == "page" else self.player.page_point(*target)
        start = self.player.pointer
        for i in range(1, steps + 1):
            self.player.move_to((start[0] + (point[0] - start[0]) * i / steps,
                                 start[1] + (point[1] - start[1]) * i / steps))
        self.tally["moves"] += steps
        self.note(f"move over the {where} to {_xy(point)} in {steps}")

    def ev_click(self):
        rng = self.rng
        on_board = rng.random() < 0.7
        point = self.player.page_point(*(self.board_xy() if on_board else self.client_xy()))
        button = rng.choice(("left",) * 6 + ("right", "middle"))
        self.player.click_at(point, button)
        self.tally["clicks" if button == "left" else f"{button} clicks"] += 1
        self.note(f"{button} click at {_xy(point)}")

    def ev_back_forward(self):
        """The back and forward buttons leave the page as the browser's own do; the storm goes
        the other way again, and the page plays on, from the back-forward cache or loaded
        afresh. (The click goes through Selenium, which waits for the page that it leaves.)"""
        button = self.rng.choice(("back", "forward"))
        point = self.player.page_point(*self.client_xy())
        self.tally[f"{button} clicks"] += 1
        self.note(f"{button} click at {_xy(point)}")
        self.devtools.flush()
        self.player.click_at(point, button, waiting=True)
        # Back leaves for the page before this one; forward leaves only where the storm came
        # back by going back. The browser may take a moment to go.
        if button == "forward" and not self.forward_entry:
            return
        deadline = time.monotonic() + 5
        while self.driver.current_url.rstrip("/") == self.address.rstrip("/"):
            if time.monotonic() > deadline:
                self.fail(f"the {button} button did not leave the page")
            time.sleep(0.02)
        (self.driver.forward if button == "back" else self.driver.back)()
        self.forward_entry = button == "forward"
        pages.wait_for(self.driver, "return window.krokvall && (window.krokvall.ready || "
                       "window.krokvall.errors.length > 0)")
        restored = self.query("window.__storm.restored === true")
        self.mark_loaded()
        self.tally["back-forward cache restores" if restored else "pages loaded afresh"] += 1
        self.note(f"back on the page ({'restored' if restored else 'loaded afresh'})")

    def ev_double_click(self):
        point = self.player.page_point(*self.board_xy())
        self.player.double_click_at(point)
        self.tally["double clicks"] += 1
        self.note(f"double click at {_xy(point)}")

    def ev_drag(self):
        rng = self.rng
        button = rng.choice(("left", "left", "right", "middle"))
        start = self.player.page_point(*self.client_xy())
        end = self.player.page_point(*self.client_xy())
        self.player.drag(start, end, 4, button)
        self.tally["drags"] += 1
        self.note(f"{button} drag from {_xy(start)} to {_xy(end)}")

    def ev_wheel(self):
        rng = self.rng
        point = self.player.page_point(*self.client_xy())
        dx, dy = rng.choice((0, 0, -120, 120, 40)), rng.choice((-360, -120, 120, 360, 3))
        self.player.wheel(point, dx, dy)
        self.tally["wheel turns"] += 1
        self.note(f"wheel ({dx}, {dy}) at {_xy(point)}")

    def ev_loose_key(self):
        rng = self.rng
        key = rng.choice(("Escape", "Enter", "Tab", " ", "ArrowDown", "ArrowLeft", "Home", "x",
                          "k", "a"))
        alt = rng.random() < 0.15 and len(key) == 1
        self.player.key(key, alt=alt)
        self.tally["keys"] += 1
        self.note(f"key {'Alt+' if alt else ''}{key!r}")

    # Menus. The storm knows what its clicks and keys mean and checks that the page did that.

    def ev_menu_mouse(self):
        rng = self.rng
        menu, _, rows = rng.choice(MENUS)
        choice = rng.choice([row for row, _ in rows] + [None])
        if choice == QUIT and rng.random() < 0.8:
            choice = None  # quitting is rare, as in the desktop's storm
        ending = rng.choice(("click", "click", "enter", "escape", "outside", "title"))
        hover = rng.random() < 0.4
        before = self.menus_closed()
        title = self.player.title(menu)
        self.player.click_at(title)
        if hover:
            # Across the other titles, which open their menus, and back.
            for other, _, _ in MENUS:
                self.player.move_to(self.player.title(other))
            self.player.move_to(title)
        row = None
        if choice is not None:
            row = self.player.row(choice)
        if row is None:
            # The menu did not open (a box is in the way), or nothing is to be chosen.
            if ending == "outside":
                self.player.click_at(self.player.page_point(200, CLIENT_HEIGHT + 40))
            elif ending == "title":
                self.player.click_at(title)
            else:
                self.player.key("Escape")
            self.note(f"menu {menu} opened by mouse and closed by {ending}")
            self.expect_effect(before, None, f"the menu {menu} opened and closed")
            return
        self.player.move_to(row)
        if ending == "enter":
            self.player.key("Enter")
        else:
            self.player.click_at(row)
        self.tally["menu items by mouse"] += 1
        self.note(f"menu {menu} > {choice} by mouse ({'Enter' if ending == 'enter' else 'click'})")
        self.expect_effect(before, choice, f"{choice} chosen by mouse")

    def ev_menu_keys(self):
        """Alt and a title's access key, then arrows and access keys, and Enter, Space or
        Escape, as the menus take them; the pointer rests where it is."""
        keys, chosen = self.menu_keys()
        before = self.shown()
        self.focus_page(before)
        for press in keys:
            if press.startswith("Alt+"):
                self.player.key(press[-1], alt=True)
            else:
                self.player.key(press)
        self.tally["menu items by key"] += chosen is not None
        self.note(f"keys {' '.join(keys)}: {chosen or 'nothing'}")
        self.expect_effect(before, chosen, f"the keys {' '.join(keys)}")

    def menu_keys(self):
        """The keys of one walk through the menus, and the item they choose (or None)."""
        rng = self.rng
        menu = rng.randrange(len(MENUS))
        presses = [rng.choice(("ArrowDown", "ArrowUp", "ArrowLeft", "ArrowRight", "k", "x"))
                   for _ in range(rng.randrange(0, 5))]
        presses.append(rng.choice(("Enter", "Enter", " ", "Escape", "access")))
        keys = [f"Alt+{MENUS[menu][1]}"]
        active = 0
        for press in presses:
            rows = MENUS[menu][2]
            if press == "access":
                # The access key of one row; a key that rows share only moves between them.
                press = rng.choice([k for _, k in rows if k])
                if press == "a" and rng.random() < 0.8:
                    press = "k"  # quitting is rare
            keys.append(press)
            if press in ("Enter", " "):
                return keys, rows[active][0]
            if press == "Escape":
                return keys, None
            if press == "ArrowDown":
                active = (active + 1) % len(rows)
            elif press == "ArrowUp":
                active = (active - 1) % len(rows)
            elif press in ("ArrowLeft", "ArrowRight"):
                menu = (menu + (1 if press == "ArrowRight" else -1)) % len(MENUS)
                active = 0
            elif len(press) == 1:
                matching = [i for i, (_, k) in enumerate(rows) if k == press]
                if len(matching) == 1:
                    return keys, rows[matching[0]][0]
                if matching:
                    later = [i for i in matching if i > active]
                    active = later[0] if later else matching[0]
        keys.append("Escape")
        return keys, None

    def expect_effect(self, before, choice, what):
        """What the page shows once a menu choice (or none) has been taken in."""
        after = self.shown(2)
        if before["box"]:
            choice = None  # the box keeps the menus from the window
        if after["closed"] != (choice == QUIT):
            if after["closed"]:
                self.fail(f"the game ended after {what}, though \"{QUIT}\" was not chosen")
            self.fail(f"the game did not end after {what}")
        if after["menuOpen"]:
            self.fail(f"a menu is still open after {what}, with {after['highlighted']} "
                      f"highlighted and the keyboard on {after['focus']}")
        if choice == QUIT:
            if "avslutat" not in (after["notice"] or ""):
                self.fail(f"the page does not say that the game has ended: {after['notice']!r}")
            self.tally["games quit"] += 1
            self.reopen()
            return
        frames, labels = after["frames"], after["labels"]
        expected = {
            CLOCK: lambda: frames[TO_HIT] and labels[TO_HIT] == "1",
            PLAY_301: lambda: frames[POINTS_LEFT] and labels[POINTS_LEFT] == "301",
            PLAY_501: lambda: frames[POINTS_LEFT] and labels[POINTS_LEFT] == "501",
            SPEED: lambda: (after["bar"] is None) == (before["bar"] is not None),
            HELP: lambda: frames[HELP_PANEL] != before["frames"][HELP_PANEL],
            None: lambda: (frames[HELP_PANEL] == before["frames"][HELP_PANEL] and
                           (after["bar"] is None) == (before["bar"] is None)),
        }[choice]
        if not expected():
            self.fail(f"{what} did not do what it means ({choice or 'nothing'}): before "
                      f"{_brief(before)}, after {_brief(after)}")

    def menus_closed(self):
        """What the page shows, once a menu that a click elsewhere opened is closed (a click on
        a title opens its menu, and one on the open menu's title closes it) and the keyboard is
        in the page."""
        before = self.shown()
        self.focus_page(before)
        if before["menuOpen"]:
            self.player.key("Escape")
            self.note("Escape for the menu a click opened")
            before = self.shown()
        return before

    def choose_by_mouse(self, menu, item):
        before = self.menus_closed()
        self.player.click_at(self.player.title(menu))
        row = self.player.row(item)
        if row is None:
            self.fail(f"the menu {menu} did not open for {item}")
        self.player.move_to(row)
        self.player.click_at(row)
        self.note(f"menu {menu} > {item} by mouse")
        self.expect_effect(before, item, f"{item} chosen by mouse")

    # "Nä!"

    def ev_box(self):
        """Answers an open box in the next way of the round, or does something beside it that
        must leave it open."""
        rng = self.rng
        answer = rng.random() < 0.7
        other = rng.choice(NOT_ANSWERS)
        beside = self.client_xy()
        before = self.shown()
        if not before["box"]:
            self.note("no box to answer")
            return
        way = ANSWERS[self.answers % len(ANSWERS)] if answer else other
        self.answers += answer
        self.focus_page(before)
        if way == "Enter":
            self.player.key("Enter")
        elif way == "Space":
            self.player.key(" ")
        elif way == "Escape":
            self.player.key("Escape")
        elif way == "click OK":
            self.player.click_at(self.player.center("#messagebox-ok"))
        elif way == "Tab Enter":
            self.player.key("Tab")
            self.player.key("Enter")
        elif way == "click beside":
            self.player.click_at(self.beside_the_box(self.player.page_point(*beside)))
        elif way == "click the prompt":
            self.player.click_at(self.player.center("#messagebox-prompt"))
        elif way == "letter":
            self.player.key("k")
        elif way == "Alt+M":
            self.player.key("m", alt=True)
        after = self.shown(2)
        self.note(f"box {before['box']['prompt']!r}: {way}")
        if answer and after["box"] and after["box"]["opened"] != before["box"]["opened"]:
            pass  # answered, and the next box came at once
        elif (after["box"] is None) != answer:
            self.fail(f"the box {'stayed open' if answer else 'closed'} after {way}, with the "
                      f"keyboard focus on {before['focus']}")
        if after["menuOpen"]:
            self.fail(f"a menu opened behind the box after {way}")
        if answer:
            self.tally[f"boxes answered by {way}"] += 1
        else:
            self.tally["boxes kept open"] += 1

    def beside_the_box(self, point):
        """The point, kept beside the open box: one on the box (where OK may be) is mirrored across
        the box's nearer side, out into the window beside it, which is wider than the box."""
        left, top, right, bottom = self.query(
            "(() => { const r = document.getElementById('messagebox').getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom]; })()")
        x, y = self.player.inside(point)
        margin = 3  # CSS pixels clear of the box's edge
        if left - margin <= x <= right + margin and top - margin <= y <= bottom + margin:
            if x - left < right - x:
                x = left - margin - max(0, x - left)
            else:
                x = right + margin + max(0, right - x)
        return x, y

    def boxes(self):
        """Every way of answering "Nä!", at least once a round."""
        self.phase = "boxes"
        for way in ANSWERS:
            while self.tally[f"boxes answered by {way}"] == 0:
                self.settle()
                self.choose_by_mouse(GAME_MENU, PLAY_301)
                # A throw while the crosshair is over the singles asks for a double first.
                deadline = time.monotonic() + 20
                while not (now := self.shown())["box"]:
                    if time.monotonic() > deadline:
                        self.fail('twenty seconds of fresh games of 301 brought no "Nä!"')
                    if now["labels"][POINTS_LEFT] != "301":
                        # The crosshair moved on before the click came, and the dart found a
                        # double, which starts the game: a fresh one.
                        self.note(f"the game started with {now['labels'][POINTS_LEFT]} left")
                        self.choose_by_mouse(GAME_MENU, PLAY_301)
                        continue
                    aim = now["aim"]
                    if aim and 20 <= math.dist(aim, BOARD_CENTRE) <= 105:
                        point = (self.filler.uniform(0, 306), self.filler.uniform(0, 306))
                        self.player.click_at(self.player.page_point(*point))
                        self.note(f"a click at {_xy(point)} with the crosshair at {aim}")
                    else:
                        time.sleep(0.02)
                self.answers = ANSWERS.index(way)
                self.ev_box()
        self.check("after the boxes")

    # The speed bar.

    def bar_shown(self):
        if not self.player.center("#HScroll1"):
            self.settle()
            self.choose_by_mouse(SETTINGS_MENU, SPEED)

    def ev_bar_arrow(self):
        rng = self.rng
        side = rng.choice(("left", "right"))
        count = rng.choice((1, 1, 2, 5))
        point = self.player.center(f"#HScroll1 .arrow.{side}")
        if point is None:
            self.note(f"no speed bar for its {side} arrow")
            return
        for i in range(count):
            self.player.click_at(point, "left", 1 + i % 2)
        self.tally["speed bar arrows"] += count
        self.note(f"speed bar: {count} clicks on its {side} arrow")

    def bar_box(self):
        """Where the speed bar's track and thumb are shown."""
        return self.player.after_frames(
            "{ const t = document.querySelector('#HScroll1 .track');"
            "const h = document.querySelector('#HScroll1 .thumb');"
            "if (!t || t.getBoundingClientRect().width === 0) return null;"
            "const a = t.getBoundingClientRect(), b = h.getBoundingClientRect();"
            "return [a.left, a.right, b.left, b.right, a.top + a.height / 2]; }")

    def ev_bar_track(self):
        rng = self.rng
        side = rng.choice(("left", "right"))
        along = rng.random()
        box = self.bar_box()
        if box is None:
            self.note("no speed bar for its track")
            return
        left, right, thumb_left, thumb_right, y = box
        if side == "left" and thumb_left - left > 1:
            x = left + along * (thumb_left - 0.5 - left)
        elif side == "right" and right - thumb_right > 1:
            x = thumb_right + 0.5 + along * (right - thumb_right - 0.5)
        else:
            x = left + 0.5 if side == "left" else right - 0.5
        self.player.click_at((x, y))
        self.tally["speed bar track"] += 1
        self.note(f"speed bar: a click on its track, {side} of the thumb at x {x:.1f}")

    def ev_bar_drag(self):
        rng = self.rng
        end, along = rng.randrange(5), rng.random()
        off = rng.choice((0, 0, 30, -30))
        box = self.bar_box()
        if box is None:
            self.note("no speed bar for its thumb")
            return
        left, right, thumb_left, thumb_right, y = box
        x = (thumb_left + thumb_right) / 2
        target = (left - 40, left, right, right + 40, left + along * (right - left))[end]
        self.player.drag((x, y), (target, y + off), 3)
        self.tally["speed bar drags"] += 1
        self.note(f"speed bar: the thumb dragged from x {x:.1f} to {target:.1f}, {off} px off")

    def ev_bar_key(self):
        rng = self.rng
        key = rng.choice(("ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "PageUp", "PageDown",
                          "Home", "End"))
        self.query("document.getElementById('HScroll1').focus()")
        self.player.key(key)
        self.tally["speed bar keys"] += 1
        self.note(f"speed bar: {key}")

    # Screens.

    def ev_screen(self):
        rng = self.rng
        how = rng.choice(("emulated", "emulated", "window"))
        width, height = rng.randrange(320, 1700), rng.randrange(300, 1200)
        ratio = rng.choice(RATIOS)
        self.devtools.flush()
        if how == "emulated":
            self.call("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
            self.note(f"screen {width} x {height} at a device pixel ratio of {ratio}")
        else:
            self.call("Emulation.clearDeviceMetricsOverride")
            width, height = max(500, width), max(450, height)
            self.driver.set_window_size(width, height)
            self.note(f"window resized to {width} x {height}")
        self.tally["screens"] += 1
        self.player.locate()

    # The page's life cycle.

    def hide(self, how):
        self.devtools.flush()
        if how == "minimise":
            self.call("Browser.setWindowBounds", {"windowId": self.window_id,
                                                  "bounds": {"windowState": "minimized"}})
        elif how == "tab":
            self.driver.switch_to.new_window("tab")
        elif how == "freeze":
            self.call("Page.setWebLifecycleState", {"state": "frozen"})

    def show(self):
        self.devtools.flush()
        if len(self.driver.window_handles) > 1:
            for handle in self.driver.window_handles:
                if handle != self.main_handle:
                    self.driver.switch_to.window(handle)
                    self.driver.close()
            self.driver.switch_to.window(self.main_handle)
        self.call("Page.setWebLifecycleState", {"state": "active"})
        # Headless Chromium leaves a thawed page hidden until its window is shown again.
        for _ in range(5):
            if self.query("document.visibilityState") == "visible":
                return
            for state in ("minimized", "normal"):
                self.call("Browser.setWindowBounds", {"windowId": self.window_id,
                                                      "bounds": {"windowState": state}})
            time.sleep(0.05)
        self.fail("the page could not be shown again")

    def ev_away(self):
        rng = self.rng
        how = rng.choice(("minimise", "minimise", "tab", "freeze"))
        away = rng.choice((0.0, 0.05, 0.3))
        between = rng.randrange(0, 4)
        keys = [rng.choice(("Escape", "Enter", "k")) for _ in range(between)]
        clicks = [self.board_xy() for _ in range(between)]
        if self.player.origin is None:
            self.player.locate()
        self.hide(how)
        if how != "tab":
            # Clicks and keys that come while the page is away. (A page that shows no frames
            # takes no mouse moves: the browser holds them for the next frame.)
            for key, point in zip(keys, clicks):
                self.player.click_at(self.player.page_point(*point))
                self.player.key(key)
        time.sleep(away)
        self.show()
        self.tally[f"away by {how}"] += 1
        self.note(f"away by {how} for {away} s with {between} clicks and keys")

    # --- The phases ---

    def run_phase(self, name, count, weights, setup=None):
        self.phase = name
        started = time.monotonic()
        if setup:
            setup()
        kinds = list(weights)
        cumulative = list(itertools.accumulate(weights[k] for k in kinds))
        for _ in range(count):
            self.rng.choices(kinds, cum_weights=cumulative)[0]()
            self.reopen_after_a_stray_quit()
        self.check(f"after the {name} phase")
        self.still_throws()
        self.check(f"after the throw that ends the {name} phase")
        print(f"  {name}: {count} events in {time.monotonic() - started:.1f} s", flush=True)

    def ev_new_game(self):
        """A fresh 301 or 501, whose first darts bring up "Nä!" until one lands on a double."""
        game = self.rng.choice((PLAY_301, PLAY_501))
        if self.shown()["box"]:
            self.note(f"no {game} with a box open")
            return
        self.choose_by_mouse(GAME_MENU, game)

    def start_a_game(self):
        self.settle()
        self.choose_by_mouse(GAME_MENU, self.rng.choice((CLOCK, PLAY_301, PLAY_501)))

    def round(self, phases=PHASES):
        pointer = {self.ev_move: 30, self.ev_click: 40, self.ev_double_click: 12,
                   self.ev_drag: 3, self.ev_wheel: 8, self.ev_box: 8, self.ev_loose_key: 2,
                   self.ev_new_game: 1, self.ev_back_forward: 0.3}
        menus = {self.ev_menu_mouse: 30, self.ev_menu_keys: 30, self.ev_loose_key: 10,
                 self.ev_move: 12, self.ev_click: 12, self.ev_box: 10}
        speed = {self.ev_bar_arrow: 20, self.ev_bar_track: 20, self.ev_bar_drag: 14,
                 self.ev_bar_key: 12, self.ev_click: 10, self.ev_move: 10, self.ev_wheel: 3,
                 self.ev_box: 6}
        screens = {self.ev_screen: 3, self.ev_move: 30, self.ev_click: 30,
                   self.ev_double_click: 5, self.ev_box: 4, self.ev_menu_mouse: 2,
                   self.ev_back_forward: 0.3}
        away = {self.ev_away: 12, self.ev_move: 20, self.ev_click: 20, self.ev_box: 8,
                self.ev_menu_keys: 4, self.ev_bar_arrow: 2}
        mixed = {**pointer, **menus, **speed, **screens, **away}
        mixed[self.ev_screen] = 1
        mixed[self.ev_away] = 1
        for name, count, weights, *setup in (
                ("pointer", 1400, pointer, self.start_a_game),
                ("menus", 160, menus),
                ("speed", 200, speed, self.bar_shown),
                ("screens", 900, screens),
                ("away", 80, away, self.start_a_game),
                ("mixed", 1000, mixed, self.start_a_game)):
            if name in phases:
                self.run_phase(name, count, weights, *setup)


def _xy(point):
    return f"({point[0]:.2f}, {point[1]:.2f})"


def _brief(shown):
    return {k: shown.get(k) for k in ("frames", "labels", "bar", "box", "closed", "menuOpen")}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True, help="the built page (build-web/page)")
    parser.add_argument("--probe", required=True,
                        help="the native core probe (build/tests/web/probe/core_probe), which "
                        "checks the game's invariants")
    parser.add_argument("--seed", type=int, default=os.environ.get("KROKVALL_WEB_STORM_SEED"),
                        help="replays a run (default: a fresh seed, printed)")
    parser.add_argument("--rounds", type=int,
                        default=int(os.environ.get("KROKVALL_WEB_STORM_ROUNDS", "1")),
                        help="how many times the phases run (default 1, about a minute)")
    parser.add_argument("--phase", action="append", choices=(*PHASES, BOXES), dest="phases",
                        help="runs this phase alone, or with the others named so (default: "
                        "every phase, and then the boxes)")
    parser.add_argument("--screenshots", default=tempfile.gettempdir(),
                        help="where the screenshot of a failure goes")
    args = parser.parse_args()
    pages.require_page(args.page)
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 63)
    phases = args.phases or (*PHASES, BOXES)
    print(f"web storm: seed {seed}, {args.rounds} round(s) of {', '.join(phases)}", flush=True)
    started = time.monotonic()
    with static_server.serve(args.page, store=True) as (address, _):
        with chromium(width=WINDOW[0], height=WINDOW[1]) as driver:
            probe = (pages.FRAME_COUNTER + f"({PROBE.rstrip().removesuffix(';')})"
                     + f"({{ clientWidth: {CLIENT_WIDTH}, strayPixels: {pages.STRAY_PIXELS} }});")
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": probe})
            pages.open_game(driver, address)
            invariants = Invariants(args.probe)
            storm = Storm(driver, address, seed, args.screenshots, invariants)
            storm.mark_loaded()
            try:
                for number in range(args.rounds):
                    print(f" round {number + 1}", flush=True)
                    storm.round(phases)
                    if BOXES in phases:
                        storm.boxes()
            except StormFailed as failure:
                print(failure, flush=True)
                return 1
            finally:
                storm.devtools.close()
                invariants.close()
    counts = ", ".join(f"{n} {what}" for what, n in sorted(storm.tally.items()))
    print(f"web storm: passed in {time.monotonic() - started:.0f} s, {storm.index} events: "
          f"{counts}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

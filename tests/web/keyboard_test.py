#!/usr/bin/env python3
"""The game's web page played with the keyboard alone, in a headless Chromium, as page_test.py
plays it with the mouse (and with the same arguments):

    keyboard_test.py --page build-web/page --probe build/tests/web/probe/core_probe [unittest args]

Real key events go through Chromium's input pipeline, a held key too.
"""

import sys
import time


import page_test as page
from support.facts import ring_code
from page_test import (
    DOUBLE_RING, GAME_301, MENU_CLOCK, MENU_LEVEL, ROUND_THE_CLOCK, Evaluations, PageTest,
    shown, speed_shown, text_of)


# The arrow keys by the way each steers, as the DOM names them.
ARROWS = {(1, 0): "ArrowRight", (-1, 0): "ArrowLeft", (0, 1): "ArrowDown", (0, -1): "ArrowUp"}

# The interval the games are played at, in ms: the speed bar is stepped there with its keys.
INTERVAL = 10
# The ring code of a single, as the game state holds it.
SINGLE_RING = ring_code("single")
# The most throws a part of a game may take: a dart whose Space comes too late for its stretch
# misses, and is thrown again.
MOST_THROWS = 30
# The four ways the crosshair can run: it always runs diagonally.
DIAGONALS = ((1, 1), (1, -1), (-1, 1), (-1, -1))
# How many ticks before a stretch of its path on the target the crosshair is sent along it.
RUN_UP = 8
# The most ticks a Space may take to reach the game that the test can still tell a dart's place
# from (the path beyond may cross itself after bouncing).
LONGEST_LAG = 600


class WithTheKeyboard(PageTest):
    """The page played with the keyboard alone: real key events through Chromium's input
    pipeline, held keys too, the crosshair steered with the arrows and
    the darts thrown with Space. Each throw must be heard once: the polite live region takes one
    line per throw, in the words the side panel shows."""

    def setUp(self):
        super().setUp()
        self.evaluations = Evaluations(page.ARGS.probe)
        # How many ticks late each Space reached the game, after the test saw the crosshair.
        self.lags = []
        self.addCleanup(lambda: self.lags and print(
            f"\n{self.id()}: Space {min(self.lags)}-{max(self.lags)} ticks late at {INTERVAL} ms",
            file=sys.stderr))
        # Every line the live region takes, as it takes it: what a screen reader is told of.
        self.driver.execute_script(
            "window.heard = [];"
            "new MutationObserver((changes) => changes.forEach((change) =>"
            "  change.addedNodes.forEach((line) => window.heard.push(line.textContent.trim()))))"
            ".observe(document.getElementById('announcer'), {childList: true});")

    def path(self, x, y, step_x, step_y, ticks):
        """Where the crosshair runs from (x, y) for `ticks` ticks, as the core runs it: asked for
        as far as the longest lag, so that the throw after a look asks for the same run again."""
        return self.evaluations.path(x, y, step_x, step_y, max(ticks, LONGEST_LAG))[:ticks + 1]

    def heard(self):
        return self.driver.execute_script("return window.heard")

    def focused(self):
        return self.driver.execute_script("return document.activeElement.id")

    def as_told(self):
        """What the side panel shows of a throw, in the game's words: each shown frame's caption
        and text, "Utfall" first, then "Kvar" or "Träffa", then the status text; a read-out that
        shows nothing is left out."""
        parts = []
        for frame, caption in ((5, "Utfall"), (1, "Kvar"), (2, "Träffa")):
            if shown(self.driver, f"#frame-{frame}") and text_of(self.driver, f"#label-{frame}"):
                parts.append(f"{caption} {text_of(self.driver, f'#label-{frame}')}")
        if shown(self.driver, "#frame-3"):
            parts.append(text_of(self.driver, "#label-3"))
        return ", ".join(parts)

    def speed_by_keys(self, interval):
        """Shows the speed bar by its access keys, gives it the keyboard with Tab, steps it with
        the arrows (right is faster) and gives the keys back to the board with Escape."""
        self.player.key("i", alt=True)
        self.player.key("s")
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.player.key("Tab")
        self.wait(lambda: self.focused() == "HScroll1", message="the bar to have the keys")
        # The lines' ways once both run: held to two cores, a game just chosen still stood at 0
        # on one axis here, and took its way on the next tick, as if an arrow had reached it.
        self.wait(lambda: 0 not in (self.state()["stepX"], self.state()["stepY"]),
                  message="the lines to run")
        steps = (self.state()["stepX"], self.state()["stepY"])
        while speed_shown(self.driver) != interval:
            faster = speed_shown(self.driver) > interval
            expected = speed_shown(self.driver) + (-1 if faster else 1)
            self.player.key("ArrowRight" if faster else "ArrowLeft")
            self.wait(lambda: speed_shown(self.driver) == expected, message=f"{expected} ms")
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), steps,
                         "the bar kept the arrows")
        self.player.key("Escape")
        self.wait(lambda: self.focused() == "board", message="the keys back on the board")

    def stretch(self, mode, points, wanted):
        """The longest stretch of a diagonal on which every point is `wanted` (a test of the
        core's evaluation): its first point, the way it runs and its length in ticks. A dart
        thrown anywhere along it while the crosshair runs that way is the one wanted, however
        late the Space reaches the game within the stretch."""
        table = self.evaluations.table(mode, points)
        hits = {point for point, value in table.items() if wanted(value)}
        best = None
        for way in DIAGONALS:
            # From the far end back, so that each point finds the run beyond it counted.
            run = {}
            for x, y in sorted(hits, key=lambda p: -(way[0] * p[0] + way[1] * p[1])):
                run[(x, y)] = run.get((x + way[0], y + way[1]), 0) + 1
            first = max(run, key=run.get, default=None)
            if first is not None and (best is None or run[first] > best[2]):
                best = (first, way, run[first])
        if best is None:
            raise AssertionError("no point scores as wanted")
        return best

    def throw(self, mode, points, wanted, timeout=30):
        """Sends the crosshair with the arrows along the longest stretch of a diagonal that
        scores as `wanted`, and throws with Space while at least half of the stretch lies ahead:
        the Space may reach the game that many ticks late and still throw the dart wanted.

        Whatever the dart hit, it must lie on the path the crosshair was running when the test
        pressed Space; it is returned with the core's evaluation of its place, which the side
        panel must show, and with whether a message box came (answered with Enter). The throw
        is heard once, as the side panel then shows it."""
        table = self.evaluations.table(mode, points)
        first, way, length = self.stretch(mode, points, wanted)
        ahead = max(length // 2, 1)
        run_up = (first[0] - RUN_UP * way[0], first[1] - RUN_UP * way[1])
        throws, heard = int(self.throw_count() or 0), len(self.heard())
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            s = self.state()
            here, steps = (int(s["aimX"]), int(s["aimY"])), (int(s["stepX"]), int(s["stepY"]))
            coming = [p in table and wanted(table[p])
                      for p in self.path(*here, *steps, RUN_UP + 2 * length)]
            on_target = [all(coming[i:i + ahead]) for i in range(len(coming) - ahead)]
            if on_target[0]:
                before = s["dartsOnBoard"]
                self.player.key(" ")
                break
            if any(on_target):
                continue  # on its way along a stretch on the target: let it run
            # To the run-up, and from near it along the stretch.
            near = all(abs(here[axis] - run_up[axis]) <= 2 for axis in (0, 1))
            for axis in (0, 1):
                want = way[axis] if near else (1 if run_up[axis] > here[axis] else -1)
                if steps[axis] != want:
                    self.player.key(ARROWS[(want, 0) if axis == 0 else (0, want)])
        else:
            self.fail(f"could not send the crosshair along {length} ticks from {first} {way}")
        self.wait(lambda: self.throw_count() == str(throws + 1), message="the throw counted")
        self.wait(lambda: len(self.heard()) > heard, message="the throw heard")
        dart = self.state()["darts"][before]
        self.assertTrue(dart["visible"])
        at = (int(dart["left"]) + 4, int(dart["top"]) + 4)  # the marker is centred on its aim
        ran = self.path(*here, *steps, LONGEST_LAG)
        self.assertIn(at, ran, f"the dart lies on the crosshair's path from {here} {steps}")
        self.lags.append(ran.index(at))
        box = self.driver.execute_script("return document.getElementById('messagebox').open")
        if box:
            self.assertEqual(self.driver.execute_script(
                "return document.getElementById('messagebox').getAttribute('role')"),
                "alertdialog")
            self.player.key("Enter")
            self.wait(lambda: not self.driver.execute_script(
                "return document.getElementById('messagebox').open"), message="the box to go")
        self.next_frame()
        self.assertEqual(self.heard()[heard:], [self.as_told()], "heard once, as shown")
        return box, table[at]

    def collect_if_due(self):
        if shown(self.driver, "#frame-3"):
            heard = len(self.heard())
            self.player.key(" ")
            self.wait(lambda: not shown(self.driver, "#frame-3"), message="the darts collected")
            self.next_frame()
            self.assertEqual(len(self.heard()), heard, "a collection is no throw")

    def test_a_game_of_301_from_the_first_double_to_zero(self):
        self.player.key("m", alt=True)
        self.player.keys("k", "Enter")  # "&Kör 301-an"
        self.wait(lambda: text_of(self.driver, "#label-1") == "301", message="301")
        self.speed_by_keys(INTERVAL)
        left = 301
        for _ in range(MOST_THROWS):
            self.collect_if_due()
            box, value = self.throw(
                GAME_301, left, lambda v: v["ring"] == DOUBLE_RING and v["score"] > 0)
            refused = value["score"] > 0 and value["ring"] != DOUBLE_RING
            self.assertEqual(box, refused, "a single first is refused with Nä!")
            if not refused:
                left -= int(value["score"])
                self.assertEqual(text_of(self.driver, "#label-5"), str(int(value["score"])))
            self.assertEqual(int(text_of(self.driver, "#label-1")), left)
            if left < 301:
                break
        else:
            self.fail(f"no double in {MOST_THROWS} throws")
        for _ in range(MOST_THROWS):
            if left == 0:
                break
            self.collect_if_due()
            number = min(left, 20)
            box, value = self.throw(
                GAME_301, left, lambda v, n=number: v == {"ring": SINGLE_RING, "score": n})
            left -= int(value["score"])
            self.assertEqual(text_of(self.driver, "#label-5"), str(int(value["score"])))
            self.assertEqual(int(text_of(self.driver, "#label-1")), left,
                             "a throw takes off what it scored")
            self.assertEqual(box, left == 0 and value["ring"] != DOUBLE_RING,
                             "the finish off a double is told")
        else:
            self.fail(f"{left} still left after {MOST_THROWS} more throws")
        self.screenshot("keyboard-301.png")
        throws = self.throw_count()
        self.player.key(" ")  # the game is over: nothing is thrown
        self.next_frame()
        self.assertEqual(self.throw_count(), throws)

    def test_round_the_clock_from_1_to_20(self):
        self.player.key("m", alt=True)
        self.player.key("Enter")  # the menu opens on its first item, 'Kör "klockan"'
        self.wait(lambda: text_of(self.driver, "#label-2") == "1", message="round the clock")
        self.speed_by_keys(INTERVAL)
        number = 1
        for _ in range(3 * MOST_THROWS):
            self.collect_if_due()
            box, value = self.throw(ROUND_THE_CLOCK, 301,
                                    lambda v, n=number: v == {"ring": SINGLE_RING, "score": n})
            self.assertFalse(box)
            hit = value["score"] == number
            self.assertEqual(text_of(self.driver, "#label-5"), str(int(value["score"])))
            if hit and number == 20:
                break  # at 20 the game stays at 20
            if hit:
                number += 1
            self.assertEqual(text_of(self.driver, "#label-2"), str(number))
        else:
            self.fail(f"still at {number} after {3 * MOST_THROWS} throws")
        self.assertEqual(text_of(self.driver, "#label-2"), "20")

    def test_a_held_space_throws_once_and_no_key_scrolls_the_page(self):
        # Whether the browser may still act on each key after the page has had it: a key whose
        # default is prevented scrolls nothing.
        self.driver.execute_script(
            "window.scrolling = [];"
            "addEventListener('keydown', (e) => {"
            "  if (!e.defaultPrevented) scrolling.push(e.key);"
            "})")
        self.player.choose(*MENU_CLOCK)
        self.wait(lambda: text_of(self.driver, "#label-2") == "1", message="round the clock")
        self.assertEqual(self.focused(), "board")
        self.player.hold(" ", 5)
        self.wait(lambda: self.throw_count() == "1", message="the throw")
        time.sleep(0.2)
        self.next_frame()
        self.assertEqual(self.throw_count(), "1", "held, Space throws once")
        self.assertEqual(len(self.heard()), 1)
        self.player.keys("ArrowDown", "ArrowUp", "ArrowRight", "ArrowLeft", " ")
        self.next_frame()
        self.assertEqual(self.driver.execute_script("return scrolling"), [])
        self.assertEqual(self.driver.execute_script("return scrollY"), 0)
        self.assertEqual(self.throw_count(), "2")
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (-1, -1))

    def test_an_open_menu_and_the_focused_speed_bar_keep_the_arrows(self):
        self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.player.keys("ArrowRight", "ArrowDown")
        self.next_frame()
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (1, 1))

        # A menu opened by its access key keeps every key, Tab too, and its first item has the
        # focus; Escape closes it.
        self.player.key("m", alt=True)
        self.wait(lambda: shown(self.driver, "#menubar .menu-title.open"), message="the menu")
        self.player.key("Tab")
        self.next_frame()
        self.assertEqual(self.focused(), "menu-0-0")
        self.assertTrue(shown(self.driver, "#menubar .menu-title.open"), "Tab closed the menu")
        self.player.keys("ArrowUp", "ArrowLeft", " ")
        self.next_frame()
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (1, 1))
        self.assertEqual(self.state()["dartsOnBoard"], 0)
        self.player.key("Escape")
        self.wait(lambda: not shown(self.driver, "#menubar .menu-title.open"),
                  message="the menu to close")
        self.assertEqual(self.focused(), "board")

        # Tab gives the speed bar the keyboard, and Tab gives it back; so does Escape.
        for back in ("Tab", "Escape"):
            with self.subTest(back=back):
                self.player.key("Tab")
                self.wait(lambda: self.focused() == "HScroll1", message="the bar's focus")
                value = speed_shown(self.driver)
                self.player.key("ArrowLeft")
                self.wait(lambda: speed_shown(self.driver) == value + 1, message="slower")
                self.assertEqual(self.state()["stepX"], 1, "the bar kept the arrow")
                # Up and down as the desktop's bar takes them: up slower, down faster.
                self.player.key("ArrowUp")
                self.wait(lambda: speed_shown(self.driver) == value + 2, message="up: slower")
                self.player.key("ArrowDown")
                self.wait(lambda: speed_shown(self.driver) == value + 1, message="down: faster")
                self.assertEqual(self.state()["stepY"], 1, "the bar kept the arrows")
                self.player.key(back)
                self.wait(lambda: self.focused() == "board", message="the board's focus")
                self.player.key("ArrowLeft")
                self.wait(lambda: self.state()["stepX"] == -1, message="the arrow steering")
                self.player.key("ArrowRight")
                self.wait(lambda: self.state()["stepX"] == 1, message="the arrow steering")
                self.assertEqual(speed_shown(self.driver), value + 1)

    def test_a_menu_opened_by_the_mouse_takes_the_keys_from_the_focused_speed_bar(self):
        # The mouse opens a menu and leaves the keyboard where it was, here with the speed bar:
        # the open menu has every key all the same, as the desktop's does, and the bar none. The
        # menu takes the keys it answers; the others do nothing while it is open.
        self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.player.key("Tab")
        self.wait(lambda: self.focused() == "HScroll1", message="the bar's focus")
        value = speed_shown(self.driver)
        open_menu = "#menubar .menu-title.open"
        # Each key with the menu it leaves open: the arrows step to the next menu and back, or
        # into the menu's items.
        for key, menu in (("ArrowLeft", "Hjälp"), ("ArrowRight", "Inställningar"),
                          ("ArrowDown", "Meny"), ("ArrowUp", "Meny"), ("Home", "Meny"),
                          ("End", "Meny"), ("PageDown", "Meny")):
            with self.subTest(key=key):
                self.player.click_at(self.player.title("Meny"))
                self.wait(lambda: shown(self.driver, open_menu), message="the menu")
                self.assertEqual(self.focused(), "HScroll1", "the mouse moved the keyboard")
                self.player.key(key)
                self.next_frame()
                self.assertEqual(self.driver.execute_script(
                    f"return document.querySelector({open_menu!r}).dataset.menu"), menu)
                self.assertEqual(speed_shown(self.driver), value, f"{key} moved the bar")
                self.player.key("Escape")
                self.wait(lambda: not shown(self.driver, open_menu), message="the menu to close")
                self.assertEqual(self.focused(), "HScroll1", "the keyboard went back to the bar")
        self.player.key("ArrowLeft")
        self.wait(lambda: speed_shown(self.driver) == value + 1, message="the bar slower")


if __name__ == "__main__":
    page.main()

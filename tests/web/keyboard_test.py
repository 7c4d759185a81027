#!/usr/bin/env python3
"""The game's web page played with the keyboard alone, in a headless Chromium, as page_test.py
plays it with the mouse (and with the same arguments):

    keyboard_test.py --page build-web/page --probe build/tests/web/probe/core_probe [unittest args]

Real key events go through WebDriver's actions, and a held key through Chromium's input pipeline.
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import page_test as page  # noqa: E402
from page_test import (  # noqa: E402
    DOUBLE_RING, GAME_301, MENU_CLOCK, MENU_LEVEL, ROUND_THE_CLOCK, Evaluations, PageTest,
    shown, speed_shown, text_of)
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


# The keys as the keyboard names them to WebDriver.
ARROWS = {(1, 0): Keys.ARROW_RIGHT, (-1, 0): Keys.ARROW_LEFT, (0, 1): Keys.ARROW_DOWN,
          (0, -1): Keys.ARROW_UP}


class WithTheKeyboard(PageTest):
    """The page played with the keyboard alone: real key events through WebDriver's actions (and
    through Chromium's input pipeline for a held key), the crosshair steered with the arrows and
    the darts thrown with Space. Each throw must be heard once: the polite live region's text
    changes once per throw, to what the side panel shows."""

    def setUp(self):
        super().setUp()
        self.evaluations = Evaluations(page.ARGS.probe)
        # Every text the live region takes, as it takes it.
        self.driver.execute_script(
            "window.heard = [];"
            "new MutationObserver(() => window.heard.push("
            "  document.getElementById('announcer').textContent.trim()))"
            ".observe(document.getElementById('announcer'),"
            "  {childList: true, characterData: true, subtree: true});")

    def press(self, *keys, alt=False):
        actions = ActionChains(self.driver)
        for key in keys:
            if alt:
                actions.key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT)
            else:
                actions.send_keys(key)
        actions.perform()

    def heard(self):
        return self.driver.execute_script("return window.heard")

    def focused(self):
        return self.driver.execute_script("return document.activeElement.id")

    def as_told(self):
        """What the side panel shows of a throw, in the game's words: each shown frame's caption
        and text, "Utfall" first, then "Kvar" or "Träffa", then the status text."""
        parts = []
        for frame, caption in ((5, "Utfall"), (1, "Kvar"), (2, "Träffa")):
            if shown(self.driver, f"#frame-{frame}"):
                parts.append(f"{caption} {text_of(self.driver, f'#label-{frame}')}".strip())
        if shown(self.driver, "#frame-3"):
            parts.append(text_of(self.driver, "#label-3"))
        return ", ".join(parts)

    def speed_up(self, interval):
        """Shows the speed bar by its access keys, gives it the keyboard with Tab, steps it with
        the right arrow and gives the keys back to the board with Escape."""
        self.press("i", alt=True)
        self.press("s")
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.press(Keys.TAB)
        self.wait(lambda: self.focused() == "HScroll1", message="the bar to have the keys")
        steps = (self.state()["stepX"], self.state()["stepY"])
        while speed_shown(self.driver) > interval:
            expected = speed_shown(self.driver) - 1
            self.press(Keys.ARROW_RIGHT)
            self.wait(lambda: speed_shown(self.driver) == expected, message=f"{expected} ms")
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), steps,
                         "the bar kept the arrows")
        self.press(Keys.ESCAPE)
        self.wait(lambda: self.focused() == "board", message="the keys back on the board")

    def target(self, mode, points, score, ring):
        """An aim point that scores `score` in `ring` well inside it: every point within two
        pixels scores the same, so a dart thrown a tick late still does."""
        for radius in (95, 120, 60, 105, 85):
            for degree in range(0, 360, 3):
                x = round(150 + radius * math.cos(math.radians(degree)))
                y = round(150 - radius * math.sin(math.radians(degree)))
                if self.scores(mode, points, x, y, score, ring, slack=2):
                    return x, y
        raise AssertionError(f"no point scores {score} in ring {ring}")

    def scores(self, mode, points, x, y, score, ring, slack):
        try:
            return all(self.evaluations.at(mode, points, x + dx, y + dy) == {"ring": ring,
                                                                               "score": score}
                       for dx in range(-slack, slack + 1) for dy in range(-slack, slack + 1))
        except KeyError:  # off the range of the aim points
            return False

    def throw(self, mode, points, score, ring, timeout=20):
        """Steers with the arrows until the crosshair is on a point scoring `score`, throws with
        Space, and checks that the throw is heard once as the side panel then shows it."""
        target = self.target(mode, points, score, ring)
        throws, heard = int(self.throw_count() or 0), len(self.heard())
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            s = self.state()
            x, y = s["aimX"], s["aimY"]
            if self.scores(mode, points, int(x), int(y), score, ring, slack=1):
                self.press(Keys.SPACE)
                break
            for axis, (aim, step) in enumerate(((x, s["stepX"]), (y, s["stepY"]))):
                want = 1 if target[axis] > aim else -1
                if step != want:
                    self.press(ARROWS[(want, 0) if axis == 0 else (0, want)])
        else:
            self.fail(f"could not aim at {target}")
        self.wait(lambda: self.throw_count() == str(throws + 1), message="the throw counted")
        self.wait(lambda: len(self.heard()) > heard, message="the throw heard")
        box = self.driver.execute_script("return document.getElementById('messagebox').open")
        if box:
            self.assertEqual(self.driver.execute_script(
                "return document.getElementById('messagebox').getAttribute('role')"),
                "alertdialog")
            self.press(Keys.ENTER)
            self.wait(lambda: not self.driver.execute_script(
                "return document.getElementById('messagebox').open"), message="the box to go")
        self.next_frame()
        self.assertEqual(self.heard()[heard:], [self.as_told()], "heard once, as shown")
        return box

    def collect_if_due(self):
        if shown(self.driver, "#frame-3"):
            heard = len(self.heard())
            self.press(Keys.SPACE)
            self.wait(lambda: not shown(self.driver, "#frame-3"), message="the darts collected")
            self.next_frame()
            self.assertEqual(len(self.heard()), heard, "a collection is no throw")

    def test_a_game_of_301_from_the_first_double_to_zero(self):
        self.press("m", alt=True)
        self.press("k", Keys.ENTER)  # "&Kör 301-an"
        self.wait(lambda: text_of(self.driver, "#label-1") == "301", message="301")
        self.speed_up(10)
        left = 301
        while left == 301:
            self.collect_if_due()
            self.throw(GAME_301, left, 40, DOUBLE_RING)  # double 20
            left = int(text_of(self.driver, "#label-1"))
        while left > 0:
            self.collect_if_due()
            box = self.throw(GAME_301, left, min(left, 20), 1)
            self.assertEqual(int(text_of(self.driver, "#label-1")), left - min(left, 20))
            left = int(text_of(self.driver, "#label-1"))
            self.assertEqual(box, left == 0, "the finish off a double is told")
        self.screenshot("keyboard-301.png")
        throws = self.throw_count()
        self.press(Keys.SPACE)  # the game is over: nothing is thrown
        self.next_frame()
        self.assertEqual(self.throw_count(), throws)

    def test_round_the_clock_from_1_to_20(self):
        self.press("m", alt=True)
        self.press(Keys.ENTER)  # the menu opens on its first item, 'Kör "klockan"'
        self.wait(lambda: text_of(self.driver, "#label-2") == "1", message="round the clock")
        self.speed_up(10)
        for number in range(1, 21):
            self.collect_if_due()
            self.throw(ROUND_THE_CLOCK, 301, number, 1)
            self.assertEqual(text_of(self.driver, "#label-2"), str(min(number + 1, 20)))

    def test_a_held_space_throws_once_and_no_key_scrolls_the_page(self):
        # Whether the browser may still act on each key after the page has had it: a key whose
        # default is prevented scrolls nothing.
        self.driver.execute_script(
            "window.scrolling = [];"
            "addEventListener('keydown', (e) => { if (!e.defaultPrevented) scrolling.push(e.key) })")
        self.player.choose(*MENU_CLOCK)
        self.wait(lambda: text_of(self.driver, "#label-2") == "1", message="round the clock")
        self.assertEqual(self.focused(), "board")
        space = {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "text": " ",
                                                               **space})
        for _ in range(5):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": "keyDown", "text": " ", "autoRepeat": True, **space})
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", **space})
        self.wait(lambda: self.throw_count() == "1", message="the throw")
        time.sleep(0.2)
        self.next_frame()
        self.assertEqual(self.throw_count(), "1", "held, Space throws once")
        self.assertEqual(len(self.heard()), 1)
        for key in (Keys.ARROW_DOWN, Keys.ARROW_UP, Keys.ARROW_RIGHT, Keys.ARROW_LEFT,
                    Keys.SPACE):
            self.press(key)
        self.next_frame()
        self.assertEqual(self.driver.execute_script("return scrolling"), [])
        self.assertEqual(self.driver.execute_script("return scrollY"), 0)
        self.assertEqual(self.throw_count(), "2")
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (-1, -1))

    def test_an_open_menu_and_the_focused_speed_bar_keep_the_arrows(self):
        self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.press(Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
        self.next_frame()
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (1, 1))

        # A menu opened by its access key keeps every key; Escape closes it.
        self.press("m", alt=True)
        self.wait(lambda: shown(self.driver, "#menubar .menu-title.open"), message="the menu")
        self.press(Keys.ARROW_UP, Keys.ARROW_LEFT, Keys.SPACE)
        self.next_frame()
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (1, 1))
        self.assertEqual(self.state()["dartsOnBoard"], 0)
        self.press(Keys.ESCAPE)
        self.wait(lambda: not shown(self.driver, "#menubar .menu-title.open"),
                  message="the menu to close")

        # Tab gives the speed bar the keyboard, and Tab gives it back; so does Escape.
        for back in (Keys.TAB, Keys.ESCAPE):
            with self.subTest(back=back):
                self.press(Keys.TAB)
                self.wait(lambda: self.focused() == "HScroll1", message="the bar's focus")
                value = speed_shown(self.driver)
                self.press(Keys.ARROW_LEFT)
                self.wait(lambda: speed_shown(self.driver) == value + 1, message="slower")
                self.assertEqual(self.state()["stepX"], 1, "the bar kept the arrow")
                self.press(back)
                self.wait(lambda: self.focused() == "board", message="the board's focus")
                self.press(Keys.ARROW_LEFT)
                self.wait(lambda: self.state()["stepX"] == -1, message="the arrow steering")
                self.press(Keys.ARROW_RIGHT)
                self.wait(lambda: self.state()["stepX"] == 1, message="the arrow steering")
                self.assertEqual(speed_shown(self.driver), value + 1)


if __name__ == "__main__":
    page.main()

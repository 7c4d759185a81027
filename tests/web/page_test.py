#!/usr/bin/env python3
"""The game's web page as a player meets it: served on a local port, opened in a headless
Chromium and played with real mouse, keyboard and touch events.

    page_test.py --page build-web/page --probe build/tests/web/probe/core_probe
                 [--qt-grab build/tests/web/qt_grab] [--screenshots DIR] [unittest args]

The read-outs are checked against the native core's own evaluation of each aim point (the probe),
and the board against the Qt window's grab of it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest


from support import pages, png, static_server, waiting
from support.chromium import chromium
from support.facts import client_size, menu_caption, mode, ring_code, speed_limits
from support.pages import shown, text_of  # noqa: F401 - the other page tests read them here
from support.player import Player

ARGS = None

CLIENT_WIDTH, CLIENT_HEIGHT = client_size()
DOUBLE_RING = ring_code("double")  # ring codes as the game state holds them
GAME_301 = mode("game301")
ROUND_THE_CLOCK = mode("roundTheClock")
SLOWEST, FASTEST = speed_limits()  # ms between ticks at the speed bar's left and right end
# What the speed bar must show at its ends.
LEFT_END_MS = 50
RIGHT_END_MS = 1

MENU_301 = ("Meny", "Kör 301-an")
MENU_CLOCK = ("Meny", 'Kör "klockan"')
MENU_LEVEL = ("Inställningar", "SpelNivå")
MENU_HELP = ("Hjälp", "Hur gör man...?")


class Evaluations:
    """The native core's evaluation of every whole aim point, by game and points left."""

    def __init__(self, probe):
        self.probe = probe
        self.cache = {}

    def at(self, mode, points, x, y):
        return self.table(mode, points)[(int(x), int(y))]

    def path(self, x, y, step_x, step_y, ticks):
        """Where the crosshair runs from (x, y) with these steps, tick by tick, while nothing turns
        it, as the core's own ticks run it (the probe's path): the first point is where it is
        now."""
        key = ("path", x, y, step_x, step_y, ticks)
        if key not in self.cache:
            out = subprocess.run([self.probe, "path", str(x), str(y), str(step_x), str(step_y),
                                  str(ticks)], check=True, capture_output=True, text=True).stdout
            self.cache[key] = [tuple(int(float(n)) for n in line.split())
                               for line in out.splitlines()]
        return self.cache[key]

    def table(self, mode, points):
        """Every aim point's evaluation: (x, y) -> {"ring": ring code, "score": points}."""
        key = (mode, points)
        if key not in self.cache:
            out = subprocess.run([self.probe, "aim-dump", str(mode), str(points)], check=True,
                                 capture_output=True, text=True).stdout
            table = {}
            for line in out.splitlines():
                f = line.split()
                table[(int(f[0]), int(f[1]))] = {"ring": float(f[5]), "score": float(f[11])}
            self.cache[key] = table
        return self.cache[key]


def speed_shown(driver):
    """The speed bar's value as the page shows it (its accessible value)."""
    return driver.execute_script(
        "const e = document.getElementById('HScroll1');"
        "return e ? Number(e.getAttribute('aria-valuenow')) : null;")


def client_box(driver, selector):
    """The element's place in CSS pixels of the client area."""
    return driver.execute_script(
        "const c = document.getElementById('board').getBoundingClientRect();"
        "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
        "return [r.left - c.left, r.top - c.top, r.width, r.height];", selector)


class PageTest(unittest.TestCase):
    scale = 1.0
    touch = False

    @classmethod
    def setUpClass(cls):
        cls._stack = []
        server = static_server.serve(ARGS.page)
        cls.address, cls.requests = server.__enter__()
        cls._stack.append(server)
        chrome = chromium(width=800, height=600, scale=cls.scale, touch=cls.touch)
        cls.driver = chrome.__enter__()
        cls._stack.append(chrome)

    @classmethod
    def tearDownClass(cls):
        for context in reversed(cls._stack):
            context.__exit__(None, None, None)

    def setUp(self):
        pages.open_game(self.driver, self.address)
        self.player = Player(self.driver)

    def state(self):
        return pages.state(self.driver)

    def wait(self, condition, timeout=5, message="condition"):
        return waiting.wait_for(condition, message, timeout, interval=0.01)

    def next_frame(self):
        """Waits until the page has shown a frame of the game's after the last input."""
        self.player.frames()

    def set_speed(self, interval):
        """Shows the speed bar and puts it at one end with the keyboard."""
        if not shown(self.driver, "#HScroll1"):
            self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.driver.execute_script("document.getElementById('HScroll1').focus()")
        self.player.key("Home" if interval == SLOWEST else "End")
        self.wait(lambda: speed_shown(self.driver) == interval, message=f"interval {interval}")
        self.assertEqual(self.state()["interval"], interval)

    def throw_count(self):
        return text_of(self.driver, "#label-4")

    def screenshot(self, name):
        if ARGS.screenshots:
            self.player.screenshot(os.path.join(ARGS.screenshots, name))


class ThePageLoads(PageTest):
    def test_loads_its_own_files_only_and_logs_no_errors(self):
        time.sleep(0.3)
        self.assertEqual(pages.console_errors(self.driver), [])
        own = self.address.rstrip("/")
        outside = [u for u in pages.requested_urls(self.driver)
                   if u.split(":")[0] in ("http", "https", "ws", "wss", "ftp")
                   and not u.startswith(own)]
        self.assertEqual(outside, [])
        self.assertEqual(self.driver.title, "Krokvall av Lindeborr")
        # No cookies and no storage.
        self.assertEqual(self.driver.get_cookies(), [])
        self.assertEqual(self.driver.execute_script(
            "return localStorage.length + sessionStorage.length"), 0)

    def test_shows_the_client_area_centred_below_the_menu_bar(self):
        left, top, width, height = self.driver.execute_script(
            "const r = document.getElementById('board').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];")
        self.assertEqual((width, height), (CLIENT_WIDTH, CLIENT_HEIGHT))
        view_width, view_height = self.driver.execute_script(
            "return [innerWidth, innerHeight]")
        bar = client_box(self.driver, "#menubar")
        self.assertEqual(bar[1] + bar[3], 0, "the menu bar lies right above the client area")
        self.assertAlmostEqual(left + width / 2, view_width / 2, delta=1)
        self.assertAlmostEqual((top + bar[1]) + (height - bar[1]) / 2, view_height / 2, delta=1)

    def test_menus_carry_the_games_items_and_access_keys(self):
        menus = self.driver.execute_script("""
            return [...document.querySelectorAll('#menubar .menu-title')].map(t => ({
              title: t.querySelector('.menu-caption').textContent,
              key: t.querySelector('.menu-caption .access').textContent,
              items: [...t.querySelectorAll('.menu-popup > *')].map(i =>
                i.classList.contains('menu-separator') ? '-' :
                [i.querySelector('.text').textContent,
                 (i.querySelector('.access') || {textContent: ''}).textContent,
                 i.getAttribute('aria-checked')])
            }));""")
        # Only the items that show or hide something are check boxes, and tell whether checked.
        self.assertEqual(menus, [
            {"title": "Meny", "key": "M", "items": [
                ['Kör "klockan"', "", None], ["Kör 301-an", "K", None],
                ["Kör 501-an", "K", None], "-", ["Avsluta", "A", None]]},
            {"title": "Inställningar", "key": "I", "items": [["SpelNivå", "S", "false"]]},
            {"title": "Hjälp", "key": "H", "items": [["Hur gör man...?", "H", "false"]]},
        ])

    def test_at_start_no_frame_is_shown_and_the_timer_is_off(self):
        for index in range(6):
            self.assertFalse(shown(self.driver, f"#frame-{index}"), f"Frame({index})")
        self.assertFalse(shown(self.driver, "#HScroll1"))
        state = self.state()
        self.assertFalse(state["enabled"])
        self.assertEqual((state["aimX"], state["aimY"]), (-1, -1))


class TheSidePanelAndHelp(PageTest):
    def test_frames_and_read_outs_lie_where_the_window_has_them(self):
        self.player.choose(*MENU_301)
        self.wait(lambda: shown(self.driver, "#frame-1"), message="Kvar")
        self.assertEqual(client_box(self.driver, "#frame-1"), [337, 8, 65, 50])
        self.assertEqual(text_of(self.driver, "#frame-1 .caption"), "Kvar")
        self.assertEqual(text_of(self.driver, "#label-1"), "301")
        self.assertEqual(client_box(self.driver, "#label-1")[:2], [337 + 4, 8 + 17])
        self.assertFalse(shown(self.driver, "#frame-2"))
        # Round the clock shows "Träffa" in its place instead.
        self.player.choose(*MENU_CLOCK)
        self.wait(lambda: shown(self.driver, "#frame-2"), message="Träffa")
        self.assertFalse(shown(self.driver, "#frame-1"))
        self.assertEqual(client_box(self.driver, "#frame-2"), [338, 9, 65, 50])
        self.assertEqual(text_of(self.driver, "#label-2"), "1")

    def test_the_help_item_shows_and_hides_the_help_panel_by_its_access_keys(self):
        self.player.key("h", alt=True)
        self.wait(lambda: shown(self.driver, "#menubar .menu-title.open"), message="the menu")
        self.player.key("h")
        self.wait(lambda: shown(self.driver, "#frame-0"), message="the help panel")
        self.assertEqual(client_box(self.driver, "#frame-0"), [37, 9, 349, 285])
        texts = self.driver.execute_script(
            "return [...document.querySelectorAll('#frame-0 .label')].map(l => "
            "[l.textContent, l.getBoundingClientRect().top - "
            "document.getElementById('frame-0').getBoundingClientRect().top])")
        self.assertEqual(texts, [
            ['Om man hittar av den yttre "ringen"', 31], ["så ger detta två gånger siffran.", 64],
            ['Detta kallas för en "dubbel".', 102], ["Man både börjar och", 136],
            ['går ut på en "dubbel".', 167], ["Den inre ringen ger", 203],
            ["tre gånger siffran.", 241]])
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector('[data-id=\"mnuHur\"]').getAttribute('aria-checked')"),
            "true")
        self.screenshot("help.png")
        # A click on the panel throws nothing; choosing the item again hides it.
        self.player.choose(*MENU_HELP)
        self.wait(lambda: not shown(self.driver, "#frame-0"), message="the panel to go")

    def test_a_shared_access_key_steps_between_its_items_and_enter_chooses(self):
        self.player.key("m", alt=True)
        self.wait(lambda: shown(self.driver, "#menubar .menu-title.open"), message="the menu")
        self.player.key("k")  # "&Kör 301-an"
        self.player.key("k")  # "&Kör 501-an"
        self.next_frame()
        self.assertFalse(shown(self.driver, "#frame-1"), "K alone chooses neither")
        self.player.key("Enter")
        self.wait(lambda: text_of(self.driver, "#label-1") == "501", message="501")
        self.assertTrue(shown(self.driver, "#frame-1"))

    def test_a_menu_opened_by_its_keys_under_a_pointer_at_rest_does_what_the_keys_say(self):
        # Where the pointer rests when Alt+M opens the menu, the keys after it, typed at once or
        # once the menu shows, and what they choose: the row under the pointer takes no
        # highlight from a pointer that has not moved.
        k = "k"
        cases = [
            ("Avsluta", [k, "Enter"], False, "301"),
            ("Avsluta", [k, "Enter"], True, "301"),
            ("Kör 501-an", ["Enter"], True, "klockan"),
            ("Kör 301-an", [k, k, "Enter"], True, "501"),
        ]
        for rest, keys, pause, chosen in cases:
            with self.subTest(rest=rest, pause=pause, chosen=chosen):
                pages.open_game(self.driver, self.address)
                self.player.move_to(self.row_center("Meny", rest))
                self.next_frame()
                self.player.key("m", alt=True)
                if pause:
                    self.next_frame()
                for key in keys:
                    self.player.key(key)
                self.next_frame()
                self.assertFalse(self.driver.execute_script("return window.krokvall.closed"),
                                 "the game ended")
                self.assert_chosen(chosen)

    def test_a_row_the_pointer_moves_over_takes_the_highlight(self):
        self.player.key("m", alt=True)
        self.next_frame()
        x, y = self.row_center("Meny", "Kör 501-an", open_it=False)
        self.player.move_to((x - 10, y))
        self.player.move_to((x, y))
        self.next_frame()
        self.player.key("Enter")
        self.next_frame()
        self.assert_chosen("501")

    def row_center(self, menu, row, open_it=True):
        """Where a menu's row lies when the menu is open; the menu is left as it was."""
        title = self.player.title(menu)
        if open_it:
            self.player.click_at(title)
        center = self.player.row(row)
        if open_it:
            self.player.key("Escape")
            self.next_frame()
        return center

    def assert_chosen(self, chosen):
        if chosen == "klockan":
            self.assertTrue(shown(self.driver, "#frame-2"), '"Träffa" for round the clock')
            self.assertEqual(text_of(self.driver, "#label-2"), "1")
        else:
            self.assertTrue(shown(self.driver, "#frame-1"), '"Kvar"')
            self.assertEqual(text_of(self.driver, "#label-1"), chosen)

    def test_quitting_ends_the_game_and_says_so(self):
        self.player.choose(*MENU_301)
        self.player.choose("Meny", "Avsluta")
        self.wait(lambda: shown(self.driver, "#notice"), message="the notice")
        self.assertIn("avslutat", text_of(self.driver, "#notice"))
        self.assertFalse(shown(self.driver, "#window"))
        frames = self.driver.execute_script("return window.krokvall.frames")
        time.sleep(0.3)
        self.assertEqual(self.driver.execute_script("return window.krokvall.frames"), frames,
                         "nothing runs once the game has ended")

    def test_a_click_on_a_board_number_or_a_read_out_throws_nothing(self):
        self.player.choose(*MENU_301)
        self.wait(lambda: self.state()["ticks"] > 0, message="ticks")
        numbers = [e for e in self.driver.execute_script("return window.krokvall.board()")
                   if e["kind"] == "label"]
        self.assertEqual(len(numbers), 20)
        for number in numbers[:5]:
            self.player.click(number["left"] + number["width"] / 2,
                              number["top"] + number["height"] / 2)
        self.player.click(337 + 30, 8 + 30)  # on "Kvar"
        self.player.click(200, 230, button="right")
        self.next_frame()
        self.assertEqual(self.state()["dartsOnBoard"], 0)
        self.assertFalse(shown(self.driver, "#frame-4"))
        # A click on the board between them does throw.
        self.player.click(200, 230)
        self.wait(lambda: self.throw_count() == "1", message="one throw")


class TheMouseButtons(PageTest):
    def test_a_press_and_a_release_are_read_as_the_desktop_reads_them(self):
        board, elsewhere, on_to_hit = (150, 150), (60, 200), (338 + 30, 9 + 30)
        click = [("press", board, 1), ("release", board, 1)]
        double = click + [("press", board, 2), ("release", board, 2)]
        cases = [
            ("a press and a release far apart are a click",
             [("press", board, 1), ("release", elsewhere, 1)], 1),
            ("a release over a frame is a click the frame keeps",
             [("press", board, 1), ("release", on_to_hit, 1)], 0),
            ("a press over a frame is no click", [("press", on_to_hit, 1), ("release", board, 1)],
             0),
            ("the right button throws nothing", [("press", board, 1, "right"),
                                                 ("release", board, 1, "right")], 0),
            ("a double click is two throws", double, 2),
            ("a double click is thrown at its second press",
             click + [("press", board, 2), ("release", on_to_hit, 2)], 2),
            ("a third quick press is a click of its own",
             double + [("press", board, 3), ("release", board, 3)], 3),
        ]
        for name, events, throws in cases:
            with self.subTest(name):
                self.player.choose(*MENU_CLOCK)
                self.wait(lambda: shown(self.driver, "#frame-2"), message="Träffa")
                self.next_frame()
                self.assertEqual(self.state()["dartsOnBoard"], 0)
                for kind, place, count, *button in events:
                    send = self.player.press if kind == "press" else self.player.release
                    send(self.player.page_point(*place), *button, count=count)
                self.next_frame()
                self.assertEqual(self.state()["dartsOnBoard"], throws)


class AGame(PageTest):
    def setUp(self):
        super().setUp()
        self.evaluations = Evaluations(ARGS.probe)

    def steer_and_throw(self, target, accept, points, mode, timeout=20):
        """Steers the crosshair towards `target` with mouse moves over the board and clicks once
        the aim point is acceptable. Returns (aim point of the dart, its evaluation)."""
        self.evaluations.at(mode, points, 0, 0)  # read the table before the clock matters
        mouse = [200.0, 200.0]
        self.player.move(*mouse)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            s = self.state()
            x, y = s["aimX"], s["aimY"]
            if accept(x, y):
                before = s["dartsOnBoard"]
                self.player.click(*mouse)
                after = self.wait(lambda: self.state(), message="state")
                dart = after["darts"][before]
                if not dart["visible"]:
                    continue
                at = (dart["left"] + 4, dart["top"] + 4)
                # The marker lies where the crosshair was when the click came.
                self.assertLessEqual(abs(at[0] - x) + abs(at[1] - y), 8, (at, x, y))
                return at, self.evaluations.at(mode, points, *at)
            for axis, step_key, aim in ((0, "stepX", x), (1, "stepY", y)):
                want = 1 if target[axis] > aim else -1
                if s[step_key] != want:
                    # The last move decides the direction; stay inside a box on the board.
                    if not 170 <= mouse[axis] + 3 * want <= 230:
                        mouse[axis] -= 20 * want
                        self.player.move(*mouse)
                    mouse[axis] += 3 * want
                    self.player.move(*mouse)
            time.sleep(0.005)
        self.fail(f"could not aim at {target}")

    def test_a_game_of_301_starts_on_a_double_and_counts_down(self):
        self.player.choose(*MENU_301)
        self.set_speed(SLOWEST)

        # A single first: refused with "Nä!", and the crosshair goes on behind the box.
        at, value = self.steer_and_throw(
            (150, 60), lambda x, y: 80 <= ((x - 150) ** 2 + (y - 150) ** 2) ** 0.5 <= 110
            and self.evaluations.at(GAME_301, 301, x, y)["score"] > 0, 301, GAME_301)
        self.assertNotEqual(value["ring"], DOUBLE_RING)
        if value["score"] > 0:
            self.wait(lambda: self.driver.execute_script(
                "return document.getElementById('messagebox').open"), message="Nä!")
            self.assertEqual(text_of(self.driver, "#messagebox-title"), "Nä!")
            self.assertEqual(text_of(self.driver, "#messagebox-prompt"), "Börja med\nen 'dubbel'")
            self.screenshot("na.png")
            aim = (self.state()["aimX"], self.state()["aimY"])
            self.wait(lambda: (self.state()["aimX"], self.state()["aimY"]) != aim,
                      message="the crosshair to move behind the box")
            # The box keeps clicks away from the window; Enter answers it.
            self.player.click(200, 200)
            self.player.key("Enter")
            self.wait(lambda: not self.driver.execute_script(
                "return document.getElementById('messagebox').open"), message="the box to go")
            self.assertEqual(self.state()["dartsOnBoard"], 1)
            self.assertEqual(text_of(self.driver, "#label-1"), "301")

        # A double starts the game.
        left = 301
        at, value = self.steer_and_throw(
            (150, 30), lambda x, y: 117 <= ((x - 150) ** 2 + (y - 150) ** 2) ** 0.5 <= 123
            and self.evaluations.at(GAME_301, 301, x, y)["ring"] == DOUBLE_RING
            and self.evaluations.at(GAME_301, 301, x, y)["score"] > 0, left, GAME_301)
        self.assertEqual(value["ring"], DOUBLE_RING)
        left -= int(value["score"])
        self.wait(lambda: text_of(self.driver, "#label-1") == str(left), message=f"Kvar {left}")
        self.assertEqual(text_of(self.driver, "#label-5"), str(int(value["score"])))

        # Any dart counts now; the third brings "Hämta pilarna", the next click collects.
        at, value = self.steer_and_throw((200, 200), lambda x, y: True, left, GAME_301)
        left -= int(value["score"])
        self.wait(lambda: text_of(self.driver, "#label-1") == str(left), message=f"Kvar {left}")
        self.assertEqual(self.state()["dartsOnBoard"], 3)
        self.assertTrue(shown(self.driver, "#frame-3"))
        self.assertEqual(text_of(self.driver, "#label-3"), "Hämta pilarna")
        self.assertEqual(self.throw_count(), "3")
        self.screenshot("three-darts.png")
        self.player.click(200, 200)
        self.wait(lambda: not shown(self.driver, "#frame-3"), message="the darts collected")
        self.assertEqual(self.state()["dartsOnBoard"], 0)
        self.assertEqual(self.throw_count(), "3")
        self.assertTrue(all(not d["visible"] for d in self.state()["darts"]))

        # A double click is two throws.
        self.player.double_click(200, 200)
        self.wait(lambda: self.throw_count() == "5", message="two more throws")

    def test_round_the_clock_moves_on_when_the_points_match(self):
        self.player.choose(*MENU_CLOCK)
        self.set_speed(SLOWEST)
        to_hit = 1
        for _ in range(3):
            at, value = self.steer_and_throw((200, 200), lambda x, y: True, 301, ROUND_THE_CLOCK)
            if value["score"] == to_hit:
                to_hit += 1
            self.wait(lambda: text_of(self.driver, "#label-2") == str(to_hit),
                      message=f"Träffa {to_hit}")

    def test_the_speed_bar_runs_from_50_ms_on_the_left_to_1_ms_on_the_right(self):
        self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
        self.assertEqual(self.state()["interval"], 25)
        box = client_box(self.driver, "#HScroll1")
        self.assertEqual(box, [332, 277, 86, 18])
        # Dragging the thumb to the right end: the value is taken on release.
        x, y = self.player.center("#HScroll1 .thumb")
        self.player.press((x, y))
        self.player.mouse("mouseMoved", (x + 60, y), "left")
        time.sleep(0.05)
        self.assertEqual(self.state()["interval"], 25, "not while the thumb is dragged")
        self.player.release((x + 60, y))
        self.wait(lambda: speed_shown(self.driver) == RIGHT_END_MS, message="1 ms")
        self.assertEqual(self.state()["interval"], RIGHT_END_MS)
        # At 1 ms the lines really move about a thousand pixels a second.
        start = self.state()["ticks"]
        time.sleep(1.0)
        self.assertGreater(self.state()["ticks"] - start, 900)
        # The left arrow steps by one, towards 50.
        self.player.click_at(self.player.center("#HScroll1 .arrow.left"))
        self.wait(lambda: speed_shown(self.driver) == RIGHT_END_MS + 1, message="2 ms")
        self.assertEqual(self.state()["interval"], RIGHT_END_MS + 1)
        self.driver.execute_script("document.getElementById('HScroll1').focus()")
        self.player.key("Home")
        self.wait(lambda: speed_shown(self.driver) == LEFT_END_MS, message="50 ms")
        self.assertEqual(self.state()["interval"], LEFT_END_MS)
        # The wheel turned down steps it towards the right end, a notch a step as the desktop's
        # bar takes it, and turned up back towards the left.
        middle = self.player.center("#HScroll1 .track")
        for notches, expected in ((1, LEFT_END_MS - 1), (2, LEFT_END_MS - 3),
                                  (-1, LEFT_END_MS - 2)):
            for _ in range(abs(notches)):
                self.player.wheel(middle, 0, 100 if notches > 0 else -100)
            self.wait(lambda: speed_shown(self.driver) == expected, message=f"{expected} ms")
            self.assertEqual(self.state()["interval"], expected)
        # A click on the speed bar throws nothing.
        self.assertEqual(self.state()["dartsOnBoard"], 0)


class OnATouchScreen(PageTest):
    touch = True

    def test_a_drag_steers_and_a_tap_throws(self):
        self.player.choose(*MENU_301)
        # Away from the corner, where the lines would bounce back at once.
        self.wait(lambda: self.state()["ticks"] > 40, message="ticks")
        self.assertEqual((self.state()["stepX"], self.state()["stepY"]), (1, 1))
        # Drag left and up: both lines turn.
        self.player.touch("touchStart", [(220, 220)])
        for step in range(1, 6):
            self.player.touch("touchMove", [(220 - 4 * step, 220 - 4 * step)])
        self.player.touch("touchEnd", [])
        self.wait(lambda: (self.state()["stepX"], self.state()["stepY"]) == (-1, -1),
                  message="the lines to turn")
        # A tap throws one dart.
        self.player.gesture("Tap", 200, 200, tapCount=1)
        self.wait(lambda: self.throw_count() == "1", message="a throw")
        self.assertEqual(self.state()["dartsOnBoard"], 1)

    def test_the_page_neither_scrolls_nor_zooms_under_the_finger(self):
        self.player.gesture("Scroll", 200, 200, yDistance=-300, gestureSourceType="touch")
        self.player.gesture("Pinch", 200, 200, scaleFactor=2, gestureSourceType="touch")
        time.sleep(0.2)
        self.assertEqual(self.driver.execute_script(
            "return [scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])


class OnAHighDensityScreen(PageTest):
    scale = 2.0

    def test_the_canvas_is_drawn_at_the_device_resolution_with_sharp_lines(self):
        self.assertEqual(self.driver.execute_script(
            "const c = document.getElementById('board'); return [c.width, c.height]"),
            [2 * CLIENT_WIDTH, 2 * CLIENT_HEIGHT])
        self.player.choose(*MENU_301)
        self.wait(lambda: self.state()["ticks"] > 40, message="ticks")
        # What the canvas shows right after a paint, with the elements that paint drew.
        pixels, overlay = self.player.after_frames("""
            const overlay = window.krokvall.overlay();
            return window.krokvall.pixels().then((image) => [Array.from(image.data), overlay]);""")
        width = 2 * CLIENT_WIDTH

        def at(x, y):
            return tuple(pixels[4 * (y * width + x):4 * (y * width + x) + 3])

        vertical = next(e for e in overlay if e["kind"] == "line" and e["x1"] == e["x2"])
        horizontal = next(e for e in overlay if e["kind"] == "line" and e["y1"] == e["y2"])
        x, y = int(vertical["x1"]), int(horizontal["y1"])
        # Where the board around a line is of one colour, the line covers exactly two device
        # pixels, each the inverse of that colour, and the pixels beside it are untouched.

        def check(line_pixels, beside, name):
            checked = 0
            for points in line_pixels:
                around = {at(*p) for p in beside(points)}
                if len(around) != 1:
                    continue
                colour = around.pop()
                for p in points:
                    self.assertEqual(at(*p), tuple(255 - c for c in colour), (name, p))
                checked += 1
            self.assertGreater(checked, 20, f"too few places to check the {name} line")

        rows = [r for r in range(0, 2 * CLIENT_HEIGHT) if abs(r - 2 * y) > 6]
        check([((2 * x, r), (2 * x + 1, r)) for r in rows],
              lambda p: [(p[0][0] - d, p[0][1]) for d in (1, 2, 3)] +
                        [(p[1][0] + d, p[1][1]) for d in (1, 2, 3)], "vertical")
        columns = [c for c in range(0, 2 * 305) if abs(c - 2 * x) > 6]
        check([((c, 2 * y), (c, 2 * y + 1)) for c in columns],
              lambda p: [(p[0][0], p[0][1] - d) for d in (1, 2, 3)] +
                        [(p[1][0], p[1][1] + d) for d in (1, 2, 3)], "horizontal")


class ThePagePaints(PageTest):
    """The page's own thread paints the game on its one canvas, which has the pointer and the
    keyboard, and the game plays on with what it shows kept true. In Chromium the canvas's pixels
    are those of the OffscreenCanvas it hands them to."""

    def stray_pixels(self):
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            f"({pages.STRAY_PIXELS})().then(done);")

    def test_the_page_paints_the_game_and_it_plays_on(self):
        self.player.choose(*MENU_301)
        self.wait(lambda: self.state()["ticks"] > 20, message="ticks")
        self.assertEqual(self.driver.execute_script(
            "return [document.querySelectorAll('#client canvas').length, window.krokvall.errors]"),
            [1, []])
        paints = self.driver.execute_script("return window.krokvall.paints")
        self.wait(lambda: self.driver.execute_script("return window.krokvall.paints") > paints + 5,
                  message="the page's paints")
        self.assertEqual(self.stray_pixels(), [0, None])
        # A click on the canvas throws.
        self.player.click(150, 150)
        self.wait(lambda: self.throw_count() == "1", message="a throw")
        self.assertEqual(self.stray_pixels(), [0, None])


class ThePagePaintsItsCanvasInPlace(ThePagePaints):
    """A canvas painted in place, as in every engine but Chromium's, here where Chromium cannot
    hand its pixels over: the same holds."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "delete HTMLCanvasElement.prototype.transferControlToOffscreen;"})


class WhileTheTabIsAway(PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": pages.FRAME_COUNTER})

    def test_no_frames_run_and_coming_back_catches_up_no_more_than_a_tenth_of_a_second(self):
        self.set_speed(FASTEST)
        self.wait(lambda: self.state()["ticks"] > 50, message="ticks")
        asked = time.monotonic()
        before = self.driver.execute_script("return window.krokvall.state().ticks")
        # Frozen, as a browser freezes a tab in the background. Headless Chromium leaves the page
        # hidden after thawing it, so frames stay stopped; the next input event, here the test's
        # own question, runs the ticks that fell due meanwhile, as any event does first.
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        frozen_at = time.time() * 1000  # the page's clock for dates is the system's
        # The page ran on, at a tick a millisecond, from before the first question until it was
        # frozen, and again from the thawing until the last answer: on a slow machine that is
        # some tens of milliseconds.
        awake = time.monotonic() - asked
        time.sleep(1.0)
        thawing = time.monotonic()
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        last_frame, ticks, hidden = self.driver.execute_script(
            "return [window.frameCount.lastAt, window.krokvall.state().ticks, "
            "document.visibilityState === 'hidden']")
        awake += time.monotonic() - thawing
        if hidden:
            self.assertLessEqual(last_frame, frozen_at, "frames ran while the page was away")
            # Nor do the game's frames, by a timer or otherwise: once the one on its way has come,
            # no more.

            def frames():
                return self.driver.execute_script("return window.krokvall.frames")

            time.sleep(0.2)
            shown = frames()
            time.sleep(0.5)
            self.assertEqual(frames(), shown, "the game's frames ran while the page was hidden")
        # A second away at 1 ms would be a thousand ticks; at most 100 ms of them are caught up,
        # beside those of the time the page was awake.
        self.assertLessEqual(ticks - before, 100 + 1000 * awake + 5)
        self.assertGreaterEqual(ticks - before, 90)


# Life cycle events in any order and number, as a browser might send them.
LIFE_CYCLE_EVENTS = """
const kinds = [
  () => document.dispatchEvent(new Event("visibilitychange")),
  () => document.dispatchEvent(new Event("resume")),
  () => document.dispatchEvent(new Event("freeze")),
  () => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })),
  () => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true })),
];
let seed = 17;
for (let i = 0; i < arguments[0]; i++) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  kinds[seed % kinds.length]();
}
"""


class OneFrameLoop(PageTest):
    """However often and however the tab goes away and comes back, the page runs one frame loop:
    its frame rate after is its rate before."""

    CYCLES = 20
    SAMPLES = 3  # seconds in which the rate after is looked for

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": pages.FRAME_COUNTER})
        cls.window = cls.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]

    def visibility(self):
        return self.driver.execute_script("return document.visibilityState")

    def window_state(self, state):
        self.driver.execute_cdp_cmd("Browser.setWindowBounds", {
            "windowId": self.window, "bounds": {"windowState": state}})

    def shown_again(self):
        """Shows the window; headless Chromium leaves a thawed page hidden until then."""
        for _ in range(5):
            if self.visibility() == "visible":
                return
            self.window_state("minimized")
            self.window_state("normal")
        self.wait(lambda: self.visibility() == "visible", message="the page to show")

    def minimised(self):
        self.window_state("minimized")
        self.wait(lambda: self.visibility() == "hidden", message="the page to hide")
        self.window_state("normal")
        self.wait(lambda: self.visibility() == "visible", message="the page to show")

    def behind_another_tab(self):
        main = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        self.driver.close()
        self.driver.switch_to.window(main)
        self.shown_again()

    def frozen(self):
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
        self.driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
        self.shown_again()

    def left_for_another_page(self):
        self.driver.get(self.cached + "fonts/LICENSE.txt")
        self.driver.back()
        self.wait(lambda: self.driver.execute_script(
            "return !!(window.krokvall && window.krokvall.ready)"), message="the game back")

    def rate(self):
        """The game's display frames in a second, by the page's own clock (a busy machine may
        answer a script late, which would count the frames of more than the second slept)."""
        count = "return [window.krokvall.frames, performance.now()];"
        frames, at = self.driver.execute_script(count)
        time.sleep(1.0)
        frames_after, at_after = self.driver.execute_script(count)
        return round((frames_after - frames) * 1000 / (at_after - at))

    def test_a_frame_is_asked_for_only_when_a_tick_is_due(self):
        # At each speed, in one second: the ticks the timer gives, a paint for each (as many as
        # the display shows), and no display frame beyond those that paint.
        for interval in (25, SLOWEST, FASTEST):
            with self.subTest(interval=interval):
                pages.open_game(self.driver, self.address)
                self.player = Player(self.driver)
                self.player.choose(*MENU_301)
                if interval != 25:
                    self.set_speed(interval)
                self.wait(lambda: self.state()["ticks"] > 0, message="ticks")
                count = ("const k = window.krokvall; return [k.frames, k.state().ticks, "
                         "k.paints, performance.now()];")
                # A busy machine may give the page fewer display frames than ticks in a second,
                # and each frame then runs the ticks that fell due; so a paint for each tick is
                # asked of the best of a few seconds, and the rest of every one of them.
                seconds = []
                for _ in range(3):
                    before = self.driver.execute_script(count)
                    time.sleep(1.0)
                    frames, ticks, paints, elapsed = (b - a for a, b in zip(
                        before, self.driver.execute_script(count)))
                    print(f"\n    at {interval} ms: {frames} frames, {ticks} ticks, {paints} "
                          f"paints in {elapsed:.0f} ms", file=sys.stderr)
                    # The ticks of the time that passed on the page's clock between the two
                    # counts, which a busy machine may make longer than the second slept.
                    self.assertAlmostEqual(ticks, elapsed / interval,
                                           delta=elapsed / interval / 10 + 2)
                    self.assertLessEqual(frames, paints + 2, "frames that painted nothing")
                    seconds.append((paints, ticks))
                    if paints >= min(ticks, 60) * 0.9:
                        break
                else:
                    self.fail(f"fewer paints than ticks in every second: {seconds}")

    def test_the_frame_rate_after_the_tab_comes_back_is_the_rate_before(self):
        with static_server.serve(ARGS.page, store=True) as (cached, _):
            self.cached = cached
            ways = [
                ("the window minimised and shown again", self.minimised, self.CYCLES),
                ("another tab in front and closed", self.behind_another_tab, self.CYCLES),
                ("frozen and resumed", self.frozen, self.CYCLES),
                ("left and restored from the back-forward cache", self.left_for_another_page,
                 self.CYCLES // 2),
                ("a thousand visibility, freeze, resume and page events", lambda: self.driver.
                 execute_script(LIFE_CYCLE_EVENTS, 1000), 1),
            ]
            for name, away, cycles in ways:
                with self.subTest(name):
                    # Only a page kept whole by the browser can come back from its cache.
                    pages.open_game(self.driver, cached if away == self.left_for_another_page
                                    else self.address)
                    self.player = Player(self.driver)
                    self.player.choose(*MENU_301)
                    self.wait(lambda: self.state()["ticks"] > 0, message="ticks")
                    before = self.rate()
                    for _ in range(cycles):
                        away()
                    # A busy machine may give the page fewer display frames in one second than
                    # in another: the rate after is asked of the closest of a few seconds. A
                    # second loop would double every one of them, a stopped one empty them all.
                    afters = []
                    for _ in range(self.SAMPLES):
                        afters.append(self.rate())
                        if abs(afters[-1] - before) <= 2 + before / 10:
                            break
                    print(f"\n    {name}, {cycles} times: {before} frames a second before, "
                          f"{afters} after", file=sys.stderr)
                    self.assertLessEqual(self.driver.execute_script(
                        "return window.frameCount.mostPending"), 1,
                        "two frame requests were pending at once")
                    after = min(afters, key=lambda rate: abs(rate - before))
                    self.assertAlmostEqual(after, before, delta=2 + before / 10)


class OneCallEach(PageTest):
    """A display frame is one call into the game whatever it shows, a key one call and a click
    one call: every function of the game's module is counted as the page calls it. A frame sends
    only the group boxes and labels that changed."""

    COUNTING = """
        const game = window.krokvall.bridge;
        window.calls = [];
        window.boxesSent = [];
        for (const [name, value] of Object.entries(game)) {
          if (typeof value === "function" && !/^[A-Z]/.test(name)) {
            game[name] = (...args) => {
              window.calls.push(name);
              const result = value(...args);
              for (const box of (name === "frame" && result?.groupBoxes) || []) {
                window.boxesSent.push([box.index, box.labels.map((label) => label.index)]);
              }
              return result;
            };
          }
        }"""
    # The frames shown and the calls made so far, read in one go between two frames.
    SO_FAR = "return [window.krokvall.frames, window.calls.length, window.calls.slice()];"

    def calls_between(self, act):
        """The calls made but for the frames' own and the tests' (state(), by which the wait for
        a frame asks for one), while `act` runs and the page shows three frames after it."""
        frames, count, _ = self.driver.execute_script(self.SO_FAR)
        act()
        self.player.frames(3)
        frames_after, _, calls = self.driver.execute_script(self.SO_FAR)
        made = calls[count:]
        self.assertEqual(made.count("frame"), frames_after - frames, made)
        return [name for name in made if name not in ("frame", "state")]

    def test_a_frame_a_key_and_a_mouse_button_are_one_call_each(self):
        self.player.choose(*MENU_301)
        self.wait(lambda: self.state()["ticks"] > 5, message="ticks")
        self.player.move(20, 20)
        self.next_frame()
        self.driver.execute_script(self.COUNTING)
        # The aiming lines move on every frame: each is one call, with when to wake in its answer.
        self.assertEqual(self.calls_between(lambda: time.sleep(0.5)), [])
        self.assertEqual(self.calls_between(lambda: self.player.key("ArrowLeft")), ["keyDown"])
        # A click is a press and a release, one call each, the one that is the window's click
        # throwing it.
        self.assertEqual(self.calls_between(lambda: self.player.click(20, 20)),
                         ["pointerPress", "pointerRelease"])

    def test_a_throw_sends_only_the_read_outs_it_changed(self):
        # Round the clock asks no questions: a throw changes "Antal kast" and "Utfall" ("Träffa"
        # too, on a hit), and leaves the help panel, "Kvar" (hidden) and "Status" as they are.
        self.player.choose(*MENU_CLOCK)
        self.wait(lambda: self.state()["ticks"] > 5, message="ticks")
        self.driver.execute_script(self.COUNTING)
        self.player.click(5, 5)
        self.wait(lambda: self.throw_count() == "1", message="a throw")
        self.next_frame()
        sent = self.driver.execute_script("return window.boxesSent")
        indices = {index for index, _ in sent}
        self.assertTrue({4, 5} <= indices <= {2, 4, 5}, sent)
        for index, labels in sent:
            self.assertEqual(labels, [index], "a read-out's box with its one label")


class TheClientAreaLooksAsOnTheDesktop(PageTest):
    """The page's client area against the Qt window's grab after the same menu items: the same
    colours at the same places, within a pixel's smoothing."""

    TOLERANCE = 48  # of 255, in any channel
    MOST_DIFFERING = 0.001  # of the pixels compared

    def compare(self, name, choices, region=(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT)):
        if not ARGS.qt_grab:
            self.skipTest("the Qt window is not built (KROKVALL_GUI=OFF)")
        directory = ARGS.screenshots or tempfile.mkdtemp(prefix="krokvall-grabs-")
        os.makedirs(directory, exist_ok=True)
        qt_file = os.path.join(directory, f"qt-{name}.png")
        qt_args = [ARGS.qt_grab, qt_file]
        for menu, item in choices:
            qt_args.append(f"{menu_caption(menu)}|{menu_caption(item)}")
        subprocess.run(qt_args, check=True, capture_output=True,
                       env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        for menu, item in choices:
            self.player.choose(menu, item)
        self.next_frame()
        data = self.player.client_png()
        with open(os.path.join(directory, f"web-{name}.png"), "wb") as f:
            f.write(data)
        web = png.read(data)
        qt = png.read_file(qt_file)
        self.assertEqual((web.width, web.height), (qt.width, qt.height))
        left, top, right, bottom = region
        differing = []
        for y in range(top, bottom):
            for x in range(left, right):
                colour = web.pixel(x, y)
                nearest = min(max(abs(colour[i] - qt.pixel(xx, yy)[i]) for i in range(3))
                              for yy in range(max(0, y - 1), min(qt.height, y + 2))
                              for xx in range(max(0, x - 1), min(qt.width, x + 2)))
                if nearest > self.TOLERANCE:
                    differing.append((x, y, colour, qt.pixel(x, y)))
        compared = (right - left) * (bottom - top)
        self.assertLessEqual(len(differing), self.MOST_DIFFERING * compared,
                             f"{len(differing)} of {compared} pixels differ, as {differing[:8]}")
        return web, qt

    def test_the_board_after_load(self):
        web, qt = self.compare("board", [])
        # The separators, the bull and the window's colour, exactly.
        for x, y, colour in ((307, 150, (80, 112, 80)), (308, 150, (80, 112, 80)),
                             (310, 150, (208, 240, 208)), (150, 150, (240, 176, 176)),
                             (3, 3, (160, 192, 160)), (150, 60, (224, 208, 192)),
                             (150, 29, (192, 176, 160))):
            self.assertEqual(web.pixel(x, y), colour, (x, y))

    def test_the_help_panel(self):
        self.compare("help", [MENU_HELP])

    def test_the_side_panel_of_301(self):
        # Right of the separators, where the aiming lines never come.
        self.compare("panel", [MENU_301], region=(312, 0, CLIENT_WIDTH, CLIENT_HEIGHT))


class BadConditions(unittest.TestCase):
    def load_notice(self, directory, scripts=True, before_load=None, wait=0.8):
        """The page's plain message, as the player reads it."""
        with static_server.serve(directory) as (address, _):
            with chromium() as driver:
                if before_load:
                    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                           {"source": before_load})
                if not scripts:
                    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled",
                                           {"value": True})
                driver.get(address)
                time.sleep(wait)
                return driver.find_element("tag name", "body").text

    def copy_without(self, name):
        directory = tempfile.mkdtemp(prefix="krokvall-page-")
        self.addCleanup(shutil.rmtree, directory, True)
        shutil.copytree(ARGS.page, directory, dirs_exist_ok=True)
        os.remove(os.path.join(directory, name))
        return directory

    def test_a_missing_file_is_named(self):
        for name in ("krokvall.wasm", "krokvall.js", "krokvall.css",
                     "fonts/KrokvallSans-Bold.woff2"):
            with self.subTest(name):
                served = pages.served_name(ARGS.page, name)
                text = self.load_notice(self.copy_without(served))
                self.assertIn(os.path.basename(served), text)
                self.assertIn("gick inte att ladda", text)

    def test_a_missing_page_script_is_named_after_a_while(self):
        # Without its script the page cannot tell; its style sheet shows the name after 6 s.
        script = pages.served_name(ARGS.page, "js/main.js")
        text = self.load_notice(self.copy_without(script), wait=6.5)
        self.assertIn("main.js", text)
        self.assertIn("har inte laddats", text)

    def test_a_stalled_file_is_named_and_a_retry_loads_the_game(self):
        # Each file sends its first thousand bytes and then nothing; past the time limit the page
        # names it and offers a retry, which loads the game once the file comes whole.
        files = ["krokvall.wasm", "krokvall.js", "fonts/KrokvallSans-Regular.woff2"]
        results = {}

        def run(name):
            served = pages.served_name(ARGS.page, name)
            try:
                with static_server.stalling_server(ARGS.page, served) as (address, release):
                    # The load event waits for the stalled file, and without page_load "none"
                    # every command to the browser would wait for it too, until the server
                    # gives up.
                    with chromium(page_load="none") as driver:
                        driver.get(address)
                        text = pages.wait_for(
                            driver, "const t = document.body.innerText;"
                            "return t.includes(arguments[0]) && t", 16, os.path.basename(served))
                        retry = pages.wait_for(
                            driver, "const b = document.getElementById('notice-retry');"
                            "return b && !b.hidden && b.getClientRects().length > 0", 1)
                        release.set()
                        player = Player(driver)
                        player.click_at(player.center("#notice-retry"))
                        pages.wait_for(driver, "return window.krokvall && "
                                       "window.krokvall.ready", 10)
                        results[name] = (text, retry, None)
            except Exception as error:  # reported by the subtest below
                results[name] = (None, None, error)

        threads = [threading.Thread(target=run, args=(name,)) for name in files]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name in files:
            with self.subTest(name):
                text, retry, error = results[name]
                if error:
                    raise error
                self.assertIn("har inte kommit fram", text)
                self.assertNotIn("main.js", text, "the page's script is blamed")
                self.assertTrue(retry)

    def test_opened_as_a_file_the_page_says_to_serve_it_over_http(self):
        with chromium() as driver:
            driver.get("file://" + os.path.abspath(os.path.join(ARGS.page, "index.html")))
            time.sleep(6.5)  # past the time after which the style sheet blames the script
            text = driver.find_element("tag name", "body").text
        self.assertIn("HTTP", text)
        self.assertIn("./scripts/play-web.sh", text)
        self.assertNotIn("bredvid index.html", text)

    def test_with_scripts_off_the_page_says_so(self):
        text = self.load_notice(ARGS.page, scripts=False)
        self.assertIn("behöver JavaScript", text)
        self.assertNotIn("laddas", text)

    def test_without_webassembly_the_page_says_so(self):
        # As in a browser that lacks it or has it switched off.
        text = self.load_notice(ARGS.page, before_load="delete window.WebAssembly;")
        self.assertIn("behöver WebAssembly", text)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--qt-grab")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    pages.require_page(ARGS.page)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

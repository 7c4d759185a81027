"""The built game as a screen reader finds it over AT-SPI, in a real X server.

The game area that takes the keyboard is named "Darttavlan", as the page names its board. The
twenty board numbers, which the game draws itself, are labels named by their numbers and
placed where they are drawn, around the board. A read-out is named by its own text, so an empty
one reads as empty, not as the caption of the frame around it. Each throw is heard once, as a
notification that appears with what the side panel then shows, and "Nä!" as an alert.

Usage: screen_reader.py PATH_TO_KROKVALL
"""

import math

from support import desktop
from support.crosshair import BOARD_CENTRE, Crosshair
from support.facts import message_box, mode, ring_bands
from support.x11 import wait_for

GAME_301 = mode("game301")
ROUND_THE_CLOCK = mode("roundTheClock")
# The board numbers stand between the board's edge, where a dart misses, and 150 pixels from its
# centre.
BOARD_EDGE = next(low for low, _, ring in ring_bands() if ring == "miss")
NUMBER_RING = (BOARD_EDGE, 150)


class ToAScreenReader(desktop.GameTest):
    def setUp(self):
        super().setUp()
        self.reader = self.game.reader

    def labels_on_the_board(self):
        """Every shown label drawn on the client area, outside the frames: name -> centre."""
        import pyatspi

        found = {}
        for node in self.reader._descendants(self.reader.window):
            if node.getRoleName() != "label" or not self.reader._showing(node):
                continue
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            x = e.x + e.width / 2 - self.game.client_left
            y = e.y + e.height / 2 - self.game.client_top
            if 0 <= x < 307 and 0 <= y < 307 and e.width > 0:
                found[node.name] = (x, y)
        return found

    def test_finds_the_twenty_board_numbers_around_the_board(self):
        numbers = wait_for(lambda: (n := self.labels_on_the_board()) and len(n) >= 20 and n,
                           "twenty labels on the board")
        self.assertEqual(sorted(numbers, key=int), [str(n) for n in range(1, 21)])
        for name, (x, y) in numbers.items():
            distance = math.hypot(x - BOARD_CENTRE[0], y - BOARD_CENTRE[1])
            self.assertTrue(NUMBER_RING[0] <= distance <= NUMBER_RING[1],
                            f'"{name}" at {x:.0f}, {y:.0f}, {distance:.0f} from the centre')
        # 20 is at the top and 3 at the bottom, 6 on the right and 11 on the left.
        self.assertLess(numbers["20"][1], BOARD_CENTRE[1] - 100)
        self.assertGreater(numbers["3"][1], BOARD_CENTRE[1] + 100)
        self.assertGreater(numbers["6"][0], BOARD_CENTRE[0] + 100)
        self.assertLess(numbers["11"][0], BOARD_CENTRE[0] - 100)

    def test_names_the_game_area_that_has_the_keyboard_as_the_page_names_its_board(self):
        self.game.focus()
        focused = wait_for(lambda: [n for n in self.reader._descendants(self.reader.window)
                                    if n.getState().contains(self.reader._pyatspi.STATE_FOCUSED)],
                           "a focused object in the window")
        self.assertEqual([n.name for n in focused], ["Darttavlan"])

    def test_tells_the_keys_of_the_game_area_in_its_description_as_the_page_does(self):
        self.game.focus()
        focused = wait_for(lambda: [n for n in self.reader._descendants(self.reader.window)
                                    if n.getState().contains(self.reader._pyatspi.STATE_FOCUSED)],
                           "a focused object in the window")
        self.assertEqual([(n.name, n.description) for n in focused],
                         [("Darttavlan",
                           "Piltangenterna styr siktlinjerna, mellanslag kastar en pil.")])

    def test_reads_an_empty_read_out_as_empty(self):
        self.reader.menu_item("Meny", 'Kör "klockan"')
        wait_for(lambda: self.reader.panel()["Träffa"] == "1", '"Träffa" showing 1')
        for _ in range(4):  # three darts and the click that collects them
            self.game.click_at(200, 200)
        wait_for(lambda: self.reader.panel()["Status"] is None, "the darts collected")
        for node in self.reader._descendants(self.reader.window):
            if node.getRoleName() == "panel" and node.name == "Utfall":
                names = [c.name for c in self.reader._children(node) if c.getRoleName() == "label"]
                self.assertEqual(names, [""], "the read-out of Utfall reads as empty")
                return
        self.fail('no frame "Utfall" on the accessibility bus')

    def wait_for_panel(self, caption, text):
        wait_for(lambda: self.reader.panel()[caption] == text, f'"{caption}" showing {text!r}')

    def test_hears_each_throw_once_in_the_words_of_the_side_panel_without_moving_the_focus(self):
        self.game.focus()
        self.game.choose_game(ROUND_THE_CLOCK)
        self.wait_for_panel("Träffa", "1")
        self.reader.listen("object:state-changed:showing", "object:state-changed:focused",
                           "focus:")
        self.reader.heard(0.3)

        for throw in (1, 2, 3):
            with self.subTest(throw=throw):
                self.game.keys("space")
                heard = self.reader.hear("the throw", lambda e: e.appeared("notification"))
                self.wait_for_panel("Antal kast", str(throw))
                heard += self.reader.heard(0.5)
                told = [e.name for e in heard if e.appeared("notification")]
                self.assertEqual(told, [self.reader.throw_as_told()],
                                 "heard once, as the panel says")
                self.assertEqual([e for e in heard if "focus" in e.kind], [],
                                 "the focus stays where it was")
        self.assertTrue(told[0].endswith(", Hämta pilarna"), told)

        # The key after the third dart collects the darts: no throw, nothing to hear.
        self.game.keys("space")
        self.wait_for_panel("Status", None)
        self.assertEqual([e for e in self.reader.heard(0.5) if e.appeared("notification")], [])

    def test_hears_a_refused_throw_and_then_the_box_as_an_alert(self):
        self.game.focus()
        bare = self.game.client_image()
        self.game.choose_game(GAME_301)
        self.wait_for_panel("Kvar", "301")
        self.reader.listen("object:state-changed:showing")
        # Down the diagonal from the top left corner, from the singles to the bull, every dart
        # scores without a double, and the start rule refuses it.
        wait_for(lambda: (a := Crosshair(bare, self.game.client_image()).aim) and 80 <= a[0] < 140,
                 "the crosshair in the singles", timeout=20)
        self.reader.heard()
        self.game.keys("space")
        heard = self.reader.hear("the box", lambda e: e.appeared("alert"))
        appeared = [(e.role, e.name) for e in heard if e.appeared("notification")
                    or e.appeared("alert")]
        self.assertEqual(appeared, [("notification", "Kvar 301"), ("alert", "Nä!")],
                         "an empty Utfall is not heard")
        box = wait_for(self.reader.message_box, "the box on the accessibility bus")
        self.assertEqual(box, (*message_box("kStartOnADouble"), ["OK"]))

        # Enter answers it, and the keys are the game's again.
        self.game.keys("Return")
        wait_for(lambda: not self.game.message_boxes(), "the box to close with Enter")
        self.game.keys("space")
        self.wait_for_panel("Antal kast", "2")

    def test_a_reader_that_comes_late_still_hears_each_of_three_quick_throws_in_its_own_words(self):
        self.game.focus()
        self.game.choose_game(ROUND_THE_CLOCK)  # the lines stand still until SpelNivå
        self.wait_for_panel("Träffa", "1")
        self.reader.listen("object:state-changed:showing")
        self.reader.heard(0.3)
        # Three throws 20 ms apart, and only then does the reader come to their events, as a
        # reader busy speaking does: each event must still read as its own throw.
        self.game.keys("space", "space", "space", delay_ms=20)
        self.wait_for_panel("Antal kast", "3")
        told = []
        wait_for(lambda: told.extend(e.name for e in self.reader.heard(0.05)
                                     if e.appeared("notification")) or len(told) >= 3,
                 "three throws heard")
        told += [e.name for e in self.reader.heard(0.5) if e.appeared("notification")]
        self.assertEqual(told, ["Utfall 0, Träffa 1", "Utfall 0, Träffa 1",
                                "Utfall 0, Träffa 1, Hämta pilarna"])

    def test_names_the_speed_bar_after_its_menu_item_and_tells_its_value_in_words(self):
        self.game.focus()
        self.game.choose("Inställningar", "SpelNivå")
        bar = wait_for(lambda: next((n for n in self.reader._descendants(self.reader.window)
                                     if n.getRoleName() == "scroll bar"
                                     and self.reader._showing(n)),
                                    None), "the shown speed bar on the accessibility bus")

        def read():
            bar.clearCache()
            return bar.name, bar.description, bar.queryValue().currentValue

        self.assertEqual(read(), ("SpelNivå", "25 millisekunder per pixel", 25))
        # Right makes the game faster: a millisecond less per pixel.
        self.game.keys("Tab", "Right")
        wait_for(lambda: read()[2] == 24, "the bar one step to the right")
        self.assertEqual(read(), ("SpelNivå", "24 millisekunder per pixel", 24))
        # At either end, whichever the key goes to: one millisecond, or fifty.
        value = 24
        for key in ("Home", "End"):
            self.game.keys(key)
            value = wait_for(lambda was=value: (v := read()[2]) in (1, 50) and v != was and v,
                             f"the bar at an end by {key}")
            self.assertEqual(read(), ("SpelNivå", {1: "1 millisekund per pixel",
                                                   50: "50 millisekunder per pixel"}[value], value))


if __name__ == "__main__":
    desktop.main()

"""Playing the built game in a real X server, as a user plays it.

The mouse and keys come from xdotool. The side panel is read as a screen reader reads it, over
AT-SPI; the dart markers and the crosshair, which the game paints itself, are found on
screenshots by the pixels they invert.

Usage: play_a_game.py PATH_TO_KROKVALL
"""

from support import desktop
from support.crosshair import Crosshair, ring_at
from support.desktop import settle
from support.facts import message_box
from support.x11 import wait_for


# A point of the board, right of and below the menu: moving the mouse there from a menu item
# steers both aiming lines down and to the right, and the mouse then stays put.
ON_THE_BOARD = (200, 200)

START_MESSAGE = (*message_box("kStartOnADouble"), ["OK"])

# How long a message box may take to appear after a click.
BOX_WAIT = 1.0


def between(low, value, high, slack=2):
    """Whether value lies between low and high on both axes, give or take `slack` pixels."""
    return all(min(a, b) - slack <= v <= max(a, b) + slack
               for a, v, b in zip(low, value, high))


class PlayingTheGame(desktop.GameTest):
    def setUp(self):
        super().setUp()
        self.reader = self.game.reader
        self.shot = 0
        # The board as it is before any game: no crosshair and no dart on it.
        self.bare = self.game.client_image(self._shot_name("bare"))

    def _shot_name(self, what):
        self.shot += 1
        return f"{self.id().split('.')[-1]}-{self.shot:02d}-{what}"

    def look(self, what=None):
        """The crosshair and the markers on a fresh screenshot (saved if `what` is given)."""
        name = self._shot_name(what) if what else None
        return Crosshair(self.bare, self.game.client_image(name))

    def crosshair_now(self):
        return wait_for(lambda: self.look().aim, "the crosshair on the screen")

    def choose(self, *path):
        self.reader.menu_item(*path)

    def wait_for_panel(self, caption, text):
        """Waits until the frame shows the text (None: until the frame is hidden)."""
        try:
            wait_for(lambda: self.reader.panel()[caption] == text, f'"{caption}" showing {text!r}')
        except AssertionError as error:
            raise AssertionError(f"{error}; the panel shows {self.reader.panel()}") from None

    def assertPanel(self, **expected):
        panel = self.reader.panel()
        for caption, text in expected.items():
            caption = caption.replace("_", " ")
            self.assertEqual(panel[caption], text, f'"{caption}" in {panel}')

    def answer_a_message_box(self):
        """If a box comes up after a click: reads it, closes it with Enter and returns it."""
        try:
            wait_for(self.game.message_boxes, "a message box", timeout=BOX_WAIT)
        except AssertionError:
            return None
        box = wait_for(self.reader.message_box, "the message box on the accessibility bus")
        self.game.server.screenshot(name=self._shot_name("message-box"))
        self.game.keys("Return")
        wait_for(lambda: not self.game.message_boxes(), "the message box to close with Enter")
        self.assertTrue(self.game.running())
        return box

    def throw(self, what):
        """Clicks on the board; returns where the new marker lies and the box that came up."""
        before = self.look()
        aim_before = before.aim or self.crosshair_now()
        self.game.click_at(*ON_THE_BOARD)
        box = self.answer_a_message_box()
        after = self.look(what)
        self.assertIsNotNone(after.aim, "the crosshair is still seen")
        new = [m for m in after.markers()
               if all(abs(m[0] - o[0]) + abs(m[1] - o[1]) > 4 for o in before.markers())]
        self.assertEqual(len(new), 1, f"one new marker: {after.markers()} after {before.markers()}")
        self.assertTrue(between(aim_before, new[0], after.aim),
                        f"the marker {new[0]} lies where the crosshair was: it went from "
                        f"{aim_before} to {after.aim}")
        return new[0], box

    def test_three_throws_and_a_collect_show_on_the_side_panel_and_the_board(self):
        self.choose("Meny", "Kör 301-an")
        self.wait_for_panel("Kvar", "301")
        self.assertPanel(Träffa=None, Status=None, Antal_kast=None, Utfall=None)
        self.game.move_to(*ON_THE_BOARD)

        # Straight away the crosshair is still off the board, at the top left: a miss, which
        # the start rule allows.
        marker, box = self.throw("first-dart")
        self.assertEqual(ring_at(marker), "miss")
        self.assertIsNone(box)
        self.assertPanel(Kvar="301", Antal_kast="1", Utfall="0", Status=None)

        # On its way down the diagonal the crosshair crosses the inner singles, and again on its
        # way back once it has turned at the corner: on a busy machine the first dart and its
        # checks may take until it has passed them on the way down.
        wait_for(lambda: 104 <= (a := self.crosshair_now())[0] <= 125 and a,
                 "the crosshair in the singles", timeout=20)
        marker, box = self.throw("second-dart")
        self.assertEqual(ring_at(marker), "single")
        self.assertEqual(box, START_MESSAGE, "a single is refused before the start")
        self.assertPanel(Kvar="301", Antal_kast="2", Utfall="0", Status=None)

        # The third dart, wherever it lands, brings "Hämta pilarna".
        marker, box = self.throw("third-dart")
        self.assertPanel(Antal_kast="3", Status="Hämta pilarna")
        ring = ring_at(marker)
        panel = self.reader.panel()
        if ring in ("single", "triple", "bull"):
            self.assertEqual(box, START_MESSAGE)
            self.assertEqual((panel["Kvar"], panel["Utfall"]), ("301", "0"))
        elif ring == "double":
            self.assertIsNone(box)
            self.assertEqual(int(panel["Kvar"]), 301 - int(panel["Utfall"]))
        elif ring == "miss":
            self.assertIsNone(box)
            self.assertEqual((panel["Kvar"], panel["Utfall"]), ("301", "0"))
        kvar = panel["Kvar"]

        # The fourth click collects the darts and throws nothing.
        self.game.click_at(*ON_THE_BOARD)
        self.wait_for_panel("Status", None)
        self.assertIsNone(self.answer_a_message_box())
        self.assertPanel(Kvar=kvar, Antal_kast="3", Utfall="")
        collected = self.look("collected")
        self.assertEqual(collected.markers(), [], "the markers are gone")
        self.assertIsNotNone(collected.aim, "the crosshair runs on")

    def test_a_click_on_a_board_number_or_a_read_out_throws_nothing_and_does_not_steer(self):
        # Round the clock asks no questions, whatever a click might throw.
        self.choose("Meny", 'Kör "klockan"')
        self.wait_for_panel("Träffa", "1")
        self.game.move_to(*ON_THE_BOARD)
        self.throw("the-dart")
        self.wait_for_panel("Antal kast", "1")
        aim_before = self.crosshair_now()

        numbers = {"20": (150, 12), "11": (12, 150), "3": (150, 288)}
        for number, (x, y) in numbers.items():
            with self.subTest(board_number=number):
                self.game.click_at(x, y)
                settle()
                self.assertPanel(Antal_kast="1")
        for caption in ("Träffa", "Antal kast", "Utfall"):
            with self.subTest(read_out=caption):
                self.game.click_on_screen(*self.reader.read_out_centre(caption))
                settle()
                self.assertPanel(Antal_kast="1")

        after = self.look("after-the-clicks")
        self.assertEqual(len(after.markers()), 1, "no dart but the first")
        self.assertEqual(self.game.message_boxes(), [])
        self.assertGreater(after.aim[0], aim_before[0], "the crosshair still runs right")
        self.assertGreater(after.aim[1], aim_before[1], "the crosshair still runs down")

    def test_a_double_click_throws_two_darts(self):
        self.choose("Meny", 'Kör "klockan"')
        self.wait_for_panel("Träffa", "1")
        self.game.move_to(*ON_THE_BOARD)

        aim_before = self.crosshair_now()
        self.game.click_at(*ON_THE_BOARD, repeat=2, delay_ms=200)
        self.wait_for_panel("Antal kast", "2")
        after = self.look("double-click")
        markers = after.markers()
        self.assertEqual(len(markers), 2, f"two markers: {markers}")
        for marker in markers:
            self.assertTrue(between(aim_before, marker, after.aim),
                            f"{marker} lies between {aim_before} and {after.aim}")
        self.assertPanel(Status=None)

        # With three darts on the board a double click collects them and throws the next one.
        self.game.click_at(*ON_THE_BOARD)
        self.wait_for_panel("Status", "Hämta pilarna")
        self.assertEqual(len(self.look("three-darts").markers()), 3)
        self.game.click_at(*ON_THE_BOARD, repeat=2, delay_ms=200)
        self.wait_for_panel("Antal kast", "4")
        self.assertPanel(Status=None)
        self.assertEqual(len(self.look("next-visit").markers()), 1)


if __name__ == "__main__":
    desktop.main()

"""The built game as a screen reader finds it over AT-SPI, in a real X server.

The twenty board numbers, which the game draws itself, are labels named by their numbers and
placed where they are drawn, around the board. A read-out is named by its own text, so an empty
one reads as empty, not as the caption of the frame around it.

Usage: screen_reader.py PATH_TO_KROKVALL
"""

import math

import desktop
from desktop import BOARD_CENTRE, wait_for


# The board numbers stand between the board's edge, 125 pixels from its centre, and 150.
NUMBER_RING = (125, 150)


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


if __name__ == "__main__":
    desktop.main()

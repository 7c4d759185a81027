"""The speed bar of the built game in a real X server, worked with the mouse and the keys.

The bar's left end is the slowest interval, 50 ms, and its right end the fastest, 1 ms. Whatever
moves the thumb right (the right arrow, a click in the trough right of the thumb, the wheel turned
down, the right and the down arrow keys) must make the game faster by one step, and the reverse
slower. The value is read over AT-SPI, as a screen reader reads it; the thumb is found on
screenshots.

Usage: speed_bar.py PATH_TO_KROKVALL
"""

from support import desktop
from support.desktop import settle
from support.facts import speed_bar_place
from support.x11 import wait_for

# HScroll1 in client pixels, where the thumb is looked for: left, top, width, height.
BAR = speed_bar_place()
STARTING_INTERVAL = 25

# xdotool's buttons: the left button and the wheel turned up and down.
LEFT_BUTTON, WHEEL_UP, WHEEL_DOWN = 1, 4, 5


class TheSpeedBar(desktop.GameTest):
    def setUp(self):
        super().setUp()
        self.reader = self.game.reader
        self.reader.menu_item("Inställningar", "SpelNivå")
        self.bar = wait_for(self._find_bar, "the speed bar on the accessibility bus")
        wait_for(lambda: self.thumb() is not None, "the thumb of the speed bar on the screen")
        self.assertEqual(self.value(), STARTING_INTERVAL)

    def _find_bar(self):
        for node in self.reader._descendants(self.reader.window):
            if node.getRoleName() == "scroll bar" and self.reader._showing(node):
                return node
        return None

    def value(self):
        return round(self.bar.queryValue().currentValue)

    def thumb(self):
        """The thumb's first and last column in the bar: the light run between the arrows."""
        left, top, width, height = BAR
        image = self.game.client_image().crop(left, top, width, height)
        row = [image.pixel(x, height // 2) for x in range(width)]
        arrow = height  # each arrow button is as wide as the bar is high
        light = [x for x in range(arrow - 4, width - arrow + 4) if min(row[x]) >= 240]
        runs = []
        for x in light:
            if runs and x == runs[-1][1] + 1:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        longest = max(runs, key=lambda r: r[1] - r[0], default=None)
        return tuple(longest) if longest and longest[1] - longest[0] >= 8 else None

    def press(self, x, button=LEFT_BUTTON):
        """The mouse to a column of the bar, at its middle height, and one button pressed."""
        left, top, _, height = BAR
        self.game.move_to(left + x, top + height // 2)
        self.desktop.xdotool("click", button)

    def right_arrow(self):
        self.press(BAR[2] - 4)

    def left_arrow(self):
        self.press(3)

    def trough_right_of_the_thumb(self):
        self.press(self.thumb()[1] + 3)

    def trough_left_of_the_thumb(self):
        self.press(self.thumb()[0] - 3)

    def wheel(self, button):
        self.press(BAR[2] // 2, button)

    def test_every_control_of_the_bar_moves_the_thumb_its_way_and_the_speed_with_it(self):
        moves = [
            ("the right arrow", self.right_arrow, -1),
            ("the left arrow", self.left_arrow, +1),
            ("the trough right of the thumb", self.trough_right_of_the_thumb, -1),
            ("the trough left of the thumb", self.trough_left_of_the_thumb, +1),
            ("the wheel turned down", lambda: self.wheel(WHEEL_DOWN), -1),
            ("the wheel turned up", lambda: self.wheel(WHEEL_UP), +1),
            # The clicks above gave the bar the keyboard.
            ("the right arrow key", lambda: self.game.keys("Right"), -1),
            ("the left arrow key", lambda: self.game.keys("Left"), +1),
            ("the down arrow key", lambda: self.game.keys("Down"), -1),
            ("the up arrow key", lambda: self.game.keys("Up"), +1),
        ]
        for what, move, change in moves:
            with self.subTest(what):
                value, thumb = self.value(), self.thumb()
                for step in range(4):
                    expected = self.value() + change
                    move()
                    wait_for(lambda: self.value() == expected,
                             f"{what}, step {step + 1}: the value {expected}", timeout=3)
                settle(0.2)
                self.assertEqual(self.value(), value + 4 * change)
                moved = self.thumb()
                self.desktop.screenshot(name=f"speed-bar-{what.replace(' ', '-')}")
                if change < 0:
                    self.assertGreater(moved[0], thumb[0], f"{what} moves the thumb right")
                else:
                    self.assertLess(moved[0], thumb[0], f"{what} moves the thumb left")

    def test_sixty_clicks_on_the_right_arrow_end_at_the_fastest_speed(self):
        left, top, width, height = BAR
        self.game.move_to(left + width - 4, top + height // 2)
        self.desktop.xdotool("click", "--repeat", 60, "--delay", 20, LEFT_BUTTON)
        wait_for(lambda: self.value() == 1, "the value 1, the fastest", timeout=5)
        thumb = self.thumb()
        self.assertGreaterEqual(thumb[1], width - height - 2, "the thumb at the right end")

    def test_dragging_the_thumb_right_makes_the_game_faster_and_left_slower(self):
        _, top, _, height = BAR
        for distance, faster in ((12, True), (-24, False)):
            with self.subTest(distance=distance):
                before = self.value()
                first, last = self.thumb()
                grip = BAR[0] + (first + last) // 2
                self.game.move_to(grip, top + height // 2)
                self.desktop.xdotool("mousedown", LEFT_BUTTON)
                for x in range(1, abs(distance) + 1):
                    self.game.move_to(grip + (x if distance > 0 else -x), top + height // 2)
                self.desktop.xdotool("mouseup", LEFT_BUTTON)
                wait_for(lambda: self.value() != before, "the value to change", timeout=3)
                if faster:
                    self.assertLess(self.value(), before)
                else:
                    self.assertGreater(self.value(), before)


if __name__ == "__main__":
    desktop.main()

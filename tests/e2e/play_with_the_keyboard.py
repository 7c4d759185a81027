"""Playing the built game with the keyboard alone, in a real X server.

The keys come from xdotool: the menus by their access keys, the arrows to steer the aiming lines
and Space to throw, Enter to answer "Nä!". The test plays as a player would: it looks at the
screen for the crosshair, steers it onto a line through the number it wants and presses Space
when the crosshair gets there. The side panel is read over AT-SPI, where each throw is also heard.

The crosshair always runs diagonally, one pixel a tick on both axes, so along its path the
difference (or sum) of its coordinates stays the same: a screenshot tells exactly which diagonal
it runs on, whenever it was taken, and only the moment of the throw depends on timing.

Usage: play_with_the_keyboard.py PATH_TO_KROKVALL
"""

import math
import time

from support import desktop
from support.crosshair import AIM_LIMIT, BOARD_CENTRE, Crosshair, ring_at, ring_radius
from support.desktop import settle
from support.x11 import wait_for

# The speed the test plays at: the timer's interval in milliseconds, set with the speed bar.
INTERVAL_MS = 5

# Where the board's rings lie, in pixels from the centre: the singles between the triple and the
# double ring, and the double ring.
SINGLES_RADIUS = ring_radius("single")
DOUBLE_RADIUS = ring_radius("double")


class Player:
    """A player at the keyboard: steers the crosshair with the arrows and throws with Space.

    The player goes by what the screen shows, never by the keys it sent: a key may come late, and
    a line that reaches the edge of its travel turns round by itself. Two looks in a row tell which
    way the crosshair runs now."""

    # The least time between the look that times a throw and the crosshair's arrival, in seconds:
    # Space must reach the game before the crosshair gets there.
    LEAD = 0.1

    def __init__(self, game, bare, tick):
        self.game = game
        self.bare = bare
        self.tick = tick  # seconds
        self.last = None  # the last look since the last steering: (aim, when)
        self.look_time = 0.05  # how long a look takes, as last measured

    def look(self):
        """The crosshair now, and when it was there (the middle of the screenshot's time)."""
        before = time.monotonic()
        image = self.game.client_image()
        after = time.monotonic()
        self.look_time = after - before
        return Crosshair(self.bare, image).aim, (before + after) / 2

    def markers(self):
        """The dart markers on the screen now."""
        return Crosshair(self.bare, self.game.client_image()).markers()

    def steer(self, step_x, step_y):
        """Sends the lines each its way: one arrow key for each axis."""
        self.game.server.press("Right" if step_x > 0 else "Left", "Down" if step_y > 0 else "Up")
        self.last = None

    def running(self, aim, seen):
        """Which way the crosshair runs on each axis (-1, 0 or 1), from this look and the one
        before it; None until two looks since the last steering show it."""
        last, self.last = self.last, (aim, seen)
        if last is None or last[0] == aim:
            return None
        return tuple((now > before) - (now < before) for now, before in zip(aim, last[0]))

    def throw_at(self, target, along, tolerance, timeout=90):
        """Steers the crosshair onto the diagonal `along` (dx, dy of ±1) through the target and
        throws when it gets there; `tolerance` is how far beside that diagonal it may run.

        A crosshair too near the target to time the throw is sent away from it first, far enough
        that the next approach can be timed however slow the looks are on this machine; running
        straight back instead, a slow look finds it too near again, and it swings round the target
        without ever being thrown."""
        dx, dy = along

        def side(p):  # the same all along the diagonal
            return dy * p[0] - dx * p[1]

        def ahead(p):  # grows by 2 a tick along it
            return dx * p[0] + dy * p[1]
        # The side of the target the crosshair comes from, +1 where it runs along `along` to get
        # there, and how far out on that side it may turn before a line turns round by itself.
        rooms = {1: self.room_behind(target, (dx, dy)), -1: self.room_behind(target, (-dx, -dy))}
        away = None  # the side it is sent out to, to come back with room to time the throw
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            aim, seen = self.look()
            if aim is None:
                self.last = None
                settle(0.05)
                continue
            ticks_to_go = (ahead(target) - ahead(aim)) / 2  # > 0 on the side +1
            lead = (self.LEAD + 2 * self.look_time) / self.tick
            if away is None and abs(ticks_to_go) < lead:
                away = max(rooms, key=rooms.get)
            if away is not None and away * ticks_to_go >= min(2 * lead, rooms[away] - 5):
                away = None
            way = -away if away is not None else 1 if ticks_to_go > 0 else -1
            wanted = (way * dx, way * dy)
            runs = self.running(aim, seen)
            if runs is None:
                continue
            if runs != wanted:
                self.steer(*wanted)
                continue
            off = side(target) - side(aim)
            if abs(off) > tolerance:
                # One axis turned for a while moves the crosshair onto a parallel diagonal,
                # 2 a tick nearer the target's; the x axis moves it by -2 * way * dx * dy.
                turn_x = off * way * dx * dy < 0
                ticks = min(abs(off) // 2, 40)
                if turn_x:
                    self.steer(-way * dx, way * dy)
                else:
                    self.steer(way * dx, -way * dy)
                time.sleep(ticks * self.tick)
                self.steer(*wanted)
                continue
            if away is not None:
                continue
            arrives = seen + abs(ticks_to_go) * self.tick
            if arrives - time.monotonic() < self.LEAD:
                continue  # too near after all: the next look sends it away
            time.sleep(arrives - time.monotonic())
            self.game.server.press("space")
            self.last = None
            return
        raise AssertionError(f"could not bring the crosshair to {target} in {timeout} s")

    @staticmethod
    def room_behind(target, approach):
        """How many ticks the crosshair can run back from the target against `approach` before
        a line reaches the edge of its travel and turns round by itself."""
        return min((p if step > 0 else AIM_LIMIT - p) for p, step in zip(target, approach))


def towards(direction, radius):
    """The client point at `radius` from the board centre towards the screen point `direction`
    taken from the board's centre."""
    length = math.hypot(*direction)
    return (BOARD_CENTRE[0] + direction[0] / length * radius,
            BOARD_CENTRE[1] + direction[1] / length * radius)


def along_the_radius(point):
    """The diagonal nearest to the radius through the point: a dart off in time lands off along
    the radius, where the singles are widest."""
    dx, dy = point[0] - BOARD_CENTRE[0], point[1] - BOARD_CENTRE[1]
    return (1 if dx >= 0 else -1, 1 if dy >= 0 else -1)


class PlayingWithTheKeyboard(desktop.GameTest):
    def setUp(self):
        super().setUp()
        self.reader = self.game.reader
        self.game.focus()
        # The X server's focus comes first; a menu's access key is the window's once the window
        # itself has taken it in, which a busy machine may leave for a while.
        wait_for(self.reader.active, "the window to be the active one")
        self.bare = self.game.client_image()
        self.numbers = self.board_numbers()
        self.speed_up()
        self.player = Player(self.game, self.bare, INTERVAL_MS / 1000)
        self.reader.listen("object:state-changed:showing")

    def speed_up(self):
        """Shows the speed bar, gives it the keyboard with Tab, makes the game faster with the
        right arrow and gives the keys back to the game with Escape."""
        self.choose("alt+i", "SpelNivå", "s")
        bar = wait_for(lambda: next((n for n in self.reader._descendants(self.reader.window)
                                     if n.getRoleName() == "scroll bar"
                                     and self.reader._showing(n)), None), "the speed bar")

        def value():
            return round(bar.queryValue().currentValue)

        def focused():
            return bar.getState().contains(self.reader._pyatspi.STATE_FOCUSED)
        self.game.keys("Tab")
        wait_for(focused, "the speed bar to have the keyboard")
        while value() > INTERVAL_MS:
            expected = value() - 1
            self.game.keys("Right")
            wait_for(lambda: value() == expected, f"the interval {expected}")
        self.game.keys("Escape")
        wait_for(lambda: not focused(), "the keys given back to the game")

    def choose(self, access_key, item, *keys):
        """A menu item by the keyboard, as a player who looks before typing on: the access key
        opens the menu, and the keys that choose the item follow once it shows on the screen."""
        def shown():
            return self.reader._showing_item(self.reader.window, item)
        # A player who sees no menu open presses the access key again: on a busy machine the
        # window may take in the first press before its menu bar is ready for it.
        for _ in range(2):
            self.game.keys("Escape", access_key, delay_ms=15)
            try:
                wait_for(shown, f'the menu item "{item}" on the screen', timeout=5)
                break
            except AssertionError:
                continue
        else:
            self.game.keys("Escape", access_key, delay_ms=15)
            wait_for(shown, f'the menu item "{item}" on the screen')
        self.game.keys(*keys, delay_ms=15)

    def board_numbers(self):
        """Where each board number is drawn, as a screen reader finds it: number -> the client
        point of its label's centre, taken from the board's centre."""
        import pyatspi

        def read():
            found = {}
            for node in self.reader._descendants(self.reader.window):
                if node.getRoleName() == "label" and node.name.isdigit():
                    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    x = e.x + e.width / 2 - self.game.client_left
                    y = e.y + e.height / 2 - self.game.client_top
                    if x < 307 and e.width > 0:
                        found[int(node.name)] = (x - BOARD_CENTRE[0], y - BOARD_CENTRE[1])
            return len(found) == 20 and found

        return wait_for(read, "the twenty board numbers")

    def single(self, number):
        return towards(self.numbers[number], SINGLES_RADIUS)

    def panel(self, caption):
        return self.reader.panel()[caption]

    def throw(self, target, along, tolerance):
        """One dart: returns the panel after it, and checks that it was heard once as shown."""
        throws = int(self.panel("Antal kast") or 0)
        self.reader.heard()
        self.player.throw_at(target, along, tolerance)
        wait_for(lambda: self.panel("Antal kast") == str(throws + 1), "the throw counted")
        heard = self.reader.hear("the throw", lambda e: e.appeared("notification"))
        box = self.answer_a_box()
        told = [e.name for e in heard + self.reader.heard() if e.appeared("notification")]
        self.assertEqual(told, [self.reader.throw_as_told()], "each throw heard once")
        return box

    def answer_a_box(self):
        """If "Nä!" came up: answers it with Enter, as the keyboard player does."""
        try:
            wait_for(self.game.message_boxes, "a box", timeout=0.3)
        except AssertionError:
            return False
        self.game.keys("Return")
        wait_for(lambda: not self.game.message_boxes(), "the box to close with Enter")
        return True

    def new_marker(self, before):
        """The one marker on the screen that was not among `before`."""
        def new():
            found = [m for m in self.player.markers()
                     if all(abs(m[0] - o[0]) + abs(m[1] - o[1]) > 4 for o in before)]
            return found[0] if len(found) == 1 else None
        return wait_for(new, "the new dart's marker on the screen")

    def collect_if_due(self):
        if self.panel("Status") == "Hämta pilarna":
            self.game.keys("space")
            wait_for(lambda: self.panel("Status") is None, "the darts collected")

    def test_a_game_of_301_from_the_first_double_to_zero(self):
        self.choose("alt+m", "Kör 301-an", "Down", "Return")
        wait_for(lambda: self.panel("Kvar") == "301", '"Kvar" showing 301')

        # The double ring runs along a diagonal where it is tangent to one, at 45 degrees up
        # and right of the centre: a little left of there lies double 18.
        tangent = towards((1, -1), DOUBLE_RADIUS)
        double = (tangent[0] - 10, tangent[1] - 10)
        while self.panel("Kvar") == "301":
            self.collect_if_due()
            self.throw(double, (1, 1), tolerance=3)
        self.assertEqual(int(self.panel("Kvar")), 301 - int(self.panel("Utfall")))

        while int(self.panel("Kvar")) > 0:
            self.collect_if_due()
            left = int(self.panel("Kvar"))
            target = self.single(20 if left > 20 else left)
            markers = self.player.markers()
            box = self.throw(target, along_the_radius(target), tolerance=6)
            now = int(self.panel("Kvar"))
            scored = int(self.panel("Utfall"))
            self.assertEqual(now, left - scored, "a throw subtracts its score")
            if now > 0:
                self.assertFalse(box)
                continue
            # Off a double the finishing throw is told, and the game ends all the same. A dart
            # whose Space came late may have finished on a double: its marker tells.
            ring = ring_at(self.new_marker(markers))
            if scored % 2:
                self.assertNotEqual(ring, "double")
            if ring is not None:  # beside a ring's edge the test does not guess
                self.assertEqual(box, ring != "double", f"a finish in the {ring} ring")
            elif scored % 2:
                self.assertTrue(box, "an odd finish is off a double")
        self.game.server.screenshot(name="keyboard-301-finished")

        # The game is over: Space only hides "Status", and throws nothing.
        throws = self.panel("Antal kast")
        self.game.keys("space")
        settle(0.5)
        self.assertEqual(self.panel("Antal kast"), throws)
        self.assertEqual(self.panel("Kvar"), "0")
        self.assertFalse(self.game.message_boxes())

    def test_round_the_clock_from_1_to_20(self):
        self.choose("alt+m", 'Kör "klockan"', "Return")
        wait_for(lambda: self.panel("Träffa") == "1", '"Träffa" showing 1')
        while True:
            self.collect_if_due()
            number = int(self.panel("Träffa"))
            target = self.single(number)
            self.throw(target, along_the_radius(target), tolerance=6)
            if number == 20 and self.panel("Utfall") == "20":
                break
        # At 20 the game stays at 20.
        self.assertEqual(self.panel("Träffa"), "20")


if __name__ == "__main__":
    desktop.main()

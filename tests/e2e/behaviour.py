"""The behaviour table (support.behaviour) on the built game in a real X server: every case in
order on one game window, through the desktop's driver (support.x11.Game), what the player reads
taken over AT-SPI as a screen reader reads it.

Usage: behaviour.py PATH_TO_KROKVALL
"""

from support import behaviour, desktop
from support.desktop import settle
from support.x11 import wait_for

# How long a case's input may take to show, on a busy machine.
SHOWN_WITHIN = 10.0


class TheBehaviourTable(desktop.GameTest):
    def setUp(self):
        super().setUp()
        self.game.focus()
        # A menu's access key is the window's once the window itself has taken the keyboard.
        wait_for(self.game.reader.active, "the window to be the active one")

    def read(self, case):
        return behaviour.reads(case, self.game)

    def start(self):
        """A new game of round the clock with no box open, as every case starts; a menu choice
        typed before the window's menu bar takes keys is typed again."""
        self.game.answer_boxes()
        start = behaviour.Case("start", (behaviour.choose(*behaviour.ROUND_THE_CLOCK),),
                               behaviour.START)
        for attempt in range(2):
            behaviour.run(start, self.game)
            try:
                wait_for(lambda: self.read(start) == start.reads, "a new game of round the clock",
                         timeout=SHOWN_WITHIN / 2)
                return
            except AssertionError:
                if attempt:
                    raise

    def test_every_case(self):
        for case in behaviour.cases():
            with self.subTest(case.name):
                self.start()
                behaviour.run(case, self.game)
                try:
                    wait_for(lambda: self.read(case) == case.reads, "the case's reads",
                             timeout=SHOWN_WITHIN)
                except AssertionError:
                    pass  # the comparison below says what differs
                # Whatever an input that should do nothing did shows by now.
                settle()
                self.assertEqual(self.read(case), case.reads)
                self.assertEqual(self.game.message_boxes(), [], "no box")


if __name__ == "__main__":
    desktop.main()

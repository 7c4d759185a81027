#!/usr/bin/env python3
"""The behaviour table (support.behaviour) on the game's page in a headless Chromium: every case
in order on one page, through the page's driver (support.player.Player), with real input events.

    behaviour_test.py --page build-web/page [unittest args]
"""

import argparse
import sys
import unittest

from support import behaviour, pages, static_server, waiting
from support.chromium import chromium
from support.player import Player

ARGS = None

# How long a case's input may take to show, on a busy machine.
SHOWN_WITHIN = 10.0
# The frames the page shows after a case's last input before its reads are taken as they stay.
SETTLE_FRAMES = 2


class TheBehaviourTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = static_server.serve(ARGS.page)
        address, _ = cls.server.__enter__()
        cls.browser = chromium(width=800, height=600)
        cls.driver = cls.browser.__enter__()
        pages.open_game(cls.driver, address)
        cls.player = Player(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.server.__exit__(None, None, None)

    def read(self, case):
        return behaviour.reads(case, self.player)

    def start(self):
        """A new game of round the clock with no box open, as every case starts."""
        self.player.answer_box()
        start = behaviour.Case("start", (behaviour.choose(*behaviour.ROUND_THE_CLOCK),),
                               behaviour.START)
        behaviour.run(start, self.player)
        waiting.wait_for(lambda: self.read(start) == start.reads, "a new game of round the clock",
                         SHOWN_WITHIN)

    def test_every_case(self):
        for case in behaviour.cases():
            with self.subTest(case.name):
                self.start()
                behaviour.run(case, self.player)
                # Every event sent has been taken and shown once the page shows its next frames.
                self.player.frames(SETTLE_FRAMES)
                self.assertEqual(self.read(case), case.reads)
                self.assertFalse(self.player.box_open(), "no box")
        self.assertEqual(pages.console_errors(self.driver), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True)
    ARGS, rest = parser.parse_known_args()
    pages.require_page(ARGS.page)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

"""Behaviour stated once for every front end: a table of cases, each a name, what a player does
(the drivers' verbs: choose(menu, item), click(x, y), key(key)) and what the player then reads in
the side panel's frames. The desktop's runner (tests/e2e/behaviour.py, through support.x11.Game)
and the page's (tests/web/behaviour_test.py, through support.player.Player) run every case in
order on one window, each from the same start: a new game of round the clock, no box open.

What the player reads is stated here, as the game must show it; the places a case aims at are
the game's own where a fact gives them (a frame, the speed bar), and stated where none does (the
board's numbers, a point of the board).
"""

from dataclasses import dataclass

from support import facts

# The menu items a case chooses, by the captions shown.
ROUND_THE_CLOCK = ("Meny", 'Kör "klockan"')
SPEED_BAR = ("Inställningar", "SpelNivå")

# What a new game of round the clock shows: the number to hit, and no throw yet.
START = {"Träffa": "1", "Antal kast": None, "Status": None}

# A point of the board, clear of its numbers, the side panel and the speed bar: a click there
# throws.
ON_THE_BOARD = (200, 230)
# The middle of the board's numbers 20, 11, 3 and 6 (top, left, bottom, right).
BOARD_NUMBERS = ((150, 12), (12, 150), (150, 288), (288, 150))


@dataclass(frozen=True)
class Case:
    name: str
    steps: tuple  # verbs, each a tuple: ("choose", menu, item), ("click", x, y, button),
    #               ("key", key, alt)
    reads: dict  # frame caption -> the text its read-out shows, None where the frame is hidden


def click(x, y, button="left"):
    return ("click", x, y, button)


def key(name, alt=False):
    """A key by its DOM name (" ", "Escape", "m"), with Alt held if asked."""
    return ("key", name, alt)


def choose(menu, item):
    return ("choose", menu, item)


def _throw():
    return click(*ON_THE_BOARD)


def _middle(place):
    left, top, width, height = place
    return left + width // 2, top + height // 2


def _frame_points(caption):
    """The middle of a frame, where its read-out lies, and a point inside its edge beside the
    read-out."""
    left, top, width, _ = place = facts.frame_place(caption)
    return _middle(place), (left + width - 4, top + 12)


def _speed_bar_points():
    """The speed bar's left arrow, its track's middle and its right arrow."""
    left, top, width, height = facts.speed_bar_place()
    middle = top + height // 2
    return (left + 3, middle), (left + width // 2, middle), (left + width - 4, middle)


def cases():
    """The table, in the order the runners take it. Each case ends on what it leaves shown: where
    nothing may happen, a throw on the board comes last, so the count read shows both that the
    throw came through and that nothing before it threw. No case's reads are the start's, which a
    read taken before the case's input has shown would match."""
    return (
        Case("a click on a board number throws nothing",
             (*(click(x, y) for x, y in BOARD_NUMBERS), _throw()),
             {"Antal kast": "1", "Status": None}),
        Case("a click on a side-panel frame or its read-out throws nothing",
             (_throw(),
              *(click(*point) for caption in ("Träffa", "Antal kast", "Utfall")
                for point in _frame_points(caption)),
              _throw()),
             {"Antal kast": "2", "Status": None}),
        Case("the right and the middle button throw nothing",
             (click(*ON_THE_BOARD, "right"), click(*ON_THE_BOARD, "middle"), _throw()),
             {"Antal kast": "1"}),
        Case("a key with Alt held is not the game's: Alt and Space throws nothing",
             (key(" ", alt=True), key(" ")),
             {"Antal kast": "1"}),
        # A menu opened by its access key holds the keyboard; Escape closes it, and a second
        # Escape leaves the menu bar, as a desktop's menu bar takes it.
        Case("a menu opened by its access key is left with Escape twice, and Space then throws",
             (key("m", alt=True), key("Escape"), key("Escape"), key(" ")),
             {"Antal kast": "1"}),
        Case("a click on the speed bar throws nothing",
             (choose(*SPEED_BAR), *(click(*point) for point in _speed_bar_points()), _throw(),
              choose(*SPEED_BAR)),
             {"Antal kast": "1"}),
    )


def run(case, driver):
    """Does what the case's player does, through a front end's driver."""
    for verb, *args in case.steps:
        if verb == "choose":
            driver.choose(*args)
        elif verb == "click":
            driver.click(*args)
        elif verb == "key":
            driver.key(args[0], alt=args[1])
        else:
            raise ValueError(f"no verb {verb!r} in {case.name!r}")


def reads(case, driver):
    """What the player reads of the frames that the case names."""
    return {caption: driver.read_out(caption) for caption in case.reads}

#!/usr/bin/env python3
"""Ending the real game window in the middle of a game, with darts on the board and the
crosshair running at the 1 ms interval.

    shutdown.py KROKVALL quit-menu | close-button | close-minimised | close-during-box

quit-menu, close-button and close-minimised each end the program at once with exit code 0:
"&Avsluta", the title bar's close button (the window manager's close request, WM_DELETE_WINDOW),
and the close button while the window is minimised.

close-during-box: while a "Nä!" box is open, a close request to the main window is refused, and
once the box is answered the game goes on. The box's own close button answers it like OK. Then
"&Avsluta" ends the program with exit code 0.
"""

import time

from support import window_manager as xs
from support.facts import mode

GAME_301 = mode("game301")

EXIT_WAIT = 5  # seconds: far longer than a clean exit takes; only a hang runs into it
BOARD_POINTS = [(150, 200), (100, 150), (200, 110), (130, 90), (210, 190)]


def start_game(display, program):
    """The game at the 1 ms interval, 301 chosen and two darts on the board."""
    game = display.start_game(program)
    xs.set_fastest_speed(game)
    game.choose_game(GAME_301)
    xs.wait_for(lambda: xs.frame_shown(game, xs.KVAR), '"Kvar" to show after 301 is chosen',
                timeout=5)
    for x, y in BOARD_POINTS[:2]:
        game.click_at(x, y)
        time.sleep(0.3)
        game.answer_boxes()
    xs.wait_for(lambda: xs.frame_shown(game, xs.ANTAL_KAST), '"Antal kast" after two throws',
                timeout=5)
    return game


def expect_clean_exit(display, game, what):
    code = game.exit_code(EXIT_WAIT, what)
    if code != 0:
        raise xs.Failure(f"{what} ended the game with exit code {code}: {game.errors()}")
    left = display.windows(xs.TITLE) + display.windows(xs.BOX_TITLE)
    if left:
        raise xs.Failure(f"{what} left windows behind: {left}")


def open_box(game):
    """Throws until the start rule of 301 answers with a "Nä!" box; returns the box. A game
    started by a double gives no more such boxes, so now and then 301 is chosen afresh."""
    for attempt in range(60):
        if attempt % 8 == 7:
            game.choose_game(GAME_301)
        game.click_at(*BOARD_POINTS[attempt % len(BOARD_POINTS)])
        try:
            return xs.wait_for(game.message_boxes, "a box", timeout=0.5)[0]
        except xs.Failure:
            continue
    raise xs.Failure('no "Nä!" box after 60 throws')


def quit_menu(display, game):
    game.choose("Meny", "Avsluta")
    expect_clean_exit(display, game, '"&Avsluta"')


def close_button(display, game):
    display.close_request(game.window)
    expect_clean_exit(display, game, "the close button")


def close_minimised(display, game):
    display.xdotool("windowminimize", "--sync", game.window)
    xs.wait_for(lambda: display.is_minimised(game.window), "the window to be minimised",
                timeout=5)
    display.close_request(game.window)
    expect_clean_exit(display, game, "the close button of the minimised window")


def close_during_box(display, game):
    box = open_box(game)
    display.close_request(game.window)
    time.sleep(1)
    if not game.running():
        raise xs.Failure("a close request during the box ended the game")
    if not display.windows(xs.TITLE):
        raise xs.Failure("a close request during the box closed the main window")
    if game.message_boxes() != [box]:
        raise xs.Failure("a close request to the main window closed the box")

    game.activate(box)
    display.xdotool("key", "Return")
    xs.wait_for(lambda: not game.message_boxes(), "the box to go when answered with Enter",
                timeout=5)
    time.sleep(1)
    if not game.running() or not display.windows(xs.TITLE):
        raise xs.Failure("the refused close request was carried out after the box was answered")

    # The game goes on: more throws, and another box, closed by its own close button.
    box = open_box(game)
    display.close_request(box)
    xs.wait_for(lambda: not game.message_boxes(), "the box to go at its close button", timeout=5)
    time.sleep(0.5)
    if not game.running() or not display.windows(xs.TITLE):
        raise xs.Failure("closing the box closed the game")
    game.activate(game.window)
    game.choose("Hjälp", "Hur gör man...?")
    xs.wait_for(lambda: xs.help_shown(game), "the help panel after the boxes", timeout=5)

    game.choose("Meny", "Avsluta")
    expect_clean_exit(display, game, '"&Avsluta" after the boxes')


SCENARIOS = {
    "quit-menu": quit_menu,
    "close-button": close_button,
    "close-minimised": close_minimised,
    "close-during-box": close_during_box,
}


def shutdown(display, program, argv):
    if len(argv) != 1 or argv[0] not in SCENARIOS:
        raise xs.Failure("name one of: " + ", ".join(SCENARIOS))
    game = start_game(display, program)
    try:
        SCENARIOS[argv[0]](display, game)
    finally:
        game.end()


if __name__ == "__main__":
    xs.main(shutdown)

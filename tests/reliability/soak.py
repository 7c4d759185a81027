#!/usr/bin/env python3
"""Soak of the real game window: at the 1 ms interval it receives random clicks, double clicks,
mouse moves and menu choices for a while, with every "Nä!" box answered with Enter. Afterwards
the game must be alive and answering (the help item still toggles the help panel), its resident
memory must not have grown steadily since the warm-up, and "&Avsluta" must end it with exit
code 0.

Steady growth is growth in both halves of the time after the warm-up. A cache that Qt fills once,
when the random input first reaches some state of a widget, grows the memory in one step, in one
half only; a leak grows it in both.

    soak.py KROKVALL [--seconds N] [--warmup N] [--seed N]

The ctest entry runs a short form; `soak.py build/src/qt/krokvall --seconds 300 --warmup 30` is
the long one.
"""

import argparse
import random
import time

from support import window_manager as xs

GROWTH_LIMIT_KIB = 512  # in each half of the time after the warm-up
STEP_LIMIT_KIB = 4096  # in all, however it came


def random_point(rng, margin):
    """A point of the client area, or up to `margin` pixels round it."""
    return (rng.uniform(-margin, xs.CLIENT_WIDTH + margin),
            rng.uniform(-margin, xs.CLIENT_HEIGHT + margin))


def clickable_point(rng):
    """A point of the client area off the speed bar, which would change the interval."""
    bar_x, bar_y, bar_width, bar_height = xs.SPEED_BAR
    while True:
        x = rng.randrange(xs.CLIENT_WIDTH)
        y = rng.randrange(xs.CLIENT_HEIGHT)
        if not (bar_x - 2 <= x < bar_x + bar_width + 2 and bar_y - 2 <= y < bar_y + bar_height + 2):
            return x, y


class Storm:
    def __init__(self, game, rng):
        self.game = game
        self.rng = rng
        self.counts = dict.fromkeys(
            ("moves", "clicks", "double clicks", "menu choices", "boxes"), 0)
        self.choices = set()  # which menu choices have been made

    def step(self):
        game, rng = self.game, self.rng
        pick = rng.random()
        if pick < 0.40:
            moves = []
            for _ in range(rng.randint(1, 6)):
                sx, sy = game.screen_point(*random_point(rng, 40))
                moves += ["mousemove", int(sx), int(sy), "sleep", 0.003]
            game.server.xdotool(*moves)
            self.counts["moves"] += len(moves) // 4
        elif pick < 0.70:
            game.click_at(*clickable_point(rng))
            self.counts["clicks"] += 1
        elif pick < 0.82:
            game.click_at(*clickable_point(rng), repeat=2, delay_ms=40)
            self.counts["double clicks"] += 1
        elif pick < 0.95:
            game.activate(game.window)
            choice = rng.randrange(5)
            self.choices.add(choice)
            if choice < 3:
                game.choose_game(choice)
            elif choice == 3:
                # The speed bar, shown or hidden; the interval stays.
                game.choose("Inställningar", "SpelNivå")
            else:
                game.choose("Hjälp", "Hur gör man...?")  # the help panel
            self.counts["menu choices"] += 1
        else:
            time.sleep(rng.uniform(0.01, 0.1))
        self.counts["boxes"] += game.answer_boxes()

    def run_until(self, deadline):
        while time.monotonic() < deadline:
            self.step()
            if not self.game.running():
                raise xs.Failure("the game ended during the soak: " + self.game.errors())

    def warm_up(self, deadline, latest):
        """Runs until `deadline`, and on until the window has shown everything once (every menu
        choice and a "Nä!" box), but not past `latest`: what is made once and kept, such as a
        font or the box's widgets, is not growth."""
        self.run_until(deadline)
        while (len(self.choices) < 5 or self.counts["boxes"] == 0) and time.monotonic() < latest:
            self.run_until(time.monotonic() + 1)

    def settle(self):
        """Answers what is open and lets the window catch up."""
        self.game.keys("Escape")
        time.sleep(0.3)
        while self.game.answer_boxes():
            time.sleep(0.3)


def soak(display, program, argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=25)
    parser.add_argument("--warmup", type=float, default=8)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args(argv)
    seed = options.seed if options.seed is not None else random.randrange(1 << 32)
    print(f"soak: {options.seconds:g} s, warm-up {options.warmup:g} s, seed {seed}", flush=True)
    rng = random.Random(seed)

    game = display.start_game(program)
    try:
        xs.set_fastest_speed(game)
        game.choose_game(rng.randrange(3))
        storm = Storm(game, rng)
        start = time.monotonic()
        storm.warm_up(start + options.warmup, start + options.seconds / 2)
        storm.settle()
        warm_rss = game.rss_kib()
        warm_end = time.monotonic()
        storm.run_until(warm_end + (start + options.seconds - warm_end) / 2)
        storm.settle()
        half_rss = game.rss_kib()
        storm.run_until(start + options.seconds)
        storm.settle()
        end_rss = game.rss_kib()
        print("soak: sent " + ", ".join(f"{n} {what}" for what, n in storm.counts.items()) +
              f"; resident memory {warm_rss} KiB after the warm-up, {half_rss} KiB half way, "
              f"{end_rss} KiB at the end")

        if not game.running():
            raise xs.Failure("the game ended during the soak")
        if not display.windows(xs.TITLE):
            raise xs.Failure("the game's window is gone")
        game.activate(game.window)
        shown = xs.help_shown(game)
        for _ in range(2):
            game.choose("Hjälp", "Hur gör man...?")
            shown = not shown
            xs.wait_for(lambda want=shown: xs.help_shown(game) == want,
                        "the help item to " + ("show" if shown else "hide") + " the help panel",
                        timeout=5)
        halves = (half_rss - warm_rss, end_rss - half_rss)
        if min(halves) >= GROWTH_LIMIT_KIB:
            raise xs.Failure(f"resident memory grew steadily after the warm-up: by {halves[0]} "
                             f"and then {halves[1]} KiB")
        if end_rss - warm_rss >= STEP_LIMIT_KIB:
            raise xs.Failure(f"resident memory grew by {end_rss - warm_rss} KiB after the warm-up")

        game.choose("Meny", "Avsluta")
        code = game.exit_code(10, '"&Avsluta"')
        if code != 0:
            raise xs.Failure(f"the game ended with exit code {code}")
    finally:
        game.end()


if __name__ == "__main__":
    xs.main(soak)

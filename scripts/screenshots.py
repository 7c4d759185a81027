#!/usr/bin/env python3
"""Makes the README's pictures from the real program, played as a player plays it, so that they
show what the game shows:

- the window (docs/screenshot.png): the built game on a virtual X server at a scale factor of 2,
  a game of 301 started from the menu with the keyboard, and darts thrown with xdotool until the
  game has started on a double and three darts are on the board;
- the page on a phone (docs/screenshot-phone.png): the built web page in a headless Chromium at a
  phone's size, with touch, a game of 301 started from its menu and three darts thrown by taps.

scripts/screenshots.sh builds what this needs and runs it. By hand, from the repository's root,
with the tests' support package (tests/support) on the path:

    PYTHONPATH=tests KROKVALL_GAME_FACTS=build/tests/game_facts.json \
        scripts/screenshots.py --program build-play/src/qt/krokvall --page build-web/page --out docs
"""

import argparse
import os
import subprocess
import sys
import time

from support import facts
from support.crosshair import AIM_LIMIT, BOARD_CENTRE, Crosshair, ring_at
from support.png import Image
from support.x11 import CLIENT_HEIGHT, CLIENT_WIDTH, Failure, Game, XServer, wait_for

# The window is shot at twice its size, as on a high-density screen.
SCALE = 2
# The speed the game starts at: one step of each aiming line every 25 ms.
TICK_S = 0.025
# Where the mouse rests on the board while the darts are thrown; moving there from the top left
# of the client area sends both lines right and down.
REST = (200, 200)
REST_FROM = (40, 40)
# How long a box takes at most to come up after a click.
BOX_WAIT_S = 1.0
# The rings a dart on the board lands in.
ON_THE_BOARD = ("single", "double", "triple", "bull")
# The game the pictures show, by its mode (and its item in the game menu).
GAME_301 = facts.mode("game301")


class ScaledGame(Game):
    """The game at SCALE: its client area fills the window below the menu bar, and client points
    are pixels of the game's own CLIENT_WIDTH x CLIENT_HEIGHT."""

    def __init__(self, server, program):
        super().__init__(server, program)
        self.client_left = self.left + (self.width - SCALE * CLIENT_WIDTH) // 2
        self.client_top = self.top + self.height - SCALE * CLIENT_HEIGHT

    def screen_point(self, client_x, client_y):
        return self.client_left + SCALE * client_x, self.client_top + SCALE * client_y

    def client_image(self, name=None):
        """The client area now at the game's own pixels: one device pixel of each SCALE x SCALE
        block, which the aiming lines and markers cover whole."""
        shot = self.server.screenshot().crop(self.client_left, self.client_top,
                                             SCALE * CLIENT_WIDTH, SCALE * CLIENT_HEIGHT)
        row_bytes = 3 * SCALE * CLIENT_WIDTH
        rows = []
        for y in range(CLIENT_HEIGHT):
            row = shot.pixels[SCALE * y * row_bytes:(SCALE * y + 1) * row_bytes]
            rows.append(b"".join(row[i:i + 3] for i in range(0, len(row), 3 * SCALE)))
        return Image(CLIENT_WIDTH, CLIENT_HEIGHT, b"".join(rows))


def distance_from_centre(point):
    return ((point[0] - BOARD_CENTRE[0]) ** 2 + (point[1] - BOARD_CENTRE[1]) ** 2) ** 0.5


def look(game, bare):
    """The crosshair on a fresh screenshot, and the moment it was taken."""
    before = time.monotonic()
    image = game.client_image()
    taken = (before + time.monotonic()) / 2
    return Crosshair(bare, image), taken


def throw_into(game, bare, rings, lead_s=0.25, margin=1):
    """Waits for the crosshair's path to run through one of `rings`, and clicks when it is there,
    give or take `margin` steps. Returns the markers before the throw."""
    while True:
        first, _ = look(game, bare)
        second, taken = look(game, bare)
        if first.aim is None or second.aim is None or first.aim == second.aim:
            continue
        step = tuple((b > a) - (b < a) for a, b in zip(first.aim, second.aim))
        if 0 in step:
            continue

        def at(ticks):
            return tuple(a + s * ticks for a, s in zip(second.aim, step))

        lead = int(lead_s / TICK_S) + 1
        for ticks in range(lead, int(2 * AIM_LIMIT)):
            points = [at(ticks + k) for k in range(-margin, margin + 1)]
            if any(not 2 <= c <= AIM_LIMIT - 2 for p in points for c in p):
                break  # the lines turn at an edge before: look again after it
            if all(ring_at(p) in rings for p in points):
                time.sleep(max(0.0, taken + ticks * TICK_S - time.monotonic()))
                game.server.xdotool("click", 1)
                return second.markers()
        time.sleep(0.2)


def answer_box(game):
    """Answers a "Nä!" box if one comes up after a throw; whether one came."""
    try:
        box = wait_for(lambda: next(iter(game.message_boxes()), None), "a box",
                       timeout=BOX_WAIT_S)
    except Failure:
        return False
    game.server.xdotool("windowfocus", "--sync", box, "key", "Return")
    wait_for(lambda: not game.message_boxes(), "the box to close")
    game.focus()
    return True


def new_marker(game, bare, before):
    def found():
        markers = look(game, bare)[0].markers()
        new = [m for m in markers
               if all(abs(m[0] - o[0]) + abs(m[1] - o[1]) > 4 for o in before)]
        return new[0] if len(new) == 1 else None

    return wait_for(found, "the new dart on the board", timeout=5)


def shoot_window(program, out):
    with XServer(screen="1024x768x24") as server:
        server.env["QT_SCALE_FACTOR"] = str(SCALE)
        game = ScaledGame(server, program)
        try:
            game.focus()
            bare = wait_for(lambda: (image := game.client_image()).colours()[0] != (0, 0, 0)
                            and image, "the board on the screen")
            game.move_to(*REST_FROM)
            game.choose_game(GAME_301)
            wait_for(lambda: look(game, bare)[0].aim, "the crosshair on the board")
            game.move_to(*REST)

            started, visit = False, 0
            for _ in range(60):
                rings = ON_THE_BOARD if started else ("double",)
                before = throw_into(game, bare, rings)
                refused = answer_box(game)
                marker = new_marker(game, bare, before)
                visit += 1
                print(f"screenshots: a dart at {marker}, {ring_at(marker)}"
                      f"{', refused' if refused else ''}", file=sys.stderr)
                if not started:
                    # Before the start only a double scores; anything else scoring brings a box.
                    started = not refused and distance_from_centre(marker) < 120
                    if not started:
                        visit = 0 if visit == 3 else visit
                if visit == 3:
                    if started:
                        break
                    game.server.xdotool("click", 1)  # collects the darts
                    visit = 0
                    time.sleep(0.3)
            else:
                raise Failure("no game of 301 started on a double with three darts on the board")
            time.sleep(0.3)  # the last frame painted
            write_png(server.screenshot_ppm((game.left, game.top, game.width, game.height)),
                      out)
        finally:
            game.end()


def write_png(ppm, path):
    subprocess.run(["convert", "ppm:-", "-strip", path], input=ppm, check=True)
    print(f"screenshots: wrote {path}")


def shoot_phone(page, out, width=390, height=844, scale=3):
    # Selenium's, which the window's pictures do not need.
    from support import pages, static_server
    from support.chromium import chromium
    from support.player import Player

    pages.require_page(page)
    with static_server.serve(page) as (address, _), \
            chromium(touch=True) as driver:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})
        pages.open_game(driver, address)
        player = Player(driver)
        player.tap(player.title("Meny"))
        player.tap(player.row("Kör 301-an"))
        pages.wait_for(driver, "return window.krokvall.state().ticks > 0")
        # A tap throws at the crossing, wherever the finger is: a point of the board, away from
        # its numbers.
        finger = player.page_point(200, 200)
        darts, thrown = 0, []
        deadline = time.monotonic() + 60
        while darts < 3 and time.monotonic() < deadline:
            state = player.state()
            aim = (state["aimX"], state["aimY"])
            distance = distance_from_centre(aim)
            # The first dart into the double ring, the others anywhere on the board, apart.
            apart = all(abs(aim[0] - x) + abs(aim[1] - y) > 60 for x, y in thrown)
            if apart and ((117 <= distance <= 123) if darts == 0 else distance <= 110):
                thrown.append(aim)
                before = state["dartsOnBoard"]
                player.tap(finger)
                pages.wait_for(driver, "return window.krokvall.state().dartsOnBoard > "
                               "arguments[0]", 5, before)
                if driver.execute_script("return document.getElementById('messagebox').open"):
                    player.tap(player.center("#messagebox-ok"))
                    pages.wait_for(driver,
                                   "return !document.getElementById('messagebox').open")
                darts = player.state()["dartsOnBoard"]
            time.sleep(0.005)
        if darts < 3:
            raise Failure("could not throw three darts on the page")
        time.sleep(0.3)
        player.screenshot(out)
        print(f"screenshots: wrote {out}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the built krokvall")
    parser.add_argument("--page", required=True, help="the built web page's folder")
    parser.add_argument("--out", required=True, help="where the pictures go")
    parser.add_argument("--only", choices=("window", "phone"), help="make only this one")
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    if options.only in (None, "window"):
        shoot_window(options.program, os.path.join(options.out, "screenshot.png"))
    if options.only in (None, "phone"):
        shoot_phone(options.page, os.path.join(options.out, "screenshot-phone.png"))


if __name__ == "__main__":
    main()

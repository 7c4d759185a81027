"""The game's facts as the core declares them, for the tests to compare the screen with: its
message boxes, the size of its client area, the limit of the aiming lines, the board's centre and
bands, the menus and the display rate assumed when a screen reports none. src/facts/game_facts.cpp
writes them to the file that ctest names in KROKVALL_GAME_FACTS.

Only the Python standard library is used.
"""

import functools
import json
import os

VARIABLE = "KROKVALL_GAME_FACTS"


@functools.cache
def _facts():
    path = os.environ.get(VARIABLE)
    if not path:
        raise RuntimeError(f"{VARIABLE} names no file: it is the build's tests/game_facts.json, "
                           "which ctest names for the tests that read it")
    with open(path, encoding="utf-8") as facts:
        return json.load(facts)


def message_box(name):
    """The game's message box `name` (kStartOnADouble, kFinishOnADouble): (title, lines of the
    prompt)."""
    box = _facts()["messageBoxes"][name]
    return box["title"], box["lines"]


def client_size():
    """The client area below the menu bar: (width, height) in pixels."""
    client = _facts()["client"]
    return client["width"], client["height"]


def aim_limit():
    """The aiming lines travel over 0..aim_limit() client pixels on both axes."""
    return _facts()["aimLimit"]


def smallest_scale():
    """The smallest scale, device pixels to a client pixel, that either front end shows."""
    return _facts()["smallestScale"]


def display_rate():
    """The refresh rate, in Hz, that a front end assumes when its screen reports none."""
    return _facts()["displayRate"]


def board_centre():
    """The board's centre: (x, y) in client pixels."""
    x, y = _facts()["board"]["centre"]
    return x, y


def ring_bands():
    """The board's bands as a dart is scored, from the centre out: (from, to, name) in whole pixels
    from the centre, `to` excluded and None for the last band; the names are "bull", "outerBull",
    "single", "triple", "double" and "miss"."""
    return [(band["from"], band["to"], band["name"]) for band in _facts()["board"]["bands"]]


def menus():
    """The menu bar from left to right: each title {caption, shown, accessKey, items}, each
    item {id, caption, shown, accessKey, separator}; `caption` holds the access key's "&"."""
    return _facts()["menus"]


def menu_caption(shown):
    """The caption, with its "&", of the menu title or item that the menus show as `shown`."""
    for menu in menus():
        for entry in (menu, *menu["items"]):
            if entry["shown"] == shown:
                return entry["caption"]
    raise KeyError(f"no menu title or item shows {shown!r}")

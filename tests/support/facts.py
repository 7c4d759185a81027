"""The game's facts as the core declares them, for the tests to do their work with: its caption
and its message boxes (to find its windows by), the size of its client area, the limit of the
aiming lines, the board's centre and bands (to aim at a ring), the menus (to walk them), the
games, the speed bar's limits, the frames' places and the display rate assumed when a screen
reports none. src/facts/game_facts.cpp writes them to the file that ctest names in
KROKVALL_GAME_FACTS.

What a test states that the game must show (a caption's text, a control's place, a colour) it
states itself, and never reads here: a test does not ask the code what the code should be.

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


def _place(place):
    """A place as whole client pixels."""
    return tuple(int(value) for value in place)


def caption():
    """The window's caption, by which a test finds the window."""
    return _facts()["caption"]


def box_title():
    """The title that every message box of the game carries, by which a test finds one open."""
    titles = {box["title"] for box in _facts()["messageBoxes"].values()}
    if len(titles) != 1:
        raise RuntimeError(f"the message boxes carry several titles: {sorted(titles)}")
    return titles.pop()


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


def mode(name):
    """The game `name` ("roundTheClock", "game301", "game501") by the gameMode that runs it, which
    is also the index of its item in the game menu."""
    return _facts()["modes"][name]


def ring_code(name):
    """The ring code that the game state holds for the band `name` ("double", "single", ...)."""
    for band in _facts()["board"]["bands"]:
        if band["name"] == name:
            return band["ring"]
    raise KeyError(f"no band is named {name!r}")


def speed_limits():
    """The speed bar's ends: (slowest, fastest), the intervals in ms between ticks at its left and
    its right end."""
    bar = _facts()["speedBar"]
    return bar["slowest"], bar["fastest"]


def speed_bar_place():
    """The speed bar's place: (left, top, width, height) in client pixels."""
    return _place(_facts()["speedBar"]["place"])


def frame_place(caption):
    """The place of the frame captioned `caption` ("Kvar", "Antal kast"): (left, top, width,
    height) in client pixels."""
    for frame in _facts()["frames"]:
        if frame["caption"] == caption:
            return _place(frame["place"])
    raise KeyError(f"no frame is captioned {caption!r}")


def side_panel_captions():
    """The captions of the side panel's frames, every frame but the help panel's, by index."""
    return tuple(frame["caption"] for frame in _facts()["frames"]
                 if frame["index"] != _facts()["helpPanel"])


def frame_index(caption):
    """The index i of the frame Frame(i) captioned `caption`, which its read-out Label(i) shares."""
    for frame in _facts()["frames"]:
        if frame["caption"] == caption:
            return frame["index"]
    raise KeyError(f"no frame is captioned {caption!r}")


def help_panel_index():
    """The index of the frame that holds the help panel."""
    return _facts()["helpPanel"]


def menu_item(id):
    """The menu item `id` ("mnuAvsluta", "mnuNytt(0)"): its caption as shown."""
    for menu in menus():
        for item in menu["items"]:
            if item["id"] == id:
                return item["shown"]
    raise KeyError(f"no menu item {id!r}")


def menu_of(id):
    """The title, as shown, of the menu that holds the item `id`."""
    for menu in menus():
        if any(item["id"] == id for item in menu["items"]):
            return menu["shown"]
    raise KeyError(f"no menu item {id!r}")


def help_frame_place():
    """The place of the help panel's frame, which has no caption: (left, top, width, height)."""
    index = _facts()["helpPanel"]
    return next(_place(frame["place"]) for frame in _facts()["frames"] if frame["index"] == index)

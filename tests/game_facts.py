"""What the build writes down of the game for the tests to compare the screen with: its message
boxes and the size of its client area, as the core declares them. tests/e2e/message_texts.cpp
writes them to the file that ctest names in KROKVALL_E2E_MESSAGES.

Only the Python standard library is used.
"""

import functools
import json
import os

VARIABLE = "KROKVALL_E2E_MESSAGES"


@functools.cache
def _facts():
    path = os.environ.get(VARIABLE)
    if not path:
        raise RuntimeError(f"{VARIABLE} names no file: it is the build's tests/e2e/messages.json, "
                           "which ctest names for the tests that read it")
    with open(path, encoding="utf-8") as facts:
        return json.load(facts)


def message_box(name):
    """The game's message box `name` (kStartOnADouble, kFinishOnADouble): (title, lines of the
    prompt)."""
    box = _facts()[name]
    return box["title"], box["lines"]


def client_size():
    """The client area below the menu bar: (width, height) in pixels."""
    return _facts()["kClientWidth"], _facts()["kClientHeight"]

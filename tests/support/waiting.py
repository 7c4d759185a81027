"""Waiting for a condition that a test sees, for every test and helper that waits for one: the X11
session (support.x11), the page's (support.page) and the page in other browser engines
(web/engines_test.py), which cannot read the build's facts.

Only the Python standard library is used.
"""

import time


class Failure(AssertionError):
    """A check of a test failed."""


def wait_for(condition, what, timeout=10.0, interval=0.05, failure=Failure):
    """Waits until condition() returns something true, and returns it; raises `failure` when
    `timeout` seconds have passed without."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise failure(f"waited {timeout} s for {what}")
        time.sleep(interval)

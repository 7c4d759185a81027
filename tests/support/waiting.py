"""Waiting for a condition that a test sees, for the tests and helpers that wait for one: the X11
session (x11session.py) and the page in other browser engines (web/engines_test.py), which cannot
read the build's facts that x11session reads when it is imported.

Only the Python standard library is used.
"""

import time


def wait_for(condition, what, timeout=10.0, interval=0.05, failure=AssertionError):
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

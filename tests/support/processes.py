"""Child processes and their ending, for every test and helper that starts one: a child that
ends with the process that started it, a child asked to end and killed when it does not, a
process group ended at once, and the processes that a program left behind (a browser's) waited
for and killed.

Only the Python standard library is used.
"""

import contextlib
import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1  # prctl's option: the signal a child gets when its parent ends


def die_with_parent():
    """Makes a child process end when the process that started it ends, even if that one is
    killed (a preexec_fn)."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def end(process, timeout=5):
    """Ends a child process: asks it to terminate, and kills it if it is still there after
    `timeout` seconds. Nothing happens to one that has ended, or to None."""
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def end_group(process, timeout=30, interval=0.05):
    """Ends a child started in a session of its own (start_new_session) with every process in its
    group, as a terminal's Ctrl+C would a shell script's: asks them all to terminate, waits for
    them, and kills those still there after `timeout` seconds."""
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None and not group_members(process.pid):
            return
        time.sleep(interval)
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGKILL)
    process.wait()


def process_state(pid):
    """A process's state letter and its parent's id from /proc/PID/stat, or None once it is
    gone."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            # "PID (NAME) STATE PPID ...", where the name may hold spaces and brackets.
            state, parent = f.read().rsplit(")", 1)[1].split()[:2]
        return state, int(parent)
    except (OSError, IndexError, ValueError):
        return None


def group_members(group):
    """The ids of the running processes of the process group `group`, zombies left out."""
    members = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                state, _, pgrp = f.read().rsplit(")", 1)[1].split()[:3]
        except (OSError, ValueError):
            continue
        if int(pgrp) == group and state != "Z":
            members.append(int(entry))
    return members


def descendants(pid):
    """The ids of the processes that process `pid` started, and that those started."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        found = process_state(entry)
        if found:
            children.setdefault(found[1], []).append(int(entry))
    found, to_visit = [], [pid]
    while to_visit:
        for child in children.get(to_visit.pop(), []):
            found.append(child)
            to_visit.append(child)
    return found


def end_all(pids, timeout=10, interval=0.05):
    """Waits until the processes `pids` have ended, and kills those still there after `timeout`
    seconds."""
    def running():
        return [pid for pid in pids if (process_state(pid) or ("Z",))[0] != "Z"]

    deadline = time.monotonic() + timeout
    while running() and time.monotonic() < deadline:
        time.sleep(interval)
    for pid in running():
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)

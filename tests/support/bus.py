"""Session buses of the tests' own, set up one way: a bus that starts no services
(bare_session_bus.conf), so that nothing a browser or the game asks the bus for stays behind once
the test and its bus have ended; and the accessibility bus on it, where a test reads the game as
a screen reader does.

A test gets its bus either from the command that runs it (`COMMAND`, which the web tests'
CMakeLists.txt puts before theirs and scripts/bench.sh before the benchmarks) or by running
itself again on one (`run_on_a_private_session_bus`, as the desktop's tests do).

Only the Python standard library is used.
"""

import os
import subprocess
import sys

from support.processes import die_with_parent

CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_session_bus.conf")
# The command that runs the rest of a command line on a bus of its own.
COMMAND = ("dbus-run-session", f"--config-file={CONFIG}", "--")
ACCESSIBILITY_BUS = "/usr/libexec/at-spi-bus-launcher"

_ON_A_PRIVATE_BUS = "KROKVALL_PRIVATE_BUS"  # set for the script run again on its bus


def run_on_a_private_session_bus():
    """Runs this script again inside a session bus of its own, unless it runs in one already."""
    if os.environ.get(_ON_A_PRIVATE_BUS) == "1":
        return
    os.environ[_ON_A_PRIVATE_BUS] = "1"
    os.execvp(COMMAND[0], [*COMMAND, sys.executable, *sys.argv])


def start_accessibility_bus(env):
    """Starts the accessibility bus on the session bus, for the programs run with `env`, and has
    Qt programs of `env` speak on it; returns its launcher's process, for support.processes.end."""
    launcher = subprocess.Popen([ACCESSIBILITY_BUS, "--launch-immediately"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=die_with_parent)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_ACCESSIBILITY"] = "1"
    return launcher

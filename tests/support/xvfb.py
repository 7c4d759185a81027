"""A virtual X server of its own: Xvfb on a display number that it picks itself, which it writes
to a pipe once it accepts clients. Every program here that needs a private X server starts it
through this module: the X11 tests (support.x11), the benchmarks, the package test and
scripts/test.sh (run as a command, below, or as tests/xvfb.py) and the screenshots.

Like a desktop's, the server stays as it is between clients (-noreset): one that resets when its
last client leaves adds some 20 ms to every start of the game. It listens on no TCP port and ends
with the process that started it, even when that one is killed.

As a command it runs a program on a server of its own and ends the server after it, passing on
the program's exit code:

    PYTHONPATH=tests python3 -m support.xvfb [--screen WIDTHxHEIGHTxDEPTH] -- PROGRAM [ARG]...
    tests/xvfb.py [--screen WIDTHxHEIGHTxDEPTH] -- PROGRAM [ARGUMENT]...

Only the Python standard library is used.
"""

import argparse
import os
import signal
import subprocess
import sys

from support.processes import die_with_parent, end

SCREEN = "1280x1024x24"


class XvfbError(RuntimeError):
    """The X server did not start."""


class Xvfb:
    """Xvfb on a free display number. `display` is its name (":3"), `env()` the environment for
    programs on it. With `auth`, an X authority file, it lets in only clients that hold one of its
    cookies; without, every local client."""

    def __init__(self, screen=SCREEN, auth=None):
        self.screen = screen
        self.auth = auth
        self.display = None
        self._server = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        read_end, write_end = os.pipe()
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset", *(["-auth", self.auth] if self.auth else [])],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as pipe:
                number = pipe.readline().strip()
            if not number:
                raise XvfbError(f"Xvfb did not start (exit code {self._server.wait(5)})")
        except BaseException:
            self.stop()
            raise
        self.display = ":" + number
        return self.display

    def stop(self, timeout=5):
        server, self._server = self._server, None
        end(server, timeout)

    def env(self, base=None):
        """`base` (this process's environment by default) for a program on this display: with
        its DISPLAY, and without a Wayland display or another server's X authority."""
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("XAUTHORITY", None)
        return env


def main(argv):
    parser = argparse.ArgumentParser(
        description="Runs a program on a virtual X server of its own.")
    parser.add_argument("--screen", default=SCREEN, help=f"WIDTHxHEIGHTxDEPTH ({SCREEN})")
    parser.add_argument("command", nargs=argparse.REMAINDER,
                        help="-- PROGRAM [ARGUMENT]...")
    options = parser.parse_args(argv)
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no program to run")
    try:
        with Xvfb(options.screen) as server:
            program = subprocess.Popen(command, env=server.env())
            # Ctrl+C reaches the program from the terminal; a request to end (as from ctest's
            # timeout) is handed on to it. Either way this waits for it, then ends the server.
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            signal.signal(signal.SIGTERM, lambda *_: program.terminate())
            code = program.wait()
            # Killed by a signal: the shell's way of saying so.
            return 128 - code if code < 0 else code
    except XvfbError as error:
        print(f"xvfb.py: {error}", file=sys.stderr)
        return 1
    except FileNotFoundError as error:
        print(f"xvfb.py: {error.filename}: no such program", file=sys.stderr)
        return 127


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Runs a program on a virtual X server of its own, and ends the server after it (support.xvfb):

    tests/xvfb.py [--screen WIDTHxHEIGHTxDEPTH] -- PROGRAM [ARGUMENT]...

The command for scripts/test.sh, the package's tests and a shell by hand: run as a script, it
finds the support package beside it.
"""

import sys

from support.xvfb import main

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

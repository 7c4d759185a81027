#!/usr/bin/env bash
# Builds Krokvall for release with the bench preset (build-bench/) and the web page, and runs every
# benchmark through bench/run_benchmarks.py: the game's core, then the real window under a virtual
# X server and under Qt's offscreen platform, beside a baseline that repaints everything on every
# tick and a floor that only moves two lines, and the web page in headless Chromium beside a floor
# page. Prints the figures, the table of targets met, and as its
# last line one JSON object of all figures. Options go to run_benchmarks.py; a shorter run:
#
#   scripts/bench.sh --seconds 2 --repeats 3 --intervals 1,25 --sections core,xcb
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh bench >&2
build_preset bench >&2
# The web page, which the section "web" measures in headless Chromium, and Lighthouse, which scores
# it, from npm as package-lock.json pins it.
"${as_user[@]}" ./scripts/build-web.sh >&2
"${as_user[@]}" npm ci --no-audit --no-fund >&2

# A private session bus, as on a desktop, the tests' own that starts no services
# (tests/support/bus.py); without one, D-Bus would start a bus of its own for the display and
# leave it running. The benchmarks start their X servers and serve the page through the tests'
# support package, tests/support, which PYTHONPATH names for them.
exec "${as_user[@]}" env PYTHONPATH="$PWD/tests" \
  dbus-run-session --config-file=tests/support/bare_session_bus.conf -- \
  python3 bench/run_benchmarks.py "$@"

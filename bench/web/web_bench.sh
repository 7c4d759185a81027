#!/usr/bin/env bash
# Builds the web page and measures it in a headless Chromium against the floor page:
#   bench/web/web_bench.sh [--seconds 5] [--repeats 3] [--intervals 1,25]
# Prints its figures, a table of the targets and a last line of JSON (keys "web_...").
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
./scripts/build-web.sh >&2
# Debian's python3, which has python3-selenium.
exec /usr/bin/python3 bench/web/web_bench.py --page build-web/page "$@"

#!/usr/bin/env bash
# Installs what the tests need (deps.sh test), checks the sources (lint.sh), builds everything
# in build/ with warnings as errors (the default preset), the core's tests once more under the
# sanitizers (sanitize.sh) and, beside them, the web page, and runs every test, side by side as
# the test preset says. Without a display the tests get a virtual X server and a private D-Bus
# session bus, which the accessibility (AT-SPI) tests talk over.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh test
# eslint and prettier for lint.sh, as package-lock.json pins them, from the npm registry. A
# machine that cannot reach the registry (offline, or behind a proxy whose certificate it does not
# trust) still builds and runs every test, with the JavaScript left unchecked and a warning; CI
# (CI=true) insists on the check.
lint=(./scripts/lint.sh)
if ! "${as_user[@]}" npm ci --no-audit --no-fund --loglevel=error; then
  if [[ "${CI:-}" == true ]]; then
    echo "test.sh: npm ci failed, so eslint and prettier cannot check the JavaScript" >&2
    exit 1
  fi
  echo "test.sh: WARNING: npm could not install eslint and prettier from the npm registry;" \
    "the page's JavaScript is not checked in this run (the tests all run)" >&2
  lint+=(--no-javascript)
fi
# The shell scripts, the C++ format and the page's JavaScript checked, before the long build.
"${as_user[@]}" "${lint[@]}"
# The browser front end, whose tests run in the ctest below, builds beside the native builds:
# most of its time goes to emscripten's links, which keep few cores busy. Its output follows
# theirs.
web_log=$(mktemp)
"${as_user[@]}" ./scripts/build-web.sh >"$web_log" 2>&1 &
web_build=$!
trap 'kill "$web_build" 2>/dev/null; rm -f "$web_log"' EXIT
echo "test.sh: building the web page beside the native builds"
build_preset default
# The game's core and its tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
"${as_user[@]}" ./scripts/sanitize.sh
web_status=0
wait "$web_build" || web_status=$?
cat "$web_log"
rm -f "$web_log"
trap - EXIT
if ((web_status != 0)); then
  echo "test.sh: the web page's build failed" >&2
  exit "$web_status"
fi

# Twice as many slots as this process may use cores (nproc counts those that taskset leaves it),
# and at most the test preset's 16. A test of the page takes three slots (its Chromium), one of the
# built game in real time two, a kill sweep of the install command two, the package's reproducible
# build four (their CMakeLists say so), so that those run no more at once than the cores carry;
# the core's tests and the example host's, most of them, take one each.
parallel=$(($(nproc) * 2))
ctest=(ctest --preset default --parallel "$((parallel < 16 ? parallel : 16))")
if [[ -z "${DISPLAY:-}" ]]; then
  exec "${as_user[@]}" python3 tests/xvfb.py -- dbus-run-session -- "${ctest[@]}"
fi
exec "${as_user[@]}" "${ctest[@]}"

#!/usr/bin/env bash
# Installs what the tests need (deps.sh test), checks the sources (lint.sh), builds everything
# in build/ with warnings as errors (the default preset), the core's tests once more under the
# sanitizers (sanitize.sh) and the web page, and runs every test. Without a display the tests
# get a virtual X server and a private D-Bus session bus, which the accessibility (AT-SPI) tests
# talk over.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh test
# eslint and prettier for lint.sh, as package-lock.json pins them, from the npm registry.
"${as_user[@]}" npm ci --no-audit --no-fund --loglevel=error
# The shell scripts, the C++ format and the page's JavaScript checked, before the long build.
"${as_user[@]}" ./scripts/lint.sh
build_preset default
# The game's core and its tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
"${as_user[@]}" ./scripts/sanitize.sh
# The browser front end, whose tests run in the ctest below.
"${as_user[@]}" ./scripts/build-web.sh

ctest=(ctest --preset default)
if [[ -z "${DISPLAY:-}" ]]; then
  exec "${as_user[@]}" python3 tests/xvfb.py -- dbus-run-session -- "${ctest[@]}"
fi
exec "${as_user[@]}" "${ctest[@]}"

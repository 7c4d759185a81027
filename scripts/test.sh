#!/usr/bin/env bash
# Installs what Krokvall needs, builds it with warnings as errors and runs every
# test. Without a display the tests get a virtual X server and a private D-Bus
# session bus, which the accessibility (AT-SPI) tests talk over.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh
# The build type is named, not inherited from whatever play.sh left in the cache.
configure_and_build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKROKVALL_WERROR=ON
# The game's core and its tests once more, under AddressSanitizer and UndefinedBehaviorSanitizer.
"${as_user[@]}" ./scripts/sanitize.sh

ctest=(ctest --test-dir build --output-on-failure)
if [[ -z "${DISPLAY:-}" ]]; then
  exec "${as_user[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "${ctest[@]}"
fi
exec "${as_user[@]}" "${ctest[@]}"

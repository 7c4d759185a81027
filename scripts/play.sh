#!/usr/bin/env bash
# Installs what Krokvall needs, builds it and opens the game.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh
# Warnings do not stop a game build; test.sh is the one that insists on none.
configure_and_build -DCMAKE_BUILD_TYPE=Release -DKROKVALL_WERROR=OFF

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play.sh: built build/src/qt/krokvall, but there is no display to open it on" \
    "(DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  exit 1
fi
exec "${as_user[@]}" build/src/qt/krokvall

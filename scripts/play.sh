#!/usr/bin/env bash
# Installs what building and playing Krokvall need (deps.sh play), builds the game alone for
# release in build-play/ (the play preset: no tests, no benchmarks) and opens it.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh play
build_preset play

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play.sh: built build-play/src/qt/krokvall, but there is no display to open it on" \
    "(DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  exit 1
fi
exec "${as_user[@]}" build-play/src/qt/krokvall

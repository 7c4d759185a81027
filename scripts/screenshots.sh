#!/usr/bin/env bash
# Makes the README's pictures from the real program, so that they show what the game shows: the
# window in a game of 301 with darts on the board (docs/screenshot.png) and the web page on a
# phone (docs/screenshot-phone.png). Builds the game (the play preset) and the page, then plays
# both through scripts/screenshots.py: the window on a virtual X server with xdotool, the page in
# a headless Chromium at a phone's size. Further arguments go to screenshots.py:
#
#   scripts/screenshots.sh --only phone
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The X tools, ImageMagick and Chromium with its driver, as the tests use them.
./scripts/deps.sh test
build_preset play
"${as_user[@]}" ./scripts/build-web.sh
# The game's facts that the tests' X session reads, as the default build writes them down.
"${as_user[@]}" cmake --preset default >/dev/null
"${as_user[@]}" cmake --build --preset default --target game_facts_json
# Debian's python3, which has python3-selenium, whatever python3 comes first on the PATH, with the
# tests' support package (tests/support), which drives the window and the page, on its path.
exec "${as_user[@]}" env KROKVALL_GAME_FACTS=build/tests/game_facts.json PYTHONPATH="$PWD/tests" /usr/bin/python3 \
  scripts/screenshots.py --program build-play/src/qt/krokvall --page build-web/page --out docs "$@"

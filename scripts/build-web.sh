#!/usr/bin/env bash
# Builds Krokvall's web page with Debian's emscripten into build-web/page/: index.html, the
# game's JavaScript and WebAssembly, the style sheet and the fonts with their licence. The folder
# can be served as it is by any static web server. Nothing is downloaded: emscripten's system
# libraries are built once from Debian's sources into build-web/em-cache, and no port is used.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# emscripten's compiles are heavy: six at a time unless KROKVALL_JOBS says otherwise.
KROKVALL_JOBS="${KROKVALL_JOBS:-6}"
# The preset sets EM_CACHE, EM_FROZEN_CACHE and NODE_PATH for emscripten (see CMakePresets.json).
build_preset web
echo "The page is in $(pwd)/build-web/page"

#!/usr/bin/env bash
# Builds Krokvall's web page with Debian's emscripten into build-web/page/: index.html, the
# game's JavaScript and WebAssembly, the style sheet and the fonts with their licence. The folder
# can be served as it is by any static web server. Nothing is downloaded: emscripten's system
# libraries are built once from Debian's sources into build-web/em-cache, and no port is used.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The preset sets EM_CACHE, EM_FROZEN_CACHE and NODE_PATH for emscripten (see CMakePresets.json).
cmake --preset web >/dev/null
cmake --build --preset web -j "${KROKVALL_JOBS:-6}"
echo "The page is in $(pwd)/build-web/page"

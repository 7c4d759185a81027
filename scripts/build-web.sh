#!/usr/bin/env bash
# Builds Krokvall's web page with Debian's emscripten into build-web/page/: index.html, the
# game's JavaScript and WebAssembly, the style sheet and the fonts with their licence. The folder
# can be served as it is by any static web server. Nothing is downloaded or built beyond the
# game: emscripten's system libraries are the ones Debian's package ships, and no port is used.
#
#   build-web.sh              the page, and the core's probe for node that the web tests run
#   build-web.sh --page-only  the page alone, as play-web.sh plays it
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# emscripten's compiles are heavy: six at a time unless KROKVALL_JOBS says otherwise.
KROKVALL_JOBS="${KROKVALL_JOBS:-6}"
probe=ON
case "${1:-}" in
  "") ;;
  --page-only) probe=OFF ;;
  *)
    echo "usage: build-web.sh [--page-only]" >&2
    exit 2
    ;;
esac
# The preset sets NODE_PATH for emscripten's acorn (see CMakePresets.json).
build_preset web -DKROKVALL_WEB_PROBE="$probe"
echo "The page is in $(pwd)/build-web/page"

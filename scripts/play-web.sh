#!/usr/bin/env bash
# Installs what the web page needs (deps.sh web), builds the page and serves it on
# http://127.0.0.1:8000/ until Ctrl+C.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh web
"${as_user[@]}" ./scripts/build-web.sh --page-only
address=127.0.0.1
port="${KROKVALL_PORT:-8000}"
echo "Krokvall is at http://$address:$port/ (Ctrl+C stops the server)"
# Python's server knows the .wasm type; it listens on this machine only.
exec "${as_user[@]}" python3 -m http.server "$port" --bind "$address" --directory build-web/page

#!/usr/bin/env bash
# Serves a built page (build-web/page/, or the folder given) on http://127.0.0.1:8000/ (or the
# port in KROKVALL_PORT) until Ctrl+C, with the example nginx site that hosts are given
# (src/web/host/krokvall.nginx.conf): nginx runs as the user, on this machine's own address only,
# from a temporary folder of its own.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

page="${1:-build-web/page}"
address=127.0.0.1
port="${KROKVALL_PORT:-8000}"
echo "Krokvall is at http://$address:$port/ (Ctrl+C stops the server)"
exec "${as_user[@]}" python3 src/web/host/serve.py "$page" --address "$address" --port "$port"

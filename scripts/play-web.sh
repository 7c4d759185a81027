#!/usr/bin/env bash
# Installs what the web page needs (deps.sh web), builds the page and serves it on
# http://127.0.0.1:8000/ until Ctrl+C, with the example nginx site (serve-web.sh).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh web
"${as_user[@]}" ./scripts/build-web.sh --page-only
exec ./scripts/serve-web.sh build-web/page

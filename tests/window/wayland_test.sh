#!/usr/bin/env bash
# Runs DRIVER (wayland_session) as a client of a Wayland compositor of its own: weston's headless
# backend, on a socket in a fresh runtime folder, with no X server in reach.
#
#   wayland_test.sh DRIVER
set -euo pipefail

driver=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/krokvall-wayland.XXXXXX")
weston_pid=""

cleanup() {
  [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "wayland_test: $*" >&2
  exit 1
}

command -v weston >/dev/null || fail "weston is missing (Debian package weston)"

mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
socket=krokvall-test
weston --backend=headless-backend.so --socket="$socket" --no-config --idle-time=0 \
  --log="$work/weston.log" &
weston_pid=$!
for _ in $(seq 100); do
  [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$work/weston.log" >&2; fail "weston did not start"; }
  sleep 0.1
done
[[ -S "$XDG_RUNTIME_DIR/$socket" ]] || { cat "$work/weston.log" >&2; fail "weston opened no socket"; }

unset DISPLAY
export WAYLAND_DISPLAY="$socket"
export QT_QPA_PLATFORM=wayland
"$driver" || { status=$?; cat "$work/weston.log" >&2; fail "the game under Wayland failed (status $status)"; }
echo "wayland_test: the game opened under weston, started 301 and quit"

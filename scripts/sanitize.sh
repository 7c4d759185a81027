#!/usr/bin/env bash
# Builds the game's core and its tests (no Qt window) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ (the sanitize preset) and runs them. Any report
# of either sanitizer, or of LeakSanitizer at exit, fails the script, even one from a test that
# passed. Warnings are test.sh's business: the sanitizers make some compilers warn about code
# that is fine.
#
#   scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_preset sanitize

reports="$PWD/build-sanitize/sanitizer-reports"
rm -rf "$reports"
"${as_user[@]}" mkdir -p "$reports"

status=0
"${as_user[@]}" env \
  ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan" \
  LSAN_OPTIONS="log_path=$reports/lsan" \
  ctest --preset sanitize "$@" || status=$?

if compgen -G "$reports/*" >/dev/null; then
  echo "sanitize.sh: the sanitizers reported:" >&2
  cat "$reports"/* >&2
  exit 1
fi
if ((status != 0)); then
  echo "sanitize.sh: tests failed under the sanitizers" >&2
  exit "$status"
fi
echo "sanitize.sh: no sanitizer reports."

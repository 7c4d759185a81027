#!/usr/bin/env bash
# Builds the game's core and its tests (no Qt window) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs them. Any report of
# either sanitizer, or of LeakSanitizer at exit, fails the script, even one from
# a test that passed.
#
#   scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=build-sanitize
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# Warnings are test.sh's business: the sanitizers make some compilers warn
# about code that is fine.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKROKVALL_GUI=OFF -DKROKVALL_BENCH=OFF -DKROKVALL_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags"
ninja -C "$build"

reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="log_path=$reports/lsan"

status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?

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

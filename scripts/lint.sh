#!/usr/bin/env bash
# Checks the sources before anything is built, and stops at the first fault: shellcheck over
# every shell script (scripts/, .ci/run and the shell tests), and clang-format over the C++
# against the .clang-format at the root (clang-format -i FILE fixes a file). test.sh runs it
# first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t shell < <({
  printf '%s\n' scripts/*.sh .ci/run
  find packaging tests -name '*.sh'
} | sort)
echo "lint.sh: shellcheck over ${#shell[@]} shell scripts"
shellcheck --external-sources "${shell[@]}"

mapfile -t cpp < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "lint.sh: clang-format over ${#cpp[@]} C++ files"
clang-format --dry-run -Werror "${cpp[@]}"

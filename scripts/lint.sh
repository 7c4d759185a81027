#!/usr/bin/env bash
# Checks the sources before anything is built, and stops at the first fault: shellcheck over
# every shell script (scripts/, .ci/run and the shell tests), clang-format over the C++ against
# the .clang-format at the root (clang-format -i FILE fixes a file), flake8 over every Python file
# (pycodestyle and pyflakes, as .flake8 at the root sets them), and eslint and prettier over
# the JavaScript (npm run format fixes the layout). test.sh runs it first, after `npm ci` has
# installed eslint and prettier into node_modules/. With --no-javascript it leaves out the
# JavaScript, for a machine where npm could not install them.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mapfile -t shell < <({
  printf '%s\n' scripts/*.sh .ci/run
  find packaging tests -name '*.sh'
} | sort)
echo "lint.sh: shellcheck over ${#shell[@]} shell scripts"
shellcheck --external-sources "${shell[@]}"

mapfile -t cpp < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "lint.sh: clang-format over ${#cpp[@]} C++ files"
clang-format --dry-run -Werror "${cpp[@]}"

mapfile -t python < <(find assets bench packaging scripts src tests -name '*.py' | sort)
echo "lint.sh: flake8 over ${#python[@]} Python files"
flake8 "${python[@]}"

if [[ "${1:-}" == --no-javascript ]]; then
  echo "lint.sh: the JavaScript is not checked (--no-javascript)"
  exit 0
fi
if [[ ! -x node_modules/.bin/eslint || ! -x node_modules/.bin/prettier ]]; then
  echo "lint.sh: eslint and prettier are not installed; run npm ci" >&2
  exit 1
fi
echo "lint.sh: eslint and prettier over the JavaScript"
node_modules/.bin/eslint
node_modules/.bin/prettier --check --log-level warn .

#!/usr/bin/env bash
# Installs the Debian 12 packages that Krokvall needs, in groups by purpose. This file is the one
# list of them.
#
#   scripts/deps.sh play          building and playing the game (play.sh)
#   scripts/deps.sh test          play, and everything the tests build and run (test.sh)
#   scripts/deps.sh bench         play, and the benchmarks and the fuzzer (bench.sh)
#   scripts/deps.sh web           building and serving the web page (play-web.sh)
#   scripts/deps.sh [all]         every group
#   scripts/deps.sh --list GROUP  prints the packages of GROUP, one a line, and installs nothing
#
# Does nothing (and needs no root) when the packages are all present already.
set -euo pipefail

# The compiler, CMake with Ninja, Qt's Widgets with its X11 plugin, the libraries that Qt's X11
# and Wayland plugins open their displays with (the game tries the display before Qt starts),
# found by pkg-config, and the font that stands in for the game's own. Nothing more: a fresh
# machine should open the window quickly.
play=(
  g++ cmake ninja-build
  qt6-base-dev qt6-qpa-plugins
  libxcb1-dev libwayland-dev pkgconf
  fonts-liberation2
)

test=(
  # The test build: GoogleTest, and Google Benchmark, because it compiles the benchmarks too.
  libgtest-dev libgmock-dev libbenchmark-dev
  # The window icons drawn at build time, and the Python harnesses of the X11 tests.
  python3
  # A virtual X server (started by tests/xvfb.py), input, window queries and screenshots, and a
  # window manager with its command line.
  xvfb xdotool x11-utils imagemagick openbox wmctrl
  # The screen reader's view: the accessibility bus, pyatspi, and a private session bus.
  at-spi2-core python3-pyatspi dbus
  # memcheck.
  valgrind
  # The menu entry, the metainfo, and the Debian package: CPack's DEB generator runs file,
  # dpkg-shlibdeps and strip, dpkg installs the package into a root of its own (with fakeroot
  # when not root), readelf checks the binaries and lintian the package, and debootstrap makes
  # the minimal Debian system that the package is installed into with apt; diffoscope (without
  # its recommended tools) names the first difference when two builds of the package differ.
  desktop-file-utils appstream file dpkg-dev fakeroot binutils lintian debootstrap
  diffoscope-minimal
  # The game under a Wayland compositor.
  weston qt6-wayland
  # The web page (the web group), tested in headless Chromium through Selenium, and served by nginx
  # with the example site; and played in Firefox ESR, which the test drives over WebDriver BiDi,
  # and in WebKit's MiniBrowser with its WebDriver.
  chromium chromium-driver python3-selenium nginx firefox-esr webkit2gtk-driver
  # fonttools, which reads the page's fonts back for the test of their names: a reader of its
  # own, not the build's writer.
  python3-fonttools
  # The formatter that the code is kept in (clang-format -i FILE), the shell scripts' linter and
  # the Python's; lint.sh runs them.
  clang-format shellcheck flake8
  # npm, which installs eslint and prettier from package-lock.json for lint.sh.
  npm
)

bench=(
  # Google Benchmark for the core, a virtual X server and a session bus for the window, and
  # Python for the report.
  libbenchmark-dev xvfb dbus python3
  # The fuzzer: clang with libFuzzer and the sanitizers' runtimes.
  clang libclang-rt-14-dev
  # The web page (the web group), measured in headless Chromium through Selenium, served by nginx
  # as the example host does, and scored by Lighthouse, which npm installs from package-lock.json.
  chromium chromium-driver python3-selenium nginx npm
)

# The web page: CMake with Ninja, emscripten with the acorn parser its tools need, the fonts that
# the page ships, Python for its icon, HarfBuzz's hb-subset and woff2, which cut the fonts down to
# the game's characters as WOFF2, brotli, which writes the .br beside each file, esbuild, which
# writes the page's scripts as they are served, without their comments and spaces, and nginx, which
# serves the page with the example site (serve-web.sh).
# nlohmann-json writes the game's facts, which the page's build reads, and the tests too
# (src/facts/game_facts.cpp).
web=(
  cmake ninja-build emscripten node-acorn fonts-liberation2 python3
  libharfbuzz-bin woff2 python3-brotli esbuild nginx
  nlohmann-json3-dev
)

usage() {
  echo "usage: deps.sh [play|test|bench|web|all]... | --list GROUP" >&2
  exit 2
}

# Adds the packages of a group to `packages`; test and bench build on play and web.
packages=()
add_group() {
  case "$1" in
    play) packages+=("${play[@]}") ;;
    test) packages+=("${play[@]}" "${test[@]}" "${web[@]}") ;;
    bench) packages+=("${play[@]}" "${bench[@]}" "${web[@]}") ;;
    web) packages+=("${web[@]}") ;;
    all) packages+=("${play[@]}" "${test[@]}" "${bench[@]}" "${web[@]}") ;;
    *) usage ;;
  esac
}

if [[ "${1:-}" == --list ]]; then
  (($# == 2)) || usage
  add_group "$2"
  printf '%s\n' "${packages[@]}" | sort -u
  exit 0
fi

groups=("$@")
if ((${#groups[@]} == 0)); then
  groups=(all)
fi
for group in "${groups[@]}"; do
  add_group "$group"
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

# Packages whose command another package may bring: Node's own builds of nodejs include npm, and
# conflict with Debian's npm package.
provided_by_command=(npm)

missing=()
for package in "${packages[@]}"; do
  if [[ " ${provided_by_command[*]} " == *" $package "* ]] && command -v "$package" >/dev/null; then
    continue
  fi
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != installed ]]; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "deps.sh: all ${#packages[@]} packages for ${groups[*]} are installed."
  exit 0
fi

echo "deps.sh: installing for ${groups[*]}: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: run me as root, or install sudo: missing ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"

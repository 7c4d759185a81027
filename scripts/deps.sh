#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing Krokvall need.
# Does nothing (and needs no root) when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6dbus6 libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format
  xvfb xauth xdotool imagemagick
  python3 python3-pyatspi at-spi2-core dbus dbus-x11
  fonts-liberation2
  desktop-file-utils appstream weston qt6-wayland x11-utils fakeroot file
  openbox wmctrl valgrind clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != installed ]]; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "deps.sh: all ${#packages[@]} packages are installed."
  exit 0
fi

echo "deps.sh: installing ${missing[*]}"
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

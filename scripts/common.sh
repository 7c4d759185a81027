# shellcheck shell=bash
# Sourced by play.sh and test.sh: goes to the repository root and works out as
# whom to build and run.
#
# Run through sudo, the scripts install packages as root but build and run as the
# user who called sudo, so that build/ stays theirs and the game opens on their
# desktop. That applies only when the checkout itself belongs to that user; a
# checkout owned by root is built and run by root.

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit

as_user=()
if ((EUID == 0)) && [[ -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]] &&
  [[ "$(stat -c %U .)" == "$SUDO_USER" ]]; then
  # sudo resets the environment; hand on what finds the user's display.
  keep=()
  for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY CI; do
    if [[ -n "${!name:-}" ]]; then
      keep+=("$name=${!name}")
    fi
  done
  runtime_dir="/run/user/$(id -u "$SUDO_USER")"
  if [[ -d "$runtime_dir" ]]; then
    keep+=("XDG_RUNTIME_DIR=$runtime_dir")
  fi
  as_user=(sudo -u "$SUDO_USER" -- env "${keep[@]}")
  if [[ -d build ]]; then
    # An earlier build as root would lock the user out of build/.
    chown -R "$SUDO_USER:$(id -gn "$SUDO_USER")" build
  fi
fi

# Configures build/ with the given options and builds everything.
configure_and_build() {
  "${as_user[@]}" cmake -S . -B build -G Ninja "$@"
  "${as_user[@]}" ninja -C build
}

# shellcheck shell=bash
# Sourced by every script here but deps.sh: goes to the repository root, works out
# as whom to build and run, and builds the presets of CMakePresets.json.
#
# Run through sudo, the scripts install packages as root but build and run as the user who
# called sudo, so that the build folders stay theirs and the game opens on their desktop. That
# applies only when the checkout itself belongs to that user; a checkout owned by root is built
# and run by root.

cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit

as_user=()
if ((EUID == 0)) && [[ -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]] &&
  [[ "$(stat -c %U .)" == "$SUDO_USER" ]]; then
  # sudo resets the environment; hand on what finds the user's display.
  keep=()
  for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY CI KROKVALL_JOBS; do
    if [[ -n "${!name:-}" ]]; then
      keep+=("$name=${!name}")
    fi
  done
  runtime_dir="/run/user/$(id -u "$SUDO_USER")"
  if [[ -d "$runtime_dir" ]]; then
    keep+=("XDG_RUNTIME_DIR=$runtime_dir")
  fi
  as_user=(sudo -u "$SUDO_USER" -- env "${keep[@]}")
  # An earlier build as root would lock the user out of the build folders.
  for dir in build build-*; do
    if [[ -d "$dir" ]]; then
      chown -R "$SUDO_USER:$(id -gn "$SUDO_USER")" "$dir"
    fi
  done
fi

# Configures and builds the preset PRESET of CMakePresets.json, as the user, with KROKVALL_JOBS
# jobs when that is set; any further arguments go to the configure step.
build_preset() {
  local preset=$1
  shift
  local jobs=()
  if [[ -n "${KROKVALL_JOBS:-}" ]]; then
    jobs=(-j "$KROKVALL_JOBS")
  fi
  "${as_user[@]}" cmake --preset "$preset" "$@"
  "${as_user[@]}" cmake --build --preset "$preset" "${jobs[@]}"
}

#!/usr/bin/env bash
# The Debian package as a Debian 12 user installs it: into a minimal Debian 12 system, made by
# debootstrap from Debian's packages, with `apt-get install ./krokvall_*.deb`, which must bring in
# everything the game needs from the package's Depends alone (no Recommends); the game is then
# started there as a user, with the command of its menu entry, on the X server that DISPLAY names,
# and quit through its menu, which must end it with exit status 0. The X server is tests/xvfb.py's,
# which runs the whole test:
#
#   tests/xvfb.py -- debian_root_test.sh BUILD_DIR
#
# It runs as root (debootstrap, chroot and mounts need it) and uses Debian's mirrors as this
# machine's apt knows them. The minimal system is made once and kept, as a tarball, in the folder
# KROKVALL_ROOT_CACHE (~/.cache/krokvall by default) beside the packages that apt downloaded into
# it; each run unpacks a fresh copy of it, so the first run takes a minute or two and the others
# some seconds. So is the minimal system with the package's Depends and Pre-Depends installed by
# apt (`apt-get satisfy`, no Recommends), which takes a minute of dpkg's work: kept under a key of
# those two fields and of the mirrors' lists, it is made again whenever either changes, and a
# package of the same dependencies then only adds itself. Remove the folder to make both anew.
set -euo pipefail

build=$1

suite=bookworm
caption="Krokvall av Lindeborr"
# Bumped whenever the making of the minimal system changes, so that an older tarball is not used.
recipe=1
skip=77 # ctest's SKIP_RETURN_CODE for this test

fail() {
  echo "debian_root_test: $*" >&2
  exit 1
}

if ((EUID != 0)); then
  echo "debian_root_test: skipped: debootstrap, chroot and mount need root"
  exit "$skip"
fi
for tool in debootstrap chroot unshare mount tar flock cpack apt-get xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages: debootstrap, \
coreutils, util-linux, mount, tar, cmake, apt, xdotool)"
done
[[ -n "${DISPLAY:-}" ]] || fail "no X server: run me under tests/xvfb.py, as ctest does"

work=$(mktemp -d "${TMPDIR:-/tmp}/krokvall-debian-root.XXXXXX")
root="$work/root"
game_pid=""
# Where a mount namespace cannot be made private (inside a chroot, whose root is no mount point,
# unshare cannot change the root's propagation), the mounts are made in this namespace instead and
# taken down again on the way out.
private_mounts=false
if unshare --mount --propagation private -- true 2>/dev/null; then
  private_mounts=true
fi
mounted=()
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  wait 2>/dev/null
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[i]}" 2>/dev/null
  done
  # Mounts made in a namespace of their own ended with its processes: no mount lies under the
  # root any more. --one-file-system all the same, should one be left.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# Mounts /proc and the X server's sockets in the minimal system, once, for in_root.
mount_in_root() {
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  if [[ -d /tmp/.X11-unix ]]; then
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind -o ro /tmp/.X11-unix "$root/tmp/.X11-unix"
    mounted+=("$root/tmp/.X11-unix")
  fi
}

# Runs a command in the minimal system, as root, with /proc and the X server's sockets mounted:
# in a mount namespace that ends with the command where one can be made, and otherwise on mounts
# that cleanup takes down.
in_root() {
  if ! $private_mounts; then
    if ((${#mounted[@]} == 0)); then
      mount_in_root
    fi
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
    return
  fi
  # shellcheck disable=SC2016 # the inner shell expands its own arguments
  unshare --mount --propagation private --fork --kill-child -- sh -c '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    if [ -d /tmp/.X11-unix ]; then
      mkdir -p "$root/tmp/.X11-unix"
      mount --bind -o ro /tmp/.X11-unix "$root/tmp/.X11-unix"
    fi
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
  ' in_root "$root" "$@"
}

# Debian's mirrors for the suite, its updates and its security fixes, as this machine's apt
# knows them: "URI SUITE" a line.
# shellcheck disable=SC2016 # apt's own fields, not the shell's
mirrors=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Created-By: Packages' |
  awk -v suite="$suite" '$2 == suite || $2 == suite "-updates" || $2 == suite "-security"' |
  sort -u)
main_mirror=$(awk -v suite="$suite" '$2 == suite { print $1; exit }' <<<"$mirrors")
[[ -n "$main_mirror" ]] ||
  fail "this machine's apt knows no mirror of Debian's $suite (see /etc/apt/sources.list.d)"
architecture=$(dpkg --print-architecture)

cache=${KROKVALL_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/krokvall}
mkdir -p "$cache/archives"
key=$(printf '%s\n' "$recipe" "$architecture" "$mirrors" | sha256sum | cut -c1-16)
tarball="$cache/debian-$suite-minbase-$architecture-$key.tar"

echo "== the minimal Debian system"
start=$SECONDS
# One run makes it while any other waits for it.
exec 9>"$cache/lock"
flock 9
if [[ ! -f "$tarball" ]]; then
  echo "making it with debootstrap from $main_mirror (once, kept in $cache)"
  base="$work/base"
  # A mirror that drops a download now and then fails debootstrap with "Couldn't download
  # packages"; a second or third run takes up where the first stopped, with the packages it got.
  for attempt in 1 2 3; do
    if debootstrap --variant=minbase --arch="$architecture" "$suite" "$base" "$main_mirror" \
      >"$work/debootstrap.log" 2>&1; then
      break
    fi
    if ((attempt == 3)) || ! grep -q "Couldn't download" "$work/debootstrap.log"; then
      tail -n 30 "$work/debootstrap.log" >&2
      fail "debootstrap failed"
    fi
    echo "debootstrap could not download every package (try $attempt of 3); trying again"
  done
  # The suite with its updates and security fixes, from the mirrors this machine uses.
  awk '{ print "deb " $1 " " $2 " main" }' <<<"$mirrors" >"$base/etc/apt/sources.list"
  chroot "$base" useradd --create-home --shell /bin/sh player
  # apt's downloads are kept beside the tarball, not in it.
  rm -f "$base"/var/cache/apt/archives/*.deb
  tar -C "$base" --numeric-owner -cf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf --one-file-system "$base"
  # Tarballs of an older recipe or other mirrors.
  find "$cache" -maxdepth 1 -name "debian-$suite-minbase-*.tar" ! -path "$tarball" -delete
fi
flock -u 9

echo "== building the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/cpack/krokvall_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single krokvall_*.deb"
deb=$(basename "${debs[0]}")
# What the package needs of the system, as apt reads it: its Pre-Depends and Depends, one list.
needs=""
for field in Pre-Depends Depends; do
  value=$(dpkg-deb --field "${debs[0]}" "$field" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [[ -n "$value" ]] && needs+="${needs:+, }$value"
done
[[ -n "$needs" ]] || fail "the package depends on nothing"

# Copies into the root what apt downloaded before, which need not come again (apt checks each
# against the mirror's lists), and the mirrors' lists as this machine's apt last fetched them,
# which the package was built against: fetched again for each run, they held the test in
# apt-get update for minutes when the mirror was slow. Only where they do not serve does apt
# fetch them anew.
give_apt_its_files() {
  find "$cache/archives" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives" {} +
  find /var/lib/apt/lists -maxdepth 1 -type f ! -name lock -exec cp -t "$root/var/lib/apt/lists" {} +
}
# Keeps beside the tarballs what apt downloaded into the root.
keep_apt_downloads() {
  local archive name
  for archive in "$root"/var/cache/apt/archives/*.deb; do
    [[ -f "$archive" ]] || continue
    name=$(basename "$archive")
    if [[ ! -f "$cache/archives/$name" ]]; then
      cp "$archive" "$cache/archives/.$name.part"
      mv "$cache/archives/.$name.part" "$cache/archives/$name"
    fi
  done
}

echo "== the minimal system with what the package needs: $needs"
start=$SECONDS
# The lists are known by their Release files, which name every index and its checksum.
lists=$(find /var/lib/apt/lists -maxdepth 1 -type f -name '*Release' -printf '%f\n' | sort |
  (cd /var/lib/apt/lists && xargs -r sha256sum))
needs_key=$(printf '%s\n' "$key" "$needs" "$lists" | sha256sum | cut -c1-16)
with_needs="$cache/debian-$suite-minbase-$architecture-$key-needs-$needs_key.tar"
flock 9
mkdir "$root"
if [[ -f "$with_needs" ]]; then
  tar -C "$root" --numeric-owner -xf "$with_needs"
  touch "$with_needs" # in use: kept
  echo "unpacked in $((SECONDS - start)) s"
else
  echo "installing them with apt (once for these dependencies and lists, kept in $cache)"
  tar -C "$root" --numeric-owner -xf "$tarball"
  give_apt_its_files
  satisfy="apt-get satisfy -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
    '$needs'"
  in_root sh -c "$satisfy || { apt-get update -q && $satisfy; }" >"$work/apt-needs.log" 2>&1 ||
    { tail -n 40 "$work/apt-needs.log" >&2; fail "apt-get could not install $needs"; }
  echo "$(grep -c '^Setting up ' "$work/apt-needs.log") packages set up in $((SECONDS - start)) s"
  keep_apt_downloads
  rm -f "$root"/var/cache/apt/archives/*.deb
  tar -C "$root" --one-file-system --numeric-owner -cf "$with_needs.part" .
  mv "$with_needs.part" "$with_needs"
  # Tarballs of other dependencies or lists that no run has used for a week (other branches'
  # packages may need other libraries: each keeps its own while it is in use).
  find "$cache" -maxdepth 1 -name "debian-$suite-minbase-*-needs-*.tar" ! -path "$with_needs" \
    -mtime +7 -delete
fi
flock -u 9
cp "${debs[0]}" "$root/tmp/$deb"

echo "== apt-get install ./$deb"
start=$SECONDS
give_apt_its_files
install="cd /tmp && apt-get install -y -q --no-install-recommends \
  -o Dpkg::Options::=--force-unsafe-io ./$deb"
in_root sh -c "$install || { apt-get update -q && $install; }" >"$work/apt.log" 2>&1 ||
  { tail -n 40 "$work/apt.log" >&2; fail "apt-get could not install $deb"; }
# shellcheck disable=SC2016 # dpkg-query's own field
in_root dpkg-query --show --showformat='${db:Status-Status}' krokvall | grep -qx installed ||
  fail "dpkg does not count krokvall as installed"
echo "$(grep -c '^Setting up ' "$work/apt.log") packages set up in $((SECONDS - start)) s"
keep_apt_downloads

desktop="$root/usr/share/applications/krokvall.desktop"
command=$(sed -n 's/^Exec=//p' "$desktop")
[[ -n "$command" ]] || fail "the installed menu entry has no command"

echo "== starting \"$command\" there as a user, as the menu entry does, on $DISPLAY"
in_root install -d -m 0700 -o player -g player /run/user/player
# The X server's key, where it wants one, as the user's own.
xauthority=()
if [[ -n "${XAUTHORITY:-}" && -f "$XAUTHORITY" ]]; then
  install -m 0600 "$XAUTHORITY" "$root/home/player/.Xauthority"
  in_root chown player:player /home/player/.Xauthority
  xauthority=(XAUTHORITY=/home/player/.Xauthority)
fi
in_root chroot --userspec=player:player / /usr/bin/env HOME=/home/player \
  XDG_RUNTIME_DIR=/run/user/player DISPLAY="$DISPLAY" "${xauthority[@]}" QT_QPA_PLATFORM=xcb \
  sh -c "exec $command" >"$work/game.log" 2>&1 &
game_pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --name "^$caption\$" | head -n 1) && [[ -n "$window" ]] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$window" ]] || { cat "$work/game.log" >&2; fail "no window \"$caption\" appeared"; }
echo "window $window"

echo "== quitting through Meny, Avsluta (Alt+M, A)"
xdotool windowfocus --sync "$window" key alt+m a
timeout 15 tail --pid="$game_pid" -f /dev/null || fail "the game is still running after Avsluta"
status=0
wait "$game_pid" || status=$?
game_pid=""
((status == 0)) || { cat "$work/game.log" >&2; fail "the game exited with status $status"; }

echo "debian_root_test: apt installs the package and its Depends into a minimal Debian 12," \
  "and the game starts there and quits cleanly"

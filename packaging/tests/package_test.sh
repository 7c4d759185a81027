#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack from a finished build, installed into an
# empty root with dpkg, its files and its program's hardening checked, judged by lintian, the
# installed game started from its menu entry's command under an X server of its own and quit
# through its menu, and the package removed again, leaving nothing behind. The X server is
# tests/xvfb.py's, which runs the whole test:
#
#   tests/xvfb.py -- package_test.sh BUILD_DIR PROGRAM APP_ID ICON_SIZE...
#
# PROGRAM is the built, unstripped program, whose debug information tells how it was compiled.
set -euo pipefail

build=$1
built_program=$2
app_id=$3
shift 3
icon_sizes=("$@")

caption="Krokvall av Lindeborr"
work=$(mktemp -d "${TMPDIR:-/tmp}/krokvall-package.XXXXXX")
game_pid=""

cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package_test: $*" >&2
  exit 1
}

# CPack runs file to find the binaries that dpkg-shlibdeps reads.
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps file readelf appstreamcli lintian Xvfb xdotool \
  xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages: dpkg-dev, file, \
binutils, appstream, lintian, xvfb, xdotool, x11-utils)"
done

# dpkg keeps its log with the root it works on, not in the host's /var/log; it works on a root
# of its own without being root, given fakeroot.
dpkg=(dpkg --log="$work/dpkg-history.log")
if ((EUID != 0)); then
  command -v fakeroot >/dev/null || fail "fakeroot is missing (Debian package fakeroot)"
  dpkg=(fakeroot "${dpkg[@]}" --force-not-root)
fi

echo "== building the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/cpack/krokvall_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single krokvall_*.deb"
deb=${debs[0]}
basename "$deb"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# Found by dpkg-shlibdeps from the binary's libraries, and the X11 plugin that Qt loads itself.
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins \
  fonts-liberation2; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends lacks $package"
done
recommends=$(dpkg-deb --field "$deb" Recommends)
echo "Recommends: $recommends"
grep -q "fonts-liberation2" <<<"$recommends" &&
  fail "fonts-liberation2 is only recommended: the window is laid out for it"

expected_files=(
  "/usr/games/krokvall"
  "/usr/share/doc/krokvall/changelog.gz"
  "/usr/share/doc/krokvall/copyright"
  "/usr/share/man/man6/krokvall.6.gz"
  "/usr/share/applications/krokvall.desktop"
  "/usr/share/lintian/overrides/krokvall"
  "/usr/share/metainfo/$app_id.metainfo.xml"
)
for size in "${icon_sizes[@]}"; do
  expected_files+=("/usr/share/icons/hicolor/${size}x${size}/apps/krokvall.png")
done

echo "== installing it into an empty root"
root="$work/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
: >"$admin/available"
# --force-depends: the empty root has none of the libraries; the game runs on the host's.
"${dpkg[@]}" --root="$root" --force-depends --install "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }

# The package holds exactly these files.
mapfile -t listed < <("${dpkg[@]}" --root="$root" --listfiles krokvall |
  while read -r path; do [[ -f "$root$path" ]] && echo "$path"; done | sort)
mapfile -t wanted < <(printf '%s\n' "${expected_files[@]}" | sort)
if [[ "${listed[*]}" != "${wanted[*]}" ]]; then
  printf 'installed: %s\n' "${listed[@]}" >&2
  fail "the package does not hold exactly: ${wanted[*]}"
fi

[[ -x "$root/usr/games/krokvall" ]] || fail "/usr/games/krokvall is not executable"

echo "== checking the installed program's hardening, as Debian builds it"
binary="$root/usr/games/krokvall"
readelf --file-header "$binary" | grep -q "Type:.*DYN" || fail "the program is not position independent"
dynamic=$(readelf --dynamic "$binary")
grep -q "FLAGS_1.*PIE" <<<"$dynamic" || fail "the program is not marked PIE"
grep -q "BIND_NOW" <<<"$dynamic" || fail "the program is not linked with -z now (full RELRO)"
readelf --program-headers "$binary" | grep -q "GNU_RELRO" ||
  fail "the program is not linked with -z relro"
symbols=$(readelf --dyn-syms --wide "$binary")
grep -q "__stack_chk_fail" <<<"$symbols" || fail "the program has no stack protector"
grep -Eq "__[a-z]+_chk@" <<<"$symbols" || fail "the program calls no fortified functions"
sections=$(readelf --section-headers --wide "$binary")
grep -Eq "\.symtab|\.debug_" <<<"$sections" && fail "the program is not stripped"
grep -Eq "\.comment( |$)" <<<"$sections" && fail "the program keeps the compilers' .comment"
# What the stripped program no longer tells, the built one does: each of its compile units names
# the compiler's options. The two are one program if they have one build id.
build_id() { readelf --notes "$1" | sed -n 's/^ *Build ID: //p'; }
[[ -n "$(build_id "$binary")" && "$(build_id "$binary")" == "$(build_id "$built_program")" ]] ||
  fail "the packaged program is not $built_program stripped (their build ids differ)"
mapfile -t producers < <(readelf --debug-dump=info "$built_program" 2>/dev/null |
  sed -n 's/.*DW_AT_producer.*: \(GNU C.*\)$/\1/p' | sort -u)
((${#producers[@]} > 0)) ||
  fail "$built_program has no debug information that names the compiler's options"
for option in -fstack-clash-protection -fcf-protection; do
  for producer in "${producers[@]}"; do
    grep -Eq -- "(^| )$option(=full)?( |$)" <<<"$producer" ||
      fail "a part of the program is compiled without $option: $producer"
  done
done
echo "PIE, full RELRO, stack protector, stack clash protection, control-flow protection," \
  "fortified calls, stripped ($(stat -c %s "$binary") bytes)"

echo "== lintian --pedantic, with the package's own overrides"
# Every tag lintian reports is mended or overridden with its reason in
# /usr/share/lintian/overrides/krokvall; root is warned that lintian would rather not run as root.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" \
  >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian reports the package"; }
grep -v "^running with root privileges is not recommended!$" "$work/lintian.log" |
  grep -E "^[A-Z]: " && fail "lintian reports the package"
echo "lintian: no tags"

grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$root/usr/share/doc/krokvall/copyright" ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qx "License: Expat" "$root/usr/share/doc/krokvall/copyright" ||
  fail "the copyright file does not give the MIT (Expat) licence"
zcat "$root/usr/share/man/man6/krokvall.6.gz" | grep -q '^\.TH KROKVALL 6' ||
  fail "the manual page is not krokvall(6)"
for size in "${icon_sizes[@]}"; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/krokvall.png"
  # A PNG's width and height are the two big-endian words after its signature and chunk header.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [[ "$width x $height" == "$size x $size" ]] ||
    fail "the ${size}x${size} icon is $width x $height"
done

# The software centre finds the menu entry that the metainfo names, and the icon.
appstreamcli validate-tree --no-net --strict "$root/usr" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the installed tree does not validate"; }

desktop="$root/usr/share/applications/krokvall.desktop"
grep -qx "Icon=krokvall" "$desktop" || fail "the menu entry does not name the icon krokvall"
command=$(sed -n 's/^Exec=//p' "$desktop")
program=$(PATH="$root/usr/bin:$root/usr/games" command -v "${command%% *}") ||
  fail "the menu entry's command \"$command\" is not installed in /usr/bin or /usr/games"

echo "== starting $program as the menu entry does, on an X server of its own"
[[ -n "${DISPLAY:-}" ]] || fail "no X server: run me under tests/xvfb.py, as ctest does"
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb

"$program" >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name "^$caption\$" | head -n 1) ||
  { cat "$work/game.log" >&2; fail "no window \"$caption\" appeared"; }
echo "window $window"
# The window list shows the window's own 32 x 32 icon.
xprop -id "$window" _NET_WM_ICON | grep -q "Icon (32 x 32)" ||
  fail "the window offers the window list no 32 x 32 icon"

echo "== quitting through Meny, Avsluta (Alt+M, A)"
xdotool windowfocus --sync "$window" key alt+m a
status=0
timeout 15 tail --pid="$game_pid" -f /dev/null || fail "the game is still running after Avsluta"
wait "$game_pid" || status=$?
game_pid=""
((status == 0)) || { cat "$work/game.log" >&2; fail "the game exited with status $status"; }

echo "== removing the package"
"${dpkg[@]}" --root="$root" --remove krokvall >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not remove the package"; }
"${dpkg[@]}" --root="$root" --status krokvall 2>/dev/null | grep -qx "Status: install ok installed" &&
  fail "dpkg still counts krokvall as installed"
# Nothing is left but dpkg's own records, not even an empty folder.
left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path "./var/lib/dpkg*")
[[ -z "$left" ]] || fail "removing the package left: $left"

echo "package_test: the package installs, starts, quits and removes cleanly"

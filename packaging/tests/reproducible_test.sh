#!/usr/bin/env bash
# The Debian package rebuilds bit for bit: built twice, as packaging.md says
# (`cmake --workflow --preset package`), from two copies of one source tree that differ in their
# folder and their files' mtimes, by builds that differ in their umask, time zone and locale and
# run one after the other, without SOURCE_DATE_EPOCH in the environment. The two packages must be
# the same bytes, and every date in them the date of the changelog's last entry. On a difference
# the test names the first one, with diffoscope where it is installed.
#
#   reproducible_test.sh SOURCE_DIR
#
# The copies hold the files that git knows in SOURCE_DIR, tracked or not (not the ignored ones,
# such as build folders), as two clones of the commit under work would; without git, the whole
# tree but its build folders and node_modules.
set -euo pipefail

source_dir=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/krokvall-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "reproducible_test: $*" >&2
  exit 1
}

for tool in cmake cpack ar tar dpkg-parsechangelog cmp sha256sum; do
  command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages: cmake, binutils, \
tar, dpkg-dev, diffutils, coreutils)"
done

# The two builds. Each row: a folder under the work folder, the umask, the time zone, the locale,
# and the mtime given to every file of the copy ("" keeps the copy's own, which is now). The time
# zones lie 26 hours apart, so the two builds see different calendar days.
builds=(
  "first/krokvall|0022|<-12>12|C|"
  "second copy/of the source, deeper/krokvall-1.0.0|0002|Pacific/Kiritimati|C.UTF-8|2001-09-09 01:46:40 UTC"
)

copy_sources() {
  local into=$1
  mkdir -p "$into"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Files deleted from the work tree but not yet from the index are not copied.
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' path; do
        [[ -f "$source_dir/$path" ]] && printf '%s\0' "$path"
      done |
      tar -C "$source_dir" --null --files-from=- -cf - | tar -C "$into" -xf -
else
    tar -C "$source_dir" --exclude='./build*' --exclude=./node_modules -cf - . | tar -C "$into" -xf -
  fi
}

debs=()
for build in "${builds[@]}"; do
  IFS='|' read -r folder mask zone locale mtime <<<"$build"
  tree="$work/$folder"
  echo "== copying the sources to $tree"
  copy_sources "$tree"
  [[ -n "$mtime" ]] && find "$tree" -exec touch --no-dereference --date="$mtime" {} +
  echo "== building the package there: umask $mask, TZ=$zone, LC_ALL=$locale"
  log="$work/build-${#debs[@]}.log"
  (
    cd "$tree"
    umask "$mask"
    env -u SOURCE_DATE_EPOCH TZ="$zone" LC_ALL="$locale" cmake --workflow --preset package
  ) >"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "the package did not build in $tree"; }
  made=("$tree"/build-package/package/krokvall_*.deb)
  [[ ${#made[@]} -eq 1 && -f "${made[0]}" ]] || fail "the build in $tree made no single krokvall_*.deb"
  sha256sum "${made[0]}"
  debs+=("${made[0]}")
done

echo "== comparing the two packages"
if cmp "${debs[0]}" "${debs[1]}"; then
  echo "the two packages are the same, byte for byte"
else
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "${debs[0]}" "${debs[1]}" | head -n 120 >&2 || true
  else
    # Without diffoscope: the members of the two archives, their tar listings, and the files of
    # their data that differ.
    for i in 0 1; do
      mkdir "$work/unpacked-$i"
      (cd "$work/unpacked-$i" && ar x "${debs[$i]}" && ar tv "${debs[$i]}" >members.txt &&
        for archive in *.tar.*; do
          TZ=UTC tar --list --verbose --full-time --numeric-owner --file "$archive" \
            >"${archive%%.tar*}-entries.txt"
        done && mkdir data && tar -C data -xf data.tar.*)
    done
    diff -r "$work/unpacked-0" "$work/unpacked-1" | head -n 60 >&2 || true
  fi
  fail "the two packages differ"
fi

# The date every member and every file of the package carries.
changelog_date=$(dpkg-parsechangelog --file "$source_dir/packaging/changelog" --show-field Timestamp)
echo "== the dates in the package: the changelog's last entry, $changelog_date"
deb=${debs[0]}
# ar's header of a member: name (16 bytes), mtime (12), uid (6), gid (6), mode (8), size (10), "`\n".
ar_magic_size=8
ar_header_size=60
offset=$ar_magic_size
while ((offset < $(stat -c %s "$deb"))); do
  header=$(dd if="$deb" bs=1 skip="$offset" count="$ar_header_size" status=none)
  name=${header:0:16}
  read -r member_mtime <<<"${header:16:12}"
  read -r member_mode <<<"${header:40:8}"
  read -r member_size <<<"${header:48:10}"
  [[ "$member_mtime" == "$changelog_date" ]] ||
    fail "the package's member ${name%% *} is dated $member_mtime"
  [[ "$member_mode" == 100644 ]] || fail "the package's member ${name%% *} has the mode $member_mode"
  offset=$((offset + ar_header_size + member_size + member_size % 2))
done
mkdir "$work/members"
(cd "$work/members" && ar x "$deb")
for archive in "$work"/members/*.tar.*; do
  # Each entry: its mode, owner, size, date and name.
  undated=$(TZ=UTC tar --list --verbose --full-time --numeric-owner --file "$archive" |
    awk -v date="$(TZ=UTC date --date="@$changelog_date" '+%F %T')" '$4 " " $5 != date')
  [[ -z "$undated" ]] || fail "$(basename "$archive") has entries of another date: $undated"
done

echo "reproducible_test: the package rebuilds bit for bit"

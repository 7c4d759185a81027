#!/usr/bin/env bash
# Builds Krokvall for release in build-bench/ and runs every benchmark: the game's core
# (Google Benchmark), then the real window under a virtual X server (xcb) and under Qt's
# offscreen platform, each beside a baseline window that repaints everything on every tick.
# Prints the figures, a table of the targets met, and as its last line one JSON object of all
# figures. Options are passed on to the window benchmark, for example:
#
#   scripts/bench.sh --seconds 5 --repeats 5 --intervals 1,25
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

./scripts/deps.sh bench >&2
build="build-bench"
if ((${#as_user[@]} > 0)) && [[ -d "$build" ]]; then
  chown -R "$SUDO_USER:$(id -gn "$SUDO_USER")" "$build"
fi
"${as_user[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKROKVALL_TESTS=OFF -DKROKVALL_BENCH=ON >&2
"${as_user[@]}" ninja -C "$build" core_bench window_bench >&2

work=$(mktemp -d)
chmod 700 "$work"
if ((${#as_user[@]} > 0)); then
  chown "$SUDO_USER" "$work"
fi
xvfb_pid=
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Qt wants a private runtime directory; a fresh one keeps the runs apart from any desktop.
run=("${as_user[@]}" env XDG_RUNTIME_DIR="$work")

echo "== The game's core"
"${run[@]}" "$build/bench/core_bench" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/core.json" --benchmark_out_format=json

echo
echo "== The window under Xvfb (xcb)"
# Xvfb picks a free display and writes its number to fd 3 once it accepts clients. Like a
# desktop's X server, it stays as it is between clients (-noreset): a server that resets when
# its last client leaves adds some 20 ms to every start of the game.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "bench.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=":$(cat "$work/display")"
# A private session bus, as on a desktop; without one, D-Bus would start a bus of its own for
# the display and leave it running.
"${run[@]}" DISPLAY="$display" dbus-run-session -- \
  "$build/bench/window_bench" suite --platform xcb "$@" | tee "$work/xcb.txt"

echo
echo "== The window offscreen"
"${as_user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" dbus-run-session -- \
  "$build/bench/window_bench" suite --platform offscreen "$@" | tee "$work/offscreen.txt"

echo
CPU_MODEL=$(lscpu | sed -n 's/^Model name: *//p' | head -n1) CORES=$(nproc) \
  python3 - "$work/core.json" "$work/xcb.txt" "$work/offscreen.txt" <<'EOF'
import json
import os
import sys

figures = {
    "machine_cpu": os.environ["CPU_MODEL"],
    "machine_cores": int(os.environ["CORES"]),
}

# The core: the median of the repetitions, in nanoseconds.
core_names = {
    "BM_Tick/mode:0": ("core_tick_ns", None),
    "BM_Tick/mode:1": ("core_tick_301_ns", None),
    "BM_FrameOfTicksAndTakeChanges/ticks:1": ("core_tick_and_take_changes_ns", None),
    "BM_FrameOfTicksAndTakeChanges/ticks:17": ("core_17_ticks_and_take_changes_ns", None),
    "BM_ThrowDart/mode:0": ("core_throw_dart_ns", "ns_per_click"),
    "BM_ThrowDart/mode:1": ("core_throw_dart_301_ns", "ns_per_click"),
    "BM_SetupBoard": ("core_setup_board_ns", None),
    "BM_NewForm": ("core_new_form_ns", None),
}
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
with open(sys.argv[1]) as f:
    for bench in json.load(f)["benchmarks"]:
        if bench.get("aggregate_name") != "median":
            continue
        key, counter = core_names.get(bench["run_name"], (None, None))
        if key is None:
            continue
        if counter:
            figures[key] = bench[counter] * 1e9  # a rate inverted: seconds per click
        else:
            figures[key] = bench["real_time"] * scale[bench["time_unit"]]

for path in sys.argv[2:]:
    with open(path) as f:
        lines = [line for line in f if line.startswith("{")]
    figures.update(json.loads(lines[-1]))

def fig(key):
    return figures.get(key)

rows = []
def target(what, value, limit, met):
    rows.append((what, value, limit, "met" if met else "MISSED"))

target("core tick with evaluation, ns", fig("core_tick_ns"), "<= 100", fig("core_tick_ns") <= 100)
for platform in ("xcb", "offscreen"):
    intervals = sorted({int(k.split("_")[1][:-2]) for k in figures
                        if k.startswith(platform + "_") and k.endswith("ms_ticks_ratio")
                        and "baseline" not in k})
    frame = fig(f"{platform}_frame_rate_hz")
    for ms in intervals:
        p = f"{platform}_{ms}ms_"
        ratio = fig(p + "ticks_ratio")
        target(f"{platform} {ms} ms: ticks/s / requested", ratio, ">= 0.99", ratio >= 0.99)
        paints, ticks = fig(p + "paints_per_s"), fig(p + "ticks_per_s")
        target(f"{platform} {ms} ms: paints/s", paints, f"<= {frame:g} and <= ticks/s",
               paints <= frame and paints <= ticks)
        target(f"{platform} {ms} ms: peak RSS, MiB", fig(p + "peak_rss_mb"), "<= 40",
               fig(p + "peak_rss_mb") <= 40)
    if 1 in intervals:
        cpu, base = fig(f"{platform}_1ms_cpu_percent"), fig(f"{platform}_baseline_1ms_cpu_percent")
        target(f"{platform} 1 ms: CPU, % of a core", cpu, f"<= 5 and <= 0.15 x {base:.3g}",
               cpu <= 5 and cpu <= 0.15 * base)
    if 25 in intervals:
        cpu = fig(f"{platform}_25ms_cpu_percent")
        target(f"{platform} 25 ms: CPU, % of a core", cpu, "<= 2", cpu <= 2)
    start = fig(f"{platform}_start_to_first_frame_ms")
    target(f"{platform}: start to first frame, ms", start, "<= 150", start <= 150)
    for key in sorted(k for k in figures if k.startswith(platform + "_")
                      and k.endswith("ms_click_to_marker_max_ms") and "baseline" not in k):
        ms = key.split("_")[1]
        target(f"{platform} {ms}: click to marker, worst, ms", fig(key), "<= 17", fig(key) <= 17)

print("Targets")
for what, value, limit, verdict in rows:
    print(f"  {what:<42} {value:>12.4g}  {limit:<26} {verdict}")
print(json.dumps(figures, separators=(", ", ": ")))
EOF

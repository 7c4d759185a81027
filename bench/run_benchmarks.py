#!/usr/bin/env python3
"""Runs Krokvall's benchmarks from a build made with the bench preset, and reports them.

Each section measures one part and returns its figures: the game's core (core_bench), then the
real window (window_bench) under a virtual X server (xcb) and under Qt's offscreen platform.
Every window measurement runs in a fresh process. The game's window is measured beside two
references: the baseline, which repaints the whole window on every tick, and the floor, two bare
moving lines that cost the least a window showing them can. The game and the floor run at the same
time, so that whatever else the machine is doing weighs on both alike.

The output ends with the table of the game's performance targets, each met or missed, and then,
as its last line, one JSON object of every figure. scripts/bench.sh builds and runs this; run by
hand, it wants a session bus (dbus-run-session), for xcb Xvfb, and the tests' support package on
the path (PYTHONPATH=tests, from the repository's root).

A section is a function of the options and a scratch folder that returns a dict of figures whose
keys begin with the section's name; a new section is one entry in SECTIONS and its rows in
TARGETS.
"""

import argparse
import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from support.xvfb import Xvfb  # the one way a virtual X server is started (tests/support)

ROOT = Path(__file__).resolve().parent.parent
# Lighthouse, from npm as package-lock.json pins it (bench.sh runs npm ci).
LIGHTHOUSE = ROOT / "node_modules" / ".bin" / "lighthouse"

# The platforms the game's window is measured on, each a section of its own.
PLATFORMS = ("xcb", "offscreen")

# The game's performance targets, one row each: the figure's key, what it is, and its limit,
# which is a number or the key of another figure. In a key, {p} stands for any of PLATFORMS and
# {ms} for any interval; a row holds for every figure measured whose key it matches.
TARGETS = [
    ("core_tick_ns", "core tick with evaluation, ns", "<=", 100),
    ("{p}_{ms}ms_ticks_ratio", "ticks/s ÷ requested", ">=", 0.99),
    ("{p}_{ms}ms_paints_per_s", "paints/s, at most one a frame", "<=", "{p}_frame_rate_hz"),
    ("{p}_{ms}ms_paints_per_s", "paints/s, at most one a tick", "<=", "{p}_{ms}ms_ticks_per_s"),
    ("{p}_{ms}ms_peak_rss_mb", "peak RSS, MiB", "<=", 40),
    ("{p}_1ms_cpu_percent", "CPU, % of a core", "<=", 5),
    ("{p}_1ms_cpu_percent_vs_baseline", "CPU, game ÷ baseline", "<=", 0.15),
    ("{p}_25ms_cpu_percent", "CPU, % of a core", "<=", 2),
    ("{p}_{ms}ms_cpu_percent_vs_floor", "CPU, game ÷ floor", "<=", 1.1),
    ("{p}_start_to_first_frame_ms", "start to first frame, ms", "<=", 150),
    ("{p}_{ms}ms_click_to_marker_max_ms", "click to marker, worst, ms", "<=", 17),
    # The web page in headless Chromium (bench/web/web_bench.py), against its floor page.
    ("web_1ms_ticks_vs_requested", "web: ticks/s ÷ requested", ">=", 0.99),
    ("web_{ms}ms_paints_per_frame", "web: paints a display frame", "<=", 1),
    ("web_{ms}ms_cpu_vs_floor", "web: renderer CPU, game ÷ floor", "<=", 1.1),
    # The same in one Chromium holding both pages, the game started and set by the mouse.
    ("web_one_browser_1ms_ticks_vs_requested", "web, one browser: ticks/s ÷ requested", ">=", 0.99),
    ("web_one_browser_{ms}ms_cpu_vs_floor", "web, one browser: renderer CPU, game ÷ floor", "<=",
     1.1),
    # And in larger windows, where the game's window is drawn at twice its size.
    ("web_one_browser_scaled_{ms}ms_cpu_vs_floor",
     "web, one browser, scaled: renderer CPU, game ÷ floor", "<=", 1.1),
    ("web_load_to_first_frame_ms", "web: load to first frame, ms", "<=", 100),
    ("web_first_game_gzip_bytes", "web: a first game's download, gzip, bytes", "<=", 100_000),
    # Lighthouse's scores of the page served by nginx with the example site (src/web/host).
    *[(f"web_lighthouse_{preset}_{category}", f"web: Lighthouse {preset}, {category}", ">=", 100)
      for preset in ("mobile", "desktop")
      for category in ("performance", "accessibility", "best_practices", "seo")],
]

# What a run of a window measures: its key, and its label in the printed tables.
RUN_FIGURES = [
    ("ticks_per_s", "ticks/s"),
    ("ticks_ratio", "ticks/s ÷ requested"),
    ("paints_per_s", "paints/s"),
    ("pixels_per_s", "pixels painted/s"),
    ("cpu_percent", "CPU, % of one core"),
    ("peak_rss_mb", "peak RSS, MiB"),
    ("rss_anon_mb", "  of it now: heap, stacks"),
    ("rss_file_mb", "  code, libraries, fonts"),
    ("rss_shmem_mb", "  shared memory"),
]
START_FIGURES = [
    ("start_to_main_ms", "main_ms", "start to main(), ms"),
    ("start_to_application_ms", "app_ms", "start to QApplication made, ms"),
    ("start_to_window_built_ms", "window_ms", "start to window built, ms"),
    ("start_to_first_paint_ms", "first_paint_ms", "start to first paint, ms"),
    ("start_to_first_frame_ms", "first_frame_ms", "start to first frame shown, ms"),
]
CLICK_FIGURES = [
    ("click_to_marker_paint_ms", "click_paint_median_ms", "click to paint, median, ms"),
    ("click_to_marker_ms", "click_shown_median_ms", "click to frame shown, median, ms"),
    ("click_to_marker_p90_ms", "click_shown_p90_ms", "click to frame shown, 90 %, ms"),
    ("click_to_marker_max_ms", "click_shown_max_ms", "click to frame shown, worst, ms"),
]
# Google Benchmark's runs of core_bench, by name: the key, and the counter that holds the figure
# as a rate of seconds to be inverted (None: the real time).
CORE_FIGURES = {
    "BM_Tick/mode:0": ("core_tick_ns", None),
    "BM_Tick/mode:1": ("core_tick_301_ns", None),
    "BM_FrameOfTicks/TakeChanges/ticks:1": ("core_tick_and_take_changes_ns", None),
    "BM_FrameOfTicks/TakeChanges/ticks:17": ("core_17_ticks_and_take_changes_ns", None),
    "BM_FrameOfTicks/TakeTickChanges/ticks:1": ("core_tick_and_take_tick_changes_ns", None),
    "BM_FrameOfTicks/TakeTickChanges/ticks:17": ("core_17_ticks_and_take_tick_changes_ns", None),
    "BM_ThrowDart/mode:0": ("core_throw_dart_ns", "ns_per_click"),
    "BM_ThrowDart/mode:1": ("core_throw_dart_301_ns", "ns_per_click"),
    "BM_SetupBoard": ("core_setup_board_ns", None),
    "BM_NewForm": ("core_new_form_ns", None),
}
NS_PER_UNIT = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
CORE_REPETITIONS = 3
# A floor sample should hold at least this many steps of the CPU time counters, so that their
# resolution moves a ratio by no more than a tenth of a percent.
LEAST_CPU_STEPS = 1000


def parse_options(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build-bench",
                        help="the build folder (default: build-bench)")
    parser.add_argument("--sections", type=lambda s: s.split(","), default=list(SECTIONS),
                        help="which to run, of " + ",".join(SECTIONS))
    parser.add_argument("--seconds", type=float, default=6,
                        help="length of a sample of the game and the floor (default 6)")
    parser.add_argument("--baseline-seconds", type=float, default=3,
                        help="length of a sample of the baseline (default 3)")
    parser.add_argument("--repeats", type=int, default=5,
                        help="samples of each window at each interval (default 5)")
    parser.add_argument("--intervals", type=int_list, default=[1, 5, 25, 50],
                        help="timer intervals in ms (default 1,5,25,50)")
    parser.add_argument("--starts", type=int, default=7,
                        help="launches for the start-up figures (default 7)")
    parser.add_argument("--clicks", type=int, default=30, help="throws timed (default 30)")
    parser.add_argument("--click-intervals", type=int_list, default=[1, 25],
                        help="intervals for the click figures (default 1,25)")
    parser.add_argument("--seed", type=int, default=5, help="seed of the click moments")
    options = parser.parse_args(argv)
    unknown = set(options.sections) - set(SECTIONS)
    if unknown:
        parser.error("unknown section " + ", ".join(sorted(unknown)))
    if not (options.build / "bench" / "core_bench").exists():
        parser.error(f"no benchmarks in {options.build}: build them with "
                     "cmake --preset bench && cmake --build --preset bench")
    return options


def int_list(text):
    return [int(item) for item in text.split(",")]


def last_json_line(command, env=None):
    """Runs a measurement and returns the JSON object it prints as its last line."""
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, text=True, check=False)
    return parse_last_json_line(command, done)


def parse_last_json_line(command, done):
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if done.returncode != 0 or not lines:
        sys.exit(f"run_benchmarks: {' '.join(map(str, command))} failed "
                 f"(exit {done.returncode}):\n{done.stdout}")
    return json.loads(lines[-1])


def medians(results):
    return {key: statistics.median(result[key] for result in results) for key in results[0]}


def ratio(ours, reference):
    return ours / reference if reference else 0


# --- The machine ---

class MachineLoad:
    """How busy the machine's cores were, from /proc/stat, over the life of this object."""

    def __init__(self):
        self.start = self.read()
        self.load_start = os.getloadavg()[0]

    @staticmethod
    def read():
        with open("/proc/stat") as stat:
            fields = [int(n) for n in stat.readline().split()[1:]]
        idle = fields[3] + fields[4]  # idle and waiting for I/O
        return sum(fields[:8]) - idle, sum(fields[:8])

    def figures(self):
        busy0, total0 = self.start
        busy1, total1 = self.read()
        cores = os.cpu_count()
        return {
            "machine_busy_cores": cores * (busy1 - busy0) / max(1, total1 - total0),
            "machine_loadavg_start": self.load_start,
            "machine_loadavg_end": os.getloadavg()[0],
        }


def cpu_model():
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def cpu_clock_step_s():
    """The least step by which this kernel's CPU time counters (getrusage) move."""
    def cpu():
        usage = resource.getrusage(resource.RUSAGE_SELF)
        return usage.ru_utime + usage.ru_stime

    steps = []
    last = cpu()
    deadline = time.monotonic() + 0.2
    while len(steps) < 20 and time.monotonic() < deadline:
        now = cpu()
        if now != last:
            steps.append(now - last)
            last = now
    return min(steps) if steps else 0.2


# --- The game's core ---

def run_core(options, work):
    print("== The game's core", flush=True)
    out = work / "core.json"
    subprocess.run([options.build / "bench" / "core_bench",
                    f"--benchmark_repetitions={CORE_REPETITIONS}",
                    "--benchmark_report_aggregates_only=true",
                    f"--benchmark_out={out}", "--benchmark_out_format=json"], check=True)
    figures = {}
    for bench in json.loads(out.read_text())["benchmarks"]:
        if bench.get("aggregate_name") != "median" or bench["run_name"] not in CORE_FIGURES:
            continue
        key, counter = CORE_FIGURES[bench["run_name"]]
        if counter:
            figures[key] = bench[counter] * 1e9  # a rate inverted: seconds per click
        else:
            figures[key] = bench["real_time"] * NS_PER_UNIT[bench["time_unit"]]
    return figures


# --- The window ---

class WindowBench:
    """Runs window_bench on one platform."""

    def __init__(self, options, platform, work, display=None):
        self.program = str(options.build / "bench" / "window_bench")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # Qt wants a private runtime folder; a fresh one keeps the runs apart from any desktop.
        env.update(QT_QPA_PLATFORM=platform, XDG_RUNTIME_DIR=str(work))
        if display:
            env["DISPLAY"] = display
        self.env = env

    def command(self, mode, window, *args):
        return [self.program, mode, "--window", window, *map(str, args)]

    def run(self, mode, window, *args):
        return last_json_line(self.command(mode, window, *args), self.env)

    def run_together(self, commands):
        """Runs the measurements at the same time; returns their results in order."""
        running = [subprocess.Popen(c, env=self.env, stdout=subprocess.PIPE, text=True)
                   for c in commands]
        outputs = [process.communicate()[0] for process in running]
        return [parse_last_json_line(process.args,
                                     subprocess.CompletedProcess(process.args, process.returncode,
                                                                 output))
                for process, output in zip(running, outputs)]

    def start(self, window):
        """A launch timed from just before the process is spawned."""
        read_end, write_end = os.pipe()
        argv = self.command("start", window, "--t0", "")
        actions = [(os.POSIX_SPAWN_DUP2, write_end, 1), (os.POSIX_SPAWN_CLOSE, read_end)]
        argv[-1] = str(time.monotonic_ns())  # CLOCK_MONOTONIC, as the child reads it
        pid = os.posix_spawn(self.program, argv, self.env, file_actions=actions)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            stdout = pipe.read()
        _, status = os.waitpid(pid, 0)
        done = subprocess.CompletedProcess(argv, os.waitstatus_to_exitcode(status), stdout)
        return parse_last_json_line(argv, done)


def run_window(platform, options, work):
    if platform == "xcb":
        with Xvfb() as server:
            print(f"\n== The window under Xvfb (xcb, display {server.display})", flush=True)
            return measure_window(WindowBench(options, platform, work, server.display), platform,
                                  options)
    print(f"\n== The window {platform}", flush=True)
    return measure_window(WindowBench(options, platform, work), platform, options)


def measure_window(bench, platform, options):
    figures = {}
    p = platform + "_"

    def put(key, ours, baseline):
        figures[p + key] = ours
        figures[p + "baseline_" + key] = baseline
        figures[p + key + "_vs_baseline"] = ratio(ours, baseline)

    def table(title, rows):
        print(f"{title}\n  {'figure':<34} {'game':>11} {'baseline':>11} {'ratio':>8}"
              + (f" {'floor':>11} {'ratio':>8}" if any(len(r) > 4 for r in rows) else ""))
        for label, ours, baseline, *floor in rows:
            line = f"  {label:<34} {ours:>11.4g} {baseline:>11.4g} {ratio(ours, baseline):>8.3f}"
            if floor:
                line += f" {floor[0]:>11.4g}" + (f" {floor[1]:>8.3f}" if floor[1] else "")
            print(line)

    # The game beside the floor, at the same time; then the baseline alone. Round by round, so
    # that a change in the machine's load over the run falls on every interval alike.
    runs = {ms: {"game": [], "floor": [], "baseline": [], "vs_floor": []}
            for ms in options.intervals}
    for repeat in range(options.repeats):
        print(f"  round {repeat + 1} of {options.repeats}", file=sys.stderr, flush=True)
        for ms in options.intervals:
            pair = ["game", "floor"] if repeat % 2 == 0 else ["floor", "game"]
            results = dict(zip(pair, bench.run_together(
                [bench.command("run", w, "--interval", ms, "--seconds", options.seconds)
                 for w in pair])))
            for window, result in results.items():
                runs[ms][window].append(result)
            runs[ms]["vs_floor"].append(ratio(results["game"]["cpu_percent"],
                                              results["floor"]["cpu_percent"]))
            runs[ms]["baseline"].append(
                bench.run("run", "baseline", "--interval", ms, "--seconds",
                          options.baseline_seconds))

    least_floor_cpu = min(r["cpu_seconds"] for ms in runs for r in runs[ms]["floor"])
    figures[p + "floor_least_sample_cpu_s"] = least_floor_cpu
    print(f"Samples: game and floor {options.seconds:g} s at once, baseline "
          f"{options.baseline_seconds:g} s; medians of {options.repeats}")
    for ms, run in runs.items():
        ours, base, floor = (medians(run[w]) for w in ("game", "baseline", "floor"))
        if ours["timer_interval_ms"] != ms:
            sys.exit(f"run_benchmarks: the speed bar set {ours['timer_interval_ms']} ms, not {ms}")
        at = f"{ms}ms_"
        figures[p + "frame_rate_hz"] = ours["frame_rate_hz"]
        figures[p + at + "ticks_requested_per_s"] = ours["ticks_requested_per_s"]
        rows = []
        for key, label in RUN_FIGURES:
            put(at + key, ours[key], base[key])
            figures[p + "floor_" + at + key] = floor[key]
            vs_floor = statistics.median(run["vs_floor"]) if key == "cpu_percent" else None
            if vs_floor is not None:
                figures[p + at + key + "_vs_floor"] = vs_floor
            rows.append((label, ours[key], base[key], floor[key], vs_floor))
        table(f"Interval {ms} ms", rows)

    starts = {"game": [], "baseline": []}
    for _ in range(options.starts):
        for window in starts:
            starts[window].append(bench.start(window))
    ours, base = medians(starts["game"]), medians(starts["baseline"])
    rows = []
    for key, measured, label in START_FIGURES:
        put(key, ours[measured], base[measured])
        rows.append((label, ours[measured], base[measured]))
    table(f"Start-up, median of {options.starts} launches", rows)

    for ms in options.click_intervals:
        args = ("--interval", ms, "--clicks", options.clicks, "--seed", options.seed)
        ours, base = bench.run("click", "game", *args), bench.run("click", "baseline", *args)
        rows = []
        for key, measured, label in CLICK_FIGURES:
            put(f"{ms}ms_{key}", ours[measured], base[measured])
            rows.append((label, ours[measured], base[measured]))
        table(f"Click to its marker, interval {ms} ms, {options.clicks} throws", rows)
    return figures


def run_web(options, work):
    """The web page and its floor page side by side, in two Chromium windows on a virtual X
    display (bench/web/web_bench.py); the page is built by
    scripts/build-web.sh into build-web/page."""
    del work
    return last_json_line([
        "/usr/bin/python3", str(ROOT / "bench/web/web_bench.py"),  # Debian's, with selenium
        "--page", str(ROOT / "build-web/page"), "--seconds", str(options.seconds),
        "--repeats", str(options.repeats),
        "--intervals", ",".join(str(ms) for ms in options.intervals),
        *(["--lighthouse", str(LIGHTHOUSE)] if LIGHTHOUSE.exists() else [])])


# The sections in the order they run. A section made by a script of its own prints its figures as
# a JSON object on its last line, and its targets are rows of TARGETS.
SECTIONS = {
    "core": run_core,
    **{platform: (lambda options, work, platform=platform: run_window(platform, options, work))
       for platform in PLATFORMS},
    "web": run_web,
}


# --- The targets ---

def pattern(key):
    """A target's key as a regular expression, with {p} and {ms} as named groups."""
    platforms = "(?P<p>" + "|".join(PLATFORMS) + ")"
    text = re.escape(key).replace(r"\{p\}", platforms).replace(r"\{ms\}", "(?P<ms>[0-9]+)")
    return re.compile(text + "$")


def check_targets(figures):
    """Every target that a measured figure meets or misses: (key, what, value, limit, met), with
    value and met None for a target that nothing measured matched."""
    rows = []
    for key, what, sense, limit in TARGETS:
        regex = pattern(key)
        first = len(rows)
        for name in sorted(figures, key=natural_order):
            found = regex.match(name)
            if not found:
                continue
            bound = limit if isinstance(limit, (int, float)) else figures.get(
                limit.format(**found.groupdict()))
            if bound is None:
                continue
            value = figures[name]
            met = value <= bound if sense == "<=" else value >= bound
            rows.append((name, what, value, f"{sense} {bound:.4g}", met))
        if len(rows) == first:
            rows.append((key, what, None, f"{sense} {limit}", None))
    return rows


def natural_order(key):
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", key)]


def main(argv):
    options = parse_options(argv)
    load = MachineLoad()
    step = cpu_clock_step_s()
    figures = {"machine_cpu": cpu_model(), "machine_cores": os.cpu_count(),
               "machine_cpu_clock_step_us": step * 1e6}
    with tempfile.TemporaryDirectory(prefix="krokvall-bench-") as work:
        os.chmod(work, 0o700)
        for name in options.sections:
            figures.update(SECTIONS[name](options, Path(work)))
    figures.update(load.figures())

    print(f"\nMachine: {figures['machine_cores']} cores, of them "
          f"{figures['machine_busy_cores']:.2f} busy on average during the run (this one "
          f"included); load average {figures['machine_loadavg_start']:.2f} at the start and "
          f"{figures['machine_loadavg_end']:.2f} at the end.")
    for key in (k for k in figures if k.endswith("_floor_least_sample_cpu_s")):
        held = figures[key] / step
        print(f"CPU time counters move in steps of {step * 1e6:.3g} µs; the shortest floor sample "
              f"({key.split('_')[0]}) held {held:.3g} of them"
              + ("." if held >= LEAST_CPU_STEPS else
                 ": too few, run longer samples (--seconds)."))

    print("\nTargets")
    for name, what, value, limit, met in check_targets(figures):
        if met is None:
            print(f"  {name:<40} {what:<30} {'':>10}  {limit:<10} not measured")
        else:
            print(f"  {name:<40} {what:<30} {value:>10.4g}  {limit:<10} "
                  f"{'met' if met else 'MISSED'}")
    print(json.dumps({k: float(f"{v:.6g}") if isinstance(v, float) else v
                      for k, v in figures.items()}, separators=(", ", ": "), ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1:])

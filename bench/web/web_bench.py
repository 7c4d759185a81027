#!/usr/bin/env python3
"""The game's web page in a headless Chromium, measured against a floor page that only moves two
1-pixel lines at the same interval with the same once-per-frame painting.

    web_bench.py --page build-web/page [--seconds 5] [--repeats 3] [--intervals 1,25]
                 [--lighthouse node_modules/.bin/lighthouse]

Figures: ticks per second against those requested, paints and display frames per second, the
renderer's CPU share (of one core) for the game and for the floor, the time from navigation to
the first painted frame, and what a first game downloads, compressed as the host sends it and
not. With --lighthouse, Lighthouse's scores of the page served by nginx with the example site
(src/web/host), in its mobile and desktop presets. The output ends with one JSON line whose keys
start with "web_".
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))

import browser  # noqa: E402
import nginx_host  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def renderer_cpu_seconds(profile):
    """CPU seconds used so far by each renderer process of the Chromium with this profile (other
    browsers may be running on the machine), by process id."""
    times = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            # A renderer forked from Chromium's zygote rewrites its command line as one string.
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read()
            if b"--type=renderer" not in cmdline or profile.encode() not in cmdline:
                continue
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            times[int(pid)] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except (OSError, IndexError, ValueError):
            continue
    return times


def busiest_share(before, after, seconds):
    """The CPU share of the renderer that worked hardest meanwhile: the page's own."""
    deltas = [after[pid] - before.get(pid, 0) for pid in after]
    return 100 * max(deltas, default=0) / seconds


def measure_game(driver, address, interval, seconds):
    browser.open_game(driver, address)
    # Start round the clock and set the speed through the page, as a player does.
    driver.execute_script("""
        const k = window.krokvall;
        k.bridge.menu('mnuNytt(0)');
        k.bridge.menu('mnuNivå');
        k.bridge.scrollBarMoved(arguments[0]);
        k.state();""", interval)
    time.sleep(1.0)
    return sample(driver, seconds, "window.krokvall.state().ticks", "window.krokvall")


def measure_floor(driver, address, interval, seconds):
    driver.get(f"{address}?interval={interval}")
    browser.wait_for(driver, "return window.floor && window.floor.paints > 0")
    time.sleep(1.0)
    return sample(driver, seconds, "window.floor.ticks", "window.floor")


def sample(driver, seconds, ticks_expression, counters):
    read = f"return [{ticks_expression}, {counters}.paints, {counters}.frames, performance.now()]"
    cpu_before = renderer_cpu_seconds(driver.profile_dir)
    ticks0, paints0, frames0, t0 = driver.execute_script(read)
    time.sleep(seconds)
    ticks1, paints1, frames1, t1 = driver.execute_script(read)
    cpu_after = renderer_cpu_seconds(driver.profile_dir)
    elapsed = (t1 - t0) / 1000
    return {
        "ticks_per_s": (ticks1 - ticks0) / elapsed,
        "paints_per_s": (paints1 - paints0) / elapsed,
        "frames_per_s": (frames1 - frames0) / elapsed,
        # Above 1 only if a display frame was painted twice.
        "paints_per_frame": (paints1 - paints0) / max(1, frames1 - frames0),
        "cpu_percent": busiest_share(cpu_before, cpu_after, elapsed),
    }


def load_to_first_frame(driver, address, repeats):
    times = []
    for _ in range(repeats):
        driver.get("about:blank")
        driver.get(address)
        browser.wait_for(driver, "return window.krokvall && window.krokvall.firstFrameAt !== null")
        times.append(driver.execute_script("return window.krokvall.firstFrameAt"))
    return statistics.median(times)


def first_game_weight(page):
    """Bytes of every file a first game downloads: the files that the service worker keeps, and
    the worker itself; plain, and as the host sends them (the .gz beside a file where there is
    one)."""
    with open(os.path.join(page, "service-worker.js"), encoding="utf-8") as f:
        files = json.loads(re.search(r"^const kFiles = (\[.*\]);$", f.read(), re.M).group(1))
    plain = sent = 0
    for name in {"index.html" if name == "./" else name for name in files} | {"service-worker.js"}:
        path = os.path.join(page, name)
        plain += os.path.getsize(path)
        sent += os.path.getsize(path + ".gz" if os.path.exists(path + ".gz") else path)
    return plain, sent


LIGHTHOUSE_PRESETS = ("mobile", "desktop")
LIGHTHOUSE_ATTEMPTS = 3


def lighthouse_scores(lighthouse, address, preset):
    """Lighthouse's category scores (0..100) for the page at `address`, in one of its presets,
    run on Debian's Chromium."""
    with tempfile.TemporaryDirectory(prefix="krokvall-lighthouse-") as work:
        report = os.path.join(work, "report.json")
        flags = "--headless=new" + (" --no-sandbox" if os.geteuid() == 0 else "")
        command = [lighthouse, address, "--output=json", f"--output-path={report}", "--quiet",
                   f"--chrome-flags={flags}"]
        if preset != "mobile":
            command.append(f"--preset={preset}")
        # Now and then Lighthouse loses the trace of the page load (NO_NAVSTART) and says to run
        # it again.
        for _ in range(LIGHTHOUSE_ATTEMPTS):
            run = subprocess.run(command, timeout=300,
                                 env={**os.environ, "CHROME_PATH": browser.CHROMIUM})
            if run.returncode == 0:
                break
        else:
            raise RuntimeError(f"Lighthouse failed {LIGHTHOUSE_ATTEMPTS} times on {address}")
        with open(report, encoding="utf-8") as f:
            categories = json.load(f)["categories"]
    return {name.replace("-", "_"): round(100 * category["score"])
            for name, category in categories.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--intervals", default="1,25")
    parser.add_argument("--lighthouse", help="Lighthouse's command, from npm (npm ci)")
    args = parser.parse_args()
    browser.require_page(args.page)
    intervals = [int(i) for i in args.intervals.split(",")]

    figures = {}
    with browser.serve(args.page) as (game_address, _), \
            browser.serve(os.path.join(HERE, "floor")) as (floor_address, _):
        with browser.chromium() as driver:
            figures["web_load_to_first_frame_ms"] = round(
                load_to_first_frame(driver, game_address, max(5, args.repeats)), 1)
            for interval in intervals:
                for name, measure, address in (("", measure_game, game_address),
                                               ("floor_", measure_floor, floor_address)):
                    runs = [measure(driver, address, interval, args.seconds)
                            for _ in range(args.repeats)]
                    for key in runs[0]:
                        value = statistics.median(run[key] for run in runs)
                        figures[f"web_{name}{interval}ms_{key}"] = round(value, 2)
                    print(f"{'floor' if name else 'game'} at {interval} ms: "
                          + ", ".join(f"{k} {statistics.median(r[k] for r in runs):.1f}"
                                      for k in runs[0]), flush=True)
                requested = 1000 / interval
                figures[f"web_{interval}ms_ticks_requested_per_s"] = requested
                figures[f"web_{interval}ms_ticks_vs_requested"] = round(
                    figures[f"web_{interval}ms_ticks_per_s"] / requested, 3)
                floor_cpu = figures[f"web_floor_{interval}ms_cpu_percent"]
                figures[f"web_{interval}ms_cpu_vs_floor"] = round(
                    figures[f"web_{interval}ms_cpu_percent"] / floor_cpu, 2) if floor_cpu else None
    plain, sent = first_game_weight(args.page)
    figures["web_first_game_bytes"] = plain
    figures["web_first_game_gzip_bytes"] = sent
    if args.lighthouse:
        with nginx_host.serve(args.page) as address:
            for preset in LIGHTHOUSE_PRESETS:
                scores = lighthouse_scores(args.lighthouse, address, preset)
                print(f"Lighthouse, {preset}: " + ", ".join(f"{k} {v}" for k, v in scores.items()),
                      flush=True)
                for category, score in scores.items():
                    figures[f"web_lighthouse_{preset}_{category}"] = score

    # The targets are those of the web rows of bench/run_benchmarks.py, which runs this script as
    # its section "web" and checks them with the others.
    print(json.dumps(figures, sort_keys=True))


if __name__ == "__main__":
    main()

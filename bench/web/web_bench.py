#!/usr/bin/env python3
"""The game's web page measured side by side with a floor page that only moves two 1-pixel lines
at the same interval, repaints only their strips and asks for a display frame only when a tick
falls due.

    web_bench.py --page build-web/page [--seconds 6] [--repeats 5] [--intervals 1,5,25,50]
                 [--settle 1] [--lighthouse node_modules/.bin/lighthouse]

The two pages run at the same moment on one virtual X display, so that whatever else the machine
does weighs on both alike, in three setups (--setups):

  two-browsers  each page in a headed Chromium of its own, the game started and its speed set
                through the page's own calls; from one sample to the next the two browsers swap
                pages. Each browser also holds a window with an untouched page that only counts
                its display frames, so the frames that a page's paints are divided by are counted
                apart from the page.
  one-browser   as a player's browser runs them: one Chromium holding the game and the floor as
                two windows side by side, with the counter in a third; the game started with the
                mouse from its menu and the speed set by dragging the speed bar's thumb (to its
                fast end for the fastest interval), as Chromium's input pipeline delivers them.
  one-browser-scaled
                the same in windows of 1000 x 900, in which the game's window is drawn at twice
                its size.

The floor draws its lines at the scale the game's window has beside it, so that both show the
crosshair on as many pixels: a canvas of four times the pixels costs the renderer about a tenth
more at 1 ms (1.10 against 0.98 with the floor at its own size). The figures of the one-browser
setups have "one_browser_" or "one_browser_scaled_" after "web_". A renderer's CPU time is
the sum of its threads' time on the CPU from /proc/PID/task/TID/schedstat, in nanoseconds.

Figures: ticks per second against those requested, paints per second and per display frame,
display frames per second, the renderer's CPU share (of one core) for the game and for the floor
and their ratio (the median of the samples' ratios), the time from navigation to the first
painted frame, and what a first game downloads, compressed as the host sends it and not. With
--lighthouse, Lighthouse's scores of the page served by nginx with the example site
(src/web/host), in its mobile and desktop presets. The output ends with one JSON line whose keys
start with "web_".
"""

import argparse
import contextlib
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

from support import nginx, pages, static_server
from support.chromium import CHROMIUM
from support.chromium import chromium as launch_chromium
from support.player import Player
from support.xvfb import Xvfb

HERE = os.path.dirname(os.path.abspath(__file__))

# Room for the two browsers' windows side by side, and their frame counters below them.
SCREEN = "2200x1400x24"
WINDOW_WIDTH, WINDOW_HEIGHT = 800, 600
# A larger window, as a player's browser often has, in which the game's window is drawn at twice
# its size.
SCALED_WIDTH, SCALED_HEIGHT = 1000, 900
COUNTER_TOP = 700
# Seconds from opening the pages to a sample. In its first seconds the game's page also pays for
# its start: the browser compiles the game's hot code again, optimised, on threads of the
# renderer's own (the floor has little to compile); --settle 10 measures past that.
SETTLE_S = 1.0
# A busy spell of the page's script that names its renderer by the CPU time it adds.
IDENTIFY_MS = 150
IDENTIFY_ATTEMPTS = 5
# Neither browser slows a window that lacks the focus or that another one covers.
UNTHROTTLED = ("--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
               "--disable-background-timer-throttling")

# An untouched page's count of display frames: a requestAnimationFrame loop and nothing else.
COUNTER_SCRIPT = """
    if (!window.displayFrames) {
      window.displayFrames = 0;
      const count = () => { window.displayFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    }"""


def renderers(profile):
    """The renderer processes of the Chromium with this profile (other browsers may be running on
    the machine)."""
    pids = set()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            # A renderer forked from Chromium's zygote rewrites its command line as one string.
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read()
        except OSError:
            continue
        # Leaves out the renderer of the browser's own window furniture (tab strip, menus).
        if (b"--type=renderer" in cmdline and profile.encode() in cmdline
                and b"--top-chrome-webui" not in cmdline):
            pids.add(int(pid))
    return pids


def cpu_ns(pid):
    """Nanoseconds on the CPU of every thread of a process so far."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with contextlib.suppress(OSError, ValueError, IndexError):
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
    except OSError:
        pass
    return total


class Window:
    """A window of a headed Chromium that holds the page measured, and the window of the same
    browser with the display frame counter, which two such windows may share."""

    def __init__(self, driver, page, counter):
        self.driver = driver
        self.page = page
        self.counter = counter
        self.renderer = None

    def run(self, script, *args):
        self.driver.switch_to.window(self.page)
        return self.driver.execute_script(script, *args)

    def display_frames(self):
        self.driver.switch_to.window(self.counter)
        frames = self.driver.execute_script("return [window.displayFrames, performance.now()]")
        self.driver.switch_to.window(self.page)
        return frames

    def find_renderer(self):
        """The renderer of the page now open: the one whose CPU time grows by a busy spell of
        the page's script."""
        for _ in range(IDENTIFY_ATTEMPTS):
            before = {pid: cpu_ns(pid) for pid in renderers(self.driver.profile_dir)}
            self.run(
                "const end = performance.now() + arguments[0]; while (performance.now() < end) {}",
                IDENTIFY_MS)
            grown = sorted(((cpu_ns(pid) - before.get(pid, 0), pid)
                            for pid in renderers(self.driver.profile_dir)), reverse=True)
            # One renderer must have spent much of the spell (a busy machine may lend it less
            # than all), and far more than any other.
            if grown and grown[0][0] > IDENTIFY_MS * 1e6 / 2 and (
                    len(grown) == 1 or grown[1][0] < grown[0][0] / 3):
                self.renderer = grown[0][1]
                return
        sys.exit("web_bench: no single renderer ran the page's script")

    def cpu(self):
        return cpu_ns(self.renderer)


def chromium(stack, left):
    driver = stack.enter_context(launch_chromium(
        width=WINDOW_WIDTH, height=WINDOW_HEIGHT, headless=False,
        extra_args=(f"--window-position={left},0", *UNTHROTTLED)))
    return driver


def counter_window(driver, left, top=COUNTER_TOP):
    """A new window of the browser with the display frame counter, below the pages' windows; the
    driver stays in it."""
    driver.switch_to.new_window("window")
    driver.set_window_rect(x=left, y=top, width=400, height=300)
    driver.execute_script(COUNTER_SCRIPT)
    return driver.current_window_handle


def two_browsers(stack):
    """A Chromium of its own for each page, each with its counter."""
    windows = []
    for left in (0, WINDOW_WIDTH + 100):
        driver = chromium(stack, left)
        page = driver.current_window_handle
        windows.append(Window(driver, page, counter_window(driver, left)))
        driver.switch_to.window(page)
    return windows


def one_browser(stack, width=WINDOW_WIDTH, height=WINDOW_HEIGHT):
    """One Chromium with a window for each page side by side, and one counter beside them."""
    driver = chromium(stack, 0)
    driver.set_window_rect(x=0, y=0, width=width, height=height)
    first = driver.current_window_handle
    driver.switch_to.new_window("window")
    driver.set_window_rect(x=width + 100, y=0, width=width, height=height)
    second = driver.current_window_handle
    counter = counter_window(driver, 0, height + 100)
    driver.switch_to.window(first)
    return [Window(driver, first, counter), Window(driver, second, counter)]


def one_browser_scaled(stack):
    return one_browser(stack, SCALED_WIDTH, SCALED_HEIGHT)


def open_game(window, address, interval):
    window.driver.switch_to.window(window.page)
    pages.open_game(window.driver, address)
    # Start round the clock and set the speed through the page's calls into the game.
    window.run("""
        const k = window.krokvall;
        k.bridge.menu('mnuNytt(0)');
        k.bridge.menu('mnuNivå');
        k.bridge.scrollBarMoved(arguments[0]);
        k.state();""", interval)
    return "return [window.krokvall.state().ticks, window.krokvall.paints, performance.now()]"


DRAG_ATTEMPTS = 5  # drags of the speed bar's thumb towards an interval


def open_game_by_mouse(window, address, interval):
    """The game started with the mouse from its menu, and its speed set by dragging the speed
    bar's thumb: to its fast end for the fastest interval, and otherwise to where the interval
    lies between the two ends, and again by what the drag fell short or long."""
    window.driver.switch_to.window(window.page)
    pages.open_game(window.driver, address)
    player = Player(window.driver, window=window.page)
    for menu, item in (("Meny", 'Kör "klockan"'), ("Inställningar", "SpelNivå")):
        player.choose(menu, item)
    bar = "document.getElementById('HScroll1')"
    pages.wait_for(window.driver, f"return getComputedStyle({bar}).display !== 'none'")
    value = f"Number({bar}.getAttribute('aria-valuenow'))"
    travel = window.run(
        "const t = document.querySelector('#HScroll1 .track').getBoundingClientRect();"
        "const h = document.querySelector('#HScroll1 .thumb').getBoundingClientRect();"
        "return t.width - h.width;")

    def drag(dx):
        """The thumb dragged dx CSS pixels along the bar."""
        x, y = player.center("#HScroll1 .thumb")
        player.drag((x, y), (x + dx, y), steps=10)

    start = window.run(f"return {value}")
    drag(travel + 20)
    pages.wait_for(window.driver, f"return {value} !== {start}")
    fast = window.run(f"return {value}")
    if interval != fast:
        drag(-travel - 20)
        pages.wait_for(window.driver, f"return {value} !== {fast}")
        slow = window.run(f"return {value}")
        for _ in range(DRAG_ATTEMPTS):
            now = window.run(f"return {value}")
            if now == interval:
                break
            drag(travel * (interval - now) / (fast - slow))
            time.sleep(0.1)
    pages.wait_for(window.driver, f"return window.krokvall.state().interval === {interval}")
    return "return [window.krokvall.state().ticks, window.krokvall.paints, performance.now()]"


def game_scale(window):
    """The device pixels to a pixel of the game's client area, as the game's page shows it."""
    player = Player(window.driver, window=window.page)
    player.locate()
    return player.scale * player.ratio


def open_floor(window, address, interval, scale):
    """The floor, its lines at the scale of the game's beside it."""
    window.driver.switch_to.window(window.page)
    window.driver.get(f"{address}?interval={interval}&scale={scale}")
    pages.wait_for(window.driver, "return window.floor && window.floor.paints > 0")
    return "return [window.floor.ticks, window.floor.paints, performance.now()]"


SETUPS = {
    # The windows, how the game is started and its speed set, and what the setup's figures have
    # after "web_".
    "two-browsers": (two_browsers, open_game, ""),
    "one-browser": (one_browser, open_game_by_mouse, "one_browser_"),
    "one-browser-scaled": (one_browser_scaled, open_game_by_mouse, "one_browser_scaled_"),
}


def sample_together(windows, reads, seconds):
    """Both pages over the same seconds: for each, its ticks, paints and CPU time and the display
    frames counted beside it. The counter is read before the page at the start and after it at
    the end, so that its frames span the page's."""
    def read_all():
        marks = []
        for window, read in zip(windows, reads):
            frames = window.display_frames()
            ticks, paints, now = window.run(read)
            marks.append({"frames": frames, "ticks": ticks, "paints": paints, "ms": now})
        return marks

    def read_all_end():
        marks = []
        for window, read in zip(windows, reads):
            ticks, paints, now = window.run(read)
            marks.append({"ticks": ticks, "paints": paints, "ms": now,
                          "frames": window.display_frames()})
        return marks

    t0 = time.monotonic()
    cpu0 = [window.cpu() for window in windows]
    first = read_all()
    time.sleep(seconds)
    last = read_all_end()
    cpu1 = [window.cpu() for window in windows]
    elapsed = time.monotonic() - t0
    results = []
    for a, b, c0, c1 in zip(first, last, cpu0, cpu1):
        frames = b["frames"][0] - a["frames"][0]
        counter_s = (b["frames"][1] - a["frames"][1]) / 1000
        page_s = (b["ms"] - a["ms"]) / 1000  # by the page's own clock
        results.append({
            "ticks_per_s": (b["ticks"] - a["ticks"]) / page_s,
            "paints_per_s": (b["paints"] - a["paints"]) / page_s,
            "display_frames_per_s": frames / counter_s,
            # Above 1 only if the page painted a display frame more than once.
            "paints_per_frame": (b["paints"] - a["paints"]) / max(1, frames),
            "cpu_percent": 100 * (c1 - c0) / 1e9 / elapsed,
        })
    return results


def load_to_first_frame(driver, address, repeats):
    times = []
    for _ in range(repeats):
        driver.get("about:blank")
        driver.get(address)
        pages.wait_for(driver, "return window.krokvall && window.krokvall.firstFrameAt !== null")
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
                                 env={**os.environ, "CHROME_PATH": CHROMIUM})
            if run.returncode == 0:
                break
        else:
            raise RuntimeError(f"Lighthouse failed {LIGHTHOUSE_ATTEMPTS} times on {address}")
        with open(report, encoding="utf-8") as f:
            categories = json.load(f)["categories"]
    return {name.replace("-", "_"): round(100 * category["score"])
            for name, category in categories.items()}


def measure_side_by_side(setup, game_address, floor_address, intervals, seconds, repeats,
                         settle):
    """Rounds of every interval in turn, the game and the floor at the same moment in the two
    windows, which swap pages from one round to the next."""
    make_windows, start_game, _ = SETUPS[setup]
    runs = {ms: {"game": [], "floor": [], "cpu_vs_floor": []} for ms in intervals}
    with Xvfb(SCREEN) as server, contextlib.ExitStack() as stack:
        os.environ["DISPLAY"] = server.display
        windows = make_windows(stack)
        for repeat in range(repeats):
            print(f"  {setup}: round {repeat + 1} of {repeats}", file=sys.stderr, flush=True)
            for ms in intervals:
                pair = windows if repeat % 2 == 0 else windows[::-1]
                reads = [start_game(pair[0], game_address, ms)]
                reads.append(open_floor(pair[1], floor_address, ms, game_scale(pair[0])))
                for window in pair:
                    window.find_renderer()
                time.sleep(settle)
                game, floor = sample_together(pair, reads, seconds)
                print(f"    {ms} ms: game {game['cpu_percent']:.2f} % "
                      f"(renderer {pair[0].renderer}), floor {floor['cpu_percent']:.2f} % "
                      f"(renderer {pair[1].renderer})",
                      file=sys.stderr, flush=True)
                runs[ms]["game"].append(game)
                runs[ms]["floor"].append(floor)
                runs[ms]["cpu_vs_floor"].append(
                    game["cpu_percent"] / floor["cpu_percent"] if floor["cpu_percent"] else 0)
    return runs


def summarise(figures, prefix, setup, ms, runs):
    """The medians of one setup's runs at one interval, into `figures`."""
    for name, key in (("", "game"), ("floor_", "floor")):
        medians = {k: statistics.median(run[k] for run in runs[key]) for k in runs[key][0]}
        for k, value in medians.items():
            figures[f"{prefix}{name}{ms}ms_{k}"] = round(value, 3)
        print(f"{setup}: {key} at {ms} ms: "
              + ", ".join(f"{k} {v:.3g}" for k, v in medians.items()), flush=True)
    requested = 1000 / ms
    figures[f"{prefix}{ms}ms_ticks_requested_per_s"] = requested
    figures[f"{prefix}{ms}ms_ticks_vs_requested"] = round(
        figures[f"{prefix}{ms}ms_ticks_per_s"] / requested, 3)
    ratio = figures[f"{prefix}{ms}ms_cpu_vs_floor"] = round(
        statistics.median(runs["cpu_vs_floor"]), 3)
    print(f"{setup}: game ÷ floor at {ms} ms, renderer CPU: "
          + " ".join(f"{r:.2f}" for r in runs["cpu_vs_floor"]) + f" (median {ratio:.2f})",
          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", required=True)
    parser.add_argument("--seconds", type=float, default=6)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--intervals", default="1,5,25,50")
    parser.add_argument("--settle", type=float, default=SETTLE_S,
                        help="seconds from opening the pages to a sample")
    parser.add_argument("--lighthouse", help="Lighthouse's command, from npm (npm ci)")
    parser.add_argument("--setups", default=",".join(SETUPS),
                        help=f"the setups to measure, of {', '.join(SETUPS)}")
    args = parser.parse_args()
    setups = args.setups.split(",")
    if not set(setups) <= set(SETUPS):
        parser.error(f"--setups: one or more of {', '.join(SETUPS)}")
    pages.require_page(args.page)
    intervals = [int(i) for i in args.intervals.split(",")]

    figures = {}
    with static_server.serve(args.page) as (game_address, _), \
            static_server.serve(os.path.join(HERE, "floor")) as (floor_address, _):
        with launch_chromium() as driver:
            figures["web_load_to_first_frame_ms"] = round(
                load_to_first_frame(driver, game_address, max(5, args.repeats)), 1)
        runs = {setup: measure_side_by_side(setup, game_address, floor_address, intervals,
                                            args.seconds, args.repeats, args.settle)
                for setup in setups}
    for setup in setups:
        prefix = "web_" + SETUPS[setup][2]
        for ms in intervals:
            summarise(figures, prefix, setup, ms, runs[setup][ms])
    plain, sent = first_game_weight(args.page)
    figures["web_first_game_bytes"] = plain
    figures["web_first_game_gzip_bytes"] = sent
    if args.lighthouse:
        with nginx.serve(args.page) as address:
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

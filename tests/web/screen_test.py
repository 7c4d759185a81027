#!/usr/bin/env python3
"""The game's web page on screens of every size and density, in a headless Chromium whose
viewport and device pixel ratio are set as a phone's, a laptop's or a 4K screen's.

    screen_test.py --page build-web/page [--qt-grab build/tests/web/qt_grab]
                   [--screenshots DIR] [unittest args]

The window must show whole, at the largest scale that keeps the board crisp, on whole device
pixels, with the canvas shown pixel for pixel; the pointer must reach the client pixel that the
player sees under it; and the inverted lines must leave nothing behind at any scale.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest
from fractions import Fraction


from support import pages, png, static_server, waiting
from support.chromium import chromium
from support.facts import client_size, smallest_scale, speed_limits
from support.player import Player

ARGS = None

CLIENT_WIDTH, CLIENT_HEIGHT = client_size()
MENU_BAR_HEIGHT = 21
WINDOW_HEIGHT = MENU_BAR_HEIGHT + CLIENT_HEIGHT
_, FASTEST = speed_limits()  # ms between ticks at the speed bar's right end

# Viewports in CSS pixels, at device pixel ratios, and the device pixels to a client pixel that
# the page is to choose there: the largest whole number at which the window fits, or where not
# even one fits, the largest number of 21sts (the menu bar's height), so that the client area
# still begins on a whole device pixel. Up to 4K in device pixels.
SCALES = [
    # phones upright
    ((320, 480), 1, Fraction(15, 21)),
    ((360, 640), 1, Fraction(17, 21)),
    ((320, 480), 1.5, 1),
    ((360, 640), 1.5, 1),
    ((320, 480), 2, 1),
    ((360, 640), 2, 1),
    ((320, 480), 3, 2),
    ((360, 640), 3, 2),
    # a phone on its side
    ((640, 360), 3, 3),
    # desktops and laptops
    ((800, 600), 1, 1),
    ((801, 600), 1, 1),
    ((1366, 768), 1, 2),
    ((1920, 1080), 1, 3),
    ((3840, 2160), 1, 6),
    ((800, 600), 1.5, 2),
    ((1366, 768), 1.5, 3),
    ((1920, 1080), 1.5, 4),
    ((800, 600), 2, 3),
    ((1366, 768), 2, 4),
    ((1920, 1080), 2, 6),
    ((800, 600), 3, 5),
    ((1280, 720), 3, 6),
]


def set_screen(driver, width, height, ratio):
    """Gives the page a viewport of width x height CSS pixels at `ratio` device pixels each, as
    a phone (below 500 pixels wide) or a desktop browser has it."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": ratio,
        "mobile": width < 500})


def layout(driver):
    """Where the window and its canvas lie, in CSS pixels, and what the page reports."""
    return driver.execute_script("""
        const box = (e) => { const r = e.getBoundingClientRect();
                             return [r.left, r.top, r.width, r.height]; };
        const root = document.documentElement;
        const canvas = document.getElementById('board');
        return {
          window: box(document.getElementById('window')),
          menuBar: box(document.getElementById('menubar')),
          canvas: box(canvas),
          canvasPixels: [canvas.width, canvas.height],
          viewport: [root.clientWidth, root.clientHeight],
          scrolled: [root.scrollWidth, root.scrollHeight, scrollX, scrollY],
          ratio: devicePixelRatio,
        };""")


def device_fits(width, height, scale):
    """Whether the window fits `width` x `height` device pixels at `scale`."""
    return CLIENT_WIDTH * scale <= width and WINDOW_HEIGHT * scale <= height


class ScreenTest(unittest.TestCase):
    size = (800, 600)
    ratio = 1

    @classmethod
    def setUpClass(cls):
        cls._stack = []
        server = static_server.serve(ARGS.page)
        cls.address, _ = server.__enter__()
        cls._stack.append(server)
        chrome = chromium(width=800, height=600)
        cls.driver = chrome.__enter__()
        cls._stack.append(chrome)

    @classmethod
    def tearDownClass(cls):
        for context in reversed(cls._stack):
            context.__exit__(None, None, None)

    def open(self, size=None, ratio=None):
        set_screen(self.driver, *(size or self.size), ratio or self.ratio)
        pages.open_game(self.driver, self.address)
        self.next_frames()

    def next_frames(self, count=2):
        """Waits until the page has shown `count` more frames."""
        Player(self.driver).frames(count)

    def screenshot(self, name):
        if ARGS.screenshots:
            Player(self.driver).screenshot(os.path.join(ARGS.screenshots, name))


class TheWindowFitsTheScreen(ScreenTest):
    def check_fit(self, size, ratio, scale):
        at = layout(self.driver)
        name = f"{size[0]} x {size[1]} at {ratio}"
        self.assertEqual(at["ratio"], ratio, name)
        view_width, view_height = at["viewport"]
        self.assertEqual((view_width, view_height), size, name)
        # The whole window shows, and nothing of the page lies beyond the viewport to scroll to.
        left, top, width, height = at["window"]
        self.assertGreaterEqual(left, 0, name)
        self.assertGreaterEqual(top, 0, name)
        self.assertLessEqual(left + width, view_width + 1e-6, name)
        self.assertLessEqual(top + height, view_height + 1e-6, name)
        scroll_width, scroll_height, x, y = at["scrolled"]
        self.assertLessEqual(scroll_width, view_width, name)
        self.assertLessEqual(scroll_height, view_height, name)
        self.assertEqual((x, y), (0, 0), name)
        # The scale: the window is CLIENT_WIDTH x WINDOW_HEIGHT client pixels of `scale` device
        # pixels each, and the canvas holds one pixel for each device pixel it covers.
        device = [v * ratio for v in at["canvas"]]
        self.assertAlmostEqual(width * ratio, CLIENT_WIDTH * scale, delta=0.02, msg=name)
        self.assertAlmostEqual(height * ratio, WINDOW_HEIGHT * scale, delta=0.02, msg=name)
        self.assertEqual(at["canvasPixels"], [round(CLIENT_WIDTH * scale),
                                              round(CLIENT_HEIGHT * scale)], name)
        self.assertAlmostEqual(device[2], at["canvasPixels"][0], delta=0.02, msg=name)
        self.assertAlmostEqual(device[3], at["canvasPixels"][1], delta=0.02, msg=name)
        # The window and its canvas begin on whole device pixels, the window in the middle.
        for value, what in ((left * ratio, "window left"), (top * ratio, "window top"),
                            (device[0], "canvas left"), (device[1], "canvas top")):
            self.assertAlmostEqual(value, round(value), delta=0.02, msg=f"{name}: {what}")
        device_width = int(view_width * ratio)
        device_height = int(view_height * ratio)
        self.assertLessEqual(abs(2 * left * ratio + width * ratio - device_width), 2, name)
        self.assertLessEqual(abs(2 * top * ratio + height * ratio - device_height), 2, name)
        # The largest such scale: the next one up does not fit.
        self.assertTrue(device_fits(device_width, device_height, scale), name)
        larger = scale + 1 if scale >= 1 else scale + Fraction(1, MENU_BAR_HEIGHT)
        self.assertFalse(device_fits(device_width, device_height, larger), name)

    def test_the_window_shows_whole_at_the_largest_crisp_scale_on_whole_device_pixels(self):
        for size, ratio, scale in SCALES:
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                self.check_fit(size, ratio, scale)

    def test_the_window_is_not_shown_below_the_games_smallest_scale(self):
        # Where not even the desktop's smallest factor fits, the page takes the smallest number of
        # 21sts at or above it, as the window shows on the desktop at that factor, and the window
        # lies partly beyond the viewport.
        smallest = Fraction(-int(-smallest_scale() * MENU_BAR_HEIGHT // 1), MENU_BAR_HEIGHT)
        for size, ratio in (((60, 50), 1), ((40, 40), 1), ((30, 30), 2)):
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                at = layout(self.driver)
                _, _, width, height = at["window"]
                self.assertAlmostEqual(width * ratio, CLIENT_WIDTH * smallest, delta=0.02)
                self.assertAlmostEqual(height * ratio, WINDOW_HEIGHT * smallest, delta=0.02)
                self.assertEqual(at["canvasPixels"], [round(CLIENT_WIDTH * smallest),
                                                      round(CLIENT_HEIGHT * smallest)])

    def test_the_window_fits_again_when_the_viewport_or_its_density_changes(self):
        # One page, the screen changing under it: turned, zoomed, moved to another screen.
        self.open((800, 600), 1)
        for size, ratio, scale in (((360, 640), 3, 2), ((640, 360), 3, 3), ((801, 600), 1.5, 2),
                                   ((320, 480), 1, Fraction(15, 21)), ((1920, 1080), 1, 3)):
            with self.subTest(size=size, ratio=ratio):
                set_screen(self.driver, *size, ratio)
                self.next_frames(3)
                self.check_fit(size, ratio, scale)

    def test_the_window_fits_a_density_that_comes_frames_after_its_resize(self):
        # Chromium's emulated screens now and then take on a new ratio a frame or two after the
        # resize that brings it, and then tell of it by no event: the storm found the window at
        # its old scale that way. This page sees each resize's ratio two frames late, and no
        # change of any media query.
        late = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            const matchMediaOf = window.matchMedia.bind(window);
            window.matchMedia = (query) => {
              const list = matchMediaOf(query);
              list.addEventListener = () => {};
              return list;
            };
            const ratioNow = Object.getOwnPropertyDescriptor(window, "devicePixelRatio").get;
            let seen = ratioNow.call(window);
            let late = false;
            addEventListener("resize", () => {
              late = true;
              requestAnimationFrame(() => requestAnimationFrame(() => (late = false)));
            }, true);
            Object.defineProperty(window, "devicePixelRatio", {
              configurable: true,
              get: () => (late ? seen : (seen = ratioNow.call(window))),
            });"""})
        try:
            self.open((800, 600), 1)
            for size, ratio, scale in (((801, 600), 2, 3), ((800, 600), 3, 5),
                                       ((801, 600), 1.5, 2), ((800, 600), 1, 1)):
                with self.subTest(size=size, ratio=ratio):
                    set_screen(self.driver, *size, ratio)
                    self.next_frames(4)
                    self.check_fit(size, ratio, scale)
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", late)

    def test_the_canvas_is_shown_pixel_for_pixel(self):
        # What reaches the screen in the canvas's place is the canvas itself: no pixel smoothed
        # into its neighbours by a scale that is not whole or a place between device pixels.
        for size, ratio in (((801, 600), 1), ((800, 600), 1), ((360, 640), 3), ((800, 600), 1.5),
                            ((360, 640), 1), ((320, 480), 1)):
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                self.assertEqual(self.shown_differently_from_the_canvas(), [])

    def shown_differently_from_the_canvas(self):
        """Device pixels of the screen that differ from the canvas pixel beneath them: a few of
        them, as (x, y, screen colour, canvas colour), compared in the page itself."""
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const canvas = document.getElementById('board');
            const r = canvas.getBoundingClientRect();
            const left = Math.round(r.left * devicePixelRatio);
            const top = Math.round(r.top * devicePixelRatio);
            Promise.all([window.krokvall.pixels(),
                         createImageBitmap(new Blob([bytes], {type: 'image/png'}))])
                .then(([pixels, image]) => {
              const own = pixels.data;
              const copy = new OffscreenCanvas(canvas.width, canvas.height);
              copy.getContext('2d').drawImage(image, -left, -top);
              const shown = copy.getContext('2d').getImageData(0, 0, canvas.width,
                                                               canvas.height).data;
              const differing = [];
              for (let i = 0; i < own.length && differing.length < 8; i += 4) {
                if (own[i] !== shown[i] || own[i + 1] !== shown[i + 1] ||
                    own[i + 2] !== shown[i + 2]) {
                  const p = i / 4;
                  differing.push([p % canvas.width, Math.floor(p / canvas.width),
                                  Array.from(shown.slice(i, i + 3)),
                                  Array.from(own.slice(i, i + 3))]);
                }
              }
              done(differing);
            });""", shot["data"])


def device_pixel(x, scale):
    """The device pixel, counted from the client area's edge, under the middle of the client
    area's pixel x."""
    return int((x + 0.5) * scale)


def shown_pixel(x, scale):
    """The client area's pixel that the device pixel under the middle of pixel x shows: the one
    in which the device pixel's middle lies. At a whole scale that is x itself; at a scale
    below 1 a device pixel covers more than one pixel, and some pixels show nowhere whole."""
    return int((device_pixel(x, scale) + 0.5) / scale)


# Scales of each kind: whole at a whole and at a fractional ratio, whole at a fraction of a CSS
# pixel (2 device pixels to a client pixel at a ratio of 3), and fractional.
SCALED = [((1366, 768), 1, 2), ((800, 600), 1.5, 2), ((360, 640), 3, 2), ((1920, 1080), 1.5, 4),
          ((320, 480), 1, Fraction(15, 21)), ((360, 640), 1, Fraction(17, 21))]

# Pixels of the open board, away from the numbers, the corners among them; at start no frame
# and no speed bar covers the client area.
BOARD_PIXELS = [(150, 150), (151, 150), (150, 151), (37, 201), (200, 100), (250, 250), (0, 0),
                (1, 1), (301, 13), (432, 306), (431, 305), (380, 40), (99, 270)]


class ThePointerReachesThePixelItIsOn(ScreenTest):
    def test_a_mouse_move_over_a_pixel_reaches_the_game_at_that_pixel(self):
        for size, ratio, scale in SCALED:
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                player = Player(self.driver, pixels=scale)
                for x, y in BOARD_PIXELS:
                    expected = (shown_pixel(x, scale), shown_pixel(y, scale))
                    if scale >= 1:
                        self.assertEqual(expected, (x, y))
                    player.move(x, y)
                    numbers = pages.state(self.driver)
                    self.assertEqual((numbers["mouseX"], numbers["mouseY"]), expected, (x, y))

    def test_a_finger_on_a_pixel_reaches_the_game_at_that_pixel_and_a_tap_throws(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 1})
        try:
            for size, ratio, scale in SCALED[2:]:
                with self.subTest(size=size, ratio=ratio):
                    self.open(size, ratio)
                    player = Player(self.driver, pixels=scale)
                    player.choose("Meny", "Kör 301-an")
                    for x, y in ((150, 150), (37, 201), (250, 250)):
                        player.touch("touchStart", [(x, y)])
                        try:
                            numbers = pages.state(self.driver)
                        finally:
                            player.touch("touchEnd", [])
                        self.assertEqual((numbers["mouseX"], numbers["mouseY"]),
                                         (shown_pixel(x, scale), shown_pixel(y, scale)))
                    self.next_frames()
                    self.assertEqual(self.driver.execute_script(
                        "return document.getElementById('label-4').textContent"), "3",
                        "each tap threw a dart")
        finally:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def test_a_click_on_a_board_number_is_taken_by_the_number_as_at_a_scale_of_1(self):
        # The number 20's place is 140.5 to 159.5 across and 4 to 20 down: the pixel 140 is
        # the board's, 141 the number's, and 159 still the number's. At the whole scales, where
        # each of these pixels shows whole.
        for size, ratio, scale in SCALED[:4]:
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                player = Player(self.driver, pixels=scale)
                player.choose("Meny", 'Kör "klockan"')
                for x, y, throws in ((141, 10, 0), (159, 10, 0), (150, 19, 0), (140, 10, 1),
                                     (160, 10, 2), (150, 20, 3)):
                    player.click(x, y)
                    self.assertEqual(pages.state(self.driver)["dartsOnBoard"], throws, (x, y))


class TheLinesLeaveNoTrail(ScreenTest):
    """The aiming lines and the dart markers invert what lies beneath them, so a paint that only
    inverts them again where they were and where they are must leave the canvas as a paint of
    everything afresh would; at a fractional scale too, where a pixel of the client area is not a
    whole number of device pixels."""

    def stray_pixels(self):
        """Canvas pixels that a fresh paint of everything changes, right after a display frame
        of the page's own, and the first of them."""
        return Player(self.driver).after_frames(f"return ({pages.STRAY_PIXELS})();")

    def wait(self, condition, message, timeout=10):
        waiting.wait_for(lambda: condition(pages.state(self.driver)), message, timeout,
                         interval=0.005)

    def check(self, when):
        stray, first = self.stray_pixels()
        self.assertEqual(stray, 0, f"{when}: the first at canvas pixel {first}")

    def test_the_aiming_lines_leave_no_trail_across_the_board_and_the_dart_markers(self):
        for size, ratio, scale in (((320, 480), 1, Fraction(15, 21)),
                                   ((360, 640), 1, Fraction(17, 21)), ((800, 600), 1.5, 2),
                                   ((360, 640), 3, 2), ((1366, 768), 1, 2)):
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                player = Player(self.driver, pixels=scale)
                player.choose("Meny", 'Kör "klockan"')
                player.choose("Inställningar", "SpelNivå")
                # Once the page shows the speed bar, its End key takes it to the fastest.
                pages.wait_for(self.driver, "const bar = document.getElementById('HScroll1');"
                               "return bar.getClientRects().length > 0")
                self.driver.execute_script("document.getElementById('HScroll1').focus()")
                player.key("End")
                self.wait(lambda s: s["interval"] == FASTEST, "the fastest speed")
                # Three darts down the diagonal, where the lines run from the top left corner.
                for at in (90, 140, 190):
                    self.wait(lambda s, at=at: s["aimX"] >= at, f"the lines at {at}")
                    player.click(200, 230)
                self.check("after the throws")
                # On down the diagonal, then back up and left over the markers, then down and
                # left.
                self.wait(lambda s: s["aimX"] >= 240, "the lines past the markers")
                self.check("past the markers")
                player.move(250, 250)
                player.move(240, 240)
                self.wait(lambda s: s["aimX"] <= 70, "the lines back over the markers")
                self.check("back over the markers")
                player.move(240, 200)
                player.move(230, 210)
                self.wait(lambda s: s["aimY"] >= 200, "the lines down and left")
                self.check("down and left")
                self.screenshot(f"trail-{size[0]}x{size[1]}-{ratio}.png")

    def throw_in_one_place(self, player, x, y, when):
        """Two darts in turn where the lines stand, each shown before the next is thrown, and
        the canvas checked after each: the second marker inverts the first one back."""
        for throws in (1, 2):
            before = pages.state(self.driver)["dartsOnBoard"]
            player.click(x, y)
            self.wait(lambda s, before=before: s["dartsOnBoard"] == before + 1, "the dart")
            self.next_frames()
            self.check(f"{when}, after dart {throws} of the two")
        darts = pages.state(self.driver)["darts"]
        shown = [d for d in darts if d["visible"]]
        self.assertEqual(shown[-1], shown[-2], f"{when}: the two darts lie in one place")

    def test_two_darts_in_one_place_leave_no_marker_behind(self):
        # Two markers in one place invert the board there twice, which shows the board, as a
        # paint of everything does; once gathered or passed by the lines, they leave it as it was.
        for size, ratio, scale in (((320, 480), 1, Fraction(15, 21)), ((800, 600), 1.5, 2),
                                   ((1366, 768), 1, 2), ((360, 640), 3, 2)):
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                player = Player(self.driver, pixels=scale)
                # Before a game the timer is off, and each click throws where the lines rest.
                self.throw_in_one_place(player, 200, 230, "before a game")
                player.choose("Meny", 'Kör "klockan"')
                self.wait(lambda s: s["aimX"] >= 60, "the lines on the board")
                # The page's clock held, so that no tick falls between the two throws.
                self.driver.execute_script(
                    "const held = performance.now(); performance.now = () => held;")
                try:
                    self.throw_in_one_place(player, 200, 230, "in a game")
                finally:
                    self.driver.execute_script("delete performance.now;")
                aim = pages.state(self.driver)["aimX"]
                self.wait(lambda s, aim=aim: s["aimX"] >= aim + 20, "the lines past the markers")
                self.check("the lines past the markers")
                # The third dart, then the click that gathers the three.
                player.click(200, 230)
                self.wait(lambda s: s["dartsOnBoard"] == 3, "the third dart")
                player.click(200, 230)
                self.wait(lambda s: s["dartsOnBoard"] == 0, "the darts gathered")
                self.next_frames()
                self.check("the darts gathered")


class TheSpeedBarFollowsThePointer(ScreenTest):
    def test_the_thumb_stays_under_the_pointer_that_drags_it(self):
        for size, ratio, scale in (((1366, 768), 1, 2), ((360, 640), 3, 2), ((800, 600), 1, 1)):
            with self.subTest(size=size, ratio=ratio):
                self.open(size, ratio)
                player = Player(self.driver, pixels=scale)
                player.choose("Inställningar", "SpelNivå")
                thumb = "document.querySelector('#HScroll1 .thumb').getBoundingClientRect()"
                pages.wait_for(self.driver, f"return {thumb}.width > 0")
                left, top, width, height = self.driver.execute_script(
                    f"const r = {thumb}; return [r.left, r.top, r.width, r.height];")
                track = self.driver.execute_script(
                    "return document.querySelector('#HScroll1 .track')"
                    ".getBoundingClientRect().width")
                x, y = left + width / 2, top + height / 2
                shift = round((track - width) / 4)  # a quarter of the way to the right end
                player.press((x, y))
                player.mouse("mouseMoved", (x + shift, y), "left")
                moved = self.driver.execute_script(f"return {thumb}.left") - left
                player.release((x + shift, y))
                self.assertAlmostEqual(moved, shift, delta=scale / ratio)


class ThePlayerMayZoomThePage(ScreenTest):
    size = (360, 640)
    ratio = 3

    def setUp(self):
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 2})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled",
                        {"enabled": False})
        self.open()

    def pinch(self, x, y):
        """Two fingers moving apart around (x, y); the page's zoom after it."""
        player = Player(self.driver)

        def fingers(kind, spread):
            player.fingers(kind, [] if kind == "touchEnd" else [
                (x - spread, y, 0), (x + spread, y, 1)])
        fingers("touchStart", 10)
        for spread in range(15, 110, 5):
            fingers("touchMove", spread)
            time.sleep(0.016)
        fingers("touchEnd", 0)
        self.next_frames(3)
        return self.driver.execute_script("return visualViewport.scale")

    def test_a_pinch_beside_the_window_zooms_the_page_and_one_on_it_does_not(self):
        left, top, width, height = layout(self.driver)["window"]
        self.assertEqual(self.pinch(left + width / 2, top + height / 2), 1,
                         "the window takes the fingers as the game's own")
        self.assertGreater(self.pinch(left + width / 2, top / 2), 1.5, "above the window")
        # Zoomed in, the window keeps its scale and its place on the page.
        self.assertEqual(layout(self.driver)["window"], [left, top, width, height])

    def test_the_viewport_lets_the_player_zoom(self):
        content = self.driver.execute_script(
            "return document.querySelector('meta[name=viewport]').content")
        settings = dict(part.strip().split("=") for part in content.split(","))
        self.assertEqual(settings.get("width"), "device-width")
        self.assertNotIn(settings.get("user-scalable"), ("no", "0"))
        self.assertGreaterEqual(float(settings.get("maximum-scale", 5)), 5)


class TheTextIsAsSharpAsOnTheDesktop(ScreenTest):
    """At a scale of 1 the window shows pixel for pixel what the Qt window does, within each font
    engine's own smoothing of a glyph's edge, at an even viewport width as at an odd one: a window
    half a pixel off the device pixels would smear every letter over two."""

    TOLERANCE = 48  # of 255, in any channel, at the same pixel
    MOST_DIFFERING = 0.001  # of the pixels compared

    def grab_qt(self, name, *choices):
        directory = ARGS.screenshots or tempfile.mkdtemp(prefix="krokvall-grabs-")
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, f"qt-{name}.png")
        subprocess.run([ARGS.qt_grab, path, *choices], check=True, capture_output=True,
                       env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        return png.read_file(path)

    def grab_page(self):
        return png.read(Player(self.driver).client_png())

    def differing(self, web, qt, region):
        left, top, right, bottom = region
        return [(x, y) for y in range(top, bottom) for x in range(left, right)
                if max(abs(a - b) for a, b in zip(web.pixel(x, y), qt.pixel(x, y)))
                > self.TOLERANCE]

    def test_the_help_panel_and_the_board_numbers_at_an_even_and_an_odd_width(self):
        if not ARGS.qt_grab:
            self.skipTest("the Qt window is not built (KROKVALL_GUI=OFF)")
        board = self.grab_qt("board")
        help_panel = self.grab_qt("help", "&Hjälp|&Hur gör man...?")
        for width in (800, 801):
            with self.subTest(width=width):
                self.open((width, 600), 1)
                web_board = self.grab_page()
                Player(self.driver, pixels=1).choose("Hjälp", "Hur gör man...?")
                self.next_frames()
                web_help = self.grab_page()
                # The numbers around the board, and the help panel (Frame(0) at 37, 9).
                for what, web, qt, region in (
                        ("numbers", web_board, board, (0, 0, 305, CLIENT_HEIGHT)),
                        ("help", web_help, help_panel, (37, 9, 37 + 349, 9 + 285))):
                    found = self.differing(web, qt, region)
                    compared = (region[2] - region[0]) * (region[3] - region[1])
                    self.assertLessEqual(len(found), self.MOST_DIFFERING * compared,
                                         f"{what}: {len(found)} pixels differ, as {found[:8]}")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True)
    parser.add_argument("--qt-grab")
    parser.add_argument("--screenshots")
    ARGS, rest = parser.parse_known_args()
    pages.require_page(ARGS.page)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

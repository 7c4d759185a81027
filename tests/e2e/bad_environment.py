"""The built game started in an environment where its window cannot open as asked.

A scale factor that is not a positive number or that makes the window too small to see, larger
than X can make it or more than twice the size of the screen it opens on, a session with no
display at all, a display that cannot be reached and a platform that Qt does not have are
refused: one plain line on the terminal that names what is wrong, and exit code 1. Qt left alone
would hang for ever (a factor of 0), crash once a game starts (-1), quietly ignore the factor (a
word), open a window of a pixel or one it cannot paint (1e-9, 1000), reach gigabytes of memory
(75, or QT_FONT_DPI=3000), or abort with a core dump and advice to reinstall (no display, one
that cannot be reached, no such platform). So are an X server that refuses the game or has no
screen of the number asked for (Qt would quote its own English advice, or call it out of reach),
a platform with no screen (linuxfb without a frame buffer, where Qt crashes), one that shows no
widgets (vkkhrdisplay, where Qt waits for ever), an X screen of 8 bits a pixel (where Qt crashes
in the first paint) and a system with no fonts (where every text is an empty box). -reverse
changes nothing. A game whose X server or Wayland compositor ends while it runs ends with exit
code 1 too, and says so in a line of its own beside Qt's.

Usage: bad_environment.py PATH_TO_KROKVALL
"""

import contextlib
import os
import resource
import struct
import subprocess
import sys
import tempfile
import unittest

from support import png
from support.facts import mode
from support.x11 import (CLIENT_HEIGHT, CLIENT_WIDTH, TITLE, Game, OnAnXServer, XServer,
                         wait_for)

BINARY = None
REFUSED = 1  # the exit code of a refused start

# Long enough for the game to open its window and for a hang to show as one.
PATIENCE = 10


class Started:
    """The game run in an environment, until it ends or PATIENCE runs out."""

    def __init__(self, env, server=None, patience=PATIENCE, args=()):
        process = subprocess.Popen([BINARY, *args], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        self.window_seen = False
        try:
            if server is not None:
                self.window_seen = bool(server.windows(TITLE))
            self.out, self.err = process.communicate(timeout=patience)
            self.code = process.returncode
        except subprocess.TimeoutExpired:
            if server is not None:
                self.window_seen = self.window_seen or bool(server.windows(TITLE))
            process.kill()
            self.out, self.err = process.communicate()
            self.code = None  # still running
        self.lines = [line for line in self.err.splitlines()
                      if not line.startswith("QStandardPaths:")]


def opens(test, server, env, args=()):
    """Checks that the game opens its window and keeps running; returns what it told on stderr."""
    process = subprocess.Popen([BINARY, *args], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        wait_for(lambda: server.windows(TITLE) or process.poll() is not None, "the game's window")
        test.assertIsNone(process.poll(), "the game runs")
        test.assertTrue(server.windows(TITLE), "the game's window")
    finally:
        process.kill()
        _, err = process.communicate()
    wait_for(lambda: not server.windows(TITLE), "the killed game's window to go")
    return err


def unused_x_display():
    """An X display number that no server holds on this machine."""
    number = 87
    while (os.path.exists(f"/tmp/.X11-unix/X{number}") or
           os.path.exists(f"/tmp/.X{number}-lock")):
        number += 1
    return f":{number}"


class ABadScaleFactor(OnAnXServer):
    def test_is_refused_before_the_window_opens_with_one_line_that_names_it(self):
        # Not a positive number; smaller than 0.17, where the bull is thinner than a pixel; larger
        # than 75, where the window is wider than the 32,767 pixels that X allows.
        for value in ("-1", "0", "-0.5", "abc", "1,5", "nan", "inf",
                      "1e-9", "0.1", "0.16", "75.5", "1000"):
            with self.subTest(QT_SCALE_FACTOR=value):
                started = Started({**self.server.env, "QT_SCALE_FACTOR": value}, self.server)
                self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
                self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
                self.assertIn(f'QT_SCALE_FACTOR="{value}"', started.lines[0])
                self.assertFalse(started.window_seen, "no window opened")
                self.assertEqual(self.server.windows(TITLE), [])

    def test_that_is_positive_opens_the_window_fractional_or_not(self):
        # Both ends of the range are in it: the smallest, and on this server's screen of 1024 x
        # 768 pixels the largest whose window is at most twice as wide, 2044 pixels.
        for value in ("1", "0.75", "1.25", "2", " 1.5 ", "0.5", "0.17", "4.72"):
            with self.subTest(QT_SCALE_FACTOR=value):
                opens(self, self.server, {**self.server.env, "QT_SCALE_FACTOR": value})

    def test_of_each_screen_is_held_to_the_same_range_alone_and_with_the_global_one(self):
        cases = (
            ({"QT_SCREEN_SCALE_FACTORS": "99999"}, 'QT_SCREEN_SCALE_FACTORS="99999"'),
            ({"QT_SCREEN_SCALE_FACTORS": "0"}, 'QT_SCREEN_SCALE_FACTORS="0"'),
            ({"QT_SCREEN_SCALE_FACTORS": "1;x"}, '("x")'),
            ({"QT_SCREEN_SCALE_FACTORS": "VGA-1=1;HDMI-1=0.1;"}, '("HDMI-1=0.1")'),
            ({"QT_SCREEN_SCALE_FACTORS": "screen=1e-9"}, 'QT_SCREEN_SCALE_FACTORS="screen=1e-9"'),
            # Qt multiplies the two: 50 x 2 is a window 43,300 pixels wide.
            ({"QT_SCALE_FACTOR": "50", "QT_SCREEN_SCALE_FACTORS": "2"},
             'QT_SCALE_FACTOR="50" med QT_SCREEN_SCALE_FACTORS="2"'),
        )
        for settings, named in cases:
            with self.subTest(**settings):
                started = Started({**self.server.env, **settings}, self.server)
                self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
                self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
                self.assertIn(named, started.lines[0])
                self.assertFalse(started.window_seen, "no window opened")

    def test_whose_window_is_more_than_twice_the_screen_is_refused_before_memory_grows(self):
        # The server's screen is 1024 x 768: a window wider than 2048 pixels. QT_FONT_DPI is a
        # factor of its dots over 96, alone (3000: 31.25) or with QT_SCALE_FACTOR (192 and 3: 6);
        # past 75 (8000) it is refused as a window wider than X can make.
        cases = (
            ({"QT_SCALE_FACTOR": "4.8"}, "skalfaktorn 4.8 "),
            ({"QT_SCALE_FACTOR": "75"}, "skalfaktorn 75 "),
            ({"QT_SCREEN_SCALE_FACTORS": "10"}, "skalfaktorn 10 "),
            ({"QT_FONT_DPI": "3000"}, "skalfaktorn 31.25 "),
            ({"QT_FONT_DPI": "192", "QT_SCALE_FACTOR": "3"}, "skalfaktorn 6 "),
            ({"QT_FONT_DPI": "8000"}, 'QT_FONT_DPI="8000"'),
            ({"QT_FONT_DPI": "4800", "QT_SCALE_FACTOR": "2"},
             'QT_SCALE_FACTOR="2" med QT_FONT_DPI="4800"'),
        )
        for settings, named in cases:
            with self.subTest(**settings):
                process = subprocess.Popen([BINARY], env={**self.server.env, **settings},
                                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                           text=True)
                try:
                    err = process.communicate(timeout=PATIENCE)[1]
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.communicate()
                    self.fail("the game ran on")
                lines = [line for line in err.splitlines()
                         if not line.startswith("QStandardPaths:")]
                self.assertEqual(process.returncode, REFUSED, f"exit code; stderr: {err!r}")
                self.assertEqual(len(lines), 1, f"one line: {lines}")
                self.assertIn(named, lines[0])
                self.assertEqual(self.server.windows(TITLE), [])
        # The largest of every child waited for, in kilobytes: a window 75 times the size held
        # 5.9 GB within seconds; a game at scale 1 holds well under this.
        most = 400 * 1024
        self.assertLess(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, most)

    def test_of_a_font_dpi_below_twice_the_screen_opens_the_window(self):
        # Below 96 Qt leaves the factor at 1; 192 is a factor of 2, and 576 of 6 is refused
        # above only with a screen too small for it.
        for value in ("48", "96", "192", "384"):
            with self.subTest(QT_FONT_DPI=value):
                opens(self, self.server, {**self.server.env, "QT_FONT_DPI": value})

    def test_of_each_screen_in_range_opens_the_window(self):
        # As desktops write it, with a semicolon after the last screen.
        for value in ("2", "1;2", "Virtual-1=1.5;", "screen=1;other=3"):
            with self.subTest(QT_SCREEN_SCALE_FACTORS=value):
                opens(self, self.server, {**self.server.env, "QT_SCREEN_SCALE_FACTORS": value})


class NoDisplay(unittest.TestCase):
    def test_is_told_in_one_line_and_ends_with_exit_code_1(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        started = Started(env)
        self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
        self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
        line = started.lines[0]
        self.assertIn("ingen skärm", line)
        self.assertIn("DISPLAY", line)
        self.assertIn("WAYLAND_DISPLAY", line)
        self.assertNotIn("einstall", line)

    def test_is_no_reason_to_refuse_a_platform_that_needs_none(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "offscreen"
        started = Started(env, patience=3)
        self.assertIsNone(started.code, f"the game runs offscreen; stderr: {started.err!r}")


class ADisplayThatCannotBeOpened(unittest.TestCase):
    """A display named but not there, or a platform that Qt does not have."""

    def setUp(self):
        self.runtime = tempfile.TemporaryDirectory(prefix="krokvall-runtime-")
        os.chmod(self.runtime.name, 0o700)
        self.env = {name: value for name, value in os.environ.items()
                    if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        # Where the Wayland sockets lie: here, none.
        self.env["XDG_RUNTIME_DIR"] = self.runtime.name

    def tearDown(self):
        self.runtime.cleanup()

    def test_is_told_in_one_line_that_names_it_and_ends_with_exit_code_1(self):
        nowhere = unused_x_display()
        cases = (
            ({"DISPLAY": nowhere}, (), f'X-skärmen "{nowhere}" (DISPLAY)'),
            ({"DISPLAY": "inte en skärm!"}, (), 'X-skärmen "inte en skärm!" (DISPLAY)'),
            ({"DISPLAY": "\x1b[2J:0"}, (), 'X-skärmen "\\x1b[2J:0" (DISPLAY)'),
            ({"DISPLAY": "x" * 5000}, (), '"' + "x" * 60 + '…" (5000 tecken) (DISPLAY)'),
            ({}, ("-display", nowhere), f'X-skärmen "{nowhere}" (-display)'),
            ({"DISPLAY": "inte en skärm!"}, ("--display", nowhere),
             f'X-skärmen "{nowhere}" (-display)'),
            ({"QT_QPA_PLATFORM": "nonsense", "DISPLAY": nowhere}, (),
             'Qt har ingen plattform "nonsense" (QT_QPA_PLATFORM)'),
            ({"DISPLAY": nowhere}, ("-platform", "nonsense"),
             'Qt har ingen plattform "nonsense" (-platform)'),
            ({"WAYLAND_DISPLAY": "krokvall-ingen"}, (),
             'Wayland-skärmen "krokvall-ingen" (WAYLAND_DISPLAY)'),
            ({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "krokvall-ingen"}, (),
             'Wayland-skärmen "krokvall-ingen" (WAYLAND_DISPLAY)'),
        )
        for settings, args, named in cases:
            with self.subTest(settings={k: v[:20] for k, v in settings.items()}, args=args):
                started = Started({**self.env, **settings}, args=args)
                self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
                self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
                line = started.lines[0]
                self.assertTrue(line.startswith("krokvall: "), line)
                self.assertIn(named, line)
                self.assertNotIn("einstall", line)
                self.assertLess(len(line), 300, "a line for a terminal")


def write_x_authority(path, cookie):
    """Writes an X authority file that holds the MIT-MAGIC-COOKIE-1 `cookie` for every display."""
    def counted(data):
        return struct.pack(">H", len(data)) + data

    family_wild = 0xFFFF
    with open(path, "wb") as authority:
        authority.write(struct.pack(">H", family_wild) + counted(b"") + counted(b"") +
                        counted(b"MIT-MAGIC-COOKIE-1") + counted(cookie))


class AnXServerThatIsThereButCannotBeUsed(unittest.TestCase):
    """An X server that lets in only the clients that hold its cookie: one without it is refused,
    and one with it may ask for a screen that the server does not have."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="krokvall-xauth-")
        self.authority = os.path.join(self.folder.name, "authority")
        write_x_authority(self.authority, bytes(range(16)))
        self.none = os.path.join(self.folder.name, "none")
        open(self.none, "wb").close()
        self.server = XServer(auth=self.authority)
        self.server.start()
        self.server.env["XAUTHORITY"] = self.authority

    def tearDown(self):
        self.server.stop()
        self.folder.cleanup()

    def test_is_told_as_refusing_the_game_or_lacking_the_screen_not_as_out_of_reach(self):
        display = self.server.display
        cases = (
            ({"XAUTHORITY": self.none}, (),
             (f'X-skärmen "{display}" (DISPLAY) nåddes', "XAUTHORITY")),
            ({"XAUTHORITY": self.none}, ("-display", display),
             (f'X-skärmen "{display}" (-display) nåddes',)),
            ({"DISPLAY": display + ".5"}, (),
             (f'X-skärmen "{display}.5" (DISPLAY) finns inte', "ingen skärm 5")),
            ({}, ("-display", display + ".1"),
             (f'X-skärmen "{display}.1" (-display) finns inte', "ingen skärm 1")),
        )
        for settings, args, named in cases:
            with self.subTest(settings=settings, args=args):
                started = Started({**self.server.env, **settings}, self.server, args=args)
                self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
                self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
                line = started.lines[0]
                self.assertTrue(line.startswith("krokvall: "), line)
                for words in named:
                    self.assertIn(words, line)
                self.assertNotIn("går inte att nå", line)
                self.assertNotIn("platform plugin", line)
                self.assertLess(len(line), 300, "a line for a terminal")
                self.assertFalse(started.window_seen, "no window opened")

    def test_lets_in_the_game_that_holds_its_cookie(self):
        opens(self, self.server, self.server.env)


# Where the linuxfb platform finds no frame buffer, on any machine.
NO_FRAME_BUFFER = "linuxfb:fb=/dev/krokvall-ingen"


class AScreenTheWindowCannotBeShownOn(OnAnXServer):
    """Qt opens the platform, but the window would crash the game, never come, or show only empty
    boxes: no screen, a platform of Vulkan surfaces alone, a screen of 8 bits a pixel, no fonts."""

    def test_is_refused_with_one_line_that_says_why(self):
        with tempfile.TemporaryDirectory(prefix="krokvall-fonts-") as folder:
            no_fonts = os.path.join(folder, "fonts.conf")
            with open(no_fonts, "w", encoding="utf-8") as config:
                config.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                             "<fontconfig></fontconfig>\n")
            cases = (
                ({"QT_QPA_PLATFORM": NO_FRAME_BUFFER}, (),
                 ('plattformen "linuxfb" hittade ingen skärm',)),
                ({}, ("-platform", NO_FRAME_BUFFER),
                 ('plattformen "linuxfb" hittade ingen skärm',)),
                ({"QT_QPA_PLATFORM": "vkkhrdisplay"}, (),
                 ('plattformen "vkkhrdisplay" (QT_QPA_PLATFORM)', "Vulkan")),
                ({}, ("-platform", "vkkhrdisplay"),
                 ('plattformen "vkkhrdisplay" (-platform)', "Vulkan")),
                ({"FONTCONFIG_FILE": no_fonts}, (), ("inga typsnitt",)),
            )
            for settings, args, named in cases:
                with self.subTest(settings=settings, args=args):
                    self.assert_refused(self.server, {**self.server.env, **settings}, args, named)

    def test_of_8_bits_a_pixel_is_refused_and_one_of_16_24_or_30_opens_the_window(self):
        for depth in (8, 16, 24, 30):
            with self.subTest(depth=depth), XServer(f"800x600x{depth}") as server:
                if depth == 8:
                    self.assert_refused(server, server.env, (), ("8 bitar per bildpunkt",))
                else:
                    opens(self, server, server.env)

    def assert_refused(self, server, env, args, named):
        started = Started(env, server, args=args)
        self.assertEqual(started.code, REFUSED, f"exit code; stderr: {started.err!r}")
        self.assertEqual(len(started.lines), 1, f"one line: {started.lines}")
        line = started.lines[0]
        self.assertTrue(line.startswith("krokvall: "), line)
        for words in named:
            self.assertIn(words, line)
        self.assertLess(len(line), 300, "a line for a terminal")
        self.assertFalse(started.window_seen, "no window opened")


def keep_shot(name, pixels, screen):
    """Keeps the RGB `pixels` of a screen of size `screen` ("1024x768x24") as a PNG among the
    screenshots of the build, where they are kept."""
    folder = os.environ.get("KROKVALL_E2E_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        size = "x".join(screen.split("x")[:2])
        subprocess.run(["convert", "-size", size, "-depth", "8", "rgb:-",
                        os.path.join(folder, f"{name.replace(' ', '-')}.png")],
                       input=pixels, check=True)


def settled(take, what, takes=3):
    """What `take()` returns once `takes` takes in a row agree."""
    seen = [take()]

    def same():
        seen.append(take())
        del seen[:-takes]
        return len(seen) == takes and all(view == seen[0] for view in seen)

    wait_for(same, what)
    return seen[0]


class TheLayoutDirection(OnAnXServer):
    # The window, then each menu opened by its access key. The menus hold 'Kör "klockan"' and
    # 'Hur gör man...?', which a right-to-left layout would show as '"Kör "klockan' and
    # '?...Hur gör man'.
    VIEWS = (("the window", None), ("Meny open", "alt+m"), ("Inställningar open", "alt+i"),
             ("Hjälp open", "alt+h"))

    def test_is_the_games_own_with_reverse(self):
        screen = self.server.screenshot
        # Without -reverse: each view once the screen has settled on it.
        views = {}
        with self.playing(()) as game:
            closed = settled(lambda: screen().pixels, "the window to settle")
            for view, key in self.VIEWS:
                if key is None:
                    views[view] = closed
                    continue
                game.keys(key)
                wait_for(lambda: screen().pixels != closed, f"{view}")
                views[view] = settled(lambda: screen().pixels, f"{view} to settle")
                game.keys("Escape")
                wait_for(lambda: screen().pixels == closed, "the menu to close")
        # With -reverse: the screen comes to show each view as it was.
        with self.playing(("-reverse",)) as game:
            for view, key in self.VIEWS:
                with self.subTest(view=view):
                    if key is not None:
                        game.keys(key)
                    last = []
                    try:
                        wait_for(lambda: last.append(screen().pixels) or last[-1] == views[view],
                                 f"{view} as without -reverse")
                    except AssertionError:
                        self.fail_with_shots(view, views[view], last[-1])
                    if key is not None:
                        game.keys("Escape")
                        wait_for(lambda: screen().pixels == views["the window"],
                                 "the menu to close")

    @contextlib.contextmanager
    def playing(self, args):
        game = Game(self.server, BINARY, args=args)
        try:
            game.focus()
            yield game
        finally:
            game.end()
        wait_for(lambda: not self.server.windows(TITLE), "the game's window to go")

    def fail_with_shots(self, view, plain, reversed_):
        differing = sum(plain[i:i + 3] != reversed_[i:i + 3] for i in range(0, len(plain), 3))
        keep_shot(f"reverse-{view}-without", plain, self.server.screen)
        keep_shot(f"reverse-{view}-with", reversed_, self.server.screen)
        self.fail(f"{view}: the screen with -reverse differs from it without in {differing} "
                  "pixels")


class ADisplayGivenOtherwise(OnAnXServer):
    def test_with_qts_own_option_opens_the_window_without_DISPLAY(self):
        env = {name: value for name, value in self.server.env.items()
               if name not in ("DISPLAY", "QT_QPA_PLATFORM")}
        opens(self, self.server, env, ("-display", self.server.display))

    def test_after_one_that_cannot_be_reached_opens_the_window_and_tells_what_qt_said(self):
        with tempfile.TemporaryDirectory(prefix="krokvall-runtime-") as runtime:
            os.chmod(runtime, 0o700)
            env = {**self.server.env, "QT_QPA_PLATFORM": "wayland;xcb",
                   "WAYLAND_DISPLAY": "krokvall-ingen", "XDG_RUNTIME_DIR": runtime}
            err = opens(self, self.server, env)
        self.assertIn('platform plugin "wayland"', err, "Qt's word on the Wayland plugin")


class TheXServerLostMidGame(unittest.TestCase):
    def test_ends_the_game_with_exit_code_1_and_one_line_that_names_the_display(self):
        server = XServer()
        server.start()
        try:
            game = Game(server, BINARY, keep_stderr=True)
            game.focus()
            game.choose_game(mode("game301"))  # whose timer moves the aiming lines
            before = game.client_image().pixels
            wait_for(lambda: game.client_image().pixels != before, "the aiming lines to move")
        finally:
            server.stop()
        self.assertEqual(game.exit_code(what="its X server ended"), REFUSED)
        told = [line for line in game.errors().splitlines() if line.startswith("krokvall: ")]
        self.assertEqual(told, [f'krokvall: kontakten med X-skärmen "{server.display}" (DISPLAY) '
                                "bröts, och spelet slutade"])


# The colour of the game's window around the board, which shows once the window is on the screen.
WINDOW_COLOUR = (160, 192, 160)


class TheWaylandCompositorLostMidGame(unittest.TestCase):
    def test_ends_the_game_with_exit_code_1_and_one_line_that_names_the_display(self):
        socket = "krokvall-ingen-mer"
        with tempfile.TemporaryDirectory(prefix="krokvall-runtime-") as runtime:
            os.chmod(runtime, 0o700)
            env = {name: value for name, value in os.environ.items()
                   if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env.update({"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": socket,
                        "QT_QPA_PLATFORM": "wayland"})
            # Headless, painted in memory, with the screenshot protocol for weston-screenshooter.
            compositor = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                 f"--socket={socket}", "--no-config", "--idle-time=0",
                 f"--log={os.path.join(runtime, 'weston.log')}"],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            game = None
            try:
                wait_for(lambda: os.path.exists(os.path.join(runtime, socket)), "weston's socket")
                game = subprocess.Popen([BINARY], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
                wait_for(lambda: self.window_shown(env, runtime) or game.poll() is not None,
                         "the game's window on weston's screen", timeout=20)
                self.assertIsNone(game.poll(), "the game runs")
            finally:
                compositor.terminate()
                compositor.wait()
            try:
                _, err = game.communicate(timeout=PATIENCE)
            except subprocess.TimeoutExpired:
                game.kill()
                _, err = game.communicate()
                self.fail(f"the game did not end after weston ended; stderr: {err!r}")
        self.assertEqual(game.returncode, REFUSED, f"exit code; stderr: {err!r}")
        lines = [line for line in err.splitlines() if not line.startswith("QStandardPaths:")]
        told = [line for line in lines if line.startswith("krokvall: ")]
        self.assertEqual(told, [f'krokvall: kontakten med Wayland-skärmen "{socket}" '
                                "(WAYLAND_DISPLAY) bröts, och spelet slutade"])
        self.assertEqual(len(lines), 2, f"Qt's line and the game's: {lines}")

    @staticmethod
    def window_shown(env, runtime):
        """Whether weston's screen shows the game's window: as much of its colour as a tenth of its
        client area."""
        with tempfile.TemporaryDirectory(dir=runtime) as shots:
            subprocess.run(["weston-screenshooter"], env=env, cwd=shots, capture_output=True,
                           timeout=10, check=False)
            for name in os.listdir(shots):
                image = png.read_file(os.path.join(shots, name))
                return image.colours().count(WINDOW_COLOUR) > CLIENT_WIDTH * CLIENT_HEIGHT // 10
        return False


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)

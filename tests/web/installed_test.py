#!/usr/bin/env python3
"""The web page as an installed app and without a network, what a first game downloads, and the
page on nginx with the example site of src/web/host.

    installed_test.py --page build-web/page --unsealed build-web/page-unsealed
                      --tool src/web/tools/page_files.py --worker src/web/page/service-worker.js
                      [unittest args]

The page is served on 127.0.0.1, a secure origin where the browser allows its service worker, and
played in a headless Chromium as in page_test.py.
"""

import argparse
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import browser  # noqa: E402
import nginx_host  # noqa: E402
import page_test  # noqa: E402

ARGS = None

FIRST_GAME_BUDGET = 100_000  # bytes, compressed as the server sends them
COMPRESSED = (".png", ".woff2")  # sent as they are; every other file has a .gz beside it
TITLE = "Krokvall av Lindeborr"
MENU_301 = ("Meny", "Kör 301-an")
MENU_HELP = ("Hjälp", "Hur gör man...?")
WINDOW_COLOUR_AT = (3, 3)  # a pixel of the client area in the window's own colour
CACHE_PREFIX = "krokvall-"
NEW_BACKGROUND = "rgb(1, 2, 3)"
# The name table's entries that name the font: family, unique ID, full name, PostScript name,
# typographic family and style.
FAMILY_NAME_IDS = (1, 3, 4, 6, 16, 17)
KEPT_FOR_GOOD = "public, max-age=31536000, immutable"  # a file named by its content's hash
ASKED_AGAIN = "no-cache"
TEXT_FILES = (".html", ".css", ".js", ".webmanifest")


def worker_files(page):
    """The files that the built service worker keeps, as it names them."""
    with open(os.path.join(page, "service-worker.js"), encoding="utf-8") as f:
        return json.loads(re.search(r"^const kFiles = (\[.*\]);$", f.read(), re.M).group(1))


def served_names(page):
    with open(os.path.join(page, browser.FILE_MAP), encoding="utf-8") as f:
        return json.load(f)


def seal_args(page):
    """The build's arguments to its sealing step, read back from what that step wrote."""
    served = served_names(page)
    own = {name: plain for plain, name in served.items()}
    listed = [own[name] for name in worker_files(page) if name != "./"]
    hashed = [plain for plain, name in served.items() if name != plain]
    unlisted = [plain for plain in served if plain not in listed and plain != "service-worker.js"]
    return [*(a for n in hashed for a in ("--hash", n)),
            *(a for n in unlisted for a in ("--unlisted", n)), *listed]


def rebuild(page, change):
    """Seals `page` again, as the build does, from its files after `change(folder)` has edited
    them."""
    stage = tempfile.mkdtemp(prefix="krokvall-unsealed-")
    try:
        shutil.copytree(ARGS.unsealed, stage, dirs_exist_ok=True)
        change(stage)
        subprocess.run([sys.executable, ARGS.tool, "seal", "--from", stage, "--page", page,
                        "--worker", ARGS.worker, *seal_args(page)], check=True)
    finally:
        shutil.rmtree(stage, True)


def append_to(name, data):
    def change(folder):
        with open(os.path.join(folder, name), "ab") as f:
            f.write(data)
    return change


def texts_naming(page, name):
    """The page's text files that name `name`."""
    naming = []
    for folder, _, files in os.walk(page):
        for file in files:
            if file.endswith(TEXT_FILES):
                with open(os.path.join(folder, file), encoding="utf-8") as f:
                    if name in f.read():
                        naming.append(os.path.relpath(os.path.join(folder, file), page))
    return sorted(naming)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG image")
    return struct.unpack(">II", header[16:24])


def copy_page():
    directory = tempfile.mkdtemp(prefix="krokvall-page-")
    shutil.copytree(ARGS.page, directory, dirs_exist_ok=True)
    return directory


def play_a_dart(driver, player):
    """Starts 301 and throws one dart; returns when the throw count shows it."""
    player.choose(*MENU_301)
    browser.wait_for(driver, "const e = document.getElementById('label-1');"
                     "return e && e.textContent === '301'")
    browser.wait_for(driver, "return window.krokvall.state().ticks > 0")
    player.click(200, 200)
    browser.wait_for(driver, "return document.getElementById('label-4').textContent === '1'")


class Visits(unittest.TestCase):
    """One browser profile, visiting one served copy of the page again and again."""

    def setUp(self):
        self.page = copy_page()
        self.addCleanup(shutil.rmtree, self.page, True)
        self.server = browser.serve(self.page)
        self.address, self.requests = self.server.__enter__()
        self.addCleanup(self.stop_server)
        chrome = browser.chromium()
        self.driver = chrome.__enter__()
        self.addCleanup(chrome.__exit__, None, None, None)

    def stop_server(self):
        if self.server:
            self.server.__exit__(None, None, None)
            self.server = None

    def visit(self):
        browser.open_game(self.driver, self.address)
        return page_test.Player(self.driver)

    def wait_for_worker(self):
        """Until the worker has stored its files and answers for the page."""
        browser.wait_for(self.driver, "return !!navigator.serviceWorker.controller", 20)

    def background(self):
        return self.driver.execute_script("return getComputedStyle(document.body).backgroundColor")

    def caches(self):
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; caches.keys().then(done);")

class OfflineAndUpdates(Visits):
    def test_after_one_visit_the_game_loads_and_plays_without_the_server(self):
        self.visit()
        self.wait_for_worker()
        self.stop_server()
        player = self.visit()
        self.assertEqual(self.driver.title, TITLE)
        play_a_dart(self.driver, player)
        self.assertEqual(browser.console_errors(self.driver), [])

    def test_a_new_build_is_taken_on_the_visit_after_the_one_that_finds_it(self):
        self.visit()
        self.wait_for_worker()
        (old_cache,) = self.caches()
        old_background = self.background()
        self.assertNotEqual(old_background, NEW_BACKGROUND)
        # A rebuild that changes one file, the page's colour around the window; the build's own
        # sealing step makes the new worker.
        rebuild(self.page, append_to(
            "krokvall.css", f"\nhtml, body {{ background: {NEW_BACKGROUND}; }}\n".encode()))
        # The visit that finds the new worker installs it; it replaces the old cache.
        self.visit()
        deadline = time.monotonic() + 20
        while True:
            keys = self.caches()
            if len(keys) == 1 and keys[0] != old_cache:
                break
            self.assertLess(time.monotonic(), deadline, f"the caches stayed {keys}")
            time.sleep(0.05)
        self.assertTrue(keys[0].startswith(CACHE_PREFIX))
        # The next visit shows the new build, and plays, with the server gone.
        self.stop_server()
        player = self.visit()
        self.assertEqual(self.background(), NEW_BACKGROUND)
        play_a_dart(self.driver, player)


class ElsewhereThanASecureOrigin(unittest.TestCase):
    def test_the_page_plays_without_a_worker_and_says_nothing(self):
        # A name of this machine's that is not its own address: plain HTTP there is not secure.
        with browser.serve(ARGS.page) as (address, _):
            port = urllib.parse.urlsplit(address).port
            rules = "--host-resolver-rules=MAP krokvall.invalid 127.0.0.1"
            with browser.chromium(extra_args=(rules,)) as driver:
                browser.open_game(driver, f"http://krokvall.invalid:{port}/")
                self.assertEqual(driver.execute_script(
                    "return [isSecureContext, 'serviceWorker' in navigator]"), [False, False])
                play_a_dart(driver, page_test.Player(driver))
                self.assertFalse(page_test.shown(driver, "#notice"))
                logged = [e for e in driver.get_log("browser") if e["level"] != "INFO"]
                self.assertEqual(logged, [])


class Installing(Visits):
    def test_the_manifest_names_the_game_and_its_icons_load_at_their_sizes(self):
        self.visit()
        shown = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(shown["errors"], [])
        manifest = json.loads(shown["data"])
        self.assertEqual((manifest["name"], manifest["short_name"]), (TITLE, TITLE.split()[0]))
        self.assertEqual(manifest["display"], "standalone")
        # The theme is the window's colour, as the page draws it.
        colour = self.driver.execute_async_script(
            "const [x, y, done] = arguments;"
            "window.krokvall.pixels().then((image) => {"
            "  const d = image.data.slice(4 * (y * image.width + x), 4 * (y * image.width + x) + 3);"
            "  done('#' + [...d].map(v => v.toString(16).padStart(2, '0')).join(''));"
            "});",
            *WINDOW_COLOUR_AT)
        self.assertEqual(manifest["theme_color"], colour)
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector('meta[name=theme-color]').content"), colour)
        sizes = {}
        for icon in manifest["icons"]:
            with self.subTest(icon["src"]):
                path = os.path.join(self.page, icon["src"])
                width, height = png_size(path)
                self.assertEqual(icon["sizes"], f"{width}x{height}")
                self.assertEqual(icon["type"], "image/png")
                loaded = self.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "const image = new Image(); image.onload = () => done([image.naturalWidth,"
                    " image.naturalHeight]); image.onerror = () => done(null);"
                    "image.src = arguments[0];", icon["src"])
                self.assertEqual(loaded, [width, height])
                sizes[width] = icon["src"]
        self.assertLessEqual({192, 512}, set(sizes))
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [])


class AFirstGame(Visits):
    def test_downloads_at_most_its_budget_and_the_worker_keeps_all_it_loads(self):
        player = self.visit()
        play_a_dart(self.driver, player)
        self.wait_for_worker()
        requested = set()
        for path in self.requests:
            path = urllib.parse.unquote(urllib.parse.urlsplit(path).path).lstrip("/")
            requested.add(path or "index.html")
        sent = {}
        for name in sorted(requested):
            file = os.path.join(self.page, name)
            self.assertTrue(os.path.isfile(file), f"the page asked for {name}, which is not there")
            compressed = file + ".gz"
            sent[name] = os.path.getsize(compressed if os.path.exists(compressed) else file)
        total = sum(sent.values())
        self.assertLessEqual(total, FIRST_GAME_BUDGET, f"{total} bytes: {sent}")
        # Everything but the worker itself, which the browser keeps on its own.
        kept = {"index.html" if name == "./" else name for name in worker_files(self.page)}
        kept.add("service-worker.js")
        self.assertEqual(requested - kept, set(), "loaded, but not kept for offline")


class OnTheExampleHost(unittest.TestCase):
    """The page served by nginx with the example site that the README tells a host to use."""

    TYPES = {".html": "text/html; charset=utf-8", ".js": "application/javascript; charset=utf-8",
             ".css": "text/css; charset=utf-8", ".wasm": "application/wasm",
             ".webmanifest": "application/manifest+json; charset=utf-8",
             ".woff2": "font/woff2", ".png": "image/png"}

    @classmethod
    def setUpClass(cls):
        cls.host = nginx_host.serve(ARGS.page)
        cls.address = cls.host.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.host.__exit__(None, None, None)

    def get(self, name, **headers):
        request = urllib.request.Request(self.address + name, headers=headers)
        try:
            with urllib.request.urlopen(request) as response:
                return response.status, response.headers, response.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, b""

    def test_every_file_goes_compressed_with_its_type_and_the_cache_header_of_its_name(self):
        hashed = {name for plain, name in served_names(ARGS.page).items() if name != plain}
        for name in ["service-worker.js", *worker_files(ARGS.page)]:
            file = "index.html" if name == "./" else name
            with self.subTest(name):
                status, headers, body = self.get(name, **{"Accept-Encoding": "gzip"})
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], self.TYPES[os.path.splitext(file)[1]])
                self.assertEqual(headers["Cache-Control"],
                                 KEPT_FOR_GOOD if file in hashed else ASKED_AGAIN)
                with open(os.path.join(ARGS.page, file), "rb") as f:
                    content = f.read()
                if file.endswith(COMPRESSED):
                    self.assertIsNone(headers["Content-Encoding"])
                    self.assertEqual(body, content)
                else:
                    self.assertEqual(headers["Content-Encoding"], "gzip")
                    self.assertEqual(gzip.decompress(body), content)
                # Unchanged, it costs no more than an answer without a body.
                status, _, body = self.get(name, **{"If-None-Match": headers["ETag"],
                                                    "Accept-Encoding": "gzip"})
                self.assertEqual((status, body), (304, b""))

    def test_only_a_file_named_by_its_hash_is_kept_and_the_files_that_name_it_are_not(self):
        served = served_names(ARGS.page)
        for name, cache in [("", ASKED_AGAIN), ("index.html", ASKED_AGAIN),
                            ("service-worker.js", ASKED_AGAIN),
                            ("manifest.webmanifest", ASKED_AGAIN), ("js/main.js", ASKED_AGAIN),
                            (served["krokvall.wasm"], KEPT_FOR_GOOD),
                            (served["krokvall.js"], KEPT_FOR_GOOD),
                            (served["krokvall.css"], KEPT_FOR_GOOD),
                            (served["fonts/KrokvallSans-Regular.woff2"], KEPT_FOR_GOOD),
                            (served["icon-512.png"], KEPT_FOR_GOOD)]:
            with self.subTest(name):
                status, headers, _ = self.get(name, **{"Accept-Encoding": "gzip"})
                self.assertEqual((status, headers["Cache-Control"]), (200, cache))
                self.assertIsNone(headers["Expires"])
        # Their own names are the build's only: the page names none of them so.
        for name in ("krokvall.wasm", "krokvall.css", "icon-512.png"):
            with self.subTest(name):
                self.assertNotEqual(served[name], name)
                self.assertEqual(self.get(name)[0], 404)

    def test_a_rebuilt_file_is_served_by_a_new_name_that_the_page_names(self):
        page = copy_page()
        self.addCleanup(shutil.rmtree, page, True)
        old = served_names(page)["krokvall.css"]
        rebuild(page, append_to("krokvall.css", b"\n/* rebuilt */\n"))
        new = served_names(page)["krokvall.css"]
        self.assertNotEqual(new, old)
        with nginx_host.serve(page) as address:
            self.address = address
            _, _, index = self.get("index.html", **{"Accept-Encoding": "identity"})
            self.assertIn(new.encode(), index)
            self.assertNotIn(old.encode(), index)
            status, headers, body = self.get(new)
            self.assertEqual((status, headers["Cache-Control"]), (200, KEPT_FOR_GOOD))
            self.assertTrue(body.endswith(b"/* rebuilt */\n"))
            self.assertEqual(self.get(old)[0], 404)

    def test_the_header_holds_the_pages_own_policy_and_the_page_plays_under_it(self):
        _, headers, _ = self.get("")
        with open(os.path.join(ARGS.page, "index.html"), encoding="utf-8") as f:
            meta = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"',
                             f.read()).group(1)
        directives = lambda policy: {d.strip() for d in policy.split(";")}  # noqa: E731
        self.assertLessEqual(directives(meta), directives(headers["Content-Security-Policy"]))
        self.assertEqual(self.get("no-such-file")[0], 404)
        with browser.chromium() as driver:
            browser.open_game(driver, self.address)
            play_a_dart(driver, page_test.Player(driver))
            browser.wait_for(driver, "return !!navigator.serviceWorker.controller", 20)
            self.assertEqual(browser.console_errors(driver), [])


class TheCutFonts(Visits):
    """The page's fonts hold only the characters of the game's texts. Whatever the window shows
    must be among them, drawn as the full font draws it, or it would fall back to another font
    and no longer look as the desktop's window does."""

    SIZES = (13, 16, 18, 24)  # pixels, the game's font sizes at 96 dpi

    def test_every_character_the_window_shows_is_drawn_as_the_full_font_draws_it(self):
        for style in ("Regular", "Bold"):
            shutil.copy(os.path.join(ARGS.full_fonts, f"LiberationSans-{style}.ttf"),
                        os.path.join(self.page, "fonts", f"full-{style}.ttf"))
        served = served_names(self.page)
        cut = {style: served[f"fonts/KrokvallSans-{style}.woff2"] for style in ("Regular", "Bold")}
        player = self.visit()
        play_a_dart(self.driver, player)
        player.choose(*MENU_HELP)
        shown = self.driver.execute_script(
            "return document.getElementById('window').textContent +"
            " document.getElementById('messagebox').textContent +"
            " window.krokvall.board().filter(e => e.kind === 'label')"
            ".map(e => e.caption).join('')")
        characters = sorted({c for c in shown if not c.isspace()})
        self.assertGreater(len(characters), 40, characters)
        differing = self.driver.execute_async_script("""
            const [characters, sizes, cut, done] = arguments;
            (async () => {
              const faces = [];
              for (const [family, prefix] of [["Full", "fonts/full-"], ["Cut", null]]) {
                for (const [style, weight] of [["Regular", "400"], ["Bold", "700"]]) {
                  const url = prefix ? `${prefix}${style}.ttf` : cut[style];
                  const face = new FontFace(family, `url(${url})`, { weight });
                  faces.push(await face.load());
                }
              }
              faces.forEach((face) => document.fonts.add(face));
              const canvas = new OffscreenCanvas(64, 64);
              const context = canvas.getContext("2d", { willReadFrequently: true });
              const draw = (font, c) => {
                context.clearRect(0, 0, 64, 64);
                context.font = font;
                context.fillText(c, 8, 40);
                return context.getImageData(0, 0, 64, 64).data.join();
              };
              const differing = [];
              for (const c of characters) {
                for (const size of sizes) {
                  for (const bold of ["", "bold "]) {
                    if (draw(`${bold}${size}px Full`, c) !== draw(`${bold}${size}px Cut`, c)) {
                      differing.push(`${bold}${size}px ${c}`);
                    }
                  }
                }
              }
              done(differing);
            })().catch((error) => done([String(error)]));""", characters, self.SIZES, cut)
        self.assertEqual(differing, [])


class TheBuiltFiles(unittest.TestCase):
    def test_every_file_but_the_compressed_ones_has_its_own_content_as_gz_beside_it(self):
        for name in ["service-worker.js", *worker_files(ARGS.page)]:
            if name == "./" or name.endswith(COMPRESSED):
                continue
            with self.subTest(name):
                path = os.path.join(ARGS.page, name)
                with open(path, "rb") as f, gzip.open(path + ".gz") as packed:
                    self.assertEqual(packed.read(), f.read())

    def test_the_fonts_have_a_name_of_their_own_and_keep_their_licence(self):
        from fontTools.ttLib import TTFont  # python3-fonttools
        fonts = [n for n in worker_files(ARGS.page) if n.endswith(".woff2")]
        self.assertEqual(len(fonts), 2)
        for name in fonts:
            with self.subTest(name):
                font = TTFont(os.path.join(ARGS.page, name))
                names = {record.nameID: str(record) for record in font["name"].names}
                self.assertEqual(names[1], "Krokvall Sans")
                self.assertFalse([names[i] for i in FAMILY_NAME_IDS
                                  if i in names and "Liberation" in names[i]])
                self.assertIn("Open Font License", names[13])
        self.assertTrue(os.path.isfile(os.path.join(ARGS.page, "fonts", "LICENSE.txt")))

    def test_a_rebuild_renames_the_changed_file_and_what_names_it_and_every_file_follows(self):
        # The core's script names its WebAssembly, so it is renamed with it.
        for changed, renamed in [("krokvall.css", ()), ("fonts/KrokvallSans-Bold.woff2", ()),
                                 ("icon-512.png", ()), ("krokvall.wasm", ("krokvall.js",))]:
            with self.subTest(changed):
                page = copy_page()
                self.addCleanup(shutil.rmtree, page, True)
                before = served_names(page)
                rebuild(page, append_to(changed, b"\n"))
                after = served_names(page)
                for plain in (changed, *renamed):
                    old, new = before.pop(plain), after.pop(plain)
                    self.assertNotEqual(new, old)
                    # Same folder, same kind, the old name's stem.
                    stem, suffix = os.path.splitext(plain)
                    self.assertRegex(
                        new, rf"^{re.escape(stem)}\.[0-9a-f]{{12}}{re.escape(suffix)}$")
                    self.assertFalse(os.path.exists(os.path.join(page, old)))
                    self.assertFalse(os.path.exists(os.path.join(page, old + ".gz")))
                    self.assertTrue(os.path.isfile(os.path.join(page, new)))
                    self.assertEqual(texts_naming(page, old), [])
                    self.assertNotEqual(texts_naming(page, new), [])
                    self.assertIn(new, worker_files(page))
                self.assertEqual(after, before)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True)
    parser.add_argument("--unsealed", required=True,
                        help="the page's files under their own names, before the sealing step")
    parser.add_argument("--tool", required=True)
    parser.add_argument("--worker", required=True)
    parser.add_argument("--full-fonts", default="/usr/share/fonts/truetype/liberation2",
                        help="the fonts that the page's are cut from (fonts-liberation2)")
    ARGS, rest = parser.parse_known_args()
    browser.require_page(ARGS.page)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

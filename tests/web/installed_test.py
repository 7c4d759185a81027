#!/usr/bin/env python3
"""The web page as an installed app and without a network, its service worker's cache against
broken, lost and newer files, what a first game downloads, the page on nginx with the example site
of src/web/host, installed with its install command, and the development server (serve-web.sh).

    installed_test.py --page build-web/page --unsealed build-web/page-unsealed
                      --tool src/web/tools/page_files.py --worker src/web/page/service-worker.js
                      [unittest args]

The page is served on 127.0.0.1, a secure origin where the browser allows its service worker, and
played in a headless Chromium as in page_test.py.
"""

import argparse
import base64
import concurrent.futures
import contextlib
import fcntl
import functools
import gzip
import hashlib
import importlib.util
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from support import nginx, pages, static_server
from support.chromium import chromium
from support.player import Player
from support.processes import end_group

HERE = os.path.dirname(os.path.abspath(__file__))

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
HOST = os.path.join(HERE, "..", "..", "src", "web", "host")
INSTALL = os.path.join(HOST, "install_page.py")
# A mount namespace of the test's own, where it mounts the disks it fills or makes read-only: as
# root the namespace alone; otherwise in a user namespace that maps the user to root there (which
# a chroot, for one, does not allow, and root does not need).
MOUNT_NAMESPACE = (["unshare", "--mount"] if os.geteuid() == 0
                   else ["unshare", "--map-root-user", "--mount"])
SERVE_WEB = os.path.join(HERE, "..", "..", "scripts", "serve-web.sh")
ERROR_CACHE = "no-store"  # an error, which the next request may no longer meet
SCRIPT_CHANGE = b'\nglobalThis.krokvallBuild = "new";\n'  # a statement that minifying keeps


def worker_files(page):
    """The files that the built service worker keeps, as it names them."""
    with open(os.path.join(page, "service-worker.js"), encoding="utf-8") as f:
        return json.loads(re.search(r"^const kFiles = (\[.*\]);$", f.read(), re.M).group(1))


def integrity_of(content):
    """A file's hash as a request's `integrity` and the worker's list name it."""
    return "sha256-" + base64.b64encode(hashlib.sha256(content).digest()).decode()


def served_names(page):
    with open(os.path.join(page, pages.FILE_MAP), encoding="utf-8") as f:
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


def rebuild(page, change, into=None):
    """Seals `page` again, as the build does, from its files after `change(folder)` has edited
    them: over `page` itself, or into the folder `into`."""
    stage = tempfile.mkdtemp(prefix="krokvall-unsealed-")
    try:
        shutil.copytree(ARGS.unsealed, stage, dirs_exist_ok=True)
        change(stage)
        subprocess.run([sys.executable, ARGS.tool, "seal", "--from", stage, "--page", into or page,
                        "--worker", ARGS.worker, *seal_args(page)], check=True)
    finally:
        shutil.rmtree(stage, True)


def append_to(name, data):
    def change(folder):
        with open(os.path.join(folder, name), "ab") as f:
            f.write(data)
    return change


def build_elsewhere(page, change):
    """A new build of `page` in a folder of its own, sealed as the build seals it from its files
    after `change(folder)` has edited them; the caller removes the folder."""
    folder = tempfile.mkdtemp(prefix="krokvall-build-")
    rebuild(page, change, into=folder)
    return folder


def changes(*each):
    def change(folder):
        for one in each:
            one(folder)
    return change


def leb128(value):
    out = bytearray()
    while True:
        byte, value = value & 0x7F, value >> 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def wasm_section(payload):
    """A change that adds a custom section to the core's WebAssembly: another file, as valid."""
    name = b"krokvall-test"
    body = leb128(len(name)) + name + payload
    return append_to("krokvall.wasm", b"\x00" + leb128(len(body)) + body)


def new_background(folder):
    append_to("krokvall.css",
              f"\nhtml, body {{ background: {NEW_BACKGROUND}; }}\n".encode())(folder)


def copy_over(build, page, cut=()):
    """Copies `build` over `page` as `cp -r` does, but each file of `cut` (by its own name) is
    written half, as a copy still under way leaves it, and its compressed forms not yet."""
    cut_names = {served_names(build)[name] for name in cut}
    for folder, _, files in os.walk(build):
        for file in files:
            source = os.path.join(folder, file)
            name = os.path.relpath(source, build)
            target = os.path.join(page, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if name in cut_names:
                with open(source, "rb") as f:
                    data = f.read()
                with open(target, "wb") as f:
                    f.write(data[:len(data) // 2])
            elif not any(name == c + ext for c in cut_names for ext in (".gz", ".br")):
                shutil.copyfile(source, target)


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


def renamed_with(page, plain):
    """The files whose names a change of `plain` changes: itself, and each file named by its
    hash that names one of those."""
    served = served_names(page)
    own = {name: p for p, name in served.items()}
    renamed = {plain}
    pending = [plain]
    while pending:
        for namer in texts_naming(page, served[pending.pop()]):
            other = own.get(namer)
            if other is not None and served[other] != other and other not in renamed:
                renamed.add(other)
                pending.append(other)
    return renamed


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


class _NoRedirects(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


_OPENER = urllib.request.build_opener(_NoRedirects)


def fetch(address, **headers):
    """Status, headers and body of one GET, redirects not followed."""
    request = urllib.request.Request(address, headers=headers)
    try:
        with _OPENER.open(request, timeout=30) as response:
            return response.status, response.headers, response.read()
    except urllib.error.HTTPError as error:
        with error:
            return error.code, error.headers, error.read()


def install_page(build, root, *options):
    """Installs `build` into the host's folder `root` with the install command the README gives
    hosts."""
    subprocess.run([sys.executable, INSTALL, build, root, *options], check=True,
                   stdout=subprocess.DEVNULL)


def load_installer():
    """The install command as a module, for a test that looks at each of its steps."""
    found = importlib.util.spec_from_file_location("install_page", INSTALL)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def play_a_dart(driver, player):
    """Starts 301 and throws one dart; returns when the throw count shows it."""
    player.choose(*MENU_301)
    pages.wait_for(driver, "const e = document.getElementById('label-1');"
                   "return e && e.textContent === '301'")
    pages.wait_for(driver, "return window.krokvall.state().ticks > 0")
    player.click(200, 200)
    pages.wait_for(driver, "return document.getElementById('label-4').textContent === '1'")


class Visits(unittest.TestCase):
    """One browser profile, visiting one served copy of the page again and again."""

    def setUp(self):
        self.page = copy_page()
        self.addCleanup(shutil.rmtree, self.page, True)
        self.server = self.serve()
        self.address, self.requests = self.server.__enter__()
        self.addCleanup(self.stop_server)
        chrome = chromium()
        self.driver = chrome.__enter__()
        self.addCleanup(chrome.__exit__, None, None, None)

    def serve(self):
        """The server of the page's copy: yields its address and the paths asked for."""
        return static_server.serve(self.page)

    def stop_server(self):
        if self.server:
            self.server.__exit__(None, None, None)
            self.server = None

    def visit(self):
        pages.open_game(self.driver, self.address)
        return Player(self.driver)

    def wait_for_worker(self):
        """Until the worker has stored its files and answers for the page."""
        pages.wait_for(self.driver, "return !!navigator.serviceWorker.controller", 20)

    def background(self):
        return self.driver.execute_script("return getComputedStyle(document.body).backgroundColor")

    def caches(self):
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1]; caches.keys().then(done);")

    def cached(self):
        """The addresses that the worker's caches hold, each cache's."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const held = {};
              for (const name of await caches.keys()) {
                held[name] = (await (await caches.open(name)).keys()).map((r) => r.url).sort();
              }
              return held;
            })().then(done, (error) => done(String(error)));""")

    def listed(self, page=None):
        """The addresses of the files that the page's worker keeps."""
        return sorted(urllib.parse.urljoin(self.address, name)
                      for name in worker_files(page or self.page))

    def wait_for_new_cache(self, old_cache):
        """Until the worker of a new build has replaced the cache `old_cache`."""
        deadline = time.monotonic() + 20
        while True:
            keys = self.caches()
            if len(keys) == 1 and keys[0] != old_cache:
                return keys[0]
            self.assertLess(time.monotonic(), deadline, f"the caches stayed {keys}")
            time.sleep(0.05)

    def wait_for_whole_cache(self):
        deadline = time.monotonic() + 20
        while True:
            held = self.cached()
            if isinstance(held, dict) and list(held.values()) == [self.listed()]:
                return
            self.assertLess(time.monotonic(), deadline,
                            f"the cache holds {held}, not the {len(self.listed())} listed files")
            time.sleep(0.1)

    def update_ends(self):
        """Until the worker's check for a new build, and the install of one it found, have ended:
        a player's visit lasts that long."""
        error = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            (async () => {
              const registration = await navigator.serviceWorker.getRegistration();
              await registration.update().catch(() => {});
              const worker = registration.installing;
              if (worker) {
                await new Promise((resolve) => {
                  const ended = () => worker.state !== "installing" && resolve();
                  worker.addEventListener("statechange", ended);
                  ended();
                });
              }
            })().then(() => done(null), (error) => done(String(error)));""")
        self.assertIsNone(error)

    def started(self):
        """Loads the page once; whether the game started, and what stopped it if not."""
        self.driver.get(self.address)
        pages.wait_for(self.driver, "return window.krokvall && (window.krokvall.ready || "
                       "window.krokvall.errors.length > 0)", 20)
        return self.driver.execute_script(
            "return [window.krokvall.ready === true, document.getElementById('notice-text')"
            ".textContent]")


class OfflineAndUpdates(Visits):
    def test_after_one_visit_the_game_loads_and_plays_without_the_server(self):
        self.visit()
        self.wait_for_worker()
        self.stop_server()
        player = self.visit()
        self.assertEqual(self.driver.title, TITLE)
        play_a_dart(self.driver, player)
        self.assertEqual(pages.console_errors(self.driver), [])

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


class BrokenFiles(Visits):
    """A file that arrives cut, as a copy still under way on the host leaves it, is never kept;
    a core that the cache holds cut is dropped with the cache and asked of the server again."""

    def test_a_core_cut_by_a_copy_under_way_is_never_kept_and_the_whole_copy_is_taken(self):
        self.visit()
        self.wait_for_worker()
        (old_cache,) = self.caches()
        old_background = self.background()
        new = build_elsewhere(self.page, changes(new_background, wasm_section(b"cut")))
        self.addCleanup(shutil.rmtree, new, True)
        copy_over(new, self.page, cut=("krokvall.wasm",))
        failed = []
        for _ in range(4):
            started, notice = self.started()
            if not started:
                failed.append(notice)
            else:
                self.assertEqual(self.background(), old_background)
                self.update_ends()
        self.assertEqual(failed, [], f"{len(failed)} of 4 visits failed")
        # The copy ends; the next visit finds the new build whole, and the one after shows it.
        copy_over(new, self.page)
        self.visit()
        self.wait_for_new_cache(old_cache)
        self.visit()
        self.assertEqual(self.background(), NEW_BACKGROUND)
        self.stop_server()
        play_a_dart(self.driver, self.visit())

    def test_a_kept_core_that_does_not_compile_is_dropped_and_loaded_from_the_server(self):
        self.visit()
        self.wait_for_worker()
        wasm = served_names(self.page)["krokvall.wasm"]
        error = self.driver.execute_async_script("""
            const [name, done] = arguments;
            (async () => {
              const [key] = await caches.keys();
              const cache = await caches.open(key);
              const url = new URL(name, location.href).href;
              const whole = await (await cache.match(url)).arrayBuffer();
              const headers = { "Content-Type": "application/wasm" };
              const half = whole.slice(0, whole.byteLength >> 1);
              await cache.put(url, new Response(half, { headers }));
            })().then(() => done(null), (error) => done(String(error)));""", wasm)
        self.assertIsNone(error)
        started, notice = self.started()
        self.assertTrue(started, notice)
        play_a_dart(self.driver, Player(self.driver))
        # The next visit finds every file kept again, the core whole, and the game plays offline.
        self.visit()
        self.wait_for_whole_cache()
        self.stop_server()
        play_a_dart(self.driver, self.visit())


class BrokenFilesOnTheExampleHost(BrokenFiles):
    """The same on nginx with the example site, whose hashed files the browser may keep."""

    @contextlib.contextmanager
    def serve(self):
        with nginx.serve(self.page) as address:
            yield address, None


class ALostCache(Visits):
    """The worker's cache, or a file of it, lost: online visits put back whatever it lacks, and
    the game plays offline again."""

    def lost(self, lose):
        self.visit()
        self.wait_for_worker()
        lose()
        for _ in range(3):
            self.visit()
        self.wait_for_whole_cache()
        self.stop_server()
        play_a_dart(self.driver, self.visit())

    def script(self, source):
        error = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            f"(async () => {{ {source} }})().then(() => done(null), (e) => done(String(e)));")
        self.assertIsNone(error)

    def test_a_deleted_cache(self):
        self.lost(lambda: self.script(
            "for (const name of await caches.keys()) { await caches.delete(name); }"))

    def test_a_deleted_file(self):
        wasm = served_names(self.page)["krokvall.wasm"]
        self.lost(lambda: self.script(
            f"const [key] = await caches.keys();"
            f"await (await caches.open(key)).delete(new URL({json.dumps(wasm)}, location.href));"))

    def test_the_cache_storage_cleared(self):
        origin = self.address.rstrip("/")
        self.lost(lambda: self.driver.execute_cdp_cmd(
            "Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "cache_storage"}))


GARBAGE = b"GARBAGE"
# What the page shows once it has loaded: the game running, the page's notice of what stopped it,
# or, for a page that is not the game's, its text.
SHOWN = """
const page = window.krokvall;
if (page && page.ready) {
  return ["game", document.title];
}
if (page && page.errors.length > 0) {
  return ["notice", document.getElementById("notice-text").textContent];
}
if (document.readyState === "complete" && !document.getElementById("window")) {
  return ["page", document.body ? document.body.innerText : ""];
}
return null;
"""


class ChangedCopies(Visits):
    """A copy in the worker's cache that is not the build's, as anything that runs on the page's
    origin may write it: the player never meets it. Online the file comes from the server again
    and is kept in its place; offline the page plays from a copy that is the build's, or says
    what is missing."""

    # The files the cases change, by their own names, and the address each case visits: the page
    # as the installed app starts it (the manifest's start, the page's folder), the page by its
    # file's name, and files of the page named by their hashes, which a page that loads at all
    # loads with it.
    CHANGED = [("./", "start"), ("index.html", "index.html"), ("krokvall.css", "start"),
               ("js/main.js", "start"), ("krokvall.wasm", "start"),
               ("fonts/KrokvallSans-Bold.woff2", "index.html")]
    ONLINE_VISITS = 4
    # Offline, on a server whose answers the browser keeps not (static_server.serve): the page tells
    # of the file that it lacks whole (by the name it is served by).
    OFFLINE = [("./", "page", "Spelet kunde inte starta: den sparade kopian av sidan saknas eller "
                "är skadad, och utan nätverk går den inte att hämta igen."),
               ("krokvall.css", "notice", "Spelet kunde inte starta: filen {} gick inte att "
                "ladda.")]

    def served(self, name):
        return name if name == "./" else served_names(self.page)[name]

    def content(self, name):
        with open(os.path.join(self.page, "index.html" if name == "./" else name), "rb") as f:
            return f.read()

    def put(self, name, body):
        """Puts `body` in the worker's cache as the copy of the served file `name`, with the type
        of the copy it replaces; then the browser stops the worker, as it does a while after a
        visit, and the next visit meets the cache as it is now, not what the worker has read of
        it."""
        script = """
            const [name, body, done] = arguments;
            (async () => {
              const [key] = await caches.keys();
              const cache = await caches.open(key);
              const url = new URL(name, location.href).href;
              const old = await cache.match(url);
              const type = old ? old.headers.get("Content-Type") : "text/html";
              const bytes = Uint8Array.from(atob(body), (c) => c.charCodeAt(0));
              await cache.put(url, new Response(bytes, { headers: { "Content-Type": type } }));
            })().then(() => done(null), (error) => done(String(error)));"""
        error = self.driver.execute_async_script(script, name, base64.b64encode(body).decode())
        self.assertIsNone(error)
        self.driver.execute_cdp_cmd("ServiceWorker.enable", {})
        self.driver.execute_cdp_cmd("ServiceWorker.stopAllWorkers", {})

    def kept(self, name):
        """The hash of the cache's copy of the served file `name`, as `integrity` names it."""
        return self.driver.execute_async_script("""
            const [name, done] = arguments;
            (async () => {
              const [key] = await caches.keys();
              const stored = await (await caches.open(key)).match(new URL(name, location.href));
              if (!stored) {
                return null;
              }
              const digest = await crypto.subtle.digest("SHA-256", await stored.arrayBuffer());
              return "sha256-" + btoa(String.fromCharCode(...new Uint8Array(digest)));
            })().then(done, (error) => done(String(error)));""", name)

    def wait_for_builds(self, served):
        """Until the cache holds the build's copy of each of the served files: the visit's own
        answer keeps it, or, for a file that the browser took from its own memory of an earlier
        visit, the worker's filling of the cache on that visit."""
        wanted = {name: integrity_of(self.content(name)) for name in served}
        deadline = time.monotonic() + 20
        while True:
            kept = {name: self.kept(name) for name in served}
            if kept == wanted:
                return
            self.assertLess(time.monotonic(), deadline,
                            f"the cache holds {[n for n in served if kept[n] != wanted[n]]} "
                            "otherwise than the build made them")
            time.sleep(0.1)

    def start(self):
        """The address the installed app starts at, from the manifest as the browser reads it."""
        shown = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        return urllib.parse.urljoin(shown["url"], json.loads(shown["data"])["start_url"])

    def shows(self, address):
        self.driver.get(address)
        return pages.wait_for(self.driver, SHOWN, 20)

    def returning(self):
        """A player's second visit: the worker answers for the page and holds every file."""
        self.visit()
        self.wait_for_worker()
        self.visit()
        self.wait_for_whole_cache()
        return {"start": self.start(), "index.html": self.address + "index.html"}

    def test_a_changed_copy_is_never_shown_and_an_online_visit_puts_the_builds_back(self):
        addresses = self.returning()
        for name, visited in self.CHANGED:
            with self.subTest(name):
                served = self.served(name)
                self.put(served, GARBAGE)
                try:
                    shown = [self.shows(addresses[visited]) for _ in range(self.ONLINE_VISITS)]
                    self.assertEqual(shown, [["game", TITLE]] * self.ONLINE_VISITS)
                    self.wait_for_builds([served])
                finally:
                    # Each case on its own: the build's copy back for the next.
                    self.put(served, self.content(served))
        self.stop_server()
        play_a_dart(self.driver, self.visit())
        self.assertEqual(pages.console_errors(self.driver), [])

    def test_offline_a_changed_copy_is_never_shown_and_the_page_says_what_it_lacks(self):
        addresses = self.returning()
        self.stop_server()
        for name, kind, text in self.OFFLINE:
            with self.subTest(name):
                served = self.served(name)
                self.put(served, GARBAGE)
                shown = self.shows(addresses["start"])
                self.assertEqual(shown[0], kind, shown)
                self.assertIn(text.format(served), shown[1])
                self.assertNotIn(GARBAGE.decode(), shown[1])
                # The build's own copy back, as a visit with a network would put it.
                self.put(served, self.content(served))
        play_a_dart(self.driver, self.visit())


class ChangedCopiesOnTheExampleHost(ChangedCopies):
    """The same on nginx with the example site, whose answers the browser keeps: offline, the
    worker finds the build's copies there and keeps them, and the game plays."""

    @contextlib.contextmanager
    def serve(self):
        with nginx.serve(self.page) as address:
            yield address, None

    def test_offline_a_changed_copy_is_never_shown_and_the_page_says_what_it_lacks(self):
        addresses = self.returning()
        self.stop_server()
        changed = [self.served(name) for name, _ in self.CHANGED]
        for served in changed:
            self.put(served, GARBAGE)
        self.assertEqual([self.shows(addresses[visited]) for visited in addresses],
                         [["game", TITLE]] * len(addresses))
        play_a_dart(self.driver, Player(self.driver))
        self.wait_for_builds(changed)


def mark_scripts(folder):
    """A change to every script of the page, so that no script of the new build is the old one's."""
    for name in os.listdir(os.path.join(folder, "js")):
        if name.endswith(".js"):
            append_to(os.path.join("js", name), SCRIPT_CHANGE)(folder)


class AnOldTab(Visits):
    """A tab of the old build that shows only after an update, when the new build's worker has
    taken it over and dropped the old cache, runs files of its own build only."""

    def window_state(self, state):
        window = self.driver.execute_cdp_cmd("Browser.getWindowForTarget", {})["windowId"]
        self.driver.execute_cdp_cmd("Browser.setWindowBounds",
                                    {"windowId": window, "bounds": {"windowState": state}})

    def test_shown_after_an_update_it_runs_its_own_builds_scripts(self):
        self.visit()
        self.wait_for_worker()
        (old_cache,) = self.caches()
        old = served_names(self.page)
        scripts = sorted(n for n in old if n.startswith("js/") and n.endswith(".js"))
        # The old tab: loaded in a minimised window, where it paints nothing until it is shown.
        self.window_state("minimized")
        self.driver.get(self.address)
        pages.wait_for(self.driver, "return window.krokvall && window.krokvall.ready", 20)
        self.assertEqual(self.driver.execute_script("return document.visibilityState"), "hidden")
        loaded_hidden = self.loaded()
        old_tab = self.driver.current_window_handle
        # The update, every script changed, copied over the old build, whose files stay a while
        # (as the install command leaves them); a visit in another window finds it, and its
        # worker takes over.
        new = build_elsewhere(self.page, mark_scripts)
        self.addCleanup(shutil.rmtree, new, True)
        copy_over(new, self.page)
        self.driver.switch_to.new_window("window")
        self.visit()
        self.wait_for_new_cache(old_cache)
        self.driver.close()
        self.driver.switch_to.window(old_tab)
        self.window_state("normal")
        pages.wait_for(self.driver, "return document.visibilityState === 'visible'", 10)
        play_a_dart(self.driver, Player(self.driver))
        # Every script the page runs, once each has come.
        new_names = served_names(new)
        wanted = {name: {old[name], new_names[name]} for name in scripts}
        deadline = time.monotonic() + 20
        while True:
            ran = self.loaded()
            if all(ran & names for names in wanted.values()):
                break
            self.assertLess(time.monotonic(), deadline,
                            f"the page loaded {sorted(ran)}, not all of {scripts}")
            time.sleep(0.05)
        # What it loaded once shown came after the update: none of it may be the new build's,
        # whose every script differs from the old one's.
        late = sorted(p for p in ran - loaded_hidden if p.startswith("js/"))
        self.assertEqual([p for p in late if p in new_names.values()], [],
                         "the old tab ran these scripts of the new build")
        self.assertEqual(sorted(ran & set(new_names.values()) - set(old.values())), [])
        self.assertEqual(pages.console_errors(self.driver), [])

    def loaded(self):
        """The page's files that this tab has loaded, by their paths."""
        urls = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name)")
        return {urllib.parse.urlsplit(url).path.lstrip("/") for url in urls}


class FindingUpdates(Visits):
    SLOWER = 10  # times

    def test_a_visit_asks_for_a_new_build_as_it_starts_and_shows_it_on_the_next(self):
        self.visit()
        self.wait_for_worker()
        # A check for a new build that the browser makes a moment after the worker installed,
        # and which an earlier one would wait for, has ended: the player comes back later.
        self.update_ends()
        (old_cache,) = self.caches()
        old_background = self.background()
        rebuild(self.page, new_background)
        del self.requests[:]
        # The page's own work slowed down, as on a slow phone, and not the browser's: the visit's
        # start, which asks for a new build, comes long before the game runs.
        self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": self.SLOWER})
        player = self.visit()
        asked = [r for r in self.requests if r.startswith("/service-worker.js")]
        self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        self.assertNotEqual(asked, [], "the game started before the visit asked for a new build")
        # The visit keeps its build to the end, and plays on when the new one has taken over.
        self.wait_for_new_cache(old_cache)
        self.assertEqual(self.background(), old_background)
        play_a_dart(self.driver, player)
        self.visit()
        self.assertEqual(self.background(), NEW_BACKGROUND)


class ElsewhereThanASecureOrigin(unittest.TestCase):
    def test_the_page_plays_without_a_worker_and_says_nothing(self):
        # A name of this machine's that is not its own address: plain HTTP there is not secure.
        with static_server.serve(ARGS.page) as (address, _):
            port = urllib.parse.urlsplit(address).port
            rules = "--host-resolver-rules=MAP krokvall.invalid 127.0.0.1"
            with chromium(extra_args=(rules,)) as driver:
                pages.open_game(driver, f"http://krokvall.invalid:{port}/")
                self.assertEqual(driver.execute_script(
                    "return [isSecureContext, 'serviceWorker' in navigator]"), [False, False])
                play_a_dart(driver, Player(driver))
                self.assertFalse(pages.shown(driver, "#notice"))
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
        # The theme is the window's colour, as the page draws it once it has painted.
        pages.wait_for(self.driver, "return window.krokvall.paints > 0")
        colour = self.driver.execute_async_script(
            "const [x, y, done] = arguments;"
            "window.krokvall.pixels().then((image) => {"
            "  const at = 4 * (y * image.width + x);"
            "  const d = image.data.slice(at, at + 3);"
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
        cls.root = tempfile.mkdtemp(prefix="krokvall-host-")
        install_page(ARGS.page, cls.root)
        cls.host = nginx.serve(cls.root)
        cls.address = cls.host.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.host.__exit__(None, None, None)
        shutil.rmtree(cls.root, True)

    def get(self, name, **headers):
        return fetch(self.address + name, **headers)

    def test_every_file_goes_compressed_with_its_type_and_the_cache_header_of_its_name(self):
        import brotli  # python3-brotli
        hashed = {name for plain, name in served_names(ARGS.page).items() if name != plain}
        # Brotli where the browser takes it, gzip for a client without it.
        for accepted, encoding, unpack in [("gzip", "gzip", gzip.decompress),
                                           ("gzip, deflate, br", "br", brotli.decompress)]:
            for name in ["service-worker.js", *worker_files(ARGS.page)]:
                file = "index.html" if name == "./" else name
                with self.subTest(name, accepted=accepted):
                    status, headers, body = self.get(name, **{"Accept-Encoding": accepted})
                    self.assertEqual(status, 200)
                    self.assertEqual(headers["Content-Type"],
                                     self.TYPES[os.path.splitext(file)[1]])
                    self.assertEqual(headers["Cache-Control"],
                                     KEPT_FOR_GOOD if file in hashed else ASKED_AGAIN)
                    with open(os.path.join(ARGS.page, file), "rb") as f:
                        content = f.read()
                    if file.endswith(COMPRESSED):
                        self.assertIsNone(headers["Content-Encoding"])
                        self.assertEqual(body, content)
                    else:
                        self.assertEqual(headers["Content-Encoding"], encoding)
                        self.assertEqual(unpack(body), content)
                    # Unchanged, it costs no more than an answer without a body.
                    status, _, body = self.get(name, **{"If-None-Match": headers["ETag"],
                                                        "Accept-Encoding": accepted})
                    self.assertEqual((status, body), (304, b""))

    def test_only_a_file_named_by_its_hash_is_kept_and_the_files_that_name_it_are_not(self):
        served = served_names(ARGS.page)
        for name, cache in [("", ASKED_AGAIN), ("index.html", ASKED_AGAIN),
                            ("service-worker.js", ASKED_AGAIN),
                            ("manifest.webmanifest", ASKED_AGAIN),
                            (served["js/main.js"], KEPT_FOR_GOOD),
                            (served["js/start.js"], KEPT_FOR_GOOD),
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
        for name in ("krokvall.wasm", "krokvall.css", "icon-512.png", "js/main.js"):
            with self.subTest(name):
                self.assertNotEqual(served[name], name)
                self.assertEqual(self.get(name)[0], 404)

    def test_an_error_carries_no_cache_header_and_names_no_server_version(self):
        served = served_names(ARGS.page)
        for name in [re.sub(r"\.[0-9a-f]{12}\.", ".0123456789ab.", served["krokvall.wasm"]),
                     re.sub(r"\.[0-9a-f]{12}\.", ".0123456789ab.", served["js/main.js"]),
                     "fonts/KrokvallSans-Bold.0123456789ab.woff2", "no-such-file"]:
            with self.subTest(name):
                status, headers, _ = self.get(name, **{"Accept-Encoding": "gzip, br"})
                self.assertEqual((status, headers["Cache-Control"]), (404, ERROR_CACHE))
                self.assertIsNone(headers["Expires"])
                self.assertEqual(headers["Server"], "nginx")
        # A file that is there keeps its header.
        _, headers, _ = self.get(served["krokvall.wasm"])
        self.assertEqual((headers["Cache-Control"], headers["Server"]), (KEPT_FOR_GOOD, "nginx"))

    def test_a_folder_answers_as_a_missing_file_does_and_nothing_names_the_requests_host(self):
        for name in ("js", "js/", "fonts", "fonts/", "js/../js/"):
            with self.subTest(name):
                status, headers, body = self.get(name, Host="evil.example")
                self.assertEqual((status, headers["Location"]), (404, None))
                self.assertNotIn(b"evil.example", body)
                self.assertNotIn(b"Index of", body)
                self.assertEqual(headers["Cache-Control"], ERROR_CACHE)
        status, _, body = self.get("", Host="evil.example", **{"Accept-Encoding": "identity"})
        self.assertEqual(status, 200)
        self.assertIn(TITLE.encode(), body)

    def test_a_rebuilt_file_is_served_by_a_new_name_that_the_page_names(self):
        page = copy_page()
        self.addCleanup(shutil.rmtree, page, True)
        old = served_names(page)["krokvall.css"]
        rebuild(page, append_to("krokvall.css", b"\n/* rebuilt */\n"))
        new = served_names(page)["krokvall.css"]
        self.assertNotEqual(new, old)
        with nginx.serve(page) as address:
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

        def directives(policy):
            return {d.strip() for d in policy.split(";")}

        self.assertLessEqual(directives(meta), directives(headers["Content-Security-Policy"]))
        self.assertEqual(self.get("no-such-file")[0], 404)
        with chromium() as driver:
            pages.open_game(driver, self.address)
            play_a_dart(driver, Player(driver))
            pages.wait_for(driver, "return !!navigator.serviceWorker.controller", 20)
            self.assertEqual(pages.console_errors(driver), [])


class ADeployGap(unittest.TestCase):
    """A first visit while a file of the page is not yet on the host: once it is there, the
    player's next try loads it."""

    def test_a_file_missing_at_a_first_visit_loads_at_the_next_visit_once_it_is_there(self):
        # Where the page keeps no worker, and where it does (whose install asks the server again).
        for secure in (False, True):
            with self.subTest(secure=secure):
                self.tries(secure)

    def tries(self, secure):
        root = tempfile.mkdtemp(prefix="krokvall-host-")
        self.addCleanup(shutil.rmtree, root, True)
        install_page(ARGS.page, root)
        wasm = os.path.join(root, served_names(root)["krokvall.wasm"])
        aside = tempfile.mkdtemp(prefix="krokvall-aside-")
        self.addCleanup(shutil.rmtree, aside, True)
        suffixes = [s for s in ("", ".gz", ".br") if os.path.exists(wasm + s)]
        for suffix in suffixes:
            shutil.move(wasm + suffix, os.path.join(aside, "wasm" + suffix))
        rules = "--host-resolver-rules=MAP krokvall.invalid 127.0.0.1"
        with nginx.serve(root) as address, chromium(extra_args=(rules,)) as driver:
            if not secure:
                address = address.replace("127.0.0.1", "krokvall.invalid")
            driver.get(address)
            pages.wait_for(driver, "return window.krokvall && window.krokvall.errors.length > 0",
                           20)
            for suffix in suffixes:
                shutil.move(os.path.join(aside, "wasm" + suffix), wasm + suffix)
            failed = []
            for _ in range(5):
                driver.get("about:blank")
                driver.get(address)
                pages.wait_for(driver, "return window.krokvall && "
                               "(window.krokvall.ready || window.krokvall.errors.length > 0)", 20)
                if not driver.execute_script("return window.krokvall.ready"):
                    failed.append(driver.find_element("id", "notice-text").text)
            self.assertEqual(failed, [], f"{len(failed)} of 5 visits failed")
            play_a_dart(driver, Player(driver))


def page_state(root):
    """What a visitor to the host's folder `root` could meet wrong: a file that index.html names,
    or that the worker there keeps, missing, or a file named by its hash not whole."""
    wrong = []
    with open(os.path.join(root, "index.html"), encoding="utf-8") as f:
        index = f.read()
    for name in re.findall(r'(?:href|src)="([^"]+)"', index):
        if not os.path.isfile(os.path.join(root, name)):
            wrong.append(f"index.html names {name}, which is missing")
    with open(os.path.join(root, "service-worker.js"), encoding="utf-8") as f:
        worker = f.read()
    integrity = json.loads(re.search(r"^const kIntegrity = (\{.*\});$", worker, re.M).group(1))
    for name in worker_files(root):
        path = os.path.join(root, "index.html" if name == "./" else name)
        if not os.path.isfile(path):
            wrong.append(f"the worker keeps {name}, which is missing")
            continue
        with open(path, "rb") as f:
            digest = base64.b64encode(hashlib.sha256(f.read()).digest()).decode()
        # index.html and the manifest come just before the worker that names them: until it
        # does, the old worker finds them changed, and keeps its own.
        if re.search(r"\.[0-9a-f]{12}\.", name) and integrity[name] != f"sha256-{digest}":
            wrong.append(f"the worker's {name} is not the one it names")
    return wrong


class Deploying(unittest.TestCase):
    """The install command that the README gives hosts."""

    def test_at_every_step_of_an_install_a_visitor_meets_a_whole_page(self):
        root = tempfile.mkdtemp(prefix="krokvall-host-")
        self.addCleanup(shutil.rmtree, root, True)
        install_page(ARGS.page, root)
        old = set(served_names(root).values())
        new = build_elsewhere(ARGS.page, changes(new_background, wasm_section(b"next"),
                                                 mark_scripts))
        self.addCleanup(shutil.rmtree, new, True)
        installer = load_installer()
        steps = []
        copied, exchanged = installer.copy, installer.exchange

        def copy_and_look(content, target):
            copied(content, target)
            steps.append((os.path.relpath(target, root), page_state(root)))

        def exchange_and_look(a, b):
            exchanged(a, b)
            steps.append(("the switch", page_state(root)))

        installer.copy, installer.exchange = copy_and_look, exchange_and_look
        installer.install(new, root, grace=0, keep_old=False, say=lambda *_: None)
        self.assertGreater(len(steps), 10)
        self.assertEqual(steps[-1][0], "the switch")
        self.assertEqual([step for step in steps if step[1]], [])
        # The new build's files are there, named as it names them; the old build's are gone.
        self.assertEqual(page_state(root), [])
        now = set(served_names(root).values())
        for name in now:
            with open(os.path.join(root, name), "rb") as f, \
                    open(os.path.join(new, name), "rb") as g:
                self.assertEqual(f.read(), g.read(), name)
        self.assertEqual(sorted(n for n in old - now if os.path.exists(os.path.join(root, n))),
                         [])

    def test_the_old_build_stays_for_its_grace_and_what_the_host_added_stays_for_good(self):
        root = tempfile.mkdtemp(prefix="krokvall-host-")
        self.addCleanup(shutil.rmtree, root, True)
        install_page(ARGS.page, root)
        os.makedirs(os.path.join(root, ".well-known"))
        with open(os.path.join(root, ".well-known", "hosts-own.txt"), "w") as f:
            f.write("the host's\n")
        old = set(served_names(root).values())
        new = build_elsewhere(ARGS.page, changes(new_background, mark_scripts))
        self.addCleanup(shutil.rmtree, new, True)
        install_page(new, root, "--keep-old")
        now = set(served_names(root).values())
        gone = old - now
        self.assertNotEqual(gone, set())
        self.assertEqual([n for n in gone if not os.path.isfile(os.path.join(root, n))], [])
        self.assertEqual(page_state(root), [])
        # The next install, after its grace, removes every build's files but its own.
        install_page(ARGS.page, root, "--grace", "0")
        self.assertEqual([n for n in (old | now) - old if os.path.exists(os.path.join(root, n))],
                         [])
        self.assertEqual(page_state(root), [])
        self.assertTrue(os.path.isfile(os.path.join(root, ".well-known", "hosts-own.txt")))


# What a client meets on nginx with the example site, by what it takes: brotli, gzip or neither.
# For each file the host sends the first of these forms that is there.
CLIENTS = {"brotli": (".br", ".gz", ""), "gzip": (".gz", ""), "identity": ("",)}
# The files that name the others, and so must come from one build together.
NAMING = ("index.html", "manifest.webmanifest", "service-worker.js")
RECORD = ".krokvall-installed"
# The calls with which the install command changes the disk, each of which it is killed at in
# turn: a folder made, a file linked, written, put on the disk, renamed or two folders
# exchanged, a file or folder removed.
KILLED_AT = ("mkdir", "linkat", "write", "fsync", "rename", "renameat2", "unlinkat", "rmdir")
HOSTS_OWN = os.path.join(".well-known", "hosts-own.txt")
KILLING_AT_ONCE = 4  # installs killed side by side, each in a folder of its own


def unpacked(path, suffix):
    import brotli  # python3-brotli
    with open(path, "rb") as f:
        data = f.read()
    return {".br": brotli.decompress, ".gz": gzip.decompress, "": bytes}[suffix](data)


@functools.lru_cache(maxsize=None)
def built(build, name):
    """A file of a build, which stays as it is while a test runs."""
    return unpacked(os.path.join(build, name), "")


def as_sent(root, name, forms):
    """The content that a client taking `forms` gets for `name` from the folder `root`, or None
    where there is none."""
    for suffix in forms:
        path = os.path.join(root, name + suffix)
        if os.path.isfile(path) and not os.path.islink(path):
            return unpacked(path, suffix)
    return None


def build_files(build):
    return {os.path.relpath(os.path.join(folder, name), build)
            for folder, _, names in os.walk(build) for name in names}


def what_clients_get(root, builds):
    """The build that each kind of client gets whole from the folder `root`, and what is wrong:
    the naming files of two builds, or a file that the build's page or worker names not as that
    build has it."""
    got, wrong = {}, []
    for client, forms in CLIENTS.items():
        # The builds that each naming file may be of (a file that two builds share is of both).
        which = {}
        for name in NAMING:
            content = as_sent(root, name, forms)
            which[name] = {label for label, build in builds.items()
                           if content == built(build, name)}
        labels = set.intersection(*which.values())
        if len(labels) != 1:
            wrong.append(f"a {client} client gets {which}")
            continue
        label = labels.pop()
        got[client] = label
        build = builds[label]
        named = re.findall(r'(?:href|src)="([^"]+)"', built(build, "index.html").decode())
        for name in {*named, *worker_files(build)} - {"./"}:
            if as_sent(root, name, forms) != built(build, name):
                wrong.append(f"a {client} client gets {name} not as the {label} build has it")
    return got, wrong


def snapshot(folder):
    """Every path in `folder` with its content, for a check that nothing changed."""
    state = {}
    for path, folders, names in os.walk(folder):
        for name in folders + names:
            full = os.path.join(path, name)
            if os.path.islink(full):
                state[os.path.relpath(full, folder)] = "-> " + os.readlink(full)
            elif os.path.isfile(full):
                with open(full, "rb") as f:
                    state[os.path.relpath(full, folder)] = hashlib.sha256(f.read()).hexdigest()
            else:
                state[os.path.relpath(full, folder)] = "folder"
    return state


def killed_at(call, when):
    """strace, killing the program it runs at its `when`th call `call`. (With --seccomp-bpf,
    which would stop the program at the traced calls alone, strace 6.1 injects nothing.)"""
    return ("strace", "-f", "-qq", "-o", os.devnull, "-e", f"trace={call}",
            "-e", f"inject={call}:signal=KILL:when={when}")


def run_install(build, root, *options, under=()):
    return subprocess.run([*under, sys.executable, INSTALL, build, root, *options],
                          capture_output=True, text=True, check=False)


class AnInterruptedDeploy(unittest.TestCase):
    """The install command killed at each of its steps (strace's fault injection stops it at
    the Nth call of one kind), and then run again."""

    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="krokvall-site-")
        self.addCleanup(shutil.rmtree, self.site, True)
        self.root = os.path.join(self.site, "www")
        install_page(ARGS.page, self.root)
        os.makedirs(os.path.join(self.root, os.path.dirname(HOSTS_OWN)))
        with open(os.path.join(self.root, HOSTS_OWN), "w") as f:
            f.write("the host's\n")
        self.pristine = os.path.join(tempfile.mkdtemp(prefix="krokvall-old-"), "www")
        self.addCleanup(shutil.rmtree, os.path.dirname(self.pristine), True)
        shutil.copytree(self.root, self.pristine, symlinks=True)

    def restore(self):
        """The site as it was before the install, and nothing beside it."""
        shutil.rmtree(self.site)
        os.mkdir(self.site)
        shutil.copytree(self.pristine, self.root, symlinks=True)

    def new_build(self, change):
        new = build_elsewhere(ARGS.page, change)
        self.addCleanup(shutil.rmtree, new, True)
        return new

    def kill_at_every_step(self, new):
        """Kills the install of `new` at each step, each kind of step in a folder of its own and
        side by side; returns the build that clients meet after each kill."""
        with concurrent.futures.ThreadPoolExecutor(KILLING_AT_ONCE) as pool:
            kills = list(pool.map(lambda call: self.kill_at_each(call, new), KILLED_AT))
        points = {point: build for each, _ in kills for point, build in each.items()}
        # Every kind of step was met, and kills both before and after the switch; a rerun said
        # that it completed an install stopped half way.
        self.assertEqual({point.split()[0] for point in points}, set(KILLED_AT))
        self.assertEqual(set(points.values()), {"old", "new"})
        self.assertGreater(sum(told for _, told in kills), 0)

    def kill_at_each(self, call, new):
        """Kills the install of `new` at the 1st, 2nd, ... call `call` until it ends without it,
        checking after each kill what clients get, and that a rerun completes the install."""
        builds = {"old": ARGS.page, "new": new}
        new_files = build_files(new)
        allowed = build_files(ARGS.page) | new_files | {RECORD, HOSTS_OWN}
        allowed |= {os.path.dirname(n) for n in allowed} - {""}
        site = tempfile.mkdtemp(prefix="krokvall-site-")
        self.addCleanup(shutil.rmtree, site, True)
        root = os.path.join(site, "www")
        points, said_so, when = {}, 0, 0
        while True:
            when += 1
            shutil.rmtree(root, True)
            shutil.copytree(self.pristine, root, symlinks=True)
            done = run_install(new, root, "--grace", "0",
                               under=killed_at(call, when))
            if done.returncode == 0:
                return points, said_so
            point = f"{call} #{when}"
            self.assertEqual(done.returncode, -signal.SIGKILL, f"{point}: {done.stderr}")
            got, wrong = what_clients_get(root, builds)
            self.assertEqual(wrong, [], point)
            self.assertEqual(len(set(got.values())), 1, f"{point}: {got}")
            points[point] = got["brotli"]
            self.assertEqual(sorted(set(snapshot(root)) - allowed), [],
                             f"{point}: left in the served folder")
            # The next run completes the install, and says so where one was under way.
            under_way = sorted(set(os.listdir(site)) - {"www"})
            again = run_install(new, root, "--grace", "0")
            self.assertEqual(again.returncode, 0, f"{point}: {again.stderr}")
            told = "was stopped before it ended; this one completes it" in again.stdout
            self.assertEqual(told, bool(under_way), f"{point}: {again.stdout}")
            said_so += told
            self.assertEqual(what_clients_get(root, builds), ({c: "new" for c in CLIENTS}, []),
                             point)
            left = set(snapshot(root)) - new_files - {os.path.dirname(n) for n in new_files}
            self.assertEqual(sorted(left), sorted({RECORD, HOSTS_OWN, os.path.dirname(HOSTS_OWN)}),
                             point)
            self.assertEqual(os.listdir(site), ["www"], point)

    def test_killed_at_any_step_of_a_build_that_shares_most_files_each_client_gets_one(self):
        self.kill_at_every_step(self.new_build(new_background))

    def test_killed_at_any_step_of_a_build_whose_every_file_differs_each_client_gets_one(self):
        self.kill_at_every_step(self.new_build(changes(new_background, wasm_section(b"next"),
                                                       mark_scripts)))

    def test_a_browser_after_a_kill_plays_the_build_it_meets_and_then_plays_offline(self):
        new = self.new_build(new_background)
        # Just before the folders trade places, and just after.
        for call, when, build in [("renameat2", 1, "old"), ("unlinkat", 1, "new")]:
            with self.subTest(call=call, when=when):
                self.restore()
                done = run_install(new, self.root, "--grace", "0", under=killed_at(call, when))
                self.assertEqual(done.returncode, -signal.SIGKILL, done.stderr)
                with chromium() as driver:
                    with nginx.serve(self.root) as address:
                        pages.open_game(driver, address)
                        pages.wait_for(driver, "return !!navigator.serviceWorker.controller",
                                       20)
                        background = driver.execute_script(
                            "return getComputedStyle(document.body).backgroundColor")
                        self.assertEqual(background == NEW_BACKGROUND, build == "new")
                    # The next visit, with the host gone.
                    pages.open_game(driver, address)
                    play_a_dart(driver, Player(driver))
                    self.assertEqual(pages.console_errors(driver), [])


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_file(path, data):
    with open(path, "wb") as f:
        f.write(data)


def with_copies(build, name, data):
    """Writes `data` as the file `name` of `build`, with compressed copies that hold it."""
    import brotli  # python3-brotli
    write_file(os.path.join(build, name), data)
    write_file(os.path.join(build, name + ".br"), brotli.compress(data))
    write_file(os.path.join(build, name + ".gz"), gzip.compress(data))


def cut_core(build):
    """The core cut short, with compressed copies that match it."""
    wasm = served_names(build)["krokvall.wasm"]
    with_copies(build, wasm, read_file(os.path.join(build, wasm))[:1000])
    return wasm


def other_brotli(build):
    import brotli  # python3-brotli
    name = served_names(build)["krokvall.wasm"] + ".br"
    write_file(os.path.join(build, name), brotli.compress(b"other"))
    return name


def broken_gzip(build):
    name = served_names(build)["js/main.js"] + ".gz"
    write_file(os.path.join(build, name), read_file(os.path.join(build, name))[:40])
    return name


def unlisted_markup(build):
    with_copies(build, "index.html",
                read_file(os.path.join(build, "index.html")) + b"<!-- another -->\n")
    return "index.html"


def another_workers_gzip(build):
    write_file(os.path.join(build, "service-worker.js.gz"), gzip.compress(b'const kBuild = "";\n'))
    return "service-worker.js.gz"


class ARefusedInstall(unittest.TestCase):
    """Builds and folders that the install command refuses: one line, an exit status that says
    so, and nothing written."""

    def setUp(self):
        self.site = tempfile.mkdtemp(prefix="krokvall-site-")
        self.addCleanup(shutil.rmtree, self.site, True)
        self.root = os.path.join(self.site, "www")
        install_page(ARGS.page, self.root)

    def assert_refused(self, done, names):
        self.assertNotEqual(done.returncode, 0)
        self.assertNotIn("Traceback", done.stderr)
        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
        self.assertIn(names, done.stderr)
        self.assertEqual(done.stdout, "")

    def test_a_build_whose_file_is_not_as_built_is_refused_before_anything_is_written(self):
        new = build_elsewhere(ARGS.page, new_background)
        self.addCleanup(shutil.rmtree, new, True)
        for spoil in (cut_core, other_brotli, broken_gzip, unlisted_markup,
                      another_workers_gzip):
            with self.subTest(spoil.__name__):
                build = os.path.join(tempfile.mkdtemp(prefix="krokvall-build-"), "page")
                self.addCleanup(shutil.rmtree, os.path.dirname(build), True)
                shutil.copytree(new, build)
                named = spoil(build)
                before = snapshot(self.site)
                self.assert_refused(run_install(build, self.root, "--grace", "0"), named)
                self.assertEqual(snapshot(self.site), before)

    def test_a_root_that_is_no_folder_or_is_reached_through_a_link_is_refused(self):
        elsewhere = tempfile.mkdtemp(prefix="krokvall-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        new = build_elsewhere(ARGS.page, changes(new_background, mark_scripts))
        self.addCleanup(shutil.rmtree, new, True)

        def a_file():
            with open(os.path.join(self.site, "file"), "w") as f:
                f.write("a file\n")
            return os.path.join(self.site, "file"), "file is not a folder"

        def a_link():
            os.symlink("www", os.path.join(self.site, "link"))
            return os.path.join(self.site, "link"), "link is a link"

        def a_linked_parent():
            os.symlink(".", os.path.join(self.site, "here"))
            return os.path.join(self.site, "here", "www"), "here is a link"

        def a_linked_folder():
            shutil.copytree(os.path.join(self.root, "js"), os.path.join(elsewhere, "js"))
            shutil.rmtree(os.path.join(self.root, "js"))
            os.symlink(os.path.join(elsewhere, "js"), os.path.join(self.root, "js"))
            return self.root, "www/js is a link"

        for make in (a_file, a_link, a_linked_parent, a_linked_folder):
            with self.subTest(make.__name__):
                root, named = make()
                before = snapshot(self.site), snapshot(elsewhere)
                self.assert_refused(run_install(new, root, "--grace", "0"), named)
                self.assertEqual((snapshot(self.site), snapshot(elsewhere)), before)

    def test_a_full_disk_a_read_only_one_and_a_mount_point_are_refused_leaving_the_site(self):
        new = build_elsewhere(ARGS.page, changes(new_background, wasm_section(b"x" * 200_000)))
        self.addCleanup(shutil.rmtree, new, True)
        # In a mount namespace of its own (unshare): a small file system holding the old site,
        # then made full, read-only, or the served folder itself.
        script = r"""
set -e
mount -t tmpfs -o size=16m krokvall "$1"
mkdir "$1/site"
python3 "$INSTALL" "$OLD" "$1/site/www" --grace 0 >/dev/null
case "$2" in
  full) used=$(du -sk "$1" | cut -f1); mount -o remount,size=$((used + 200))k "$1" ;;
  read-only) mount -o remount,ro "$1" ;;
  mount-point) mount -t tmpfs -o size=16m krokvall "$1/site/www"; cp -r "$OLD/." "$1/site/www" ;;
esac
find "$1" -type f -exec sha256sum {} + | sort > "$1.before"
set +e
python3 "$INSTALL" "$NEW" "$1/site/www" --grace 0 >"$1.out" 2>"$1.err"
echo $? > "$1.status"
find "$1" -type f -exec sha256sum {} + | sort > "$1.after"
"""
        if subprocess.run([*MOUNT_NAMESPACE, "true"], capture_output=True).returncode != 0:
            # A chroot whose root is no mount point, for one, gives no mount namespace.
            self.skipTest("no mount namespace of the test's own can be made here")
        for case, named in [("full", "bytes free"), ("read-only", "Read-only file system"),
                            ("mount-point", "is a mount point")]:
            with self.subTest(case):
                folder = tempfile.mkdtemp(prefix="krokvall-disk-")
                self.addCleanup(shutil.rmtree, folder, True)
                mount = os.path.join(folder, "disk")
                os.mkdir(mount)
                subprocess.run([*MOUNT_NAMESPACE, "sh", "-c", script, "sh", mount, case],
                               check=True,
                               env={**os.environ, "INSTALL": INSTALL, "OLD": ARGS.page,
                                    "NEW": new, "PATH": "/usr/bin:/bin:/usr/sbin:/sbin"})

                def read(suffix):
                    with open(mount + suffix, encoding="utf-8") as f:
                        return f.read()

                status = int(read(".status"))
                self.assert_refused(subprocess.CompletedProcess([], status, read(".out"),
                                                                read(".err")), named)
                self.assertEqual(read(".after"), read(".before"))


class InstallsAtOnce(unittest.TestCase):
    def test_an_install_waits_while_another_lays_out_its_site_beside_it(self):
        site = tempfile.mkdtemp(prefix="krokvall-site-")
        self.addCleanup(shutil.rmtree, site, True)
        root = os.path.join(site, "www")
        install_page(ARGS.page, root)
        new = build_elsewhere(ARGS.page, new_background)
        self.addCleanup(shutil.rmtree, new, True)
        # An install holds the lock of its root's parent folder while it lays out and switches.
        handle = os.open(site, os.O_RDONLY | os.O_DIRECTORY)
        self.addCleanup(os.close, handle)
        fcntl.flock(handle, fcntl.LOCK_EX)
        before = snapshot(site)
        waiting = subprocess.Popen([sys.executable, INSTALL, new, root, "--grace", "0"],
                                   stdout=subprocess.PIPE, text=True)
        self.addCleanup(waiting.wait)
        self.addCleanup(waiting.kill)
        self.addCleanup(waiting.stdout.close)
        self.assertIn("waiting for another install into", waiting.stdout.readline())
        self.assertEqual(snapshot(site), before)
        fcntl.flock(handle, fcntl.LOCK_UN)
        self.assertEqual(waiting.wait(60), 0)
        self.assertEqual(what_clients_get(root, {"old": ARGS.page, "new": new}),
                         ({c: "new" for c in CLIENTS}, []))


class TheDevelopmentServer(unittest.TestCase):
    """scripts/serve-web.sh, which play-web.sh starts: the example site, as the user, on
    127.0.0.1."""

    IDLE_CLIENTS = 200
    IDLE_LIMIT_S = 60  # far beyond the site's own limit; a server that keeps them fails here

    def setUp(self):
        self.folder = copy_page()
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.outside = tempfile.mkdtemp(prefix="krokvall-outside-")
        self.addCleanup(shutil.rmtree, self.outside, True)
        with open(os.path.join(self.outside, "secret.txt"), "w") as f:
            f.write("not the page's\n")
        os.symlink(os.path.join(self.outside, "secret.txt"), os.path.join(self.folder, "a.txt"))
        os.symlink(self.outside, os.path.join(self.folder, "elsewhere"))
        self.port = static_server.free_port()
        self.server = subprocess.Popen(["bash", SERVE_WEB, self.folder],
                                       env={**os.environ, "KROKVALL_PORT": str(self.port)},
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       start_new_session=True)
        self.addCleanup(self.stop)
        static_server.wait_for_port(self.port, self.server)
        self.address = f"http://127.0.0.1:{self.port}/"

    def stop(self):
        end_group(self.server)
        self.server.stderr.close()

    def test_links_out_of_the_folder_and_folders_give_nothing_away(self):
        for name in ("a.txt", "elsewhere/secret.txt", "elsewhere/", "elsewhere", "js/", "fonts"):
            with self.subTest(name):
                status, _, body = fetch(self.address + name)
                self.assertIn(status, (403, 404))
                self.assertNotIn(b"not the page's", body)
                self.assertNotIn(b"secret.txt", body)
                self.assertNotIn(b"Index of", body)
        status, _, body = fetch(self.address)
        self.assertEqual(status, 200)
        self.assertIn(TITLE.encode(), body)

    def test_idle_clients_are_let_go_and_the_page_is_served_beside_them(self):
        idle = []
        self.addCleanup(lambda: [s.close() for s in idle])
        for _ in range(self.IDLE_CLIENTS):
            idle.append(socket.create_connection(("127.0.0.1", self.port), timeout=10))
        self.assertEqual(fetch(self.address)[0], 200)
        deadline = time.monotonic() + self.IDLE_LIMIT_S
        held = list(idle)
        while held:
            remaining = deadline - time.monotonic()
            self.assertGreater(remaining, 0, f"{len(held)} of {len(idle)} idle clients still held")
            ready, _, _ = select.select(held, [], [], remaining)
            for s in ready:
                try:
                    data = s.recv(4096)
                except ConnectionResetError:
                    data = b""
                if not data:
                    held.remove(s)
        self.assertEqual(fetch(self.address)[0], 200)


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
    def test_every_file_but_the_compressed_ones_has_its_own_content_as_gz_and_br_beside_it(self):
        import brotli  # python3-brotli
        for name in ["service-worker.js", "index.html", *worker_files(ARGS.page)]:
            if name == "./" or name.endswith(COMPRESSED):
                continue
            with self.subTest(name):
                path = os.path.join(ARGS.page, name)
                with open(path, "rb") as f, gzip.open(path + ".gz") as packed, \
                        open(path + ".br", "rb") as squeezed:
                    content = f.read()
                    self.assertEqual(packed.read(), content)
                    self.assertEqual(brotli.decompress(squeezed.read()), content)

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
        # The core's script names its WebAssembly, so it is renamed with it; the page's scripts
        # name the core, the fonts and the style sheet, and a script the worker it starts.
        for changed, named_by in [("krokvall.css", {"js/main.js"}),
                                  ("fonts/KrokvallSans-Bold.woff2", {"js/main.js"}),
                                  ("icon-512.png", set()),
                                  ("krokvall.wasm", {"krokvall.js", "js/main.js"}),
                                  ("js/start.js", set())]:
            with self.subTest(changed):
                page = copy_page()
                self.addCleanup(shutil.rmtree, page, True)
                before = served_names(page)
                renamed = renamed_with(page, changed)
                self.assertLessEqual(named_by | {changed}, renamed)
                # A script is served minified: a line more would change nothing of it.
                rebuild(page, append_to(changed, SCRIPT_CHANGE if changed.endswith(".js")
                                        else b"\n"))
                after = served_names(page)
                for plain in sorted(renamed):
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
    pages.require_page(ARGS.page)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()

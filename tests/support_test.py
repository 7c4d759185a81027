#!/usr/bin/env python3
"""The tests' support package itself (tests/support): the facts it reads from the build, the keys
the desktop's driver types for a menu choice, how it ends processes, its servers, and that no
script around it finds its modules or starts what it starts any other way.

    PYTHONPATH=tests KROKVALL_GAME_FACTS=build/tests/game_facts.json tests/support_test.py
"""

import http.client
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from support import facts, processes, static_server, waiting, x11

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
SUPPORT = os.path.join(ROOT, "tests", "support")


class TheFacts(unittest.TestCase):
    """What the tests do their work with, as the build writes it: each reader answers, with the
    game's values, which the tests state again here as the game must have them."""

    def test_the_facts_that_find_aim_and_set(self):
        cases = [
            ("the caption", facts.caption, "Krokvall av Lindeborr"),
            ("the boxes' title", facts.box_title, "Nä!"),
            ("301", lambda: facts.mode("game301"), 1),
            ("round the clock", lambda: facts.mode("roundTheClock"), 0),
            ("501", lambda: facts.mode("game501"), 2),
            ("a double's ring code", lambda: facts.ring_code("double"), 2),
            ("a single's ring code", lambda: facts.ring_code("single"), 1),
            ("the speed bar's ends", facts.speed_limits, (50, 1)),
            ("the speed bar", facts.speed_bar_place, (332, 277, 86, 18)),
            ('"Kvar"', lambda: facts.frame_place("Kvar"), (337, 8, 65, 50)),
            ('"Antal kast"', lambda: facts.frame_place("Antal kast"), (327, 155, 88, 48)),
            ('"Antal kast" by index', lambda: facts.frame_index("Antal kast"), 4),
            ("the help panel by index", facts.help_panel_index, 0),
            ("the side panel", facts.side_panel_captions,
             ("Kvar", "Träffa", "Status", "Antal kast", "Utfall")),
            ("quit", lambda: facts.menu_item("mnuAvsluta"), "Avsluta"),
        ]
        for what, read, expected in cases:
            with self.subTest(what):
                self.assertEqual(read(), expected)

    def test_an_unknown_name_is_refused(self):
        for read in (lambda: facts.mode("cricket"), lambda: facts.ring_code("bullseye"),
                     lambda: facts.frame_place("Poäng"), lambda: facts.menu_item("mnuSpara")):
            with self.subTest(read=read), self.assertRaises(KeyError):
                read()


class MenuKeys(unittest.TestCase):
    """The desktop's driver chooses a menu item with the keys a player types: the item's access
    key where the menu has it once, else the arrow down to it and Enter."""

    def test_the_keys_of_each_item(self):
        cases = [
            (("Meny", 'Kör "klockan"'), ["alt+m", "Return"]),
            (("Meny", "Kör 301-an"), ["alt+m", "Down", "Return"]),  # K is 501's too
            (("Meny", "Kör 501-an"), ["alt+m", "Down", "Down", "Return"]),
            (("Meny", "Avsluta"), ["alt+m", "a"]),
            (("Inställningar", "SpelNivå"), ["alt+i", "s"]),
            (("Hjälp", "Hur gör man...?"), ["alt+h", "h"]),
        ]
        for choice, keys in cases:
            with self.subTest(choice):
                self.assertEqual(x11.menu_keys(*choice), keys)

    def test_an_item_of_another_menu_is_refused(self):
        with self.assertRaises(KeyError):
            x11.menu_keys("Hjälp", "Avsluta")


class EndingProcesses(unittest.TestCase):
    def alive(self, pid):
        state = processes.process_state(pid)
        return state is not None and state[0] != "Z"

    def test_a_group_ends_with_its_children_also_one_that_ignores_the_request(self):
        # A shell whose children hold on: one ignores SIGTERM, as a stuck server may.
        shell = subprocess.Popen(
            ["bash", "-c", "sleep 600 & (trap '' TERM; exec sleep 600) & wait"],
            start_new_session=True)
        children = processes.descendants(shell.pid)
        for _ in range(100):
            if len(children) >= 2:
                break
            time.sleep(0.02)
            children = processes.descendants(shell.pid)
        self.assertGreaterEqual(len(children), 2)
        self.addCleanup(processes.end_all, children, 0)
        processes.end_group(shell, timeout=1)
        self.assertIsNotNone(shell.poll())
        waiting.wait_for(lambda: not [pid for pid in children if self.alive(pid)],
                         "the group's processes to be gone", timeout=5)
        self.assertEqual(processes.group_members(shell.pid), [])

    def test_a_child_that_ignores_the_request_is_killed(self):
        child = subprocess.Popen(["bash", "-c", "trap '' TERM; exec sleep 600"])
        self.addCleanup(child.kill)
        time.sleep(0.2)
        processes.end(child, timeout=0.5)
        self.assertIsNotNone(child.poll())

    def test_nothing_happens_to_an_ended_child_or_to_none(self):
        child = subprocess.Popen(["true"])
        child.wait()
        processes.end(child)
        processes.end(None)


class Servers(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="krokvall-support-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name, size in (("page.html", 10), ("big.wasm", 5000)):
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(b"x" * size)

    def test_the_folder_is_served_and_the_paths_asked_for_kept(self):
        with static_server.serve(self.folder) as (address, requests):
            with urllib.request.urlopen(address + "big.wasm", timeout=5) as answer:
                self.assertEqual(answer.headers["Content-Type"], "application/wasm")
                self.assertEqual(answer.headers["Cache-Control"], "no-store")
                self.assertEqual(len(answer.read()), 5000)
        self.assertEqual(requests, ["/big.wasm"])

    def test_a_stalled_file_comes_whole_once_let_through(self):
        with static_server.stalling_server(self.folder, "big.wasm") as (address, release):
            with urllib.request.urlopen(address + "page.html", timeout=5) as answer:
                self.assertEqual(len(answer.read()), 10)
            with urllib.request.urlopen(address + "big.wasm", timeout=5) as answer:
                self.assertEqual(len(answer.read(1000)), 1000)
                release.set()
                with self.assertRaises(http.client.IncompleteRead):  # the stalled answer is cut
                    answer.read()
            with urllib.request.urlopen(address + "big.wasm", timeout=5) as answer:
                self.assertEqual(len(answer.read()), 5000)

    def test_a_stopped_server_answers_nothing(self):
        with static_server.serve(self.folder) as (address, _):
            pass
        with self.assertRaises(urllib.error.URLError):
            urllib.request.urlopen(address + "page.html", timeout=2)


class OnePlaceForEachPiece(unittest.TestCase):
    """The tests, the benchmarks and the scripts find the package on the path that is set for
    them, and start X servers, end process trees and serve files only through it."""

    # What only the package does, and the files beside it that may name it.
    ONLY_IN_THE_PACKAGE = [
        (r"\bsys\.path\b", "changes its module path"),
        (r'"Xvfb"', "starts an X server"),
        (r"\bos\.killpg\b|\bprocess_group\b", "ends a process group"),
        (r"\bhttp\.server\b|\bsocketserver\b", "serves files"),
    ]

    def python_files(self):
        for top in ("tests", "bench", "scripts"):
            for folder, _, names in os.walk(os.path.join(ROOT, top)):
                if os.path.commonpath([folder, SUPPORT]) == SUPPORT:
                    continue
                for name in names:
                    if name.endswith(".py") and name != os.path.basename(__file__):
                        yield os.path.join(folder, name)

    def test_no_script_does_what_the_package_does(self):
        for path in self.python_files():
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for pattern, what in self.ONLY_IN_THE_PACKAGE:
                with self.subTest(os.path.relpath(path, ROOT), what=what):
                    self.assertIsNone(re.search(pattern, text),
                                      f"{os.path.relpath(path, ROOT)} {what}")

    def test_the_engines_test_imports_nothing_that_reads_the_facts(self):
        # It runs by hand without a build: importing it must not need the build's facts.
        env = {**os.environ, "PYTHONPATH": os.path.join(ROOT, "tests")}
        env.pop(facts.VARIABLE, None)
        result = subprocess.run(
            [sys.executable, "-c", "import runpy, sys; sys.argv = ['engines_test.py', '--help'];"
             f"runpy.run_path({os.path.join(ROOT, 'tests', 'web', 'engines_test.py')!r},"
             " run_name='__main__')"],
            env=env, capture_output=True, text=True, timeout=60, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)

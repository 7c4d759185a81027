#!/usr/bin/env python3
"""The layers of the sources: the front ends (src/qt, src/web) see the game through the running
game by the parts it shows (its read-outs, its speed bar, its client area, ...), never through the
window Form1 and its controls' own names; and the core, which links no GUI module, speaks of front
ends, not of one of them.

    layering_test.py [CASE]

Reads the sources, and needs no build.
"""

import pathlib
import re
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
HOSTS = [SRC / "qt", SRC / "web"]
CORE = [SRC / name for name in ("state", "controls", "board", "window", "running", "facts")]
CONTROLS = SRC / "window" / "form1_controls.h"

# A comment, or a string or character literal, which the code scanned for names leaves out: the
# widgets of a front end keep the controls' names as their own (an object name, an element's id).
COMMENT_OR_LITERAL = re.compile(
    r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def cpp_files(folders):
    return sorted(path for folder in folders for path in folder.rglob("*")
                  if path.suffix in (".cpp", ".h"))


def code_of(path):
    """The file's code without its comments and literals; line breaks are kept, for the lines."""
    return COMMENT_OR_LITERAL.sub(lambda m: "\n" * m.group().count("\n") + " ",
                                  path.read_text(encoding="utf-8"))


def control_names():
    """The names of the window's controls, as Form1Controls declares them: each member of a
    control type, or an array of them (not the caption, the colour and the drawing order's ends)."""
    text = CONTROLS.read_text(encoding="utf-8")
    body = re.search(r"struct Form1Controls \{(.*?)\n\};", text, re.DOTALL).group(1)
    body = COMMENT_OR_LITERAL.sub(" ", body)
    names = re.findall(r"ctl::(?:ControlArray<\s*ctl::\w+\s*>|(?!Color\b)\w+)\s+(\w+)\s*;", body)
    return names


def offending_lines(path, pattern):
    code = code_of(path)
    return [f"{path.relative_to(ROOT)}:{number}: {line.strip()}"
            for number, line in enumerate(code.split("\n"), start=1) if pattern.search(line)]


class HostsSeeTheGame(unittest.TestCase):
    def test_the_controls_names_are_read(self):
        # The check below is only as good as the names it looks for.
        names = control_names()
        for name in ("Frame", "Label", "lblHjälp", "lblSiffra", "Shape1", "Line6", "shpPil",
                     "Line1", "Line2", "HScroll1", "Timer1", "mnuNytt", "mnuNivå", "mnuHur"):
            self.assertIn(name, names)
        self.assertNotIn("caption", names)
        self.assertNotIn("backColor", names)

    def test_no_front_end_reaches_the_window(self):
        # The window itself: its header, its classes, the running game's view of it.
        window = re.compile(r'#include\s+"window/form1(_controls)?\.h"|\bForm1(Controls)?\b'
                            r"|\bForm\s*\(\s*\)")
        # A control by its name: a member of the window, or a menu's function that takes it.
        names = "|".join(map(re.escape, control_names()))
        control = re.compile(rf"(\.|->)\s*({names})\b|(\.|->)\s*(title|item)\s*\(")
        found = []
        for path in cpp_files(HOSTS):
            found += offending_lines(path, window)
            found += offending_lines(path, control)
        self.assertEqual(found, [], "a front end names the window's inside")


class CoreSpeaksOfFrontEnds(unittest.TestCase):
    def test_the_core_names_no_front_end(self):
        found = [f"{path.relative_to(ROOT)}:{number}: {line.strip()}"
                 for path in cpp_files(CORE)
                 for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"),
                                               start=1)
                 if re.search(r"\bQt\b", line)]
        self.assertEqual(found, [], "the core speaks of one front end by its name")


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The game's web page as a screen reader meets it, in a headless Chromium: what Chromium's
accessibility tree holds (DevTools' Accessibility.getFullAXTree) after real input, with the same
arguments as page_test.py:

    accessibility_test.py --page build-web/page --probe build/tests/web/probe/core_probe

The menu bar follows the ARIA menu bar pattern, its highlighted item the focused one, also with
forced colours; every throw is heard, two in one display frame as well; the board is an
application a reader passes its keys to; the speed bar is named and tells its value in words.
"""

import page_test as page
from support.devtools import DevTools
from support.facts import aim_limit
from support.player import Player
from page_test import (
    GAME_301, MENU_301, MENU_HELP, MENU_LEVEL, Evaluations, PageTest, shown)

BOARD_NAME = "Darttavlan"
BOARD_DESCRIPTION = "Piltangenterna styr siktlinjerna, mellanslag kastar en pil."
SPEED_BAR_NAME = "SpelNivå"
TITLES = ("Meny", "Inställningar", "Hjälp")
# The menu items that show or hide something, as check boxes.
TOGGLES = (MENU_LEVEL, MENU_HELP)
THROWS = 20
# A visit of three darts off the board in a 301, as the side panel tells them; the click after the
# third collects the darts and is heard as nothing.
VISIT = ("Utfall 0, Kvar 301", "Utfall 0, Kvar 301", "Utfall 0, Kvar 301, Hämta pilarna")
POINTS_301 = 301
# How late a pair of clicks may reach the game after the test saw the crosshair, in ms: the pair
# is thrown only while the crosshair's path for that long lies off the board.
LONGEST_LAG_MS = 1000
# How far the pointer goes down and right of where the pair is clicked and back, which steers the
# lines up and to the left, into the corner off the board where they turn round.
STEER = 10
# The mouse buttons other than the left, as DevTools names them.
OTHER_BUTTONS = ("right", "middle")


def value(holder, key):
    """The plain value of an accessibility node's field ("role", "name", ...), or None."""
    entry = holder.get(key)
    return entry.get("value") if entry else None


class Node:
    """A node of Chromium's accessibility tree."""

    def __init__(self, tree, raw):
        self.tree = tree
        self.raw = raw
        self.role = value(raw, "role")
        self.name = value(raw, "name")
        self.description = value(raw, "description")
        self.properties = {p["name"]: p["value"].get("value") for p in raw.get("properties", [])}
        self.dom_node = raw.get("backendDOMNodeId")

    def children(self):
        return [self.tree.nodes[i] for i in self.raw.get("childIds", []) if i in self.tree.nodes]

    def descendants(self):
        for child in self.children():
            yield child
            yield from child.descendants()

    def __repr__(self):
        return f"{self.role} {self.name!r} {self.properties}"


class Tree:
    """Chromium's accessibility tree of the page as it is now, its ignored nodes left out of the
    search but not out of the walk."""

    def __init__(self, driver):
        raw = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        self.nodes = {}
        for node in raw:
            self.nodes[node["nodeId"]] = Node(self, node)
        self.shown = [n for n in self.nodes.values() if not n.raw.get("ignored")]

    def find(self, role, name=None):
        return [n for n in self.shown if n.role == role and (name is None or n.name == name)]

    def one(self, role, name=None):
        found = self.find(role, name)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} nodes {role} {name!r} in the tree: {found}")
        return found[0]

    def focused(self):
        """The node that has the focus, as a screen reader is told of it."""
        found = [n for n in self.shown if n.properties.get("focused") and n.role != "RootWebArea"]
        return found[0] if len(found) == 1 else found

    def of_element(self, driver, element_id):
        """The node of the page's element with that id."""
        document = driver.execute_cdp_cmd("DOM.getDocument", {"depth": 0})
        node = driver.execute_cdp_cmd("DOM.querySelector", {
            "nodeId": document["root"]["nodeId"], "selector": f"#{element_id}"})
        described = driver.execute_cdp_cmd("DOM.describeNode", {"nodeId": node["nodeId"]})
        backend = described["node"]["backendNodeId"]
        return next(n for n in self.nodes.values() if n.dom_node == backend)


class ToAScreenReader(PageTest):
    def setUp(self):
        super().setUp()
        self.driver.execute_cdp_cmd("Accessibility.enable", {})
        self.driver.execute_cdp_cmd("DOM.enable", {})
        # The core's evaluation of every aim point and its runs of the crosshair, asked once.
        self.evaluations = Evaluations(page.ARGS.probe)
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setEmulatedMedia",
                        {"features": [{"name": "forced-colors", "value": "none"}]})

    def tree(self):
        self.next_frame()
        return Tree(self.driver)

    def focused(self):
        return self.driver.execute_script("return document.activeElement.id")

    def test_the_board_is_an_application_named_with_its_keys_told_that_has_the_keyboard(self):
        tree = self.tree()
        board = tree.of_element(self.driver, "board")
        self.assertEqual((board.role, board.name, board.description),
                         ("application", BOARD_NAME, BOARD_DESCRIPTION))
        self.assertIs(tree.focused(), board)

    def test_the_menu_bar_tells_its_menus_and_the_focused_item_with_forced_colours_on_and_off(self):
        for forced in ("none", "active"):
            with self.subTest(forced_colors=forced):
                self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "forced-colors", "value": forced}]})
                self.assertEqual(self.driver.execute_script(
                    "return matchMedia('(forced-colors: active)').matches"), forced == "active")
                tree = self.tree()
                bar = tree.one("menubar")
                titles = [n for n in bar.children() if n.role == "menuitem"]
                self.assertEqual([(t.name, t.properties.get("hasPopup"),
                                   t.properties.get("expanded")) for t in titles],
                                 [(t, "menu", False) for t in TITLES])

                # Alt+M opens Meny on its first item, and ArrowDown goes on to the next.
                self.player.key("m", alt=True)
                self.player.key("ArrowDown")
                tree = self.tree()
                focused = tree.focused()
                self.assertEqual((focused.role, focused.name), ("menuitem", MENU_301[1]),
                                 "the highlighted item has the focus")
                self.assertEqual(self.focused(), "menu-0-1")
                self.assertEqual([t.properties.get("expanded")
                                  for t in tree.find("menuitem") if t.name in TITLES],
                                 [True, False, False])
                menu = tree.one("menu")
                self.assertEqual(menu.name, "Meny")
                self.assertEqual([(n.role, n.name) for n in menu.children()
                                  if n.role != "separator"],
                                 [("menuitem", 'Kör "klockan"'), ("menuitem", "Kör 301-an"),
                                  ("menuitem", "Kör 501-an"), ("menuitem", "Avsluta")])
                # The highlight is seen: its colours differ from the menu's and from each other.
                colours = self.driver.execute_script("""
                    const row = document.activeElement, popup = row.parentElement;
                    const style = (e) => getComputedStyle(e);
                    return [style(row).backgroundColor, style(row).color,
                            style(popup).backgroundColor,
                            style(popup.querySelector('.menu-item:not(.active)')).color];""")
                highlight, text, menu_background, menu_text = colours
                self.assertNotEqual(highlight, menu_background, f"the highlight: {colours}")
                self.assertNotEqual(highlight, text, f"the highlight's text: {colours}")
                self.assertNotEqual(text, menu_text, f"the highlight's text: {colours}")

                # Escape closes it and gives the keyboard back to the board.
                self.player.key("Escape")
                tree = self.tree()
                self.assertEqual(tree.focused().name, BOARD_NAME)
                self.assertEqual([t.properties.get("expanded")
                                  for t in tree.find("menuitem") if t.name in TITLES],
                                 [False, False, False])

    def test_the_items_that_show_or_hide_something_are_check_boxes_that_tell_their_state(self):
        for title, item in TOGGLES:
            with self.subTest(item=item):
                for checked in (False, True, False):
                    self.player.key(title[0].lower(), alt=True)
                    tree = self.tree()
                    box = tree.one("menuitemcheckbox", item)
                    self.assertEqual(box.properties.get("checked"), str(checked).lower())
                    self.assertIs(tree.focused(), box)
                    self.player.key("Enter")
                    self.assertEqual(self.tree().focused().name, BOARD_NAME)
        # Only these two.
        for title in TITLES:
            self.player.key(title[0].lower(), alt=True)
            self.assertEqual([n.name for n in self.tree().find("menuitemcheckbox")],
                             [item for menu, item in TOGGLES if menu == title])
            self.player.key("Escape")

    def test_a_right_or_middle_click_on_a_menu_title_opens_nothing(self):
        self.driver.execute_script(
            "window.browserMenus = 0;"
            "addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) browserMenus++ });")
        for title in TITLES:
            x, y = self.player.title(title)
            for button in OTHER_BUTTONS:
                with self.subTest(title=title, button=button):
                    self.player.click_at((x, y), button)
                    tree = self.tree()
                    self.assertEqual([t.properties.get("expanded")
                                      for t in tree.find("menuitem") if t.name in TITLES],
                                     [False, False, False])
                    self.assertEqual(tree.find("menu"), [])
                    self.assertFalse(shown(self.driver, "#menubar .menu-title.open"))
                    self.assertEqual(self.focused(), "board")
            # The left button still opens it, and closes it again.
            self.player.click_at((x, y))
            self.assertTrue(self.tree().one("menuitem", title).properties.get("expanded"))
            self.player.click_at((x, y))
            self.assertFalse(self.tree().one("menuitem", title).properties.get("expanded"))
        self.assertEqual(self.driver.execute_script("return browserMenus"), 0,
                         "the browser's own menu on the menu bar")

    def test_twenty_throws_in_pairs_within_one_frame_are_heard_twenty_times(self):
        self.player.choose(*MENU_301)
        self.wait(lambda: shown(self.driver, "#frame-1"), message="Kvar")
        region = "announcer"
        devtools = DevTools(self.driver)
        self.addCleanup(devtools.close)
        # Its events are sent without waiting for each.
        quick = Player(self.driver, send=devtools.post)
        point = quick.page_point(150, 150)
        heard, seen = [], set()
        throws = 0
        while throws < THROWS:
            self.keep_the_crosshair_off_the_board(quick, point)
            # The pair's throws: a click with three darts on the board collects them.
            darts = self.state()["dartsOnBoard"]
            expected = throws + (1 if darts >= len(VISIT) - 1 else 2)
            # Two clicks as fast as DevTools sends them, which one display frame shows.
            quick.double_click_at(point)
            devtools.flush()
            self.wait(lambda: int(self.throw_count() or 0) == expected,
                      message=f"the pair thrown: {expected} throws, after {throws} with {darts} "
                      "darts on the board")
            # The lines the live region took that a reader has not yet been told of.
            self.next_frame()
            lines = [n for n in Tree(self.driver).of_element(self.driver, region).descendants()
                     if n.role == "StaticText"]
            for line in lines:
                if line.dom_node not in seen:
                    seen.add(line.dom_node)
                    heard.append(line.name)
            throws = int(self.throw_count())
        self.assertEqual(throws, THROWS)
        self.assertEqual(heard, [VISIT[i % 3] for i in range(THROWS)],
                         f"{len(heard)} heard of {THROWS} throws")

    def keep_the_crosshair_off_the_board(self, quick, point):
        """Steers the lines into the board's top left corner, where they turn round, until the
        crosshair's path ahead, as the core runs it, stays off the board for as long as a pair of
        clicks may take to reach the game: every dart then misses as VISIT tells it, however slow
        the machine is."""
        up_left = (-1, -1)

        def clear():
            state = self.state()
            if (state["stepX"], state["stepY"]) != up_left:
                quick.move_to((point[0] + STEER, point[1] + STEER))
                quick.move_to(point)
                return False
            ticks = -(-LONGEST_LAG_MS // state["interval"])
            run = self.evaluations.path(state["aimX"], state["aimY"], *up_left, ticks)
            return all(self.evaluations.at(GAME_301, POINTS_301, x, y)["score"] == 0
                       for x, y in run)
        self.wait(clear, timeout=30, message="the crosshair's path ahead off the board")

    def test_the_speed_bar_is_named_after_its_menu_item_and_tells_its_value_in_words(self):
        self.player.choose(*MENU_LEVEL)
        self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")

        # The tree's name and number, and the words for the number: DevTools' "valuetext" is a
        # control's own value in text, empty for an ARIA widget whatever its aria-valuetext, so
        # the words are read from the element the tree's node is made of.
        def bar():
            node = self.tree().one("scrollbar")
            words = self.driver.execute_script(
                "return document.getElementById('HScroll1').getAttribute('aria-valuetext')")
            self.assertEqual((node.role, node.properties.get("valuemin"),
                              node.properties.get("valuemax")), ("scrollbar", 1, 50))
            self.assertEqual(words.split(" ")[0], str(value(node.raw, "value")))
            return node.name, words

        self.assertEqual(bar(), (SPEED_BAR_NAME, "25 millisekunder per pixel"))
        self.driver.execute_script("document.getElementById('HScroll1').focus()")
        # Right is faster: a millisecond less each pixel.
        self.player.key("ArrowRight")
        self.wait(lambda: bar()[1] == "24 millisekunder per pixel", message="24 ms")
        self.player.key("End")
        self.wait(lambda: bar()[1] == "1 millisekund per pixel", message="1 ms")
        self.player.key("Home")
        self.wait(lambda: bar()[1] == "50 millisekunder per pixel", message="50 ms")
        self.assertEqual(bar(), (SPEED_BAR_NAME, "50 millisekunder per pixel"))

    def test_hiding_the_speed_bar_that_has_the_keyboard_gives_the_keyboard_to_the_board(self):
        for how in ("keys", "mouse"):
            with self.subTest(how=how):
                self.player.choose(*MENU_LEVEL)
                self.wait(lambda: shown(self.driver, "#HScroll1"), message="the speed bar")
                self.player.key("Tab")
                self.wait(lambda: self.focused() == "HScroll1", message="the bar's focus")
                self.assertEqual(self.tree().focused().name, SPEED_BAR_NAME)
                if how == "keys":
                    self.player.key("i", alt=True)
                    self.player.key("s")
                else:
                    self.player.choose(*MENU_LEVEL)
                self.wait(lambda: not shown(self.driver, "#HScroll1"), message="the bar hidden")
                tree = self.tree()
                self.assertEqual(self.focused(), "board")
                self.assertEqual(tree.focused().name, BOARD_NAME)
                # And the arrows steer again: the line across turned round while it runs in the
                # middle third of its travel, where no limit turns it round before the test sees
                # whether the key did.
                limit = aim_limit()
                self.wait(lambda: self.state()["stepX"] != 0 and
                          limit / 3 <= self.state()["aimX"] <= 2 * limit / 3,
                          timeout=30, message="the line across in the middle of its travel")
                steps = self.state()["stepX"]
                self.player.key("ArrowLeft" if steps > 0 else "ArrowRight")
                self.wait(lambda s=steps: self.state()["stepX"] == -s, message="the steering")


if __name__ == "__main__":
    page.main()

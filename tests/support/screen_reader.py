"""The game's window as a screen reader meets it over AT-SPI (pyatspi): its frames and their
read-outs, its menus, its message boxes and the events it sends, for the desktop's tests.
"""

import time

from support.facts import side_panel_captions
from support.x11 import BOX_TITLE, TITLE, wait_for


class Heard(tuple):
    """One AT-SPI event: its type, and the role and name of its source as it came."""

    def __new__(cls, kind, role, name, detail):
        return super().__new__(cls, (kind, role, name, detail))

    kind = property(lambda self: self[0])
    role = property(lambda self: self[1])
    name = property(lambda self: self[2])
    detail = property(lambda self: self[3])

    def appeared(self, role):
        """Whether this is an object of the role becoming shown."""
        return self.kind == "object:state-changed:showing" and self.role == role and self.detail


class ScreenReader:
    """The game's window as AT-SPI presents it: frames (panels) holding their labels."""

    def __init__(self, game):
        import pyatspi  # only the scripts that read the panel need it

        self._pyatspi = pyatspi
        self.game = game
        self.app = wait_for(self._find_application, "the game on the accessibility bus")
        self.window = wait_for(lambda: self._child(self.app, "frame", TITLE),
                               "the game's window on the accessibility bus")

    def _find_application(self):
        desktop = self._pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.game.process.pid:
                return app
        return None

    @staticmethod
    def _children(node):
        node.clearCache()
        return [node.getChildAtIndex(i) for i in range(node.childCount)]

    def _child(self, node, role, name):
        for child in self._children(node):
            if child.getRoleName() == role and child.name == name:
                return child
        return None

    def _descendants(self, node):
        for child in self._children(node):
            yield child
            yield from self._descendants(child)

    def _showing(self, node):
        return node.getState().contains(self._pyatspi.STATE_SHOWING)

    def active(self):
        """Whether the game's window is the active one, which takes the keys and their
        shortcuts."""
        return self.window.getState().contains(self._pyatspi.STATE_ACTIVE)

    def frame(self, caption):
        """A frame of the side panel by its caption: (shown, text of its read-out).

        Qt names a label that has no text after the frame that holds it, as a screen reader
        would announce it; such a read-out is reported as the empty text.
        """
        for node in self._descendants(self.window):
            if node.getRoleName() == "panel" and node.name == caption:
                labels = [c for c in self._children(node) if c.getRoleName() == "label"]
                text = labels[0].name if labels else None
                return self._showing(node), "" if text == caption else text
        raise AssertionError(f'no frame "{caption}" on the accessibility bus')

    def panel(self):
        """Every frame of the side panel: caption -> its read-out's text if shown, else None.

        The frames are found once and asked afresh at each read, as a screen reader keeps the
        objects it has met: a walk of the whole window takes some hundred calls over the bus, a
        tenth of a second on a busy machine, which the keyboard tests pay several times a dart.
        A frame that no longer answers to its caption is looked for again."""
        captions = side_panel_captions()
        for _ in range(2):
            if getattr(self, "_frames", None) is None:
                self._frames = {node.name: node for node in self._descendants(self.window)
                                if node.getRoleName() == "panel" and node.name in captions}
            try:
                result = {}
                for caption, node in self._frames.items():
                    labels = [c for c in self._children(node) if c.getRoleName() == "label"]
                    if node.name != caption:
                        raise LookupError(caption)
                    text = labels[0].name if labels else None
                    result[caption] = ("" if text == caption else text) if self._showing(node) \
                        else None
            except Exception:  # a frame gone or renamed since it was found
                self._frames = None
                continue
            missing = [caption for caption in captions if caption not in result]
            if not missing:
                return result
            self._frames = None
        raise AssertionError(f"no frame {missing} on the accessibility bus")

    def throw_as_told(self):
        """What the side panel shows of a throw, as the game tells it: each shown frame's caption
        and text, "Utfall" first, then "Kvar" or "Träffa", then the status text; a read-out that
        shows nothing is left out."""
        panel = self.panel()
        parts = [f"{caption} {panel[caption]}"
                 for caption in ("Utfall", "Kvar", "Träffa") if panel[caption]]
        if panel["Status"]:
            parts.append(panel["Status"])
        return ", ".join(parts)

    def menu_item(self, *path):
        """Clicks through the menu bar by captions (without the access-key marks)."""
        node = self.window
        for name in path:
            item = wait_for(lambda n=node, nm=name: self._showing_item(n, nm),
                            f'the menu item "{name}" on the screen')
            extents = item.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)
            self.game.click_on_screen(extents.x + extents.width // 2,
                                      extents.y + extents.height // 2)
            node = item

    def _showing_item(self, node, name):
        for child in self._descendants(node):
            if (child.getRoleName() == "menu item" and child.name == name
                    and self._showing(child)):
                return child
        return None

    def read_out_centre(self, caption):
        """The screen point at the middle of the read-out inside the shown frame."""
        for node in self._descendants(self.window):
            if node.getRoleName() == "panel" and node.name == caption and self._showing(node):
                for label in self._children(node):
                    if label.getRoleName() == "label":
                        extents = label.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)
                        return extents.x + extents.width // 2, extents.y + extents.height // 2
        raise AssertionError(f'no shown frame "{caption}" with a read-out')

    # --- What a screen reader hears ---

    def listen(self, *event_types):
        """Keeps the AT-SPI events of these types (e.g. "object:state-changed:showing") from now
        on, for `heard` to return."""
        if not hasattr(self, "_heard"):
            self._heard = []
            self._listener = self._keep_event
        for event_type in event_types:
            self._pyatspi.Registry.registerEventListener(self._listener, event_type)

    def _keep_event(self, event):
        try:
            source = event.source
            self._heard.append(Heard(event.type, source.getRoleName(), source.name,
                                     event.detail1))
        except Exception as error:  # an object gone before it was read
            self._heard.append(Heard(event.type, None, repr(error), event.detail1))

    def heard(self, seconds=0.0):
        """The events kept since the last call, after letting them arrive for `seconds`."""
        from gi.repository import GLib

        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                break
            time.sleep(0.01)
        heard, self._heard = self._heard, []
        return heard

    def hear(self, what, condition, timeout=5.0):
        """Waits for an event that meets the condition; returns it and everything heard with it."""
        heard = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            heard += self.heard(0.05)
            if any(condition(event) for event in heard):
                return heard
        raise AssertionError(f"waited {timeout} s to hear {what}; heard {heard}")

    def message_box(self):
        """The open message box: (title, lines of its text, captions of its buttons), or None."""
        for child in self._children(self.app):
            if child.name == BOX_TITLE and self._showing(child):
                texts = [n.name for n in self._descendants(child)
                         if n.getRoleName() == "label" and n.name and self._showing(n)]
                buttons = [n.name for n in self._descendants(child)
                           if n.getRoleName() == "push button" and self._showing(n)]
                lines = [line for text in texts for line in text.splitlines()]
                return child.name, lines, buttons
        return None

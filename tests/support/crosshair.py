"""What a screenshot of the game's client area shows of its inverted drawing: the aiming lines'
crossing and the dart markers (`Crosshair`), and the ring that a client point lies in as a dart
there scores (`ring_at`), for the desktop's tests and the screenshots.

Positions are pixels of the client area. Only the Python standard library is used.
"""

import re

from support.facts import aim_limit, board_centre, client_size, ring_bands

BOARD_CENTRE = board_centre()
# The travel limits of the aiming lines: the aim point never leaves 0..AIM_LIMIT on either axis.
AIM_LIMIT = aim_limit()
CLIENT_WIDTH, CLIENT_HEIGHT = client_size()


def inverted(colour):
    return tuple(255 - c for c in colour)


# A byte of a pixel mapped to its inverse, and any byte but 0 to 1.
_INVERT = bytes(255 - v for v in range(256))
_NONZERO = bytes([0] + [1] * 255)


class Crosshair:
    """What the inverted drawing shows on a client image, compared with the bare board.

    The aiming lines and the dart markers invert the pixels beneath them, so wherever the image
    shows the exact inverse of the bare board, one (or three) of them lies there; where two of
    them overlap, the board shows through again. (No 8-bit colour is its own inverse.)

    The pixels are compared a row at a time as whole numbers, so that a look costs the test a
    small part of the time the lines take to cross a ring of the board.
    """

    def __init__(self, bare, image):
        width = AIM_LIMIT + 4
        # One byte per pixel of the left part of the client area: 0 where it is inverted.
        mismatch = []
        for y in range(CLIENT_HEIGHT):
            start = 3 * y * bare.width
            inverse = bare.pixels[start:start + 3 * width].translate(_INVERT)
            shown = image.pixels[start:start + 3 * width]
            differs = (int.from_bytes(inverse, "big") ^ int.from_bytes(shown, "big")).to_bytes(
                3 * width, "big").translate(_NONZERO)
            channels = [int.from_bytes(differs[c::3], "big") for c in range(3)]
            mismatch.append((channels[0] | channels[1] | channels[2]).to_bytes(width, "big"))
        self.inverted = {(x, y) for y, row in enumerate(mismatch)
                         for x in (m.start() for m in re.finditer(b"\x00", row))}
        rows = [row[:AIM_LIMIT].count(0) for row in mismatch]
        columns = b"".join(mismatch)
        counts = [columns[x::width].count(0) for x in range(AIM_LIMIT + 1)]
        self.line_y = self._line(rows, AIM_LIMIT)
        self.line_x = self._line(counts, CLIENT_HEIGHT)

    @staticmethod
    def _line(covered, length):
        """The row (or column) that is inverted along most of its length, if any."""
        best = max(range(len(covered)), key=lambda at: (covered[at], -at))
        return best if covered[best] > 0.8 * length else None

    @property
    def aim(self):
        """The crossing of the two lines, or None when they are not both seen."""
        if self.line_x is None or self.line_y is None:
            return None
        return self.line_x, self.line_y

    def markers(self):
        """The centres of the inverted 8-pixel discs off the two lines, from left to right."""
        spots = {(x, y) for (x, y) in self.inverted if x != self.line_x and y != self.line_y}
        clusters = []
        for spot in sorted(spots):
            near = [c for c in clusters
                    if any(abs(spot[0] - x) <= 2 and abs(spot[1] - y) <= 2 for x, y in c)]
            merged = {spot}.union(*near)
            clusters = [c for c in clusters if c not in near] + [merged]
        centres = []
        for cluster in clusters:
            if len(cluster) < 12:  # stray pixels, not a marker
                continue
            xs = [x for x, _ in cluster]
            ys = [y for _, y in cluster]
            centres.append(((min(xs) + max(xs) + 1) / 2, (min(ys) + max(ys) + 1) / 2))
        return sorted(centres)


def _seen_bands():
    """The board's bands as a marker tells them apart: the two bulls are one "bull", and the last
    band reaches far beyond the screen."""
    bands = []
    for low, high, ring in ring_bands():
        ring = "bull" if ring == "outerBull" else ring
        high = 1000 if high is None else high
        if bands and bands[-1][2] == ring:
            bands[-1] = (bands[-1][0], high, ring)
        else:
            bands.append((low, high, ring))
    return bands


_SEEN_BANDS = _seen_bands()


def ring_radius(name):
    """The middle of the outermost band of the ring `name` ("single", "double"), in pixels from
    the board centre: where a dart aimed on that ring lands in it, whichever way it is off."""
    low, high = [(low, high) for low, high, ring in ring_bands() if ring == name][-1]
    return (low + high) / 2


def ring_at(point):
    """What a dart at this client point hits, by its distance from the board centre.

    Returns "miss", "double", "triple", "single" or "bull" (either bull), or None within two
    pixels of a ring's edge, where a test should not guess.
    """
    dx, dy = point[0] - BOARD_CENTRE[0], point[1] - BOARD_CENTRE[1]
    distance = (dx * dx + dy * dy) ** 0.5
    for low, high, ring in _SEEN_BANDS:
        if low + 2 <= distance <= high - 2 or (low == 0 and distance <= high - 2):
            return ring
    return None

#!/usr/bin/env python3
"""Draws Krokvall's icon: a dartboard seen from the front.

The drawing is a function of the image size, so the 32 x 32 window icon and the
larger desktop icons come from the same code. Every size uses the same five
colours and a one-bit transparency mask, and no smoothing, so each pixel is one
of the palette entries below.

    python3 assets/make_icon.py                      # writes assets/krokvall.xpm (32 x 32)
    python3 assets/make_icon.py --check              # fails if assets/krokvall.xpm is stale
    python3 assets/make_icon.py --size 256 -o krokvall-256.png

The output format follows the file name: .xpm or .png (8 bits per pixel, indexed).
Only the Python standard library is used.
"""

import argparse
import math
import pathlib
import sys
import zlib

# Palette index -> (XPM character, RGB or None for transparent).
TRANSPARENT, BLACK, RED, GREEN, YELLOW, DARK_RED = range(6)
PALETTE = [
    (" ", None),
    ("k", (0, 0, 0)),
    ("r", (255, 0, 0)),
    ("g", (0, 178, 0)),
    ("y", (255, 255, 0)),
    ("d", (82, 0, 0)),
]

SEGMENTS = 20

# Radii as fractions of the image size. At 32 pixels: disc 16, outer ring from
# 11.5 outwards, bull 3.
DISC_RADIUS = 0.5
FIELD_RADIUS = 11.5 / 32
BULL_RADIUS = 3 / 32

# Sub-samples per pixel along each axis; a pixel takes the colour that covers
# most of it, so the sector edges are as straight as the pixel grid allows.
SUBSAMPLES = 7

DEFAULT_XPM = pathlib.Path(__file__).resolve().parent / "krokvall.xpm"


def board_colour(x, y, size):
    """Colour of the board at the point (x, y), in pixels from the top left corner."""
    dx = x - size / 2
    dy = y - size / 2
    r = math.hypot(dx, dy)
    if r > DISC_RADIUS * size:
        return TRANSPARENT
    if r <= BULL_RADIUS * size:
        return RED
    # A segment is centred straight up, like the 20 of a real board, so the
    # colours are mirrored about both axes. The angle is taken in one quadrant,
    # degrees away from the vertical axis, so that a point exactly on a segment
    # edge (the diagonals are edges) gets the same colour in all four quadrants.
    degrees = math.degrees(math.atan2(abs(dx), abs(dy)))
    width = 360 / SEGMENTS
    even = int((degrees + width / 2) // width) % 2 == 0
    if r > FIELD_RADIUS * size:
        return RED if even else GREEN
    return DARK_RED if even else YELLOW


def outline_width(size):
    """Width of the black outline in whole pixels: 1 at 32, growing with the size."""
    return max(1, round(size / 32))


# How far a pixel must lie from an edge of the drawing, in pixels or degrees, for all its
# sub-samples to take one colour without sampling them: far more than the rounding of a sample's
# place, far less than a sample's spacing.
EDGE_MARGIN = 1e-6


def bands(size):
    """The radii where the colour changes, in pixels, inner first."""
    return (BULL_RADIUS * size, FIELD_RADIUS * size, DISC_RADIUS * size)


def whole_pixel_colour(col, row, size):
    """The one colour every sub-sample of the pixel takes, or None when an edge of the drawing may
    cross the pixel and its sub-samples must be counted.

    A pixel lies in one colour when it lies within one band of radii and, outside the bull, within
    one segment. Segment edges are rays from the centre, so a pixel that keeps to one quadrant
    spans the angles between its corners."""
    centre = size / 2
    x0, x1 = col - centre, col + 1 - centre
    y0, y1 = row - centre, row + 1 - centre
    nearest = math.hypot(min(max(0, x0), x1), min(max(0, y0), y1))
    farthest = math.hypot(max(abs(x0), abs(x1)), max(abs(y0), abs(y1)))
    bull, field, disc = bands(size)
    if nearest > disc + EDGE_MARGIN:
        return TRANSPARENT
    if farthest < bull - EDGE_MARGIN:
        return RED
    outer = nearest > field + EDGE_MARGIN and farthest < disc - EDGE_MARGIN
    inner = nearest > bull + EDGE_MARGIN and farthest < field - EDGE_MARGIN
    if not (outer or inner) or x0 < 0 < x1 or y0 < 0 < y1:
        return None
    width = 360 / SEGMENTS
    corners = [math.degrees(math.atan2(abs(x), abs(y))) for x in (x0, x1) for y in (y0, y1)]
    segments = {(degrees + width / 2 + sign * EDGE_MARGIN) // width
                for degrees in corners for sign in (-1, 1)}
    if len(segments) != 1:
        return None
    even = segments.pop() % 2 == 0
    if outer:
        return RED if even else GREEN
    return DARK_RED if even else YELLOW


def sampled_pixel_colour(col, row, size):
    """The colour that covers most of the pixel, by its sub-samples."""
    counts = [0] * len(PALETTE)
    for sy in range(SUBSAMPLES):
        for sx in range(SUBSAMPLES):
            x = col + (sx + 0.5) / SUBSAMPLES
            y = row + (sy + 0.5) / SUBSAMPLES
            counts[board_colour(x, y, size)] += 1
    inside = SUBSAMPLES * SUBSAMPLES - counts[TRANSPARENT]
    if inside * 2 < SUBSAMPLES * SUBSAMPLES:
        return TRANSPARENT
    # A tie goes to the colour at the pixel's centre, which keeps the drawing as symmetric as
    # the board.
    centre = board_colour(col + 0.5, row + 0.5, size)
    return max(range(1, len(PALETTE)), key=lambda c: (counts[c], c == centre, -c))


def draw(size):
    """The icon as rows of palette indices, size x size."""
    pixels = []
    for row in range(size):
        line = []
        for col in range(size):
            colour = whole_pixel_colour(col, row, size)
            line.append(sampled_pixel_colour(col, row, size) if colour is None else colour)
        pixels.append(line)
    return add_outline(pixels, outline_width(size))


def add_outline(pixels, width):
    """Paints black every disc pixel that lies within `width` pixels of a transparent one.

    Taking the outline from the mask itself, rather than from a second circle,
    gives a closed line exactly `width` pixels thick with no gaps or doubled pixels.

    Each row's transparent pixels are the bits of a number, with `width` transparent pixels of
    margin on either side for the outside of the image; a row widened by k pixels each way is that
    number shifted and or-ed, and a pixel is near a transparent one when a row dy away, widened by
    as many pixels as the circle reaches along that row, has its bit set.
    """
    size = len(pixels)
    margin = (1 << width) - 1
    outside = (1 << (size + 2 * width)) - 1

    def transparent_bits(line):
        bits = sum(1 << col for col, colour in enumerate(line) if colour == TRANSPARENT)
        return margin | (bits << width) | (margin << (size + width))

    rows = [transparent_bits(line) for line in pixels]
    reach = [math.isqrt(width * width - dy * dy) for dy in range(width + 1)]
    widened = []
    for bits in rows:
        by_reach = [bits]
        for k in range(1, width + 1):
            by_reach.append(by_reach[-1] | (bits << k) | (bits >> k))
        widened.append(by_reach)

    result = [line[:] for line in pixels]
    for row in range(size):
        near = 0
        for dy in range(-width, width + 1):
            other = row + dy
            if not 0 <= other < size:
                near = outside
                break
            near |= widened[other][reach[abs(dy)]]
        for col in range(size):
            if pixels[row][col] != TRANSPARENT and near >> (col + width) & 1:
                result[row][col] = BLACK
    return result


def to_xpm(pixels, name="krokvall"):
    size = len(pixels)
    lines = ["/* XPM */", f"static const char *const {name}[] = {{"]
    lines.append(f'"{size} {size} {len(PALETTE)} 1",')
    for char, rgb in PALETTE:
        colour = "None" if rgb is None else "#%02X%02X%02X" % rgb
        lines.append(f'"{char} c {colour}",')
    rows = ['"' + "".join(PALETTE[c][0] for c in line) + '"' for line in pixels]
    lines.append(",\n".join(rows))
    lines.append("};")
    return ("\n".join(lines) + "\n").encode("ascii")


def to_png(pixels):
    """An indexed PNG, 8 bits per pixel; palette entry 0 is fully transparent."""
    size = len(pixels)

    def chunk(kind, data):
        body = kind + data
        return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")

    header = size.to_bytes(4, "big") * 2 + bytes([8, 3, 0, 0, 0])
    palette = b"".join(bytes(rgb or (0, 0, 0)) for _, rgb in PALETTE)
    alpha = bytes(0 if rgb is None else 255 for _, rgb in PALETTE)
    raw = b"".join(b"\x00" + bytes(line) for line in pixels)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"PLTE", palette)
        + chunk(b"tRNS", alpha)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def encode(pixels, path):
    suffix = path.suffix.lower()
    if suffix == ".xpm":
        return to_xpm(pixels)
    if suffix == ".png":
        return to_png(pixels)
    raise SystemExit(f"make_icon.py: {path}: the name must end in .xpm or .png")


def main(argv):
    parser = argparse.ArgumentParser(description="Draw Krokvall's dartboard icon.")
    parser.add_argument("--size", type=int, default=32, help="width and height in pixels")
    parser.add_argument(
        "-o", "--output", type=pathlib.Path,
        help="file to write, .xpm or .png (default: assets/krokvall.xpm, 32 x 32 only)",
    )
    parser.add_argument(
        "--check", action="store_true",
        help="write nothing; fail if the output file differs from the drawing",
    )
    args = parser.parse_args(argv)
    if args.size < 16:
        parser.error("--size must be at least 16")
    if args.output is None:
        if args.size != 32:
            parser.error("--output is required for a size other than 32")
        args.output = DEFAULT_XPM

    data = encode(draw(args.size), args.output)
    if args.check:
        if not args.output.exists() or args.output.read_bytes() != data:
            print(f"make_icon.py: {args.output} is not what the drawing gives; "
                  "rerun without --check", file=sys.stderr)
            return 1
        return 0
    args.output.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

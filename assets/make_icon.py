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


def draw(size):
    """The icon as rows of palette indices, size x size."""
    pixels = []
    for row in range(size):
        line = []
        for col in range(size):
            counts = [0] * len(PALETTE)
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = col + (sx + 0.5) / SUBSAMPLES
                    y = row + (sy + 0.5) / SUBSAMPLES
                    counts[board_colour(x, y, size)] += 1
            inside = SUBSAMPLES * SUBSAMPLES - counts[TRANSPARENT]
            if inside * 2 < SUBSAMPLES * SUBSAMPLES:
                line.append(TRANSPARENT)
            else:
                # A tie goes to the colour at the pixel's centre, which keeps the
                # drawing as symmetric as the board.
                centre = board_colour(col + 0.5, row + 0.5, size)
                line.append(max(range(1, len(PALETTE)),
                                key=lambda c: (counts[c], c == centre, -c)))
        pixels.append(line)
    return add_outline(pixels, outline_width(size))


def add_outline(pixels, width):
    """Paints black every disc pixel that lies within `width` pixels of a transparent one.

    Taking the outline from the mask itself, rather than from a second circle,
    gives a closed line exactly `width` pixels thick with no gaps or doubled pixels.
    """
    size = len(pixels)
    offsets = [
        (dx, dy)
        for dy in range(-width, width + 1)
        for dx in range(-width, width + 1)
        if (dx or dy) and dx * dx + dy * dy <= width * width
    ]

    def transparent(col, row):
        if not (0 <= col < size and 0 <= row < size):
            return True
        return pixels[row][col] == TRANSPARENT

    result = [line[:] for line in pixels]
    for row in range(size):
        for col in range(size):
            if pixels[row][col] == TRANSPARENT:
                continue
            if any(transparent(col + dx, row + dy) for dx, dy in offsets):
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

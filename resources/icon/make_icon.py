#!/usr/bin/env python3
"""Draws Tarnwick's icon, a controller pad in pixel art, as PNG files.

    resources/icon/make_icon.py        rewrites resources/tarnwick.png (128 x 128)

The picture is a 32 x 32 grid of cells scaled up without smoothing, so every size
stays sharp. Standard library only.
"""
import pathlib
import struct
import zlib

SIZE = 32


def colour_key(x, y):
    """The colour key of grid cell (x, y): a pad body with a cross and two buttons."""
    if not (1 <= x <= 30 and 8 <= y <= 23):
        return "."
    if x in (1, 30) or y in (8, 23):
        return "." if (x in (1, 30) and y in (8, 23)) else "k"
    if x in (2, 29) or y in (9, 22):
        return "g"
    if x in (3, 28) or y in (10, 21):
        return "w"
    cross_arm = (7 <= x <= 8 and 12 <= y <= 19) or (4 <= x <= 11 and 15 <= y <= 16)
    if cross_arm:
        return "k"
    if y == 17 and (13 <= x <= 14 or 16 <= x <= 17):
        return "d"
    if 15 <= y <= 17 and (20 <= x <= 22 or 24 <= x <= 26):
        return "r"
    return "l"


COLOURS = {
    ".": (0, 0, 0, 0),
    "k": (24, 24, 28, 255),
    "g": (117, 117, 117, 255),
    "w": (188, 188, 188, 255),
    "l": (214, 214, 210, 255),
    "d": (71, 71, 71, 255),
    "r": (219, 43, 0, 255),
}


def png(pixels, size):
    rows = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def scaled(size):
    scale = size // SIZE
    return [[COLOURS[colour_key(x // scale, y // scale)] for x in range(size)] for y in range(size)]


def main():
    target = pathlib.Path(__file__).resolve().parent.parent / "tarnwick.png"
    target.write_bytes(png(scaled(128), 128))


if __name__ == "__main__":
    main()

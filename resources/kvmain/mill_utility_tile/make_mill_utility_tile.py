#!/usr/bin/env python3
"""Draws the mill utility tile's picture (resource 'BMP ' 9053, mill_utility_tile.r) as a 32 x 32
PNG with no library beyond the standard one: a grey chuck on the left holding a blue bar, a red
arrow pointing from the bar towards the sub-spindle on the right (the part handed over), on a
light ground inside a dark frame. Run it again after changing the design.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32
GROUND, FRAME, CHUCK, BAR, ARROW = (236, 236, 224), (48, 48, 48), (128, 128, 128), (0, 64, 200), (208, 0, 0)


def picture():
    p = {}
    for y in range(SIZE):
        for x in range(SIZE):
            edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
            p[(x, y)] = FRAME if edge else GROUND
    for y in range(6, 26):  # the main spindle's chuck
        for x in range(3, 9):
            p[(x, y)] = CHUCK
    for y in range(13, 19):  # the bar it holds
        for x in range(9, 18):
            p[(x, y)] = BAR
    for y in range(8, 24):  # the sub-spindle's chuck
        for x in range(26, 30):
            p[(x, y)] = CHUCK
    for x in range(18, 24):  # the arrow's shaft and head
        p[(x, 15)] = p[(x, 16)] = ARROW
    for k in range(5):
        for y in range(15 - k, 17 + k):
            p[(24 - k, y)] = ARROW
    return p


def write_png(path, pixels):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixels[(x, y)]) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    write_png(os.path.join(HERE, "mill_utility_tile.png"), picture())

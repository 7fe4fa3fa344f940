#!/usr/bin/env python3
"""Draws the engraving window's pictures (PNG) into the program's own file's folder
(resources/kvmain/engraving/); resources/kvmain/engraving_pictures.r names them as 'PICT' 8011
to 8034.

8011 to 8022 are the placement indicators of items 87 to 98: an arrow along the writing
direction (first placement code: 0 left to right, 1 right to left, 2 upward, 3 downward) on a
straight base (second code 1) or an arc bent one way (0) or the other (2). 8023 to 8034 are the
justification pictures of items 20 to 22: three text bars aligned at the start, the middle or
the end, laid along the line (8023 to 8028) or across it (8029 to 8034), in two forms each (the
longest bar first or last). Run it again after changing the design.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "kvmain", "engraving")
SIZE = 32
WHITE, BLACK, BLUE = (255, 255, 255), (0, 0, 0), (0, 0, 200)


def write_png(name, pixels):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixels.get((x, y), WHITE)) for x in range(SIZE))
                    for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def frame(p):
    for i in range(SIZE):
        for q in ((i, 0), (i, SIZE - 1), (0, i), (SIZE - 1, i)):
            p[q] = BLACK


def indicator(first, second):
    """The base (line or arc) and an arrow head along the writing direction."""
    p = {}
    frame(p)
    pts = []
    for k in range(41):
        t = k / 40.0
        u = 6 + t * 20  # along the base
        bend = 0 if second == 1 else (8 * math.sin(math.pi * t)) * (1 if second == 0 else -1)
        pts.append((u, 16 - bend))
    if first == 1:
        pts = [(SIZE - 1 - u, v) for (u, v) in pts]
    elif first == 2:
        pts = [(v, SIZE - 1 - u) for (u, v) in pts]
    elif first == 3:
        pts = [(v, u) for (u, v) in pts]
    for (x, y) in pts:
        for dx in (0, 1):
            p[(int(round(x)) + dx, int(round(y)))] = BLUE
    # The head at the last point, pointing away from the one before it.
    (x1, y1), (x0, y0) = pts[-1], pts[-4]
    ang = math.atan2(y1 - y0, x1 - x0)
    for side in (-1, 1):
        a = ang + math.pi + side * 0.5
        for r in range(6):
            p[(int(round(x1 + r * math.cos(a))), int(round(y1 + r * math.sin(a))))] = BLACK
    return p


def justification(across, where, longestFirst):
    """Three bars of lengths 20, 14 and 8 aligned at the start (0), the middle (1) or the end (2)."""
    p = {}
    frame(p)
    lengths = [20, 14, 8] if longestFirst else [8, 14, 20]
    for i, n in enumerate(lengths):
        start = 6 if where == 0 else (16 - n // 2 if where == 1 else 26 - n)
        for u in range(start, start + n):
            for w in (0, 1):
                v = 8 + 7 * i + w
                p[(v, u) if across else (u, v)] = BLACK
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    # Items 87 to 98 by (first, second), as the window shows them.
    codes = {87: (0, 1), 88: (1, 1), 89: (0, 0), 90: (0, 2), 91: (1, 0), 92: (1, 2),
             93: (2, 1), 94: (3, 1), 95: (2, 0), 96: (2, 2), 97: (3, 0), 98: (3, 2)}
    for item, (first, second) in codes.items():
        write_png("indicator_%d.png" % (8011 + item - 87), indicator(first, second))
    forms = [(False, 0, True), (False, 1, True), (False, 2, True), (False, 2, False), (False, 1, False),
             (False, 0, False), (True, 0, True), (True, 1, True), (True, 2, True), (True, 0, False),
             (True, 1, False), (True, 2, False)]
    for k, (across, where, first) in enumerate(forms):
        write_png("justify_%d.png" % (8023 + k), justification(across, where, first))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the engraving window's pictures (PNG) beside this script; resources/images/engraving.r
names them as 'PICT' 8011 to 8046 of the images file, where the toolkit finds item pictures.

8011 to 8022 are the writing pictures: an arrow along the writing direction d (0 left to
right, 1 right to left, 2 upward, 3 downward) on a straight base (8011 + d) or on an arc bent
one way (8015 + 2d, alignment 0) or the other (8016 + 2d, alignment 2). The direction buttons
(items 2 to 5), the alignment buttons (6 to 8), the line-order buttons (9, 10) and the placement
indicators (items 87 to 98) all show them. 8023 to 8034 are the justification pictures of items
20 to 22: three text bars aligned at the start, the middle or the end, laid along the line (8023
to 8028) or across it (8029 to 8034), in two forms each (the longest bar first or last). Each
picture has its pressed look 100 above it (8111 to 8134): the same drawing on grey inside a
double frame. 8035 is the anchor button of the anchor grids (items 27 to 53 and 57 to 83), a
small empty square, with the chosen anchor's look at 8135 (filled blue). 8041 to 8046 are the
pictures beside the anchor buttons (items 54, 55, 56, 84, 85, 86): a line of letter blocks on a
straight base, bent one way or the other, written across (8041 to 8043) or upward (8044 to 8046),
inside a grey box with its nine anchor points marked, in the order of the buttons beside it.
Run it again after changing the design.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE
SIZE = 32
WHITE, BLACK, BLUE, GREY = (255, 255, 255), (0, 0, 0), (0, 0, 200), (176, 176, 176)


def write_png(name, pixels, width=SIZE, height=SIZE):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixels.get((x, y), WHITE)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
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


def writing_picture_id(first, second):
    """The picture of writing direction first on base second (1 straight, 0 and 2 the arcs)."""
    if second == 1:
        return 8011 + first
    return 8015 + 2 * first + (0 if second == 0 else 1)


def pressed(p):
    """The pressed look: the drawing on grey, white turned grey, inside a double frame."""
    q = {}
    for x in range(SIZE):
        for y in range(SIZE):
            q[(x, y)] = p.get((x, y), GREY)
    for i in range(SIZE):
        for q2 in ((i, 1), (i, SIZE - 2), (1, i), (SIZE - 2, i)):
            q[q2] = BLACK
    return q


ANCHOR = 12
GRID = 48


def anchor_button(chosen):
    """A 12 x 12 square: a black frame, white inside (blue when it is the chosen anchor)."""
    p = {}
    for x in range(ANCHOR):
        for y in range(ANCHOR):
            edge = x in (0, ANCHOR - 1) or y in (0, ANCHOR - 1)
            p[(x, y)] = BLACK if edge else (BLUE if chosen else WHITE)
    return p


def grid_picture(upward, second):
    """Letter blocks along a base (second 1 straight, 0 and 2 bent), in a box whose nine anchor
    points (corners, mid-sides, centre) are marked in black."""
    p = {}
    for i in range(GRID):
        for q in ((i, 0), (i, GRID - 1), (0, i), (GRID - 1, i)):
            p[q] = BLACK
    lo, hi = 8, GRID - 9  # the box around the sample
    for i in range(lo, hi + 1):
        for q in ((i, lo), (i, hi), (lo, i), (hi, i)):
            p[q] = GREY
    for k in range(5):  # five letters of 3 x 6 along the base, 2 apart
        t = (k + 0.5) / 5.0
        u = lo + 4 + 5 * k
        bend = 0 if second == 1 else int(round(6 * math.sin(math.pi * t))) * (1 if second == 0 else -1)
        base = (lo + hi) // 2 + 3 - bend
        for du in range(3):
            for dv in range(6):
                x, y = u + du, base - dv
                p[(y, GRID - 1 - x) if upward else (x, y)] = BLUE
    mid = (lo + hi) // 2
    for ax in (lo, mid, hi):
        for ay in (lo, mid, hi):
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    p[(ax + dx, ay + dy)] = BLACK
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    for first in range(4):
        for second in range(3):
            pid = writing_picture_id(first, second)
            drawn = indicator(first, second)
            write_png("indicator_%d.png" % pid, drawn)
            write_png("pressed_%d.png" % (pid + 100), pressed(drawn))
    forms = [(False, 0, True), (False, 1, True), (False, 2, True), (False, 2, False), (False, 1, False),
             (False, 0, False), (True, 0, True), (True, 1, True), (True, 2, True), (True, 0, False),
             (True, 1, False), (True, 2, False)]
    for k, (across, where, first) in enumerate(forms):
        drawn = justification(across, where, first)
        write_png("justify_%d.png" % (8023 + k), drawn)
        write_png("pressed_%d.png" % (8123 + k), pressed(drawn))
    write_png("anchor_8035.png", anchor_button(False), ANCHOR, ANCHOR)
    write_png("pressed_8135.png", anchor_button(True), ANCHOR, ANCHOR)
    for k, (upward, second) in enumerate([(False, 1), (False, 0), (False, 2), (True, 1), (True, 0), (True, 2)]):
        write_png("grid_%d.png" % (8041 + k), grid_picture(upward, second), GRID, GRID)


if __name__ == "__main__":
    main()

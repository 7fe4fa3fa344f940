#!/usr/bin/env python3
"""Draws the help pictures of the helix entry palette (window 63, item 38) beside this script, and
writes ../entry_help.r naming them.

3199 to 3205 (120 x 90): a side view of a helix entry descending into the stock, with the value
the edit item stands for drawn thick in orange and the picture's id in the top left corner:
  3199 the angle of a plunge-like entry, 3200 its slope, 3201 the entry as a whole (no value
  stressed), 3202 the radius, 3203 the angle of a helix, 3204 the pitch, 3205 the slope of a helix.
Run it again after changing the design.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, stamp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 120, 90
BACK, INK = (236, 236, 236), (20, 20, 20)
STOCK, PATH, FOCUS = (150, 150, 160), (30, 60, 200), (255, 140, 0)
TOP_Y, FLOOR_Y = 34, 80
CX, R = 60, 26


def put(px, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y * W + x] = c


def line(px, x0, y0, x1, y1, c, thick=1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x = round(x0 + (x1 - x0) * i / n)
        y = round(y0 + (y1 - y0) * i / n)
        for d in range(thick):
            put(px, x, y + d, c)
            put(px, x + d, y, c)


def draw(pict):
    px = [BACK] * (W * H)
    for y in range(TOP_Y, H):
        for x in range(W):
            px[y * W + x] = STOCK
    helix = pict in (3202, 3203, 3204, 3205)
    if helix or pict == 3201:
        # Three turns seen from the side: a sine between the radius lines.
        pts = []
        for i in range(0, 361 * 3, 6):
            a = math.radians(i)
            pts.append((CX + R * math.cos(a), 12 + (FLOOR_Y - 12) * i / 1080.0))
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            line(px, round(x0), round(y0), round(x1), round(y1), PATH)
    else:
        line(px, CX - R, 12, CX + R, FLOOR_Y, PATH)
    if pict == 3202:
        line(px, CX, FLOOR_Y + 4, CX + R, FLOOR_Y + 4, FOCUS, 3)
    elif pict == 3204:
        line(px, CX + R + 6, 12, CX + R + 6, 12 + (FLOOR_Y - 12) // 3, FOCUS, 3)
    elif pict in (3203, 3199):
        line(px, CX - R, 12, CX - R + 24, 12, FOCUS, 2)
        line(px, CX - R, 12, CX - R + 18, 12 + 14, FOCUS, 2)
    elif pict in (3205, 3200):
        line(px, CX - R, 12, CX - R + 30, 12, FOCUS, 2)
        line(px, CX - R + 30, 12, CX - R + 30, 12 + 16, FOCUS, 2)
    x = 2
    for ch in str(pict):
        stamp(px, W, GLYPHS[ch], x, 2, INK)
        x += 6
    png(os.path.join(HERE, "%d.png" % pict), W, H, px)


def main():
    ids = list(range(3199, 3206))
    for p in ids:
        draw(p)
    with open(os.path.join(HERE, "..", "entry_help.r"), "w") as f:
        f.write("# The help pictures of the helix entry palette (window 63, item 38), drawn by\n"
                "# entry_help/make_entry_help_images.py.\n")
        for p in ids:
            f.write("\nresource 'PICT' (%d) {\n\t\"entry_help/%d.png\"\n};\n" % (p, p))


if __name__ == "__main__":
    main()

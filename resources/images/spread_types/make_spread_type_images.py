#!/usr/bin/env python3
"""Draws the shape spreadsheet's row-type palette pictures (PNG) beside this script;
../spread_types.r names them.

Seven buttons of 26 x 22, one per row type in the palette's order: 2030 a line, 2031 a chamfer (a
corner cut straight), 2032 a fillet (a corner rounded), 2033 a clockwise arc, 2034 a
counter-clockwise arc (each with its arrow head), 2035 the closing row (a path back to its start
point), 2036 the macro row (the letter M). 2130 to 2136 are the same pressed. Run it again after
changing the design.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, bevel, png, put, stamp_centred  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 26, 22
INK = (0, 0, 0)


def segment(px, a, b, shift):
    steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        put(px, W, int(round(a[0] + (b[0] - a[0]) * t)) + shift, int(round(a[1] + (b[1] - a[1]) * t)) + shift, INK)


def arc(px, c, r, a0, a1, shift):
    """From angle a0 to a1 (degrees, y up on the picture), drawn as short segments."""
    n = max(8, int(abs(a1 - a0) / 6))
    pts = [(c[0] + r * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
            c[1] - r * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]
    for k in range(n):
        segment(px, pts[k], pts[k + 1], shift)
    return pts[-1], pts[-2]


def head(px, tip, before, shift):
    """An arrow head at tip, pointing away from before."""
    dx, dy = tip[0] - before[0], tip[1] - before[1]
    d = math.hypot(dx, dy) or 1
    ux, uy = dx / d, dy / d
    for side in (1, -1):
        wing = (tip[0] - 4 * ux + side * 3 * uy, tip[1] - 4 * uy - side * 3 * ux)
        segment(px, tip, wing, shift)


def line(px, s):
    segment(px, (5, 16), (20, 5), s)


def chamfer(px, s):
    segment(px, (5, 17), (5, 10), s)
    segment(px, (5, 10), (10, 5), s)
    segment(px, (10, 5), (20, 5), s)


def fillet(px, s):
    segment(px, (5, 17), (5, 11), s)
    arc(px, (11, 11), 6, 180, 90, s)
    segment(px, (11, 5), (20, 5), s)


def cw_arc(px, s):
    tip, before = arc(px, (13, 13), 7, 170, 10, s)
    head(px, tip, before, s)


def ccw_arc(px, s):
    tip, before = arc(px, (13, 13), 7, 10, 170, s)
    head(px, tip, before, s)


def closing(px, s):
    segment(px, (6, 16), (6, 6), s)
    segment(px, (6, 6), (19, 6), s)
    segment(px, (19, 6), (19, 16), s)
    segment(px, (19, 16), (10, 16), s)
    head(px, (7, 16), (12, 16), s)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            put(px, W, 6 + dx + s, 16 + dy + s, INK)


def macro(px, s):
    stamp_centred(px, W, H, GLYPHS['M'], INK, 2, s)


def button(draw, pressed):
    light, dark = (255, 255, 255), (115, 115, 115)
    if pressed:
        light, dark = dark, light
    px = [(176, 176, 176) if pressed else (220, 220, 220)] * (W * H)
    bevel(px, W, H, light, dark)
    draw(px, 1 if pressed else 0)
    return px


def main():
    for i, draw in enumerate((line, chamfer, fillet, cw_arc, ccw_arc, closing, macro)):
        png(os.path.join(HERE, "t%d.png" % (2030 + i)), W, H, button(draw, False))
        png(os.path.join(HERE, "t%d.png" % (2130 + i)), W, H, button(draw, True))


if __name__ == "__main__":
    main()

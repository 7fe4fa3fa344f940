#!/usr/bin/env python3
"""Draws the solid history tree's pictures (PNG) beside this script; ../history_tree.r names them.

All eight are 20 x 20: the row pictures of a leaf solid (31350), an operation (31351) and an
operation on a body of several regions (31356), the same three framed in red for a row whose
solid is one of its own ancestors (31352, 31353, 31357), and the expand box closed (31354, a plus)
and open (31355, a minus). Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import box, hline, png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 20
WHITE, INK, RED = (255, 255, 255), (64, 64, 64), (210, 30, 30)


def frame(px, x0, y0, x1, y1, c):
    hline(px, SIZE, x0, x1, y0, c)
    hline(px, SIZE, x0, x1, y1, c)
    for y in range(y0, y1 + 1):
        px[y * SIZE + x0] = c
        px[y * SIZE + x1] = c


def row(fill, repeat):
    px = [WHITE] * (SIZE * SIZE)
    box(px, SIZE, 2, 2, SIZE - 3, SIZE - 3, fill)
    frame(px, 0, 0, SIZE - 1, SIZE - 1, RED if repeat else INK)
    if repeat:
        frame(px, 1, 1, SIZE - 2, SIZE - 2, RED)
    return px


def expand_box(opened):
    px = [WHITE] * (SIZE * SIZE)
    frame(px, 4, 4, 15, 15, INK)
    hline(px, SIZE, 7, 12, 9, INK, thick=2)
    if not opened:
        for y in range(7, 13):
            px[y * SIZE + 9] = INK
            px[y * SIZE + 10] = INK
    return px


def main():
    leaf, op, multi = (200, 200, 200), (150, 190, 235), (160, 215, 160)
    pictures = {
        31350: row(leaf, False), 31351: row(op, False), 31356: row(multi, False),
        31352: row(leaf, True), 31353: row(op, True), 31357: row(multi, True),
        31354: expand_box(False), 31355: expand_box(True),
    }
    for pict, px in pictures.items():
        png(os.path.join(HERE, "h%d.png" % pict), SIZE, SIZE, px)


if __name__ == "__main__":
    main()

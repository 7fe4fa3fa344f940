#!/usr/bin/env python3
"""Draws the trash palette's pictures (PNG) beside this script; ../trash.r names them.

A 32 x 32 button face with a waste bin: 28050 the normal form (light face, grey bin) and 28150 the
lit form shown while a dragged annotation or tool hovers over it (dark face, red bin, the edges
swapped). Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import bevel, png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32


def face(lit):
    light, dark = (255, 255, 255), (115, 115, 115)
    if lit:
        light, dark = dark, light
    px = [(96, 96, 96) if lit else (220, 220, 220)] * (SIZE * SIZE)
    bevel(px, SIZE, SIZE, light, dark)
    ink = (220, 30, 30) if lit else (70, 70, 70)
    # The lid with its handle, then the bin with three slots.
    for x in range(13, 19):
        px[6 * SIZE + x] = ink
    for x in range(7, 25):
        px[7 * SIZE + x] = ink
        px[8 * SIZE + x] = ink
    for y in range(10, 27):
        for x in range(9, 23):
            edge = y in (10, 26) or x in (9, 22)
            slot = x in (12, 15, 16, 19) and 12 <= y <= 24
            if edge or not slot:
                px[y * SIZE + x] = ink
    return px


def main():
    png(os.path.join(HERE, "trash.png"), SIZE, SIZE, face(False))
    png(os.path.join(HERE, "trash_lit.png"), SIZE, SIZE, face(True))


main()

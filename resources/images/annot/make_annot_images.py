#!/usr/bin/env python3
"""Draws the annotation palette's pictures (PNG) beside this script; ../annot.r names them.

Ten 20 x 20 switch faces, 28101 to 28110: the text tool ("T") and the nine dimension tools
(letters H, V, L, X, Y, A, R, D, P for the palette's items 2 to 10), each with its pressed form (id + 100).
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, palette_button, png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 20
INK = (0, 64, 160)
GLYPH = ['T', 'H', 'V', 'L', 'X', 'Y', 'A', 'R', 'D', 'P']


def main():
    for i, g in enumerate(GLYPH):
        pid = 28101 + i
        png(os.path.join(HERE, "a%d.png" % pid), SIZE, SIZE, palette_button(SIZE, SIZE, GLYPHS[g], INK, False, 2))
        png(os.path.join(HERE, "a%d.png" % (pid + 100)), SIZE, SIZE, palette_button(SIZE, SIZE, GLYPHS[g], INK, True, 2))


main()

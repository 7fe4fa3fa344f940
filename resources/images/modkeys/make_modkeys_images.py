#!/usr/bin/env python3
"""Draws the modifier-key palette's pictures (PNG) beside this script; ../modkeys.r names them.

19060: the key face under the shift, command and option toggles' texts (56 x 20, no glyph, the
toggle draws its text on it); 19061: the control toggle (20 x 20, a caret). Each with its pressed
form (id + 100). Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import palette_button, png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
INK = (0, 64, 160)
BLANK = ['.....'] * 7
CARET = ['..#..', '.#.#.', '#...#', '.....', '.....', '.....', '.....']


def main():
    for pid, (w, h, glyph) in {19060: (56, 20, BLANK), 19061: (20, 20, CARET)}.items():
        png(os.path.join(HERE, "m%d.png" % pid), w, h, palette_button(w, h, glyph, INK, False, 2))
        png(os.path.join(HERE, "m%d.png" % (pid + 100)), w, h, palette_button(w, h, glyph, INK, True, 2))


main()

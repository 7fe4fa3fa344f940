#!/usr/bin/env python3
"""Draws the Advanced Solid Modeling palette's pictures (PNG) beside this script; ../advsolids.r
names them.

Every picture is a 36 x 36 palette button with a 5 x 7 letter (three pixels to a dot) for what
the item does: 1 offset (O), 2 blend (B), 3 unstitch (U), 4 draft (D); items 5 to 9 are spare
and show a plain face. Picture 30030 + item is the normal form, 30130 + item the pressed one
(the edges swapped, a darker face, the letter one pixel down and right). Run it again after
changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, palette_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 36
BLUE, RED, GREEN, BROWN = (0, 64, 160), (170, 20, 20), (0, 120, 40), (120, 70, 20)
BLANK = ['.....'] * 7
ITEMS = {1: ('O', BLUE), 2: ('B', RED), 3: ('U', GREEN), 4: ('D', BROWN)}


def main():
    for item in range(1, 10):
        glyph, ink = ITEMS.get(item, (None, BLUE))
        rows = GLYPHS[glyph] if glyph else BLANK
        for base, pressed in ((30030, False), (30130, True)):
            png(os.path.join(HERE, "p%d.png" % (base + item)), SIZE, SIZE,
                palette_button(SIZE, SIZE, rows, ink, pressed, 3))
    with open(os.path.join(HERE, "..", "advsolids.r"), "w") as f:
        f.write("# The Advanced Solid Modeling palette's pictures (window 152): items 1 to 9 as 30030 + item,\n"
                "# pressed as 30130 + item. The images are drawn by advsolids/make_advsolids_images.py.\n")
        for item in range(1, 10):
            for v in (30030 + item, 30130 + item):
                f.write("resource 'PICT' (%d) {\n\t\"advsolids/p%d.png\"\n};\n\n" % (v, v))


main()

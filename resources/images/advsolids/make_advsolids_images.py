#!/usr/bin/env python3
"""Draws the solid and surface modelling palettes' pictures (PNG) beside this script;
../advsolids.r names them.

Every picture is a 36 x 36 palette button with a 5 x 7 letter (three pixels to a dot) for what
the item does; the pressed form (id + 100) has the edges swapped, a darker face and the letter
one pixel down and right. Spare items show a plain face.
- Advanced Solid Modeling (window 152), 30030 + item: 1 offset (O), 2 blend (B), 3 unstitch (U),
  4 draft (D), 5 to 9 spare.
- Solid Modeling (window 105), 30000 + item: 1 creation palette (C), 2 advanced palette (A),
  3 slice (S), 4 substitute (R), 5 swap (W), 6 union (0+ as U), 7 difference (-), 8 intersection
  (X), 9 lumps (L).
- Solid creation (window 106), 30050 + item: 1 sphere (O), 2 block (B), 3 extrude (E),
  4 revolve (R), 5 loft (L), 6 sweep (W), 7 and 8 spare, 9 from sheets (H).
- Surface Modeling (window 116), 30090 + item for 1 to 9 and 30120 for 10: 1 planar (P),
  2 revolve (R), 3 loft (L), 4 boundary (B), 5 sweep (W), 6 faces (F), 7 trim (T), 8 stitch (S),
  9 separate (X), 10 extend (E).
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, palette_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 36
BLUE, RED, GREEN, BROWN = (0, 64, 160), (170, 20, 20), (0, 120, 40), (120, 70, 20)
BLANK = ['.....'] * 7
PALETTES = [
    ("advanced", lambda i: 30030 + i, {1: ('O', BLUE), 2: ('B', RED), 3: ('U', GREEN), 4: ('D', BROWN)}, 9),
    ("modeling", lambda i: 30000 + i, {1: ('C', BLUE), 2: ('A', BLUE), 3: ('S', BROWN), 4: ('R', GREEN),
                                       5: ('W', GREEN), 6: ('U', RED), 7: ('D', RED), 8: ('X', RED),
                                       9: ('L', BROWN)}, 9),
    ("create", lambda i: 30050 + i, {1: ('O', BLUE), 2: ('B', BLUE), 3: ('E', GREEN), 4: ('R', GREEN),
                                     5: ('L', BROWN), 6: ('W', BROWN), 9: ('H', RED)}, 9),
    ("surface", lambda i: 30090 + i if i <= 9 else 30120, {1: ('P', BLUE), 2: ('R', GREEN), 3: ('L', BROWN),
                                                          4: ('B', BLUE), 5: ('W', BROWN), 6: ('F', GREEN),
                                                          7: ('T', RED), 8: ('S', RED), 9: ('X', BROWN),
                                                          10: ('E', GREEN)}, 10),
]


def main():
    ids = []
    for _, pict, items, count in PALETTES:
        for item in range(1, count + 1):
            glyph, ink = items.get(item, (None, BLUE))
            rows = GLYPHS[glyph] if glyph else BLANK
            for pressed in (False, True):
                pid = pict(item) + (100 if pressed else 0)
                png(os.path.join(HERE, "p%d.png" % pid), SIZE, SIZE, palette_button(SIZE, SIZE, rows, ink, pressed, 3))
                ids.append(pid)
    with open(os.path.join(HERE, "..", "advsolids.r"), "w") as f:
        f.write("# The solid and surface modelling palettes' pictures: windows 152 (30030 + item), 105\n"
                "# (30000 + item), 106 (30050 + item) and 116 (30090 + item, 30120 for item 10), each\n"
                "# pressed as id + 100. The images are drawn by advsolids/make_advsolids_images.py.\n")
        for pid in ids:
            f.write("resource 'PICT' (%d) {\n\t\"advsolids/p%d.png\"\n};\n\n" % (pid, pid))


main()

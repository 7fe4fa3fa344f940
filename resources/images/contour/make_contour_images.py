#!/usr/bin/env python3
"""Draws the contour process dialog's button faces (PNG) beside this script, and writes
../contour.r naming them.

3650, 3651, 3652: the option palette button of the contour tabs (main item 115, solids item 94)
in option modes 1, 0 and 2 (100 x 24): a raised grey face with a mark at its left end (a profile
step for mode 1, a plain wall for mode 0, a tapered wall for mode 2); the button's title is drawn
over the rest.
31700, 31701: the solids tab's own-tolerances switch (item 65, 100 x 24), off (a grey lamp) and
on (a green lamp at the right end).
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import bevel, box, hline, png, put  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 100, 24
FACE, LIGHT, DARK, INK = (220, 220, 220), (255, 255, 255), (115, 115, 115), (20, 20, 20)


def face():
    px = [FACE] * (W * H)
    bevel(px, W, H, LIGHT, DARK)
    return px


def wall(px, mode):
    # A small wall at the left end: x 4..14, y 4..19.
    for y in range(4, 20):
        if mode == 0:
            x = 9
        elif mode == 1:
            x = 6 if y < 12 else 12
        else:
            x = 5 + (y - 4) * 8 // 15
        put(px, W, x, y, INK)
    hline(px, W, 4, 15, 19, INK)


def lamp(px, on):
    colour = (40, 170, 60) if on else (160, 160, 160)
    for y in range(8, 16):
        for x in range(84, 94):
            put(px, W, x, y, colour)
    box(px, W, 83, 7, 94, 16, INK)


def write(name, px):
    png(os.path.join(HERE, name), W, H, px)


for pict, mode in ((3650, 1), (3651, 0), (3652, 2)):
    px = face()
    wall(px, mode)
    write("option_%d.png" % pict, px)
for pict, on in ((31700, False), (31701, True)):
    px = face()
    lamp(px, on)
    write("own_tolerances_%d.png" % pict, px)

with open(os.path.join(HERE, "..", "contour.r"), "w") as out:
    out.write("# The contour process dialog's button faces: the option palette button in option modes 1, 0\n"
              "# and 2, and the solids tab's own-tolerances switch off and on, drawn by\n"
              "# contour/make_contour_images.py.\n")
    for pict in (3650, 3651, 3652):
        out.write("resource 'PICT' (%d) {\n\t\"contour/option_%d.png\"\n};\n\n" % (pict, pict))
    for pict in (31700, 31701):
        out.write("resource 'PICT' (%d) {\n\t\"contour/own_tolerances_%d.png\"\n};\n\n" % (pict, pict))

#!/usr/bin/env python3
"""Draws the CAD palette's pictures (PNG) beside this script; ../cadpal.r names them.

Every picture is a 24 x 24 button: a grey face with raised edges and a 5 x 7 glyph, the item's
letter, in the ink of its set. The pressed form (id + 100) has the edges swapped and a darker face.
The sets: the main set 29401-29420, the points 29601-29620 (19066 the points' item 18 while a
wizard is open), the lines 29621-29640, the circles 29641-29660, sub-palette 10 27001-27020, the
shape sub-palettes 4 and 11 316-358 (347 and 350-355 without a pressed form), the main set's
disabled item 3 16050 and the CS-dependent main-set faces 29821-29829. Run it again after
changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, palette_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LETTERS = "ABCDEFGHLMNOPRSTUV"
# Items 19 and 20 of every set, the workgroup settings and the workgroup list switches.
SET_LETTERS = LETTERS + "XY"

BLUE, GREEN, RED, BROWN, PURPLE, TEAL, GREY = (0, 64, 160), (0, 120, 40), (170, 20, 20), (120, 70, 20), \
    (110, 30, 130), (0, 110, 110), (90, 90, 90)

# (first id, count, ink, pressed forms)
SETS = [
    (29401, 20, BLUE, True), (29601, 20, GREEN, True), (29621, 20, RED, True), (29641, 20, BROWN, True),
    (27001, 20, TEAL, True), (29821, 9, GREY, False),
]
NO_PRESSED = {347, 350, 351, 352, 353, 354, 355}


def picts():
    out = {}
    for first, count, ink, pressed in SETS:
        for k in range(count):
            out[first + k] = (SET_LETTERS[k], ink, pressed)
    for pid in range(316, 359):
        out[pid] = (LETTERS[(pid - 316) % len(LETTERS)], PURPLE, pid not in NO_PRESSED)
    out[19066] = ('W', GREEN, True)
    out[16050] = ('C', (150, 150, 150), False)
    return out


def main():
    table = picts()
    ids = []
    for pid, (glyph, ink, pressed) in sorted(table.items()):
        png(os.path.join(HERE, "p%d.png" % pid), 24, 24, palette_button(24, 24, GLYPHS[glyph], ink, False, 2))
        ids.append(pid)
        if pressed:
            png(os.path.join(HERE, "p%d.png" % (pid + 100)), 24, 24, palette_button(24, 24, GLYPHS[glyph], ink, True, 2))
            ids.append(pid + 100)
    with open(os.path.join(HERE, "..", "cadpal.r"), "w") as f:
        f.write("# The CAD palette's pictures (window 10), each with its pressed form (id + 100) where the\n"
                "# palette asks for one; drawn by cadpal/make_cadpal_images.py.\n")
        for pid in sorted(ids):
            f.write("resource 'PICT' (%d) {\n\t\"cadpal/p%d.png\"\n};\n\n" % (pid, pid))


if __name__ == "__main__":
    main()

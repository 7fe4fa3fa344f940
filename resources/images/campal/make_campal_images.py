#!/usr/bin/env python3
"""Draws the CAM palette's pictures (PNG) beside this script; ../campal.r names them.

Every picture is a 32 x 32 tile (the solid-mode buttons and the mill/lathe switch 24 x 32):
a grey face with a light top-left and a dark bottom-right edge and a 5 x 7 glyph in the middle
that names the process kind or the mode. The pressed form (id + 100) has the edges swapped and a
darker face. Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, palette_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 7 glyphs
G = GLYPHS

# id: (width, glyph, ink)
BLUE, GREEN, RED, BROWN = (0, 64, 160), (0, 120, 40), (170, 20, 20), (120, 70, 20)
PICTS = {
    51: (32, '>', GREEN), 52: (32, 'O', BROWN),   # Do-It faces, reorder
    53: (32, 'D', BLUE), 54: (32, 'C', BLUE), 55: (32, 'P', BLUE), 56: (32, 'S', BLUE),
    57: (32, 'T', BLUE),
    205: (24, 'B', RED), 206: (24, 'F', RED), 207: (24, 'E', RED), 208: (24, '*', RED),
    29450: (32, 'U', BROWN), 29453: (32, 'C', BROWN), 29454: (32, 'R', BROWN),
    29455: (32, 'T', BROWN), 29456: (32, 'D', BROWN), 29457: (32, 'A', BROWN),
    29458: (24, 'M', BLUE), 29459: (24, 'L', BROWN), 29460: (24, 'O', (110, 110, 110)),
}


def tile(w, glyph, ink, pressed):
    return palette_button(w, 32, G[glyph], ink, pressed, 3 if w >= 32 else 2)


# 155 and 156 are the tile lists' drag arrows (tiles.r): the pressed forms of mill items 5 and 6
# are not drawn here so as not to take their numbers.
TAKEN = {155, 156}


def main():
    for pid, (w, glyph, ink) in PICTS.items():
        png(os.path.join(HERE, "p%d.png" % pid), w, 32, tile(w, glyph, ink, False))
        if pid + 100 not in TAKEN:
            png(os.path.join(HERE, "p%d.png" % (pid + 100)), w, 32, tile(w, glyph, ink, True))
    with open(os.path.join(HERE, "..", "campal.r"), "w") as f:
        f.write("# The CAM palette's pictures (window 13): the Do-It faces 51 and 52 (also the\n"
                "# reorder button), the mill tiles 53 to 57, the solid-mode buttons 205 to 208, the\n"
                "# lathe tiles 29450 and 29453 to 29457, the mill and lathe switch 29458 and 29459,\n"
                "# the lathe solid-mode face 29460, each with its pressed form (id + 100) but for 55\n"
                "# and 56, whose pressed numbers are the tile lists' drag arrows. The\n"
                "# images are drawn by campal/make_campal_images.py.\n")
        for pid in sorted(PICTS):
            for v in (pid, pid + 100):
                if v in TAKEN:
                    continue
                f.write("resource 'PICT' (%d) {\n\t\"campal/p%d.png\"\n};\n\n" % (v, v))


main()

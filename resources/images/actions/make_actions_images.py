#!/usr/bin/env python3
"""Draws the actions palette's pictures (PNG) beside this script; ../actions.r names them.

Every picture is a 20 x 20 switch face: a grey face with a light top-left and a dark
bottom-right edge and a 5 x 7 letter (drawn two pixels to a dot) for the window the switch
shows: 1 document control, 2 CAD palette, 3 tool list, 4 CAM palette, 5 view palette,
6 simulation, 7 posting, 8 workgroups, 9 coordinate systems, 10 to 12 the three toolbar palettes,
13 solid stash, 14 annotations, 31550 synchronisation chart, 31551 material data. The pressed
form (id + 100) has the edges swapped, a darker face and the letter one pixel down and right.
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, palette_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

G = GLYPHS

BLUE, GREEN, RED, BROWN, GREY = (0, 64, 160), (0, 120, 40), (170, 20, 20), (120, 70, 20), (70, 70, 70)
PICTS = {
    1: ('D', GREY), 2: ('G', BLUE), 3: ('T', BROWN), 4: ('M', BLUE), 5: ('V', GREEN),
    6: ('S', RED), 7: ('P', GREEN), 8: ('W', BLUE), 9: ('C', BLUE), 10: ('1', GREY),
    11: ('2', GREY), 12: ('3', GREY), 13: ('B', BROWN), 14: ('A', GREEN), 31550: ('Y', RED),
    31551: ('N', BROWN),
}
SIZE = 20


def face(glyph, ink, pressed):
    return palette_button(SIZE, SIZE, G[glyph], ink, pressed, 2)


def main():
    for pid, (glyph, ink) in PICTS.items():
        png(os.path.join(HERE, "p%d.png" % pid), SIZE, SIZE, face(glyph, ink, False))
        png(os.path.join(HERE, "p%d.png" % (pid + 100)), SIZE, SIZE, face(glyph, ink, True))
    with open(os.path.join(HERE, "..", "actions.r"), "w") as f:
        f.write("# The actions palette's pictures (window 2): the switches 1 to 14, 31550 (the\n"
                "# synchronisation chart) and 31551 (the material data), each with its pressed form\n"
                "# (id + 100). The images are drawn by actions/make_actions_images.py.\n")
        for pid in sorted(PICTS):
            for v in (pid, pid + 100):
                f.write("resource 'PICT' (%d) {\n\t\"actions/p%d.png\"\n};\n\n" % (v, v))


main()

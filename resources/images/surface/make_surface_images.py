#!/usr/bin/env python3
"""Draws the surfacing main page's advanced tolerance switch faces (PNG) beside this script, and
writes ../surface.r naming them.

31700 and 31701: the switch face (100 x 24), off (a grey gauge) and on (a blue gauge at the right
end); the switch's title is drawn over its left part.
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import bevel, box, hline, number, png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
INK = (20, 20, 20)


def tolerance(pid):
    w, h = 100, 24
    on = pid == 31701
    px = [(220, 220, 220)] * (w * h)
    bevel(px, w, h, (255, 255, 255), (115, 115, 115))
    gauge = (40, 90, 220) if on else (130, 130, 130)
    number(px, w, str(pid), 56, 2, INK, 1)
    # A gauge of three bars of rising height at the right end.
    for i, top in enumerate((14, 11, 8)):
        box(px, w, 84 + i * 4, top, 86 + i * 4, 17, gauge)
    hline(px, w, 83, 96, 18, INK)
    return w, h, px


def main():
    lines = ["# The surfacing main page's advanced tolerance switch faces (31700 off, 31701 on), drawn by",
             "# surface/make_surface_images.py.", ""]
    for pid in (31700, 31701):
        w, h, px = tolerance(pid)
        png(os.path.join(HERE, "%d.png" % pid), w, h, px)
        lines += ["resource 'PICT' (%d) {" % pid, '\t"surface/%d.png"' % pid, "};", ""]
    with open(os.path.join(HERE, "..", "surface.r"), "w") as f:
        f.write("\n".join(lines))


main()

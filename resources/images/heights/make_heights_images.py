#!/usr/bin/env python3
"""Draws the heights pictures of the mill feature tab and the pocket tabs (PNG) beside this
script, and writes ../heights.r naming them.

3800 to 3883: the clearance diagram (200 x 200), a side view of the stock, the cut feature, the
tool and the two clearance planes, with its id drawn in the top left corner so that each picture
can be told from every other one. The id's parts choose what the diagram stresses:
  - 50 and above: the stock of a lathe part, drawn round;
  - tens 2 to 4 (3820 to 3849, 3870 to 3899): the bottom follows the part's linked bottom (a red
    line under the floor);
  - odd tens: the second variant (an incremental clearance, a pointed tool), an arrow and a
    pointed tool tip;
  - units 1, 2 and 3 of a linked diagram: the focus forms, the depth, the linked bottom or Z top
    drawn thick in orange.
3803 and 3804 are the thin parts laid under the diagram (200 x 8): a dashed clearance plane and
a solid floor line.
31702 and 31703: the surface rapid-in switch face (100 x 24), off (a grey lamp) and on (a green
lamp at the right end); the switch's title is drawn over its left part.
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, bevel, box, hline, number, png, put, stamp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 200
BACK, INK = (236, 236, 236), (20, 20, 20)
STOCK, CUT = (150, 150, 160), (255, 255, 255)
PLANE, LINK, FOCUS, TOOL = (30, 60, 200), (220, 0, 0), (255, 140, 0), (90, 90, 90)
# The diagram's heights, in pixel rows.
CP1_Y, CP2_Y, TOP_Y, FLOOR_Y, LINKED_Y = 40, 62, 110, 150, 164


def diagram(pid):
    n = pid - 3800
    lathe, m = n >= 50, n % 50
    linked = 2 <= m // 10 <= 4
    variant = (m // 10) % 2 == 1
    focus = m % 10 if linked and m % 10 in (1, 2, 3) else 0
    px = [BACK] * (SIZE * SIZE)
    bevel(px, SIZE, SIZE, (255, 255, 255), (115, 115, 115))
    # The stock: a block, or the turned part's round end seen from the side.
    if lathe:
        cx, cy, r = 100, 150, 46
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and y >= TOP_Y:
                    put(px, SIZE, x, y, STOCK)
    else:
        box(px, SIZE, 24, TOP_Y, 176, 186, STOCK)
    # The feature cut from Z top to the floor.
    box(px, SIZE, 72, TOP_Y, 128, FLOOR_Y, CUT)
    hline(px, SIZE, 72, 128, FLOOR_Y, INK)
    # The clearance planes.
    hline(px, SIZE, 8, 192, CP1_Y, PLANE, dash=6)
    hline(px, SIZE, 8, 192, CP2_Y, PLANE, dash=3)
    # The tool above the feature: flat, or pointed in the second variant.
    box(px, SIZE, 94, 14, 106, 34, TOOL)
    if variant:
        for i in range(6):
            hline(px, SIZE, 94 + i, 106 - i, 35 + i, TOOL)
        # The incremental clearance: an arrow from Z top up to the first plane.
        for y in range(CP1_Y + 2, TOP_Y):
            put(px, SIZE, 160, y, PLANE)
        for i in range(5):
            hline(px, SIZE, 160 - i, 160 + i, CP1_Y + 2 + i, PLANE)
    if linked:
        hline(px, SIZE, 12, 188, LINKED_Y, LINK, thick=2)
    # The focus: the depth (the cut's height), the linked bottom or Z top, thick.
    if focus == 1:
        box(px, SIZE, 132, TOP_Y, 136, FLOOR_Y, FOCUS)
    elif focus == 2:
        hline(px, SIZE, 12, 188, LINKED_Y - 1, FOCUS, thick=4)
    elif focus == 3:
        hline(px, SIZE, 12, 188, TOP_Y - 2, FOCUS, thick=4)
    number(px, SIZE, str(pid), 6, 6, INK, 2)
    return SIZE, SIZE, px


def strip(pid):
    w, h = 200, 8
    px = [BACK] * (w * h)
    if pid == 3803:
        hline(px, w, 34, 199, 4, PLANE, dash=6)
    else:
        hline(px, w, 34, 199, 3, INK, thick=2)
    number(px, w, str(pid), 1, 0, INK, 1)
    return w, h, px


def rapid_in(pid):
    w, h = 100, 24
    on = pid == 31703
    px = [(220, 220, 220)] * (w * h)
    bevel(px, w, h, (255, 255, 255), (115, 115, 115))
    lamp = (40, 200, 60) if on else (130, 130, 130)
    # The title is drawn from the left edge: the id and the lamp keep to the right.
    number(px, w, str(pid), 56, 2, INK, 1)
    box(px, w, 88, 7, 95, 16, lamp)
    return w, h, px


def pictures():
    for pid in range(3800, 3884):
        yield pid, strip(pid) if pid in (3803, 3804) else diagram(pid)
    for pid in (31702, 31703):
        yield pid, rapid_in(pid)


def main():
    lines = ["# The clearance diagram of the mill tabs' heights (3800 to 3883, its thin parts 3803 and",
             "# 3804) and the surface rapid-in switch faces (31702 off, 31703 on), drawn by",
             "# heights/make_heights_images.py.", ""]
    for pid, (w, h, px) in pictures():
        png(os.path.join(HERE, "%d.png" % pid), w, h, px)
        lines += ["resource 'PICT' (%d) {" % pid, '\t"heights/%d.png"' % pid, "};", ""]
    with open(os.path.join(HERE, "..", "heights.r"), "w") as f:
        f.write("\n".join(lines))


main()

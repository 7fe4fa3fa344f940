#!/usr/bin/env python3
"""Draws the drilling dialog's pictures (PNG) beside this script and writes ../drill.r naming them.

13000 to 13935: the hole diagram of the main drilling tab and of the drilling feature tab (200 x
200), a side view of the stock, the hole, the tool and the clearance planes, with its id drawn
in the top left corner so that each picture can be told from every other one. The id tells what
it shows, as the drilling picture rules make it:
  - its hundreds by the tool: 130 a pointed drill, 131 the same on a lathe part, 137 a flat tool
    (137 75 and up: a back bore), 138 the flat and back-bore tools on a lathe part (round stock);
  - 50 added: the bottom follows the part's linked bottom (a red line under the floor);
  - 10 added: an incremental first clearance (an arrow from Z top);
  - units 1 to 7: the focus highlight of one height (drawn thick in orange alone on a clear face).
14101 to 14836: the hole-feature pictures (the hole drawn from the feature's own top and depth,
a dashed outline): 14101 from the top, 14131 from the hole's top, the units the depth source, 50
a pointed tool's own hole, 100 a flat tool, 200 a back bore, 500 an incremental clearance.
3301 and 3401: the material database switch off and on; 3303 and 3403: the axis rotation switch
off and on (100 x 24, a grey or a green lamp at the right end); 3305: the empty diagram.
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
CP1_Y, CP2_Y, TOP_Y, FLOOR_Y, LINKED_Y = 40, 62, 100, 160, 172


def vline(px, w, x, y0, y1, c, thick=1):
    for t in range(thick):
        for y in range(y0, y1 + 1):
            put(px, w, x + t, y, c)


def tool(px, w, kind, tip_y):
    # The tool above its tip: a pointed drill, a flat end or a back bore's cutter under a thin shank.
    if kind == "pointed":
        for dy in range(12):
            hline(px, w, 100 - dy, 100 + dy, tip_y - dy, TOOL)
        box(px, w, 88, tip_y - 60, 112, tip_y - 12, TOOL)
    elif kind == "flat":
        box(px, w, 88, tip_y - 60, 112, tip_y, TOOL)
    else:
        box(px, w, 96, tip_y - 60, 104, tip_y, TOOL)
        box(px, w, 84, tip_y - 10, 116, tip_y, TOOL)


def diagram(pid, hole_feature=False):
    px = [BACK] * (SIZE * SIZE)
    if hole_feature:
        code = pid - 14101
        incremental = code >= 500
        code %= 500
        kind = "back" if code >= 200 else "flat" if code >= 100 else "pointed"
        round_stock = False
        linked = False
        focus = 0
    else:
        cls = (pid - 13000) // 100
        rest = (pid - 13000) % 100
        back = pid >= 13775 and cls in (7, 8)
        kind = "back" if back else "pointed" if cls in (0, 1) else "flat"
        if back:
            rest = pid - (13775 if cls == 7 else 13875)
        round_stock = cls in (1, 8)
        linked = rest >= 50
        incremental = (rest % 50) >= 10
        focus = rest % 10
    if focus:
        # A focus highlight alone: the height it stands for, thick.
        y = {1: TOP_Y, 2: FLOOR_Y, 3: LINKED_Y, 4: FLOOR_Y - 14, 5: FLOOR_Y, 6: LINKED_Y, 7: TOP_Y}[focus]
        hline(px, SIZE, 20, 180, y - 1, FOCUS, thick=4)
    else:
        box(px, SIZE, 10, TOP_Y, 190, 190, STOCK)
        if round_stock:
            for y in range(TOP_Y, 191):
                put(px, SIZE, 10, y, BACK)
                put(px, SIZE, 190, y, BACK)
        box(px, SIZE, 86, TOP_Y, 114, FLOOR_Y, CUT)
        if hole_feature:
            for y in range(TOP_Y, FLOOR_Y + 1, 4):
                put(px, SIZE, 84, y, INK)
                put(px, SIZE, 116, y, INK)
        hline(px, SIZE, 10, 190, CP1_Y, PLANE, dash=6)
        hline(px, SIZE, 10, 190, CP2_Y, PLANE, dash=3)
        tool(px, SIZE, kind, FLOOR_Y)
        if linked:
            hline(px, SIZE, 20, 180, LINKED_Y, LINK, thick=2)
        if incremental:
            vline(px, SIZE, 150, CP1_Y, TOP_Y, INK)
            for d in range(5):
                hline(px, SIZE, 150 - d, 150 + d, CP1_Y + d, INK)
    number(px, SIZE, str(pid), 4, 4, INK, 2)
    return SIZE, SIZE, px


def switch(pid, on):
    w, h = 100, 24
    px = [(220, 220, 220)] * (w * h)
    bevel(px, w, h, (255, 255, 255), (115, 115, 115))
    box(px, w, w - 18, 6, w - 6, 17, (40, 180, 60) if on else (150, 150, 150))
    number(px, w, str(pid), 4, 9, INK, 1)
    return w, h, px


def pictures():
    ids = []
    bases = [13000, 13700, 13775, 13100, 13800, 13875]
    for b in bases:
        ids += [b, b + 10, b + 50, b + 60]
    for b in (13000, 13700):
        ids += [b + k for k in range(1, 8)]
    for top in (14101, 14131):
        for depth in range(6):
            for tool_add in (0, 50, 100, 200):
                for inc in (0, 500):
                    ids.append(top + depth + tool_add + inc)
    return sorted(set(ids))


def main():
    made = []
    for pid in pictures():
        w, h, px = diagram(pid, hole_feature=pid >= 14000)
        png(os.path.join(HERE, "%d.png" % pid), w, h, px)
        made.append(pid)
    for pid, on in ((3301, False), (3401, True), (3303, False), (3403, True)):
        w, h, px = switch(pid, on)
        png(os.path.join(HERE, "%d.png" % pid), w, h, px)
        made.append(pid)
    w, h, px = SIZE, SIZE, [BACK] * (SIZE * SIZE)
    number(px, SIZE, "3305", 4, 4, INK, 2)
    png(os.path.join(HERE, "3305.png"), w, h, px)
    made.append(3305)
    with open(os.path.join(HERE, "..", "drill.r"), "w") as f:
        f.write("# The drilling dialog's pictures: the hole diagrams and focus highlights (13000 to 13935),\n"
                "# the hole-feature pictures (14101 to 14836), the switches 3301/3401 and 3303/3403 and the\n"
                "# empty diagram 3305, drawn by drill/make_drill_images.py.\n")
        for pid in sorted(made):
            f.write("\nresource 'PICT' (%d) {\n\t\"drill/%d.png\"\n};\n" % (pid, pid))


if __name__ == "__main__":
    main()

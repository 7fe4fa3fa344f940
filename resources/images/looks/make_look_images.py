#!/usr/bin/env python3
"""Draws the pictures of the toolkit's classic item looks (PNG) into the program's own file's
folder (resources/kvmain/looks/); resources/kvmain/item_looks.r names them as 'PICT's:

  161 to 166  the pieces of a strip of tabs, 20 high: 161 the left end, 162 the body (stretched
              to the tab width), 163 the right end, 164 the joint whose right tab is selected,
              165 the joint between two unselected tabs, 166 the joint whose left tab is
              selected. The ends and the joints are 5 wide: a tab's stride is its body plus 5.
              The joints 164 and 166 are drawn level with the selected tab, so the unselected
              neighbour in them starts 2 rows lower, as unselected pieces are drawn.
  1001        the pop-up arrow, 15 x 8, on the face of the pop-up's field (erased in the
              dialog's background, the face grey).
  542 to 544  the slider track, 16 high: the left end and the right end (their widths are the
              thumb's margins) and the middle, stretched between them.
  538         the slider thumb, 11 x 16.

Ink is near black (5, 5, 5): dimming swaps exactly that colour with the disabled grey. The face
is the dialog face grey (0xDC). Run it again after changing the design.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "kvmain", "looks")

WHITE = (255, 255, 255)
FACE = (0xDC, 0xDC, 0xDC)
MID = (0x80, 0x80, 0x80)
DARK = (0x3C, 0x3C, 0x3C)
INK = (5, 5, 5)

TAB_HEIGHT = 20


def write_png(name, rows):
    height, width = len(rows), len(rows[0])
    data = b"".join(b"\0" + b"".join(struct.pack("BBB", *p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def columns(cols, height):
    """An image from column descriptions: each a list of (first row, colour) runs down to the bottom."""
    rows = [[FACE] * len(cols) for _ in range(height)]
    for x, runs in enumerate(cols):
        for i, (first, colour) in enumerate(runs):
            last = runs[i + 1][0] if i + 1 < len(runs) else height
            for y in range(first, last):
                rows[y][x] = colour
    return rows


def tab_pieces():
    h = TAB_HEIGHT
    # A tab's left outline climbs in white to its top edge; its right outline is dark with a mid
    # shadow inside it.
    left_end = columns([[(0, FACE), (3, WHITE)], [(0, FACE), (2, WHITE), (3, FACE)], [(0, FACE), (1, WHITE), (2, FACE)],
                        [(0, WHITE), (1, FACE)], [(0, WHITE), (1, FACE)]], h)
    body = columns([[(0, WHITE), (1, FACE)]] * 4, h)
    right_end = columns([[(0, WHITE), (1, FACE)], [(0, WHITE), (1, FACE)], [(0, FACE), (1, DARK), (2, FACE)],
                         [(0, FACE), (2, DARK), (3, MID)], [(0, FACE), (3, DARK)]], h)
    # Unselected on both sides: the left tab's right outline, then the right tab's left outline.
    between = columns([[(0, WHITE), (1, MID)], [(0, FACE), (1, DARK)], [(0, FACE), (2, WHITE)],
                       [(0, FACE), (1, WHITE), (2, FACE)], [(0, WHITE), (1, FACE)]], h)
    # The right tab selected: the left neighbour 2 rows lower, the selected outline to the top.
    right_selected = columns([[(0, FACE), (2, WHITE), (3, MID)], [(0, FACE), (3, DARK)], [(0, FACE), (2, WHITE)],
                              [(0, FACE), (1, WHITE), (2, FACE)], [(0, WHITE), (1, FACE)]], h)
    # The left tab selected: its right outline, then the right neighbour 2 rows lower.
    left_selected = columns([[(0, WHITE), (1, MID)], [(0, FACE), (1, DARK)], [(0, FACE), (4, WHITE)],
                             [(0, FACE), (3, WHITE), (4, FACE)], [(0, FACE), (2, WHITE), (3, FACE)]], h)
    write_png("tab_left_end.png", left_end)
    write_png("tab_body.png", body)
    write_png("tab_right_end.png", right_end)
    write_png("tab_joint_right_selected.png", right_selected)
    write_png("tab_joint.png", between)
    write_png("tab_joint_left_selected.png", left_selected)


def popup_arrow():
    rows = [[FACE] * 15 for _ in range(8)]
    for r in range(7):
        for x in range(1 + r, 14 - r):
            rows[r + 1][x] = INK
    write_png("popup_arrow.png", rows)


def slider():
    h = 16

    def groove_column(top, bottom):
        return [(0, FACE), (top, MID), (top + 1, DARK), (bottom - 1, WHITE), (bottom, FACE)]
    full = groove_column(6, 9)
    narrow = [(0, FACE), (7, MID), (9, FACE)]
    narrow_right = [(0, FACE), (7, WHITE), (9, FACE)]
    plain = [(0, FACE)]
    write_png("slider_left.png", columns([plain, plain, narrow, full, full, full], h))
    write_png("slider_middle.png", columns([full] * 4, h))
    write_png("slider_right.png", columns([full, full, full, narrow_right, plain, plain], h))
    # The thumb: a raised block over a pointer, a grip line down its middle.
    rows = [[FACE] * 11 for _ in range(h)]
    for y in range(12):
        for x in range(11):
            if y == 0 or x == 0:
                c = WHITE
            elif y == 11 or x == 10:
                c = DARK
            elif y == 10 or x == 9:
                c = MID
            else:
                c = FACE
            rows[y][x] = c
    for y in range(3, 9):
        rows[y][5] = MID
    for r in range(4):
        y = 12 + r
        for x in range(1 + r, 10 - r):
            rows[y][x] = DARK if x in (1 + r, 9 - r) else FACE
    write_png("slider_thumb.png", rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    tab_pieces()
    popup_arrow()
    slider()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the tile pictures of the palette lists (PNG) beside this script; tiles.r names them.

Each kind picture is 22 x 16 pixels: a frame in its family's colour on a light face, the
family's letter and the kind's number in 3 x 5 glyphs. Families: M mill operations and processes
(71 + kind, kinds 0 to 4), L lathe ones (11071 + kind), T mill tools (4501 + kind, kinds 0 to
25), R lathe tools (12301 + type, types 200 to 218, numbered from 200), X the tool type without a
kind (10006). The modifier icon 9055 is 8 x 8. The page arrows, shown in a list's arrow item
while it scrolls a page at a time (the mouse held beyond the arrow, or a drag over the last
tile), are 147 (up) and 148 (down), 35 x 17, and 155 and 156, 46 x 17, when tool position
numbers are shown: two stacked points. Run it again after changing the design.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

GLYPHS = {
    '0': ["###", "#.#", "#.#", "#.#", "###"], '1': [".#.", "##.", ".#.", ".#.", "###"],
    '2': ["###", "..#", "###", "#..", "###"], '3': ["###", "..#", "###", "..#", "###"],
    '4': ["#.#", "#.#", "###", "..#", "..#"], '5': ["###", "#..", "###", "..#", "###"],
    '6': ["###", "#..", "###", "#.#", "###"], '7': ["###", "..#", ".#.", ".#.", ".#."],
    '8': ["###", "#.#", "###", "#.#", "###"], '9': ["###", "#.#", "###", "..#", "###"],
    'M': ["#.#", "###", "###", "#.#", "#.#"], 'L': ["#..", "#..", "#..", "#..", "###"],
    'T': ["###", ".#.", ".#.", ".#.", ".#."], 'R': ["##.", "#.#", "##.", "#.#", "#.#"],
    'X': ["#.#", "#.#", ".#.", "#.#", "#.#"],
}

FACE = (236, 236, 236)
FAMILIES = {'M': (40, 90, 200), 'L': (30, 150, 60), 'T': (200, 110, 20), 'R': (150, 40, 150),
            'X': (120, 120, 120)}


def write_png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


def text_pixels(text, left, top):
    out = set()
    for i, c in enumerate(text):
        for gy, row in enumerate(GLYPHS[c]):
            for gx, g in enumerate(row):
                if g == '#':
                    out.add((left + 4 * i + gx, top + gy))
    return out


def kind_picture(name, family, number):
    colour = FAMILIES[family]
    ink = text_pixels(family + number, 3, 5)

    def pixel(x, y):
        if x in (0, 21) or y in (0, 15):
            return colour
        return colour if (x, y) in ink else FACE
    write_png(name, 22, 16, pixel)


def arrow(name, width, up):
    cx = width // 2

    def pixel(x, y):
        if x in (0, width - 1) or y in (0, 16):
            return (120, 128, 140)
        for tip in (3, 9) if up else (13, 7):  # two points, 6 rows apart
            row = y - tip if up else tip - y
            if 0 <= row <= 4 and abs(x - cx) <= row:
                return (0, 0, 0)
        return (200, 200, 200)
    write_png(name, width, 17, pixel)


def modifier(name):
    def pixel(x, y):
        return (200, 30, 30) if x in (0, 7) or y in (0, 7) or x == y else (255, 255, 255)
    write_png(name, 8, 8, pixel)


def main():
    for kind in range(5):
        kind_picture(f"mill_op_{kind}.png", 'M', str(kind))
        kind_picture(f"lathe_op_{kind}.png", 'L', str(kind))
    for kind in range(26):
        kind_picture(f"mill_tool_{kind}.png", 'T', str(kind))
    for kind in range(200, 219):
        kind_picture(f"lathe_tool_{kind}.png", 'R', str(kind - 200))
    kind_picture("tool_other.png", 'X', "")
    modifier("modifier.png")
    arrow("arrow_up.png", 35, True)
    arrow("arrow_down.png", 35, False)
    arrow("arrow_up_pos.png", 46, True)
    arrow("arrow_down_pos.png", 46, False)


if __name__ == "__main__":
    main()

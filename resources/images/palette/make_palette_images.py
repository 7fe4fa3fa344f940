#!/usr/bin/env python3
"""Draws the view palette's pictures (PNG) beside this script; palette.r names them.

The palette's picture is 100 x 100 pixels about the centre (50, 50): a ring of eight buttons
between radius 24.5 and 49.5, each the octant the palette's click rule gives it, and the ball of
radius 23 inside. Each button's normal, pressed and mask pictures cover its image rectangle; the
mask's ink is the button's hit region. Run it again after changing the design.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# top, left, bottom, right
BUTTONS = [(0, 49, 33, 85), (14, 64, 51, 99), (49, 67, 85, 99), (67, 48, 99, 84),
           (65, 12, 99, 51), (48, 0, 85, 32), (13, 0, 51, 33), (0, 15, 32, 51)]
BALL = (27, 27, 73, 73)
HANDLES = {5027: (24, 46, 29, 53), 5029: (46, 24, 53, 29), 5030: (46, 70, 53, 75), 5028: (70, 46, 75, 53)}

# 3 x 5 letters: top view, front, side, isometric, re-render, previous, fit, current CS.
GLYPHS = {
    'T': ["###", ".#.", ".#.", ".#.", ".#."], 'F': ["###", "#..", "##.", "#..", "#.."],
    'S': ["###", "#..", "###", "..#", "###"], 'I': ["###", ".#.", ".#.", ".#.", "###"],
    'R': ["##.", "#.#", "##.", "#.#", "#.#"], 'P': ["##.", "#.#", "##.", "#..", "#.."],
    'Z': ["###", "..#", ".#.", "#..", "###"], 'C': ["###", "#..", "#..", "#..", "###"],
    'X': ["#.#", "#.#", ".#.", "#.#", "#.#"],
}
LETTERS = "TFSIRPZC"


def button_at(h, v):
    x, y = h - 50, v - 50
    if y < 0 and x >= 0:
        return 0 if -y >= x else 1
    if y >= 0 and x >= 0:
        return 2 if y < x else 3
    if y >= 0:
        return 4 if -x < y else 5
    return 6 if x < y else 7


def in_ring(h, v):
    r = math.hypot(h + 0.5 - 50, v + 0.5 - 50)
    return 24.5 <= r <= 49.5


def write_png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixel(x, y)) for x in range(width))
                    for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def glyph_pixels(letter, cx, cy):
    """Palette pixels of a letter drawn twice its size about (cx, cy)."""
    out = set()
    rows = GLYPHS[letter]
    for gy, row in enumerate(rows):
        for gx, c in enumerate(row):
            if c == '#':
                for dy in (0, 1):
                    for dx in (0, 1):
                        out.add((int(cx) - 3 + 2 * gx + dx, int(cy) - 5 + 2 * gy + dy))
    return out


def button(i, stem, letter, face, pressed_face):
    top, left, bottom, right = BUTTONS[i]
    w, h = right - left, bottom - top
    a = (22.5 + i * 45) * math.pi / 180  # the octant's middle, clockwise from up
    cx, cy = 50 + 37 * math.sin(a), 50 - 37 * math.cos(a)
    ink = glyph_pixels(letter, cx, cy)

    def sector(x, y):
        px, py = left + x, top + y
        return in_ring(px, py) and button_at(px, py) == i

    def draw(colour, mark):
        def pixel(x, y):
            if not sector(x, y):
                return WHITE
            return mark if (left + x, top + y) in ink else colour
        return pixel

    write_png(stem[0], w, h, draw(face, (40, 40, 40)))
    write_png(stem[1], w, h, draw(pressed_face, (250, 250, 250)))
    if stem[2]:
        write_png(stem[2], w, h, lambda x, y: BLACK if sector(x, y) else WHITE)


def main():
    faces = (200, 204, 212)
    pressed = (96, 104, 128)
    for i in range(8):
        button(i, ("b%d.png" % i, "b%dp.png" % i, "b%dm.png" % i), LETTERS[i], faces, pressed)
    # The machine's own side and isometric buttons: without the machine's flag, and on a lathe.
    button(2, ("side_plain.png", "side_plainp.png", None), 'S', (214, 208, 196), (128, 110, 90))
    button(3, ("iso_plain.png", "iso_plainp.png", None), 'I', (214, 208, 196), (128, 110, 90))
    button(2, ("side_lathe.png", "side_lathep.png", None), 'Z', (196, 214, 200), (90, 128, 100))
    button(3, ("iso_lathe.png", "iso_lathep.png", None), 'X', (196, 214, 200), (90, 128, 100))

    def disc(radius, colour, shade):
        def pixel(x, y):
            d = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
            if d > radius - 0.5:
                return WHITE
            if not shade:
                return colour
            k = 1.0 - 0.45 * d / radius
            return tuple(min(255, int(c * k + 60 * (1 - k))) for c in colour)
        return pixel
    write_png("ball.png", 46, 46, disc(23, (150, 170, 220), True))
    write_png("ballm.png", 46, 46, disc(23, BLACK, False))
    for pid, (top, left, bottom, right) in HANDLES.items():
        w, h = right - left, bottom - top
        write_png("handle%d.png" % pid, w, h,
                  lambda x, y, w=w, h=h: (230, 230, 230) if (x == w // 2 or y == h // 2) else (70, 70, 80))
    backs = {"back_none.png": (120, 124, 132), "back_part.png": (100, 108, 124),
             "back_plain_none.png": (124, 120, 112), "back_plain_part.png": (112, 104, 92),
             "back_lathe_none.png": (112, 124, 116), "back_lathe_part.png": (92, 112, 100)}
    for name, colour in backs.items():
        write_png(name, 99, 99, lambda x, y, c=colour: c if math.hypot(x + 0.5 - 50, y + 0.5 - 50) <= 49.5 else WHITE)
    write_png("palm.png", 99, 99, lambda x, y: BLACK if math.hypot(x + 0.5 - 50, y + 0.5 - 50) <= 49.5 else WHITE)


if __name__ == "__main__":
    main()

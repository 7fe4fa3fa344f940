#!/usr/bin/env python3
"""Draws the check-box and radio-button glyphs (PNG) into the program's own file's folder
(resources/kvmain/glyphs/); resources/kvmain/control_glyphs.r names them as 'PICT' 2004 to 2007.

The control definition copies them in black and white (black takes the title ink, white the
background): the check boxes are 12 x 12 (copied one pixel larger, the extra row and column
white), the radio buttons 14 x 14. Run it again after changing the design.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "kvmain", "glyphs")

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def write_png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


# The tick of a set check box: a short stroke down to (4, 8), a long one up to (9, 3); two pixels thick.
TICK = {(2, 5), (3, 6), (4, 7), (5, 6), (6, 5), (7, 4), (8, 3), (9, 2)}
TICK |= {(x, y + 1) for (x, y) in TICK}


def check(on):
    def pixel(x, y):
        if x in (0, 11) or y in (0, 11):
            return BLACK
        return BLACK if on and (x, y) in TICK else WHITE
    return pixel


def radio(on):
    def pixel(x, y):
        d = (x + 0.5 - 7) ** 2 + (y + 0.5 - 7) ** 2
        if 5.5 ** 2 <= d <= 7 ** 2:
            return BLACK
        if d > 7 ** 2:
            return WHITE
        return BLACK if on and d <= 2.6 ** 2 else WHITE
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("check_off.png", 12, 12, check(False))
    write_png("check_on.png", 12, 12, check(True))
    write_png("radio_off.png", 14, 14, radio(False))
    write_png("radio_on.png", 14, 14, radio(True))


if __name__ == "__main__":
    main()

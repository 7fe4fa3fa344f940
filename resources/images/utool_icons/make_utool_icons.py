# Draws the utility tools' icons (16 x 16), one colour per kind k = 0 to 8 (feed rate, spindle
# speed, tool offset number, text, cutter compensation, dwell, program stop, tool sub-position,
# minimum angle): 7017 + k the icon (a disc with a white dot for the kind's number of eighths),
# 7417 + k the selected icon (the same with a yellow ring), 7517 + k the mask (the disc).
import math
import os
import struct
import zlib

SIZE = 16
BLACK, WHITE, YELLOW = (0, 0, 0), (255, 255, 255), (250, 210, 0)
COLOURS = [(200, 40, 40), (40, 140, 60), (40, 90, 200), (120, 60, 160), (200, 110, 20),
           (20, 150, 160), (160, 30, 90), (90, 90, 90), (150, 130, 30)]


def write_png(name, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(png)


def radius(x, y):
    return math.hypot(x - 7.5, y - 7.5)


def icon(k, selected):
    def pixel(x, y):
        r = radius(x, y)
        if r > 7.5:
            return WHITE
        if selected and r > 5.5:
            return YELLOW
        # The kind's mark: a white spoke at the angle of its number.
        a = math.atan2(y - 7.5, x - 7.5)
        if r < 4.5 and abs(math.remainder(a - k * math.pi / 4.5, 2 * math.pi)) < 0.35:
            return WHITE
        return COLOURS[k]
    return pixel


def main():
    for k in range(9):
        write_png("icon_%d.png" % k, icon(k, False))
        write_png("selected_%d.png" % k, icon(k, True))
        write_png("mask_%d.png" % k, lambda x, y: BLACK if radius(x, y) <= 7.5 else WHITE)


if __name__ == "__main__":
    main()

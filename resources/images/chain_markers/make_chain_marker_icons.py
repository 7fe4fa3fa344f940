# Draws the chain markers' icons (16 x 16) and their masks: 7000 + n the icon of marker slot n,
# 7500 + n its mask (black where the icon is opaque). Slot 0 the start-entity marker (a green
# flag), 1 the end-entity marker (a red flag), 2 the start point (a green diamond), 3 the end
# point (a red diamond), 4 the entry point (a blue ring).
import os
import struct
import zlib

SIZE = 16
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
GREEN, RED, BLUE = (30, 150, 50), (200, 40, 40), (40, 80, 210)


def write_png(name, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(png)


def flag(x, y):
    # A pole on the left, a pennant to its right.
    if x in (2, 3) and 1 <= y <= 14:
        return "pole"
    if 4 <= x <= 13 and 1 <= y <= 8 and x - 4 <= (8 - abs(y - 4.5) * 2):
        return "cloth"
    return None


def diamond(x, y):
    return abs(x - 7.5) + abs(y - 7.5) <= 6.5


def ring(x, y):
    r = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    return 3.5 <= r <= 7.0


def shapes():
    return [
        (lambda x, y: flag(x, y) is not None, lambda x, y: BLACK if flag(x, y) == "pole" else GREEN),
        (lambda x, y: flag(x, y) is not None, lambda x, y: BLACK if flag(x, y) == "pole" else RED),
        (diamond, lambda x, y: GREEN),
        (diamond, lambda x, y: RED),
        (ring, lambda x, y: BLUE),
    ]


def main():
    for n, (inside, colour) in enumerate(shapes()):
        write_png("icon_%d.png" % n, lambda x, y: colour(x, y) if inside(x, y) else WHITE)
        write_png("mask_%d.png" % n, lambda x, y: BLACK if inside(x, y) else WHITE)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the frames of the printed keyboard shortcut reference (sheet.png, 500 x 700 points):
a dark title band and one dark band under each of the twelve section headers, whose texts are
printed white over them; the rest is white."""
import struct
import zlib

W, H = 500, 700
DARK = (40, 56, 96)
# (x0, y0, x1, y1): the title band and the header bands (a header's baseline lies 3 above a
# band's bottom).
BANDS = [(0, 0, W, 32)]
for x0, x1, ys in ((10, 205, (58, 144, 279, 484, 550, 592)), (205, 490, (58, 305, 352, 469, 524, 592))):
    BANDS += [(x0, y - 11, x1, y + 3) for y in ys]


def main():
    rows = []
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            dark = any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in BANDS)
            row += bytes(DARK if dark else (255, 255, 255))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(__file__.rsplit("/", 1)[0] + "/sheet.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()

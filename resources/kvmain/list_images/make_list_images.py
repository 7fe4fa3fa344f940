#!/usr/bin/env python3
"""Draws the list images (resource 'BMP ' 127) as one PNG strip, with no library beyond the
standard one: eight 16 x 16 images side by side on magenta, the colour the lists make
transparent. The images: a folder, a document, a tool, a check mark, a cross, a dot, an arrow up
and an arrow down."""
import struct
import zlib

W, H = 16 * 8, 16
MAGENTA = (255, 0, 255)


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def inside(k, x, y):
    """The colour of image k at (x, y), or None for the transparent background."""
    if k == 0:  # folder
        if 2 <= x <= 13 and 4 <= y <= 12 or 2 <= x <= 6 and y == 3:
            return (214, 170, 60)
    elif k == 1:  # document
        if 3 <= x <= 12 and 1 <= y <= 14:
            return (40, 40, 40) if x in (3, 12) or y in (1, 14) else (250, 250, 250)
    elif k == 2:  # tool: shank and a narrower cutter
        if 6 <= x <= 9 and 1 <= y <= 7 or 7 <= x <= 8 and 8 <= y <= 14:
            return (90, 110, 140)
    elif k == 3:  # check mark
        if abs(y - (x + 4)) <= 1 and 2 <= x <= 6 or abs(y - (16 - x)) <= 1 and 6 <= x <= 13:
            return (0, 150, 0)
    elif k == 4:  # cross
        if 2 <= x <= 13 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1):
            return (200, 0, 0)
    elif k == 5:  # dot
        if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 20:
            return (0, 90, 200)
    elif k == 6:  # arrow up
        if y >= 2 and abs(x - 7.5) <= (y - 2) * 0.7 and y <= 8 or 6 <= x <= 9 and 8 <= y <= 13:
            return (60, 60, 60)
    elif k == 7:  # arrow down
        if y <= 13 and abs(x - 7.5) <= (13 - y) * 0.7 and y >= 7 or 6 <= x <= 9 and 2 <= y <= 7:
            return (60, 60, 60)
    return None


rows = []
for y in range(H):
    row = []
    for x in range(W):
        c = inside(x // 16, x % 16, y)
        row.append(c if c is not None else MAGENTA)
    rows.append(row)
png(__file__.rsplit("/", 1)[0] + "/list_images.png", rows)

#!/usr/bin/env python3
"""Draws the table dialog's pictures (resources 'BMP ' 1051 and 1052) with the standard library
only: a section of a counterbored clearance hole for the bolt table and a section of a tapped
hole with its tap drill for the thread table, 96 x 120, dark lines on white."""
import struct
import zlib

W, H = 96, 120
WHITE, INK, CUT = (255, 255, 255), (30, 30, 30), (190, 200, 215)


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def bolt(x, y):
    """Material is hatched; the hole is white: counterbore 28 wide to y 40, hole 14 wide to the
    bottom, a chamfer at the counterbore's floor."""
    cx = abs(x - W // 2)
    top = 12
    if y < top:
        return WHITE
    hole = cx <= 14 if y < 40 else cx <= 7 + max(0, 44 - y) if y < 44 else cx <= 7
    if hole:
        return WHITE
    edge = (cx == 15 and y < 40) or (y == 40 and 8 <= cx <= 15) or (cx == 8 and y >= 44) or y == top
    if edge:
        return INK
    return CUT if (x + y) % 6 else INK


def thread(x, y):
    """A tapped hole: the drill 20 wide to y 100 with a point, teeth of the thread to y 80."""
    cx = abs(x - W // 2)
    top = 12
    if y < top:
        return WHITE
    drill = 10 if y < 100 else 10 - (y - 100)
    if cx <= drill:
        return WHITE
    if y < 80 and cx <= 10 + (3 - abs((y % 8) - 4)):
        return INK
    if y == top or cx == drill + 1:
        return INK
    return CUT if (x + y) % 6 else INK


if __name__ == "__main__":
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, "bolt_table.png"), [[bolt(x, y) for x in range(W)] for y in range(H)])
    png(os.path.join(here, "thread_table.png"), [[thread(x, y) for x in range(W)] for y in range(H)])

#!/usr/bin/env python3
"""Draws the tap and bolt pages' hole pictures ('PICT' 18229 / 18329 the tapped hole with its
drill depth to the full diameter or to the point, 18622 / 18722 the bolt hole the same way), 170
x 110, with the standard library only: a section of the part hatched, the hole white, the
measured depth marked by a red line."""
import os
import struct
import zlib

W, H = 170, 110
WHITE, INK, CUT, MARK = (255, 255, 255), (30, 30, 30), (190, 200, 215), (200, 30, 30)


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


TOP, FULL, TIP = 14, 80, 92
CX = 70


def hole_width(y, bolt):
    """Half the hole's width at row y (None outside the hole)."""
    if y < TOP:
        return None
    if bolt and y < 36:
        return 26                      # the counterbore
    if y < FULL:
        return 12
    if y < TIP:
        return 12 - (y - FULL)         # the drill point
    return None


def draw(bolt, point):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            half = hole_width(y, bolt)
            inside = half is not None and abs(x - CX) <= half
            mark_y = TIP - 1 if point else FULL
            if x >= 110 and x <= 160 and y == mark_y:
                row.append(MARK)
            elif x == 135 and TOP <= y <= mark_y:
                row.append(MARK)
            elif x >= 100:
                row.append(WHITE)
            elif y < TOP:
                row.append(WHITE)
            elif inside:
                # a tapped hole shows its thread teeth along the upper part
                if not bolt and y < 60 and abs(x - CX) >= half - (2 - abs((y % 6) - 3) // 2):
                    row.append(INK)
                else:
                    row.append(WHITE)
            elif half is not None and abs(x - CX) == half + 1:
                row.append(INK)
            elif y == TOP:
                row.append(INK)
            else:
                row.append(CUT if (x + y) % 7 else INK)
        rows.append(row)
    return rows


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, bolt, point in [("tap_full", False, False), ("tap_point", False, True),
                              ("bolt_full", True, False), ("bolt_point", True, True)]:
        png(os.path.join(here, name + ".png"), draw(bolt, point))

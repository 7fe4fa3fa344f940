#!/usr/bin/env python3
"""Draws the About box's logos (resources 'PNG ' 9056 and 9057) as PNG files, with no library
beyond the standard one: a band with a milling-cutter mark (a disc with four flutes and a shank)
and a tool path swept beside it, in the program's colours and in a second product's."""
import struct
import zlib

W, H = 400, 60


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def logo(band, mark, path_colour):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            # The band darkens towards its foot.
            t = y / (H - 1)
            c = tuple(int(band[i] * (1.0 - 0.35 * t)) for i in range(3))
            # The cutter: a disc of radius 20 at (40, 30) with four flutes cut out of it.
            dx, dy = x - 40, y - 30
            if dx * dx + dy * dy <= 400:
                flute = (abs(dx) <= 2 and abs(dy) >= 8) or (abs(dy) <= 2 and abs(dx) >= 8)
                c = band if flute else mark
            # The path: a stepped line from the cutter to the right edge.
            step = 14 + 8 * ((x - 70) // 60 % 2) if x >= 70 else -1
            if x >= 70 and x < W - 10 and abs(y - (30 + step - 18)) <= 1:
                c = path_colour
            if x >= 70 and x < W - 10 and (x - 70) % 60 in (0, 1) and 26 <= y <= 34 + 4:
                c = path_colour
            row.append(c)
        rows.append(row)
    return rows


png("about_logo.png", logo((28, 52, 96), (236, 240, 244), (255, 160, 40)))
png("about_logo_other.png", logo((40, 84, 52), (236, 240, 244), (250, 220, 80)))

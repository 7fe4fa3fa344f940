#!/usr/bin/env python3
"""Draws the stock wizard's pictures ('PICT' 19200 to 19211 and the chosen looks of the choice
pictures, id + 100) with the standard library only: the stock seen from above, grey, with its
hole white; the pages' pictures mark the values typed on the page in red."""
import os
import struct
import zlib

WHITE, INK, STOCK, MARK, CHOSEN = (255, 255, 255), (30, 30, 30), (190, 200, 215), (200, 30, 30), (214, 228, 250)


def png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def inside(shape, x, y, cx, cy, r):
    if shape == "rect":
        return abs(x - cx) <= r and abs(y - cy) <= r * 0.7
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def edge(shape, x, y, cx, cy, r):
    return inside(shape, x, y, cx, cy, r) and not inside(shape, x, y, cx, cy, r - 1.5)


def draw(w, h, stock, hole, marks, background):
    cx, cy = w / 2, h / 2
    outer, inner = min(w, h) * 0.42, min(w, h) * 0.18
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            px = background
            if inside(stock, x, y, cx, cy, outer):
                px = STOCK
            if hole and inside(hole, x, y, cx, cy, inner):
                px = WHITE
            if edge(stock, x, y, cx, cy, outer) or (hole and edge(hole, x, y, cx, cy, inner)):
                px = INK
            if marks:
                r = inner if hole else outer
                # a red line across the typed extent, through the centre
                if abs(y - cy) < 1 and abs(x - cx) <= r:
                    px = MARK
                if abs(x - cx) < 1 and abs(y - cy) < 4:
                    px = MARK
            row.append(px)
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    choices = {
        "block": ("rect", None), "cylinder": ("round", None),
        "block_rect_hole": ("rect", "rect"), "block_round_hole": ("rect", "round"),
        "cylinder_rect_hole": ("round", "rect"), "cylinder_round_hole": ("round", "round"),
    }
    for name, (stock, hole) in choices.items():
        png(os.path.join(here, name + ".png"), draw(120, 100, stock, hole, False, WHITE))
        png(os.path.join(here, name + "_chosen.png"), draw(120, 100, stock, hole, False, CHOSEN))
    pages = {
        "block_limits": ("rect", None), "cylinder_limits": ("round", None),
        "block_round_hole_limits": ("rect", "round"), "block_rect_hole_limits": ("rect", "rect"),
        "cylinder_round_hole_limits": ("round", "round"), "cylinder_rect_hole_limits": ("round", "rect"),
    }
    for name, (stock, hole) in pages.items():
        png(os.path.join(here, name + ".png"), draw(160, 188, stock, hole, True, WHITE))


if __name__ == "__main__":
    main()

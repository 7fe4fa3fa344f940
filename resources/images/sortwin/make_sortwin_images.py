#!/usr/bin/env python3
"""Draws the drill-position sort window's pictures (PNG) beside this script; ../sortwin.r names
them.

The pattern picture of item 20 (96 x 96): the order in which the sort visits a set of positions,
drawn as a path from a large red start dot through the positions to an arrow head.
  8210 + c: bands stacked along Y (rows), entered zig-zag;
  8220 + c: bands stacked along X (columns), entered zig-zag;
  8230 + c: nearest neighbour over an irregular set;
  8240:     the reverse order (the first row's order, and below it the same positions backwards);
where c is the start corner: 0 maximum X and Y, 1 minimum X and maximum Y, 2 maximum X and
minimum Y, 3 minimum X and Y. Each order is worked out here by the sort's own rule on the drawn
positions.
The illustrations of items 21 to 26 (46 x 48), 8251 to 8256: 21 the width of column bands, 22 the
gap that splits a column, 23 the width of row bands, 24 the gap that splits a row, 25 the order
before a reversal and 26 after it.
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, box, png, put, stamp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BACK, FRAME, INK, PATH, START, BAND, DIM = ((255, 255, 255), (128, 128, 128), (20, 20, 20),
                                            (0, 80, 200), (210, 30, 30), (222, 232, 248), (0, 140, 60))


def canvas(w, h):
    px = [BACK] * (w * h)
    for x in range(w):
        px[x] = px[(h - 1) * w + x] = FRAME
    for y in range(h):
        px[y * w] = px[y * w + w - 1] = FRAME
    return px


def line(px, w, a, b, c):
    (x0, y0), (x1, y1) = a, b
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        put(px, w, round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def dot(px, w, p, r, c):
    box(px, w, p[0] - r, p[1] - r, p[0] + r, p[1] + r, c)


def arrow_head(px, w, a, b, c, size=5):
    """An arrow head at b pointing away from a."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = max((dx * dx + dy * dy) ** 0.5, 1e-9)
    ux, uy = dx / n, dy / n
    for s in range(size + 1):
        for t in range(-s // 2 - 1, s // 2 + 2):
            put(px, w, round(b[0] - ux * s - uy * t * 0.6), round(b[1] - uy * s + ux * t * 0.6), c)


def path_picture(points, order):
    w = h = 96
    px = canvas(w, h)
    pts = [points[i] for i in order]
    for a, b in zip(pts, pts[1:]):
        line(px, w, a, b, PATH)
    for p in points:
        dot(px, w, p, 2, INK)
    dot(px, w, pts[0], 4, START)
    if len(pts) > 1:
        a, b = pts[-2], pts[-1]
        # The head stops short of the last dot so that both stay visible.
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = max((dx * dx + dy * dy) ** 0.5, 1e-9)
        arrow_head(px, w, a, (round(b[0] - dx / n * 4), round(b[1] - dy / n * 4)), PATH, 6)
    return px


# Part coordinates (Y up) drawn with Y down: screen y = 96 - part y.
GRID = [(x, y) for y in (76, 48, 20) for x in (20, 48, 76)]


def corner_of(c):
    return (c & 1) == 0, (c & 2) == 0  # start at maximum X, at maximum Y


def band_order(points, rows, max_x, max_y):
    """Bands one grid step wide, no gaps: each next band entered at its nearer end."""
    along, across = (0, 1) if rows else (1, 0)
    start_across_max = max_y if rows else max_x
    start_along_max = max_x if rows else max_y
    bands = sorted({p[across] for p in points}, reverse=start_across_max)
    order, forward = [], not start_along_max
    for b in bands:
        members = sorted((i for i, p in enumerate(points) if p[across] == b), key=lambda i: points[i][along])
        order += members if forward else members[::-1]
        forward = not forward
    return order


def nearest_order(points, max_x, max_y):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    cur = (max(xs) if max_x else min(xs), max(ys) if max_y else min(ys))
    rest, order = list(range(len(points))), []
    while rest:
        best = min(rest, key=lambda i: (points[i][0] - cur[0]) ** 2 + (points[i][1] - cur[1]) ** 2)
        rest.remove(best)
        order.append(best)
        cur = points[best]
    return order


SCATTER = [(16, 70), (34, 80), (50, 62), (74, 78), (80, 44), (58, 34), (30, 40), (18, 18), (62, 14)]


def screen(points):
    return [(x, 96 - y) for x, y in points]


def text(px, w, s, x, y, c):
    for i, ch in enumerate(s):
        stamp(px, w, GLYPHS[ch], x + 6 * i, y, c)


def reverse_picture():
    w = h = 96
    px = canvas(w, h)
    top = [(16 + 21 * i, 22) for i in range(4)]
    bottom = [(16 + 21 * i, 70) for i in range(4)]
    for pts, labels in ((top, "1234"), (bottom, "4321")):
        for a, b in zip(pts, pts[1:]):
            line(px, w, a, b, PATH)
        for p, ch in zip(pts, labels):
            dot(px, w, p, 2, INK)
            stamp(px, w, GLYPHS[ch], p[0] - 2, p[1] + 6, INK)
    dot(px, w, top[0], 4, START)
    arrow_head(px, w, top[2], (top[3][0] - 4, top[3][1]), PATH, 6)
    dot(px, w, bottom[3], 4, START)
    arrow_head(px, w, bottom[1], (bottom[0][0] + 4, bottom[0][1]), PATH, 6)
    # The turn between the two: the same positions, taken from the other end.
    line(px, w, (86, 34), (86, 56), FRAME)
    arrow_head(px, w, (86, 34), (86, 58), FRAME, 4)
    return px


def illustration(kind, rows):
    """kind 'width': two bands with the width measured across them; 'gap': one band split by a
    gap wider than the gap distance. rows: bands along X (stacked along Y), else transposed."""
    w, h = 46, 48
    px = canvas(w, h)

    def at(a, b):  # a along the band, b across it
        return (a, b) if rows else (b, a)
    if kind == 'width':
        for lo in (8, 26):
            for a in range(4, 33):
                for b in range(lo, lo + 14):
                    x, y = at(a, b)
                    put(px, w, x, y, BAND)
            for a in (8, 18, 28):
                dot(px, w, at(a, lo + 7), 2, INK)
        # The width: a measure across the first band, right of (or below) it.
        for b in range(8, 22):
            x, y = at(38, b)
            put(px, w, x, y, DIM)
        for a in range(35, 42):
            for b in (8, 21):
                x, y = at(a, b)
                put(px, w, x, y, DIM)
    else:
        for a in range(4, 42):
            for b in range(17, 31):
                x, y = at(a, b)
                put(px, w, x, y, BAND)
        for a in (7, 14, 32, 39):
            dot(px, w, at(a, 24), 2, INK)
        # The gap between the two runs, measured along the band.
        for a in range(14, 33):
            x, y = at(a, 38)
            put(px, w, x, y, DIM)
        for a in (14, 32):
            for b in range(35, 42):
                x, y = at(a, b)
                put(px, w, x, y, DIM)
    return px


def order_picture(labels):
    w, h = 46, 48
    px = canvas(w, h)
    pts = [(9 + 14 * i, 18) for i in range(3)]
    for a, b in zip(pts, pts[1:]):
        line(px, w, a, b, PATH)
    for p, ch in zip(pts, labels):
        dot(px, w, p, 2, INK)
        stamp(px, w, GLYPHS[ch], p[0] - 2, p[1] + 8, INK)
    first = labels.index('1')
    dot(px, w, pts[first], 3, START)
    return px


def main():
    out = {}
    for c in range(4):
        mx, my = corner_of(c)
        grid = screen(GRID)
        out[8210 + c] = path_picture(grid, band_order(GRID, True, mx, my))
        out[8220 + c] = path_picture(grid, band_order(GRID, False, mx, my))
        out[8230 + c] = path_picture(screen(SCATTER), nearest_order(SCATTER, mx, my))
    out[8240] = reverse_picture()
    for pid, w, h in [(k, 96, 96) for k in out]:
        png(os.path.join(HERE, "%d.png" % pid), w, h, out[pid])
    small = {8251: illustration('width', False), 8252: illustration('gap', False),
             8253: illustration('width', True), 8254: illustration('gap', True),
             8255: order_picture("123"), 8256: order_picture("321")}
    for pid, px in small.items():
        png(os.path.join(HERE, "%d.png" % pid), 46, 48, px)


main()

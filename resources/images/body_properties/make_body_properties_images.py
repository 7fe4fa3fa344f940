#!/usr/bin/env python3
"""Draws the body properties window's two slider-end pictures (PNG) beside this script;
../body_properties.r names them.

Both are 20 x 20: 31500, at the coarse end of the facet tolerance slider, a hexagon (a circle
faceted coarsely); 31501, at the fine end, a round circle. Run it again after changing the design.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import png, put  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 20
WHITE, INK = (255, 255, 255), (64, 64, 64)


def segment(px, a, b):
    steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        put(px, SIZE, int(round(a[0] + (b[0] - a[0]) * t)), int(round(a[1] + (b[1] - a[1]) * t)), INK)


def polygon(sides):
    px = [WHITE] * (SIZE * SIZE)
    c, r = 9.5, 8
    pts = [(c + r * math.cos(2 * math.pi * k / sides), c + r * math.sin(2 * math.pi * k / sides))
           for k in range(sides)]
    for k in range(sides):
        segment(px, pts[k], pts[(k + 1) % sides])
    return px


def main():
    png(os.path.join(HERE, "b31500.png"), SIZE, SIZE, polygon(6))
    png(os.path.join(HERE, "b31501.png"), SIZE, SIZE, polygon(48))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the synchronisation chart's pictures (PNG) beside this script; ../syncchart.r names them.

Buttons are 22 x 20 faces with a letter or sign: the normal form light, the pressed form dark
with the edges swapped, the disabled form with grey ink. The mode strip's radios show their mode
number; the check boxes are 16 x 16; the work-piece label (9) is a 50 x 20 field the chart writes
its label on. The header band is 20 pixels high: 20035 over the time axis, 20041 over a column
(the chart stretches it), 20040 and 20042 its ends; 20043 to 20045 are the plates along the top
of every column in modes 1 (sync points, the light blue of the operations' own points), 2
(operation order, green) and 3 (spindle speed, orange), 62 x 4; 20002 is the clock over the time
axis, 16 x 16. 26001 to 26003 are the change labels (a spindle, a part move and a mode change).
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import bevel, box, number, png, hline  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LIGHT, DARK, FACE, PRESSED = (255, 255, 255), (115, 115, 115), (220, 220, 220), (150, 150, 150)


def button(w, h, text, look, ink=(20, 20, 20)):
    px = [PRESSED if look == 1 else FACE] * (w * h)
    light, dark = (DARK, LIGHT) if look == 1 else (LIGHT, DARK)
    bevel(px, w, h, light, dark)
    if look == 2:
        ink = (160, 160, 160)
    if text:
        x0 = (w - (6 * len(text) - 1)) // 2
        number(px, w, text, x0, (h - 7) // 2, ink, 1)
    return px


def field(w, h):
    px = [(255, 255, 255)] * (w * h)
    bevel(px, w, h, DARK, LIGHT)
    return px


def check(on):
    px = [(255, 255, 255)] * (16 * 16)
    bevel(px, 16, 16, DARK, LIGHT)
    if on:
        box(px, 16, 4, 4, 11, 11, (20, 20, 20))
    return px


def band(w, cap=None):
    px = [(200, 205, 215)] * (w * 20)
    hline(px, w, 0, w - 1, 0, LIGHT)
    hline(px, w, 0, w - 1, 19, DARK)
    if cap == 'left':
        for y in range(20):
            px[y * w] = DARK
    if cap == 'right':
        for y in range(20):
            px[y * w + w - 1] = DARK
    return px


def plate(colour):
    px = [colour] * (62 * 4)
    hline(px, 62, 0, 61, 3, DARK)
    return px


def clock():
    px = [(200, 205, 215)] * (16 * 16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 7.5 ** 2:
                px[y * 16 + x] = (20, 20, 20) if d > 6.2 ** 2 else (255, 255, 255)
    for y in range(3, 8):       # the minute hand, up
        px[y * 16 + 7] = (20, 20, 20)
    for x in range(8, 12):      # the hour hand, to three o'clock
        px[7 * 16 + x] = (20, 20, 20)
    return px


def write(n, w, h, px):
    png(os.path.join(HERE, "sync_%d.png" % n), w, h, px)


def main():
    # (normal, pressed, disabled) and the sign each button shows.
    buttons = {
        (20004, 20005, 20060): "-",     # 5 remove sync
        (20046, 20047, 20058): "S",     # 6 place sync
        (20048, 20049, 20059): "ST",    # 7 place stroke sync
        (20050, 20051, 20056): "P",     # 8 previous work piece
        (20052, 20053, 20057): "N",     # 10 next work piece
        (20032, 20033, None): "-",      # 11 zoom out
        (20030, 20031, None): "*",      # 12 zoom in
        (20061, 20062, None): "R",      # 13 recalculate
        (20006, 20007, None): "A",      # 14 apply
        (20063, 20064, None): "1",      # modes 1 to 3, the checker button
        (20065, 20066, None): "2",
        (20067, 20068, None): "3",
        (20069, 20070, None): "?",
    }
    for ids, sign in buttons.items():
        for look, n in enumerate(ids):
            if n is not None:
                write(n, 22, 20, button(22, 20, sign, look))
    write(20054, 50, 20, field(50, 20))
    write(20055, 50, 20, field(50, 20))
    for n, on in ((20071, False), (20072, True), (20073, False), (20074, True)):
        write(n, 16, 16, check(on))
    write(20035, 36, 20, band(36))
    write(20040, 4, 20, band(4, 'left'))
    write(20041, 62, 20, band(62))
    write(20042, 4, 20, band(4, 'right'))
    for n, colour in ((20043, (2, 171, 234)), (20044, (40, 170, 60)), (20045, (240, 140, 20))):
        write(n, 62, 4, plate(colour))
    write(20002, 16, 16, clock())
    for n, sign in ((26001, "S"), (26002, "P"), (26003, "M")):
        write(n, 16, 16, button(16, 16, sign, 0))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the display toolbar's pictures (PNG) beside this script; ../toolbar.r names them.

Each switch is a 20 x 20 tile: a grey face with a light top-left and a dark bottom-right edge
and a 5 x 7 glyph that names what it switches; its pressed form (id + 100) has the edges swapped
and a darker face. 31300 is the disabled face (no glyph). The STOP button 31310 is 40 x 20 with
a red face. The four states of the solid style (31358 to 31361) and of the profile overlay
(31362 to 31365) are 16 x 16 glyphs drawn on the button's own face. 10506 is the progress
strip (160 x 16, revealed from the left) and 10505 the face drawn over it when a run ends.
Run it again after changing the design.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from picture_kit import GLYPHS, png, bevel, stamp, stamp_centred  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The toolbar keeps its own drawings of N and 3.
G = dict(GLYPHS)
G.update({
    '3': ['.###.', '#...#', '....#', '..##.', '....#', '#...#', '.###.'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
})

BLUE, GREEN, RED, BROWN, GREY = (0, 64, 160), (0, 120, 40), (170, 20, 20), (120, 70, 20), (90, 90, 90)
# id: (glyph, ink) of the 20 x 20 switches
SWITCHES = {
    31304: ('F', BLUE), 31305: ('G', GREEN), 31306: ('S', BLUE), 31308: ('W', GREY),
    31311: ('E', BLUE), 31312: ('T', GREY), 31314: ('A', BROWN), 31315: ('X', RED),
    31320: ('?', GREY), 31321: ('O', GREEN), 31322: ('R', RED), 31323: ('V', BLUE),
    31325: ('C', BROWN), 31326: ('C', GREEN), 31327: ('C', RED), 31329: ('H', BROWN),
    31425: ('P', BLUE), 31426: ('P', GREEN), 31427: ('P', RED), 31428: ('P', GREY),
}
STATES = {31358: ('N', GREY), 31359: ('S', BLUE), 31360: ('E', BLUE), 31361: ('L', GREY),
          31362: ('-', GREY), 31363: ('1', BROWN), 31364: ('2', BROWN), 31365: ('3', BROWN)}


def glyph_at(px, w, h, glyph, ink, scale=1):
    stamp_centred(px, w, h, G[glyph], ink, scale)


def tile(w, h, glyph, ink, pressed, face=(204, 204, 204)):
    if pressed:
        face = tuple(max(0, c - 60) for c in face)
    light, dark = (250, 250, 250), (96, 96, 96)
    if pressed:
        light, dark = dark, light
    px = [face] * (w * h)
    bevel(px, w, h, light, dark)
    if glyph:
        glyph_at(px, w, h, glyph, (255, 255, 255) if pressed and ink == GREY else ink)
    return px


def main():
    png(os.path.join(HERE, "p31300.png"), 20, 20, tile(20, 20, None, None, False, (176, 176, 176)))
    png(os.path.join(HERE, "p31400.png"), 20, 20, tile(20, 20, None, None, True, (176, 176, 176)))
    for pid, (g, ink) in SWITCHES.items():
        png(os.path.join(HERE, "p%d.png" % pid), 20, 20, tile(20, 20, g, ink, False))
        png(os.path.join(HERE, "p%d.png" % (pid + 100)), 20, 20, tile(20, 20, g, ink, True))
    # STOP: red face, the four letters side by side.
    for pid, pressed in ((31310, False), (31410, True)):
        px = tile(40, 20, None, None, pressed, (210, 60, 50))
        for i, ch in enumerate("STOP"):
            stamp(px, 40, G[ch], 7 + i * 7, 6, (255, 255, 255))
        png(os.path.join(HERE, "p%d.png" % pid), 40, 20, px)
    for pid, (g, ink) in STATES.items():
        px = [(150, 150, 150)] * 256
        glyph_at(px, 16, 16, g, ink)
        png(os.path.join(HERE, "p%d.png" % pid), 16, 16, px)
    # The progress strip: a blue ramp; the end face: the toolbar's grey with a groove.
    png(os.path.join(HERE, "p10506.png"), 160, 16,
        [(20, 60 + x // 2, 200) for y in range(16) for x in range(160)])
    png(os.path.join(HERE, "p10505.png"), 160, 16,
        [(120, 120, 120) if y == 0 else (220, 220, 220) for y in range(16) for x in range(160)])


if __name__ == "__main__":
    main()

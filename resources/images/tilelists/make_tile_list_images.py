# Draws the tile-list background templates and the program's own no-part picture:
# 10003 (50 x 244) and 10103 (61 x 244, with tool position ids): a top cap in rows 2 to 21, a
# tile band in rows 20 to 54 (a tile well, 33 rows, and its 1-row gap), rows 55 to 223 unused,
# and a bottom cap in rows 224 to 243; 998 (480 x 300) the picture shown without a part.
# The row pictures, 50 x 34 (61 x 34 with tool position ids), are the template's tile band:
# the tile frame 10001 (10101), whose height is the height of one step of a shifting list, and
# the edge frame 10004 (10104), the image of the edge windows that hold the tiles just outside
# the rows shown. The arrows, the size of a list's arrow items (35 x 17; 46 x 17): up 37 and
# down 38 (41 and 42), pressed 137 and 138 (141 and 142).
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from picture_kit import bevel, png  # noqa: E402


def write_png(name, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


FACE = (212, 212, 212)
CAP = (176, 184, 196)
EDGE = (120, 128, 140)
UNUSED = (255, 0, 255)


def template(width):
    well_right = width - 2

    def pixel(x, y):
        if y < 2:
            return FACE
        if y < 20:  # top cap: the button above the tiles sits in it
            return EDGE if y in (2, 19) else CAP
        if y < 54:  # one tile band: a well in rows 20 to 52, a gap row
            if y == 53:
                return FACE
            if x < 12 or x > well_right:
                return FACE
            if x == 12 or y == 20:
                return EDGE
            if x == well_right or y == 52:
                return (240, 240, 240)
            return (226 - (y - 20), 226 - (y - 20), 230)
        if y < 224:
            return UNUSED
        if y < 243:  # bottom cap: the button below the tiles
            return EDGE if y in (224, 242) else CAP
        return FACE
    return pixel


def band(width):
    """The template's tile band (its rows 20 to 53) as a picture of its own."""
    pixel = template(width)
    return [pixel(x, y + 20) for y in range(34) for x in range(width)]


def arrow(width, up, pressed):
    """A list arrow: the cap's face with raised edges (sunk when pressed) and a black triangle
    pointing up or down, one pixel right and down when pressed."""
    height = 17
    light, dark = (255, 255, 255), EDGE
    if pressed:
        light, dark = dark, light
    px = [(150, 158, 170) if pressed else CAP] * (width * height)
    bevel(px, width, height, light, dark)
    shift = 1 if pressed else 0
    cx = width // 2 + shift
    for row in range(6):  # the point at row 5 (up) or 11 (down)
        y = (5 + row if up else 11 - row) + shift
        for x in range(cx - row, cx + row + 1):
            px[y * width + x] = (0, 0, 0)
    return px


def no_part(x, y):
    # A calm gradient with a band through its middle.
    if 140 <= y < 160:
        return (230, 232, 236)
    shade = 60 + (y * 80) // 300
    return (shade // 3, shade // 2, shade)


def main():
    write_png("tile_list_template.png", 50, 244, template(50))
    write_png("tile_list_template_pos.png", 61, 244, template(61))
    write_png("no_part.png", 480, 300, no_part)
    for suffix, width in (("", 50), ("_pos", 61)):
        png(os.path.join(HERE, f"tile_frame{suffix}.png"), width, 34, band(width))
        png(os.path.join(HERE, f"edge_frame{suffix}.png"), width, 34, band(width))
    for suffix, width in (("", 35), ("_pos", 46)):
        for up, name in ((True, "up"), (False, "down")):
            for pressed, state in ((False, ""), (True, "_pressed")):
                png(os.path.join(HERE, f"arrow_{name}{state}{suffix}.png"), width, 17, arrow(width, up, pressed))


if __name__ == "__main__":
    main()

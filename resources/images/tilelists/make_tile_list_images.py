# Draws the tile-list background templates and the program's own no-part picture:
# 10003 (50 x 244) and 10103 (61 x 244, with tool position ids): a top cap in rows 2 to 21, a
# tile band in rows 20 to 54 (a tile well, 33 rows, and its 1-row gap), rows 55 to 223 unused,
# and a bottom cap in rows 224 to 243; 998 (480 x 300) the picture shown without a part.
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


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


if __name__ == "__main__":
    main()

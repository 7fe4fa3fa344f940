# Draws the sweep dialogs' rail pictures: the markers (16 x 16) 7008 the first rail's (a green
# disc) and 7010 the second rail's (an orange disc) with their masks 7508 and 7510; the marker
# sources of items 5 and 6 (32 x 32): 31540 a first-rail marker to drag out, 31541 a source whose
# marker is placed (an empty well), 31542 a second-rail marker to drag out, 31543 a second-rail
# source that waits for the first rail (the disc in outline).
import os
import struct
import zlib

BLACK, WHITE, GREY, DARK = (0, 0, 0), (255, 255, 255), (200, 200, 200), (120, 120, 120)
GREEN, ORANGE = (20, 150, 60), (230, 120, 20)


def write_png(name, size, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(png)


def disc(x, y, c, r):
    return (x - c) ** 2 + (y - c) ** 2 <= r * r


def ring(x, y, c, r):
    return r - 1.5 <= ((x - c) ** 2 + (y - c) ** 2) ** 0.5 <= r


def well(x, y, inside):
    if x in (0, 31) or y in (0, 31):
        return DARK
    return inside(x, y) or GREY


def main():
    write_png("rail1.png", 16, lambda x, y: GREEN if disc(x, y, 7.5, 6) else WHITE)
    write_png("rail1_mask.png", 16, lambda x, y: BLACK if disc(x, y, 7.5, 7.5) else WHITE)
    write_png("rail2.png", 16, lambda x, y: ORANGE if disc(x, y, 7.5, 6) else WHITE)
    write_png("rail2_mask.png", 16, lambda x, y: BLACK if disc(x, y, 7.5, 7.5) else WHITE)
    write_png("source_rail1.png", 32, lambda x, y: well(x, y, lambda a, b: GREEN if disc(a, b, 15.5, 9) else None))
    write_png("source_placed.png", 32, lambda x, y: well(x, y, lambda a, b: None))
    write_png("source_rail2.png", 32, lambda x, y: well(x, y, lambda a, b: ORANGE if disc(a, b, 15.5, 9) else None))
    write_png("source_waiting.png", 32, lambda x, y: well(x, y, lambda a, b: ORANGE if ring(a, b, 15.5, 9) else None))


if __name__ == "__main__":
    main()

# Draws the blend dialog's radius marker pictures (16 x 16): 7005 the edge marker (a diamond),
# 7505 the mask every marker is drawn with, 7100 the current marker (a filled diamond with a
# ring), 7101 the vertex marker (a square).
import os
import struct
import zlib

SIZE = 16
BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def write_png(name, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(png)


def diamond(x, y, r):
    return abs(x - 7.5) + abs(y - 7.5) <= r


def main():
    write_png("edge.png", lambda x, y: (200, 40, 40) if diamond(x, y, 6) else WHITE)
    write_png("mask.png", lambda x, y: BLACK if diamond(x, y, 7.5) else WHITE)
    write_png("current.png", lambda x, y: (250, 200, 0) if diamond(x, y, 4) else
              ((200, 40, 40) if diamond(x, y, 7) else WHITE))
    write_png("vertex.png", lambda x, y: (40, 90, 200) if 3 <= x <= 12 and 3 <= y <= 12 else WHITE)


if __name__ == "__main__":
    main()

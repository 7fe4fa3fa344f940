#!/usr/bin/env python3
# An outside reader of 8-bit RGB PNG files (zlib and struct only): prints
# "<width> <height> <sum of every red, green and blue byte> <pixels that are not white>",
# or "bad <reason>" for a file it cannot read. Every chunk's CRC is checked and every row is
# unfiltered as the PNG format defines (filters 0 to 4).
import struct
import sys
import zlib


def main(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return 'bad signature'
    at, idat, header = 8, b'', None
    while at + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack('>I', data[at + 8 + length:at + 12 + length])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return 'bad crc ' + kind.decode('latin-1')
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
        at += 12 + length
    if header is None:
        return 'bad no header'
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace != 0:
        return 'bad format %d %d %d' % (depth, colour, interlace)
    raw = zlib.decompress(idat)
    stride = width * 3
    if len(raw) != height * (stride + 1):
        return 'bad size %d' % len(raw)
    prev = bytearray(stride)
    total, coloured = 0, 0
    for y in range(height):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if f == 1:
                row[x] = (row[x] + a) & 0xFF
            elif f == 2:
                row[x] = (row[x] + b) & 0xFF
            elif f == 3:
                row[x] = (row[x] + ((a + b) >> 1)) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                row[x] = (row[x] + pred) & 0xFF
            elif f != 0:
                return 'bad filter %d' % f
        total += sum(row)
        for x in range(0, stride, 3):
            if row[x] != 255 or row[x + 1] != 255 or row[x + 2] != 255:
                coloured += 1
        prev = row
    return '%d %d %d %d' % (width, height, total, coloured)


if __name__ == '__main__':
    print(main(sys.argv[1]))

#!/usr/bin/env python3
# An outside check of an exported picture folder (struct and re only): for every 'PICT' of the
# resource texts in RESDIR (resource 'PICT' (id) { "file.png" }), FOLDER/<id>.bmp and
# FOLDER/24bpp/zmk<id>.bmp must be BMP files of the PNG's width and height, the second one of
# 24 bits per pixel with its rows padded to 4 bytes. Prints "ok <count>" or the first fault.
import os
import re
import struct
import sys


def png_size(path):
    data = open(path, 'rb').read(32)
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    return struct.unpack('>II', data[16:24])


def bmp_head(path):
    data = open(path, 'rb').read()
    if len(data) < 54 or data[:2] != b'BM':
        return None
    size, = struct.unpack('<I', data[2:6])
    offset, = struct.unpack('<I', data[10:14])
    width, height, planes, bpp = struct.unpack('<iiHH', data[18:30])
    return len(data), size, offset, width, abs(height), bpp


def main(folder, resdir):
    pictures = []
    for name in sorted(os.listdir(resdir)):
        if not name.endswith('.r'):
            continue
        text = open(os.path.join(resdir, name), encoding='latin-1').read()
        for m in re.finditer(r"resource 'PICT' \((-?\d+)[^)]*\)\s*\{\s*\"([^\"]+)\"", text):
            pictures.append((int(m.group(1)), os.path.join(resdir, m.group(2))))
    if not pictures:
        return 'bad no pictures in ' + resdir
    for pid, png in pictures:
        want = png_size(png)
        if want is None:
            return 'bad source %s' % png
        for path, deep in ((os.path.join(folder, '%d.bmp' % pid), False),
                           (os.path.join(folder, '24bpp', 'zmk%d.bmp' % pid), True)):
            if not os.path.isfile(path):
                return 'missing %s' % path
            head = bmp_head(path)
            if head is None:
                return 'bad bmp %s' % path
            length, size, offset, width, height, bpp = head
            if (width, height) != want:
                return 'size %s: %dx%d, the picture is %dx%d' % (path, width, height, want[0], want[1])
            if size != length:
                return 'bad file size %s' % path
            if deep:
                row = (width * 3 + 3) // 4 * 4
                if bpp != 24 or length < offset + row * height:
                    return 'bad 24-bit copy %s' % path
    return 'ok %d' % len(pictures)


if __name__ == '__main__':
    print(main(sys.argv[1], sys.argv[2]))

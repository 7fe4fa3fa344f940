"""What the palettes' picture scripts share: an RGB PNG writer and a 5 x 7 glyph font.

The scripts import it from the folder above their own; the pictures are made by hand, never by the build.
"""
import struct
import zlib


# Plain drawing into a row-major pixel list of width w; points outside it are dropped.
def put(px, w, x, y, c):
    if 0 <= x < w and 0 <= y < len(px) // w:
        px[y * w + x] = c


def hline(px, w, x0, x1, y, c, thick=1, dash=0):
    for t in range(thick):
        for x in range(x0, x1 + 1):
            if dash and (x // dash) % 2:
                continue
            put(px, w, x, y + t, c)


def box(px, w, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(px, w, x, y, c)


def number(px, w, text, x0, y0, ink, scale):
    for i, ch in enumerate(text):
        stamp(px, w, GLYPHS[ch], x0 + i * 6 * scale, y0, ink, scale)


def png(path, w, h, pixels):
    """Writes w x h RGB pixels (a list of (r, g, b), row by row) as an 8-bit PNG."""
    raw = b"".join(b"\0" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bevel(px, w, h, light, dark):
    """The one-pixel edge of a w x h button: light along the top and left, dark along the bottom
    and right (the right column drawn last, so its top corner is dark)."""
    for x in range(w):
        px[x] = light
        px[(h - 1) * w + x] = dark
    for y in range(h):
        px[y * w] = light
        px[y * w + w - 1] = dark


def stamp(px, w, rows, x0, y0, ink, scale=1):
    """Glyph rows drawn into w-wide pixels from (x0, y0), each dot scale x scale."""
    for gy, row in enumerate(rows):
        for gx, c in enumerate(row):
            if c != '#':
                continue
            for dy in range(scale):
                for dx in range(scale):
                    px[(y0 + gy * scale + dy) * w + x0 + gx * scale + dx] = ink


def stamp_centred(px, w, h, rows, ink, scale=1, shift=0):
    """A 5 x 7 glyph centred in w x h pixels, moved right and down by shift."""
    stamp(px, w, rows, (w - 5 * scale) // 2 + shift, (h - 7 * scale) // 2 + shift, ink, scale)


def palette_button(w, h, rows, ink, pressed, scale):
    """The palettes' button: a light grey face with raised edges and the glyph centred; pressed,
    a darker face, the edges swapped and the glyph one pixel right and down."""
    light, dark = (255, 255, 255), (115, 115, 115)
    if pressed:
        light, dark = dark, light
    px = [(176, 176, 176) if pressed else (220, 220, 220)] * (w * h)
    bevel(px, w, h, light, dark)
    stamp_centred(px, w, h, rows, ink, scale, 1 if pressed else 0)
    return px


# 5 x 7 glyphs: "#" ink, "." face.
GLYPHS = {
    '*': ['.....', '#.#.#', '.###.', '#####', '.###.', '#.#.#', '.....'],
    '0': ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    '4': ['...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'],
    '5': ['#####', '#....', '####.', '....#', '....#', '#...#', '.###.'],
    '6': ['..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'],
    '7': ['#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'],
    '8': ['.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'],
    '9': ['.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '3': ['####.', '....#', '....#', '.###.', '....#', '....#', '####.'],
    '>': ['#....', '.#...', '..#..', '...#.', '..#..', '.#...', '#....'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'D': ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'G': ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.###.'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#.#.#', '#..##', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'V': ['#...#', '#...#', '#...#', '#...#', '.#.#.', '.#.#.', '..#..'],
    'W': ['#...#', '#...#', '#...#', '#.#.#', '#.#.#', '##.##', '#...#'],
    'Y': ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    '-': ['.....', '.....', '.....', '#####', '.....', '.....', '.....'],
    '?': ['.###.', '#...#', '....#', '...#.', '..#..', '.....', '..#..'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'X': ['#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#'],
}

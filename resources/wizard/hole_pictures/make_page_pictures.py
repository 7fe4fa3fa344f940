#!/usr/bin/env python3
"""Draws the hole wizard pages' pictures with the standard library only (page_pictures/):

- the kind buttons of the hole kind page, 86 x 90: the hole in section above, seen from above
  below, the kind's label left free in the middle band (the button draws it): 18026 to 18033
  normal, 18126 to 18133 pressed, 18061 to 18068 chosen and 18161 to 18168 chosen and pressed;
- the hole pages' pictures, the part in section with the hole white and the values the page
  asks for marked in red: the drill (18419 depth to the full diameter, 18519 to the point), the
  ream (18455 / 18555), the spot face (18478), the blind and through bores (18650, 18682) and
  the back bore (18824);
- the pattern page: its points (18267), the hole of each kind (18902 to 18909 to the full
  diameter, 19002 to 19005 to the point; 18215 a plain drilled hole) and the eight point
  construction buttons (29601 to 29608, pressed 29701 to 29708);
- the push buttons that carry their words: the build page's two (18046, 18047, pressed + 100),
  the pages' Check (19050 / 19150) and the tap and bolt pages' Table (19054 / 19154);
- the title's icon, 20 x 20, and its mask (19058, 19059).
"""
import math
import os
import struct
import zlib

WHITE, INK, CUT, MARK = (255, 255, 255), (30, 30, 30), (190, 200, 215), (200, 30, 30)
PRESSED, CHOSEN, CHOSEN_PRESSED = (200, 200, 200), (214, 228, 250), (178, 200, 238)
FACE, SHADE, LIGHT = (221, 221, 221), (136, 136, 136), (250, 250, 250)


class Canvas:
    def __init__(self, w, h, background):
        self.w, self.h = w, h
        self.px = [[background] * w for _ in range(h)]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, l, t, r, b, c):
        for y in range(max(0, t), min(self.h, b)):
            for x in range(max(0, l), min(self.w, r)):
                self.px[y][x] = c

    def frame(self, l, t, r, b, c):
        for x in range(l, r):
            self.set(x, t, c)
            self.set(x, b - 1, c)
        for y in range(t, b):
            self.set(l, y, c)
            self.set(r - 1, y, c)

    def line(self, x0, y0, x1, y1, c, dash=0):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            if dash and (i // dash) % 2:
                continue
            t = i / n
            self.set(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def circle(self, cx, cy, r, c, fill=None, dash=0):
        if fill is not None:
            for y in range(int(cy - r) - 1, int(cy + r) + 2):
                for x in range(int(cx - r) - 1, int(cx + r) + 2):
                    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                        self.set(x, y, fill)
        steps = max(16, int(2 * math.pi * r * 1.5))
        for i in range(steps):
            if dash and (i // dash) % 2:
                continue
            a = 2 * math.pi * i / steps
            self.set(cx + r * math.cos(a), cy + r * math.sin(a), c)

    def dot(self, x, y, c, r=1.6):
        self.circle(x, y, r, c, fill=c)

    def arrow(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y1, c)
        a = math.atan2(y1 - y0, x1 - x0)
        for s in (-0.5, 0.5):
            self.line(x1, y1, x1 - 4 * math.cos(a + s), y1 - 4 * math.sin(a + s), c)


def write_png(path, canvas):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in canvas.px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# ---- The hole in section --------------------------------------------------------------------------
# A profile is a list of (depth from the top face, half width) pairs down the hole's side, in
# units of the drawing; a half width of None ends the hole (a blind hole's bottom). `through`
# holes run out of the part's bottom.

def profile(kind, point):
    """The side of the hole of a kind, top to bottom, in a 100-deep part: (y, half width)."""
    drill = 14
    tip = [(72, drill), (72 + drill * 0.6, 0)]
    if kind == "drill":
        return [(0, drill + 6), (6, drill)] + tip, {"thread": False}
    if kind == "tap":
        return [(0, drill + 3), (3, drill)] + tip, {"thread": True}
    if kind == "ream":
        return [(0, drill + 4), (4, drill)] + tip, {"reamed": True}
    if kind == "bolt":
        return [(0, 26), (28, 26), (28, drill), (72, drill), (72 + drill * 0.6, 0)], {}
    if kind == "spot":
        return [(0, 32), (14, 32), (14, 10), (100, 10)], {"through": True}
    if kind == "bore":
        return [(0, 26), (70, 26), (70, 0)], {}
    if kind == "thru":
        return [(0, 26), (100, 26)], {"through": True}
    if kind == "back":
        return [(0, 14), (62, 14), (62, 28), (100, 28)], {"through": True}
    raise ValueError(kind)


def half_width_at(points, y):
    for (y0, w0), (y1, w1) in zip(points, points[1:]):
        if y0 <= y <= y1:
            if y1 == y0:
                return max(w0, w1)
            return w0 + (w1 - w0) * (y - y0) / (y1 - y0)
    return None


def draw_section(c, kind, box, point=False, marks=True, scale_w=None):
    """The part in section in box (l, t, r, b) with the hole of the kind at its middle."""
    l, t, r, b = box
    pts, extra = profile(kind, point)
    sy = (b - t) / 100.0
    sx = scale_w if scale_w else sy
    cx = (l + r) / 2
    for y in range(t, b):
        dy = (y - t) / sy
        hw = half_width_at(pts, dy)
        for x in range(l, r):
            inside = hw is not None and abs(x - cx) <= hw * sx
            if inside:
                c.set(x, y, WHITE)
            else:
                c.set(x, y, INK if (x + y) % 6 == 0 else CUT)
    # the outline: the part's faces and the hole's sides
    c.line(l, t, r - 1, t, INK)
    c.line(l, b - 1, r - 1, b - 1, INK)
    for (y0, w0), (y1, w1) in zip(pts, pts[1:]):
        for s in (-1, 1):
            c.line(cx + s * w0 * sx, t + y0 * sy, cx + s * w1 * sx, t + y1 * sy, INK)
    if extra.get("thread"):
        for y in range(int(t + 8 * sy), int(t + 60 * sy), 4):
            for s in (-1, 1):
                c.line(cx + s * 14 * sx, y, cx + s * 11 * sx, y + 2, INK)
    if extra.get("reamed"):
        for s in (-1, 1):
            c.line(cx + s * 12 * sx, t + 6 * sy, cx + s * 12 * sx, t + 72 * sy, SHADE, dash=3)
    # the hole's axis
    c.line(cx, t - 3, cx, b + 2, SHADE, dash=4)
    return pts, cx, sy, sx


def depth_mark(c, x, top, bottom, label_right=True):
    """A red depth dimension from the top face down to `bottom`."""
    c.arrow(x, top + 6, x, top, MARK)
    c.arrow(x, bottom - 6, x, bottom, MARK)
    c.line(x, top, x, bottom, MARK)
    c.line(x - 6, bottom, x + 6, bottom, MARK)


def width_mark(c, y, x0, x1):
    c.line(x0, y, x1, y, MARK)
    c.arrow(x0 + 6, y, x0, y, MARK)
    c.arrow(x1 - 6, y, x1, y, MARK)


def page_picture(kind, w, h, point=False):
    """A hole page's picture: the section at the left, its dimensions in red."""
    c = Canvas(w, h, WHITE)
    top, bottom = 12, h - 8
    box = (8, top, min(w - 50, 8 + (bottom - top) + 20), bottom)
    pts, cx, sy, sx = draw_section(c, kind, box, point)
    right = box[2]
    # the hole's own depth: to where the side ends, or to the tip
    ys = [y for y, _ in pts]
    if kind in ("drill", "ream", "tap"):
        full = 72
        deep = full + 14 * 0.6
        to = deep if point else full
    elif kind in ("thru", "back", "spot"):
        to = 100
    else:
        to = ys[-1]
    dx = right + 10 if right + 10 < w - 4 else w - 6
    c.line(right, top + to * sy, dx + 6, top + to * sy, MARK, dash=2)
    depth_mark(c, dx, top, top + to * sy)
    # the diameter across the hole's main part
    main_w = {"drill": 14, "tap": 14, "ream": 14, "bolt": 14, "spot": 32, "bore": 26, "thru": 26, "back": 28}[kind]
    y_at = {"spot": 7, "back": 80, "bolt": 50}.get(kind, 40)
    width_mark(c, top + y_at * sy, cx - main_w * sx, cx + main_w * sx)
    return c


# ---- The kind buttons -------------------------------------------------------------------------------

KINDS = ["drill", "tap", "ream", "bolt", "spot", "bore", "thru", "back"]


def plan_view(c, kind, cx, cy, scale):
    """The hole seen from above: its circles."""
    pts, extra = profile(kind, False)
    widths = sorted({w for _, w in pts if w > 0}, reverse=True)
    for i, w in enumerate(widths):
        c.circle(cx, cy, w * scale, INK, fill=WHITE if i == 0 else None)
    if extra.get("thread"):
        c.circle(cx, cy, 11 * scale, INK, dash=2)
    if kind == "back":
        c.circle(cx, cy, 28 * scale, INK, dash=3)
    c.line(cx - 30 * scale - 3, cy, cx + 30 * scale + 3, cy, SHADE, dash=3)
    c.line(cx, cy - 30 * scale - 3, cx, cy + 30 * scale + 3, SHADE, dash=3)


def kind_button(kind, background, pressed):
    w, h = 86, 90
    c = Canvas(w, h, background)
    o = 1 if pressed else 0
    # the section in the top band (the label takes the middle band)
    draw_section(c, kind, (12 + o, 4 + o, 74 + o, 34 + o), scale_w=0.9)
    # and the plan view in the bottom band
    plan_view(c, kind, 43 + o, 71 + o, 0.55)
    # the button's edge: raised, or sunk when pressed
    hi, lo = (SHADE, LIGHT) if pressed else (LIGHT, SHADE)
    c.line(0, 0, w - 1, 0, hi)
    c.line(0, 0, 0, h - 1, hi)
    c.line(0, h - 1, w - 1, h - 1, lo)
    c.line(w - 1, 0, w - 1, h - 1, lo)
    return c


# ---- The pattern page ------------------------------------------------------------------------------

def pattern_picture():
    c = Canvas(160, 92, WHITE)
    c.rect(6, 6, 154, 86, CUT)
    c.frame(6, 6, 154, 86, INK)
    # a bolt circle of six holes and a row of three: the points the holes go to
    for i in range(6):
        a = math.pi / 3 * i
        x, y = 52 + 26 * math.cos(a), 46 + 26 * math.sin(a)
        c.circle(x, y, 5, INK, fill=WHITE)
        c.dot(x, y, MARK, 1.2)
    c.circle(52, 46, 26, SHADE, dash=3)
    for y in (22, 46, 70):
        c.circle(122, y, 5, INK, fill=WHITE)
        c.dot(122, y, MARK, 1.2)
    return c


def pattern_hole(kind, point):
    c = Canvas(76, 94, WHITE)
    pts, cx, sy, sx = draw_section(c, kind, (6, 10, 70, 88), point, scale_w=1.0)
    # the clearance above the part and the top Z the holes start from
    c.line(2, 10, 74, 10, MARK)
    c.line(2, 4, 74, 4, MARK, dash=3)
    # the depth the hole is given to: the full diameter or the point
    if kind in ("drill", "tap", "ream", "bolt"):
        y = 10 + (72 + (14 * 0.6 if point else 0)) * sy
        c.line(50, y, 74, y, MARK)
        depth_mark(c, 68, 10, y)
    return c


def construction_icon(n, pressed):
    c = Canvas(40, 40, PRESSED if pressed else FACE)
    o = 1 if pressed else 0
    hi, lo = (SHADE, LIGHT) if pressed else (LIGHT, SHADE)
    c.line(0, 0, 39, 0, hi)
    c.line(0, 0, 0, 39, hi)
    c.line(0, 39, 39, 39, lo)
    c.line(39, 0, 39, 39, lo)
    X = lambda v: v + o
    if n == 1:  # a point at its coordinates
        c.arrow(X(8), X(32), X(8), X(8), SHADE)
        c.arrow(X(8), X(32), X(32), X(32), SHADE)
        c.line(X(8), X(16), X(24), X(16), SHADE, dash=2)
        c.line(X(24), X(16), X(24), X(32), SHADE, dash=2)
        c.dot(X(24), X(16), MARK, 2.2)
    elif n == 2:  # a point at a distance and angle from another
        c.dot(X(9), X(30), INK, 2)
        c.arrow(X(9), X(30), X(29), X(11), SHADE)
        c.circle(X(9), X(30), 8, SHADE, dash=2)
        c.dot(X(30), X(10), MARK, 2.2)
    elif n == 3:  # a bolt circle
        c.circle(X(20), X(20), 12, SHADE, dash=2)
        for i in range(6):
            a = math.pi / 3 * i
            c.dot(X(20 + 12 * math.cos(a)), X(20 + 12 * math.sin(a)), MARK, 2.2)
    elif n == 4:  # a grid of points
        for i in range(3):
            for j in range(3):
                c.dot(X(9 + 11 * i), X(9 + 11 * j), MARK, 2.2)
    elif n == 5:  # the centre of a circle
        c.circle(X(20), X(20), 13, INK)
        c.dot(X(20), X(20), MARK, 2.2)
    elif n == 6:  # points along an entity
        c.line(X(5), X(30), X(35), X(12), INK)
        for t in (0.0, 0.5, 1.0):
            c.dot(X(5 + 30 * t), X(30 - 18 * t), MARK, 2.2)
    elif n == 7:  # a point on an arc
        for i in range(60):
            a = math.pi * (1.1 + 0.8 * i / 59)
            c.set(X(20 + 14 * math.cos(a)), X(30 + 14 * math.sin(a)), INK)
        c.dot(X(20 + 14 * math.cos(math.pi * 1.65)), X(30 + 14 * math.sin(math.pi * 1.65)), MARK, 2.2)
    elif n == 8:  # a point moved from the last one
        c.dot(X(9), X(30), INK, 2)
        c.line(X(9), X(30), X(30), X(30), SHADE, dash=2)
        c.arrow(X(30), X(30), X(30), X(10), SHADE)
        c.dot(X(30), X(10), MARK, 2.2)
    return c


# ---- Buttons with words -----------------------------------------------------------------------------
# A 5 x 7 font of the letters the buttons need.
GLYPHS = {
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "b": ["10000", "10000", "10110", "11001", "10001", "10001", "11110"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "h": ["10000", "10000", "10110", "11001", "10001", "10001", "10001"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "k": ["10000", "10000", "10010", "10100", "11000", "10100", "10010"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "p": ["00000", "00000", "11110", "10001", "11110", "10000", "10000"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    " ": ["000", "000", "000", "000", "000", "000", "000"],
}


def text_width(text):
    return sum(len(GLYPHS[ch][0]) + 1 for ch in text) - 1


def draw_text(c, text, x, y, colour):
    for ch in text:
        g = GLYPHS[ch]
        for j, row in enumerate(g):
            for i, bit in enumerate(row):
                if bit == "1":
                    c.set(x + i, y + j, colour)
        x += len(g[0]) + 1


def word_button(text, w, h, pressed, mark=None):
    c = Canvas(w, h, PRESSED if pressed else FACE)
    o = 1 if pressed else 0
    hi, lo = (SHADE, LIGHT) if pressed else (LIGHT, SHADE)
    c.frame(0, 0, w, h, INK)
    c.line(1, 1, w - 2, 1, hi)
    c.line(1, 1, 1, h - 2, hi)
    c.line(1, h - 2, w - 2, h - 2, lo)
    c.line(w - 2, 1, w - 2, h - 2, lo)
    tw = text_width(text) + (12 if mark else 0)
    x = (w - tw) // 2 + o
    y = (h - 7) // 2 + o
    if mark == "check":
        for i, (dx, dy) in enumerate([(0, 3), (1, 4), (2, 5), (3, 4), (4, 3), (5, 2), (6, 1), (7, 0)]):
            c.set(x + dx, y + dy + 1, MARK)
            c.set(x + dx, y + dy + 2, MARK)
        x += 12
    elif mark == "table":
        c.frame(x, y, x + 9, y + 8, INK)
        c.line(x, y + 3, x + 8, y + 3, INK)
        c.line(x + 4, y, x + 4, y + 7, INK)
        x += 12
    draw_text(c, text, x, y, INK)
    return c


def title_icon():
    """The wizard's icon (a drill over a hole) and its mask."""
    c = Canvas(20, 20, WHITE)
    m = Canvas(20, 20, WHITE)
    c.rect(2, 12, 18, 19, CUT)
    c.rect(8, 12, 12, 19, WHITE)
    c.frame(2, 12, 18, 19, INK)
    m.rect(2, 12, 18, 19, INK)
    c.rect(8, 1, 12, 9, SHADE)
    c.frame(8, 1, 12, 9, INK)
    for y in range(9, 12):
        hw = 2 - (y - 9)
        for x in range(10 - hw - 1, 10 + hw + 1):
            c.set(x, y, INK)
            m.set(x, y, INK)
    m.rect(8, 1, 12, 9, INK)
    return c, m


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_pictures")
    os.makedirs(here, exist_ok=True)
    out = lambda name, canvas: write_png(os.path.join(here, name + ".png"), canvas)
    for i, kind in enumerate(KINDS):
        out("kind_%s" % kind, kind_button(kind, WHITE, False))
        out("kind_%s_pressed" % kind, kind_button(kind, PRESSED, True))
        out("kind_%s_chosen" % kind, kind_button(kind, CHOSEN, False))
        out("kind_%s_chosen_pressed" % kind, kind_button(kind, CHOSEN_PRESSED, True))
    out("drill_full", page_picture("drill", 170, 136))
    out("drill_point", page_picture("drill", 170, 136, point=True))
    out("ream_full", page_picture("ream", 170, 110))
    out("ream_point", page_picture("ream", 170, 110, point=True))
    out("spot_face", page_picture("spot", 170, 126))
    out("bore", page_picture("bore", 80, 70))
    out("bore_thru", page_picture("thru", 80, 70))
    out("back_bore", page_picture("back", 170, 106))
    out("pattern", pattern_picture())
    out("pattern_hole", pattern_hole("drill", False))
    for kind in KINDS:
        out("pattern_%s_full" % kind, pattern_hole(kind, False))
    for kind in KINDS[:4]:
        out("pattern_%s_point" % kind, pattern_hole(kind, True))
    for n in range(1, 9):
        out("construction_%d" % n, construction_icon(n, False))
        out("construction_%d_pressed" % n, construction_icon(n, True))
    out("make_processes", word_button("Make Processes", 160, 20, False))
    out("make_processes_pressed", word_button("Make Processes", 160, 20, True))
    out("make_operations", word_button("Make Operations", 160, 20, False))
    out("make_operations_pressed", word_button("Make Operations", 160, 20, True))
    out("check", word_button("Check", 80, 20, False, "check"))
    out("check_pressed", word_button("Check", 80, 20, True, "check"))
    out("table", word_button("Table", 80, 20, False, "table"))
    out("table_pressed", word_button("Table", 80, 20, True, "table"))
    icon, mask = title_icon()
    out("title_icon", icon)
    out("title_icon_mask", mask)


if __name__ == "__main__":
    main()

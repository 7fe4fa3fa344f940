#!/usr/bin/env python3
"""Writes drill_dialog.r beside this script: the drilling process dialog's window 131 (dialog
305, item 1 its tab bar) and its tabs, the main tab (window 132, dialog 306), the hole feature
tab (133, dialog 307), the bore tab (134, dialog 320) and the pre-drill tab (135, dialog 321).
Every item number the tabs set up is present with the kind its set-up expects: numeric values
are edit texts, their unit frames, pop-ups, switches, pictures and frames user items. Run it
again after changing the layout."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def rng(a, b):
    return list(range(a, b + 1))


def body(kind, text):
    if kind == 'edit':
        return 'EditText {\n\t\t\tenabled,\n\t\t\t"0"\n\t\t}'
    if kind == 'check':
        return 'CheckBox {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % text
    if kind == 'radio':
        return 'RadioButton {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % text
    if kind == 'button':
        return 'Button {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % text
    if kind == 'user':
        return 'UserItem {\n\t\t\tenabled\n\t\t}'
    return 'StaticText {\n\t\t\tdisabled,\n\t\t\t"%s"\n\t\t}' % text


def ditl(count, kinds, texts, rects):
    out = []
    for i in range(1, count + 1):
        r = rects(i)
        out.append("\t\t/* [%d] */\n\t\t{%d, %d, %d, %d},\n\t\t%s" %
                   (i, r[0], r[1], r[2], r[3], body(kinds.get(i, 'static'), texts.get(i, " "))))
    return ",\n".join(out)


def grid(cols, w, h, top=8, left=8):
    def rect(i):
        r, c = (i - 1) // cols, (i - 1) % cols
        t, l = top + r * (h + 4), left + c * (w + 6)
        return (t, l, t + h, l + w)
    return rect


def dlog(rid, name, title, rect):
    return ("resource 'DLOG' (%d, \"%s\") {\n\t%s,\n\tnoGrowDocProc,\n\tinvisible,\n\tnoGoAway,\n\t0x0,\n"
            "\t%d,\n\t\"%s\",\n\tnoAutoCenter\n};\n" % (rid, name, rect, rid, title))


def res(rid, name, count, kinds, texts, rects):
    return ("resource 'DITL' (%d, \"%s\") {\n\t{\t/* array DITLarray: %d elements */\n%s\n\t}\n};\n" %
            (rid, name, count, ditl(count, kinds, texts, rects)))


def kinds_of(groups):
    k = {}
    for kind, items in groups.items():
        for i in items:
            k[i] = kind
    return k


# Main tab, 110 items.
MAIN = kinds_of({
    'radio': rng(1, 7) + [15, 16, 63, 106, 52, 53, 105, 66, 67],
    'user': [8, 34, 45, 57, 71, 17, 51] + rng(98, 104) + [48, 65, 109] +
            [20, 22, 24, 26, 28, 30, 32, 56, 62] + [73, 75, 77, 79, 81, 83, 85, 87, 89],
    'check': [18, 33, 59, 68, 70],
    'edit': [19, 21, 23, 25, 27, 29, 31, 55, 61, 64, 72, 74, 76, 78, 80, 82, 84, 86, 88],
    'button': [49, 50, 54, 60, 69],
})
MAIN_T = {1: "Feed in, rapid out", 2: "Feed in, feed out", 3: "Tap", 4: "Rigid tap", 5: "Peck, full out",
          6: "Peck, chip breaker", 7: "Machine cycle", 15: "Retract to CP2", 16: "Retract to CP1",
          63: "Retract to ", 106: "Retract by cycle", 52: "Rough mill bore", 53: "Finish mill bore",
          105: "Helix bore", 66: "Linked bottom", 67: "Own bottom", 18: "Positive approach",
          33: "Coolant", 59: "Spot first", 68: "Break chips", 70: "Workgroup", 49: "Speed", 50: "Feed",
          54: "Bore feed", 60: "Depth from geometry", 69: "Cycle...", 11: "CP1", 13: "WP Z",
          35: "Clearance", 36: "Peck", 37: "Retract", 38: "Dwell", 39: "Speed", 40: "Tap feed",
          41: "Entry feed", 44: "CS", 47: "Rigid tap", 58: "Work piece", 90: "Z top", 91: "Depth",
          92: "CP1 incremental", 93: "Linked bottom", 94: "CS", 95: "Z bottom", 96: "Full diameter",
          97: "CP2", 107: " ", 110: "Tap percent"}
# The main tab: the cycles, the retract and the switches at the left, the cycle's values in the
# middle, the heights at the right and the hole diagram beside them.
MAIN_RECTS = {98: (8, 556, 208, 756), 99: (8, 556, 208, 756), 100: (216, 556, 224, 756),
              101: (228, 556, 236, 756), 102: (240, 556, 248, 756), 103: (252, 556, 260, 756),
              104: (264, 556, 272, 756), 109: (4, 4, 596, 552), 48: (4, 206, 372, 404)}


def row(top, left, width, height=18):
    return (top, left, top + height, left + width)


for i, item in enumerate([1, 2, 3, 4, 5, 6, 7]):
    MAIN_RECTS[item] = row(8 + 22 * i, 8, 190)
MAIN_RECTS[8] = row(162, 28, 170, 20)
for i, item in enumerate([52, 53, 105]):
    MAIN_RECTS[item] = row(188 + 22 * i, 8, 190)
for i, item in enumerate([15, 16, 63, 106]):
    MAIN_RECTS[item] = row(262 + 22 * i, 8, 120)
MAIN_RECTS[64] = row(306, 132, 66)
MAIN_RECTS[65] = (303, 129, 327, 201)
MAIN_RECTS[18] = row(356, 8, 190)
MAIN_RECTS[33] = row(378, 8, 90)
MAIN_RECTS[34] = row(378, 100, 98, 20)
MAIN_RECTS[70] = row(402, 8, 90)
MAIN_RECTS[71] = row(402, 100, 98, 20)
MAIN_RECTS[59] = row(426, 8, 190)
MAIN_RECTS[68] = row(448, 8, 190)
MAIN_RECTS[17] = row(474, 8, 100, 24)
MAIN_RECTS[51] = row(474, 110, 90, 24)
for i, item in enumerate([49, 50, 54]):
    MAIN_RECTS[item] = row(504, 8 + 64 * i, 60, 20)
MAIN_RECTS[60] = row(530, 8, 190, 20)
MAIN_RECTS[69] = row(556, 8, 190, 20)


def value_row(top, label, edit, frame, left):
    if label:
        MAIN_RECTS[label] = row(top + 1, left, 100)
    MAIN_RECTS[edit] = row(top, left + 104, 62)
    MAIN_RECTS[frame] = (top - 3, left + 101, top + 21, left + 169)


# The cycle's values.
for i, (label, edit, frame) in enumerate([(35, 19, 20), (36, 21, 22), (37, 23, 24), (38, 25, 26), (39, 27, 28),
                                          (41, 29, 30), (110, 31, 32)]):
    value_row(10 + 26 * i, label, edit, frame, 212)
MAIN_RECTS[40] = row(167, 212, 100)   # the tap feed's label over the entry feed's place
MAIN_RECTS[47] = row(192, 212, 100)
value_row(216, None, 55, 56, 212)
value_row(242, None, 61, 62, 212)
MAIN_RECTS[58] = row(272, 212, 100)
MAIN_RECTS[57] = row(270, 316, 84, 20)
MAIN_RECTS[44] = row(298, 212, 100)
MAIN_RECTS[45] = row(296, 316, 84, 20)
MAIN_RECTS[11] = row(324, 212, 90)
MAIN_RECTS[13] = row(324, 308, 90)
MAIN_RECTS[107] = row(348, 212, 186)
# The heights.
for i, (label, edit, frame) in enumerate([(94, 72, 73), (97, 82, 83), (92, 88, 89), (90, 78, 79), (95, 80, 81)]):
    value_row(10 + 26 * i, label, edit, frame, 380)
MAIN_RECTS[66] = row(140, 410, 140)
MAIN_RECTS[67] = row(162, 410, 140)
for i, (label, edit, frame) in enumerate([(93, 84, 85), (91, 86, 87), (96, 76, 77), (None, 74, 75)]):
    value_row(190 + 26 * i, label, edit, frame, 380)
for i, item in enumerate([9, 10, 12, 14, 42, 43, 46, 108]):
    MAIN_RECTS[item] = row(578, 220 + 4 * i, 2, 2)
main_grid = grid(5, 100, 18)
MAIN_T[94] = "CP1"


def main_rect(i):
    return MAIN_RECTS.get(i, main_grid(i))


BORE = kinds_of({
    'edit': [2, 5, 8, 12, 22, 28, 31, 34, 41, 44, 47, 51, 54, 57, 60, 63],
    'user': [3, 6, 9, 13, 23, 29, 32, 35, 42, 45, 48, 52, 55, 58, 61, 64, 16, 19],
    'check': [20, 21, 36, 37, 49, 65, 68],
    'radio': [25, 26, 38, 39, 66, 67],
})
BORE_T = {1: "Hole diameter", 4: "Pre-drilled diameter", 7: "Pre-drill allowance", 10: "Z step", 11: "Helix pitch",
          14: "Actual Z step", 15: "0", 17: "Passes", 18: "0", 20: "Rapid links", 21: "Final angle",
          24: "Angle", 25: "Two allowances", 26: "One allowance", 27: "First", 30: "Second", 33: "Single",
          36: "Finish pass", 37: "Spring pass", 38: "Two values", 39: "One value", 40: "First", 43: "Second",
          46: "Single", 49: "Keep", 50: "Radial step", 53: "Finish", 56: "Radial allowance", 59: "Spring passes",
          62: "Start angle", 65: "Compensate", 66: "Climb", 67: "Conventional", 68: "Lead out"}
PRE = kinds_of({
    'check': [1, 2, 9, 13, 21],
    'edit': [4, 7, 11, 15, 18, 23],
    'user': [5, 8, 12, 16, 19, 24],
})
PRE_T = {1: "Pre-drill", 2: "Steps", 3: "Diameter", 6: "Angle", 9: "Chamfer", 10: "Depth", 13: "Spot",
         14: "Radius", 17: "Corner radius", 20: " ", 21: "Pre-drill along", 22: "Clearance"}

HEADER = """# The drilling process dialog: window 131 (dialog 305, item 1 its tab bar) and its tabs, the
# main tab (window 132, dialog 306), the hole feature tab (133, dialog 307), the bore tab (134,
# dialog 320) and the pre-drill tab (135, dialog 321). Numeric values are edit texts; their unit
# frames, pop-ups, switches, pictures and frames user items; the other items labels.
# Generated by drill_dialog_gen.py beside this file.

"""
s = HEADER
s += dlog(305, "Drilling process", "Drilling", "{60, 60, 700, 840}") + "\n"
s += res(305, "Drilling process", 1, {1: 'user'}, {}, lambda i: (4, 4, 636, 776)) + "\n"
s += dlog(306, "Drilling main tab", "Drill", "{0, 0, 600, 760}") + "\n"
s += res(306, "Drilling main tab", 110, MAIN, MAIN_T, main_rect) + "\n"
s += dlog(307, "Hole feature tab", "Hole Features", "{0, 0, 600, 760}") + "\n"
# The hole feature tab: its note while no hole recognition module is loaded, and the link radios
# it sets up with one (38 linked, 39 own bottom); the items between are the module tab's places.
HOLE_R = {1: (8, 8, 28, 400), 38: (40, 8, 58, 200), 39: (62, 8, 80, 200)}
s += res(307, "Hole feature tab", 39, {38: 'radio', 39: 'radio'},
         {1: "No hole recognition module is loaded.", 38: "Linked bottom", 39: "Own bottom"},
         lambda i: HOLE_R.get(i, (0, 0, 0, 0))) + "\n"
s += dlog(320, "Bore tab", "Bore", "{0, 0, 600, 760}") + "\n"
s += res(320, "Bore tab", 68, BORE, BORE_T, grid(6, 112, 18)) + "\n"
s += dlog(321, "Pre-drill tab", "Pre-Drill", "{0, 0, 600, 760}") + "\n"
s += res(321, "Pre-drill tab", 24, PRE, PRE_T, grid(3, 160, 18))
with open(os.path.join(HERE, "drill_dialog.r"), "w") as f:
    f.write(s)

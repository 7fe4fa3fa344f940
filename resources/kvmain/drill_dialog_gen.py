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
# The main tab's cycle column, values and heights side by side; the hole diagram at the right.
MAIN_RECTS = {98: (8, 560, 208, 760), 99: (8, 560, 208, 760), 100: (216, 560, 224, 760),
              101: (228, 560, 236, 760), 102: (240, 560, 248, 760), 103: (252, 560, 260, 760),
              104: (264, 560, 272, 760), 109: (4, 4, 596, 552)}
main_grid = grid(5, 100, 18)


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
s += res(307, "Hole feature tab", 1, {}, {1: "No hole recognition module is loaded."},
         lambda i: (8, 8, 28, 400)) + "\n"
s += dlog(320, "Bore tab", "Bore", "{0, 0, 600, 760}") + "\n"
s += res(320, "Bore tab", 68, BORE, BORE_T, grid(6, 112, 18)) + "\n"
s += dlog(321, "Pre-drill tab", "Pre-Drill", "{0, 0, 600, 760}") + "\n"
s += res(321, "Pre-drill tab", 24, PRE, PRE_T, grid(3, 160, 18))
with open(os.path.join(HERE, "drill_dialog.r"), "w") as f:
    f.write(s)

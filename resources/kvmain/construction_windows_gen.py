# Writes construction_windows.r: the construction windows of the CAD palette. Each item is
# (number, kind, text, top, left, bottom, right); a numeric field is an edit text followed by the
# user item that is its frame, where the window's set-up names that frame.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dlog_gen import dialog as write_dialog


def dialog(num, name, title, size, items):
    return write_dialog(num, name, title, size, items, "noGrowDocProc", "noAutoCenter")


def field(n, frame, top, left, width=80):
    return [(n, "edit", "0", top, left, top + 16, left + width),
            (frame, "user", "", top - 3, left - 3, top + 19, left + width + 3)]


# The bolt circle (window 27, dialog 11): 1 apply, 2 and 3 the direction, 8, 9 and 6 the centre
# (frames 16, 17, 19) with the axis letters 11 to 13, 5 the radius (18), 7 the count (20), 23 the
# start angle (10), 21 the step angle (24) and 22 equal steps; 4 and 26 the pictures of unequal
# and equal steps; 14, 15, 25 and 27 captions.
bolt = [(1, "button", "Apply", 196, 230, 216, 310), (2, "radio", "Clockwise", 10, 14, 26, 130),
        (3, "radio", "Counterclockwise", 10, 140, 26, 290), (4, "pict", "", 40, 230, 104, 310),
        (26, "pict", "", 40, 230, 104, 310),
        (11, "static", "X", 40, 14, 56, 34), (12, "static", "Y", 64, 14, 80, 34), (13, "static", "Z", 88, 14, 104, 34),
        (14, "static", "Radius", 112, 14, 128, 90), (15, "static", "Holes", 136, 14, 152, 90),
        (27, "static", "Start angle", 160, 14, 176, 90), (25, "static", "Step angle", 184, 14, 200, 90),
        (22, "check", "Equal steps", 112, 200, 128, 310)]
bolt += field(8, 16, 40, 100) + field(9, 17, 64, 100) + field(6, 19, 88, 100) + field(5, 18, 112, 100)
bolt += field(7, 20, 136, 100) + field(23, 10, 160, 100) + field(21, 24, 184, 100)

# The point grid (window 28, dialog 12): 1 apply, 11, 9 and 19 the first point (frames 23, 24, 29;
# letters 10, 8, 20), 7 the columns (27) with the column step 3, 5 (21, 22; letters 6, 4), 13 the
# rows (28) with the row step 15, 17 (25, 26; letters 14, 12); 34 the outline only; 2 and 36 the
# pictures of a full grid and of its outline; 16, 18 and 30 to 33, 35 captions.
grid = [(1, "button", "Apply", 236, 250, 256, 330), (2, "pict", "", 10, 250, 74, 330), (36, "pict", "", 10, 250, 74, 330),
        (30, "static", "First point", 10, 14, 26, 120),
        (10, "static", "X", 34, 14, 50, 34), (8, "static", "Y", 58, 14, 74, 34), (20, "static", "Z", 82, 14, 98, 34),
        (31, "static", "Columns", 110, 14, 126, 90), (6, "static", "X1", 134, 14, 150, 34), (4, "static", "Y1", 134, 124, 150, 144),
        (32, "static", "Rows", 162, 14, 178, 90), (14, "static", "X2", 186, 14, 202, 34), (12, "static", "Y2", 186, 124, 202, 144),
        (16, "static", "", 0, 0, 0, 0), (18, "static", "", 0, 0, 0, 0), (33, "static", "", 0, 0, 0, 0),
        (35, "static", "", 0, 0, 0, 0), (34, "check", "Outline only", 90, 250, 106, 360)]
grid += field(11, 23, 34, 40) + field(9, 24, 58, 40) + field(19, 29, 82, 40)
grid += field(7, 27, 110, 100, 60) + field(3, 21, 134, 40, 70) + field(5, 22, 134, 150, 70)
grid += field(13, 28, 162, 100, 60) + field(15, 25, 186, 40, 70) + field(17, 26, 186, 150, 70)

# The fillet and chamfer palette (window 45, dialog 27): 1 apply, 2 cancel, 3 to 6 the four modes
# (picture buttons), 7 the caption of 8, the radius or distance (frame 9).
fillet = [(1, "button", "Apply", 70, 150, 90, 220), (2, "button", "Cancel", 70, 70, 90, 140),
          (3, "pict", "", 8, 8, 40, 40), (4, "pict", "", 8, 44, 40, 76), (5, "pict", "", 8, 80, 40, 112),
          (6, "pict", "", 8, 116, 40, 148), (7, "static", "Radius", 48, 8, 64, 70)]
fillet += field(8, 9, 48, 80, 80)

# The rectangle (window 97, dialog 41): 1 apply, 2 and 5 the size (frames 3, 6; letters 4, 7),
# 8, 11 and 15 the reference point (9, 12, 16; letters 10, 13, 17), 18 the corner radius (19) with
# 20 rounded corners, 14 a caption, 21 to 29 the nine reference points of the rectangle.
rect = [(1, "button", "Apply", 196, 230, 216, 310),
        (4, "static", "X", 10, 14, 26, 34), (7, "static", "Y", 34, 14, 50, 34),
        (10, "static", "X", 66, 14, 82, 34), (13, "static", "Y", 90, 14, 106, 34), (17, "static", "Z", 114, 14, 130, 34),
        (14, "static", "Reference point", 66, 150, 82, 280), (20, "check", "Rounded corners", 146, 14, 162, 150)]
rect += field(2, 3, 10, 40) + field(5, 6, 34, 40) + field(8, 9, 66, 40) + field(11, 12, 90, 40) + field(15, 16, 114, 40)
rect += field(18, 19, 170, 40)
for k in range(9):
    t, l = 90 + 24 * (k // 3), 170 + 28 * (k % 3)
    rect.append((21 + k, "pict", "", t, l, t + 20, l + 24))

# The polygon (window 98, dialog 42): 1 apply, 3 the sides (frame 4), 6 and 7 the radius to the
# corners or to the sides, 8 the size (9), 10, 13 and 17 the centre (11, 14, 18; letters 12, 15,
# 19), 20 the corner radius (21) with 22 rounded corners; 2, 5 and 16 captions.
poly = [(1, "button", "Apply", 196, 230, 216, 310), (2, "static", "Polygon", 10, 14, 26, 120),
        (5, "static", "Sides", 34, 14, 50, 70), (6, "radio", "To corners", 58, 14, 74, 120),
        (7, "radio", "To sides", 58, 130, 74, 240), (12, "static", "X", 106, 14, 122, 34),
        (15, "static", "Y", 130, 14, 146, 34), (19, "static", "Z", 154, 14, 170, 34),
        (16, "static", "Centre", 106, 150, 122, 240), (22, "check", "Rounded corners", 178, 14, 194, 150)]
poly += field(3, 4, 34, 80, 60) + field(8, 9, 82, 40) + field(10, 11, 106, 40) + field(13, 14, 130, 40)
poly += field(17, 18, 154, 40) + field(20, 21, 178, 160, 60)

# The connection of the selected points (window 99, dialog 43): 1 apply, 2 cancel, 3 to 5 the
# three modes (picture buttons: lines, a fitted curve, a control polygon), 7 the tolerance
# (frame 8) with its caption 6, 9 the closed check and 10 the parameterisation pop-up.
connect = [(1, "button", "Apply", 100, 150, 120, 220), (2, "button", "Cancel", 100, 70, 120, 140),
          (3, "pict", "", 8, 8, 40, 40), (4, "pict", "", 8, 44, 40, 76), (5, "pict", "", 8, 80, 40, 112),
          (6, "static", "Tolerance", 48, 8, 64, 70), (9, "check", "Closed", 72, 8, 88, 110),
          (10, "user", "", 72, 120, 90, 220)]
connect += field(7, 8, 48, 80, 80)

head = ("# The construction windows of the CAD palette (each described where its items are listed in\n"
        "# construction_windows_gen.py): the bolt circle, point grid, fillet and chamfer, rectangle,\n"
        "# polygon and connect-points windows.\n"
        "# Generated by construction_windows_gen.py beside this file.\n\n")
text = head + dialog(11, "Bolt circle", "Bolt Circle", (226, 320), bolt) + "\n"
text += dialog(12, "Point grid", "Point Grid", (266, 370), grid) + "\n"
text += dialog(27, "Fillet and chamfer", "Fillet / Chamfer", (100, 230), fillet) + "\n"
text += dialog(41, "Rectangle", "Rectangle", (226, 320), rect) + "\n"
text += dialog(42, "Polygon", "Polygon", (226, 320), poly) + "\n"
text += dialog(43, "Connect points", "Connect Points", (130, 230), connect)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "construction_windows.r"), "w") as f:
    f.write(text)

# Writes small_geometry_dialogs.r: the ellipse dialog (window 154, dialog 220) and the point-on-arc
# dialog (window 190, dialog 16200). Each item is (number, kind, text, top, left, bottom, right);
# numeric fields are edit texts followed by their frame user item.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dlog_gen import dialog as write_dialog


def dialog(num, name, title, size, items):
    return write_dialog(num, name, title, size, items, "movableDBoxProc", "alertPositionMainScreen")


def field(n, top, left, width=90):
    return [(n, "edit", "0", top, left, top + 16, left + width), (n + 1, "user", "", top - 3, left - 3, top + 19, left + width + 3)]


# The ellipse dialog (window 154, dialog 220): 1 create, 2 and 12 the semi-axes along X and Y, 14, 16
# and 18 the centre, each field followed by its frame; 4 to 11 the labels. The point-on-arc dialog
# (window 190, dialog 16200): 1 create, 3 and 5 the X and Y offsets, 7 the angle, 9 the radius, 11,
# 13 and 15 the centre; 17 to 21 the axis names; 25 to 28 the sign radios.
ellipse = [(1, "button", "Create", 150, 190, 170, 270)]
ellipse += field(2, 36, 60) + field(12, 60, 60) + field(14, 36, 220) + field(16, 60, 220) + field(18, 84, 220)
ellipse += [(4, "static", "X", 36, 190, 52, 212), (5, "static", "Y", 60, 190, 76, 212), (6, "static", "Z", 84, 190, 100, 212),
            (7, "static", "Semi-axes", 10, 20, 26, 150), (8, "static", "X", 36, 20, 52, 55), (9, "static", "Y", 60, 20, 76, 55),
            (10, "static", "Centre", 10, 190, 26, 320), (11, "static", "Radius", 110, 20, 126, 200)]

arc = [(1, "button", "Create", 190, 250, 210, 330), (2, "user", "", 0, 0, 0, 0)]
arc += field(3, 40, 60) + field(5, 64, 60) + field(7, 100, 60) + field(9, 124, 60)
arc += field(11, 40, 250) + field(13, 64, 250) + field(15, 88, 250)
arc += [(17, "static", "X", 40, 220, 56, 245), (18, "static", "Y", 64, 220, 80, 245), (19, "static", "Z", 88, 220, 104, 245),
        (20, "static", "X", 40, 20, 56, 55), (21, "static", "Y", 64, 20, 80, 55),
        (22, "static", "Angle", 100, 10, 116, 55), (23, "static", "Radius", 124, 10, 140, 55), (24, "static", "Centre", 14, 220, 30, 340),
        (25, "radio", "X+", 160, 20, 176, 70), (26, "radio", "X-", 160, 75, 176, 125),
        (27, "radio", "Y+", 160, 140, 176, 190), (28, "radio", "Y-", 160, 195, 176, 245)]

# The gear palette (window 168, dialog 108): 1 create, 2 to 6 the standards, 7 the pressure angle,
# 12 and 15 addendum and dedendum, 18 and 21 the radii, 23 the standard values, 26 the pitch, 29
# the circular pitch, 32 the pitch diameter, 35 the teeth, 38 the theoretical thickness, 41 the
# thickness, 46 the segments, 49 the tolerance, 54/55 and 58/59 radios; the item after each field
# its frame.
gear = [(1, "button", "Create", 380, 330, 400, 420), (23, "button", "Standard values", 380, 180, 400, 310)]
for i, t in zip(range(2, 7), ["14.5 Composite", "20 Full depth", "20 Fine pitch", "25 Full depth", "Custom"]):
    gear.append((i, "radio", t, 10 + 20 * (i - 2), 20, 26 + 20 * (i - 2), 170))
gear += field(7, 114, 90, 60) + [(9, "user", "", 4, 10, 140, 180), (10, "static", "Pressure angle", 114, 20, 130, 85)]
rows = [(11, 12, "Addendum"), (14, 15, "Dedendum"), (17, 18, "Tip radius"), (20, 21, "Root fillet")]
for k, (label, f, text) in enumerate(rows):
    gear += [(label, "static", text, 10 + 24 * k, 200, 26 + 24 * k, 300)] + field(f, 10 + 24 * k, 310, 80)
gear += [(24, "user", "", 4, 190, 110, 410)]
rows = [(25, 26, "Diametral pitch"), (28, 29, "Circular pitch"), (31, 32, "Pitch diameter"), (34, 35, "Teeth")]
for k, (label, f, text) in enumerate(rows):
    gear += [(label, "static", text, 160 + 24 * k, 20, 176 + 24 * k, 120)] + field(f, 160 + 24 * k, 130, 80)
gear += [(37, "static", "Theoretical thickness", 160, 240, 176, 380), (38, "static", "0", 184, 240, 200, 320),
         (39, "user", "", 154, 230, 210, 410), (40, "static", "Thickness", 220, 240, 236, 320)]
gear += field(41, 220, 330, 70) + [(43, "user", "", 150, 10, 260, 220), (44, "static", "Diametral pitch", 270, 20, 286, 150),
                                    (45, "static", "Segments", 300, 20, 316, 100)]
gear += field(46, 300, 110, 60) + [(48, "static", "Tolerance", 300, 200, 316, 270)] + field(49, 300, 280, 80)
gear += [(51, "static", "Curve", 330, 20, 346, 100), (52, "user", "", 290, 10, 360, 420), (53, "static", "Units", 270, 240, 286, 300),
         (54, "radio", "Pitch", 270, 310, 286, 360), (55, "radio", "Module", 270, 360, 286, 420), (56, "user", "", 264, 230, 290, 425),
         (57, "static", "Enter", 120, 200, 136, 250), (58, "radio", "Addendum", 120, 255, 136, 330),
         (59, "radio", "Diameters", 120, 335, 136, 410), (60, "user", "", 114, 190, 142, 415), (61, "static", "Gear", 364, 20, 380, 100)]

# The select-by-name dialog (window 146, dialog 218): 1 select or deselect, 2 the pattern with its
# frame 3, 4 its label, 5 whole name, 6 case-sensitive.
byname = [(1, "button", "Select", 90, 200, 110, 280), (4, "static", "Name", 14, 14, 30, 60),
          (5, "check", "Whole name", 44, 14, 60, 150), (6, "check", "Match case", 66, 14, 82, 150)]
byname += field(2, 14, 66, 214)

# The mouse position palette (window 150): 101 the 3-D form, 104 the 2-D form. 1, 3, 5 the
# position along the axes with the labels 2, 7, 6 before and 9, 13, 11 after them; 17, 19, 21 the
# offsets, 23 the angle, 25 the distance, each with its frame after it; 14 and 16 the one-pick and
# two-pick notes; the rest labels.
def mousepos(twoD):
    items = []
    for k, (pos, l1, l2) in enumerate([(1, 2, 9), (3, 7, 13), (5, 6, 11)]):
        top = 8 + 20 * k
        items += [(pos, "static", "+0000.00000", top, 30, top + 16, 120), (l1, "static", "X", top, 8, top + 16, 28),
                  (l2, "static", "X", top, 124, top + 16, 150)]
    items += [(4, "static", "", 0, 0, 0, 0), (8, "user", "", 4, 4, 70, 156), (10, "static", "", 0, 0, 0, 0),
              (12, "static", "Offsets", 76, 8, 92, 80), (14, "static", "From the pick", 76, 84, 92, 156),
              (15, "static", "Angle / distance", 150, 8, 166, 110), (16, "static", "Between the picks", 150, 84, 166, 156)]
    for k, f in enumerate([17, 19, 21]):
        items += field(f, 96 + 18 * k, 30, 100)
    items += field(23, 170, 30, 100) + field(25, 188, 30, 100)
    items += [(27, "static", "", 0, 0, 0, 0), (28, "user", "", 72, 4, 210, 156)]
    return items

# Select by reference (window 145, dialog 217: 1 select or deselect, 2 the label with its frame 3,
# 4 its caption); the rotary milling question (window 223, dialog 157: 1 OK, 2, 9 and 10 texts, 3
# to 5 and 6 to 8 the two choices, 11 a frame); the selection preference (window 228, dialog
# 15033: 1 Apply, 2 the value with its frame 3, 4 and 5 texts).
reference = [(1, "button", "Select", 50, 170, 70, 250), (4, "static", "Label", 14, 14, 30, 60)] + field(2, 14, 70, 160)
rotmill = [(1, "button", "OK", 200, 300, 220, 380),
           (2, "static", "This part has rotary milling operations made by an older version. How should they be brought up to date?", 10, 14, 58, 380),
           (3, "radio", "Leave them as they are", 66, 24, 82, 300), (4, "radio", "Update their axis settings", 86, 24, 102, 300),
           (5, "radio", "Update them and regenerate", 106, 24, 122, 300),
           (6, "radio", "Keep the wrap", 150, 40, 166, 160), (7, "radio", "Unwrap", 150, 170, 166, 260), (8, "radio", "Ask each", 150, 270, 166, 370),
           (9, "static", "You can change each operation later.", 200, 14, 216, 280), (10, "static", "Wrapped geometry", 130, 24, 146, 200),
           (11, "user", "", 126, 14, 174, 380)]
selpref = [(1, "button", "Apply", 60, 180, 80, 260), (4, "static", "Pick distance", 14, 14, 30, 110), (5, "static", "pixels", 14, 210, 30, 260)]
selpref += field(2, 14, 116, 80)

# Segmenting splines (window 26, dialog 160): 1 segment, 2 the tolerance with its frame 3, 4 its
# caption, 5 all workgroups, 6 lines only, 7 lines and arcs.
segspline = [(1, "button", "Segment", 100, 180, 120, 260), (4, "static", "Tolerance", 14, 14, 30, 80),
             (5, "check", "All workgroups", 40, 14, 56, 180), (6, "radio", "Lines", 64, 14, 80, 100),
             (7, "radio", "Lines and arcs", 64, 110, 80, 240)] + field(2, 14, 90, 140)

# Scaling the selected operations' toolpaths (window 170, dialog 110): 1 scale, 2 uniform, 3 per
# axis, 4 the uniform percentage, 6, 8, 10 the X, Y and Z percentages (each with its frame), 12 to
# 14 their axis names.
scaletp = [(1, "button", "Scale", 130, 200, 150, 280), (2, "radio", "Uniform", 10, 14, 26, 120),
           (3, "radio", "Per axis", 10, 130, 26, 240),
           (12, "static", "X", 60, 14, 76, 40), (13, "static", "Y", 84, 14, 100, 40), (14, "static", "Z", 108, 14, 124, 40)]
scaletp += field(4, 36, 90, 90) + field(6, 60, 50, 90) + field(8, 84, 50, 90) + field(10, 108, 50, 90)

head = ("# The small geometry dialogs (each described where its items are listed in\n"
        "# small_geometry_dialogs_gen.py): the ellipse, point-on-arc, gear, select-by-name, mouse position,\n"
        "# select-by-reference, rotary milling, selection preference, segment spline and\n"
        "# toolpath scale dialogs.\n"
        "# Generated by small_geometry_dialogs_gen.py beside this file.\n\n")
text = head + dialog(220, "Ellipse", "Ellipse", (180, 340), ellipse) + "\n"
text += dialog(16200, "Point on arc", "Point on Arc", (220, 360), arc) + "\n"
text += dialog(108, "Gear", "Gear", (410, 430), gear) + "\n"
text += dialog(218, "Select by name", "Select by Name", (120, 300), byname) + "\n"
text += dialog(101, "Mouse position 3-D", "Mouse Position", (214, 160), mousepos(False)) + "\n"
text += dialog(104, "Mouse position 2-D", "Mouse Position", (214, 160), mousepos(True)) + "\n"
text += dialog(217, "Select by reference", "Select by Reference", (80, 260), reference) + "\n"
text += dialog(157, "Rotary milling", "Rotary Milling", (230, 390), rotmill) + "\n"
text += dialog(15033, "Selection preference", "Selection", (90, 270), selpref) + "\n"
text += dialog(160, "Segment splines", "Segment Splines", (130, 270), segspline) + "\n"
text += dialog(110, "Scale toolpath", "Scale Toolpath", (160, 290), scaletp)
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "small_geometry_dialogs.r"), "w").write(text)

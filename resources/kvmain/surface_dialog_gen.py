# Writes the surfacing and thread-milling process dialog resources: window 131 of a surfacing
# process (dialog 116, item 1 its tab bar), the surfacing main and options pages (dialogs 117 and
# 118), window 131 of a thread-milling process (dialog 310) and its page (dialog 311). Numeric
# fields are edit texts, pop-ups, switches and pictures user items; the items between them labels.
import os
def rng(a, b): return list(range(a, b + 1))
def ditl(count, kinds, texts, cols=6, w=118, h=20):
    out = []
    for i in range(1, count + 1):
        k = kinds.get(i, 'static')
        r = (i - 1) // cols; c = (i - 1) % cols
        top = 8 + r * (h + 4); left = 8 + c * (w + 6)
        rect = "{%d, %d, %d, %d}" % (top, left, top + h, left + w)
        t = texts.get(i, " ")
        if k == 'edit': body = 'EditText {\n\t\t\tenabled,\n\t\t\t"0"\n\t\t}'
        elif k == 'check': body = 'CheckBox {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % t
        elif k == 'radio': body = 'RadioButton {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % t
        elif k == 'button': body = 'Button {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}' % t
        elif k == 'user': body = 'UserItem {\n\t\t\tenabled\n\t\t}'
        else: body = 'StaticText {\n\t\t\tdisabled,\n\t\t\t"%s"\n\t\t}' % t
        out.append("\t\t/* [%d] */\n\t\t%s,\n\t\t%s" % (i, rect, body))
    return ",\n".join(out)
def dlog(id, name, title, rect):
    return 'resource \'DLOG\' (%d, "%s") {\n\t%s,\n\tnoGrowDocProc,\n\tinvisible,\n\tnoGoAway,\n\t0x0,\n\t%d,\n\t"%s",\n\tnoAutoCenter\n};\n' % (id, name, rect, id, title)
def res(id, name, count, kinds, texts):
    return 'resource \'DITL\' (%d, "%s") {\n\t{\t/* array DITLarray: %d elements */\n%s\n\t}\n};\n' % (id, name, count, ditl(count, kinds, texts))
def frame(id, name, title):
    return dlog(id, name, title, "{60, 60, 700, 840}") + "\n" + \
        'resource \'DITL\' (%d, "%s") {\n\t{\t/* array DITLarray: 1 elements */\n\t\t/* [1] */\n\t\t{4, 4, 636, 776},\n\t\tUserItem {\n\t\t\tenabled\n\t\t}\n\t}\n};\n\n' % (id, name)
def kinds(groups):
    k = {}
    for kind, items in groups.items():
        for i in items: k[i] = kind
    return k
# Surfacing main page, 161 items.
MAIN = kinds({
    'edit': [6, 9, 12, 16, 20, 28, 32, 35, 38, 40, 43, 47, 53, 72, 79, 97, 100, 103, 106, 109, 113, 118, 127,
             132, 134, 137, 140, 143, 146, 153],
    'radio': [1, 2, 3, 74, 25, 26, 52, 56, 70, 71, 76, 77, 81, 82, 84, 85, 86, 87, 89, 90, 91, 111, 115, 116, 117,
              124, 125, 130, 131],
    'check': [57, 60, 61, 62, 63, 65, 129, 151],
    'button': [5, 8, 11],
    'user': [4, 22, 23, 24, 49, 50, 55, 64, 66, 67, 68, 93, 94, 95, 121, 122, 123, 149, 150] + rng(155, 161)})
MAIN_T = {1: "Lace", 2: "Flow", 3: "Cross", 74: "Pencil", 5: "Speed", 8: "Feed", 11: "Plunge", 25: "Step-over",
          26: "Scallop", 52: "One way", 56: "Both ways", 70: "Point", 71: "Ramp", 76: "Along", 77: "Across",
          81: "Along", 82: "Across", 84: "Along", 85: "Across", 86: "Inside", 87: "Outside", 89: "Zig",
          90: "Zig-zag", 91: "Spiral", 111: "Limited", 115: "Climb", 116: "Open", 117: "Conventional",
          124: "Part", 125: "Stock", 130: "Linked", 131: "Own", 57: "Lift", 60: "Reverse", 61: "Flag 61",
          62: "Flag 62", 63: "Coolant", 65: "Workgroup", 129: "Alternate", 151: "Clean up",
          7: "Speed", 10: "Feed", 13: "Plunge", 17: "Tolerance", 21: "Value", 29: "Count", 30: "Cut",
          33: "Step-over", 34: "Scallop", 36: "Height", 39: "CP1", 41: "Top", 44: "CP2", 48: "Bottom",
          54: "Depth step", 73: "Angle", 80: "Angle", 92: "Depth", 98: "Tolerance", 101: "Value",
          104: "Value", 107: "Value", 110: "Value", 114: "Limit", 119: "Step-over", 120: "Work piece",
          128: "Stock", 133: "Increment", 135: "Depth", 136: "Z top", 138: " ", 139: "Rapid",
          141: " ", 142: "Bottom", 144: " ", 145: "Z bottom", 147: " ", 148: "Rapid in", 152: "CP2",
          154: " ", 75: "CS"}
# Surfacing options page, 114 items.
OPT = kinds({
    'edit': [13, 17, 20, 22, 26, 29, 33, 39, 59, 86, 88, 91, 94, 97, 100, 106],
    'radio': [2, 5, 6, 7, 8, 9, 10, 11, 36, 37, 41, 43, 44, 45, 50, 51, 52, 56, 64, 65, 66, 72, 73, 74, 75, 76, 77,
              80, 81, 82, 84, 85],
    'check': [3, 4, 54, 55, 57, 58, 83],
    'user': [31, 103, 104] + rng(108, 114)})
OPT_T = {2: "Plane", 5: "Plane", 8: "Levels", 6: "Plane", 7: "Normal", 9: "Limited", 51: "Full", 10: "Inside",
         11: "Outside", 36: "None", 37: "Height", 41: "Both", 43: "First", 44: "Second", 45: "Third",
         64: "First", 65: "Second", 66: "Third", 72: "None", 73: "One", 74: "Two", 75: "A", 76: "B", 77: "C",
         56: "Up", 80: "Down", 81: "Left", 82: "Right", 84: "Linked", 85: "Own", 3: "Check 3", 4: "Check 4",
         54: "Boundary", 55: "Direction", 57: "Check 57", 58: "Check 58", 83: "Check 83",
         14: "Limit", 18: "Tolerance", 21: "CP1", 23: "Top", 27: "CP2", 30: "Bottom", 34: "Depth step",
         40: "Height", 60: "Value", 87: "Increment", 89: "Depth", 92: "Z top", 95: "CP1", 98: "Bottom",
         101: "Z bottom", 107: "CP2", 102: "Rapid in", 105: "CP2"}
# Thread-milling page, 60 items.
THREAD = kinds({
    'edit': [3, 5, 7, 9, 15, 18, 21, 24, 36, 39],
    'radio': [1, 2, 31, 34, 43, 44],
    'check': [28, 42, 51, 59],
    'button': [52, 53],
    'user': [27, 35, 49, 54, 57, 60]})
THREAD_T = {1: "Climb", 2: "Conventional", 31: "From CP1", 34: "From work piece", 43: "Internal", 44: "External",
            28: "Coolant", 42: "Compensation", 51: "Rapid in", 59: "Workgroup", 52: "Speed", 53: "Feed",
            4: "CP1", 6: "CP2", 8: "Top", 10: "Depth", 16: "Diameter", 19: "Length", 22: "Threads per inch",
            25: "Pitch (mm)", 37: "Speed", 40: "Feed", 17: "Thread", 20: "Pitch", 26: "Values", 38: "Cutting",
            41: " ", 48: "CS", 58: "Work piece", 13: "Climb side", 14: "Conventional side", 55: "Axis side A",
            56: "Axis side B"}
hdr = """# The surfacing process dialog: window 131 (dialog 116, item 1 its tab bar), the main page (window
# 132, dialog 117) and the options page (window 134, dialog 118); the thread-milling process
# dialog: window 131 (dialog 310, item 1 its tab bar) and its page (window 132, dialog 311). The
# item numbers are those the pages' set-up and item handlers use.
# Generated by surface_dialog_gen.py beside this file.

"""
s = hdr
s += frame(116, "Surface process", "Surface")
s += dlog(117, "Surface main page", "Surface", "{0, 0, 720, 760}") + "\n" + res(117, "Surface main page", 161, MAIN, MAIN_T) + "\n"
s += dlog(118, "Surface options page", "Options", "{0, 0, 600, 760}") + "\n" + res(118, "Surface options page", 114, OPT, OPT_T) + "\n"
s += frame(310, "Thread mill process", "Thread mill")
s += dlog(311, "Thread mill page", "Thread mill", "{0, 0, 400, 760}") + "\n" + res(311, "Thread mill page", 60, THREAD, THREAD_T)
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "surface_dialog.r"), "w").write(s)

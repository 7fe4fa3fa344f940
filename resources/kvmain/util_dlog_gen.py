#!/usr/bin/env python3
"""Writes util_dlog.r: the utility operation dialog (window 208, dialog 170).

The item numbers are those the dialog's code uses; pop-ups are user items the toolkit fills,
the numeric rows edit texts with a frame, a label and a unit label beside them.
"""
import os

items = {}


def add(n, rect, kind, text=None, enabled=True):
    items[n] = (rect, kind, text, enabled)


add(1, (10, 110, 30, 330), "UserItem")
add(2, (10, 420, 30, 600), "UserItem")
add(3, (12, 340, 28, 416), "StaticText", "Flow")
add(4, (40, 110, 60, 330), "UserItem")
add(5, (42, 10, 58, 106), "StaticText", "Work piece")
add(6, (66, 110, 86, 330), "UserItem")
add(7, (68, 10, 84, 106), "StaticText", "To work piece")
for i in range(7):
    top = 120 + 22 * i
    add(8 + i, (top, 20, top + 18, 190), "RadioButton", "Device %d" % (i + 1))
add(15, (98, 10, 114, 190), "UserItem")
for r in range(7):
    top = 98 + 26 * r
    add(16 + 3 * r, (top, 380, top + 18, 470), "EditText", "")
    add(17 + 3 * r, (top - 2, 378, top + 20, 472), "UserItem", enabled=False)
    add(18 + 3 * r, (top, 210, top + 18, 374), "StaticText", "Value")
    add(37 + r, (top, 476, top + 18, 540), "StaticText", "")
states = {44: "With part", 45: "Open collet", 46: "Spindle on", 59: "Main loaded", 60: "Part in main",
          61: "Part in sub", 62: "State", 63: "State", 64: "State"}
for k, (n, title) in enumerate(states.items()):
    col, row = divmod(k, 3)
    top = 290 + 22 * row
    add(n, (top, 10 + 200 * col, top + 18, 200 + 200 * col), "CheckBox", title)
add(47, (362, 10, 380, 110), "RadioButton", "Reverse")
add(48, (362, 120, 380, 220), "RadioButton", "Forward")
for k, (n, label) in enumerate([(49, "Comment"), (52, "Text 1"), (55, "Text 2")]):
    top = 390 + 24 * k
    add(n, (top, 112, top + 18, 600), "EditText", "")
    add(n + 1, (top, 10, top + 18, 108), "StaticText", label)
for n in (51, 54, 57, 58):
    add(n, (0, 0, 0, 0), "StaticText", " ", enabled=False)
add(65, (470, 110, 490, 330), "UserItem")
add(66, (472, 10, 488, 106), "StaticText", "Tool group")
add(67, (496, 10, 514, 150), "RadioButton", "Stay")
add(68, (496, 160, 514, 300), "RadioButton", "New position")
add(69, (520, 10, 538, 80), "RadioButton", "X stay")
add(70, (520, 90, 538, 160), "RadioButton", "X new")
add(71, (520, 170, 538, 260), "EditText", "")
add(72, (520, 264, 538, 280), "StaticText", "X")
add(73, (0, 0, 0, 0), "StaticText", " ", enabled=False)
add(74, (544, 10, 562, 80), "RadioButton", "Z stay")
add(75, (544, 90, 562, 160), "RadioButton", "Z new")
add(76, (544, 170, 562, 260), "EditText", "")
add(77, (544, 264, 562, 280), "StaticText", "Z")
add(78, (0, 0, 0, 0), "StaticText", " ", enabled=False)
add(79, (496, 340, 514, 370), "RadioButton", "")
add(80, (496, 440, 514, 470), "RadioButton", "")
add(81, (496, 372, 514, 436), "StaticText", "Spindle")
add(82, (496, 472, 514, 536), "StaticText", "ZX")
add(83, (520, 340, 538, 370), "RadioButton", "")
add(84, (520, 440, 538, 470), "RadioButton", "")
add(85, (520, 372, 538, 436), "StaticText", "Tool")
add(86, (520, 472, 538, 536), "StaticText", "Tip")
add(87, (518, 284, 540, 330), "UserItem")
add(88, (40, 420, 60, 600), "UserItem")
add(89, (42, 340, 58, 416), "StaticText", "Mode")

assert sorted(items) == list(range(1, 90)), sorted(set(range(1, 90)) - set(items))

out = ["# The utility operation dialog (window 208, dialog 170), written by util_dlog_gen.py: 1 the action,",
       "# 2-3 the flow, 4-7 the work-piece switches, 8-14 the devices, 15 their title, 16-36 the seven",
       "# parameter rows (value, frame, label), 37-43 their units, 44-46 and 59-64 the states, 47-48",
       "# \"Forward\", 49-56 the operation's texts, 65-87 the tool-group move, 88-89 the machining mode.",
       "resource 'DLOG' (170, \"Utility\") {",
       "\t{60, 60, 640, 680},", "\tmovableDBoxProc,", "\tinvisible,", "\tgoAway,", "\t0x0,", "\t170,",
       "\t\"Utility Operation\",", "\talertPositionMainScreen", "};", "",
       "resource 'DITL' (170, \"Utility\") {",
       "\t{\t/* array DITLarray: %d elements */" % len(items)]
for n in sorted(items):
    rect, kind, text, enabled = items[n]
    out.append("\t\t/* [%d] */" % n)
    out.append("\t\t{%d, %d, %d, %d}," % rect)
    out.append("\t\t%s {" % kind)
    state = "enabled" if enabled else "disabled"
    if text is None:
        out.append("\t\t\t%s" % state)
    else:
        out.append("\t\t\t%s," % state)
        out.append("\t\t\t\"%s\"" % text)
    out.append("\t\t}" + ("," if n != max(items) else ""))
out += ["\t}", "};", ""]
with open(os.path.join(os.path.dirname(__file__), "util_dlog.r"), "w") as f:
    f.write("\n".join(out))

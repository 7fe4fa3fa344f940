#!/usr/bin/env python3
# Writes spread_prompts.r: the shape spreadsheet's prompts, their cells, the row records of each
# table index and the over-entry messages. A row's table index is its fill code + 1 (line rows)
# or + 65 (arc rows); the fill code has 32 for EPTH, 16 EPTV, 8 ANGLE/RAD, 4 LEN, 2 LPTH/CPTH and
# 1 LPTV/CPTV. Every record is derived from the fill code of its index, as below.
import os

EPX, EPY, ANG, LEN, PX, PY = 32, 16, 8, 4, 2, 1
HERE = os.path.dirname(os.path.abspath(__file__))

# ---- 'GE 1' byte 0: the over-entry rule -------------------------------------------------------
# A length with an end coordinate is a length row (2: the later of the two wins). A line is fixed
# by two of end point, angle and point on the line, one after a known start (1). An arc is fixed
# by its radius or its centre besides its end, one of them after a known start (3: the end point
# does not count).
def rule_kind(code, arc):
    if code & LEN and code & (EPX | EPY):
        return 2
    if arc:
        return 3 if code & (ANG | PX | PY) else 0
    groups = bool(code & (EPX | EPY)) + bool(code & ANG) + bool(code & (PX | PY))
    return 1 if groups >= 2 else 0


# ---- 'GE 1' byte 1: the prompt rule -------------------------------------------------------------
# Which rows read a prompt of their entry state: an angle alone fixes a line from a known point
# (1); one coordinate of a point on the line needs a horizontal (2) or vertical (3) angle; one
# end coordinate with an angle (4 for EPTV, 5 for EPTH) is fixed by such an angle or from a known
# point; a radius alone or a centre alone after a point, line or circle (6), a radius with one
# centre coordinate likewise (7).
def prompt_rule(code, arc):
    if not arc:
        if code in (8, 12):
            return 1
        if code in (9, 13):
            return 2
        if code in (10, 14):
            return 3
        if code == 24:
            return 4
        if code == 40:
            return 5
        return 0
    if code in (8, 12, 24, 40, 3, 19, 35):
        return 6
    if code in (9, 13, 25, 41, 57, 10, 14, 26, 42, 58):
        return 7
    return 0


# ---- 'GE 1' byte 2: how the row's end point is made ---------------------------------------------
# 6 both coordinates; 3 X alone, 4 X with an angle (unless the angle is vertical); 2 Y alone, 5 Y
# with an angle (unless horizontal); 1 angle and length of a line; 0 none.
def end_kind(code, arc):
    x, y = bool(code & EPX), bool(code & EPY)
    if x and y:
        return 6
    if x:
        return 4 if code & ANG and not arc else 3
    if y:
        return 5 if code & ANG and not arc else 2
    if not arc and code & ANG and code & LEN:
        return 1
    return 0


# ---- General prompts and the cell they point at -------------------------------------------------
# A combination that fixes no element whatever came before points at the cell that completes it
# (so the row is not complete); any other gets a prompt without a cell.
LINE_NAMES = {EPX: "EPTH", EPY: "EPTV", ANG: "ANGLE", LEN: "LEN", PX: "LPTH", PY: "LPTV"}
ARC_NAMES = {EPX: "EPTH", EPY: "EPTV", ANG: "RAD", LEN: "LEN", PX: "CPTH", PY: "CPTV"}
COLUMN = {EPX: 1, EPY: 2, ANG: 3, LEN: 4, PX: 5, PY: 6}


def filled(code, names):
    return [names[b] for b in (EPX, EPY, ANG, LEN, PX, PY) if code & b]


def line_prompt(code):
    if code == 0:
        return "Type the end point, the angle or a point the line passes through.", None
    missing = {EPX: EPY, EPY: EPX, PX: PY, PY: PX}
    if code in missing:
        other = missing[code]
        return "Type %s to complete the point." % LINE_NAMES[other], COLUMN[other]
    if code == LEN:
        return "A length needs the line's angle: type ANGLE.", COLUMN[ANG]
    if code in (9, 13):
        return "With LPTV alone the angle must be horizontal: change ANGLE or type LPTH.", COLUMN[ANG]
    if code in (10, 14):
        return "With LPTH alone the angle must be vertical: change ANGLE or type LPTV.", COLUMN[ANG]
    cells = " and ".join(filled(code, LINE_NAMES))
    return "Line from %s. Press Enter for the next row." % cells, None


def arc_prompt(code):
    if code == 0:
        return "Type the radius (RAD) or the centre (CPTH, CPTV) of the arc.", COLUMN[ANG]
    if code in (EPX, EPY, EPX | EPY, LEN):
        return "An arc needs its radius: type RAD.", COLUMN[ANG]
    if code in (PX, PY):
        other = PY if code == PX else PX
        return "Type %s to complete the centre." % ARC_NAMES[other], COLUMN[other]
    cells = " and ".join(filled(code, ARC_NAMES))
    return "Arc from %s. Press Enter for the next row." % cells, None


# ---- State-specific prompts ---------------------------------------------------------------------
# 'STR ' (s + 1) * 128 + r + n for the entry states s that share prompts (a line-angle state reads
# its line-point twin's) and r = 5000 for the rows that a known point fixes without the angle.
STATES = [0, 1, 3, 4, 5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 19, 20]
AFTER = {
    0: "first row", 1: "first point", 3: "point", 4: "line without direction", 5: "corner",
    6: "corner and point", 8: "line", 9: "line and point", 11: "line and corner",
    12: "line, corner and point", 14: "arc", 15: "arc and line without direction",
    16: "arc and corner", 17: "arc, corner and point", 19: "closed shape", 20: "row in error",
}


def specific(code, arc, s, r):
    names = ARC_NAMES if arc else LINE_NAMES
    cells = " and ".join(filled(code, names)) or "nothing"
    kind = "Arc" if arc else "Line"
    if r:
        return "%s after a %s: %s fix it from that point. Press Enter." % (kind, AFTER[s], cells)
    return "%s after a %s with %s. Press Enter for the next row." % (kind, AFTER[s], cells)


def specific_ids(code, arc):
    m = prompt_rule(code, arc)
    n = code + (65 if arc else 1)
    out = []
    if m in (2, 3):
        out += [(s, 0) for s in STATES]
    elif m in (4, 5):
        out += [(s, 0) for s in STATES] + [(s, 5000) for s in (3, 14)]
    elif m == 1:
        out += [(s, 0) for s in (3, 14)]
    elif m in (6, 7):
        out += [(s, 0) for s in (3, 8, 14)]
    return [((s + 1) * 128 + r + n, s, r) for s, r in out]


# The id of the general prompt of table index 1 is the dialog items' prompt 'STR ' 1 in this file.
def res_id(i):
    return 4997 if i == 1 else i


MESSAGES = [
    "Too much input: ",
    "the end point was cleared.",
    "the angle was cleared.",
    "the length was cleared.",
    "the point on the line was cleared.",
    "the radius was cleared.",
    "the centre was cleared.",
]


def quote(text):
    return '"' + text.replace('"', '\\"') + '"'


def main():
    out = ["# The shape spreadsheet's prompts, generated by spread_prompts_gen.py beside this file:",
           "# 'GE 1' n (over-entry rule, prompt rule, end-point kind) and the general prompt 'STR ' n",
           "# with its 'Clmn' cell for each table index n, the state-specific prompts, the chamfer (4999)",
           "# and fillet (4998) prompts, the over-entry messages (string list 4129) and 'fntr' 24.", ""]
    for arc in (False, True):
        for code in range(64):
            n = code + (65 if arc else 1)
            out += ["resource 'GE 1' (%d) {" % n,
                    '\t$"%02X%02X %02X"' % (rule_kind(code, arc), prompt_rule(code, arc), end_kind(code, arc)),
                    "};", ""]
            text, col = arc_prompt(code) if arc else line_prompt(code)
            out += ["resource 'STR ' (%d) {" % res_id(n), "\t" + quote(text), "};", ""]
            if col is not None:
                out += ["resource 'Clmn' (%d) {" % res_id(n), '\t$"%02X"' % col, "};", ""]
            for sid, s, r in specific_ids(code, arc):
                out += ["resource 'STR ' (%d) {" % sid, "\t" + quote(specific(code, arc, s, r)), "};", ""]
    out += ["resource 'STR ' (4999) {", '\t"Type the chamfer length (LEN)."', "};", ""]
    out += ["resource 'STR ' (4998) {", '\t"Type the fillet radius (RAD)."', "};", ""]
    out += ["resource 'STR#' (4129, \"Spreadsheet over-entry messages\") {",
            "\t{\t/* array StringArray: %d elements */" % len(MESSAGES)]
    for i, m in enumerate(MESSAGES, 1):
        out += ["\t\t/* [%d] */" % i, "\t\t" + quote(m) + ("," if i < len(MESSAGES) else "")]
    out += ["\t}", "};", ""]
    out += ["resource 'fntr' (24) {", "\t0,", "\t9", "};"]
    with open(os.path.join(HERE, "spread_prompts.r"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

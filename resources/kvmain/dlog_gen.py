# The dialog writer the dialog generators beside this file share: one 'DLOG' and its 'DITL' as
# resource text. Each item is (number, kind, text, top, left, bottom, right), numbered from 1
# without a gap.

BODY = {
    "static": 'StaticText {\n\t\t\tdisabled,\n\t\t\t"%s"\n\t\t}',
    "edit": 'EditText {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}',
    "button": 'Button {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}',
    "radio": 'RadioButton {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}',
    "check": 'CheckBox {\n\t\t\tenabled,\n\t\t\t"%s"\n\t\t}',
    "user": 'UserItem {\n\t\t\tdisabled\n\t\t}',
    "pict": 'UserItem {\n\t\t\tenabled\n\t\t}',
}


def dialog(num, name, title, size, items, proc, position):
    items = sorted(items)
    assert [i[0] for i in items] == list(range(1, len(items) + 1)), name
    out = ["resource 'DLOG' (%d, \"%s\") {" % (num, name), "\t{60, 60, %d, %d}," % (60 + size[0], 60 + size[1]),
           "\t%s," % proc, "\tinvisible,", "\tgoAway,", "\t0x0,", "\t%d," % num, "\t\"%s\"," % title,
           "\t%s" % position, "};", "",
           "resource 'DITL' (%d, \"%s\") {" % (num, name), "\t{\t/* array DITLarray: %d elements */" % len(items)]
    rows = []
    for (n, kind, text, t, l, b, r) in items:
        body = BODY[kind] % text if "%s" in BODY[kind] else BODY[kind]
        rows.append("\t\t/* [%d] */\n\t\t{%d, %d, %d, %d},\n\t\t%s" % (n, t, l, b, r, body))
    out.append(",\n".join(rows))
    out += ["\t}", "};", ""]
    return "\n".join(out)

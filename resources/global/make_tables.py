#!/usr/bin/env python3
"""Writes the installation's thread and bolt tables and their column-header files (copied into
Res/Global/ by the build; a new user folder is seeded from there). Each table: line 1 the
version, line 2 the row count, then per row the size name, a tab and five numbers each followed
by a tab.

Thread rows: major diameter, threads per inch (inch file) or pitch in mm (metric file), tap
drill, chamfer width, and how far the drill goes below the thread. Bolt rows (socket-head cap
screws, normal fit): counterbore diameter, counterbore depth, clearance hole diameter, chamfer
outer diameter, chamfer included angle.

The same four tables go into the program's own file as 'TEXT' 16100 to 16103 (inch threads, inch
bolts, metric threads, metric bolts; resources/kvmain/hole_table_defaults.r), each the text of
its table file: the defaults a table falls back to when its file is missing from the user's
folder and from Res/Global/ as well."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Unified inch threads, coarse and fine: name, major diameter, threads per inch, tap drill.
INCH_THREADS = [
    ("#2-56", 0.086, 56, 0.070), ("#4-40", 0.112, 40, 0.089), ("#4-48", 0.112, 48, 0.0935),
    ("#5-40", 0.125, 40, 0.1015), ("#6-32", 0.138, 32, 0.1065), ("#6-40", 0.138, 40, 0.113),
    ("#8-32", 0.164, 32, 0.136), ("#8-36", 0.164, 36, 0.136), ("#10-24", 0.19, 24, 0.1495),
    ("#10-32", 0.19, 32, 0.159), ("#12-24", 0.216, 24, 0.177), ("1/4-20", 0.25, 20, 0.201),
    ("1/4-28", 0.25, 28, 0.213), ("5/16-18", 0.3125, 18, 0.257), ("5/16-24", 0.3125, 24, 0.272),
    ("3/8-16", 0.375, 16, 0.3125), ("3/8-24", 0.375, 24, 0.332), ("7/16-14", 0.4375, 14, 0.368),
    ("7/16-20", 0.4375, 20, 0.3906), ("1/2-13", 0.5, 13, 0.4219), ("1/2-20", 0.5, 20, 0.4531),
    ("5/8-11", 0.625, 11, 0.5312), ("5/8-18", 0.625, 18, 0.5781), ("3/4-10", 0.75, 10, 0.6562),
    ("3/4-16", 0.75, 16, 0.6875), ("1-8", 1.0, 8, 0.875), ("1-12", 1.0, 12, 0.9219),
]
# ISO metric coarse threads: name, major diameter, pitch, tap drill.
METRIC_THREADS = [
    ("M1.6x0.35", 1.6, 0.35, 1.25), ("M2x0.4", 2, 0.4, 1.6), ("M2.5x0.45", 2.5, 0.45, 2.05),
    ("M3x0.5", 3, 0.5, 2.5), ("M4x0.7", 4, 0.7, 3.3), ("M5x0.8", 5, 0.8, 4.2), ("M6x1", 6, 1, 5),
    ("M8x1.25", 8, 1.25, 6.8), ("M10x1.5", 10, 1.5, 8.5), ("M12x1.75", 12, 1.75, 10.2),
    ("M14x2", 14, 2, 12), ("M16x2", 16, 2, 14), ("M20x2.5", 20, 2.5, 17.5), ("M24x3", 24, 3, 21),
]
# Socket-head cap screws: name, counterbore diameter, counterbore depth, clearance hole.
INCH_BOLTS = [
    ("#2", 0.188, 0.086, 0.096), ("#4", 0.219, 0.112, 0.12), ("#6", 0.281, 0.138, 0.147),
    ("#8", 0.312, 0.164, 0.173), ("#10", 0.375, 0.19, 0.201), ("1/4", 0.438, 0.25, 0.266),
    ("5/16", 0.531, 0.312, 0.332), ("3/8", 0.625, 0.375, 0.397), ("7/16", 0.719, 0.438, 0.453),
    ("1/2", 0.812, 0.5, 0.531), ("5/8", 1.0, 0.625, 0.656), ("3/4", 1.188, 0.75, 0.781),
    ("1", 1.625, 1.0, 1.031),
]
METRIC_BOLTS = [
    ("M3", 6.5, 3.3, 3.4), ("M4", 8, 4.4, 4.5), ("M5", 9.5, 5.4, 5.5), ("M6", 11, 6.5, 6.6),
    ("M8", 14.5, 8.6, 9), ("M10", 17.5, 10.8, 11), ("M12", 20, 13, 13.5), ("M16", 26, 17.5, 17.5),
    ("M20", 33, 21.5, 22),
]


def g(v):
    """C's "%g"."""
    return "%g" % v


def table_text(rows):
    return "1\n%d\n" % len(rows) + "".join(
        row[0] + "\t" + "".join(g(v) + "\t" for v in row[1:]) + "\n" for row in rows)


def write_table(name, rows):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write(table_text(rows))


def rez_line(text):
    """One quoted line of a 'TEXT' resource: tabs and line ends as hex escapes."""
    return '\t"' + text.replace("\t", "\\0x09").replace("\n", "\\0x0A") + '"'


def write_defaults(tables):
    path = os.path.join(HERE, "..", "kvmain", "hole_table_defaults.r")
    with open(path, "w", newline="\n") as f:
        f.write("# The hole wizard's default thread and bolt tables, each the text of its table file\n"
                "# (written by resources/global/make_tables.py with the files of Res/Global/).\n")
        for rid, label, rows in tables:
            f.write("resource 'TEXT' (%d, \"%s\") {\n" % (rid, label))
            text = table_text(rows)
            lines = text.splitlines(keepends=True)
            f.write("\n".join(rez_line(line) for line in lines) + "\n};\n\n")


def inch_thread_rows():
    # The chamfer is half a pitch wide; the drill goes three pitches below the thread.
    return [(n, d, tpi, drill, round(0.5 / tpi, 4), round(3.0 / tpi, 4)) for n, d, tpi, drill in INCH_THREADS]


def metric_thread_rows():
    return [(n, d, p, drill, round(0.5 * p, 3), round(3 * p, 3)) for n, d, p, drill in METRIC_THREADS]


def bolt_rows(bolts, chamfer):
    # The chamfer at the top of the clearance hole: `chamfer` wider than the hole, 90 degrees.
    return [(n, cb, depth, hole, round(hole + chamfer, 4), 90) for n, cb, depth, hole in bolts]


def write_header(name, lines):
    with open(os.path.join(HERE, name), "w", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    write_table("e_ttbl.qtd", inch_thread_rows())
    write_table("m_ttbl.qtd", metric_thread_rows())
    write_table("e_btbl.qtd", bolt_rows(INCH_BOLTS, 0.03))
    write_table("m_btbl.qtd", bolt_rows(METRIC_BOLTS, 0.8))
    write_defaults([(16100, "Default inch threads", inch_thread_rows()),
                    (16101, "Default inch bolts", bolt_rows(INCH_BOLTS, 0.03)),
                    (16102, "Default metric threads", metric_thread_rows()),
                    (16103, "Default metric bolts", bolt_rows(METRIC_BOLTS, 0.8))])
    write_header("theade.qtd", ["Thread Table", "Size", "Major Diameter", "Threads per Inch", "Tap Drill",
                                "Chamfer", "Drill Depth Beyond Thread"])
    write_header("theadm.qtd", ["Thread Table", "Size", "Major Diameter", "Pitch (mm)", "Tap Drill",
                                "Chamfer", "Drill Depth Beyond Thread"])
    write_header("bhead.qtd", ["Bolt Table", "Size", "Counterbore Diameter", "Counterbore Depth",
                               "Hole Diameter", "Chamfer Diameter", "Chamfer Angle"])

# For each DXF file named on the command line whose model space holds, besides entity kinds the
# DXF import passes over without a word, only visible LINE, ARC and CIRCLE entities without
# thickness, prints: <path> <lines> <arcs and circles>. LINEs whose two ends are one point are
# not counted (the import drops them). Files ezdxf cannot read are left out.
import sys

import ezdxf

READ = {"INSERT", "3DFACE", "CIRCLE", "ARC", "ELLIPSE", "LINE", "LWPOLYLINE", "MLINE", "POINT",
        "POLYLINE", "RAY", "XLINE", "SHAPE", "SOLID", "TRACE", "SPLINE", "TOLERANCE"}

for path in sys.argv[1:]:
    try:
        doc = ezdxf.readfile(path)
    except Exception:
        continue
    lines = arcs = 0
    ok = True
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind not in READ:
            continue
        if kind not in ("LINE", "ARC", "CIRCLE") or e.dxf.get("invisible", 0) or e.dxf.get("thickness", 0):
            ok = False
            break
        if kind == "LINE":
            if tuple(e.dxf.start) != tuple(e.dxf.end):
                lines += 1
        else:
            arcs += 1
    if ok:
        print(path, lines, arcs)

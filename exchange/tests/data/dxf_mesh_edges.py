# Reads one DXF file with ezdxf and prints the visible edges of every polyface mesh of its model
# space, each once, as ezdxf builds the mesh's faces (POLYLINE.virtual_entities: one 3DFACE a
# face, its invisible-edge bits from the face's negative point numbers):
#   EDGE x0 y0 z0 x1 y1 z1
# A triangle's face repeats its last point; the edge from that point to itself is no edge.
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
seen = set()
for e in doc.modelspace():
    if e.dxftype() != "POLYLINE" or not e.is_poly_face_mesh:
        continue
    for f in e.virtual_entities():
        pts = [f.dxf.get("vtx%d" % i) for i in range(4)]
        hidden = f.dxf.get("invisible", 0)
        for k in range(4):
            a, b = pts[k], pts[(k + 1) % 4]
            if hidden & (1 << k) or a.isclose(b):
                continue
            key = tuple(sorted([tuple(round(c, 9) for c in a), tuple(round(c, 9) for c in b)]))
            if key in seen:
                continue
            seen.add(key)
            print("EDGE", " ".join("%.12g" % c for c in key[0] + key[1]))

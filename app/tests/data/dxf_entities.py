# Reads one DXF file with Debian's ezdxf and prints its audit and the entities of its model
# space, one a line:
#   audit <errors>
#   POINT x y z
#   LINE x0 y0 z0 x1 y1 z1
#   POLYLINE n x0 y0 z0 x1 y1 z1 ...   (its n vertices in order)
#   OTHER <kind>
# Exit status 1 when the file cannot be read.
import sys

import ezdxf

try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as e:
    print("unreadable", e)
    sys.exit(1)
print("audit", len(doc.audit().errors))


def text(values):
    return " ".join("%.12g" % v for v in values)


for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "POINT":
        p = e.dxf.location
        print("POINT", text((p.x, p.y, p.z)))
    elif kind == "LINE":
        s, t = e.dxf.start, e.dxf.end
        print("LINE", text((s.x, s.y, s.z, t.x, t.y, t.z)))
    elif kind == "POLYLINE":
        vertices = [v.dxf.location for v in e.vertices]
        print("POLYLINE", len(vertices), text([c for v in vertices for c in (v.x, v.y, v.z)]))
    elif kind == "LWPOLYLINE":
        vertices = list(e.get_points("xy"))
        print("LWPOLYLINE", len(vertices), text([c for v in vertices for c in (v[0], v[1], 0.0)]))
    else:
        print("OTHER", kind)

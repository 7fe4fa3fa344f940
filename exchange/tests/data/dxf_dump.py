# Reads one DXF file with ezdxf and prints its audit and what its model space holds, in world
# coordinates (ezdxf's own arbitrary-axis rule for entities with an extrusion), one fact a line:
#   audit <errors>
#   POINT x y z
#   LINE x0 y0 z0 x1 y1 z1
#   ARC cx cy cz r sx sy sz ex ey ez nx ny nz   centre, start and end points, extrusion
#   CIRCLE cx cy cz r nx ny nz
#   POLYLINE <closed> <vertices> <2 or 3 for a 2-D or 3-D polyline>, then one VERTEX x y z line
#   for each, in world coordinates
#   OTHER <kind>
# Exit status 1 when the file cannot be read.
import math
import sys

import ezdxf

try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as e:
    print("unreadable", e)
    sys.exit(1)
print("audit", len(doc.audit().errors))


def pt(v):
    return " ".join("%.12g" % c for c in (v.x, v.y, v.z))


for e in doc.modelspace():
    kind = e.dxftype()
    if kind == "POINT":
        print("POINT", pt(e.dxf.location))
    elif kind == "LINE":
        print("LINE", pt(e.dxf.start), pt(e.dxf.end))
    elif kind in ("ARC", "CIRCLE"):
        ocs = e.ocs()
        c, r = e.dxf.center, e.dxf.radius
        if kind == "CIRCLE":
            print("CIRCLE", pt(ocs.to_wcs(c)), "%.12g" % r, pt(ocs.uz))
        else:
            def at(deg):
                a = math.radians(deg)
                return ocs.to_wcs(ezdxf.math.Vec3(c.x + r * math.cos(a), c.y + r * math.sin(a), c.z))
            print("ARC", pt(ocs.to_wcs(c)), "%.12g" % r, pt(at(e.dxf.start_angle)), pt(at(e.dxf.end_angle)),
                  pt(ocs.uz))
    elif kind == "POLYLINE":
        vs = [ezdxf.math.Vec3(v) for v in e.points()]
        if e.is_2d_polyline:
            # A 2-D polyline's vertices are OCS x and y at the POLYLINE's elevation.
            ocs, z = e.ocs(), ezdxf.math.Vec3(e.dxf.elevation).z
            vs = [ocs.to_wcs(ezdxf.math.Vec3(v.x, v.y, z)) for v in vs]
        print("POLYLINE", 1 if e.is_closed else 0, len(vs), 3 if e.is_3d_polyline else 2)
        for v in vs:
            print("VERTEX", pt(v))
    else:
        print("OTHER", kind)

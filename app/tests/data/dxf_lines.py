# Reads one DXF file with Debian's ezdxf and prints its audit and the lines of its model space,
# one a line:
#   audit <errors>
#   LINE x0 y0 z0 x1 y1 z1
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
for e in doc.modelspace():
    if e.dxftype() == "LINE":
        s, t = e.dxf.start, e.dxf.end
        print("LINE", " ".join("%.12g" % c for c in (s.x, s.y, s.z, t.x, t.y, t.z)))
    else:
        print("OTHER", e.dxftype())

// One reader per DXF entity kind: each reads its groups up to the code 0 of the next entity,
// steps back onto that line and hands its geometry to the import sink.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "exchange/dxf/dxf_state.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/geom_spline.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"
#include "solids/modeller/spline_sheets.h"

namespace dxf {
namespace {

// The properties shared by the entity kinds. The defaults are what holds when a group is absent:
// visible, no colour of its own, no thickness, extrusion along +z.
struct Common {
  bool invisible = false;
  bool hasColour = false;
  int32_t colour = 0;
  double thickness = 0;
  TPt3d extrusion{0, 0, 1};
};

// The colour is filled in only when DxfColourFromIndex yields one; otherwise the source says it
// has none.
ImportSource SourceOf(const Common& c) {
  ImportSource s;
  double rgb[3];
  if (DxfColourFromIndex(c.hasColour, c.colour, rgb)) {
    s.hasColour = true;
    std::memcpy(s.colour, rgb, sizeof rgb);
  }
  return s;
}

// Readers ask this after reading the groups, not before, so that even a hidden entity is read
// through to the next one.
bool Dropped(const Common& c) { return c.invisible && !ImportPlacementFilter().ImportHidden; }

// If the value of a numeric group is an empty line, the line after it is taken as the value.
// Otherwise that value would be read as the next group code and codes and values would be out of
// step from there on.
void SkipValue(int32_t code) {
  Reader& r = R();
  ReadLine();
  if (r.line.empty() && !r.end && NumericGroup(code)) {
    ReadLine();
    DxfLogMessage(7);
  }
}

// Reads the entity's groups up to the next code 0 and steps back onto it. take(code) reads the
// value of a group it wants and returns true; the groups 8, 60 and 62 are the common ones.
// False when the bytes ended inside the entity or the user stopped.
template <class Take>
bool Groups(bool inBlock, Common& c, Take&& take) {
  Reader& r = R();
  for (;;) {
    if (!Poll(inBlock)) return false;
    const int32_t code = ReadCode();
    if (r.end) return false;
    if (code == 0) {
      // The 0 belongs to the next entity, whose reader or dispatcher expects to read it itself.
      SeekLine();
      return true;
    }
    switch (code) {
      case 8:
        ReadLine();
        // The layer takes effect at once, and the import workgroup is chosen again to match it
        // before the entity's geometry is handed over.
        SetLayer(r.line.c_str(), inBlock);
        SelectImportWorkgroup();
        break;
      case 60: c.invisible = ReadInt() != 0; break;
      case 62:
        c.hasColour = true;
        c.colour = ReadInt();
        break;
      default:
        if (!take(code)) SkipValue(code);
        break;
    }
    // A value cut off by the end of the bytes is not used: the entity is given up instead of being
    // built from half its data.
    if (r.end) return false;
  }
}

// Handles the thickness and the three components of the extrusion direction for readers that have
// no use of their own for these codes. False means the value has not been read yet, so the caller
// must still skip it.
bool TakeExtrusion(int32_t code, Common& c) {
  switch (code) {
    case 39: c.thickness = ReadReal(); return true;
    case 210: c.extrusion.x = ReadReal(); return true;
    case 220: c.extrusion.y = ReadReal(); return true;
    case 230: c.extrusion.z = ReadReal(); return true;
    default: return false;
  }
}

// An element of an outline: a line, or an arc about `centre` (start equal to end: the circle).
struct Element {
  bool arc = false;
  TPt3d a, b, centre;
  bool ccw = true;
};

// While the entity's own coordinate system is composed; the placement before is put back.
class EntityFrame {
 public:
  // Changes the import placement only for a tilted direction. The object must stay alive while the
  // geometry is handed over, because the positions pass through the placement at that moment.
  explicit EntityFrame(const TPt3d& n) : tilted_(Tilted(n)) {
    if (!tilted_) return;
    SaveImportMatrices(saved_);
    ApplyExtrusion(n);
  }
  ~EntityFrame() {
    if (tilted_) SetImportFileMatrix(saved_);
  }
  // A copy would put the saved placement back a second time, at the wrong moment.
  EntityFrame(const EntityFrame&) = delete;
  EntityFrame& operator=(const EntityFrame&) = delete;

 private:
  bool tilted_;
  trMatrix saved_[2];
};

// A position through the import placement into the current CS, in part units. A body is kept
// in the CS it is made in (the solid records that CS), as lines and arcs are: taking it on into
// world coordinates as well would place it twice.
TPt3d ToCurrentCS(TPt3d p) {
  ImportTransformPos(p);
  return p;
}

// The same in modeller units.
TPt3d ToModellerCS(TPt3d p) {
  p = ToCurrentCS(p);
  Pt3dToModeller(&p.x);
  return p;
}

void AddSheetBody(CBiId body, const Common& c) {
  Reader& r = R();
  char description[256] = {}, name[256] = "DXF";
  bool prefix = true;
  if (r.callback) {
    // The callback can supply the description and the name. Both buffers get a closing 0 in their
    // last byte afterwards, so they are terminated even when filled to the end.
    r.callback(0, 0, 0, "", description);
    r.callback(2, int32_t(uint64_t(body)), 0, "", name);
    description[255] = name[255] = 0;
    prefix = false;
  }
  double rgb[3];
  const bool coloured = DxfColourFromIndex(c.hasColour, c.colour, rgb);
  const CBiBody b(body);
  for (int i = 0; i < b.n_faces(); ++i) {
    // Colour and layer are set face by face, as the body is handed over without an ImportSource.
    CBiFace f = b.face_n(i);
    if (coloured) f.set_color(rgb[0], rgb[1], rgb[2]);
    f.set_layer(GetImportLayerName());
  }
  // The body belongs to the part only when a positive number comes back; otherwise it is destroyed
  // here.
  if (ImportAddSolid(uint64_t(body), description, name, prefix, true) <= 0) BiBodyDestroy(body);
}

// The sheet ruled between the straight edges a0-a1 and b0-b1 (file coordinates); false when the
// modeller makes none.
bool AddRuledSheet(const TPt3d& a0, const TPt3d& a1, const TPt3d& b0, const TPt3d& b1,
                   const Common& c) {
  Geom::Spline first, second;
  LineSpline(ToCurrentCS(a0), ToCurrentCS(a1), first);
  LineSpline(ToCurrentCS(b0), ToCurrentCS(b1), second);
  const CBiId body = MakeRuledSheet(first, second, 0, nullptr, 0);
  if (!body) return false;
  AddSheetBody(body, c);
  return true;
}

// The outline's elements into the part; with a thickness, the body swept from the outline.
bool AddPath(const std::vector<Element>& path, const Common& c, int option,
             const TPt3d* direction) {
  if (path.empty()) return false;
  // A thickness this small counts as none and the outline goes in as plain lines and arcs, still
  // in file coordinates. Above it the outline becomes the profile of a swept body, which needs
  // modeller coordinates.
  if (std::fabs(c.thickness) <= 5e-5) {
    const ImportSource src = SourceOf(c);
    for (const Element& e : path) {
      if (e.arc)
        ImportAddArc(e.a, e.b, e.centre, e.ccw ? 1u : 0u, &src);
      else
        ImportAddLine(e.a, e.b, &src);
    }
    return true;
  }
  if (BiShapeListBegin() != 0) return false;
  BiShapeBegin();
  for (const Element& e : path) {
    if (!e.arc) {
      const TPt3d a = ToModellerCS(e.a), b = ToModellerCS(e.b);
      BiShapeEdgeLine(CBiPoint(a.x, a.y, a.z), CBiPoint(b.x, b.y, b.z));
      continue;
    }
    // The arc's plane normal and start direction carried like any other pair of points.
    const TPt3d centre = ToModellerCS(e.centre);
    const TPt3d start = ToModellerCS(e.a);
    // A second point one unit above the centre goes through the same placement; the difference
    // gives the plane's normal as the placement turned it, without its shift.
    const TPt3d up = ToModellerCS(e.centre + TPt3d{0, 0, 1});
    TPt3d n = up - centre;
    const TPt3d major = start - centre;
    const double radius = Length(major);
    const double nl = Length(n);
    // An arc without a radius or a normal has no direction to build on, so its edge is left out.
    if (radius <= 1e-15 || nl <= 1e-15) continue;
    n = n * (1.0 / nl);
    const TPt3d sa = e.a - e.centre, sb = e.b - e.centre;
    // The angle is measured in the arc's own plane and brought above 0. From 350 to 10 degrees the
    // difference is -340, and one full turn added makes it 20.
    double sweep = std::atan2(sb.y, sb.x) - std::atan2(sa.y, sa.x);
    if (!e.ccw) sweep = -sweep;
    while (sweep <= 1e-12) sweep += TWO_PI;
    // Equal start and end mean the full circle, not an arc of no length.
    if (Length(e.a - e.b) <= 1e-12) sweep = TWO_PI;
    // A clockwise arc is made as a counter-clockwise one about the opposite normal, which matches
    // the sign change of the sweep above.
    if (!e.ccw) n = n * -1.0;
    BiShapeEdgeEllipse(CBiPoint(centre.x, centre.y, centre.z), CBiUnitVector(n.x, n.y, n.z),
                       CBiVector(major.x, major.y, major.z), 1, 0, sweep);
  }
  BiShapeEnd();
  BiShapeListEnd();
  TPt3d d = direction ? *direction : TPt3d{0, 0, 1};
  const double len = Length(d);
  if (len <= 1e-15) return false;
  // The thickness is the sweep's length along the direction, whatever that vector's own length; a
  // negative thickness sweeps the other way.
  d = d * (c.thickness / len);
  const TPt3d from = ToModellerCS(path.front().a);
  const TPt3d to = ToModellerCS(path.front().a + d);
  // The difference of two placed points turns and scales the sweep with the placement but leaves
  // out its shift.
  const TPt3d v = to - from;
  const CBiId body = BiShapeExtrude(1, CBiVector(v.x, v.y, v.z), 0, option);
  if (BiError() != 0 || !body) return false;
  AddSheetBody(body, c);
  return true;
}

TPt3d PointOnCircleAt(const TPt3d& centre, double radius, double degrees) {
  const double a = degrees * rad_con;
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z};
}

// The arc of a polyline segment with bulge b; z is the centre's z.
Element BulgeArc(const TPt3d& p0, const TPt3d& p1, double b, double z) {
  Element e;
  e.arc = true;
  e.a = p0;
  e.b = p1;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double c = std::sqrt(dx * dx + dy * dy);
  TPt3d off{p0.y - p1.y, p1.x - p0.x, 0};
  // The signed distance from the chord's middle to the centre, along the left-hand normal. With
  // chord 2 and bulge 0.5 it is 2 * 0.75 / 2 = 0.75, so the radius is 1.25. With bulge 1 it is 0,
  // a half circle; a negative bulge puts the centre on the right. The bulge must not be 0, so
  // callers draw a line for small ones.
  const double want = c * (1 - b * b) / (4 * b);
  // off is as long as the chord, so dividing by c makes it a unit vector before the distance is
  // applied. A chord of no length is left alone to avoid dividing by 0.
  if (c > 0) off = off * (want / c);
  e.centre = {(p0.x + p1.x) / 2 + off.x, (p0.y + p1.y) / 2 + off.y, z};
  e.ccw = b > 0;
  return e;
}

// Compares axis by axis, not by distance; with a tolerance of 0 the points must be equal.
bool Coincide(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Rejects infinities, NaN and finite values beyond the limit.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) <= 3.4028234663852886e38; }

}  // namespace

// Reads full circles and arcs alike. Here and in the other readers false means that reading cannot
// go on; true means the next entity can be read, even if this one was dropped. Where geometry
// could not be made, readers that report it do so through converted, not through the return value.
bool ReadCircle(bool inBlock, bool& converted) {
  Common c;
  TPt3d centre{0, 0, 0};
  // Without groups 50 and 51 both angles stay 0, and equal angles give the full circle below.
  double radius = 1, a0 = 0, a1 = 0;
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: centre.x = ReadReal(); return true;
          case 20: centre.y = ReadReal(); return true;
          case 30:
          case 38: centre.z = ReadReal(); return true;
          case 40: radius = ReadReal(); return true;
          case 50: a0 = ReadReal(); return true;
          case 51: a1 = ReadReal(); return true;
          default: return TakeExtrusion(code, c);
        }
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  if (!Finite(centre.x) || !Finite(centre.y) || !Finite(centre.z) || !Finite(radius) ||
      !Finite(a0) || !Finite(a1))
    return true;
  EntityFrame frame(c.extrusion);
  Element e;
  e.arc = true;
  e.centre = centre;
  e.a = PointOnCircleAt(centre, radius, a0);
  e.b = PointOnCircleAt(centre, radius, a1);
  if (a0 == a1) e.b = e.a;
  AddPath({e}, c, 0, nullptr);
  (void)converted;
  return true;
}

bool ReadLineEntity(bool inBlock, bool& converted) {
  Common c;
  TPt3d a{0, 0, 0}, b{0, 0, 0};
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: a.x = ReadReal(); return true;
          case 20: a.y = ReadReal(); return true;
          case 30: a.z = ReadReal(); return true;
          case 11: b.x = ReadReal(); return true;
          case 21: b.y = ReadReal(); return true;
          case 31: b.z = ReadReal(); return true;
          case 38: a.z = b.z = ReadReal(); return true;
          default: return TakeExtrusion(code, c);
        }
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c) || Coincide(a, b, 2.220446049250313e-16)) return true;
  ImportFilter& f = ImportPlacementFilter();
  const double len = Length(b - a);
  if (f.EndPointMode == 2 && !f.UseJoinTolerance && len < f.JoinTolerance / 2)
    f.JoinTolerance = 0.95 * len;
  Element e;
  e.a = a;
  e.b = b;
  // A line's ends are world coordinates, so no EntityFrame is set up; the extrusion serves only as
  // the direction of the sweep.
  AddPath({e}, c, 0, &c.extrusion);
  (void)converted;
  return true;
}

bool ReadLwPolyline(bool inBlock, bool& converted) {
  Reader& r = R();
  // The groups are read twice from this position: once for the extrusion and the common
  // properties, then for the vertices. The carriage-return state is kept with the position, as the
  // reader needs both to resume at the same place.
  const size_t first = r.pos;
  const bool firstAfterCR = r.afterCR;
  Common c;
  if (!Groups(inBlock, c, [&](int32_t code) {
        if (code == 8) return false;
        return code >= 210 && code <= 230 && TakeExtrusion(code, c);
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  const size_t after = r.pos;
  const bool afterAfterCR = r.afterCR;
  r.pos = first;
  r.afterCR = firstAfterCR;
  std::vector<Element> path;
  double elevation = 0, bulge = 0;
  bool closed = false, haveX = false, haveY = false;
  int32_t vertices = 0;
  TPt3d prev{0, 0, 0}, cur{0, 0, 0}, start{0, 0, 0};
  const double tol = UnitTolerance();
  // Runs once both x and y of a vertex are in, in either order, and makes the segment that ends
  // there. A bulge is written after the vertex it starts from, so at this point it is still that
  // of the previous vertex; it is cleared once its arc is made. The first vertex only sets the
  // start.
  auto vertexDone = [&]() {
    haveX = haveY = false;
    cur.z = elevation;
    if (vertices++ == 0) {
      start = cur;
    } else if (std::fabs(bulge) > tol) {
      path.push_back(BulgeArc(prev, cur, bulge, elevation));
      bulge = 0;
    } else if (!Coincide(prev, cur, 0)) {
      path.push_back({false, prev, cur, {}, true});
    }
    prev = cur;
  };
  Common second;
  if (!Groups(inBlock, second, [&](int32_t code) {
        switch (code) {
          case 10:
            cur.x = ReadReal();
            haveX = true;
            if (haveY) vertexDone();
            return true;
          case 20:
            cur.y = ReadReal();
            haveY = true;
            if (haveX) vertexDone();
            return true;
          case 38: elevation = ReadReal(); return true;
          case 39: second.thickness = ReadReal(); return true;
          case 42: bulge = ReadReal(); return true;
          case 70: closed = (ReadInt() & 1) != 0; return true;
          default: return false;
        }
      }))
    return false;
  // Back to the end found by the first pass, so the next entity follows whichever pass read last.
  r.pos = after;
  r.afterCR = afterAfterCR;
  if (RefuseFaultyEntity()) return true;
  if (closed && vertices > 1) {
    const TPt3d last{prev.x, prev.y, elevation}, to{start.x, start.y, elevation};
    // After the last vertex the bulge still held is that vertex's own, which shapes the closing
    // segment back to the start.
    if (std::fabs(bulge) > 5e-5)
      path.push_back(BulgeArc(last, to, bulge, elevation));
    else if (!Coincide(last, to, 0))
      path.push_back({false, last, to, {}, true});
  }
  // The first pass lets only the extrusion groups through, so the thickness has to come from the
  // second.
  c.thickness = second.thickness;
  EntityFrame frame(c.extrusion);
  AddPath(path, c, 0, nullptr);
  (void)converted;
  return true;
}

namespace {
// The visible edges of a polyface mesh as lines in world coordinates, each edge once however
// many faces share it. A face names three or four points by their numbers from 1; a negative
// number hides the edge that starts at that point. A face naming a point the mesh does not have
// is left out and said.
bool AddMeshEdges(const std::vector<TPt3d>& points, const std::vector<std::array<int32_t, 4>>& faces,
                  const Common& c, size_t start) {
  const ImportSource src = SourceOf(c);
  // Holds each drawn edge as its smaller and larger point number. The faces 1 2 3 and 3 2 4 share
  // edge 2-3, which is entered as (2, 3) both times, so five lines are made, not six.
  std::set<std::pair<int32_t, int32_t>> done;
  int32_t refused = 0;
  for (const std::array<int32_t, 4>& f : faces) {
    int32_t n = 0;
    int32_t ids[4];
    bool ok = true;
    for (int32_t k : f) {
      // A 0 ends the list, so a triangle uses three of the four places.
      if (k == 0) break;
      // Widened first because the lowest 32-bit number has no positive counterpart; the range test
      // then refuses it before std::abs sees it.
      const int64_t id = k < 0 ? -int64_t(k) : int64_t(k);
      if (id > int64_t(points.size())) ok = false;
      ids[n++] = k;
    }
    if (!ok || n < 2) {
      if (!ok) ++refused;
      continue;
    }
    for (int32_t e = 0; e < n; ++e) {
      // A hidden edge is not entered in the set, so a neighbouring face that shows the same edge
      // still draws it.
      if (ids[e] < 0) continue;  // hidden
      // The last corner wraps round to the first, which closes the face.
      const int32_t a = std::abs(ids[e]), b = std::abs(ids[(e + 1) % n]);
      if (a == b || !done.insert({std::min(a, b), std::max(a, b)}).second) continue;
      ImportAddLine(points[size_t(a - 1)], points[size_t(b - 1)], &src);
    }
  }
  if (refused > 0)
    DxfLogText("line " + std::to_string(LineNumberAt(start)) + ": POLYLINE polyface mesh with " +
               std::to_string(refused) + " faces naming points it does not have; those faces are left out");
  return true;
}
}  // namespace

bool ReadPolyline(bool inBlock, bool& converted) {
  Reader& r = R();
  Common c;
  const size_t start = r.entityStart;
  int32_t flags = 0;
  double elevation = 0;  // group 30 of the POLYLINE: the z of a 2-D polyline in its OCS
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 70: flags = ReadInt(); return true;
          case 30: elevation = ReadReal(); return true;
          case 10:
          case 20: ReadReal(); return true;  // always 0: the vertices carry x and y
          default: return TakeExtrusion(code, c);
        }
      }))
    return false;
  const bool closed = (flags & 1) != 0;
  // A 3-D polyline has its vertices in world coordinates; a 2-D one in its OCS at its elevation.
  const bool plane = (flags & (8 | 16 | 64)) == 0;
  const double tol = UnitTolerance();
  std::vector<Element> path;
  std::vector<TPt3d> pts;
  std::vector<double> bulges;
  std::vector<TPt3d> meshPoints;
  std::vector<std::array<int32_t, 4>> meshFaces;
  bool invisible = c.invisible;
  for (;;) {
    // Groups has stepped back onto the code 0, so it is read again here together with the entity
    // name. Only VERTEX and SEQEND may follow; another name or code ends the reading with false.
    const int32_t code = ReadCode();
    if (r.end) return false;
    ReadLine();
    if (r.end) return false;
    if (code != 0) return false;
    if (r.line == "SEQEND") break;
    if (r.line != "VERTEX") return false;
    Common v;
    TPt3d p{0, 0, 0};
    double bulge = 0;
    int32_t vertexFlags = 0;
    std::array<int32_t, 4> corners{0, 0, 0, 0};
    if (!Groups(inBlock, v, [&](int32_t g) {
          switch (g) {
            case 10: p.x = ReadReal(); return true;
            case 20: p.y = ReadReal(); return true;
            case 30:
            case 38: p.z = ReadReal(); return true;
            case 42: bulge = ReadReal(); return true;
            case 70: vertexFlags = ReadInt(); return true;
            case 71:
            case 72:
            // Groups 71 to 74 are the four corners of a face, so 73 fills the third place.
            case 73:
            case 74: corners[size_t(g - 71)] = ReadInt(); return true;
            default: return false;
          }
        }))
      return false;
    invisible = v.invisible;
    if (flags & 64) {
      // A polyface mesh: its points (flags 64 and 128), then its faces (128 alone).
      if ((vertexFlags & 128) && (vertexFlags & 64))
        meshPoints.push_back(p);
      else if (vertexFlags & 128)
        meshFaces.push_back(corners);
      continue;
    }
    // The elevation replaces whatever z the vertex itself carried.
    if (plane) p.z = elevation;
    pts.push_back(p);
    bulges.push_back(bulge);
  }
  c.invisible = invisible;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  if (flags & 64) return AddMeshEdges(meshPoints, meshFaces, c, start);
  // The segment from vertex i to j takes the bulge stored at i. An arc also needs a chord longer
  // than the tolerance; otherwise it is drawn as a line, or not at all if the points coincide.
  auto segment = [&](size_t i, size_t j, double limit) {
    const TPt3d& p0 = pts[i];
    const TPt3d& p1 = pts[j];
    const double b = bulges[i];
    const double chord = std::hypot(p1.x - p0.x, p1.y - p0.y);
    if (std::fabs(b) > limit && chord > tol)
      path.push_back(BulgeArc(p0, p1, b, p1.z));
    else if (!Coincide(p0, p1, 2.220446049250313e-16))
      path.push_back({false, p0, p1, {}, true});
  };
  for (size_t i = 1; i < pts.size(); ++i) segment(i - 1, i, 5e-5);
  // The closing segment uses the last vertex's bulge: with three points the segments are 0-1, 1-2
  // and 2-0.
  if (closed && pts.size() > 1) segment(pts.size() - 1, 0, tol);
  // The vertices of a 3-D polyline are not in an entity coordinate system, so its extrusion must
  // not turn them.
  EntityFrame frame(plane ? c.extrusion : TPt3d{0, 0, 1});
  AddPath(path, c, 0, nullptr);
  (void)converted;
  return true;
}

bool ReadPoint(bool inBlock, bool& converted) {
  Common c;
  TPt3d p{0, 0, 0};
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: p.x = ReadReal(); return true;
          case 20: p.y = ReadReal(); return true;
          case 30:
          case 38: p.z = ReadReal(); return true;
          default: return TakeExtrusion(code, c);
        }
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  const ImportSource src = SourceOf(c);
  if (std::fabs(c.thickness) <= UnitTolerance()) {
    ImportAddPoint(p, &src);
  } else {
    const double len = Length(c.extrusion);
    // A point with a thickness becomes a line of that length along the extrusion. From (1, 2, 0)
    // with thickness 5 and extrusion (0, 0, 2) the factor is 5 / 2, so the line ends at (1, 2, 5).
    if (len > 1e-15) ImportAddLine(p, p + c.extrusion * (c.thickness / len), &src);
  }
  (void)converted;
  return true;
}

bool ReadXLine(bool inBlock, bool& converted) {
  Common c;
  TPt3d base{0, 0, 0}, dir{0, 0, 0};
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: base.x = ReadReal(); return true;
          case 20: base.y = ReadReal(); return true;
          case 30: base.z = ReadReal(); return true;
          case 11: dir.x = ReadReal(); return true;
          case 21: dir.y = ReadReal(); return true;
          case 31: dir.z = ReadReal(); return true;
          default: return false;
        }
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  // The sink takes the offset in part coordinates: both ends go through the placement first,
  // so units and INSERTs apply to a ray as to any line.
  TPt3d a = base, b = base + dir;
  ImportTransformPos(a);
  ImportTransformPos(b);
  const ImportSource src = SourceOf(c);
  // The difference of the two placed ends is the direction without the placement's shift.
  ImportAddLineDelta(a, b - a, &src);
  (void)converted;
  return true;
}

bool ReadEllipse(bool inBlock, bool& converted) {
  Common c;
  TPt3d centre{0, 0, 0}, major{0, 0, 0}, normal{0, 0, 1};
  double ratio = 0, t0 = 0, t1 = 6.283185307179586;
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: centre.x = ReadReal(); return true;
          case 20: centre.y = ReadReal(); return true;
          case 30: centre.z = ReadReal(); return true;
          case 11: major.x = ReadReal(); return true;
          case 21: major.y = ReadReal(); return true;
          case 31: major.z = ReadReal(); return true;
          case 40: ratio = ReadReal(); return true;
          case 41: t0 = ReadReal(); return true;
          case 42: t1 = ReadReal(); return true;
          case 210: normal.x = ReadReal(); return true;
          case 220: normal.y = ReadReal(); return true;
          case 230: normal.z = ReadReal(); return true;
          default: return false;
        }
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  // The centre and the major axis are world coordinates; the extrusion direction is the normal
  // of the ellipse's plane, and the minor axis runs along normal x major.
  const double L = Length(major);
  const double nl = Length(normal);
  // Written as negated comparisons so that a NaN, for which every comparison is false, is refused
  // too.
  if (!(L > 0) || !(ratio > 0) || !std::isfinite(L * ratio) || !std::isfinite(t0) ||
      !std::isfinite(t1) || !(nl > 1e-15) || !std::isfinite(nl)) {
    converted = false;
    return true;
  }
  const TPt3d z = normal * (1 / nl);
  TPt3d x = major * (1 / L);
  x = x - z * Dot(x, z);  // a major axis a little off the plane is taken into it
  // The part of the major axis left in the plane; close to 0 means the axis ran along the normal
  // and gives no x direction. The ellipse keeps the original length L, since x serves only as a
  // direction.
  const double xl = Length(x);
  if (!(xl > 1e-9)) {
    converted = false;
    return true;
  }
  x = x * (1 / xl);
  const TPt3d y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
  // The parameters are not true angles: cosine and sine are scaled by the two half axes. With L =
  // 10 and ratio 0.5 the parameter 0 gives (10, 0) and a quarter turn gives (0, 5).
  const TPt3d s{std::cos(t0) * L, std::sin(t0) * L * ratio, 0};
  const TPt3d e{std::cos(t1) * L, std::sin(t1) * L * ratio, 0};
  Geom::Spline sp;
  EllipseArcSpline(L, L * ratio, s, e, sp);
  if (sp.k_count() == 0) {
    converted = false;
    return true;
  }
  trMatrix frame;
  // The columns are the ellipse's axes and centre, so the transform carries the spline from its
  // own flat frame about the origin to its place in space.
  const TPt3d cols[4] = {x, y, z, centre};
  for (int k = 0; k < 4; ++k) {
    frame.m[0][k] = cols[k].x;
    frame.m[1][k] = cols[k].y;
    frame.m[2][k] = cols[k].z;
  }
  ClassifyMatrix(frame);
  sp.transform(frame);
  // An ellipse whose normal points down runs counter-clockwise seen from above, as one that
  // was drawn mirrored always has here.
  if (z.z < 0) sp.reverse();
  const ImportSource src = SourceOf(c);
  ImportAddCurve(ToStoredSpline(sp), &src);
  return true;
}

bool ReadSpline(bool inBlock, bool& converted) {
  Common c;
  int32_t degree = 0, nKnots = -1, nCtrl = -1, nFit = -1;
  bool closed = false, fitOverflow = false;
  double knotTol = 0, fitTol = 0;
  std::vector<double> knots, weights;  // weights: one per control point, in their order
  std::vector<Ctrl> ctrl;
  std::vector<TPt3d> fit;
  Ctrl cp;
  int32_t ctrlUsed = 0;
  int32_t lead = 0;
  TPt3d fp{0, 0, 0};
  bool fpOpen = false;
  // Decides between the two ways a spline is given: with so few knots or no control points the
  // curve is laid through the fit points, otherwise it is built from knots and control points. It
  // is asked while the groups are being read, so the counts have to come before the points.
  auto fitMode = [&]() { return nKnots <= 3 || nCtrl == 0; };
  // Stores the fit point being gathered. One more than group 74 announced sets the overflow flag
  // instead of being stored.
  auto flushFit = [&]() {
    if (!fpOpen) return;
    if (nFit < 0 || int32_t(fit.size()) >= nFit)
      fitOverflow = true;
    else
      fit.push_back(fp);
    fpOpen = false;
  };
  if (!Groups(inBlock, c, [&](int32_t code) {
        switch (code) {
          case 10: cp.x = ReadReal(); return true;
          case 20: cp.y = ReadReal(); return true;
          case 30:
            cp.z = ReadReal();
            // Group 30 completes a control point and stores it. Points beyond the announced count
            // are ignored; too few leave ctrlUsed short, which the check after the reading
            // refuses.
            if (nCtrl >= 0 && ctrlUsed < nCtrl) ctrl[size_t(ctrlUsed++)] = cp;
            cp = Ctrl{};
            return true;
          case 11:
          case 21:
          case 31: {
            const double v = ReadReal();
            if (!fitMode()) return true;
            // Whichever of the three codes comes first marks the start of each further fit point,
            // so the order of the axes in the file does not matter.
            if (lead == 0) lead = code;
            if (code == lead) {
              flushFit();
              fp = TPt3d{0, 0, 0};
              fpOpen = true;
            }
            (code == 11 ? fp.x : code == 21 ? fp.y : fp.z) = v;
            return true;
          }
          case 40: knots.push_back(ReadReal()); return true;
          case 41: weights.push_back(ReadReal()); return true;
          case 42: knotTol = ReadReal(); return true;
          case 44: fitTol = ReadReal(); return true;
          case 70: closed = (ReadInt() & 1) != 0; return true;
          case 71: degree = ReadInt(); return true;
          case 72: nKnots = ReadInt(); return true;
          case 73:
            nCtrl = ReadInt();
            // A negative or huge count becomes 0 before room is made for it, so a bad number
            // cannot ask for an enormous array. With 0 the spline is treated as one given by fit
            // points.
            if (nCtrl < 0 || nCtrl > (1 << 20)) nCtrl = 0;
            ctrl.assign(size_t(nCtrl), Ctrl{});
            ctrlUsed = 0;
            return true;
          case 74: nFit = ReadInt(); return true;
          default: return false;
        }
      }))
    return false;
  // No further group follows to push out the last fit point, so it is stored here.
  flushFit();
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  const ImportSource src = SourceOf(c);
  if (fitMode()) {
    if (fitOverflow || fit.empty()) return false;
    // The fit points themselves go in as points, even when no curve can be laid through them.
    for (const TPt3d& p : fit) ImportAddPoint(p, &src);
    Geom::Spline sp;
    const double tol = fitTol > 0 ? fitTol : UnitTolerance();
    if (MakeInterpSpline(int32_t(fit.size()), fit.data(), 0, nullptr, 0, closed, tol, sp) &&
        sp.k_count() > 0)
      ImportAddCurve(ToStoredSpline(sp), &src);
    else
      converted = false;
    return true;
  }
  // A spline of degree d with n control points has n + d + 1 knots: a cubic with 4 points needs 8.
  // The knots and points actually read must agree with the announced counts too.
  if (degree < 1 || nCtrl < 2 || nKnots != degree + nCtrl + 1 ||
      int32_t(knots.size()) != nKnots || ctrlUsed != nCtrl) {
    converted = false;
    return true;
  }
  // A rational spline: without its weights a circle would come out a parabola.
  bool rational = false;
  if (!weights.empty()) {
    if (int32_t(weights.size()) != nCtrl) {
      DxfLogText("line " + std::to_string(LineNumberAt(R().entityStart)) + ": SPLINE with " +
                 std::to_string(weights.size()) + " weights for " + std::to_string(nCtrl) +
                 " control points; the entity is left out");
      return true;
    }
    for (int32_t i = 0; i < nCtrl; ++i) {
      const double w = weights[size_t(i)];
      if (!(w > 0) || !Finite(w)) {
        DxfLogText("line " + std::to_string(LineNumberAt(R().entityStart)) +
                   ": SPLINE with a weight that is not positive; the entity is left out");
        return true;
      }
      ctrl[size_t(i)].w = w;
      // Weights that are all 1 within this tolerance leave the spline non-rational, as they have
      // no effect on its shape.
      if (std::fabs(w - 1) > 1e-12) rational = true;
    }
  }
  std::vector<Knot> entries;
  // The knots as values with multiplicities, without the first and last knot of the file.
  DxfKnotEntries(knots, degree, knotTol, entries);
  Geom::Spline sp;
  sp.set_degree(degree);
  sp.resize_knots(int32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) sp.knot(int(i)) = entries[i];
  sp.resize_ctrl(nCtrl);
  sp.set_rational(rational);
  for (int32_t i = 0; i < nCtrl; ++i) sp.ctrl(i) = ctrl[size_t(i)];
  const Ctrl& f = ctrl.front();
  const Ctrl& l = ctrl.back();
  // Closed is judged by whether the end points meet, not by the flag of group 70, which only the
  // fit-point branch uses.
  if (Coincide({f.x, f.y, f.z}, {l.x, l.y, l.z}, 1e-7)) sp.set_closed(true);
  sp.calc_bbox();
  if (!sp.valid() || !sp.ToBezier() || sp.k_count() == 0) {
    converted = false;
    return true;
  }
  ImportAddCurve(ToStoredSpline(sp), &src);
  return true;
}

bool ReadSolid(bool inBlock, bool& converted) {
  Common c;
  TPt3d p[4] = {};
  if (!Groups(inBlock, c, [&](int32_t code) {
        // The last digit is the corner and the tens digit the axis: 23 is the y of corner 3.
        if (code >= 10 && code <= 33 && code % 10 <= 3) {
          const int corner = code % 10, axis = code / 10 - 1;
          (axis == 0 ? p[corner].x : axis == 1 ? p[corner].y : p[corner].z) = ReadReal();
          return true;
        }
        return TakeExtrusion(code, c);
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  const double tol = UnitTolerance();
  if (std::fabs(c.thickness) <= tol) {
    EntityFrame frame(c.extrusion);
    // Equal third and fourth corners mean a triangle. It is ruled between two edges that start at
    // the same corner, as an edge from p[2] to p[3] would have no length.
    const bool triangle = Coincide(p[2], p[3], tol);
    converted = triangle ? AddRuledSheet(p[0], p[1], p[0], p[2], c)
                         : AddRuledSheet(p[0], p[1], p[2], p[3], c);
    return true;
  }
  std::vector<Element> path;
  path.push_back({false, p[0], p[1], {}, true});
  // The corners of a SOLID are stored crosswise, so the outline runs 0, 1, 3, 2; taking them in
  // number order would make it cross itself.
  path.push_back({false, p[1], p[3], {}, true});
  if (!Coincide(p[3], p[2], tol) && !Coincide(p[2], p[0], tol))
    path.push_back({false, p[3], p[2], {}, true});
  path.push_back({false, p[2], p[0], {}, true});
  EntityFrame frame(c.extrusion);
  converted = AddPath(path, c, 1, nullptr);
  return true;
}

bool Read3DFace(bool inBlock, bool& converted) {
  Common c;
  TPt3d p[4] = {};
  bool fourth = false;
  if (!Groups(inBlock, c, [&](int32_t code) {
        if (code >= 10 && code <= 33 && code % 10 <= 3) {
          const int corner = code % 10, axis = code / 10 - 1;
          (axis == 0 ? p[corner].x : axis == 1 ? p[corner].y : p[corner].z) = ReadReal();
          if (corner == 3) fourth = true;
          return true;
        }
        if (code == 70) {
          ReadInt();
          return true;
        }
        return false;
      }))
    return false;
  if (RefuseFaultyEntity() || Dropped(c)) return true;
  // Without a fourth corner the third is repeated, so the face is recognised as a triangle instead
  // of reaching to the origin.
  if (!fourth) p[3] = p[2];
  const bool triangle = Coincide(p[2], p[3], UnitTolerance());
  // The corners of a 3DFACE run round its edge, so the side opposite p[0]-p[1] is taken from p[3]
  // to p[2] to point the same way; otherwise the sheet would be twisted. They are world
  // coordinates, so no EntityFrame is used.
  converted = triangle ? AddRuledSheet(p[0], p[1], p[0], p[2], c)
                       : AddRuledSheet(p[0], p[1], p[3], p[2], c);
  return true;
}

}  // namespace dxf

// Groups equal neighbouring knots into one entry with a multiplicity and leaves out the first and
// last knot. For degree 3 the knots 0 0 0 0 1 1 1 1 become 0 three times and 1 three times.
void DxfKnotEntries(const std::vector<double>& knots, int32_t degree, double tol,
                    std::vector<Knot>& out) {
  out.clear();
  const double ktol = std::max(tol, 1e-7);
  // Written as i + 1 < size because size - 1 would wrap round for an empty list.
  for (size_t i = 1; i + 1 < knots.size(); ++i) {
    const double k = knots[i];
    // The comparison is with the value that opened the entry, so a chain of small steps cannot
    // drift far from it. An entry that has reached the degree is full, and a further equal knot
    // opens a new one.
    if (out.empty() || std::fabs(k - out.back().value) > ktol || out.back().mult >= degree)
      out.push_back({k, 1});
    else
      out.back().mult += 1;
  }
}

/*
 * Works out an origin, an axis or a complete CS from what is selected and applies it to the
 * current CS. The three commands share one course: StartUse takes the current CS, SelectedEntities
 * the live selection, and points are gathered in coordinates of that CS. Selected entities are
 * tried first and solid picks, reached through the hooks in gSolid, after them. The edit functions
 * are called once enough points are there, so an answer of false leaves the CS as it was. In the
 * origin and the plane or Z axis commands, a Use object notes which CS the used entities were made
 * in, and that can turn the change into a copy.
 */
#include "pathdata/csselect/cs_from_selection.h"

#include "geometry/arc_measures.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_edit.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/solution_block.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/palette_constructions.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/selected_shapes.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Shared by the code below and replaced as a whole by SetSolidPickHooks. Hooks may be null, so
// each is tested before it is called; a missing one makes its kind of pick yield nothing.
SolidPickHooks gSolid;

constexpr int16_t kMachineBaseCS = -1;
// Compared with a squared sine, so the limit on the sine itself is sqrt(2.5e-9) = 5e-5, the same
// angle as kTangentCross, which is compared with a plain sine.
constexpr double kCollinearRatio = 2.5e-9;
constexpr double kTangentCross = 5e-5;
const double kFlatCos = std::cos(2.0 * PI / 180.0);

// The command's current CS and whether an entity it used was made in that CS (which, with
// preference byte 0 set, sends the change to a copy).
struct Use {
  // Holds the CS that was current when the command began; points are gathered in it even though
  // the final edit may make another CS current.
  int16_t cs = 0;
  bool watch = false;
  bool inCurrent = false;
  void Entity(const GeoRef& ref) { CS(GetGeoCS(ref)); }
  void CS(int16_t made) {
    // Sticky: one entity made in the current CS is enough, and later ones cannot clear it. Without
    // watch it stays false and the caller's copy flag decides alone.
    if (watch && made == cs) inCurrent = true;
  }
};

Use StartUse() {
  Use u;
  u.cs = GetCurCS();
  uint8_t prefs[5];
  GetCSPrefs(prefs);
  u.watch = prefs[0] != 0;
  return u;
}

std::vector<GeoRef> SelectedEntities() {
  std::vector<GeoRef> all, live;
  GetGeoSelectList().CollectAll(all);
  for (const GeoRef& r : all) {
    // References that are no longer valid are dropped here, so the commands can index the list
    // freely. The order is kept, because the origin command prefers the last point.
    if (IsValidGeo(r)) live.push_back(r);
  }
  return live;
}

TPt3d P3(const double* d) { return {d[0], d[1], d[2]}; }

TPt3d Unit(TPt3d v) {
  v.SetLength(1.0, 1e-15);
  return v;
}

bool PointPos(const GeoRef& r, int16_t cs, TPt3d& out) {
  double p[3];
  if (!GetGeoStartInCS(r, cs, p)) return false;
  out = P3(p);
  return true;
}

// The two ends of a line, or the two axis points of a hole feature.
bool LineLike(const GeoRef& r, int16_t cs, TPt3d& a, TPt3d& b) {
  if (r.type == kGeoLine) {
    double s[3], e[3];
    if (!GetGeoStartInCS(r, cs, s) || !GetGeoEndInCS(r, cs, e)) return false;
    a = P3(s);
    b = P3(e);
    return true;
  }
  if (r.type == kGeoHole) {
    double h[6];
    // This call reports success as 0, unlike the bool getters above. The six values are two
    // positions, h[0..2] and h[3..5].
    if (GetHoleFeaturePosInCS(r.slot, cs, h) != 0) return false;
    a = P3(h);
    b = P3(h + 3);
    return true;
  }
  return false;
}

// The circle in its own CS, its ends taken from the joined points.
bool OwnCircle(const GeoRef& r, trCircle& out) {
  trCircle rec;
  // The first read serves to learn the circle's CS; the second reads the circle in that CS.
  if (!GetCircleRecord(r.slot, false, rec)) return false;
  return GetCircleInCS(r.slot, rec.cs, out);
}

// p (in cs) moved onto the circle, and the unit tangent there.
bool CircleFoot(const GeoRef& r, int16_t cs, TPt3d& p, TPt3d& tangent) {
  trCircle c;
  if (!OwnCircle(r, c)) return false;
  // The work is done on a copy, so p keeps its value when the circle cannot be read or the
  // transform fails.
  TPt3d q = p;
  if (!TransformPosCS(&q.x, cs, c.cs, true)) return false;
  ProjectToArc(q, CircleRecordGeo(c), &tangent);
  TransformPosCS(&q.x, c.cs, cs, true);
  // The tangent is a direction and must go through the vector transform; the position transform
  // would add the offset between the two origins.
  TransformVecCS(tangent, c.cs, cs);
  p = q;
  tangent = Unit(tangent);
  return true;
}

// Unlike CircleFoot, this leaves p where it is: the resulting axis runs through the given point,
// parallel to the tangent at its parameter on the curve.
bool CurveTangent(const GeoRef& r, int16_t cs, const TPt3d& p, TPt3d& tangent) {
  const double t = GeoParamOfPoint(r, p, cs, false);
  EvalGeoTangentAt(tangent, r, t, cs);
  tangent = Unit(tangent);
  return true;
}

// Whether the points lie in one plane within xAccuracy.
bool Coplanar(const std::vector<TPt3d>& pts) {
  if (pts.size() < 4) return true;
  const TPt3d o = pts[0];
  TPt3d normal;
  // The plane is fixed by pts[0] and the first pair that spans a measurable area with it. The
  // outer loop stops as soon as a normal has been set, since the inner break leaves just the inner
  // loop.
  for (size_t i = 1; i < pts.size() && normal.length() == 0; ++i) {
    for (size_t j = i + 1; j < pts.size(); ++j) {
      const TPt3d c = Cross(pts[i] - o, pts[j] - o);
      if (c.length() > 1e-9) {
        normal = Unit(c);
        break;
      }
    }
  }
  if (normal.length() == 0) return true;  // all on one line
  for (const TPt3d& p : pts) {
    // The normal has unit length, so the dot product is the distance from the plane and can be
    // compared with xAccuracy directly.
    if (std::fabs(Dot(p - o, normal)) > xAccuracy) return false;
  }
  return true;
}

// The control points of a curve in cs when they lie in one plane.
bool PlanarCurvePoints(const GeoRef& r, int16_t cs, std::vector<TPt3d>& out) {
  StoredSpline spline;
  const int16_t wg = GetCurWG();
  if (!LoadCurveData(wg, r.slot, spline)) return false;
  const int16_t own = GetCurveCS(wg, r.slot);
  std::vector<TPt3d> pts;
  for (const Ctrl& c : spline.ctrl) pts.push_back({c.x, c.y, c.z});
  // A spline lies in the plane of its control points, so testing those is enough. On failure out
  // is untouched, which callers read as no points.
  if (!Coplanar(pts)) return false;
  for (TPt3d& p : pts) TransformPosCS(&p.x, own, cs, true);
  out = pts;
  return true;
}

// ---- Solid helpers ----

int32_t Entries() { return gSolid.bodyEntryCount ? gSolid.bodyEntryCount() : 0; }
int32_t Edges(int32_t e) { return gSolid.edgeCount ? gSolid.edgeCount(e) : 0; }
int32_t Faces(int32_t e) { return gSolid.faceCount ? gSolid.faceCount(e) : 0; }
// Without the hook an entry is taken to be in CS 1.
int16_t EntryCS(int32_t e) { return gSolid.entryCS ? gSolid.entryCS(e) : int16_t(1); }

int32_t TotalEdges() {
  int32_t n = 0;
  for (int32_t e = 0; e < Entries(); ++e) n += Edges(e);
  return n;
}
int32_t TotalFaces() {
  int32_t n = 0;
  for (int32_t e = 0; e < Entries(); ++e) n += Faces(e);
  return n;
}

// A body position into part units and the current CS.
TPt3d BodyPoint(int32_t entry, TPt3d p, int16_t cs) {
  // Units first, then CS. ToBody undoes this in the reverse order, and the two must stay mirror
  // images.
  VectorFromModeller(p);
  TransformPosCS(&p.x, EntryCS(entry), cs, true);
  return p;
}
// Directions get no unit conversion. Callers either pass a unit vector or set the length with Unit
// afterwards.
TPt3d BodyVector(int32_t entry, TPt3d v, int16_t cs) { return TransformVecCS(v, EntryCS(entry), cs); }
// A position of cs into the entry's solid CS and modeller units.
TPt3d ToBody(int32_t entry, TPt3d p, int16_t cs) {
  TransformPosCS(&p.x, cs, EntryCS(entry), true);
  Pt3dToModeller(p);
  return p;
}

bool Element(int32_t entry, int32_t edge, int16_t cs, SolidEdgeElement& el) {
  return gSolid.edgeElement && gSolid.edgeElement(entry, edge, cs, &el);
}

// The single crossing of two edge elements (lines or arcs), in the plan of cs.
bool SingleCrossing(const SolidEdgeElement& a, const SolidEdgeElement& b, TPt3d& out) {
  // Kind 0 has no usable geometry, 1 is a line, and the rest are handled as arcs.
  if (a.kind == 0 || b.kind == 0) return false;
  auto block = std::make_unique<SolutionBlock>();
  EmptySolutionBlock(*block);
  auto arc = [](const SolidEdgeElement& e) {
    trCircleGeo g;
    g.start = e.start;
    g.end = e.end;
    g.radius = e.radius;
    g.centre = e.centre;
    g.direction = e.direction;
    return g;
  };
  int n = 0;
  if (a.kind == 1 && b.kind == 1) {
    n = IntersectLineLine({a.start, a.end}, {b.start, b.end}, ANG_TOL, *block);
  } else if (a.kind == 1) {
    n = IntersectLineArc({a.start, a.end}, arc(b), *block);
  } else if (b.kind == 1) {
    // The line goes first in IntersectLineArc, so the elements are swapped here; the crossing is
    // the same.
    n = IntersectLineArc({b.start, b.end}, arc(a), *block);
  } else {
    n = IntersectArcArc(arc(a), arc(b), *block);
  }
  // Two crossings, such as a line passing right through a circle, leave the choice open and are
  // refused like none.
  if (n != 1) return false;
  out = SolutionPoint(*block, 0);
  return true;
}

// The first vertex two edges of the entry share: its position (modeller units) and, for each
// of the two edges, the parameter bound at it.
struct SharedVertex {
  int32_t edgeA = -1, edgeB = -1;
  int endA = 0, endB = 0;
  TPt3d pos;
};
std::vector<SharedVertex> SharedVertices(int32_t entry) {
  std::vector<SharedVertex> out;
  if (!gSolid.edgeVertices) return out;
  const int32_t n = Edges(entry);
  for (int32_t i = 0; i < n; ++i) {
    int32_t ids[2];
    TPt3d pos[2];
    if (!gSolid.edgeVertices(entry, i, ids, pos)) continue;
    // Starting at i + 1 visits each pair once. The list is ordered by the lower edge index, and
    // callers rely on its front being the first match.
    for (int32_t j = i + 1; j < n; ++j) {
      int32_t jd[2];
      TPt3d jp[2];
      if (!gSolid.edgeVertices(entry, j, jd, jp)) continue;
      // Ends are matched by vertex id, not by distance; a negative id matches nothing. With ids
      // (4, 7) on edge 0 and (7, 9) on edge 1 the record is a = 1, b = 0 at vertex 7. Two edges
      // that share both ends give two records.
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
          if (ids[a] >= 0 && ids[a] == jd[b]) out.push_back({i, j, a, b, pos[a]});
    }
  }
  return out;
}

// Unit tangent (in cs) of an edge at one of its parameter bounds.
bool EdgeTangentAtEnd(int32_t entry, int32_t edge, int end, int16_t cs, TPt3d& tangent) {
  double t0, t1;
  if (!gSolid.edgeParamBounds || !gSolid.edgeEval || !gSolid.edgeParamBounds(entry, edge, &t0, &t1))
    return false;
  TPt3d pos, d;
  // The direction is taken as edgeEval gives it at that bound; it is not turned to point away from
  // the vertex.
  if (!gSolid.edgeEval(entry, edge, end == 0 ? t0 : t1, &pos, &d)) return false;
  tangent = Unit(BodyVector(entry, d, cs));
  return true;
}

// Entries are tried in order and the first that yields a position wins: a lone arc edge gives its
// centre, a lone cone or revolved face its surface origin, several edges their first shared
// vertex. Crossing two edges comes last.
bool SolidOrigin(Use& use, TPt3d& out) {
  const int16_t cs = use.cs;
  for (int32_t e = 0; e < Entries(); ++e) {
    const int32_t ne = Edges(e);
    SolidEdgeElement el;
    if (ne == 1 && Element(e, 0, cs, el) && el.kind == 2) {
      out = el.centre;
      use.CS(EntryCS(e));
      return true;
    }
    if (ne == 0 && Faces(e) == 1 && gSolid.faceSurface) {
      int32_t cls = 0;
      TPt3d o, d1, d2;
      if (gSolid.faceSurface(e, 0, &cls, &o, &d1, &d2) && (cls == kSurfCone || cls == kSurfRevolved)) {
        out = BodyPoint(e, o, cs);
        use.CS(EntryCS(e));
        return true;
      }
    }
    if (ne >= 2) {
      // A shared vertex is a true 3-D position and works for any edge shape. The crossing below
      // needs line or arc elements and is found in the plan of cs.
      const std::vector<SharedVertex> shared = SharedVertices(e);
      if (!shared.empty()) {
        out = BodyPoint(e, shared.front().pos, cs);
        use.CS(EntryCS(e));
        return true;
      }
      SolidEdgeElement a, b;
      if (ne == 2 && Element(e, 0, cs, a) && Element(e, 1, cs, b) && SingleCrossing(a, b, out)) {
        use.CS(EntryCS(e));
        return true;
      }
    }
  }
  // Covers two edges picked on different entries, which the loop above cannot pair. The total of
  // exactly 2 guarantees that edges[0] and edges[1] exist.
  if (TotalEdges() == 2) {
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (int32_t e = 0; e < Entries(); ++e)
      for (int32_t k = 0; k < Edges(e); ++k) edges.emplace_back(e, k);
    SolidEdgeElement a, b;
    if (Element(edges[0].first, edges[0].second, cs, a) &&
        Element(edges[1].first, edges[1].second, cs, b) && SingleCrossing(a, b, out)) {
      // Both entries count as used, so either one being in the current CS can lead to a copy.
      use.CS(EntryCS(edges[0].first));
      use.CS(EntryCS(edges[1].first));
      return true;
    }
  }
  return false;
}

// The only selected solid edge, or (-1, -1).
std::pair<int32_t, int32_t> OnlyEdge() {
  // The total runs over all entries, so with one edge on each of two entries there is no only
  // edge. When it is 1, the edge's index in its entry must be 0.
  if (TotalEdges() != 1) return {-1, -1};
  for (int32_t e = 0; e < Entries(); ++e)
    if (Edges(e) == 1) return {e, 0};
  return {-1, -1};
}
std::pair<int32_t, int32_t> OnlyFace() {
  if (TotalFaces() != 1) return {-1, -1};
  for (int32_t e = 0; e < Entries(); ++e)
    if (Faces(e) == 1) return {e, 0};
  return {-1, -1};
}

// A face is flat when every facet normal lies within 2 degrees of the first one.
bool FlatFaceTriple(int32_t entry, int32_t face, int16_t cs, std::vector<TPt3d>& pts,
                    TPt3d& normalInBase) {
  if (!gSolid.faceFacets) return false;
  std::vector<std::vector<TPt3d>> strips;
  std::vector<TPt3d> normals;
  if (!gSolid.faceFacets(entry, face, &strips, &normals) || normals.empty()) return false;
  const TPt3d first = Unit(normals.front());
  for (const TPt3d& n : normals) {
    // Each normal is compared with the first, not with its neighbour, so a gently curved face
    // cannot pass by small steps. cos 2° is about 0.99939; a smaller dot product means a larger
    // angle.
    if (Dot(Unit(n), first) < kFlatCos) return false;
  }
  for (const std::vector<TPt3d>& s : strips) {
    if (s.size() <= 2) continue;
    pts = {BodyPoint(entry, s[0], cs), BodyPoint(entry, s[1], cs), BodyPoint(entry, s[2], cs)};
    // Kept in the machine base CS because the current CS is about to change; the caller compares
    // it with the new Z axis in this common frame.
    normalInBase = BodyVector(entry, first, kMachineBaseCS);
    return true;
  }
  return false;
}

}  // namespace

void SetSolidPickHooks(const SolidPickHooks& hooks) { gSolid = hooks; }
const SolidPickHooks& GetSolidPickHooks() { return gSolid; }

void AddDistinctPoint(const TPt3d& p, std::vector<TPt3d>& points) {
  // Three points define a CS, so further ones are ignored and callers can keep offering points.
  if (points.size() >= 3) return;
  for (const TPt3d& q : points) {
    if (std::fabs(p.x - q.x) <= xAccuracy && std::fabs(p.y - q.y) <= xAccuracy &&
        std::fabs(p.z - q.z) <= xAccuracy)
      return;
  }
  if (points.size() == 2) {
    const TPt3d a = points[1] - points[0], b = p - points[0];
    const TPt3d c = Cross(a, b);
    // This is sin² of the angle at points[0], free of the lengths. With a = (10, 0, 0) and b =
    // (20, 0.0005, 0) the left side is 2.5e-5 and the right about 1e-4, so p is refused as
    // collinear; with b = (20, 0.002, 0) the left is 4e-4 and p is kept.
    if (Dot(c, c) < kCollinearRatio * Dot(a, a) * Dot(b, b)) return;
  }
  points.push_back(p);
}

bool SetCSOriginFromSelection(bool copy) {
  Use use = StartUse();
  const int16_t cs = use.cs;
  if (cs == 0) return false;
  const std::vector<GeoRef> sel = SelectedEntities();
  bool found = false;
  TPt3d origin;
  // Walks backwards so that the point selected last gives the origin, whatever else is selected.
  for (auto it = sel.rbegin(); it != sel.rend() && !found; ++it) {
    if (it->type == kGeoPoint && PointPos(*it, cs, origin)) {
      found = true;
      use.Entity(*it);
    }
  }
  if (!found && sel.size() == 1 && sel[0].type == kGeoCircle) {
    double c[3];
    if (GetCircleCenterInCS(sel[0], cs, c)) {
      origin = P3(c);
      found = true;
      use.Entity(sel[0]);
    }
  }
  if (!found && sel.size() >= 2) {
    // The first entity is paired with each later one in turn; pairs without the first entity are
    // not tried.
    for (size_t j = 1; j < sel.size() && !found; ++j) {
      std::vector<TPt3d> crossings;
      IntersectEntities(sel[0], sel[j], crossings);
      // A single crossing is taken without further test. Of several, the first that lies on both
      // entities is used, and if none does the next pair is tried.
      if (crossings.size() == 1) {
        origin = crossings[0];
        found = true;
      } else {
        for (const TPt3d& p : crossings) {
          if (IsPointOnGeo(p, sel[0], cs) && IsPointOnGeo(p, sel[j], cs)) {
            origin = p;
            found = true;
            break;
          }
        }
      }
      if (found) {
        use.Entity(sel[0]);
        use.Entity(sel[j]);
      }
    }
  }
  if (!found) found = SolidOrigin(use, origin);
  if (!found) return false;
  // SolidOrigin and the branches above have recorded their sources in use by now, so the copy
  // decision has to come last.
  SetCSOriginByValue(origin, copy || use.inCurrent, 1);
  return true;
}

bool SetCSAxisFromSelection(int axis, bool through, bool copy) {
  Use use = StartUse();
  const int16_t cs = use.cs;
  if (cs == 0) return false;
  const std::vector<GeoRef> sel = SelectedEntities();
  std::vector<TPt3d> pts;
  for (const GeoRef& r : sel) {
    TPt3d p;
    if (r.type == kGeoPoint && PointPos(r, cs, p)) AddDistinctPoint(p, pts);
    // Two distinct points settle the axis, and lines or curves are then not looked at.
    if (pts.size() >= 2) break;
  }
  if (pts.size() > 2) pts.resize(2);
  if (pts.size() < 2) {
    for (const GeoRef& r : sel) {
      TPt3d a, b, tangent;
      if (LineLike(r, cs, a, b)) {
        // With one point selected, the line gives the direction and the point the place: for (3,
        // 5, 0) and a line from (0, 0, 0) to (10, 0, 0), pts[0] moves to (3, 0, 0) and the second
        // point is (4, 0, 0). With no point, the line's own ends are used.
        if (pts.size() == 1) {
          trLineGeo seg{a, b};
          ProjectToLine3d(pts[0], seg);
          pts.push_back(pts[0] + Unit(b - a));
        } else {
          AddDistinctPoint(a, pts);
          AddDistinctPoint(b, pts);
        }
      } else if (r.type == kGeoCircle && pts.size() == 1) {
        // A circle or curve has no single direction, so it needs the selected point to say where
        // the tangent is taken.
        if (CircleFoot(r, cs, pts[0], tangent)) pts.push_back(pts[0] + tangent);
      } else if (r.type == kGeoCurve && pts.size() == 1) {
        if (CurveTangent(r, cs, pts[0], tangent)) pts.push_back(pts[0] + tangent);
      }
      if (pts.size() >= 2) break;
    }
  }
  if (pts.size() < 2) {
    const auto [e, k] = OnlyEdge();
    double t0, t1;
    TPt3d pos, d;
    if (e >= 0 && gSolid.edgeParamBounds && gSolid.edgeEval && gSolid.edgeParamBounds(e, k, &t0, &t1) &&
        gSolid.edgeEval(e, k, t0, &pos, &d)) {
      const TPt3d p1 = BodyPoint(e, pos, cs);
      // Replaces pts entirely: a lone selected point is dropped and the axis starts at the edge's
      // first parameter bound.
      pts = {p1, p1 + Unit(BodyVector(e, d, cs))};
    }
  }
  if (pts.size() < 2) return false;
  SetCSAxisByPoints(pts[0], pts[1], axis, through, copy, 1);
  return true;
}

bool SetCSFromSelection(bool plane, bool zAxis, bool level, bool copy) {
  Use use = StartUse();
  const int16_t cs = use.cs;
  if (cs == 0) return false;
  const std::vector<GeoRef> sel = SelectedEntities();
  std::vector<TPt3d> pts;
  // Number of points that define the CS: 3 for a plane, 2 for a Z axis, 0 while nothing has been
  // found. The plane search runs first, and the Z axis search runs if it leaves 0.
  int mode = 0;
  bool fromFacets = false;
  TPt3d facetNormal;

  if (plane) {
    for (const GeoRef& r : sel) {
      TPt3d p;
      if (r.type == kGeoPoint && PointPos(r, cs, p)) {
        AddDistinctPoint(p, pts);
        use.Entity(r);
      }
    }
    for (size_t i = 0; i < sel.size() && pts.size() < 3; ++i) {
      const GeoRef& r = sel[i];
      std::vector<TPt3d> got;
      TPt3d a, b;
      if (LineLike(r, cs, a, b)) {
        got = {a, b};
      } else if (r.type == kGeoCircle) {
        trCircle c;
        if (OwnCircle(r, c)) {
          const TPt3d centre = P3(c.centre);
          // Two rim points a quarter turn apart and the centre, which cannot be collinear while
          // the radius is not zero. Centre (10, 0) and radius 5 give (15, 0), (10, 5) and (10, 0)
          // in the circle's own CS.
          got = {centre + TPt3d{c.radius, 0, 0}, centre + TPt3d{0, c.radius, 0}, centre};
          for (TPt3d& q : got) TransformPosCS(&q.x, c.cs, cs, true);
        }
      } else if (r.type == kGeoCurve) {
        PlanarCurvePoints(r, cs, got);
      }
      // An entity that offered points counts as used even if AddDistinctPoint then refuses them.
      if (!got.empty()) use.Entity(r);
      for (const TPt3d& q : got) AddDistinctPoint(q, pts);
    }
    if (pts.size() < 3) {
      // A solid pick must supply all three points from one entry, so an incomplete set from the
      // entities is discarded, not topped up.
      pts.clear();
      for (int32_t e = 0; e < Entries() && pts.size() < 3; ++e) {
        std::vector<TPt3d> got;
        if (Edges(e) == 1) {
          std::vector<TPt3d> ctrl;
          if (gSolid.edgeSplinePoints && gSolid.edgeSplinePoints(e, 0, cs, &ctrl) && Coplanar(ctrl)) {
            // Picks the first three control points that are distinct and not in line. A straight
            // edge gives two at most and fails the size test below.
            for (const TPt3d& q : ctrl) AddDistinctPoint(q, got);
          }
        } else if (Edges(e) > 1) {
          for (const SharedVertex& v : SharedVertices(e)) {
            TPt3d ta, tb;
            if (!EdgeTangentAtEnd(e, v.edgeA, v.endA, cs, ta) || !EdgeTangentAtEnd(e, v.edgeB, v.endB, cs, tb))
              continue;
            // Both tangents have unit length, so this is the sine of the angle between them. Edges
            // that join smoothly span no plane, and the next shared vertex is tried.
            if (Cross(ta, tb).length() <= kTangentCross) continue;
            const TPt3d p = BodyPoint(e, v.pos, cs);
            got = {p, p + ta, p + tb};
            break;
          }
        }
        if (got.size() == 3) {
          pts = got;
          use.CS(EntryCS(e));
        }
      }
    }
    if (pts.size() < 3) {
      pts.clear();
      const auto [e, f] = OnlyFace();
      int32_t cls = 0;
      TPt3d o, d1, d2;
      if (e >= 0 && gSolid.faceSurface && gSolid.faceSurface(e, f, &cls, &o, &d1, &d2)) {
        const TPt3d origin = BodyPoint(e, o, cs);
        if (cls == kSurfPlane || cls == kSurfCone) {
          pts = {origin, origin + Unit(BodyVector(e, d1, cs)), origin + Unit(BodyVector(e, d2, cs))};
        } else if (cls == kSurfRevolved) {
          // A revolved surface supplies an axis but no plane. Setting mode to 2 here gives a Z
          // axis result even when zAxis is false, and skips the search below.
          pts = {origin, origin + Unit(BodyVector(e, d1, cs))};
          mode = 2;
        } else if (FlatFaceTriple(e, f, cs, pts, facetNormal)) {
          fromFacets = true;
        }
        if (!pts.empty()) use.CS(EntryCS(e));
      }
    }
    if (mode == 0 && pts.size() == 3) mode = 3;
  }

  if (mode == 0 && zAxis) {
    pts.clear();
    int32_t pointCount = 0;
    GeoRef onlyPoint = kNoGeoRef;
    for (const GeoRef& r : sel) {
      TPt3d p;
      if (r.type != kGeoPoint || !PointPos(r, cs, p)) continue;
      // Counts every readable point, duplicates included, while pts holds distinct ones. The solid
      // step below needs exactly one selected point.
      ++pointCount;
      onlyPoint = r;
      if (pts.size() < 2) AddDistinctPoint(p, pts);
      use.Entity(r);
    }
    if (pts.size() > 2) pts.resize(2);
    if (pts.size() < 2) {
      for (const GeoRef& r : sel) {
        TPt3d a, b, tangent;
        if (LineLike(r, cs, a, b)) {
          if (pts.size() == 1) {
            trLineGeo seg{a, b};
            ProjectToLine3d(pts[0], seg);
          } else {
            // Without a selected point the axis starts at the line's own start.
            pts = {a};
          }
          pts.push_back(pts[0] + Unit(b - a));
        } else if (r.type == kGeoCircle && pts.size() == 1) {
          if (CircleFoot(r, cs, pts[0], tangent)) pts.push_back(pts[0] + tangent);
        } else if (r.type == kGeoCurve && pts.size() == 1) {
          if (CurveTangent(r, cs, pts[0], tangent)) pts.push_back(pts[0] + tangent);
        }
        if (pts.size() >= 2) {
          use.Entity(r);
          break;
        }
      }
    }
    if (pts.size() < 2 && pointCount == 1) {
      TPt3d p;
      PointPos(onlyPoint, cs, p);
      const auto [e, k] = OnlyEdge();
      const auto [fe, f] = OnlyFace();
      double t;
      TPt3d pos, d, n;
      // The point goes to the solid in the entry's CS and modeller units, and the answer comes
      // back through BodyPoint. The edge is tried before the face: the edge gives its tangent as
      // Z, the face its normal.
      if (e >= 0 && gSolid.edgeParamNear && gSolid.edgeEval &&
          gSolid.edgeParamNear(e, k, ToBody(e, p, cs), &t) && gSolid.edgeEval(e, k, t, &pos, &d)) {
        const TPt3d q = BodyPoint(e, pos, cs);
        pts = {q, q + Unit(BodyVector(e, d, cs))};
        use.CS(EntryCS(e));
      } else if (fe >= 0 && gSolid.faceNearest && gSolid.faceNearest(fe, f, ToBody(fe, p, cs), &pos, &n)) {
        const TPt3d q = BodyPoint(fe, pos, cs);
        pts = {q, q + Unit(BodyVector(fe, n, cs))};
        use.CS(EntryCS(fe));
      }
    }
    if (pts.size() >= 2) {
      pts.resize(2);
      mode = 2;
    }
  }

  if (mode == 0) return false;
  // In mode 2 there is no third point; a default one fills the argument.
  const TPt3d third = pts.size() > 2 ? pts[2] : TPt3d{};
  SetCSByPoints(mode, pts[0], pts[1], third, level, copy || use.inCurrent, 1);
  if (fromFacets) {
    // The order of the three facet points does not settle which side Z points to, so the new Z is
    // compared with the face normal. GetCurCS is asked again because the edit may have made a copy
    // current. A Z of (0, 0, 1) against a normal of (0, 0, -1) gives -1, and the CS is flipped.
    TPt3d z{0, 0, 1};
    TransformVecCS(z, GetCurCS(), kMachineBaseCS);
    if (Dot(z, facetNormal) < 0) FlipCS(GetCurCS());
  }
  return true;
}

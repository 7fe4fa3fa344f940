/*
 * Turns edges of solid bodies into lines, circles and curves of the current workgroup. Each edge
 * is first asked for its neutral curve: lines and ellipses are built directly from it, while
 * B-curves and edges without one go through a fitted spline, which may be split into arcs and
 * lines. Shape data arrives in modeller units in the solid's CS and is scaled, then moved to the
 * current CS, so the current CS must be settled before a run starts. Runs over listed faces,
 * listed edges or wire bodies gather the end points of what they made and join them once at the
 * end.
 */
#include "solids/build/edge_geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_attributes.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "solids/bi/neutral.h"
#include "solids/build/edge_splines.h"
#include "solids/exchange/import_joins.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace {

// A circle's normal counts as the CS's Z when it leans by less than this.
constexpr double kFlatNormal = ANG_TOL;

// Scales to part units first and changes the CS second, because the CS transforms work in part
// units. The result depends on the CS that is current at the time of the call.
TPt3d InCurrent(const CBiPoint& p, int16_t solidCS) {
  TPt3d q = p.pt3d();
  VectorFromModeller(&q.x);
  TransformPosCS(&q.x, solidCS, GetCurCS());
  return q;
}

void Copy3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// A point of the current workgroup and CS, connected to the owner at both of its ends.
GeoRef NewPoint(const TPt3d& p, const GeoRef& owner) {
  // The owner is passed for both connections, with a count of 1, or 0 when there is no owner. A
  // slot of 0 from the workgroup becomes kNoGeoRef, which ConnectEnd tests for.
  trPoint rec{};
  rec.x = p.x;
  rec.y = p.y;
  rec.z = p.z;
  InitPointRec(rec, owner.type == kGeoNone ? 0 : 1, 0, owner, owner);
  const int32_t slot = AddPointToWG(GetCurWG(), rec);
  return slot ? MakeGeoRef(slot, kGeoPoint) : kNoGeoRef;
}

// The entity's start (end 1) or end (end 2) connected to a new point at p.
void ConnectEnd(const GeoRef& entity, int32_t end, const TPt3d& p) {
  // The link is made in both directions: the point is created with the entity as its owner, then
  // the entity's end is set to the point. If no point could be made, the entity stays as it was.
  const GeoRef point = NewPoint(p, entity);
  if (point.slot <= 0) return;
  SetGeoConnect(entity, point, end);
  SetGeoConnected(entity, true);
}

// Takes ends in the current CS and leaves them unconnected. The caller has to add the end points,
// or CollectEnds finds nothing of this line to join.
GeoRef NewLine(const TPt3d& a, const TPt3d& b) {
  trLine rec{};
  Copy3(rec.start, a);
  Copy3(rec.end, b);
  InitLineRec(rec, 0, 0, kNoGeoRef, kNoGeoRef, kNoGeoRef, kNoGeoRef);
  const int32_t slot = CreateLine(GetCurWG(), rec, false, false);
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}

// The coordinates must already be those of the CS the circle is to lie in. A caller using another
// CS than the current one assigns it with SetGeoCS after this returns.
GeoRef NewCircle(const TPt3d& start, const TPt3d& end, const TPt3d& centre, double r, bool ccw) {
  trCircle rec{};
  Copy3(rec.start, start);
  Copy3(rec.end, end);
  Copy3(rec.centre, centre);
  rec.radius = r;
  rec.dir = ccw ? 1 : 0;
  const int32_t slot = CreateCircle(GetCurWG(), rec, false);
  return slot ? MakeGeoRef(slot, kGeoCircle) : kNoGeoRef;
}

GeoRef NewCurve(const Geom::Spline& s) {
  const int32_t slot = CreateCurve(GetCurWG(), ToStoredSpline(s));
  return slot ? MakeGeoRef(slot, kGeoCurve) : kNoGeoRef;
}

// The end points of every made entity, for the join at the end of a run.
void CollectEnds(const std::vector<GeoRef>& made, std::vector<int32_t>& points) {
  // Ends without a connected point are passed over, so a full circle adds nothing to the join.
  for (const GeoRef& r : made)
    for (int32_t end : {1, 2}) {
      const GeoRef p = GetGeoConnect(r, end);
      if (p.type == kGeoPoint && p.slot > 0) points.push_back(p.slot);
    }
}

// Empties the list after joining, so the same vector can serve the next run without joining the
// earlier points again.
void JoinRun(std::vector<int32_t>& points) {
  if (points.empty()) return;
  JoinEnds(int32_t(points.size()), points.data(), false, GetCurCS(), false, xAccuracy);
  points.clear();
}

// The conic's frame as a CS matrix (the CS to part units of the part).
trMatrix ConicFrameInPart(const CUiEllipse& e, int16_t solidCS) {
  trMatrix m;
  // Source and target are both the solid's CS, so this is the conic's frame within that CS; the
  // solid's own matrix then carries it on to the part.
  ConicToCSMatrix(e, solidCS, solidCS, m);
  trMatrix toPart = *GetCSMatrix(solidCS);
  ConcatMatrices(toPart, m);
  ClassifyMatrix(toPart);
  return toPart;
}

// A CS for a closed circle out of the current plane: one of the same plane, else a new one.
int16_t CircleCS(const trMatrix& frame, int32_t workPiece, bool* reversed, bool* created = nullptr) {
  CSMatchRec match;
  FindCSForMatrix(match, frame, 0, true, workPiece, 3);
  // The search leaves the flag of the last CS it compared when none matches; a CS made for the
  // frame faces the frame's way.
  *reversed = match.cs > 0 && match.reversed != 0;
  // Tells that no existing CS matched, not that the new one succeeded. Callers must still test the
  // returned CS for being above 0.
  if (created) *created = match.cs <= 0;
  if (match.cs > 0) return match.cs;
  char prefix[256] = {};
  getlocalresstr(prefix, 25, 14);
  char name[300];
  std::snprintf(name, sizeof name, "%s%d, ", prefix, int(GetCurWG()));
  return NewCSFromMatrix(frame, workPiece, name);
}

}  // namespace

// Moves a circle record into a CS whose Z is along the given normal, keeping its turning sense in
// space. The normal and the record's points are in rec.cs, or in the current CS when that is 0.
// The record stays unchanged when the normal has no length, or when no matrix or CS can be had.
void FitCircleCS(trCircle& rec, const TPt3d& normal) {
  const double nl = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  // Written as a negated comparison so that a NaN length is turned away as well as zero.
  if (!(nl > 0)) return;
  const double nx = normal.x / nl, ny = normal.y / nl, nz = normal.z / nl;
  const double sn = std::hypot(nx, ny);
  // For a unit normal this is the sine of its lean from Z. Below the limit the circle keeps its
  // CS, and a normal pointing down only swaps the direction. It also keeps the division by sn
  // below away from zero.
  if (sn < 5e-5) {
    if (nz < 0) rec.dir = rec.dir ? 0 : 1;
    return;
  }
  const int16_t own = rec.cs > 0 ? rec.cs : GetCurCS();
  const trMatrix* ownMatrix = GetCSMatrix(own);
  if (!ownMatrix) return;
  // The turn about (-ny, nx, 0) that takes Z onto n, placed at the circle's centre.
  const double ax = -ny / sn, ay = nx / sn, c = nz, v = 1 - c;
  trMatrix local;
  // Rodrigues' rotation formula for an axis without a Z part. The third column comes out as the
  // normal itself: for n = (1, 0, 0), sn = 1, the axis is (0, 1, 0), c = 0 and v = 1, which gives
  // the columns (0, 0, -1), (0, 1, 0) and (1, 0, 0).
  local.m[0][0] = c + v * ax * ax, local.m[0][1] = v * ax * ay, local.m[0][2] = sn * ay;
  local.m[1][0] = v * ax * ay, local.m[1][1] = c + v * ay * ay, local.m[1][2] = -sn * ax;
  local.m[2][0] = -sn * ay, local.m[2][1] = sn * ax, local.m[2][2] = c;
  for (int i = 0; i < 3; ++i) local.m[i][3] = rec.centre[i];
  ClassifyMatrix(local);
  // The local frame is expressed in the circle's own CS, while the search compares frames at part
  // level, so the own matrix goes in front.
  trMatrix frame = *ownMatrix;
  ConcatMatrices(frame, local);
  ClassifyMatrix(frame);
  bool reversed = false;
  const int16_t cs = CircleCS(frame, GetCSWorkpiece(own), &reversed);
  if (cs <= 0) return;
  // A matched CS may share the plane but face the other way; swapping the direction there keeps
  // the same arc instead of its complement.
  if (reversed) rec.dir = rec.dir ? 0 : 1;
  TransformPosCS(rec.centre, own, cs);
  TransformPosCS(rec.start, own, cs);
  TransformPosCS(rec.end, own, cs);
  rec.cs = cs;
}

namespace {

// Appends exactly one entity on success: a circle when the conic is round and can lie in a CS
// plane, otherwise a spline curve. End points are not connected here; EdgeToGeometry does that.
bool EllipseToGeometry(const CUiEdge& ne, const CUiEllipse& e, int16_t solidCS, std::vector<GeoRef>& made) {
  const double r = e.major_radius * PartUnitsPerModellerUnit();
  const double k = e.ratio;
  // Compares the gap between the two radii with the accuracy, not the ratio alone: r = 50 with
  // ratio 0.98 has radii 50 and 49, a gap of 1.
  const bool round = (1 - k) * r < xAccuracy;
  const bool closed = !ne.start || !ne.end;
  TPt3d n{e.normal.x, e.normal.y, e.normal.z};
  TransformVecCS(n, solidCS, GetCurCS());
  const bool inPlane = std::hypot(n.x, n.y) < kFlatNormal;
  const bool along = ne.sense != 0;
  // A full circle may go into another CS because it has no vertices to meet. An open arc out of
  // the current plane becomes a spline in the current CS instead.
  if (round && (inPlane || closed)) {
    int16_t cs = GetCurCS();
    bool facingAway = n.z < 0;
    if (!inPlane) cs = CircleCS(ConicFrameInPart(e, solidCS), GetCSWorkpiece(solidCS), &facingAway);
    TPt3d c{e.centre.x, e.centre.y, e.centre.z};
    VectorFromModeller(&c.x);
    TransformPosCS(&c.x, solidCS, cs);
    // A full circle starts and ends at the same point, on the X side of its centre in the CS
    // chosen above.
    TPt3d first{c.x + r, c.y, c.z}, last = first;
    // Open arcs reach this branch only when they lie in the current plane, so cs is the current CS
    // and InCurrent gives matching coordinates.
    if (!closed && ne.start->point && ne.end->point) {
      // An arc of the current plane runs from the edge's start vertex to its end vertex.
      first = InCurrent(ne.start->point->point(), solidCS);
      last = InCurrent(ne.end->point->point(), solidCS);
    }
    // The curve turns counter-clockwise about its normal: seen from the CS's +Z when the CS
    // faces the same way, clockwise when it faces away; an edge against its curve turns back.
    const GeoRef ref = NewCircle(first, last, c, r, facingAway != along);
    if (ref.slot <= 0) return false;
    if (cs != GetCurCS()) SetGeoCS(ref, cs);
    made.push_back(ref);
    return true;
  }
  Geom::Spline s;
  // Equal start and end points ask for the whole ellipse, built in the conic's own frame and moved
  // to the current CS afterwards.
  EllipseArcSpline(r, k * r, {r, 0, 0}, {r, 0, 0}, s);
  trMatrix m;
  s.transform(ConicToCSMatrix(e, solidCS, GetCurCS(), m));
  // Has to come before the vertices are looked up on the spline: the trim keeps the stretch
  // running from start to end, and on an unreversed spline that would be the other part of the
  // ellipse.
  if (!along) s.reverse();
  s.calc_bbox();
  if (ne.start && ne.end && ne.start->point && ne.end->point) {
    const TPt3d a = InCurrent(ne.start->point->point(), solidCS), b = InCurrent(ne.end->point->point(), solidCS);
    // Vertices closer together than the accuracy mean a full turn, so the ellipse is left whole
    // rather than trimmed to almost nothing.
    if ((a - b).length() > xAccuracy) {
      // The arc between the vertices: the seam at the start, the end at the end vertex.
      s.set_seam(s.param(a), xAccuracy * 1e-3);
      // The end parameter is looked up only now because moving the seam renumbers the parameters;
      // the start vertex is then at 0.
      s.trim_ends(0, s.param(b), &a, &b, xAccuracy);
    }
  }
  const GeoRef ref = NewCurve(s);
  if (ref.slot <= 0) return false;
  made.push_back(ref);
  return true;
}

}  // namespace

// Stores the whole spline and, when a parameter is given, limits it to that range; a missing one
// counts as 0 or 1, so t0 = 0.25 alone gives 0.25 to 1. A closed spline without a range gets no
// end points.
GeoRef AddSplineCurveEntity(const Geom::Spline& s, const double* t0, const double* t1) {
  const GeoRef ref = NewCurve(s);
  if (ref.slot <= 0) return ref;
  const bool given = t0 || t1;
  if (given || !s.closed()) {
    const double a = t0 ? *t0 : 0, b = t1 ? *t1 : 1;
    ConnectEnd(ref, 1, s.eval(a));
    ConnectEnd(ref, 2, s.eval(b));
  }
  if (given) SetCurveParamRange(GetCurWG(), ref.slot, t0 ? *t0 : 0, t1 ? *t1 : 1);
  return ref;
}

// Reads the ends in the current CS whatever CS the entity lies in, since new points are made
// there. An entity that belongs to another CS must have been given it before this call.
void AddEndPoints(const GeoRef& entity) {
  const int16_t cs = GetCurCS();
  double p[3];
  if (GetGeoStartInCS(entity, cs, p)) ConnectEnd(entity, 1, {p[0], p[1], p[2]});
  if (GetGeoEndInCS(entity, cs, p)) ConnectEnd(entity, 2, {p[0], p[1], p[2]});
  SetGeoConnected(entity, true);
}

// A tolerance below the accuracy keeps the edge as one curve; otherwise it is split into lines,
// arcs and remaining spline pieces. Answers false when the edge yields no spline or the splitting
// gives no path.
bool EdgeSplineToGeometry(const CBiEdge& edge, int16_t solidCS, double tolerance, std::vector<GeoRef>& made) {
  Geom::Spline s;
  if (!SplineFromEdge(edge, solidCS, GetCurCS(), s)) return false;
  if (edge.n_vertices() == 2) {
    const TPt3d a = InCurrent(edge.vertex_n(0).point(), solidCS), b = InCurrent(edge.vertex_n(1).point(), solidCS);
    // Draws the fitted ends onto the vertices, so that edges sharing a vertex also meet as
    // geometry.
    s.trim_ends(0, 1, &a, &b, xAccuracy);
  }
  if (tolerance < xAccuracy) {
    const GeoRef r = AddSplineCurveEntity(s, nullptr, nullptr);
    if (r.slot > 0) made.push_back(r);
    return r.slot > 0;
  }
  std::vector<TPt3d> normals;
  std::shared_ptr<CPath> path = SplineToArcsAndLines(s, tolerance, normals);
  if (!path) return false;
  bool onlySpans = true;
  CFeature f;
  // Looks for at least one line or arc. If there is none, or the path is empty, splitting gained
  // nothing and the spline goes in as a single curve.
  for (int32_t i = 0; i < path->count() && onlySpans; ++i)
    if (path->get(i, f) && f.type != kFeatCurveSpan) onlySpans = false;
  if (onlySpans) {
    path->close();
    const GeoRef r = AddSplineCurveEntity(s, nullptr, nullptr);
    if (r.slot > 0) made.push_back(r);
    return r.slot > 0;
  }
  for (int32_t i = 0; i < path->count(); ++i) {
    if (!path->get(i, f)) continue;
    GeoRef r = kNoGeoRef;
    if (f.type == kFeatLine) {
      r = NewLine(f.start(), f.end());
      if (r.slot > 0) AddEndPoints(r);
    } else if (f.type == kFeatCircle) {
      // The arc lies in a plane of the current CS when its normal is the CS's Z; other arcs
      // keep the spline piece they came from.
      const int32_t ni = f.ref()->slot;
      // The slot of the arc's reference serves as its index into the normals. Without a valid
      // index the arc is taken to lie in the current plane, turning counter-clockwise.
      const TPt3d n = ni >= 0 && size_t(ni) < normals.size() ? normals[size_t(ni)] : TPt3d{0, 0, 1};
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      // The arc turns counter-clockwise about its normal; it goes into a CS of its plane.
      trCircle rec{};
      Copy3(rec.start, f.start());
      Copy3(rec.end, f.end());
      Copy3(rec.centre, {c.centre[0], c.centre[1], c.centre[2]});
      rec.radius = c.radius;
      rec.dir = 1;
      rec.cs = GetCurCS();
      FitCircleCS(rec, n);
      r = NewCircle({rec.start[0], rec.start[1], rec.start[2]}, {rec.end[0], rec.end[1], rec.end[2]},
                    {rec.centre[0], rec.centre[1], rec.centre[2]}, rec.radius, rec.dir != 0);
      if (r.slot > 0) {
        // The CS is assigned before the end points are added, because they are read back from the
        // circle through its CS.
        if (rec.cs != GetCurCS()) SetGeoCS(r, rec.cs);
        AddEndPoints(r);
      }
    } else if (f.type == kFeatCurveSpan) {
      // The piece refers to parameters of the full spline, so each span stores that spline with
      // its own range instead of a cut copy.
      const double t0 = f.u.std_feat.feat_type.aspan.t0, t1 = f.u.std_feat.feat_type.aspan.t1;
      r = AddSplineCurveEntity(s, &t0, &t1);
    }
    // A piece that could not be made is left out and the rest of the path still goes in.
    if (r.slot > 0) made.push_back(r);
  }
  path->close();
  return true;
}

// Appends the edge's entities to made and leaves what was there before. Lines and ellipses get
// their end points here from the edge's vertices; the spline route connects its own ends and
// returns early.
bool EdgeToGeometry(const CBiEdge& edge, int16_t solidCS, double tolerance, std::vector<GeoRef>& made) {
  // An edge without a neutral form is an expected case with a fallback, so errors are silenced for
  // the query and the former setting is put back straight after.
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiEdge> ne = edge.extract();
  BiErrorSilent(silent);
  if (!ne || !ne->curve) return EdgeSplineToGeometry(edge, solidCS, tolerance, made);
  const size_t before = made.size();
  switch (ne->curve->curve_type()) {
    case kUiLine: {
      const auto& l = static_cast<const CUiLine&>(*ne->curve);
      // The vector holds the full length as well as the direction, so origin plus vector is the
      // other end.
      const GeoRef r = NewLine(InCurrent(l.origin, solidCS), InCurrent(l.origin + l.vector, solidCS));
      if (r.slot <= 0) return false;
      made.push_back(r);
      break;
    }
    case kUiEllipse:
      if (!EllipseToGeometry(*ne, static_cast<const CUiEllipse&>(*ne->curve), solidCS, made)) return false;
      break;
    case kUiBCurve:
      return EdgeSplineToGeometry(edge, solidCS, tolerance, made);
    default:
      return false;
  }
  const CUiVertex* v0 = ne->start.get();
  const CUiVertex* v1 = ne->end.get();
  if (v0 && v1 && v0->point && v1->point && made.size() > before) {
    const GeoRef r = made.back();
    const TPt3d a = InCurrent(v0->point->point(), solidCS), b = InCurrent(v1->point->point(), solidCS);
    if (ne->sense == 0 && r.type == kGeoLine) {
      // The line was made along its curve; its start is the edge's end.
      ConnectEnd(r, 1, b);
      ConnectEnd(r, 2, a);
    } else {
      // Circles and ellipse curves were already built in the edge's own direction, so their first
      // end belongs to the start vertex even when the edge runs against its curve.
      ConnectEnd(r, 1, a);
      ConnectEnd(r, 2, b);
    }
    // A curve's own ends come from a spline fitted apart from the vertices: it is made to run
    // from one point to the other exactly.
    if (r.type == kGeoCurve) {
      SnapCurveEndsToPoints(GetCurWG(), r.slot);
      UpdateCurveEnds(GetCurWG(), r.slot);
    }
  }
  return true;
}

// Tells whether the edge lies on the rim of the listed faces: it has no second face, or that face
// of the same solid is not listed. When a listed face lies on both sides of the edge, it does not
// count.
bool IsBorderEdge(const CBiEdge& edge, int32_t solid, const CBiFace& face, const CSolidList& list) {
  if (!edge.is()) return false;
  if (edge.is_boundary()) return true;
  CBiFace other = edge.face_n(0);
  if (other.entity() == face.entity()) other = edge.face_n(1);
  return !list.Contains(solid, other.entity());
}

namespace {

void ConvertListed(CSolidList& list, int32_t kind, double tolerance, GeoRefArray* out,
                   std::vector<int32_t>& points) {
  list.ResetIterator(kind);
  int32_t solid = 0;
  SolidListItem item;
  // The list is read out completely before any edge is converted, as IsBorderEdge queries the same
  // list during the conversion.
  std::vector<std::pair<int32_t, UBiEntity>> items;
  while (list.NextEntity(&solid, &item)) items.push_back({solid, UBiEntity(item.tag)});
  for (const auto& [s, tag] : items) {
    const int16_t cs = GetSolidCS(s);
    std::vector<GeoRef> made;
    if (kind == kSolidListFace) {
      const CBiFace face{CBiEntity(tag)};
      // Edges between two listed faces are skipped from both sides: two neighbouring faces of a
      // cube give 3 + 3 = 6 edges, not 8.
      for (int i = 0; i < face.n_edges(); ++i) {
        const CBiEdge e = face.edge_n(i);
        if (IsBorderEdge(e, s, face, list)) EdgeToGeometry(e, cs, tolerance, made);
      }
    } else {
      const CBiEdge e{CBiEntity(tag)};
      if (e.is()) EdgeToGeometry(e, cs, tolerance, made);
    }
    CollectEnds(made, points);
    if (out && !made.empty()) InsertGeoRefs(*out, out->count, int32_t(made.size()), made.data());
  }
}

}  // namespace

// Finds the CS for the plane of a circular edge, arcs included, and may add a new CS to the part.
// Answers 0 for an edge that is empty, has no neutral form or is not round.
int16_t CircleEdgeCS(const CBiEdge& edge, int16_t solidCS, bool* created) {
  if (created) *created = false;
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiEdge> ne = edge.is() ? edge.extract() : nullptr;
  BiErrorSilent(silent);
  if (!ne || !ne->curve || ne->curve->curve_type() != kUiEllipse) return 0;
  const auto& e = static_cast<const CUiEllipse&>(*ne->curve);
  // Must stay the same roundness test as in EllipseToGeometry, or a CS would be chosen for an edge
  // that is then made as an ellipse.
  if ((1 - e.ratio) * e.major_radius * PartUnitsPerModellerUnit() >= xAccuracy) return 0;
  bool reversed = false;
  return CircleCS(ConicFrameInPart(e, solidCS), GetCSWorkpiece(solidCS), &reversed, created);
}

// Answers the one CS that suits all circular edges about to be converted, or the current CS when
// there are none or they disagree. A CS created on the way is kept only in the first case.
int16_t ChooseConversionCS() {
  CSolidList& list = GetSolidSelectList();
  int16_t choice = 0;
  std::vector<int16_t> made;
  bool split = false;
  auto visit = [&](const CBiEdge& e, int16_t solidCS) {
    // Once two circles disagree the outcome is settled, and looking further would only create more
    // CSs to delete.
    if (split) return;
    bool created = false;
    const int16_t cs = CircleEdgeCS(e, solidCS, &created);
    if (created) made.push_back(cs);
    if (cs <= 0) return;
    if (choice == 0) choice = cs;
    else if (cs != choice) split = true;
  };
  for (const int32_t kind : {int32_t(kSolidListFace), int32_t(kSolidListEdge)}) {
    if (list.Count(kind) == 0) continue;
    list.ResetIterator(kind);
    int32_t solid = 0;
    SolidListItem item;
    std::vector<std::pair<int32_t, UBiEntity>> items;
    while (list.NextEntity(&solid, &item)) items.push_back({solid, UBiEntity(item.tag)});
    for (const auto& [sl, tag] : items) {
      const int16_t cs = GetSolidCS(sl);
      if (kind == kSolidListFace) {
        const CBiFace face{CBiEntity(tag)};
        for (int i = 0; i < face.n_edges(); ++i) {
          const CBiEdge e = face.edge_n(i);
          // The same filter as in ConvertListed, so edges that will not be converted have no say
          // in the choice.
          if (IsBorderEdge(e, sl, face, list)) visit(e, cs);
        }
      } else {
        visit(CBiEdge{CBiEntity(tag)}, cs);
      }
    }
  }
  if (!split) return choice > 0 ? choice : GetCurCS();
  // Circles in different planes: the run stays in the current CS and leaves no CS behind.
  for (int16_t cs : made)
    if (cs > 0) DeleteCSRecord(cs);
  const CSServiceHooks& h = GetCSServiceHooks();
  if (!made.empty() && h.refreshCSList && h.isWindowOpen && h.isWindowOpen(57)) h.refreshCSList();
  return GetCurCS();
}

namespace {

// The run's geometry is shown: the toolbar's item 5 on, and the whole window repainted.
void ShowMadeGeometry() {
  const SolidViewHooks& v = GetSolidViewHooks();
  if (v.showDisplayBarItem5) v.showDisplayBarItem5();
  if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
}

}  // namespace

void ConvertListedEdgesToGeometry(double tolerance, GeoRefArray* out) {
  const int16_t former = GetCurCS();
  // Making the circles' plane current lets open arcs in it become true circles; in another CS
  // EllipseToGeometry would turn them into splines.
  const int16_t cs = ChooseConversionCS();
  const bool switched = cs != former && SetCurCS(cs, true);
  if (out) TArrayClear(*out);
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> points;
  if (list.Count(kSolidListFace) > 0) {
    ConvertListed(list, kSolidListFace, tolerance, out, points);
    JoinRun(points);
    ShowMadeGeometry();
  }
  if (list.Count(kSolidListEdge) > 0) {
    ConvertListed(list, kSolidListEdge, tolerance, out, points);
    JoinRun(points);
    ShowMadeGeometry();
  }
  // Only a switch that succeeded is undone. The geometry stays in the CS it was made in.
  if (switched) SetCurCS(former, true);
}

bool CanConvertListedEdges() {
  const CSolidList& list = GetSolidSelectList();
  return SolidDisplayBarItems6And7On() && (SolidDisplayBarItem11On() || SolidDisplayBarItem4On()) &&
         (list.Count(kSolidListFace) > 0 || list.Count(kSolidListEdge) > 0);
}

bool ConvertListedEdgesCommand(double tolerance) {
  if (!CanConvertListedEdges()) return false;
  // Pushed before anything is made, so that undo returns to the state without the new geometry; a
  // refused command leaves no undo step.
  PushUndoState(kEdgesToGeometryUndoKind);
  ConvertListedEdgesToGeometry(tolerance, nullptr);
  return true;
}

// Handles the listed edges alone and stays in the current CS, without looking for one that suits
// the circles.
void ConvertEdgeListToGeometry(double tolerance, GeoRefArray* out) {
  if (out) TArrayClear(*out);
  std::vector<int32_t> points;
  ConvertListed(GetSolidSelectList(), kSolidListEdge, tolerance, out, points);
  JoinRun(points);
  ShowMadeGeometry();
}

// Converts the edges of each live solid whose body has type 3, in the current CS. Solid numbers
// run from 1 to the count inclusive.
void WireBodiesToGeometry(double tolerance, bool freeSlots) {
  const int32_t n = SolidCount();
  for (int32_t solid = 1; solid <= n; ++solid) {
    if (!IsSolidLive(solid)) continue;
    const CBiBody body(GetSolidBiId(solid));
    if (!body.is() || body.type() != 3) continue;
    const int16_t cs = GetSolidCS(solid);
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
      // A fresh list for each topology of the body, so the join never ties ends of different
      // topologies together.
      std::vector<int32_t> points;
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
        double red = 0, green = 0, blue = 0;
        const bool coloured = e.get_color(&red, &green, &blue) != 0;
        std::vector<GeoRef> made;
        EdgeToGeometry(e, cs, tolerance, made);
        CollectEnds(made, points);
        if (coloured) {
          // The colour attribute: red, green and blue as three doubles, 0 to 1.
          uint8_t value[kGeoColourAttrSize] = {};
          const double rgb[3] = {red, green, blue};
          std::memcpy(value, rgb, sizeof rgb);
          // One edge may have become several entities, and each of them takes the edge's colour.
          for (const GeoRef& r : made) SetGeoColourAttr(r, value);
        }
      }
      JoinRun(points);
    }
    // Done last, after the body's edges have all been read.
    if (freeSlots) SetSolidStatus(solid, 1);
  }
}

/*
 * Turns the selected points into linked line or curve entities. Each mode first copies the
 * positions out and clears the selection, then reserves the reference of the entity to come, so
 * that new end points can name it before it exists. The line or curve is created afterwards and
 * linked back to those points. Positions are read and written in the current CS, and new entities
 * go to the current workgroup.
 */
#include "pathdata/curvetools/connect_points.h"

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_bspline.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curvetools/curve_entities.h"
#include "pathdata/elements/geom_spline.h"

namespace {

constexpr double kExactTolerance = 5e-5;  // below it points are joined exactly

// Cross product over line length, with z ignored: for a (0, 0), b (4, 0) and p (1, 3) it is |1*0 -
// 3*4| / 4 = 3. The line counts as endless, not as a segment. When a and b coincide in plan, the
// distance to a is used, which avoids dividing by zero.
double PlanDistToLine(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l = std::hypot(dx, dy);
  if (l < 1e-15) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l;
}

// A point that cannot be read gives a default position, with no error to the caller.
TPt3d PointPos(const GeoRef& p) {
  trPoint r;
  if (!GetPointInCS(p.slot, GetCurCS(), r)) return {};
  return {r.x, r.y, r.z};
}

// Only predicts the reference: it stays right as long as no other entity of that type takes the
// slot first.
GeoRef ReserveRef(int32_t type) { return MakeGeoRef(GetFirstFreeGeoSlot(type), type); }

// Selected points collected and the selection cleared; false (nothing changed) below two.
bool TakePoints(std::vector<TPt3d>& pts) {
  CollectSelectedPoints(pts);
  if (pts.size() < 2) return false;
  GetGeoSelectList().Clear(false);
  return true;
}

// The links go one way, from curve to points; the points must already name the curve. A closed
// curve passes kNoGeoRef for both ends.
GeoRef MakeCurve(const Geom::Spline& s, const GeoRef& start, const GeoRef& end, bool joined) {
  const int32_t slot = CreateCurve(GetCurWG(), s);
  if (slot == 0) return kNoGeoRef;
  const GeoRef ref = MakeGeoRef(slot, kGeoCurve);
  SetLink(ref, 1, start);
  SetLink(ref, 2, end);
  SetGeoConnected(ref, joined);
  return ref;
}

}  // namespace

void CollectSelectedPoints(std::vector<TPt3d>& list) {
  list.clear();
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectOfKind(kGeoPoint, refs);
  for (const GeoRef& r : refs) {
    trPoint p;
    if (GetPointInCS(r.slot, GetCurCS(), p)) list.push_back({p.x, p.y, p.z});
  }
}

GeoRef NewPointEntity(const GeoRef& ref, const TPt3d& pos, bool bothLinks) {
  return NewJoinPoint(pos, GetCurCS(), ref, bothLinks ? ref : kNoGeoRef);
}

// Sets only the line's links; the points' references back to it are the caller's job.
GeoRef NewLineBetweenPoints(const GeoRef& a, const GeoRef& b, const GeoRef& lineRef) {
  (void)lineRef;
  const GeoRef line = NewLineEntity(PointPos(a), PointPos(b), GetCurCS());
  if (line.type == kGeoNone) return line;
  SetLink(line, 1, a);
  SetLink(line, 2, b);
  SetGeoConnected(line, true);
  return line;
}

// Grows the run one point at a time and stops at the first failure. All points between are tested
// again for each candidate because the line itself moves. For (0, 0), (1, 0), (2, 0), (2, 1) with
// i = 0 and tolerance 0.1, candidate 2 passes, candidate 3 leaves point 1 about 0.45 off, so the
// result is 2.
int32_t FarthestWithinTolerance(const std::vector<TPt3d>& pts, int32_t i, double tolerance) {
  const int32_t n = int32_t(pts.size());
  int32_t j = i + 1;
  while (j + 1 < n) {
    const int32_t cand = j + 1;
    bool ok = true;
    for (int32_t k = i + 1; k < cand && ok; ++k)
      ok = PlanDistToLine(pts[k], pts[i], pts[cand]) <= tolerance;
    if (!ok) break;
    j = cand;
  }
  return std::min(j, n - 1);
}

void PointsToPolyline(bool closed, double tolerance) {
  std::vector<TPt3d> pts;
  if (!TakePoints(pts)) return;
  const int32_t n = int32_t(pts.size());
  GeoRef next = ReserveRef(kGeoLine);
  const GeoRef p0 = NewPointEntity(next, pts[0], true);
  if (p0.type == kGeoNone) return;
  GeoRef prev = p0;
  int32_t i = 0;
  while (i < n - 1) {
    const int32_t j = tolerance < kExactTolerance ? i + 1 : FarthestWithinTolerance(pts, i, tolerance);
    // An inner junction starts with its incoming line only, and its second reference is filled on
    // the next pass. The last point names the incoming line twice, as an open end.
    const GeoRef pj = NewPointEntity(next, pts[j], j == n - 1);
    if (pj.type == kGeoNone) return;
    const GeoRef line = NewLineBetweenPoints(prev, pj, next);
    if (line.type == kGeoNone) return;
    // The reserved reference and the line made agree unless slots were taken in between.
    if (!(line == next)) {
      SetLink(pj, 1, line);
      if (j == n - 1) SetLink(pj, 2, line);
      if (prev == p0 && i == 0) SetLink(p0, 1, line);
    }
    // The line just made leaves prev, so it becomes that point's second reference.
    SetLink(prev, 2, line);
    prev = pj;
    next = ReserveRef(kGeoLine);
    i = j;
  }
  // The closing line replaces the doubled references at both ends, so every junction then names
  // two different lines.
  if (closed) {
    next = ReserveRef(kGeoLine);
    const GeoRef line = NewLineBetweenPoints(prev, p0, next);
    if (line.type == kGeoNone) return;
    SetLink(prev, 2, line);
    SetLink(p0, 1, line);
  }
}

void PointsToFittedCurve(bool closed, double tolerance, int32_t parameterisation) {
  std::vector<TPt3d> pts;
  if (!TakePoints(pts)) return;
  const GeoRef curve = ReserveRef(kGeoCurve);
  GeoRef a = kNoGeoRef, b = kNoGeoRef;
  if (closed) {
    // Repeating the first point makes the data end where it began; a and b stay empty, so a closed
    // curve gets no point entities.
    pts.push_back(pts.front());
  } else {
    a = NewPointEntity(curve, pts.front(), true);
    b = NewPointEntity(curve, pts.back(), true);
  }
  Geom::Spline s;
  const int32_t n = int32_t(pts.size());
  const bool ok = tolerance < kExactTolerance
                      ? InterpolateWithMethod(n, pts.data(), closed, parameterisation, s)
                      : MakeInterpSpline(n, pts.data(), 0, nullptr, parameterisation, closed,
                                         tolerance, s);
  if (!ok || s.k_count() < 2) return;
  MakeCurve(s, a, b, !closed);
}

void PointsToControlCurve() {
  std::vector<TPt3d> pts;
  if (!TakePoints(pts)) return;
  const GeoRef curve = ReserveRef(kGeoCurve);
  const GeoRef a = NewPointEntity(curve, pts.front(), true);
  const GeoRef b = NewPointEntity(curve, pts.back(), true);
  const int32_t n = int32_t(pts.size());
  // A degree needs at least one more control point than its value: two points give degree 1, three
  // give 2, four or more give 3.
  const int32_t degree = std::min<int32_t>(3, n - 1);
  Geom::Spline s;
  s.set_degree(degree);
  s.resize_ctrl(n);
  for (int32_t i = 0; i < n; ++i) s.ctrl(i) = Ctrl{pts[i].x, pts[i].y, pts[i].z, 1};
  // Distinct knots, with the end ones repeated degree times. Five points at degree 3 give 3 knots
  // with multiplicities 3, 1, 3, adding up to 7 = n + degree - 1.
  const int32_t knots = n - degree + 1;
  s.resize_knots(knots);
  for (int32_t i = 0; i < knots; ++i)
    s.knot(i) = Knot{double(i), (i == 0 || i == knots - 1) ? double(degree) : 1.0};
  s.calc_bbox();
  if (!BSpline_to_Bezier(s, false)) return;
  MakeCurve(s, a, b, true);
}

void ConnectSelectedPoints(int32_t mode, bool closed, double tolerance, int32_t parameterisation) {
  PushGeoUndo(kGeoEditUndo);
  switch (mode) {
    case kConnectPolyline: PointsToPolyline(closed, tolerance); break;
    case kConnectFitted: PointsToFittedCurve(closed, tolerance, parameterisation); break;
    case kConnectControl: PointsToControlCurve(); break;
    default: break;
  }
}

void ConnectPointsDialogOK(bool item3, bool item4, bool item5, bool closed, double tolerance,
                           int32_t popupValue) {
  // The first set button wins, and polyline is the choice when none is set.
  const int32_t mode = item3 ? kConnectPolyline
                       : item4 ? kConnectFitted
                       : item5 ? kConnectControl
                               : kConnectPolyline;
  // The pop-up counts from 1 and the parameterisation from 0, so entry 1 passes 0.
  ConnectSelectedPoints(mode, closed, tolerance, popupValue - 1);
}

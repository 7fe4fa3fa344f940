/*
 * Rounds or bevels a corner where two joined entities share a point. A corner is read together
 * with its two entities, each entity is turned to a known form at the corner, and the tangent
 * points or cut points are worked out from that. New points are then made, the entities are
 * reconnected to them, the arc or line between them is stored, and the old corner is released.
 * Lines and arcs are solved through candidates in the shared scratch block, while curves go
 * through splines and an iterative start estimate. New points name their arc or line before it
 * exists, by its expected slot, so the order of creation matters.
 */
#include "pathdata/constructions/corner_constructions.h"

#include <cmath>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_store.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;
// Fillet radii and chamfer sizes below this are reported to the sheet and then treated as 0.
constexpr double kSmallest = 0.00005;
// Picks how ChamferCorner reads its size: 2 and 3 convert it to a distance along the entities,
// other values use it as that distance directly.
int32_t gFilletChamferKind = 0;

// An entity of a corner as the fillet and chamfer see it.
struct CornerEntity {
  GeoRef ref = kNoGeoRef;
  bool isLine = false;
  trLineGeo line;     // reversed so that it starts at the corner
  // Filled in when isLine is false and the read gave kOk.
  trCircleGeo arc;
  int32_t cornerEnd = 1;  // the end that holds the corner
};

// kOk means a line or arc ready to use, kCurve that the spline route is needed, kFail that the
// corner can't be worked on.
enum class Read { kOk, kCurve, kFail };

// Curves return before cornerEnd is worked out, so it keeps its default there and FilletCurves
// finds the ends itself. For other entities, end 2 is taken whenever end 1 is not connected to the
// corner.
Read ReadCornerEntity(const GeoRef& ref, const GeoRef& corner, CornerEntity& e) {
  e.ref = ref;
  if (ref.type == kGeoCurve) return Read::kCurve;
  if (!IsValidGeo(ref)) return Read::kFail;
  e.cornerEnd = GetGeoConnect(ref, 1) == corner ? 1 : 2;
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineInCS(ref.slot, GetCurCS(), true, l) || !l.joined) return Read::kFail;
    e.isLine = true;
    e.line = {{l.start[0], l.start[1], l.start[2]}, {l.end[0], l.end[1], l.end[2]}};
    // DirectionFromCorner takes end minus start as the way into the line, so the corner has to be
    // the start.
    if (!(l.join1 == corner)) std::swap(e.line.start, e.line.end);
    return Read::kOk;
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    // An unreadable or unjoined circle is not a failure here: FilletCorner may still try it as a
    // spline, while ChamferCorner accepts nothing but kOk.
    if (!GetCircleInCS(ref.slot, GetCurCS(), c) || !c.joined) return Read::kCurve;
    e.arc = CircleRecordGeo(c);
    return Read::kOk;
  }
  return Read::kFail;
}

bool LiesOn(const CornerEntity& e, const TPt3d& p) {
  return e.isLine ? PointOnSegmentCheck(e.line, p) : PointOnArcCheck(e.arc, true, p);
}

// Starts from a copy of the corner's record, so fields not set here carry over to the new point.
// One of the two references may name an arc or line that is yet to be created. Failure gives
// kNoGeoRef, and callers test the slot.
GeoRef NewPointFrom(const trPoint& corner, const TPt3d& at, int32_t kind, const GeoRef& r1,
                    const GeoRef& r2) {
  trPoint p = corner;
  p.x = at.x;
  p.y = at.y;
  p.z = at.z;
  p.kind = kind;
  p.ref1 = r1;
  p.ref2 = r2;
  const int32_t slot = CreatePoint(GetCurWG(), p, false, false);
  if (slot == 0) return kNoGeoRef;
  SetPointJoinFlag(slot, 1);
  return MakeGeoRef(slot, kGeoPoint);
}

// The corner after its entities left it: no references, not joined; deleted outside the
// spreadsheet's rows.
void ReleaseCorner(const GeoRef& corner, trPoint& rec) {
  // Callers connect both entities to their new points before this runs, so the corner is no longer
  // an end of either when it goes.
  rec.ref1 = rec.ref2 = kNoGeoRef;
  rec.joined = 0;
  PutPointInCS(corner.slot, rec);
  MarkWGListChanged(GetCurWG(), kGeoPoint);
  if (!GetSheetLinkMode()) {
    GetGeoSelectList().Erase(corner, false);
    DeleteGeo(corner, false, true, true);
  }
}

// Direction at the corner pointing into the entity.
double DirectionFromCorner(const CornerEntity& e, const TPt3d& corner) {
  if (e.isLine) return VecAngleDeg(e.line.end - e.line.start);
  // Tangent of the arc at the corner, pointing into the arc.
  const TPt3d r = corner - e.arc.centre;
  // Example: centre (0,0), corner (1,0), counterclockwise. If the arc starts there, the tangent
  // (0,1) already leads into it. If it ends there, travel arrives along (0,1), so the way in is
  // (0,-1).
  const bool atStart = SamePoint3d(corner, e.arc.start);
  const bool ccw = e.arc.direction != 0;
  // Travel direction at the point: ccw (-ry, rx), cw (ry, -rx); at the end the way in is reversed.
  TPt3d t = ccw ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, 0};
  if (!atStart) t = -t;
  return VecAngleDeg(t);
}

// The fillet arc (kind 35), created whole and then joined at its start and end to the two new
// points. False when it did not get the slot its points already name.
bool CreateFilletArc(trCircle& a, const GeoRef& arc, const GeoRef& p1, const GeoRef& p2) {
  const int32_t slot = CreateCircle(GetCurWG(), a, false);
  if (slot != arc.slot) return false;
  // The record is read back before the joins are added, so that what CreateCircle stored is kept.
  trCircle stored;
  GetCircleRecord(slot, false, stored);
  stored.joined = 1;
  stored.join1 = p1;
  stored.join2 = p2;
  PutCircleRecord(slot, false, stored);
  MarkWGListChanged(GetCurWG(), kGeoCircle);
  return true;
}

}  // namespace

int32_t GetFilletChamferKind() { return gFilletChamferKind; }
void SetFilletChamferKind(int32_t kind) { gFilletChamferKind = kind; }

// The candidate index refers to the scratch block, which must still hold the caller's solutions.
// Orientation 1 means the candidate's first reference point lies on e1, otherwise its second one
// does.
bool MakeFilletArc(int candidate, const trPoint& corner, const GeoRef& e1, const GeoRef& e2,
                   int orientation, bool draw, GeoRef& p1, GeoRef& p2) {
  SolutionBlock& list = ScratchTables();
  trCircle cand;
  if (!GetSolutionCircleRec(list, candidate, cand)) return false;
  const TPt3d c0 = SolutionPoint(list, cand.cref[0].slot), c1 = SolutionPoint(list, cand.cref[1].slot);
  const TPt3d onFirst = orientation == 1 ? c0 : c1;
  const TPt3d onSecond = orientation == 1 ? c1 : c0;
  // No circle may be created between this line and CreateFilletArc, or the slot named by both
  // points would belong to something else.
  const GeoRef arc = MakeGeoRef(GetFirstFreeCircleSlot(), kGeoCircle);
  p1 = NewPointFrom(corner, onFirst, corner.kind, arc, e1);
  p2 = NewPointFrom(corner, onSecond, corner.kind, arc, e2);
  if (p1.slot <= 0 || p2.slot <= 0) return false;
  trCircle a{};
  a.radius = cand.radius;
  for (int k = 0; k < 3; ++k) a.centre[k] = cand.centre[k];
  a.start[0] = onFirst.x; a.start[1] = onFirst.y; a.start[2] = onFirst.z;
  a.end[0] = onSecond.x; a.end[1] = onSecond.y; a.end[2] = onSecond.z;
  a.kind = 35;
  for (GeoRef& r : a.cref) r = kNoGeoRef;
  a.cref[0] = p1;
  a.cref[1] = p2;
  a.cref[3] = corner.ref1;
  a.cref[4] = corner.ref2;
  // The shorter way round.
  trCircleGeo g;
  g.start = onFirst;
  g.end = onSecond;
  g.radius = a.radius;
  g.centre = {a.centre[0], a.centre[1], a.centre[2]};
  g.direction = 0;
  // The same ends and centre are measured in both directions. With a clockwise sweep of 270 and a
  // counterclockwise one of 90, dir becomes 1, the 90 degree arc. Equal sweeps also give 1.
  const double cw = ArcSweepDeg(g);
  g.direction = 1;
  const double ccw = ArcSweepDeg(g);
  a.dir = cw >= ccw ? 1 : 0;
  (void)draw;
  return CreateFilletArc(a, arc, p1, p2);
}

bool FilletCorner(const GeoRef& corner, double R, bool draw) {
  trPoint cp;
  if (corner.type != kGeoPoint || !IsValidGeo(corner) || !GetPointInCS(corner.slot, GetCurCS(), cp) ||
      cp.joined != 1)
    return false;
  if (R < kSmallest) {
    SetSheetResult(kSheetFilletTooSmall);
    R = 0;
  }
  const GeoRef r1 = GetGeoConnect(corner, 1), r2 = GetGeoConnect(corner, 2);
  CornerEntity e1, e2;
  const Read k1 = ReadCornerEntity(r1, corner, e1);
  const Read k2 = ReadCornerEntity(r2, corner, e2);
  // A failed read of either entity wins over the curve route, so this test comes first.
  if (k1 == Read::kFail || k2 == Read::kFail) return false;
  if (k1 == Read::kCurve || k2 == Read::kCurve) {
    // A circle that could not be read as an arc goes the curve way too, except for the
    // spreadsheet's rows.
    const bool circleUnread = (r1.type == kGeoCircle && k1 == Read::kCurve) ||
                              (r2.type == kGeoCircle && k2 == Read::kCurve);
    if (circleUnread && GetSheetLinkMode()) return false;
    return FilletCurves(corner, r1, r2, R, draw);
  }
  // MakeFilletArc reads the chosen candidate from this same block, so nothing may refill it in
  // between.
  SolutionBlock& list = ScratchTables();
  int n;
  if (e1.isLine && e2.isLine) n = TangentCirclesLineLine(e1.line, e2.line, R, 0, 0, list);
  else if (e1.isLine) n = TangentCirclesLineCircle(e1.line, e2.arc, R, 0, 0, list);
  else if (e2.isLine) n = TangentCirclesLineCircle(e2.line, e1.arc, R, 0, 0, list);
  else n = TangentCirclesCircleCircle(e1.arc, e2.arc, R, 0, 0, list);
  struct Kept {
    int index;
    int orientation;
  };
  std::vector<Kept> kept;
  for (int i = 0; i < n; ++i) {
    trCircle c;
    GetSolutionCircleRec(list, i, c);
    // Without two reference points a candidate has no tangent points to test or to build from.
    if (c.cref[0].type != kGeoPoint || c.cref[1].type != kGeoPoint) continue;
    const TPt3d a = SolutionPoint(list, c.cref[0].slot), b = SolutionPoint(list, c.cref[1].slot);
    // The solver's point order need not follow e1 and e2: a line is passed first even when it is
    // the second entity. Both assignments are therefore tried and the fitting one is remembered
    // for MakeFilletArc.
    if (LiesOn(e1, a) && LiesOn(e2, b)) kept.push_back({i, 1});
    else if (LiesOn(e1, b) && LiesOn(e2, a)) kept.push_back({i, 0});
  }
  if (kept.empty()) {
    if (n > 0) SetSheetResult(kSheetNoFilletFits);
    return false;
  }
  Kept pick = kept[0];
  // Of the first two fitting candidates, the one whose centre is nearer the corner in plan wins; a
  // tie keeps the first.
  if (kept.size() >= 2) {
    TPt3d c0, c1;
    double r;
    int32_t d;
    SolutionCircle(list, kept[0].index, c0, r, d);
    SolutionCircle(list, kept[1].index, c1, r, d);
    const TPt3d at{cp.x, cp.y, cp.z};
    if (std::hypot(c1.x - at.x, c1.y - at.y) < std::hypot(c0.x - at.x, c0.y - at.y)) pick = kept[1];
  }
  GeoRef p1, p2;
  if (!MakeFilletArc(pick.index, cp, r1, r2, pick.orientation, draw, p1, p2)) return false;
  SetGeoConnect(r1, p1, e1.cornerEnd);
  SetGeoConnect(r2, p2, e2.cornerEnd);
  ReleaseCorner(corner, cp);
  return true;
}

// The splines serve the calculation alone; the original entities stay as they are until they are
// reconnected to the new points at the end. Returns false if either entity gives no valid spline
// or has no end at the corner.
bool FilletCurves(const GeoRef& corner, const GeoRef& r1, const GeoRef& r2, double R, bool draw) {
  trPoint cp;
  if (!GetPointInCS(corner.slot, GetCurCS(), cp)) return false;
  const TPt3d at{cp.x, cp.y, cp.z};
  const int16_t cs = GetCurCS();
  Geom::Spline s1, s2;
  GetGeoAsSpline(r1, cs, false, s1);
  GetGeoAsSpline(r2, cs, false, s2);
  if (!s1.valid() || !s2.valid()) return false;
  // In chain order, as the fillet search takes them: the first runs into the corner and the
  // second out of it. (Both running in would put the offset of the second on the outer side.)
  if (!SamePoint3d(s1.ep(), at)) s1.reverse();
  if (!SamePoint3d(s2.sp(), at)) s2.reverse();
  if (!SamePoint3d(s1.ep(), at) || !SamePoint3d(s2.sp(), at)) return false;
  // Seeds: a little way back from the corner along each, the centre on the bisector.
  const double t1 = s1.param(s1.ep()), t2 = s2.param(s2.sp());
  TPt3d u1, u2;  // both pointing away from the corner
  if (!s1.eval_tan(t1, u1) || !s2.eval_tan(t2, u2)) return false;
  u1 = -u1;
  TPt3d bis = u1 + u2;
  // Half the angle between the two ways out of the corner. The clamp keeps rounding from pushing
  // the cosine past 1, where acos has no value. For a right angle and R = 10, half is 45 degrees,
  // the centre seed lies 14.14 from the corner and the tangent seeds lie 10 back.
  const double half = std::acos(std::max(-1.0, std::min(1.0, Dot(u1, u2) / (u1.length() * u2.length())))) / 2;
  // Opposite directions cancel and leave no bisector, and a half angle near 0 would make the
  // divisions below blow up.
  if (!bis.normalize() || std::sin(half) < 1e-6) return false;
  trCircleGeo arc;
  arc.radius = R;
  arc.centre = at + bis * (R / std::sin(half));
  const double back = R / std::tan(half);
  double ta = s1.param(at + u1 * (back / u1.length()));
  double tb = s2.param(at + u2 * (back / u2.length()));
  // The arc's ends and direction have not been set before this call; they are read from it
  // afterwards.
  if (!CurveFillet(s1, s2, arc, ta, tb, s1.param_accy(xAccuracy), s2.param_accy(xAccuracy)))
    return false;
  const GeoRef arcRef = MakeGeoRef(GetFirstFreeCircleSlot(), kGeoCircle);
  trPoint base = cp;
  base.reserved52 = -1;
  const GeoRef p1 = NewPointFrom(base, arc.start, 7, arcRef, r1);
  const GeoRef p2 = NewPointFrom(base, arc.end, 8, arcRef, r2);
  if (p1.slot <= 0 || p2.slot <= 0) return false;
  trCircle a{};
  a.start[0] = arc.start.x; a.start[1] = arc.start.y; a.start[2] = arc.start.z;
  a.end[0] = arc.end.x; a.end[1] = arc.end.y; a.end[2] = arc.end.z;
  a.radius = arc.radius;
  a.centre[0] = arc.centre.x; a.centre[1] = arc.centre.y; a.centre[2] = arc.centre.z;
  a.dir = uint32_t(arc.direction);
  a.kind = 35;
  for (GeoRef& r : a.cref) r = kNoGeoRef;
  a.cref[0] = p1;
  a.cref[1] = p2;
  a.cref[3] = r1;
  a.cref[4] = r2;
  a.reserved122[0] = a.reserved122[1] = 0xFF;
  if (!CreateFilletArc(a, arcRef, p1, p2)) return false;
  cp.ref1 = cp.ref2 = kNoGeoRef;
  cp.joined = 0;
  // Both ends are looked up while the entities still refer to the corner; after the reconnection
  // that test would no longer find it.
  const int32_t end1 = GetGeoConnect(r1, 1) == corner ? 1 : 2;
  const int32_t end2 = GetGeoConnect(r2, 1) == corner ? 1 : 2;
  SetGeoConnect(r1, p1, end1);
  SetGeoConnect(r2, p2, end2);
  // Follows the reconnection, because the curve now ends at a different point.
  if (r1.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), r1.slot);
  if (r2.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), r2.slot);
  PutPointInCS(corner.slot, cp);
  GetGeoSelectList().Erase(corner, false);
  DeleteGeo(corner, false, true, true);
  (void)draw;
  return true;
}

// Both entities must read as a line or a joined arc; a corner with a curve is left unchanged.
// Nothing is returned, so the sheet results are the sole report to the caller.
void ChamferCorner(int32_t kind, const GeoRef& corner, double x, bool draw) {
  trPoint cp;
  if (corner.type != kGeoPoint || !IsValidGeo(corner) || !GetPointInCS(corner.slot, GetCurCS(), cp) ||
      cp.joined != 1)
    return;
  if (x < kSmallest) {
    SetSheetResult(kSheetChamferTooSmall);
    x = 0;
  }
  const GeoRef r1 = GetGeoConnect(corner, 1), r2 = GetGeoConnect(corner, 2);
  CornerEntity e1, e2;
  if (ReadCornerEntity(r1, corner, e1) != Read::kOk || ReadCornerEntity(r2, corner, e2) != Read::kOk)
    return;
  const TPt3d at{cp.x, cp.y, cp.z};
  const double e = DirectionFromCorner(e1, at), g = DirectionFromCorner(e2, at);
  double h = std::fabs(e - g);
  // Brings the difference into 0 to 180: directions 350 and 20 differ by 330, which is an angle of
  // 30.
  if (h > 180) h = 360 - h;
  // Entities that fold back on each other or run straight through leave no corner to cut.
  if (h < 0.0001 || 180 - h < 0.00005) return;
  double d = x;
  // For two lines, kind 2 takes x as the distance from the corner to the chamfer line, and kind 3
  // takes it as the chamfer's length. At a right angle with x = 10, the points lie 14.14 from the
  // corner for kind 2 and 7.07 for kind 3.
  if (kind == 2) d = x / std::cos(h / 2 * rad_con);
  else if (kind == 3) d = x / (2 * std::sin(h / 2 * rad_con));
  // On an arc this point lies on the tangent at the corner, not on the arc itself; locate moves it
  // there.
  TPt3d P1 = PointOnCircleAt(at, e, d), P2 = PointOnCircleAt(at, g, d);
  P1.z = P2.z = at.z;
  auto locate = [&](const CornerEntity& ent, TPt3d& p, const TPt3d& other) {
    if (ent.isLine) return LocateOnSegment(ent.line, p);
    // Onto the arc's circle along the chamfer line; of two crossings the one nearer P2.
    SolutionBlock& block = ScratchTables();
    trCircleGeo full = ent.arc;
    // Equal start and end make it the whole circle, so crossings beyond the arc are found too.
    // LocateOnArc then judges the chosen one against the real arc.
    full.start = full.end = {full.centre.x + full.radius, full.centre.y, full.centre.z};
    const int n = IntersectLineArc({p, other}, full, block);
    if (n <= 0) return int(kLocOutside);
    TPt3d best = SolutionPoint(block, 0);
    if (n > 1) {
      const TPt3d alt = SolutionPoint(block, 1);
      if (std::hypot(alt.x - P2.x, alt.y - P2.y) < std::hypot(best.x - P2.x, best.y - P2.y)) best = alt;
    }
    p.x = best.x;
    p.y = best.y;
    return LocateOnArc(ent.arc, p, false);
  };
  const int l1 = locate(e1, P1, P2);
  // Uses P1 as the first call left it, so the order of the two calls affects the result when arcs
  // are involved.
  const int l2 = locate(e2, P2, P1);
  if (l1 == kLocOutside || l2 == kLocOutside) {
    SetSheetResult(kSheetChamferOutside);
    return;
  }
  if (l1 == kLocAtStart || l1 == kLocAtEnd || l2 == kLocAtStart || l2 == kLocAtEnd) return;
  // As with the fillet arc, both points name this slot in advance, so no other line may be created
  // before CreateLine.
  const GeoRef line = MakeGeoRef(GetFirstFreeLineSlot(), kGeoLine);
  const GeoRef c = NewPointFrom(cp, P1, 0, r1, line);
  const GeoRef i = NewPointFrom(cp, P2, 0, r2, line);
  if (c.slot <= 0 || i.slot <= 0) return;
  SetPointJoinFlag(c.slot, cp.joined);
  SetPointJoinFlag(i.slot, cp.joined);
  SetGeoConnect(r1, c, e1.cornerEnd);
  SetGeoConnect(r2, i, e2.cornerEnd);
  trLine l{};
  l.start[0] = P1.x; l.start[1] = P1.y; l.start[2] = P1.z;
  l.end[0] = P2.x; l.end[1] = P2.y; l.end[2] = P2.z;
  l.angle = VecAngleDeg(P2 - P1);
  l.feed = 1;
  l.kind = 19;
  l.reserved95 = 0;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  l.cref[2] = c;
  l.cref[3] = i;
  const int32_t slot = CreateLine(GetCurWG(), l, true, false);
  if (slot != line.slot) return;
  // The joins are added to the stored record once the line has its slot.
  trLine stored;
  GetLineRecord(slot, false, stored);
  stored.join1 = c;
  stored.join2 = i;
  stored.joined = 1;
  PutLineRecord(slot, false, stored);
  MarkWGListChanged(GetCurWG(), kGeoLine);
  ReleaseCorner(corner, cp);
  (void)draw;
}

void FilletSelectedPoints(double radius) {
  if (GetGeoSelectList().CountOfKind(kGeoPoint) == 0) return;
  PushGeoUndo(kGeoChangeUndo);
  // Copied out first, because handling a corner can erase it from the selection. One undo step
  // covers the whole batch, and a corner that can't be filleted does not stop the rest.
  std::vector<GeoRef> points;
  CSelectList(GetGeoSelectList()).CollectOfKind(kGeoPoint, points);
  for (const GeoRef& p : points) FilletCorner(p, radius, true);
}

void ChamferSelectedPoints(double size) {
  if (GetGeoSelectList().CountOfKind(kGeoPoint) == 0) return;
  PushGeoUndo(kGeoChangeUndo);
  // Copied for the same reason as in FilletSelectedPoints: released corners leave the selection
  // during the loop.
  std::vector<GeoRef> points;
  CSelectList(GetGeoSelectList()).CollectOfKind(kGeoPoint, points);
  for (const GeoRef& p : points) ChamferCorner(GetFilletChamferKind(), p, size, true);
}

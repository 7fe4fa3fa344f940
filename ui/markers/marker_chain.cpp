/*
 * Answers questions about chains of joined entities: neighbours, ends, closure, lengths, and
 * whether a shape record still describes a chain that can be walked. The walks alternate between
 * an entity and the point joining it to the next, leaving each entity by the join it was not
 * entered through. They stop at an open end, at the target or at a step limit taken from the
 * entity counts. Nothing is stored between calls. The last two functions scan the processes and
 * the workgroups for a yes or no answer.
 */
#include "ui/markers/marker_chain.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"

namespace {

// Serves both as a length in Near and as a parameter distance in NearestParamOnGeo.
constexpr double kTol = 5e-5;

bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol && std::fabs(a.z - b.z) <= kTol;
}

// A chain never has more steps than entities; a damaged join cycle cannot spin for ever.
int32_t WalkLimit() {
  // Twice the entity count leaves room for IsShapeChainValid, whose walk may pass its first entity
  // once more. Ten entities give 24 steps.
  return 2 * (GetPointCount(false) + GetLineCount(false) + GetCircleCount(false) + GetCurveCount(false)) + 4;
}

// The far point join of entity e when it was entered through join p.
GeoRef FarJoin(const GeoRef& e, const GeoRef& p) {
  // If both ends share the join p, the result is p again.
  const GeoRef a = GetGeoConnect(e, 1);
  return a == p ? GetGeoConnect(e, 2) : a;
}

// Whether p lies on the carrier of the entity: the infinite line, the full circle, the curve.
bool OnCarrier(const GeoRef& ref, const TPt3d& p, int16_t cs) {
  if (!IsValidGeo(ref)) return false;
  if (ref.type == kGeoLine || ref.type == kGeoCircle) {
    // The parameter is not limited to 0 to 1, so a point beyond the ends of a line still counts as
    // on it. The distance back to the evaluated point decides.
    const double t = GeoParamOfPoint(ref, p, cs, false);
    TPt3d q;
    if (ref.type == kGeoLine) {
      if (!EvalGeoPointAt(ref, t, cs, q)) return false;
      return (q - p).length() <= 1e-4;
    }
    // Circles: compare the distance to the centre with the radius, in the circle's own CS.
    double c[3];
    if (!GetCircleCenterInCS(ref, cs, c)) return false;
    const TPt3d d{p.x - c[0], p.y - c[1], p.z - c[2]};
    return std::fabs(d.length() - GetGeoRadius(ref)) <= 1e-4;
  }
  if (ref.type == kGeoCurve) return IsPointOnGeo(p, ref, cs);
  return ref.type == kGeoPoint;
}

}  // namespace

// On a closed curve with no join at end 1, parameters 0 and 1 are the same point, and a result at
// one is returned as the other: 0.00001 becomes 1 and 0.99999 becomes 0.
double NearestParamOnGeo(const GeoRef& ref, const TPt3d& p, int16_t cs, bool reverse) {
  double t = GeoParamOfPoint(ref, p, cs, reverse);
  if (ref.type == kGeoCurve && IsClosedChain(ref) && GetGeoConnect(ref, 1) == kNoGeoRef) {
    if (t < kTol) t = 1;
    else if (t > 1 - kTol) t = 0;
  }
  return t;
}

bool GeoPointAtParam(const GeoRef& ref, double t, int16_t cs, TPt3d& out) {
  return EvalGeoPointAt(ref, t, cs, out);
}

// Lines give the distance between their ends and circles their arc length; curves, points and
// invalid references give 0.
double GeoLength(const GeoRef& ref) {
  if (!IsValidGeo(ref)) return 0;
  const int16_t own = GetGeoCS(ref);
  if (ref.type == kGeoLine) {
    TPt3d a, b;
    if (!EvalGeoPointAt(ref, 0, own, a) || !EvalGeoPointAt(ref, 1, own, b)) return 0;
    return (b - a).length();
  }
  if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c)) return 0;
    // An unjoined circle counts as a full turn. A joined one with radius 2 and angles 0 to 90
    // gives 2 * 90 * pi / 180, about 3.14.
    double s = 0, e = 360;
    if (c.joined && !GetGeoArcAngles(ref, &s, &e)) return 0;
    return c.radius * std::fabs(e - s) * M_PI / 180.0;
  }
  return 0;
}

// The end must hold a valid point join, and something other than the entity itself must follow it;
// otherwise the end counts as open.
GeoRef GeoNeighbourAt(const GeoRef& ref, int32_t end) {
  const GeoRef p = GetGeoConnect(ref, end);
  if (p.type != kGeoPoint || !IsValidGeo(p)) return kNoGeoRef;
  const GeoRef next = NextConnectedGeo(ref, p);
  if (!IsValidGeo(next) || next == ref || next.type == kGeoPoint) return kNoGeoRef;
  return next;
}

bool GeoEndJoined(const GeoRef& ref, int32_t end) { return GeoNeighbourAt(ref, end) != kNoGeoRef; }

int32_t GeoEndOfJoin(const GeoRef& ref, const GeoRef& join) {
  // Tested first because an empty join would otherwise match an open end. If both ends hold the
  // same join, end 1 is reported.
  if (join == kNoGeoRef) return 0;
  if (GetGeoConnect(ref, 1) == join) return 1;
  if (GetGeoConnect(ref, 2) == join) return 2;
  return 0;
}

bool IsClosedChain(const GeoRef& ref) {
  if (!IsValidGeo(ref)) return false;
  // An entity without neighbours has nothing to walk, so it is closed if it is an unjoined circle
  // or its own two ends meet.
  if (!GeoEndJoined(ref, 1) && !GeoEndJoined(ref, 2)) {
    const int16_t cs = GetGeoCS(ref);
    TPt3d a, b;
    if (ref.type == kGeoCircle) {
      trCircle c;
      if (GetCircleRecord(ref.slot, false, c) && !c.joined) return true;  // a full circle
    }
    if (!EvalGeoPointAt(ref, 0, cs, a) || !EvalGeoPointAt(ref, 1, cs, b)) return false;
    return Near(a, b);
  }
  // Leaving through end 2 is enough, since a closed chain comes back to ref whichever way it is
  // followed. An open end on the way means it is not closed.
  GeoRef e = ref, p = GetGeoConnect(ref, 2);
  for (int32_t step = 0, limit = WalkLimit(); step < limit; ++step) {
    if (p.type != kGeoPoint || !IsValidGeo(p)) return false;
    const GeoRef next = NextConnectedGeo(e, p);
    if (!IsValidGeo(next) || next == e) return false;
    if (next == ref) return true;
    p = FarJoin(next, p);
    e = next;
  }
  return false;
}

// Checks that last can be reached from first by following the joins in the recorded direction.
// With checkPoints the start and end points, in the operation CS, must also lie on the carriers of
// their entities.
bool IsShapeChainValid(const trShapeRec& rec, bool checkPoints) {
  const GeoRef first = rec.firstGeo, last = rec.lastGeo;
  if (!IsValidGeo(first) || !IsValidGeo(last)) return false;
  if (checkPoints) {
    const int16_t cs = int16_t(GetCurOpCS());
    const TPt3d s{rec.startPt[0], rec.startPt[1], rec.startPt[2]};
    const TPt3d e{rec.endPt[0], rec.endPt[1], rec.endPt[2]};
    if (!OnCarrier(first, s, cs) || !OnCarrier(last, e, cs)) return false;
  }
  if (first == last) return true;
  // nextGeo must be a join of the first entity, or the record no longer fits the geometry.
  int32_t end = GeoEndOfJoin(first, rec.nextGeo);
  if (end == 0) return false;
  // The walk then leaves by the other end: 3 - 1 is 2 and 3 - 2 is 1.
  if (rec.endsOnFirst) end = 3 - end;
  GeoRef e = first, p = GetGeoConnect(first, end);
  int32_t returns = 0;
  for (int32_t step = 0, limit = WalkLimit(); step < limit; ++step) {
    if (p.type != kGeoPoint || !IsValidGeo(p)) return false;
    const GeoRef next = NextConnectedGeo(e, p);
    if (!IsValidGeo(next) || next == e) return false;
    if (next == last) return true;
    // Passing the first entity once is allowed; a second pass means the walk is circling without
    // reaching last.
    if (next == first && ++returns >= 2) return false;
    p = FarJoin(next, p);
    e = next;
  }
  return false;
}

// True when some process with status 2 and machine type 0 is of kind 1, or of kind 2 with a pocket
// type other than 2, and has its entry choice set to 1. The choice is read from the pocket entry
// fields for both kinds.
bool SelectedProcessUsesEntryPoint() {
  for (int16_t n = 1; n <= 99; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    const trOpInfo info = ProcessOpInfo(n);
    if (info.machineType() != 0) continue;
    const bool contour = info.kind() == 1;
    const bool pocket = info.kind() == 2 && info.get(OpInfoCut::kPocketType) != 2;
    if ((contour || pocket) && info.get(kPocketEntryFields.choice) == 1) return true;
  }
  return false;
}

// Stops at the first listed workgroup with a live entity of one of the four types. List indices
// start at 1, and negative entries are skipped as holding no workgroup.
bool AnyWorkgroupGeometry() {
  for (int16_t i = 1, n = GetWGListCount(); i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (wg < 0) continue;
    if (CountLivePoints(wg) + CountLiveLines(wg) + CountLiveCircles(wg) + CountLiveCurves(wg) > 0)
      return true;
  }
  return false;
}

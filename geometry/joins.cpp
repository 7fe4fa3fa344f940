/*
 * Joins entities of the current workgroup through shared points, breaks those joins, walks them as
 * chains and deletes entities. A join is stored on both sides: a point's two references name edges
 * and an edge's two ends name points. Some functions change one side only and leave the other to
 * their caller, so check which side a call covers. Records are handled as copies that are read,
 * altered and put back, and the list is then marked changed, a mark TrimGeoLists relies on.
 * Deletion runs from callbacks through breaking joins and marking the record to clearing
 * references.
 */
#include "geometry/joins.h"

#include "geometry/annotation_list.h"
#include "geometry/arc_measures.h"
#include "geometry/curve_data.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/geo_attributes.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_events.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "services/alerts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool gSheetLink = false;
bool (*gSheetWindowActive)() = nullptr;
int32_t (*gAppState)() = nullptr;

constexpr int32_t kDeletionRefusedState = 34;
constexpr int32_t kGeoSolidDeleted = 3;
constexpr int32_t kStockSolidType = 1;

bool IsEdge(int32_t type) { return type == kGeoLine || type == kGeoCircle || type == kGeoCurve; }
void Changed(int32_t type) { MarkWGListChanged(GetCurWG(), type); }
bool InRange(const GeoRef& r) { return IsGeoRefInRange(r, false); }

void SetJoined(const GeoRef& ref, bool on) { SetGeoConnected(ref, on); }

bool PointInCS(const GeoRef& point, int16_t cs, TPt3d& p) {
  double v[3];
  if (!GetGeoStartInCS(point, cs, v)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

// ---- Switches ----------------------------------------------------------------------------------

void SetSheetLinkMode(bool on) { gSheetLink = on; }
bool GetSheetLinkMode() { return gSheetLink; }
void SetSheetWindowActiveQuery(bool (*query)()) { gSheetWindowActive = query; }
void SetAppStateQuery(int32_t (*query)()) { gAppState = query; }
bool IsSheetWindowActive() { return gSheetWindowActive && gSheetWindowActive(); }
// Without a query the state is 0, so DeleteGeo never meets its refusal state.
int32_t GeoAppState() { return gAppState ? gAppState() : 0; }

// ---- Joining -----------------------------------------------------------------------------------

int32_t FindJoinEnd(const GeoRef& entity, const GeoRef& ref) {
  // End 1 wins when both ends name ref, as on a closed curve that starts and finishes at one
  // point; a second call after clearing end 1 then finds end 2.
  if (GetGeoConnect(entity, 1) == ref) return 1;
  if (GetGeoConnect(entity, 2) == ref) return 2;
  return 0;
}

// Replaces the first match only, and only on entity's side of the join.
void RemoveJoinRef(const GeoRef& entity, const GeoRef& ref, const GeoRef& value) {
  const int32_t end = FindJoinEnd(entity, ref);
  if (end) SetGeoConnect(entity, value, end);
}

// Both references name the same entity, which is how a chain's open end looks: coming from that
// entity, NextConnectedGeo returns it again and Walk stops there. The entity's own end is not set
// here.
void SetPointRefs(const GeoRef& point, const GeoRef& entity) {
  trPoint p;
  if (point.type != kGeoPoint || !GetPointRecord(point.slot, false, p)) return;
  p.ref1 = p.ref2 = entity;
  p.joined = 1;
  p.kind = 0;
  PutPointRecord(point.slot, false, p);
  Changed(kGeoPoint);
}

bool PointLiesOnEntity(const GeoRef& entity, const GeoRef& point) {
  if (point.type != kGeoPoint || !IsValidGeo(point) || !IsValidGeo(entity)) return false;
  const double t = xAccuracy;
  // The test runs in the entity's own CS, so the point is converted first and the entity is read
  // in the same CS.
  const int16_t cs = GetGeoCS(entity);
  TPt3d p;
  if (!PointInCS(point, cs, p)) return false;
  switch (entity.type) {
    case kGeoLine: {
      trLine l;
      if (!GetLineInCS(entity.slot, cs, true, l)) return false;
      const TPt3d a{l.start[0], l.start[1], l.start[2]}, b{l.end[0], l.end[1], l.end[2]};
      // Either test is enough: the distance in space, or failing that the line equation's value
      // for the point.
      if (DistPointLine3d(p, a, b) < 2 * t) return true;
      const trLineGeo seg{a, b};
      return std::fabs(LineEquationValue(p, seg)) < 2 * t;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleInCS(entity.slot, cs, c)) return false;
      // Only x and y count, and the whole circle is tested even for an arc. With centre (0,0) and
      // radius 5 the point (3,4,7) passes, since hypot(3,4) is 5. The tolerance is half that of
      // lines and curves.
      return std::fabs(std::hypot(p.x - c.centre[0], p.y - c.centre[1]) - c.radius) < t;
    }
    case kGeoCurve: {
      const double v[3] = {p.x, p.y, p.z};
      return IsPointOnStoredCurve(GetCurWG(), entity.slot, true, 2 * t, v);
    }
    default:
      return false;
  }
}

bool PointLiesOnBoth(const GeoRef& a, const GeoRef& b, const GeoRef& point) {
  if (point.type != kGeoPoint || !IsEdge(a.type) || !IsEdge(b.type)) return false;
  return PointLiesOnEntity(a, point) && PointLiesOnEntity(b, point);
}

bool PointsCoincide(const GeoRef& p, const GeoRef& q) {
  if (!InRange(p) || !InRange(q)) return false;
  // Both points are compared in the CS of p. The tolerance applies to each axis separately and
  // includes its limit, so points that differ by exactly xAccuracy on one axis coincide.
  const int16_t cs = GetGeoCS(p);
  TPt3d a, b;
  if (!PointInCS(p, cs, a) || !PointInCS(q, cs, b)) return false;
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

void UpdateArcDirection(int32_t slot) {
  trCircle c;
  trCircle stored;
  if (!GetCircleRecord(slot, false, stored)) return;
  // The record read with its joined end points, in the circle's own CS.
  if (!GetCircleInCS(slot, stored.cs, c)) return;
  // z part of the cross product of the start and end radii. With centre (0,0), start (1,0) and end
  // (0,1) it is 1*1 - 0*0 = 1, so dir is 1; with the ends swapped it is -1 and dir is 0. Ends in
  // line with the centre give 0 and so dir 0.
  const double cross = (c.start[0] - c.centre[0]) * (c.end[1] - c.centre[1]) -
                       (c.end[0] - c.centre[0]) * (c.start[1] - c.centre[1]);
  stored.dir = cross > 0 ? 1 : 0;
  PutCircleRecord(slot, false, stored);
  Changed(kGeoCircle);
}

// Cuts a line or circle loose from the sheet when it is changed from elsewhere: this acts only
// while link mode is on and the sheet window is not active. With no window query installed the
// window counts as inactive. Entities with no sheet kind are left untouched.
void ReleaseSheetEntity(const GeoRef& ref) {
  if (!gSheetLink || (gSheetWindowActive && gSheetWindowActive())) return;
  if (ref.type == kGeoLine) {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l) || l.sheet == 0) return;
    l.sheet = 0;
    l.kind = 20;
    PutLineRecord(ref.slot, false, l);
    Changed(kGeoLine);
  } else if (ref.type == kGeoCircle) {
    trCircle c;
    if (!GetCircleRecord(ref.slot, false, c) || c.sheetKind == 0) return;
    c.sheetKind = 0;
    c.kind = 20;
    PutCircleRecord(ref.slot, false, c);
    Changed(kGeoCircle);
  }
}

void JoinEntityToPoint(const GeoRef& point, const GeoRef& entity, bool draw) {
  (void)draw;
  if (!IsValidGeo(point) || !IsValidGeo(entity) || !IsEdge(entity.type)) return;
  Changed(entity.type);
  const GeoRef start = GetGeoConnect(entity, 1), end = GetGeoConnect(entity, 2);
  const bool hasStart = start.type != kGeoNone, hasEnd = end.type != kGeoNone;
  // The point takes the first empty end, start before end, whatever its position along the entity.
  // When both ends are taken nothing is replaced, so callers make room first.
  if (hasStart && !hasEnd) SetGeoConnect(entity, point, 2);
  else if (!hasStart) SetGeoConnect(entity, point, 1);
  const bool complete = GetGeoConnect(entity, 1).type != kGeoNone &&
                        GetGeoConnect(entity, 2).type != kGeoNone;
  if (!complete) {
    // With one end joined there is no portion to compute yet, but a closed curve can be made to
    // begin at its point.
    if (entity.type == kGeoCurve) ReseatClosedCurveAtPoint(entity);
    else ReleaseSheetEntity(entity);
    return;
  }
  // The joined flag means that both ends are set, so it goes on only here and the unjoining
  // functions take it off as soon as one end is cleared.
  SetJoined(entity, true);
  if (entity.type == kGeoCurve) {
    UpdateCurveParamRange(GetCurWG(), entity.slot);
  } else if (entity.type == kGeoCircle && !gSheetLink) {
    // The direction can be worked out only now, because it needs both joined end points. dir is
    // set to 0 first and stays so if UpdateArcDirection cannot read the circle in its CS.
    trCircle c;
    if (GetCircleRecord(entity.slot, false, c)) {
      c.dir = 0;
      PutCircleRecord(entity.slot, false, c);
      UpdateArcDirection(entity.slot);
    }
  }
  if (entity.type != kGeoCurve) ReleaseSheetEntity(entity);
}

bool JoinEntitiesAtPoint(const GeoRef& a, const GeoRef& b, const GeoRef& point, bool draw) {
  if (!IsValidGeo(a) || !IsValidGeo(b) || !IsValidGeo(point) || !PointLiesOnBoth(a, b, point))
    return false;
  auto bothEnds = [](const GeoRef& e) {
    return GeoIsConnected(e) || (GetGeoConnect(e, 1).type != kGeoNone &&
                                 GetGeoConnect(e, 2).type != kGeoNone);
  };
  // A full entity may be full because a and b already meet. If they meet at this very point there
  // is nothing to do; if they meet at another point, that join is broken to free an end on each.
  if (a != b && (bothEnds(a) || bothEnds(b))) {
    GeoRef shared = kNoGeoRef;
    for (int32_t ea = 1; ea <= 2 && shared.type == kGeoNone; ++ea) {
      const GeoRef pa = GetGeoConnect(a, ea);
      if (pa.type != kGeoPoint) continue;
      if (pa == GetGeoConnect(b, 1) || pa == GetGeoConnect(b, 2)) shared = pa;
    }
    if (shared == point) return true;
    if (shared.type == kGeoPoint) UnjoinEntity(shared, shared, true);
  }
  // The point can serve one join only, so an older one is broken before its references are
  // overwritten.
  if (GeoIsConnected(point)) UnjoinEntity(point, point, true);
  // Checked again after the breaks above, which may have freed an end. A false answer from here
  // does not bring back the joins already broken.
  if (bothEnds(a) || bothEnds(b)) return false;
  // Read after the unjoining, which rewrites this same record; an earlier copy would put the old
  // state back.
  trPoint p;
  if (!GetPointRecord(point.slot, false, p)) return false;
  p.ref1 = a;
  p.ref2 = b;
  p.joined = 1;
  p.kind = 0;
  PutPointRecord(point.slot, false, p);
  Changed(kGeoPoint);
  JoinEntityToPoint(point, a, draw);
  // An entity joined to itself is passed once, so that the point does not fill both of its ends.
  if (b != a) JoinEntityToPoint(point, b, draw);
  return true;
}

// ---- Breaking joins ----------------------------------------------------------------------------

void UnjoinEntity(const GeoRef& entity, const GeoRef& other, bool always) {
  (void)always;
  // Given an edge, this clears only the edge's end that names other, and the point keeps its
  // reference. Given a point, it clears both sides of the join, and other is not looked at.
  if (!InRange(entity)) return;
  if (IsEdge(entity.type)) {
    Changed(entity.type);
    int32_t end = 0;
    if (GetGeoConnect(entity, 1) == other) end = 1;
    else if (GetGeoConnect(entity, 2) == other) end = 2;
    if (end) {
      SetGeoConnect(entity, kNoGeoRef, end);
      SetJoined(entity, false);
    }
    if (entity.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), entity.slot);
    else ReleaseSheetEntity(entity);
  } else if (entity.type == kGeoPoint && GeoIsConnected(entity)) {
    Changed(kGeoPoint);
    // The references are copied before they are cleared, as they are the only way from the point
    // to its edges. The calls below then take the edge branch, which goes no deeper.
    const GeoRef r1 = GetGeoConnect(entity, 1), r2 = GetGeoConnect(entity, 2);
    SetGeoConnect(entity, kNoGeoRef, 1);
    SetGeoConnect(entity, kNoGeoRef, 2);
    SetJoined(entity, false);
    UnjoinEntity(r1, entity, always);
    if (r2 != r1) UnjoinEntity(r2, entity, always);
  }
}

void DetachEntityFromPoint(const GeoRef& entity, const GeoRef& point, bool draw) {
  (void)draw;
  // A selected entity is skipped whole and keeps its end reference. For the others only the
  // entity's side is cleared; DetachPoint looks after the point's side.
  if (!IsEdge(entity.type) || !InRange(entity) || IsGeoSelected(entity, false)) return;
  Changed(entity.type);
  const int32_t end = FindJoinEnd(entity, point);
  if (!end) return;
  SetGeoConnect(entity, kNoGeoRef, end);
  SetJoined(entity, false);
  ReleaseSheetEntity(entity);
  if (entity.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), entity.slot);
}

// Frees the edges at both references from the point. The point's own references and joined flag
// stay as they are, so the caller has to deal with those.
void UnlinkPointEntity(const GeoRef& point, bool draw) {
  (void)draw;
  if (point.type != kGeoPoint || !InRange(point) || !GeoIsConnected(point)) return;
  for (int32_t end = 1; end <= 2; ++end) {
    const GeoRef entity = GetGeoConnect(point, end);
    if (!IsEdge(entity.type) || !InRange(entity)) continue;
    const int32_t at = FindJoinEnd(entity, point);
    if (!at) continue;
    Changed(entity.type);
    SetGeoConnect(entity, kNoGeoRef, at);
    SetJoined(entity, false);
    if (entity.type == kGeoCurve) UpdateCurveParamRange(GetCurWG(), entity.slot);
  }
}

// Takes entity out of the point's references and then frees the other edge from the point too,
// since a join with one edge left is no join. The point still names that remaining edge, but its
// joined flag is off. The end of entity itself is left to the caller, as in BreakJoinsOf.
void DetachPoint(const GeoRef& point, const GeoRef& entity, bool draw) {
  if (point.type != kGeoPoint || !InRange(point)) return;
  Changed(kGeoPoint);
  RemoveJoinRef(point, entity, kNoGeoRef);
  const GeoRef r1 = GetGeoConnect(point, 1), r2 = GetGeoConnect(point, 2);
  SetJoined(point, false);
  const GeoRef rest = InRange(r1) ? r1 : r2;
  if (InRange(rest)) DetachEntityFromPoint(rest, point, draw);
}

void BreakJoinsOf(const GeoRef& entity, bool draw) {
  if (!InRange(entity) || IsAnnotationRef(entity)) return;
  if (IsEdge(entity.type)) {
    for (int32_t end = 1; end <= 2; ++end) {
      // Read anew on each pass: if both ends name the same point, the first pass can clear both,
      // one through DetachPoint and one through the call after it.
      const GeoRef p = GetGeoConnect(entity, end);
      if (p.type != kGeoPoint || !InRange(p)) continue;
      // Take L1 and L2 meeting at P2, neither selected. Breaking L1 clears P2's reference to L1
      // and L2's end at P2 here, and the next call clears L1's end at P2.
      DetachPoint(p, entity, draw);
      DetachEntityFromPoint(entity, p, draw);
    }
  } else if (entity.type == kGeoPoint && GeoIsConnected(entity)) {
    const GeoRef r1 = GetGeoConnect(entity, 1), r2 = GetGeoConnect(entity, 2);
    DetachEntityFromPoint(r1, entity, draw);
    DetachEntityFromPoint(r2, entity, draw);
  }
}

// ---- Chains ------------------------------------------------------------------------------------

GeoRef NextConnectedGeo(const GeoRef& previous, const GeoRef& node) {
  // Any previous that is not reference 1 gets reference 1 back, even if it is not reference 2
  // either. When both references name previous, previous itself comes back.
  const GeoRef first = GetGeoConnect(node, 1);
  return first == previous ? GetGeoConnect(node, 2) : first;
}

namespace {

void AddOnce(std::vector<GeoRef>& set, const GeoRef& r) {
  if (std::find(set.begin(), set.end(), r) == set.end()) set.push_back(r);
}

// From entity e through point p; true when the walk ended at an open end, false on a closed loop
// or a dead join.
bool Walk(GeoRef e, GeoRef p, const GeoRef& first, std::vector<GeoRef>& set) {
  // A chain never has more steps than entities; a damaged join cycle cannot spin for ever.
  const int32_t limit = 2 * (GetPointCount(false) + GetLineCount(false) + GetCircleCount(false) +
                             GetCurveCount(false)) + 4;
  for (int32_t step = 0; step < limit; ++step) {
    AddOnce(set, p);
    const GeoRef next = NextConnectedGeo(e, p);
    if (!InRange(next)) return false;
    // Both references of p name e, so p is an open end.
    if (next == e) return true;
    // Back at the starting entity: the loop is closed and fully collected, and false tells
    // CollectChain not to walk the other way round.
    if (next == first) return false;
    AddOnce(set, next);
    // Leave next by the end that is not p.
    const GeoRef far = GetGeoConnect(next, 1) == p ? GetGeoConnect(next, 2) : GetGeoConnect(next, 1);
    if (!InRange(far)) return true;
    e = next;
    p = far;
  }
  return false;
}

}  // namespace

// Adds to set without clearing it, and skips what it already holds. With L1 from P1 to P2 and L2
// from P2 to P3, joined at P2 and open at P1 and P3, starting at L1 gives L1, P1, P2, L2, P3.
void CollectChain(const GeoRef& ref, std::vector<GeoRef>& set) {
  if (!InRange(ref)) return;
  GeoRef entity = ref;
  if (ref.type == kGeoPoint) {
    AddOnce(set, ref);
    const GeoRef r1 = GetGeoConnect(ref, 1), r2 = GetGeoConnect(ref, 2);
    // A point has no direction of its own, so the walk starts from one of its edges and comes back
    // through the point to reach the other.
    entity = InRange(r1) ? r1 : r2;
    if (!InRange(entity)) return;
  }
  AddOnce(set, entity);
  const GeoRef start = GetGeoConnect(entity, 1), end = GetGeoConnect(entity, 2);
  bool goOn = true;
  if (InRange(start)) goOn = Walk(entity, start, entity, set);
  if (goOn && InRange(end)) Walk(entity, end, entity, set);
}

// ---- Merging -----------------------------------------------------------------------------------

void MergePoints(GeoRef& keep, GeoRef& drop, bool select) {
  if (keep.type == kGeoNone || drop.type == kGeoNone) return;
  if (!IsValidGeo(keep) || !IsValidGeo(drop)) return;
  const GeoRef e = GetGeoConnect(drop, 1);
  if (InRange(e)) {
    // The edge must name keep before drop is deleted; otherwise the deletion would find the edge
    // still joined to drop and clear that end.
    const int32_t end = FindJoinEnd(e, drop);
    if (end) SetGeoConnect(e, keep, end);
  }
  // Reference 1 of keep is overwritten, so its own edge must also be in reference 2, as
  // SetPointRefs leaves it. With keep on L1 and drop on L2, keep ends up naming L2 and L1.
  SetGeoConnect(keep, e, 1);
  CSelectList& sel = GetGeoSelectList();
  if (select && sel.Contains(drop)) sel.Remove(drop, true);
  DeleteGeo(drop, true, true, true);
  // The caller's variable is emptied as well, so that a later pair in MergeCoincidentEnds cannot
  // use the deleted point.
  drop = kNoGeoRef;
  if (select) sel.Add(keep, true);
}

void MergeCoincidentEnds(GeoRef& p1, GeoRef& p2, GeoRef& q1, GeoRef& q2, bool select) {
  // Pointers rather than copies: once q1 has been merged into p1 it reads as no reference, and the
  // pair p2, q1 is passed over.
  GeoRef* pairs[4][2] = {{&p1, &q1}, {&p1, &q2}, {&p2, &q1}, {&p2, &q2}};
  for (auto& pr : pairs)
    if (PointsCoincide(*pr[0], *pr[1])) MergePoints(*pr[0], *pr[1], select);
}

// ---- Deletion ----------------------------------------------------------------------------------

namespace {
void (*gGeoDeletedListener)() = nullptr;
}  // namespace

void MarkGeoDeleted(const GeoRef& ref) {
  const int16_t wg = GetCurWG();
  WGRec* r = GetWGRec(wg);
  // Lowers the list's lowest free slot if the deleted one lies below it: with 7 stored, deleting
  // slot 4 stores 4, while deleting slot 9 changes nothing.
  auto freeSlot = [&](int32_t type) {
    Changed(type);
    // Fetched again after the list has been marked, so no record pointer is carried across that
    // call.
    r = GetWGRec(wg);
    if (!r) return;
    int32_t* lowest = nullptr;
    uint8_t* has = nullptr;
    switch (type) {
      case kGeoPoint: lowest = &r->freePoint; has = &r->hasFreePoint; break;
      case kGeoLine: lowest = &r->freeLine; has = &r->hasFreeLine; break;
      case kGeoCircle: lowest = &r->freeCircle; has = &r->hasFreeCircle; break;
      case kGeoCurve: lowest = &r->freeCurve; has = &r->hasFreeCurve; break;
      default: return;
    }
    int32_t low;
    std::memcpy(&low, lowest, 4);  // packed record
    if (ref.slot < low) {
      std::memcpy(lowest, &ref.slot, 4);
      *has = 1;
    }
  };
  const GeoCommandHooks& h = GetGeoCommandHooks();
  // Hole features go first, while the record they sit on is not yet marked deleted.
  if (h.removeHoleFeaturesOn &&
      (ref.type == kGeoPoint || ref.type == kGeoCircle || ref.type == kGeoSolid))
    h.removeHoleFeaturesOn(ref);
  switch (ref.type) {
    case kGeoPoint: {
      trPoint p;
      if (!GetPointRecord(ref.slot, false, p)) return;
      // While undo is recording, the slot gets a status of its own and is not offered for reuse,
      // so the record stays in place. Lines and circles follow the same rule.
      p.status = IsUndoRecording() ? kGeoDeletedForUndo : kGeoFree;
      PutPointRecord(ref.slot, false, p);
      if (p.status == kGeoFree) freeSlot(kGeoPoint);
      break;
    }
    case kGeoLine: {
      trLine l;
      if (!GetLineRecord(ref.slot, false, l)) return;
      l.status = IsUndoRecording() ? kGeoDeletedForUndo : kGeoFree;
      PutLineRecord(ref.slot, false, l);
      if (l.status == kGeoFree) freeSlot(kGeoLine);
      break;
    }
    case kGeoCircle: {
      trCircle c;
      if (!GetCircleRecord(ref.slot, false, c)) return;
      c.status = IsUndoRecording() ? kGeoDeletedForUndo : kGeoFree;
      PutCircleRecord(ref.slot, false, c);
      if (c.status == kGeoFree) freeSlot(kGeoCircle);
      break;
    }
    case kGeoCurve: {
      trCurve c;
      if (!GetCurveRecord(ref.slot, c)) return;
      // A curve's data goes at once, undo or not; a curve whose data is damaged keeps it.
      RemoveCurveData(wg, ref.slot);
      // Read again so that the record put back holds what RemoveCurveData left in it, not the copy
      // taken before.
      GetCurveRecord(ref.slot, c);
      c.status = kGeoFree;
      PutCurveRecord(ref.slot, c);
      freeSlot(kGeoCurve);
      break;
    }
    case kGeoSolid: {
      // Without the hook, or when it refuses, the solid counts as not deleted and none of the
      // follow-up steps run.
      if (!h.setSolidStatus || !h.setSolidStatus(ref.slot, kGeoSolidDeleted)) return;
      const GeoServiceHooks& g = GetGeoServiceHooks();
      if (g.markSolidGroupChanged) g.markSolidGroupChanged(CurrentSG(wg));
      if (h.solidType && h.solidType(ref.slot) == kStockSolidType && g.resetWorkpiecePaths)
        g.resetWorkpiecePaths();
      break;
    }
    case kGeoDimension:
    case kGeoText: {
      AnnotationList* list = GetWGAnnotations(wg);
      // Annotation indexes start at 0 and slots at 1. These types return here, so the palette,
      // attached dimensions and listener are not reached.
      if (list && list->Remove(ref.type == kGeoDimension ? 2 : 3, ref.slot - 1))
        GeoSetPartChanged();
      return;
    }
    default:
      break;
  }
  if (h.cursorPaletteOpen && h.cursorPaletteOpen() && h.refreshCursorPalette)
    h.refreshCursorPalette();
  if (RemoveDimensionsAttachedTo(GetWGAnnotations(wg), ref) > 0) GeoSetPartChanged();
  if (gGeoDeletedListener) gGeoDeletedListener();
}

void SetGeoDeletedListener(void (*listener)()) { gGeoDeletedListener = listener; }

void DeleteGeo(const GeoRef& ref, bool draw, bool refresh, bool clearRefs) {
  (void)refresh;
  if (GeoAppState() == kDeletionRefusedState || !InRange(ref)) return;
  const GeoCommandHooks& h = GetGeoCommandHooks();
  // Callbacks come first, so that listeners can still read the entity with its joins. Joins are
  // broken next, while its end references are still there to follow, and only then is the record
  // marked deleted.
  if (ref.type == kGeoSolid) CallSolidCallbacks(ref.slot, 1);
  else if (ref.type == kGeoHole) {
    if (h.deleteHoleFeature) h.deleteHoleFeature(ref.slot);
  } else {
    CallGeomCallbacks(GetCurWG(), ref, 1);
  }
  BreakJoinsOf(ref, draw);
  MarkGeoDeleted(ref);
  if (clearRefs) ClearRefsTo(ref);
  // The machine simulation's node belongs to solids only; other entities leave it alone.
  if (ref.type == kGeoSolid) NotifySolidSimDirty(ref.slot);
}

void DeleteGeoWithEnds(const GeoRef& ref, bool draw) {
  if (!InRange(ref)) return;
  // Collected before anything is deleted, because deleting an end point clears the entity's
  // reference to it.
  const GeoRef start = GetGeoConnect(ref, 1), end = GetGeoConnect(ref, 2);
  const GeoRef centre = ref.type == kGeoCircle ? GetCircleCentreRef(ref) : kNoGeoRef;
  // Validity is asked just before each deletion, since start and end may be the same point. Other
  // edges joined at these points are kept and can lose only the join.
  for (const GeoRef& p : {start, end, centre})
    if (IsValidGeo(p)) DeleteGeo(p, draw, true, true);
  DeleteGeo(ref, draw, true, true);
  // Trimming waits until all the deletions are done, so that slots freed at the tail go in one
  // step.
  TrimGeoLists(GetCurWG());
}

// Scans the point, line and circle lists once per call; for many entities UnlinkGeoSet does the
// same in a single scan. Only live records are changed, so those held for undo keep their
// references, and sheet entities are passed over.
void ClearRefsTo(const GeoRef& ref) {
  if (gSheetLink || !(ref.type == kGeoPoint || IsEdge(ref.type))) return;
  const int16_t wg = GetCurWG();
  bool changed = false;
  for (int32_t i = 1; i <= GetPointCount(false); ++i) {
    trPoint p;
    if (!GetPointRecord(i, false, p) || p.status != kGeoLive) continue;
    bool c = false;
    if (p.ref1 == ref) p.ref1 = kNoGeoRef, c = true;
    // For kind 1 the second reference is not treated as one here, nor in the other clearing
    // functions.
    if (p.kind != 1 && p.ref2 == ref) p.ref2 = kNoGeoRef, c = true;
    if (c) PutPointRecord(i, false, p), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoPoint);
  changed = false;
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l;
    if (!GetLineRecord(i, false, l) || l.status != kGeoLive || l.sheet != 0) continue;
    bool c = false;
    const int n = l.kind == 15 ? 2 : 3;
    for (int k = 0; k < n; ++k)
      if (l.cref[k] == ref) l.cref[k] = kNoGeoRef, c = true;
    if (c) PutLineRecord(i, false, l), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoLine);
  changed = false;
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle cr;
    if (!GetCircleRecord(i, false, cr) || cr.status != kGeoLive || cr.sheetKind != 0) continue;
    bool c = false;
    for (GeoRef& x : cr.cref)
      if (x == ref) x = kNoGeoRef, c = true;
    if (c) PutCircleRecord(i, false, cr), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoCircle);
}

void ClearAllReferences() {
  const int16_t wg = GetCurWG();
  for (int32_t i = 1; i <= GetPointCount(false); ++i) {
    trPoint p;
    // A record that is both deleted and selected keeps its references; live ones lose theirs,
    // selected or not.
    if (!GetPointRecord(i, false, p) || (IsDeletedStatus(p.status) && p.selected)) continue;
    p.ref1 = kNoGeoRef;
    if (p.kind != 1) p.ref2 = kNoGeoRef;
    PutPointRecord(i, false, p);
  }
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l;
    if (!GetLineRecord(i, false, l) || (IsDeletedStatus(l.status) && l.selected)) continue;
    for (int k = 0; k < 3; ++k) l.cref[k] = kNoGeoRef;
    // Kinds 12 and 14 keep their fourth reference.
    if (l.kind != 12 && l.kind != 14) l.cref[3] = kNoGeoRef;
    PutLineRecord(i, false, l);
  }
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle c;
    if (!GetCircleRecord(i, false, c) || (IsDeletedStatus(c.status) && c.selected)) continue;
    for (GeoRef& x : c.cref) x = kNoGeoRef;
    PutCircleRecord(i, false, c);
  }
  MarkWGListChanged(wg, kGeoPoint);
  MarkWGListChanged(wg, kGeoLine);
  MarkWGListChanged(wg, kGeoCircle);
}

void GeoRefSet::Add(const GeoRef& r) {
  if (!refs_.empty()) {
    const GeoRef& b = refs_.back();
    if (b.type > r.type || (b.type == r.type && b.slot > r.slot)) sorted_ = false;
  }
  refs_.push_back(r);
}

void GeoRefSet::Sort() {
  if (sorted_) return;
  std::sort(refs_.begin(), refs_.end(), [](const GeoRef& a, const GeoRef& b) {
    return a.type != b.type ? a.type < b.type : a.slot < b.slot;
  });
  sorted_ = true;
}

bool GeoRefSet::Contains(const GeoRef& r) {
  // Sorts on first use after an unordered Add, so a lookup can reorder the set. The search below
  // must use the same ordering as Sort.
  Sort();
  return std::binary_search(refs_.begin(), refs_.end(), r, [](const GeoRef& a, const GeoRef& b) {
    return a.type != b.type ? a.type < b.type : a.slot < b.slot;
  });
}

// One scan of each list whatever the size of the set: 10000 lines with three references take 30000
// binary searches, however many entities were removed. Unlike ClearRefsTo it does not look at the
// records' status.
void UnlinkGeoSet(GeoRefSet& set) {
  if (set.empty()) return;
  const int16_t wg = GetCurWG();
  auto hit = [&](const GeoRef& r) { return set.Contains(r); };
  bool changed = false;
  for (int32_t i = 1; i <= GetPointCount(false); ++i) {
    trPoint p;
    if (!GetPointRecord(i, false, p)) continue;
    bool c = false;
    if (p.ref1.type != kGeoNone && hit(p.ref1)) p.ref1 = kNoGeoRef, c = true;
    if (p.kind != 1 && p.ref2.type != kGeoNone && hit(p.ref2)) p.ref2 = kNoGeoRef, c = true;
    if (c) PutPointRecord(i, false, p), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoPoint);
  changed = false;
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l;
    if (!GetLineRecord(i, false, l) || l.sheet != 0) continue;
    bool c = false;
    for (int k = 0; k < 3; ++k)
      if (hit(l.cref[k])) l.cref[k] = kNoGeoRef, c = true;
    if (c) PutLineRecord(i, false, l), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoLine);
  changed = false;
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle cr;
    if (!GetCircleRecord(i, false, cr) || cr.sheetKind != 0) continue;
    bool c = false;
    for (GeoRef& x : cr.cref)
      if (hit(x)) x = kNoGeoRef, c = true;
    if (c) PutCircleRecord(i, false, cr), changed = true;
  }
  if (changed) MarkWGListChanged(wg, kGeoCircle);
}

void TrimGeoLists(int16_t wg) {
  static const struct {
    int32_t type;
    // Must agree with the stored layout of each record type, because the status is read from raw
    // bytes below.
    int32_t statusAt;  // byte offset of the status word in the stored record
  } kArrays[] = {{kGeoPoint, 30}, {kGeoLine, 74}, {kGeoCircle, 101}, {kGeoCurve, 62}};
  for (const auto& a : kArrays) {
    WGRec* r = GetWGRec(wg);
    if (!r || !r->inUse) return;
    const uint8_t changed = a.type == kGeoPoint    ? r->pointsChanged
                            : a.type == kGeoLine   ? r->linesChanged
                            : a.type == kGeoCircle ? r->circlesChanged
                                                   : r->curvesChanged;
    // Only lists marked changed are examined, so whoever frees a slot must mark its list.
    if (!changed) continue;
    int32_t count = 0;
    const uint8_t* data = WGArrayData(wg, a.type, &count);
    if (!data) continue;
    const int32_t size = GeoRecSize(a.type);
    int32_t last = count;
    while (last >= 1) {
      int32_t status;
      // Slots count from 1 and record 0 takes up space too, so slot n begins at n * size.
      std::memcpy(&status, data + size_t(last) * size + a.statusAt, 4);
      // Only free slots are cut off; a record kept for undo at the tail stops the trimming.
      if (status != kGeoFree) break;
      --last;
    }
    if (last >= count) continue;
    r = GetWGRec(wg);
    Handle h = WGArrayHandle(*r, a.type);
    // One record more than the count, for record 0. With 10 slots of which 9 and 10 are free, last
    // is 8 and 9 records remain.
    SetHandleSize(h, Size(last + 1) * size);
    // A failed shrink leaves the handle larger than needed: the count below is still right.
    r = GetWGRec(wg);
    SetWGArrayCount(*r, a.type, last);
    int32_t* lowest = nullptr;
    uint8_t* has = nullptr;
    switch (a.type) {
      case kGeoPoint: lowest = &r->freePoint; has = &r->hasFreePoint; break;
      case kGeoLine: lowest = &r->freeLine; has = &r->hasFreeLine; break;
      case kGeoCircle: lowest = &r->freeCircle; has = &r->hasFreeCircle; break;
      default: lowest = &r->freeCurve; has = &r->hasFreeCurve; break;
    }
    int32_t low;
    std::memcpy(&low, lowest, 4);
    // The lowest free slot was cut off too, so no gap is left and the next new entity goes right
    // after the last one. A free slot further down stays recorded.
    if (last < low) {
      const int32_t next = last + 1;
      std::memcpy(lowest, &next, 4);
      *has = 0;
    }
  }
}

// ---- Curves joined to points -------------------------------------------------------------------

bool ReseatClosedCurveAtPoint(const GeoRef& ref) {
  const int16_t wg = GetCurWG();
  trCurve c;
  if (ref.type != kGeoCurve || !GetCurveRecord(ref.slot, c) || !(c.flags & kCurveClosed)) return false;
  // The first join is preferred; the second serves when the first is not valid.
  GeoRef p = c.join1;
  if (!IsValidGeo(p)) p = c.join2;
  TPt3d pos;
  if (!IsValidGeo(p) || !PointInCS(p, c.cs, pos)) return false;
  StoredSpline s;
  if (!LoadCurveData(wg, ref.slot, s) || s.ctrl.empty()) return false;
  // The first control point stands for the curve's start. If the point is already there nothing is
  // rewritten, and the answer is false just as for a failure.
  const Ctrl& f = s.ctrl.front();
  if (std::fabs(f.x - pos.x) <= xAccuracy && std::fabs(f.y - pos.y) <= xAccuracy &&
      std::fabs(f.z - pos.z) <= xAccuracy)
    return false;
  double t;
  if (!NearestCurveParam(s, pos, &t, nullptr) || !ReseatStoredSpline(s, t)) return false;
  return ReplaceCurveData(wg, ref.slot, s);
}

bool FlipClosedCurvePortion(const GeoRef& ref) {
  const int16_t wg = GetCurWG();
  trCurve c;
  if (ref.type != kGeoCurve || !GetCurveRecord(ref.slot, c) || !c.joined ||
      !(c.flags & kCurveClosed))
    return false;
  const double t0 = c.t0, t1 = c.t1;
  // A portion that covers practically the whole curve leaves no other part to switch to.
  if (!(t0 > 1e-7 || t1 < 0.9999999)) return false;
  StoredSpline s;
  if (!LoadCurveData(wg, ref.slot, s) || !ReseatStoredSpline(s, t1) ||
      !ReplaceCurveData(wg, ref.slot, s))
    return false;
  // Read again after ReplaceCurveData, so that the record put back below is not built on the
  // earlier copy.
  GetCurveRecord(ref.slot, c);
  c.t0 = 0;
  // The curve now starts at the old t1, and the other portion runs from there past the old seam to
  // the old t0. For 0.2 to 0.7 that is 0 to 1 - 0.7 + 0.2 = 0.5.
  c.t1 = 1 - t1 + t0;
  // The new portion begins where the old one ended, so the joins change places with it.
  const GeoRef first = c.join1;
  c.join1 = c.join2;
  c.join2 = first;
  PutCurveRecord(ref.slot, c);
  MarkWGListChanged(wg, kGeoCurve);
  return true;
}

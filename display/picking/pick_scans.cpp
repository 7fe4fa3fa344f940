/*
 * Searches what the geometry window shows under a point and collects the hits in a PickList.
 * PickAtPoint sets an aperture and calls PickWithMemory, which goes through PickDispatch to
 * CollectPickHits, where the scans run in a fixed order until the total limit is reached. Searches
 * registered by SetPickSearch take part by their kind bit. A search limited to one hit also uses
 * and updates the remembered pick, which can keep the same thing picked on the next call. The
 * Pick...At functions scan the geometry kinds alone and leave that memory untouched.
 */
#include "display/picking/pick_scans.h"

#include "display/annotations/annot_list.h"
#include "display/geowindow/cs_markers.h"
#include "display/geowindow/display_options.h"
#include "display/picking/solid_picks.h"
#include "display/view/view_matrices.h"
#include "geometry/annotation_list.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/toolbox_util.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// PickWithMemory reads the second flag, which lets the remembered pick win over a new one.
bool gModeFlags[4] = {false, false, false, false};
// The first hit of the last successful search limited to one; kind 0 means that nothing is
// remembered.
PickRec gRemembered;
int32_t gRememberedToolpath = -1;
// Borrowed: the caller keeps the reference alive for as long as it is set here.
const GeoRef* gContextRef = nullptr;

// Built on first use, so a search can be registered during static initialisation whatever the
// order of the source files.
std::map<uint32_t, PickSearch>& Searches() {
  static std::map<uint32_t, PickSearch> searches;
  return searches;
}

// In this palette state the scans read the candidate records instead of the workgroup's own
// geometry.
constexpr int32_t kCandidateState = 34;

TPt3d Pt(const double* v) { return TPt3d{v[0], v[1], v[2]}; }

bool Unrotated(int16_t cs) {
  const int16_t saved = GetDisplayCS();
  SetDisplayCS(cs, false);
  const bool u = IsViewUnrotated();
  SetDisplayCS(saved, false);
  return u;
}

// A candidate point that another candidate covers in plan cannot be told apart by a click.
bool CandidateCoincides(int32_t slot, const trPoint& p) {
  const int32_t count = GetPointCount(true);
  for (int32_t other = 1; other <= count; ++other) {
    if (other == slot) continue;
    trPoint q;
    if (!GetPointRecord(other, true, q) || IsDeletedStatus(q.status)) continue;
    // Z is left out: points at (1, 2, 0) and (1, 2, 5) cover each other when seen from above.
    if (std::fabs(q.x - p.x) <= xAccuracy && std::fabs(q.y - p.y) <= xAccuracy) return true;
  }
  return false;
}

// A system an entity may stand in: a part system in use, or a machine-side system that exists
// (the exploded view moves its groups into temporary ones, and they are picked where they show).
bool LiveCS(int16_t cs) {
  if (cs >= 0) return IsValidCS(cs);
  // The machine systems have to be set up before one can be looked up by its negative number.
  EnsureMachineCSs();
  const MachineCSRec* m = GetMachineCSRec(cs);
  return m && m->kind != kMachineCSFree;
}

// Whether an entity of the workgroup (or a candidate) may be tested at all.
bool Pickable(int16_t wg, const GeoRef& ref, bool candidates, int32_t status, int16_t cs) {
  if (IsDeletedStatus(status) || !LiveCS(cs)) return false;
  // Candidates do not stand in the workgroup, so its deleted and hidden states are not asked for
  // them.
  if (candidates) return true;
  return IsGeoNotDeleted(wg, ref) && !IsGeoHiddenNow(wg, ref);
}

// Wraps the bare ends into a toolpath element, the form PickWrappedHit takes.
CFeature LineElement(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

CFeature CircleElement(const trCircle& c) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start(Pt(c.start));
  f.set_end(Pt(c.end));
  auto& a = f.u.std_feat.feat_type.acircle;
  a.radius = c.radius;
  std::memcpy(a.centre, c.centre, sizeof a.centre);
  a.direction = int32_t(c.dir);
  return f;
}

bool ArcHit(const trCircle& c) {
  PickArc arc;
  arc.centre = Pt(c.centre);
  arc.radius = c.radius;
  // A direction other than 1 counts as clockwise.
  arc.direction = c.dir == 1 ? 1 : 0;
  arc.start = Pt(c.start);
  arc.end = Pt(c.end);
  // An arc needs both the joined flag and ends that differ on some axis by more than xAccuracy;
  // anything else is tested as a full circle.
  arc.full = !(c.joined && (std::fabs(c.start[0] - c.end[0]) > xAccuracy ||
                            std::fabs(c.start[1] - c.end[1]) > xAccuracy ||
                            std::fabs(c.start[2] - c.end[2]) > xAccuracy));
  return PickArcHit(arc, c.cs);
}

void AddHit(PickList& list, const GeoRef& ref, int32_t kind, double param = 0) {
  PickRec p = MakeEntityPick(ref, kind);
  p.param = param;
  // Add applies the limits itself, so a hit on a full list is dropped without notice.
  list.Add(p);
}

}  // namespace

bool ScanPoints(Point local, PickList& list, bool candidates, bool joinedOnly) {
  // The display switch for points does not hide candidates. Like the other scans, this one answers
  // whether the list holds anything, earlier hits included.
  if (!candidates && !ArePointsShown()) return !list.Empty();
  SetPickAperture(local, -1);
  const int16_t wg = GetCurWG();
  const int32_t count = candidates ? GetPointCount(true) : GetGeoSlotCount(kGeoPoint);
  // Slots count from 1, and the limit is asked before each one, so the lowest slots win when the
  // list fills up.
  for (int32_t slot = 1; slot <= count && !list.IsFull(kPickKindPoint); ++slot) {
    trPoint p;
    const GeoRef ref{slot, kGeoPoint};
    if (!GetPointRecord(slot, candidates, p) || !Pickable(wg, ref, candidates, p.status, p.cs)) continue;
    if (joinedOnly && p.joined != 1) continue;
    TPt3d at{p.x, p.y, p.z};
    // Where wrapping is active the point is tested at its place on the cylinder.
    if (IsWrapActive(p.cs)) WrapPoint(at, p.cs, nullptr, nullptr);
    if (!PickPointHit(at, p.cs)) continue;
    // In a rotated view points above each other show apart, so the check is made in an unrotated
    // one. An ambiguous click beeps and ends the scan with false, but hits already in the list
    // stay there.
    if (candidates && Unrotated(p.cs) && CandidateCoincides(slot, p)) {
      SysBeep(3);
      return false;
    }
    AddHit(list, ref, kPickKindPoint);
  }
  return !list.Empty();
}

bool ScanLines(Point local, PickList& list, bool candidates) {
  SetPickAperture(local, -1);
  const int16_t wg = GetCurWG();
  const int32_t count = candidates ? GetLineCount(true) : GetGeoSlotCount(kGeoLine);
  for (int32_t slot = 1; slot <= count && !list.IsFull(kPickKindLine); ++slot) {
    const GeoRef ref{slot, kGeoLine};
    trLine l;
    if (!GetLineRecord(slot, candidates, l) || !Pickable(wg, ref, candidates, l.status, l.cs)) continue;
    // A joined line takes its ends from its points, in its own system.
    if (!candidates && !GetLineInCS(slot, l.cs, true, l)) continue;
    const TPt3d a = Pt(l.start), b = Pt(l.end);
    // On the cylinder the line is no longer straight, so it is tested in steps, and the parameter
    // of the hit goes into the pick.
    if (IsWrapActive(l.cs)) {
      double param = 0;
      if (PickWrappedHit(LineElement(a, b), l.cs, &param, false)) AddHit(list, ref, kPickKindLine, param);
      continue;
    }
    if (PickSegmentHit(a, b, l.cs)) AddHit(list, ref, kPickKindLine);
  }
  return !list.Empty();
}

bool ScanCircles(Point local, PickList& list, bool candidates) {
  SetPickAperture(local, -1);
  const int16_t wg = GetCurWG();
  const int32_t count = candidates ? GetCircleCount(true) : GetGeoSlotCount(kGeoCircle);
  for (int32_t slot = 1; slot <= count && !list.IsFull(kPickKindCircle); ++slot) {
    const GeoRef ref{slot, kGeoCircle};
    trCircle c;
    if (!GetCircleRecord(slot, candidates, c) || !Pickable(wg, ref, candidates, c.status, c.cs)) continue;
    // Workgroup circles are read again in their own system; candidates keep the record as it was
    // stored.
    if (!candidates && !GetCircleInCS(slot, c.cs, c)) continue;
    if (IsWrapActive(c.cs)) {
      // The ends are filled in on a copy, so c stays as it was read.
      trCircle w = c;
      if (!w.joined) {
        // A full circle starts and ends on its +x side.
        const double side[3] = {w.centre[0] + w.radius, w.centre[1], w.centre[2]};
        std::memcpy(w.start, side, sizeof side);
        std::memcpy(w.end, side, sizeof side);
      }
      double param = 0;
      if (PickWrappedHit(CircleElement(w), c.cs, &param, false)) AddHit(list, ref, kPickKindCircle, param);
      continue;
    }
    if (ArcHit(c)) AddHit(list, ref, kPickKindCircle);
  }
  return !list.Empty();
}

bool ScanCurves(Point local, PickList& list, bool candidates) {
  if (candidates) return !list.Empty();  // there are no candidate curves
  SetPickAperture(local, -1);
  const int16_t wg = GetCurWG();
  const int32_t count = GetGeoSlotCount(kGeoCurve);
  for (int32_t slot = 1; slot <= count && !list.IsFull(kPickKindCurve); ++slot) {
    const GeoRef ref{slot, kGeoCurve};
    trCurve rec;
    if (!GetCurveRecord(slot, rec) || !Pickable(wg, ref, false, rec.status, rec.cs)) continue;
    if (IsWrapActive(rec.cs)) {
      Geom::Spline s;
      GetCurveSpline(wg, slot, s, rec.cs, true);
      // Such a spline is passed over before it is made into an element.
      if (s.c_count() < 2) continue;
      CFeature f;
      f.set_geom(s);
      double param = 0;
      // The type is checked after set_geom, so an element that did not become a spline is not
      // wrapped.
      if (f.type == kFeatSpline && PickWrappedHit(f, rec.cs, &param, false)) AddHit(list, ref, kPickKindCurve, param);
      continue;
    }
    if (PickCurveHit(wg, slot)) AddHit(list, ref, kPickKindCurve);
  }
  return !list.Empty();
}

bool ScanGeometry(Point local, PickList& list, uint32_t kinds) {
  const int16_t wg = GetCurWG();
  // Without a valid current workgroup, or with geometry display off, the list stays as it came.
  if (wg < 0 || !GetWGRec(wg) || !IsDisplayBarItem5On()) return !list.Empty();
  SetPickAperture(local, -1);
  const bool candidates = GetPaletteState() == kCandidateState;
  // Points come before lines, circles and curves, so with room for one hit a click on the end of a
  // line picks the point there.
  if ((kinds & kPickKindPoint) && !list.IsFull(kPickKindPoint)) ScanPoints(local, list, candidates);
  if ((kinds & kPickKindLine) && !list.IsFull(kPickKindLine)) ScanLines(local, list, candidates);
  if ((kinds & kPickKindCircle) && !list.IsFull(kPickKindCircle)) ScanCircles(local, list, candidates);
  if ((kinds & kPickKindCurve) && !list.IsFull(kPickKindCurve)) ScanCurves(local, list, candidates);
  return !list.Empty();
}

bool CollectGeometryPicks(Point local, PickList& list, uint32_t kinds) { return ScanGeometry(local, list, kinds); }

bool ScanDimensions(Point local, PickList& list) {
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!store || !IsDisplayBarItem14On()) return !list.Empty();
  CAnnotationList annots(store);
  for (int32_t i = 0; i < annots.DimensionCount() && !list.IsFull(kPickKindDimension); ++i) {
    const CDimension* d = annots.GetDimension(i);
    if (d && d->status == 2 && d->HitTest(PackPoint(local), nullptr, nullptr))
      AddHit(list, GeoRef{i + 1, kGeoDimension}, kPickKindDimension);
  }
  return !list.Empty();
}

bool ScanTexts(Point local, PickList& list) {
  AnnotationList* store = GetWGAnnotations(GetCurWG());
  if (!store || !IsDisplayBarItem14On()) return !list.Empty();
  SetPickAperture(local, -1);
  const Rect pick = GetPickRect();
  const int32_t count = store->Count(3);
  for (int32_t i = 0; i < count && !list.IsFull(kPickKindText); ++i) {
    // The text's whole box is projected and compared with the pick rectangle, so a click between
    // the letters hits too.
    const CBox3d box = GetAnnotationBox(store, 3, i);
    Rect r, sect;
    BoxToScreenRect(&box, &r, GetAnnotationCS(store, 3, i), false);
    if (SectRect(&r, &pick, &sect)) AddHit(list, GeoRef{i + 1, kGeoText}, kPickKindText);
  }
  return !list.Empty();
}

bool CollectDimensionPicks(Point local, PickList& list) { return ScanDimensions(local, list); }
bool CollectTextPicks(Point local, PickList& list) { return ScanTexts(local, list); }

// One search is kept per bit: a new one replaces the old, and null removes it.
void SetPickSearch(uint32_t kindBit, PickSearch search) {
  if (search)
    Searches()[kindBit] = search;
  else
    Searches().erase(kindBit);
}

PickSearch GetPickSearch(uint32_t kindBit) {
  const auto it = Searches().find(kindBit);
  return it == Searches().end() ? nullptr : it->second;
}

bool ScanHoleFeatures(Point local, PickList& list) {
  if (!IsDisplayBarItem23On()) return !list.Empty();
  // With no search registered for the bit the list is left unchanged.
  if (PickSearch s = GetPickSearch(0x1000)) s(local, list);
  return !list.Empty();
}

void SetPickModeFlags(bool first, bool keepPrevious, bool third, bool fourth) {
  gModeFlags[0] = first;
  gModeFlags[1] = keepPrevious;
  gModeFlags[2] = third;
  gModeFlags[3] = fourth;
}

bool GetPickModeFlag(int32_t index) { return index >= 0 && index < 4 && gModeFlags[index]; }

bool CollectPickHits(PickList& list, Point local, uint32_t kinds) {
  // A search another area registered takes its bit; solid edges and wire bodies are found here
  // while none is registered.
  auto owned = [&](uint32_t bit) {
    // A registered search replaces the built-in one rather than adding to it, and a bit with
    // neither finds nothing.
    if (PickSearch s = GetPickSearch(bit))
      s(local, list);
    else if (bit == 0x40)
      ScanSolidEdges(local, list);
    else if (bit == 0x80)
      ScanType3BodyEdges(local, list);
  };
  // The order sets the precedence under a total limit: with a limit of 1, a text over a line wins
  // and the line is never scanned. IsFull without a kind asks the total alone, leaving the limits
  // per kind to the scans.
  if ((kinds & 0x800) && !list.IsFull()) owned(0x800);
  if ((kinds & 0x200) && !list.IsFull()) ScanTexts(local, list);
  if ((kinds & 0x100) && !list.IsFull()) ScanDimensions(local, list);
  if ((kinds & 0x1000) && !list.IsFull()) ScanHoleFeatures(local, list);
  // The mask lets the solid, face, edge and wire bits through as well, but ScanGeometry looks at
  // the lowest four.
  if ((kinds & 0xFF) && !list.IsFull()) ScanGeometry(local, list, kinds & 0xFF);
  if ((kinds & 0x40) && !list.IsFull() && IsDisplayBarItem11On()) owned(0x40);
  if ((kinds & 0x80) && !list.IsFull()) owned(0x80);
  // Solids and faces share one search, so either bit starts it.
  if ((kinds & 0x30) && !list.IsFull()) list.CollectSolidPicks(local);
  if ((kinds & 0x400) && !list.IsFull()) owned(0x400);
  return !list.Empty();
}

bool PickDispatch(PickList& list, Point local, int64_t totalLimit, int64_t perKindLimit, uint32_t kinds) {
  // The limits are written into the list, but its picks are not cleared; those already there count
  // towards the limits.
  list.totalLimit = totalLimit;
  list.perKindLimit = perKindLimit;
  return CollectPickHits(list, local, kinds);
}

bool PickAtPoint(PickList& list, Point local, int64_t totalLimit, uint32_t kinds) {
  // This aperture holds until a scan sets its own with half size -1.
  SetPickAperture(local, std::max<int32_t>(5, GetPickTolerance()));
  return PickWithMemory(list, local, totalLimit, kinds);
}

bool PickWithMemory(PickList& list, Point local, int64_t totalLimit, uint32_t kinds) {
  // The memory belongs to searches for a single hit; any other limit neither reads nor changes it.
  if (totalLimit != 1) return PickDispatch(list, local, totalLimit, 0, kinds);
  list.totalLimit = 1;
  list.perKindLimit = 0;
  const PickRec remembered = gRemembered;
  if (!gModeFlags[1] || remembered.kind == 0) {
    PickDispatch(list, local, 1, 0, kinds);
  } else if ((uint32_t(remembered.kind) & kinds) == 0) {
    // When the remembered kind is not among those asked for, nothing is searched: a remembered
    // line with kinds 0x400 gives an empty list and stays remembered.
    list.picks.clear();
  } else {
    PickList all;
    // Searched without limits and for the remembered kind alone, so the old pick is found even
    // when other things of its kind come before it.
    PickDispatch(all, local, 0, 0, uint32_t(remembered.kind));
    bool still = false;
    for (const PickRec& p : all.picks) still = still || p.Equals(remembered);
    list.picks.clear();
    // If a remembered line and a second line both lie under the point, the remembered one is
    // returned although the other may have the lower slot.
    if (still) {
      list.picks.push_back(remembered);
    } else {
      PickList one;
      PickDispatch(one, local, 1, 0, kinds);
      const PickRec first = one.Empty() ? PickRec{} : one.picks[0];
      // A found kind that was not asked for is dropped, as when faces asked for alone come back
      // merged into a solid. An empty result has kind 0 and fails this test as well.
      if (uint32_t(first.kind) & kinds) list.picks.push_back(first);
    }
    list.totalLimit = 1;
    list.perKindLimit = 0;
  }
  // A miss leaves the memory as it was, so the old pick can still win at a later point.
  if (!list.Empty()) {
    gRemembered = list.picks[0];
    gRememberedToolpath = -1;
  }
  return !list.Empty();
}

PickRec GetRememberedPick() { return gRemembered; }
void SetRememberedPick(const PickRec& pick) { gRemembered = pick; }
int32_t GetRememberedToolpathIndex() { return gRememberedToolpath; }
// The address is stored, not the reference behind it; null clears it.
void SetContextPickRef(const GeoRef* ref) { gContextRef = ref; }
const GeoRef* GetContextPickRef() { return gContextRef; }

namespace {

bool SingleGeo(Point local, GeoRef* out, bool candidates, uint32_t kinds) {
  // Room for one hit makes each scan stop at its first, and the IsFull checks below skip the
  // remaining kinds.
  PickList list(1, 0);
  // The display switch for geometry does not apply to candidates.
  if (!IsDisplayBarItem5On() && !candidates) {
    if (out) *out = GeoRef{-1, 0};
    return false;
  }
  SetPickAperture(local, -1);
  if (kinds & kPickKindPoint) ScanPoints(local, list, candidates);
  if ((kinds & kPickKindLine) && !list.IsFull()) ScanLines(local, list, candidates);
  if ((kinds & kPickKindCircle) && !list.IsFull()) ScanCircles(local, list, candidates);
  if ((kinds & kPickKindCurve) && !list.IsFull()) ScanCurves(local, list, candidates);
  // The reference is written on a miss too, with slot -1, so the caller's old value does not
  // survive.
  if (out) *out = list.Empty() ? GeoRef{-1, 0} : list.picks[0].geo;
  return !list.Empty();
}

}  // namespace

bool PickPointAt(Point local, GeoRef* out, bool candidates) { return SingleGeo(local, out, candidates, kPickKindPoint); }
bool PickLineAt(Point local, GeoRef* out, bool candidates) { return SingleGeo(local, out, candidates, kPickKindLine); }
bool PickCircleAt(Point local, GeoRef* out, bool candidates) {
  return SingleGeo(local, out, candidates, kPickKindCircle);
}
bool PickCurveAt(Point local, GeoRef* out, bool candidates) { return SingleGeo(local, out, candidates, kPickKindCurve); }
bool PickGeoAt(Point local, GeoRef* out, bool candidates) { return SingleGeo(local, out, candidates, 0xF); }

bool PickSelfJoinPointAt(GeoRef* out, Point local) {
  if (out) *out = GeoRef{-1, 0};
  SetPickAperture(local, -1);
  const bool candidates = GetPaletteState() == kCandidateState;
  const int32_t count = candidates ? GetPointCount(true) : GetGeoSlotCount(kGeoPoint);
  for (int32_t slot = 1; slot <= count; ++slot) {
    trPoint p;
    if (!GetPointRecord(slot, candidates, p) || IsDeletedStatus(p.status) || !LiveCS(p.cs)) continue;
    // Takes a joined point whose two references name the same existing entity; one that joins two
    // different entities is passed over.
    if (p.joined != 1 || p.ref1.slot <= 0 || !(p.ref1 == p.ref2)) continue;
    TPt3d at{p.x, p.y, p.z};
    if (IsWrapActive(p.cs)) WrapPoint(at, p.cs, nullptr, nullptr);
    if (!PickPointHit(at, p.cs)) continue;
    // The same rule as in ScanPoints: a candidate covered by another in plan is refused with a
    // beep, and out keeps slot -1.
    if (candidates && Unrotated(p.cs) && CandidateCoincides(slot, p)) {
      SysBeep(3);
      return false;
    }
    if (out) *out = GeoRef{slot, kGeoPoint};
    return true;
  }
  return false;
}

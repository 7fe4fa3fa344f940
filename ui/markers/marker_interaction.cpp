#include "ui/markers/marker_interaction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "display/geowindow/ctool_drawing.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/util_markers.h"
#include "display/picking/hit_tests.h"
#include "display/picking/pick_scans.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "services/ctool.h"
#include "solids/profiles/profile_marker_list.h"
#include "services/geo_tool.h"
#include "services/alerts.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/context_menu.h"
#include "ui/markers/marker_chain.h"
#include "ui/markers/marker_offset_dialog.h"
#include "ui/markers/util_markers.h"

namespace {

bool gSnapToEnds = true;
int32_t gContextKind = 0;

// Per slot: the cursor (a copy of 'CURS' 200 + slot) and the hit region from its hot spot.
Handle gCursors[kUtilMarkerSlots] = {};
RgnHandle gHitRgns[kUtilMarkerSlots] = {};
constexpr Rect kIconRect{0, 0, 16, 16};

int16_t OpCS() { return int16_t(GetCurOpCS()); }

Point Project(const TPt3d& p, int16_t cs) {
  DisplayCSScope scope(cs);
  TPt3d q = p;
  return UnpackPoint(WorldToScreenPt(&q, nullptr));
}

// The view ray through a screen point, in cs: origin and direction.
void ViewRay(Point pt, int16_t cs, TPt3d* origin, TPt3d* dir) {
  DisplayCSScope scope(cs);
  const trMatrix& inv = *CurrentInverseViewMatrix();
  TPt3d p{double(pt.h), double(pt.v), 0.0};
  TransformPos(p, inv);
  *origin = p;
  *dir = TPt3d{inv.m[0][2], inv.m[1][2], inv.m[2][2]};
}

double Dot3(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Parameter along a + s (b - a) of the point nearest the ray o + u d.
double LineParamNearestRay(const TPt3d& a, const TPt3d& b, const TPt3d& o, const TPt3d& d) {
  const TPt3d e = b - a, w = a - o;
  const double A = Dot3(e, e), B = Dot3(e, d), C = Dot3(d, d), D = Dot3(e, w), E = Dot3(d, w);
  const double den = A * C - B * B;
  if (A <= 0) return 0;
  if (std::fabs(den) < 1e-15 * A * C) return -D / A;  // parallel: the foot of the origin
  return (B * E - C * D) / den;
}

// The parameter of the entity point nearest the target in plan, or without one nearest the
// screen point on screen: the nearest of a row of samples, then a narrowing search round it.
double NearestParamBySampling(const GeoRef& e, int16_t own, Point pt, const TPt3d* target) {
  auto distance = [&](double s) {
    TPt3d q;
    if (!EvalGeoPointAt(e, s, own, q)) return 1e300;
    if (target) return std::hypot(q.x - target->x, q.y - target->y);
    const Point sp = Project(q, own);
    return std::hypot(double(sp.h - pt.h), double(sp.v - pt.v));
  };
  constexpr int kSamples = 200;
  int best = 0;
  double bestD = 1e300;
  for (int i = 0; i <= kSamples; ++i) {
    const double dd = distance(double(i) / kSamples);
    if (dd < bestD) {
      bestD = dd;
      best = i;
    }
  }
  double lo = std::max(0.0, double(best - 1) / kSamples), hi = std::min(1.0, double(best + 1) / kSamples);
  for (int k = 0; k < 60; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(m1) < distance(m2)) hi = m2;
    else lo = m1;
  }
  return (lo + hi) / 2;
}

// A circle that does not lie flat in its own CS (its z values differ).
bool IsSteepCircle(const GeoRef& e) {
  trCircle c;
  if (e.type != kGeoCircle || !GetCircleRecord(e.slot, false, c)) return false;
  return std::fabs(c.start[2] - c.centre[2]) > kMarkerTol || std::fabs(c.end[2] - c.centre[2]) > kMarkerTol;
}

int32_t ApertureHalf() {
  const Rect r = GetPickRect();
  const int32_t half = (r.right - r.left - 1) / 2;
  return half > 0 ? half : 5;
}


// The shape record's slot fields.
TPt3d P3(const double* v) { return TPt3d{v[0], v[1], v[2]}; }
void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

bool MovedMoreThanTol(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) > kMarkerTol || std::fabs(a.y - b.y) > kMarkerTol ||
         std::fabs(a.z - b.z) > kMarkerTol;
}

double ParamOf(const GeoRef& e, const TPt3d& p, double snapped) {
  return e.type == kGeoCurve || IsWrapActive(OpCS()) ? snapped : NearestParamOnGeo(e, p, OpCS(), false);
}

// The point join through which the walk from the start entity enters the end entity; none for a
// one-entity chain or a walk that fails.
GeoRef ArrivalJoin(const trShapeRec& r) {
  if (r.firstGeo == r.lastGeo) return kNoGeoRef;
  int32_t end = GeoEndOfJoin(r.firstGeo, r.nextGeo);
  if (end == 0) return kNoGeoRef;
  if (r.endsOnFirst) end = 3 - end;
  GeoRef e = r.firstGeo, p = GetGeoConnect(e, end);
  for (int32_t step = 0; step < 10000; ++step) {
    if (p.type != kGeoPoint || !IsValidGeo(p)) return kNoGeoRef;
    const GeoRef next = GeoNeighbourAt(e, GeoEndOfJoin(e, p));
    if (next == kNoGeoRef) return kNoGeoRef;
    if (next == r.lastGeo) return p;
    const GeoRef a = GetGeoConnect(next, 1);
    p = a == p ? GetGeoConnect(next, 2) : a;
    e = next;
  }
  return kNoGeoRef;
}

// Where the chain runs out when walked from end `end` of the start entity: the last entity, the
// end of it that is free (1, 2) and the join that left it (the start entity's own end join).
// False when that end of the start entity leads to no other entity, or the walk comes back.
struct ChainEndReached {
  GeoRef entity = kNoGeoRef;
  int32_t end = 0;
  GeoRef firstJoin = kNoGeoRef;
  int32_t steps = 0;
};
bool WalkToChainEnd(const GeoRef& start, int32_t end, ChainEndReached* out) {
  GeoRef e = start, p = GetGeoConnect(start, end);
  const GeoRef firstJoin = p;
  for (int32_t step = 0; step < 10000; ++step) {
    if (p.type != kGeoPoint || !IsValidGeo(p)) {
      if (step == 0) return false;
      break;
    }
    const GeoRef next = GeoNeighbourAt(e, GeoEndOfJoin(e, p));
    if (next == kNoGeoRef) {
      if (step == 0) return false;
      break;
    }
    if (next == start) return false;  // round the loop
    const int32_t entered = GeoEndOfJoin(next, p);
    if (entered == 0) return false;
    out->end = 3 - entered;
    out->steps = step + 1;
    out->entity = next;
    p = GetGeoConnect(next, out->end);
    e = next;
  }
  out->firstJoin = firstJoin;
  return out->entity != kNoGeoRef;
}

// A click on an open chain's start entity joined on both sides: the chain is made to end at the
// free end nearer to the start entity (fewer entities away). True when the end entity changed and
// the record was re-anchored; false leaves it as it was.
bool ReanchorToNearerEnd(trShapeRec& r) {
  ChainEndReached one, two;
  const bool has1 = WalkToChainEnd(r.firstGeo, 1, &one);
  const bool has2 = WalkToChainEnd(r.firstGeo, 2, &two);
  if (!has1 && !has2) return false;
  const ChainEndReached* nearer = nullptr;
  if (has1 && has2) {
    if (one.steps != two.steps) nearer = one.steps < two.steps ? &one : &two;
    else if (one.entity == r.lastGeo || two.entity == r.lastGeo) return false;  // a tie keeps the end
    else nearer = &two;
  } else {
    nearer = has1 ? &one : &two;
  }
  if (nearer->entity == r.lastGeo) return false;
  const int16_t cs = OpCS();
  TPt3d endAt, startAt;
  const double endT = nearer->end == 1 ? 0 : 1;
  if (!GeoPointAtParam(nearer->entity, endT, cs, endAt)) return false;
  const double ms = r.markStartParam;
  const double startT = std::fabs(ms) <= kMarkerTol || std::fabs(ms - 1) <= kMarkerTol ? ms : 1 - r.startParam;
  if (!GeoPointAtParam(r.firstGeo, startT, cs, startAt)) return false;
  const double endParam = NearestParamOnGeo(nearer->entity, endAt, cs, false);
  r.lastGeo = nearer->entity;
  r.nextGeo = nearer->firstJoin;
  r.startParam = startT;
  Put3(r.startPt, startAt);
  r.endParam = r.markEndParam = endParam;
  Put3(r.markEndPt, endAt);
  Put3(r.endPt, endAt);
  r.endsOnFirst = 0;
  r.forward = r.forward ? 0 : 1;
  return true;
}

// Whether end 1 is the inner end (the one facing the rest of the chain) of the start (slot 2)
// or end (slot 3) entity.
bool End1Inner(const trShapeRec& r, int32_t slot) {
  if (slot == kStartPointMarker) return r.nextGeo != kNoGeoRef && GetGeoConnect(r.firstGeo, 1) == r.nextGeo;
  const GeoRef arrival = ArrivalJoin(r);
  return arrival == kNoGeoRef || GetGeoConnect(r.lastGeo, 1) == arrival;
}

// The chain markers' offset dialogs; the profiler's (mode 0) are the profiler's to close.
void CloseOffsetWindows() {
  for (int16_t w : {kStartOffsetWindow, kEndOffsetWindow}) {
    const MarkerOffsetDlog* d = MarkerOffsetDialogOf(w);
    if (d == nullptr || d->mode() == 1) CloseSlotWindow(w);
  }
}

void Redraw() {
  if (const auto redraw = GetUtilMarkerServiceHooks().redrawWindow) redraw();
  else RedrawUtilMarkers();
}

}  // namespace

// ---- Picking ----------------------------------------------------------------------------------------
bool PickChainEntityAt(Point pt, GeoRef* out) {
  return PickLineAt(pt, out, false) || PickCircleAt(pt, out, false) || PickCurveAt(pt, out, false);
}

// On a wrapped CS the markers are drawn on the wrap cylinder: their screen place is the
// projection of the wrapped point.
Point MarkerScreenPoint(const TPt3d& opPoint) {
  const int16_t cs = OpCS();
  TPt3d p = opPoint;
  if (IsWrapActive(cs)) WrapPoint(p, cs, nullptr, nullptr);
  return Project(p, cs);
}

bool SnapToWrappedGeo(Point* pt, const GeoRef& e, TPt3d* out, double* t) {
  const int16_t cs = OpCS();
  if (!IsWrapActive(cs) || (e.type != kGeoLine && e.type != kGeoCircle && e.type != kGeoCurve))
    return SnapToGeo(pt, e, out, t);
  if (!IsValidGeo(e)) return false;
  SetPickAperture(*pt, -1);
  trMatrix view;
  {
    DisplayCSScope scope(cs);
    view = *CurrentViewMatrix();
  }
  const double h = pt->h, v = pt->v;
  // The screen distance of the wrapped image of the entity point at s, unrounded.
  auto distance = [&](double s) {
    TPt3d q;
    if (!EvalGeoPointAt(e, s, cs, q)) return 1e300;
    WrapPoint(q, cs, nullptr, nullptr);
    TransformPos(q, view);
    return std::hypot(q.x - h, q.y - v);
  };
  constexpr int kSamples = 256;
  int best = 0;
  double bestD = 1e300;
  for (int i = 0; i <= kSamples; ++i) {
    const double d = distance(double(i) / kSamples);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  if (bestD >= 1e300) return false;
  double lo = std::max(0.0, double(best - 1) / kSamples), hi = std::min(1.0, double(best + 1) / kSamples);
  for (int k = 0; k < 60; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (distance(m1) < distance(m2)) hi = m2;
    else lo = m1;
  }
  const double found = (lo + hi) / 2;
  TPt3d at;
  if (!EvalGeoPointAt(e, found, cs, at)) return false;
  *out = at;
  *t = found;
  *pt = MarkerScreenPoint(at);
  return true;
}

void SetSnapToEnds(bool on) { gSnapToEnds = on; }
bool GetSnapToEnds() { return gSnapToEnds; }

bool SnapToGeo(Point* pt, const GeoRef& e, TPt3d* out, double* t) {
  if (!IsValidGeo(e)) return false;
  const int16_t own = GetGeoCS(e);
  TPt3d target{};
  GeoRef point;
  const bool haveTarget = PickPointAt(*pt, &point, false) && [&] {
    double v[3];
    if (!GetGeoStartInCS(point, own, v)) return false;
    target = P3(v);
    return true;
  }();
  TPt3d o, d;
  ViewRay(*pt, own, &o, &d);
  TPt3d result;
  double param = 0;
  switch (e.type) {
    case kGeoLine: {
      TPt3d a, b;
      if (!EvalGeoPointAt(e, 0, own, a) || !EvalGeoPointAt(e, 1, own, b)) return false;
      const TPt3d ab = b - a;
      const double len2 = Dot3(ab, ab);
      if (len2 <= 0) return false;
      param = haveTarget ? Dot3(target - a, ab) / len2 : LineParamNearestRay(a, b, o, d);
      result = a + ab * param;
      break;
    }
    case kGeoCircle: {
      if (IsSteepCircle(e) && !haveTarget) {
        param = NearestParamBySampling(e, own, *pt, nullptr);
        if (!EvalGeoPointAt(e, param, own, result)) return false;
        break;
      }
      double c[3];
      if (!GetCircleCenterInCS(e, own, c)) return false;
      const TPt3d centre = P3(c);
      TPt3d q = target;
      if (!haveTarget) {
        // Where the ray meets the circle's plane; a ray in the plane gives its foot.
        q = std::fabs(d.z) > 1e-12 ? o + d * ((centre.z - o.z) / d.z) : o;
      }
      TPt3d radial{q.x - centre.x, q.y - centre.y, 0};
      const double rl = std::sqrt(radial.x * radial.x + radial.y * radial.y);
      if (rl < 1e-12) radial = TPt3d{1, 0, 0};
      else radial = radial * (1 / rl);
      result = centre + radial * GetGeoRadius(e);
      param = NearestParamOnGeo(e, result, own, false);
      break;
    }
    case kGeoCurve: {
      param = NearestParamBySampling(e, own, *pt, haveTarget ? &target : nullptr);
      if (!EvalGeoPointAt(e, param, own, result)) return false;
      break;
    }
    default:
      if (!haveTarget) return false;
      result = target;
      break;
  }
  TransformPosCS(result, own, OpCS(), true);
  if (gSnapToEnds && (e.type == kGeoLine || e.type == kGeoCircle)) {
    // Near an end on screen: exactly on it.
    for (double end : {0.0, 1.0}) {
      TPt3d q;
      if (!EvalGeoPointAt(e, end, OpCS(), q)) continue;
      const Point s = MarkerScreenPoint(q), r = MarkerScreenPoint(result);
      if (std::abs(s.h - r.h) <= ApertureHalf() && std::abs(s.v - r.v) <= ApertureHalf()) {
        result = q;
        param = end;
        break;
      }
    }
  }
  *out = result;
  *t = param;
  *pt = MarkerScreenPoint(result);
  return true;
}

// ---- Markers under the mouse ------------------------------------------------------------------------
void InitUtilMarkerResources() {
  for (int32_t slot = 0; slot < kUtilMarkerSlots; ++slot) {
    if (gCursors[slot]) DisposeHandle(gCursors[slot]);
    if (gHitRgns[slot]) DisposeRgn(gHitRgns[slot]);
    gCursors[slot] = nullptr;
    Point hot{0, 0};
    if (CursHandle c = ZMKGetCursor(int16_t(200 + slot))) {
      Handle copy = reinterpret_cast<Handle>(c);
      if (HandToHand(&copy) == noErr) {
        HNoPurge(copy);
        gCursors[slot] = copy;
        hot = reinterpret_cast<CursHandle>(copy)[0]->hotSpot;
      }
    }
    gHitRgns[slot] = NewRgn();
    Rect r = kIconRect;
    OffsetRect(&r, int16_t(-hot.h), int16_t(-hot.v));
    RectRgn(gHitRgns[slot], &r);
  }
  // Slot n's picture and mask into picture slots 20 + 2n and 21 + 2n; the entry point's into 32, 33.
  for (int16_t n = 0; n < 4; ++n) LoadToolPictures(n, 20 + 2 * n, 21 + 2 * n);
  LoadToolPictures(4, 32, 33);
}

bool HitUtilMarker(int32_t slot, Point pt) {
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || slot < 0 || slot >= kUtilMarkerSlots || !e->slot[slot].shown) return false;
  if (gHitRgns[slot] == nullptr) InitUtilMarkerResources();
  const Point at = MarkerScreenPoint(e->slot[slot].position);
  return PtInRgn(Point{int16_t(pt.v - at.v), int16_t(pt.h - at.h)}, gHitRgns[slot]);
}

Rect GetUtilMarkerRect(int32_t slot) {
  Rect r{0, 0, 0, 0};
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || slot < 0 || slot >= kUtilMarkerSlots) return r;
  if (gHitRgns[slot] == nullptr) InitUtilMarkerResources();
  r = (*gHitRgns[slot])->rgnBBox;
  const Point at = MarkerScreenPoint(e->slot[slot].position);
  OffsetRect(&r, at.h, at.v);
  return r;
}

namespace {
// Whose help item was found last: the profiler's markers answer for their rectangles.
bool gProfilerHelp = false;

int16_t ChainMarkerHelpItemAt(Point local) {
  if (UtilMarkerShapeCount() != 1 || UtilMarkerEntry0() == nullptr) return -1;
  for (int32_t slot = kUtilMarkerSlots - 1; slot >= 0; --slot)
    if (HitUtilMarker(slot, local)) return int16_t(slot + 1);
  if (!UtilMarkerEntry0()->slot[kStartEntityMarker].shown) return -1;
  for (int32_t which = 0; which < 2; ++which) {
    RgnHandle arrow = DirectionArrowRegion(which);
    if (arrow != nullptr && PtInRgn(local, arrow)) return int16_t(7 + which);
  }
  return -1;
}
}  // namespace

int16_t UtilMarkerHelpItemAt(Point local) {
  const int16_t chain = ChainMarkerHelpItemAt(local);
  // The profiler's markers, in use with a set, answer over the chain's.
  const int16_t profiler = IsMarkerListEmpty() ? int16_t(-1) : ProfilerMarkerHelpItemAt(local);
  gProfilerHelp = profiler >= 0;
  return gProfilerHelp ? profiler : chain;
}

Rect UtilMarkerHelpRect(int16_t item) {
  if (gProfilerHelp && item >= 11) return ProfilerMarkerHelpRect(item);
  if (item >= 1 && item <= kUtilMarkerSlots) return GetUtilMarkerRect(item - 1);
  if (item == 7 || item == 8) {
    if (RgnHandle arrow = DirectionArrowRegion(item - 7)) return (*arrow)->rgnBBox;
  }
  return Rect{0, 0, 0, 0};
}

namespace {

// The rectangle a marker covers at its screen point: the start-entity marker's takes in the
// arrows and circles round it; the others' are the icon's hit rectangle joined with the icon as
// it is drawn, its corner on the point.
Rect MarkerKindRect(int32_t slot, Point at) {
  // The circles reach two radii out; the arrows 37 pixels.
  const int16_t reach = int16_t(std::max(42.0, std::ceil(2 * SideCircleRadius() * ViewScale()) + 2));
  Rect r{int16_t(-reach), int16_t(-reach), reach, reach};
  if (slot != kStartEntityMarker) {
    if (gHitRgns[slot] == nullptr) InitUtilMarkerResources();
    const Rect hit = (*gHitRgns[slot])->rgnBBox;
    UnionRect(&hit, &kIconRect, &r);
  }
  OffsetRect(&r, at.h, at.v);
  return r;
}
// The start and end points' point symbol.
Rect PointSymbolRect(Point at) { return Rect{int16_t(at.v - 5), int16_t(at.h - 5), int16_t(at.v + 5), int16_t(at.h + 5)}; }
bool HasPointSymbol(int32_t slot) { return slot == kStartPointMarker || slot == kEndPointMarker; }

}  // namespace

void EraseUtilMarker(int32_t slot) {
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || slot < 0 || slot >= kUtilMarkerSlots || !e->slot[slot].shown) return;
  WindowPtr window = GetGeoWindow();
  if (window == nullptr || IsGeoWindowRendering()) return;
  const Point at = MarkerScreenPoint(e->slot[slot].position);
  std::vector<Rect> areas{MarkerKindRect(slot, at)};
  if (HasPointSymbol(slot)) areas.push_back(PointSymbolRect(at));
  // The window's repaint from its image draws the markers' overlay again, the erased one too:
  // the marker drawing holds off while the areas are redrawn, and the markers they cut into are
  // drawn here.
  const bool wasSuspended = MarkerDrawingSuspended();
  SetMarkerDrawingSuspended(true);
  for (const Rect& a : areas) RedrawGeoRect(a, false);
  SetMarkerDrawingSuspended(wasSuspended);
  // The start-entity marker cut into is drawn again whole, its arrows and circles with it, over
  // its own rectangle redrawn first: drawn twice over, their outlines would not come out the same.
  const UtilMarkerSlot& s0 = e->slot[kStartEntityMarker];
  if (slot != kStartEntityMarker && s0.shown) {
    const Rect whole = MarkerKindRect(kStartEntityMarker, MarkerScreenPoint(s0.position));
    bool cut = false;
    for (const Rect& a : areas) {
      Rect common;
      cut = cut || SectRect(&whole, &a, &common);
    }
    if (cut) {
      SetMarkerDrawingSuspended(true);
      RedrawGeoRect(whole, false);
      SetMarkerDrawingSuspended(wasSuspended);
      areas.push_back(whole);
      DrawUtilCircles(0);
      DrawUtilArrows(0);
    }
  }
  // The markers the redrawn areas cut into are drawn again over them, in drawing order.
  for (int32_t k = 0; k < kUtilMarkerSlots; ++k) {
    const UtilMarkerSlot& other = e->slot[k];
    if (k == slot || !other.shown || (k == kEntryPointMarker && !EntryMarkerApplies())) continue;
    const Point ok = MarkerScreenPoint(other.position);
    Rect mine = MarkerKindRect(k, ok);
    if (HasPointSymbol(k)) {
      const Rect symbol = PointSymbolRect(ok);
      UnionRect(&mine, &symbol, &mine);
    }
    for (const Rect& a : areas) {
      Rect common;
      if (!SectRect(&mine, &a, &common)) continue;
      DrawUtilMarkerIcon(0, k, other.position);
      break;
    }
  }
}

namespace {

// Drags slot from the press point; true when the release counts as a drop.
bool DragMarker(int32_t slot, Point press, Point* release) {
  UtilMarkerEntry& e = *UtilMarkerEntry0();
  UtilMarkerSlot& s = e.slot[slot];
  const Point at = MarkerScreenPoint(s.position);
  // The cursor carries the marker while the button is down.
  EraseUtilMarker(slot);
  const Point grab{int16_t(press.v - at.v), int16_t(press.h - at.h)};
  Cursor* c = gCursors[slot] ? reinterpret_cast<CursHandle>(gCursors[slot])[0] : nullptr;
  const Point savedHot = c ? c->hotSpot : Point{0, 0};
  if (c) {
    c->hotSpot = Point{int16_t(savedHot.v + grab.v), int16_t(savedHot.h + grab.h)};
    ZMKSetCursor(reinterpret_cast<CursHandle>(gCursors[slot]));
  }
  s.grabOffset = grab;
  Point mouse = press;
  while (ScriptStillDown(&mouse))
    if (slot == kStartPointMarker || slot == kEndPointMarker) TrackOffsetDialog(slot, mouse);
  if (!ScriptIsPlaying()) GetMouse(&mouse);
  if (c) c->hotSpot = savedHot;
  *release = mouse;
  if (std::abs(mouse.h - press.h) <= 2 && std::abs(mouse.v - press.v) <= 2) {
    s.grabOffset = Point{0, 0};
    return false;
  }
  return true;
}

}  // namespace

bool HandleUtilMarkerMouseDown(Point pt, bool doubleClick, bool contextClick) {
  if (OfferClickToToolSets(pt, doubleClick, contextClick)) return true;
  if (UtilMarkerShapeCount() != 1 || UtilMarkerEntry0() == nullptr) return false;
  for (int32_t slot = 0; slot < kUtilMarkerSlots; ++slot) {
    if (!HitUtilMarker(slot, pt)) continue;
    if (contextClick) {
      // The menu's owner takes the slot as the context kind first.
      Point global = pt;
      if (WindowPtr w = GetGeoWindow()) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(w);
        LocalToGlobal(&global);
        SetPort(saved);
      }
      SetMarkerContextKind(slot);
      DoContextMenu(global, kMarkerContextMenu, false, slot);
      return true;
    }
    if (doubleClick) {
      if (slot != kEntryPointMarker) ToggleChainPortion();
      return true;
    }
    const bool draggable = slot == kEntryPointMarker ? EntryMarkerApplies() : ChainMarkersApply();
    if (!draggable) continue;
    Point release;
    if (!DragMarker(slot, pt, &release)) {
      RedrawUtilMarkers();
      return true;
    }
    DropUtilMarkerAt(0, slot, release);
    if (slot == kStartEntityMarker || slot == kEndEntityMarker) TrackOffsetDialog(slot, release);
    return true;
  }
  return false;
}

namespace {

// The chain test with the markers' entities and the dragged slot's point; the portion flag that
// passed, or false when neither does.
bool ValidateChainWithMarker(int32_t slot, uint8_t* portion) {
  trShapeRec copy;
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (!GetMarkerShape(copy) || e == nullptr) return false;
  copy.firstGeo = e->slot[kStartEntityMarker].entity;
  copy.lastGeo = e->slot[kEndEntityMarker].entity;
  if (slot == kStartEntityMarker) Put3(copy.startPt, e->slot[kStartEntityMarker].position);
  else Put3(copy.endPt, e->slot[slot].position);
  for (int pass = 0; pass < 2; ++pass) {
    if (IsShapeChainValid(copy, true)) {
      *portion = copy.endsOnFirst;
      return true;
    }
    copy.endsOnFirst = copy.endsOnFirst ? 0 : 1;
  }
  return false;
}

bool DropChainEndMarker(int32_t slot, Point drop) {
  UtilMarkerEntry& e = *UtilMarkerEntry0();
  UtilMarkerSlot& s = e.slot[slot];
  const bool start = slot == kStartEntityMarker;
  UtilMarkerSlot& pointSlot = e.slot[start ? kStartPointMarker : kEndPointMarker];
  const UtilMarkerSlot& otherPoint = e.slot[start ? kEndPointMarker : kStartPointMarker];
  const GeoRef oldEntity = s.entity;
  const TPt3d oldPos = s.position;
  const bool wasShown = s.shown;
  trShapeRec saved;
  GetMarkerShape(saved);
  GeoRef picked;
  TPt3d at;
  double t = 0;
  Point snapPt = drop;
  bool ok = PickChainEntityAt(drop, &picked) && SnapToWrappedGeo(&snapPt, picked, &at, &t);
  uint8_t portion = saved.endsOnFirst;
  if (ok) {
    if (start) {
      SetStartMarker(0, at, t, picked, false);
    } else {
      s.entity = picked;
      s.position = at;
    }
    ok = ValidateChainWithMarker(slot, &portion);
  }
  if (!ok) {
    // Back to where it was, with the record as it was.
    PutMarkerShape(saved);
    s.entity = oldEntity;
    s.position = oldPos;
    if (!wasShown) return false;
    if (start) SetStartMarker(0, oldPos, saved.markStartParam, oldEntity, false);
    PutMarkerShape(saved);
    RedrawUtilMarkers();
    SysBeep(3);
    return false;
  }
  if (!wasShown) {
    s.shown = true;
    pointSlot.shown = true;
  }
  const GeoRef otherEntity = e.slot[start ? kEndEntityMarker : kStartEntityMarker].entity;
  if (picked != oldEntity) pointSlot.position = picked == otherEntity ? otherPoint.position : at;
  trShapeRec r;
  GetMarkerShape(r);
  const double pointT = ParamOf(picked, pointSlot.position, pointSlot.position.x == at.x &&
                                                               pointSlot.position.y == at.y ? t : 0);
  const double markT = ParamOf(picked, at, t);
  if (start) {
    r.firstGeo = picked;
    r.startParam = pointT;
    Put3(r.startPt, pointSlot.position);
    r.markStartParam = markT;
    Put3(r.markStartPt, at);
  } else {
    r.lastGeo = picked;
    r.endParam = pointT;
    Put3(r.endPt, pointSlot.position);
    r.markEndParam = markT;
    Put3(r.markEndPt, at);
  }
  r.endsOnFirst = portion;
  PutMarkerShape(r);
  s.entity = picked;
  s.position = at;
  AdoptChainCS();
  return true;
}

bool DropChainPoint(int32_t slot, Point drop) {
  UtilMarkerEntry& e = *UtilMarkerEntry0();
  const GeoRef entity = e.slot[slot == kStartPointMarker ? kStartEntityMarker : kEndEntityMarker].entity;
  TPt3d at;
  double t = 0;
  Point p = drop;
  if (!SnapToWrappedGeo(&p, entity, &at, &t)) return false;
  UtilMarkerSlot& s = e.slot[slot];
  s.shown = true;
  s.position = at;
  trShapeRec r;
  if (!GetMarkerShape(r)) return false;
  const double param = ParamOf(entity, at, t);
  if (slot == kStartPointMarker) {
    r.startParam = param;
    Put3(r.startPt, at);
  } else {
    r.endParam = param;
    Put3(r.endPt, at);
  }
  PutMarkerShape(r);
  return true;
}

}  // namespace

bool DropUtilMarkerAt(int32_t entry, int32_t slot, Point release) {
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (entry != 0 || e == nullptr || slot < 0 || slot >= kUtilMarkerSlots) return false;
  UtilMarkerSlot& s = e->slot[slot];
  const Point drop{int16_t(release.v - s.grabOffset.v), int16_t(release.h - s.grabOffset.h)};
  s.grabOffset = Point{0, 0};
  bool accepted = false;
  switch (slot) {
    case kStartEntityMarker:
    case kEndEntityMarker:
      accepted = DropChainEndMarker(slot, drop);
      break;
    case kStartPointMarker:
    case kEndPointMarker:
      accepted = DropChainPoint(slot, drop);
      break;
    default: {
      SetPickAperture(drop, -1);
      GeoRef p;
      if (PickPointAt(drop, &p, false) && IsValidEntryPoint(p)) {
        double v[3];
        if (GetGeoStartInCS(p, OpCS(), v)) {
          const bool moved = p != s.entity;
          s.entity = p;
          s.position = P3(v);
          RedrawUtilMarkers();
          return moved;
        }
      }
      RedrawUtilMarkers();
      return false;
    }
  }
  if (accepted) RedrawUtilMarkers();
  return accepted;
}

namespace {

// The side-choice circle (1 to 3) whose outline lies under the point, 0 for none. The circles
// are picked as any circle of the part is, as drawn in the view (an ellipse in a tilted one):
// for the moment they are the circle table of workgroup 0, which is made current; the table,
// its count and the current workgroup are put back afterwards.
int32_t PickSideChoiceCircle(Point pt) {
  WGRec* wg0 = GetWGRec(0);
  if (wg0 == nullptr) return 0;
  Handle circles = NewHandleClear(Size(4 * kCircleRecSize));
  if (circles == nullptr) return 0;
  for (int32_t i = 0; i < 4; ++i) {
    trCircle c{};
    if (i == 0) {
      c.status = 1;  // record 0 is never a circle
    } else {
      c = *SideChoiceCircle(i);
      if (!SideChoiceCircleShown(i)) c.status = 1;
    }
    EncodeCircle(c, reinterpret_cast<uint8_t*>(*circles) + size_t(i) * kCircleRecSize);
  }
  wg0 = GetWGRec(0);
  // Workgroup 0 is in use only while the clipboard holds geometry; for the pick it is.
  const uint8_t savedInUse = wg0->inUse;
  const Handle savedCircles = WGArrayHandle(*wg0, kGeoCircle);
  const int32_t savedCount = WGArrayCount(*wg0, kGeoCircle);
  wg0->inUse = 1;
  SetWGArrayHandle(*wg0, kGeoCircle, circles);
  SetWGArrayCount(*wg0, kGeoCircle, SideChoiceCircleCount());
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, 0);
  GeoRef hit;
  const bool found = PickCircleAt(pt, &hit, false);
  RestoreTempWG(temp);
  wg0 = GetWGRec(0);
  SetWGArrayHandle(*wg0, kGeoCircle, savedCircles);
  SetWGArrayCount(*wg0, kGeoCircle, savedCount);
  wg0->inUse = savedInUse;
  DisposeHandle(circles);
  return found && hit.type == kGeoCircle && hit.slot >= 1 && hit.slot <= 3 ? hit.slot : 0;
}

}  // namespace

bool HandleStartMarkerChoiceClick(Point pt) {
  if (UtilMarkerShapeCount() == 0) {
    CloseOffsetWindows();
    return false;
  }
  if (!ChainMarkersApply() || UtilMarkerShapeCount() > 1) return false;
  trShapeRec r;
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || !GetMarkerShape(r) || !e->slot[kStartEntityMarker].shown) return false;
  const UtilMarkerSlot& s0 = e->slot[kStartEntityMarker];
  for (int32_t which = 0; which < 2; ++which) {
    RgnHandle arrow = DirectionArrowRegion(which);
    if (arrow == nullptr || !PtInRgn(pt, arrow)) continue;
    uint8_t flag = which == 0 ? 1 : 0;
    // On a wrapped CS the arrows are laid out from the flat direction; where the chain runs the
    // other way on the cylinder, the arrow pointing along it on screen is arrow 2.
    if (IsWrapActive(OpCS()) && WrappedChainDirection(0) != (r.forward != 0)) flag = flag ? 0 : 1;
    if (r.forward == flag) return true;  // the arrow already chosen
    r.forward = flag;
    PutMarkerShape(r);
    ResolveChainDirection(0, s0.position, s0.entity, false);
    RedrawUtilMarkers();
    return true;
  }
  const int32_t i = PickSideChoiceCircle(pt);
  if (i == 0) return false;
  const trCircle* c = SideChoiceCircle(i);
  r.markCode = i;
  PutMarkerShape(r);
  ResolveChainDirection(0, s0.position, s0.entity, false);
  e->circleCentre = TPt3d{c->centre[0], c->centre[1], c->centre[2]};
  if (const auto tell = GetUtilMarkerServiceHooks().tellLatheContourModule) tell();
  RedrawUtilMarkers();
  return true;
}

bool ToggleChainPortion() {
  trShapeRec r;
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || !GetMarkerShape(r) || r.firstGeo != r.lastGeo) return false;
  const Point a = MarkerScreenPoint(e->slot[kStartPointMarker].position);
  const Point b = MarkerScreenPoint(e->slot[kEndPointMarker].position);
  if (a.h == b.h && a.v == b.v) return false;
  if (r.endsOnFirst) {
    trShapeRec copy = r;
    copy.endsOnFirst = 0;
    if (!IsShapeChainValid(copy, true)) return false;
  }
  r.endsOnFirst = r.endsOnFirst ? 0 : 1;
  PutMarkerShape(r);
  RedrawUtilMarkers();
  return true;
}

// ---- Selection clicks -------------------------------------------------------------------------------
void PlaceStartMarkerAtClick(Point pt, const GeoRef& picked) {
  trShapeRec r;
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr || !GetMarkerShape(r)) return;
  if (picked != r.firstGeo && picked.type != kGeoPoint) return;
  TPt3d at;
  double t = 0;
  Point p = pt;
  if (!SnapToWrappedGeo(&p, r.firstGeo, &at, &t)) return;
  const double param = ParamOf(r.firstGeo, at, t);
  // Only on the entity itself.
  if ((r.firstGeo.type == kGeoLine || r.firstGeo.type == kGeoCircle) &&
      (param < -kMarkerTol || param > 1 + kMarkerTol))
    return;
  r.markStartParam = param;
  Put3(r.markStartPt, at);
  if (IsClosedChain(r.firstGeo)) {
    r.lastGeo = r.firstGeo;
    r.startParam = r.markEndParam = r.endParam = param;
    Put3(r.startPt, at);
    Put3(r.markEndPt, at);
    Put3(r.endPt, at);
  } else if (!(GeoIsConnected(r.firstGeo) && ReanchorToNearerEnd(r))) {
    r.startParam = param;
    Put3(r.startPt, at);
  }
  PutMarkerShape(r);
  e->slot[kStartEntityMarker].position = at;
  e->slot[kStartPointMarker].position = P3(r.startPt);
  e->slot[kEndEntityMarker].position = P3(r.markEndPt);
  e->slot[kEndPointMarker].position = P3(r.endPt);
  e->slot[kEndEntityMarker].entity = r.lastGeo;
}

void MoveChainEndToClick(Point mouse) {
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (e == nullptr) return;
  const TPt3d before = e->slot[kEndEntityMarker].position;
  EraseUtilMarker(kEndEntityMarker);
  DropUtilMarkerAt(0, kEndEntityMarker, mouse);
  if (MovedMoreThanTol(before, e->slot[kEndEntityMarker].position)) DropUtilMarkerAt(0, kEndPointMarker, mouse);
}

void MoveChainEndMarker(bool start, Point at) {
  EraseUtilMarker(start ? kStartEntityMarker : kEndEntityMarker);
  DropUtilMarkerAt(0, start ? kStartEntityMarker : kEndEntityMarker, at);
}

// ---- The marker context menu ------------------------------------------------------------------------
void SetMarkerContextKind(int32_t slot) { gContextKind = slot; }
int32_t GetMarkerContextKind() { return gContextKind; }

void MarkerMenuFill(MenuHandle menu) {
  if (menu == nullptr) return;
  trShapeRec r;
  const bool haveShape = GetMarkerShape(r);
  CheckMenuItem(menu, 1, haveShape && r.endsOnFirst != 0);
  while (CountMenuItems(menu) > 1) DeleteMenuItem(menu, CountMenuItems(menu));
  if (gContextKind != kStartPointMarker && gContextKind != kEndPointMarker) return;
  char text[256] = {};
  getlocalresstr(text, 5, 49);
  Str255 item;
  c2pstrcpy(item, text);
  AppendMenu(menu, item);
  const int16_t n = CountMenuItems(menu);
  // Offsets are measured from a free end: the entity must be joined at both of its ends.
  const GeoRef entity = gContextKind == kStartPointMarker ? r.firstGeo : r.lastGeo;
  const bool both = haveShape && GetGeoConnect(entity, 1).type == kGeoPoint &&
                    GetGeoConnect(entity, 2).type == kGeoPoint;
  if (both) EnableMenuItem(menu, n);
  else DisableMenuItem(menu, n);
}

bool MarkerMenuAnswer(int16_t item) {
  if (item == 1) return ToggleChainPortion();
  if (item < 1) return false;
  OpenMarkerOffsetDialog(gContextKind == kStartPointMarker, 1);
  return true;
}

// ---- Offsets ----------------------------------------------------------------------------------------------
double MarkerPointOffset(int32_t slot, const TPt3d&, double t) {
  trShapeRec r;
  if (!GetMarkerShape(r)) return 0;
  const GeoRef entity = slot == kStartPointMarker ? r.firstGeo : r.lastGeo;
  const double L = GeoLength(entity);
  if (entity.type == kGeoCircle) return (t - 1) * L;
  if (entity.type != kGeoLine) return 0;
  return End1Inner(r, slot) ? (t - 1) * L : -t * L;
}

bool ApplyMarkerOffset(double x) {
  trShapeRec r;
  UtilMarkerEntry* e = UtilMarkerEntry0();
  if (UtilMarkerShapeCount() == 0 || e == nullptr || !GetMarkerShape(r)) {
    CloseOffsetWindows();
    return false;
  }
  const int32_t slot = gContextKind == kEndPointMarker ? kEndPointMarker : kStartPointMarker;
  const GeoRef entity = slot == kStartPointMarker ? r.firstGeo : r.lastGeo;
  if (entity.type != kGeoLine && entity.type != kGeoCircle) return false;
  const double L = GeoLength(entity);
  // A zero-length line or arc has no direction to measure along.
  if (!(L >= kMarkerTol) || !std::isfinite(x)) return false;
  const double t = End1Inner(r, slot) ? (x + L) / L : -x / L;
  TPt3d p;
  if (!EvalGeoPointAt(entity, t, OpCS(), p)) return false;
  if (slot == kStartPointMarker) {
    r.startParam = t;
    Put3(r.startPt, p);
  } else {
    r.endParam = t;
    Put3(r.endPt, p);
  }
  PutMarkerShape(r);
  ShowUtilMarkers(true);
  Redraw();
  return true;
}

bool GetChainNeighbour(const trShapeRec& r, bool start, GeoRef* neighbour, double* length) {
  const GeoRef entity = start ? r.firstGeo : r.lastGeo;
  if (!IsValidGeo(entity) || (entity.type != kGeoLine && entity.type != kGeoCircle)) return false;
  *length = GeoLength(entity);
  *neighbour = kNoGeoRef;
  if (r.firstGeo == r.lastGeo) return true;  // a one-entity chain has none, and needs none
  if (start) {
    int32_t end = GeoEndOfJoin(r.firstGeo, r.nextGeo);
    if (end == 0) return false;
    if (r.endsOnFirst) end = 3 - end;
    *neighbour = GeoNeighbourAt(r.firstGeo, end);
  } else {
    const GeoRef arrival = ArrivalJoin(r);
    if (arrival == kNoGeoRef) return false;
    *neighbour = GeoNeighbourAt(r.lastGeo, GeoEndOfJoin(r.lastGeo, arrival));
  }
  return *neighbour != kNoGeoRef;
}

void UpdateOffsetDialog(int32_t slot, Point pt, bool fromShape) {
  UtilMarkerEntry* e = UtilMarkerEntry0();
  trShapeRec r;
  if (e == nullptr || !GetMarkerShape(r)) return;
  if (slot == kStartEntityMarker || slot == kEndEntityMarker) {
    slot = slot == kStartEntityMarker ? kStartPointMarker : kEndPointMarker;
    if (!e->slot[slot].shown) return;
    pt = MarkerScreenPoint(e->slot[slot].position);
  }
  pt = Point{int16_t(pt.v - e->slot[slot].grabOffset.v), int16_t(pt.h - e->slot[slot].grabOffset.h)};
  const bool start = slot == kStartPointMarker;
  const int16_t window = start ? kStartOffsetWindow : kEndOffsetWindow;
  if (GetWindowOfNumber(window) == nullptr) return;
  const GeoRef entity = start ? r.firstGeo : r.lastGeo;
  GeoRef neighbour;
  double length = 0;
  if (!GetChainNeighbour(r, start, &neighbour, &length)) {
    CloseSlotWindow(window);
    return;
  }
  TPt3d at = P3(start ? r.startPt : r.endPt);
  double t = start ? r.startParam : r.endParam;
  if (!fromShape) {
    SetSnapToEnds(false);
    const bool ok = SnapToWrappedGeo(&pt, entity, &at, &t);
    SetSnapToEnds(true);
    if (!ok) return;
  }
  if (!IsWrapActive(OpCS())) t = NearestParamOnGeo(entity, at, OpCS(), false);
  SetMarkerOffsetValue(start, MarkerPointOffset(slot, at, t));
}

void TrackOffsetDialog(int32_t slot, Point mouse) {
  const bool start = slot == kStartEntityMarker || slot == kStartPointMarker;
  if (GetWindowOfNumber(start ? kStartOffsetWindow : kEndOffsetWindow) == nullptr) return;
  UpdateOffsetDialog(slot, mouse, false);
}

// ---- The geometry pick tools' side ------------------------------------------------------------------
bool GeoToolPickAt(Point pt, GeoRef* entity, double* t) {
  SetPickAperture(pt, -1);
  GeoRef found;
  if (PickPointAt(pt, &found, false)) {
    *entity = found;
    *t = 0;
    return true;
  }
  if (!PickChainEntityAt(pt, &found)) return false;
  const bool ends = GetSnapToEnds();
  SetSnapToEnds(false);
  TPt3d at;
  double param = 0;
  Point p = pt;
  const bool ok = SnapToGeo(&p, found, &at, &param);
  SetSnapToEnds(ends);
  if (!ok) return false;
  *entity = found;
  *t = param;
  return true;
}

void InstallGeoToolServices() {
  GeoToolServices s;
  s.isValid = [](GeoToolEntity e) { return IsValidGeo(GeoRef{e.slot, e.type}); };
  s.position = [](GeoToolEntity e, double t, TPt3d* out) {
    const GeoRef ref{e.slot, e.type};
    const int16_t world = ViewWorldCS();
    if (ref.type == kGeoPoint) {
      double v[3];
      if (!GetGeoStartInCS(ref, world, v)) return false;
      *out = TPt3d{v[0], v[1], v[2]};
      return true;
    }
    return EvalGeoPointAt(ref, t, world, *out);
  };
  s.pickAt = [](Point pt, GeoToolEntity* e, double* t) {
    GeoRef ref;
    if (!GeoToolPickAt(pt, &ref, t)) return false;
    *e = GeoToolEntity{ref.slot, ref.type};
    return true;
  };
  SetGeoToolServices(s);
}

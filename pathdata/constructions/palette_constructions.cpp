/*
 * Runs the construction chosen by the palette state and turns typed values, picked entities or
 * spreadsheet input into points and circles. DoConstruction dispatches; the intersection modes
 * gather two references with PickTwo, compute positions with IntersectEntities and hand them to
 * MakeIntersectionPoints. One solution is created at once, while several go to the solution list
 * for the user to choose from. The solvers and the solution list both use the scratch tables, so
 * positions must be copied out before the tables are refilled.
 */
#include "pathdata/constructions/palette_constructions.h"

#include <cmath>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/circle_tangent_three.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "services/alerts.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;
constexpr double kLineTol = 0.00005;

// Both ends are set to the same point at angle 0, so crossings are sought on the whole circle and
// not just on the drawn arc. Centre (10, 5) with radius 3 gives start and end (13, 5).
trCircleGeo FullCircle(const trCircleGeo& c) {
  trCircleGeo f = c;
  f.start = f.end = {c.centre.x + c.radius, c.centre.y, c.centre.z};
  return f;
}

// Adds the block's intersection points, each with the z of `zA` and, when b's z there differs,
// a second with b's.
template <class ZA, class ZB>
void AddWithBothZ(const SolutionBlock& block, int n, ZA zA, ZB zB, std::vector<TPt3d>& out) {
  // The solver's x and y are kept and only z is replaced. A line at z 0 crossing a circle at z 5
  // gives two points, one at each height; equal heights within xAccuracy give one.
  for (int i = 0; i < n; ++i) {
    TPt3d p = SolutionPoint(block, i);
    p.z = zA(p);
    out.push_back(p);
    const double zb = zB(p);
    if (std::fabs(zb - p.z) > xAccuracy) out.push_back({p.x, p.y, zb});
  }
}

// Takes the two inputs from the spreadsheet row, else from the open palette, else from the
// geometry selection. Palette references are returned as picked, without a check of kind or order.
// Both stay kNoGeoRef when the selection lacks a suitable pair, which IntersectEntities then turns
// into no positions.
void PickTwo(int32_t state, GeoRef& a, GeoRef& b) {
  a = b = kNoGeoRef;
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    a = in.ref1;
    b = in.ref2;
    if (state == 5 && a.type == kGeoCircle && b.type == kGeoLine) std::swap(a, b);
    return;
  }
  if (PaletteIsOpen()) {
    a = PaletteGeoRef(5);
    b = PaletteGeoRef(7);
    return;
  }
  CSelectList& sel = GetGeoSelectList();
  std::vector<GeoRef> first, second;
  // The state fixes which kinds are collected: 4 takes two lines, 5 a line and a circle, 6 two
  // circles. When both kinds are equal, one list must supply both entities, hence the separate
  // branch below.
  const int32_t kindA = state == 6 ? kGeoCircle : state >= 36 ? kGeoPoint : kGeoLine;
  const int32_t kindB = state == 4 ? kGeoLine : state >= 36 ? kGeoPoint : kGeoCircle;
  sel.CollectOfKind(kindA, first);
  if (kindA == kindB) {
    if (first.size() >= 2) {
      a = first[0];
      b = first[1];
    }
    return;
  }
  sel.CollectOfKind(kindB, second);
  if (!first.empty() && !second.empty()) {
    a = first[0];
    b = second[0];
  }
}

// An input of the three-element circle as an element: a point, a line with its joined ends, or a
// circle with its centre, radius and direction.
bool InputElement(int16_t panel, int16_t item, CFeature& f, GeoRef& ref) {
  // A point typed in the panel wins over a picked entity, and ref then stays kNoGeoRef because no
  // entity stands behind the position.
  ref = kNoGeoRef;
  TPt3d p;
  if (PalettePanelPoint(panel, p)) {
    f.set_type(kFeatPoint);
    f.set_start(p);
    f.set_end(p);
    return true;
  }
  ref = PaletteGeoRef(item);
  if (!IsValidGeo(ref)) return false;
  if (ref.type == kGeoPoint) {
    if (!EntityStart(ref, p)) return false;
    f.set_type(kFeatPoint);
    f.set_start(p);
    f.set_end(p);
    return true;
  }
  if (ref.type == kGeoLine) {
    trLineGeo l;
    if (!ReadLineGeo(ref, true, l)) return false;
    f.set_type(kFeatLine);
    f.set_start(l.start);
    f.set_end(l.end);
    return true;
  }
  if (ref.type == kGeoCircle) {
    trCircleGeo c;
    if (!ReadCircleGeo(ref, c)) return false;
    f.set_type(kFeatCircle);
    // The circle is passed as a closed element, with start and end at the same point, whatever
    // part of it is drawn.
    const TPt3d s{c.centre.x + c.radius, c.centre.y, c.centre.z};
    f.set_start(s);
    f.set_end(s);
    SetFeatureCentre(f, c.centre);
    f.u.std_feat.feat_type.acircle.radius = c.radius;
    f.u.std_feat.feat_type.acircle.direction = c.direction;
    return true;
  }
  return false;
}

}  // namespace

void IntersectEntities(const GeoRef& a, const GeoRef& b, std::vector<TPt3d>& out) {
  out.clear();
  if (!IsValidGeo(a) || !IsValidGeo(b) || a.type == kGeoPoint || b.type == kGeoPoint) return;
  const int16_t cs = GetCurCS();
  // One curve is enough to send both entities through the spline intersection, so a line or circle
  // is converted too. The hits bring their own z and are not doubled by height.
  if (a.type == kGeoCurve || b.type == kGeoCurve) {
    Geom::Spline sa, sb;
    GetGeoAsSpline(a, cs, false, sa);
    GetGeoAsSpline(b, cs, false, sb);
    std::vector<CurveHit> hits;
    CurveIntersections(sa, sb, hits);
    for (const CurveHit& h : hits) out.push_back(h.pt);
    return;
  }
  SolutionBlock& block = ScratchTables();
  if (a.type == kGeoLine && b.type == kGeoLine) {
    trLineGeo la, lb;
    if (!ReadLineGeo(a, true, la) || !ReadLineGeo(b, true, lb)) return;
    // A true meeting in space is tried first and yields a single point per crossing. Lines that
    // cross only in plan fall through to the flat intersection, which gives a point on each line:
    // heights 0 and 8 at the crossing make two points.
    const int n3 = IntersectLines3d(la, lb, kLineTol, block);
    if (n3 > 0) {
      for (int i = 0; i < n3; ++i) out.push_back(SolutionPoint(block, i));
      return;
    }
    const int n = IntersectLineLine(la, lb, kLineTol, block);
    AddWithBothZ(block, n, [&](const TPt3d& p) { return SegmentZAtPoint(la, p); },
                 [&](const TPt3d& p) { return SegmentZAtPoint(lb, p); }, out);
    return;
  }
  if (a.type == kGeoLine || b.type == kGeoLine) {
    // The line is sorted out from the circle here, so callers may give the two in either order.
    const GeoRef lr = a.type == kGeoLine ? a : b;
    const GeoRef cr = a.type == kGeoLine ? b : a;
    trLineGeo l;
    trCircleGeo c;
    if (!ReadLineGeo(lr, true, l) || !ReadCircleGeo(cr, c)) return;
    const int n = IntersectLineArc(l, FullCircle(c), block);
    AddWithBothZ(block, n, [&](const TPt3d& p) { return SegmentZAtPoint(l, p); },
                 [&](const TPt3d&) { return c.centre.z; }, out);
    return;
  }
  trCircleGeo ca, cb;
  if (!ReadCircleGeo(a, ca) || !ReadCircleGeo(b, cb)) return;
  const int n = IntersectArcArc(FullCircle(ca), FullCircle(cb), block);
  AddWithBothZ(block, n, [&](const TPt3d&) { return ca.centre.z; },
               [&](const TPt3d&) { return cb.centre.z; }, out);
}

GeoRef ConstructPointXYZ() {
  PushGeoUndo(kGeoChangeUndo);
  TPt3d p;
  GeoRef target = kNoGeoRef;
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    p = {in.x, in.y, in.z};
  } else {
    p = {PaletteReal(5), PaletteReal(7), PaletteReal(9)};
    const int16_t cs = GetCurCS();
    // Only coordinates typed in the palette are wrapped; spreadsheet coordinates are used as they
    // come.
    if (IsWrapActive(cs)) WrapPoint(p, cs, nullptr, nullptr);
    target = PaletteGeoRef(11);
  }
  if (target == kNoGeoRef) {
    // The free slot must be read before the creation, which fills it; afterwards the first free
    // slot would be a different one.
    const GeoRef made = MakeGeoRef(GetFirstFreePointSlot(), kGeoPoint);
    if (CreateConstructionPoint(p, 0, DrawUnlessSheetActive()) == 0) return kNoGeoRef;
    return made;
  }
  if (target.type != kGeoPoint || !IsValidGeo(target)) return kNoGeoRef;
  const double pos[3] = {p.x, p.y, p.z};
  MovePointTo(target, pos);
  return target;
}

void MakeIntersectionPoints(int32_t state, const GeoRef& a, const GeoRef& b) {
  std::vector<TPt3d> found;
  IntersectEntities(a, b, found);
  const int n = int(found.size());
  // The count is reported before the empty case returns, so the sheet also learns of a result of
  // 0.
  if (state == 5 || state == 6) ReportSheetCount(n);
  trPoint tmpl{};
  tmpl.kind = state;
  tmpl.ref1 = a;
  tmpl.ref2 = b;
  tmpl.cs = GetCurCS();
  tmpl.reserved28 = -1;
  tmpl.attrSet = -1;
  if (n == 0) {
    if (state == 4) SetSheetResult(kSheetNoIntersection);
    return;
  }
  if (n == 1) {
    PushGeoUndo(kGeoChangeUndo);
    trPoint p = tmpl;
    p.x = found[0].x;
    p.y = found[0].y;
    p.z = found[0].z;
    // An existing point is tried first, and a new one is created only when that fails. The undo
    // step is pushed before either, as both may change the geometry.
    if (!ReuseIntersectionPoint(p)) {
      SetReuseIntersectionPoint(false);
      CreatePoint(GetCurWG(), p, true, state == 4 ? DrawUnlessSheetActive() : true);
    }
    // A single crossing of a line or circle asks the user nothing: the row the sheet is solving
    // goes on from it as it would after a pick.
    if ((state == 5 || state == 6) && GetSheetLinkMode()) AdvanceSheetRow();
    return;
  }
  SolutionBlock& list = ScratchTables();
  // The tables were also the workspace of IntersectEntities. Emptying them is possible because
  // found holds copies of the positions.
  EmptySolutionBlock(list);
  // Positions beyond kSolutionPointRoom are dropped from the list, although the reported count
  // includes them.
  for (int i = 0; i < n && i < kSolutionPointRoom; ++i) {
    const int k = AddSolutionPoint(found[i], state, list);
    trPoint p;
    // AddSolutionPoint receives no references, so each record is read back, given its two source
    // entities and stored again.
    GetSolutionPointRec(list, k, p);
    p.ref1 = a;
    p.ref2 = b;
    PutSolutionPointRec(list, k, p);
  }
  ShowSolutions(list);
}

void ConstructLineLineIntersection() {
  GeoRef a, b;
  PickTwo(4, a, b);
  MakeIntersectionPoints(4, a, b);
}

void ConstructLineCircleIntersection() {
  GeoRef a, b;
  PickTwo(5, a, b);
  // PickTwo orders the pair only for sheet input, so a palette pick of circle then line is turned
  // round here. The point's ref1 is then the line and ref2 the circle.
  if (a.type == kGeoCircle && b.type == kGeoLine) std::swap(a, b);
  MakeIntersectionPoints(5, a, b);
}

void ConstructCircleCircleIntersection() {
  GeoRef a, b;
  PickTwo(6, a, b);
  MakeIntersectionPoints(6, a, b);
}

void ConstructEntityIntersection() {
  GeoRef a, b;
  PickTwo(GetPaletteState(), a, b);
  MakeIntersectionPoints(GetPaletteState(), a, b);
}

void ConstructMidPoint() {
  const GeoRef ref = PaletteGeoRef(5);
  if (!IsValidGeo(ref)) return;
  const int16_t cs = GetCurCS();
  TPt3d mid;
  switch (ref.type) {
    case kGeoPoint: {
      TPt3d a, b;
      // A point has no middle of its own, so a second position is needed from item 7; without it
      // nothing is made.
      if (!EntityStart(ref, a) || !EntityStart(PaletteGeoRef(7), b)) return;
      MidPoint3d(mid, a, b);
      break;
    }
    case kGeoLine: {
      trLineGeo l;
      if (!ReadLineGeo(ref, true, l)) return;
      MidPoint3d(mid, l.start, l.end);
      break;
    }
    case kGeoCircle: {
      // In the circle's own CS, then carried into the current one.
      const int16_t own = GetGeoCS(ref);
      trCircle c;
      if (!GetCircleInCS(ref.slot, own, c)) return;
      trCircleGeo g = CircleRecordGeo(c);
      // An unjoined circle has no end points to measure between. Both ends are put at its top, so
      // the result does not depend on the start and end held in the record.
      if (!c.joined) g.start = g.end = {g.centre.x, g.centre.y + g.radius, g.centre.z};
      mid = ArcMidPoint(g, nullptr);
      TransformPosCS(mid, own, cs, true);
      break;
    }
    case kGeoCurve:
      if (!CurveMidPoint(GetCurWG(), ref.slot, cs, mid)) return;
      break;
    default:
      return;
  }
  // The undo step is pushed only once a mid point exists, so the early returns above leave no
  // empty step behind.
  PushGeoUndo(kGeoChangeUndo);
  CreateConstructionPoint(mid, 39, true);
}

void ConstructCircleThreeEntities() {
  CFeature e[3];
  GeoRef refs[3];
  // Panel and item numbers go in pairs: input 0 uses panel 4 and item 5, input 2 panel 8 and item
  // 9. One input that cannot be read ends the construction.
  static constexpr int16_t kPanels[3] = {4, 6, 8}, kItems[3] = {5, 7, 9};
  for (int i = 0; i < 3; ++i)
    if (!InputElement(kPanels[i], kItems[i], e[i], refs[i])) return;
  SolutionBlock& list = ScratchTables();
  const int n = CircleTangentThree(e[0], e[1], e[2], list);
  ReportAndHideContacts(n);
  if (n <= 0) return;
  StampCircleCandidates(GetPaletteState(), refs[0], refs[1], false, 0);
  if (n >= 2) {
    ShowSolutions(list);
    return;
  }
  TPt3d c;
  double r;
  int32_t dir;
  SolutionCircle(list, 0, c, r, dir);
  // A lone candidate with almost no radius is refused with an alert before any undo step is
  // pushed. With several candidates this test is not reached, because the list is shown first.
  if (r <= 0.00005) {
    OK_Alert(911, 70);
    return;
  }
  PushGeoUndo(kGeoChangeUndo);
  CreateCircleCandidate(0, true);
}

void DoConstruction() {
  const int32_t state = GetPaletteState();
  switch (state) {
    case 0: ConstructPointXYZ(); break;
    case 1: ConstructPointPolar(); break;
    case 2: ConstructCentrePoints(); break;
    case 3: ConstructCursorPoint(); break;
    case 4: ConstructLineLineIntersection(); break;
    case 5: ConstructLineCircleIntersection(); break;
    case 6: ConstructCircleCircleIntersection(); break;
    case 10: ConstructLineAtAngle(PaletteReal(7)); break;
    case 11: ConstructTangentAtAngle(PaletteReal(7)); break;
    case 12: ConstructParallelLine(); break;
    case 13: ConstructPerpendicularLine(PaletteGeoRef(7)); break;
    case 14: ConstructAxisLine(); break;
    case 15: ConstructCursorChain(false); break;
    case 16: ConstructLineTwoPoints(); break;
    case 17: ConstructTangentFromPoint(1); break;
    case 18: ConstructTangentTwoCircles(); break;
    case 20: ConstructCircleCentreRadius(0); break;
    case 21: ConstructCircleCentrePoint(0); break;
    case 22:
    // Both states run the same construction; the palette state is stamped on the candidates and
    // keeps them apart.
    case 23: ConstructCircleThreeEntities(); break;
    case 24: ConstructCircleTwoPoints(PaletteReal(9)); break;
    case 25: ConstructCircleFromPointAndLine(); break;
    case 26: ConstructCircleFromPointAndCircle(); break;
    case 27: ConstructCircleTwoLines(PaletteReal(9)); break;
    case 28: ConstructCircleLineCircle(PaletteReal(9)); break;
    case 29: ConstructCircleTwoCircles(PaletteReal(9)); break;
    case 36:
    case 37:
    case 38: ConstructEntityIntersection(); break;
    case 39: ConstructMidPoint(); break;
    default: break;  // 7 to 9, 19, 30 to 35: nothing to run
  }
  // The selection may be the input of the construction, as in PickTwo, so it can be cleared only
  // after the switch has run.
  GetGeoSelectList().Clear(true);
  // State 0 returns to field 5, the x coordinate, ready for the next typed point; the other states
  // stay on the current field, except while picking.
  if (state == 0) Inputs().SelectFieldText(5);
  else if (state != kPalettePicking) Inputs().SelectFieldText(Inputs().CurrentField());
  switch (state) {
    case 0: case 1: case 2: case 4: case 6: case 36: case 37: case 38: case 39:
      ShowPointEntities();
      break;
    default:
      break;
  }
}

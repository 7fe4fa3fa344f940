/*
 * Makes lines by two routes and keeps the cursor chain between clicks. Lines fixed by their inputs
 * are created at once after an undo record is pushed, while tangents and parallels are solved into
 * the scratch tables, reported, stamped with their parents and finished as candidates. The report
 * comes before the early return, so a result of zero or a failure code is still passed on. The
 * chain is the only state held here from one call to the next; it remembers its first and last
 * point so that each click can extend, close or end it.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;

trLine NewLine(const TPt3d& a, const TPt3d& b, double angle, int32_t kind) {
  trLine l{};
  l.start[0] = a.x; l.start[1] = a.y; l.start[2] = a.z;
  l.end[0] = b.x; l.end[1] = b.y; l.end[2] = b.z;
  // Stored as given, not derived from the ends, so the two may disagree: the vertical axis line
  // has angle 90 while its ends run downwards.
  l.angle = angle;
  l.feed = 1;
  l.kind = kind;
  l.reserved95 = 0;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  return l;
}

TPt3d Start(const trLine& l) { return {l.start[0], l.start[1], l.start[2]}; }
TPt3d End(const trLine& l) { return {l.end[0], l.end[1], l.end[2]}; }

double DirectionOf(const TPt3d& a, const TPt3d& b) { return VecAngleDeg(b - a); }

// Creation with the spreadsheet-link mode off for the call: such lines carry no spreadsheet flag.
int32_t CreateLineUnlinked(trLine& l, bool draw) {
  // The earlier mode is put back, not simply switched on, because the perpendicular line also
  // comes through here from the palette.
  const bool link = GetSheetLinkMode();
  SetSheetLinkMode(false);
  const int32_t slot = CreateLine(GetCurWG(), l, true, draw);
  SetSheetLinkMode(link);
  return slot;
}

int TangentMode() { return GetSheetLinkMode() ? 1 : 0; }

// The cursor chain.
struct Chain {
  // The other members mean something only while this is true. The positions are kept beside the
  // references so that a click can be compared without reading point records.
  bool active = false;
  GeoRef first = kNoGeoRef;
  TPt3d firstPos;
  GeoRef last = kNoGeoRef;
  TPt3d lastPos;
} gChain;

GeoRef NewChainPoint(const TPt3d& p) {
  return MakeGeoRef(CreateConstructionPoint(p, 15, true), kGeoPoint);
}

// A chain line from the last point to `to`, joined at both ends.
GeoRef ChainLine(const GeoRef& from, const TPt3d& a, const GeoRef& to, const TPt3d& b) {
  trLine l = NewLine(a, b, DirectionOf(a, b), 15);
  l.feed = PaletteReal(12) != 0 ? 0 : 1;
  const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
  // A line that could not be created has slot 0 and must not reach the joins.
  if (line.slot == 0) return kNoGeoRef;
  // Joined at its start to the last point, then at its end to the new one.
  JoinEntityToPoint(from, line, false);
  JoinEntityToPoint(to, line, false);
  return line;
}

}  // namespace

bool CursorChainActive() { return gChain.active; }

GeoRef ConstructLineAtAngle(double a) {
  GeoRef ref;
  TPt3d p;
  if (GetSheetLinkMode()) {
    ref = GetSheetInput().ref1;
    if (!EntityStart(ref, p)) return kNoGeoRef;
  } else if (!ReadPointInput(4, 5, ref, p)) {
    return kNoGeoRef;
  }
  PushGeoUndo(kGeoChangeUndo);
  trLine l = NewLine(p, PointOnCircleAt(p, a, 5), a, 10);
  l.cref[2] = ref;
  // This slot carries the angle's value, not an entity, and must not be followed as a reference.
  l.cref[3] = GeoRefHoldingDouble(a);
  const int32_t slot = CreateLine(GetCurWG(), l, true, DrawUnlessSheetActive());
  if (slot == 0) return kNoGeoRef;
  trLine stored;
  if (GetLineRecord(slot, false, stored)) {
    // The fit to the stock may hand the ends back the other way round.
    const double d = std::fabs(NormAngle360(DirectionOf(Start(stored), End(stored)) - a + 180) - 180);
    // Adding 180 before the wrap and taking it off after gives the smallest turn between the two
    // directions. For a = 30 and a stored direction of 210 the result is 180, so the ends are
    // swapped; 359.99999 against 0 gives 0.00001 and is left alone.
    if (d > 0.00005) {
      for (int k = 0; k < 3; ++k) std::swap(stored.start[k], stored.end[k]);
      PutLineRecord(slot, false, stored);
    }
  }
  return MakeGeoRef(slot, kGeoLine);
}

void ConstructTangentAtAngle(double a) {
  const GeoRef ref = GetSheetLinkMode() ? GetSheetInput().ref1 : PaletteGeoRef(5);
  trCircleGeo c;
  if (!ReadCircleGeo(ref, c)) return;
  const int n = TangentLinesAtAngle(c, a, TangentMode(), ScratchTables());
  ReportAndHideContacts(n);
  if (n <= 0) return;
  StampLineCandidatesValue(11, ref, a);
  FinishCandidates(kCandLine, n, false);
}

void ConstructParallelLine() {
  GeoRef ref;
  double d;
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    ref = in.ref1;
    d = in.value;
  } else {
    ref = PaletteGeoRef(5);
    d = PaletteReal(7);
  }
  trLineGeo src;
  // Read with useJoins false, unlike the line of a perpendicular.
  if (!ReadLineGeo(ref, false, src)) return;
  SolutionBlock& list = ScratchTables();
  const int n = OffsetLinesOfSegment(src, d, list);
  ReportAndHideContacts(n);
  if (n <= 0) return;
  for (int i = 0; i < list.lineCount; ++i) {
    trLine l;
    GetSolutionLineRec(list, i, l);
    // Heights are copied from the source, so a sloping line gets parallels with the same slope:
    // ends at z 0 and 10 give each candidate z 0 and 10.
    l.start[2] = src.start.z;
    l.end[2] = src.end.z;
    PutSolutionLineRec(list, i, l);
  }
  StampLineCandidatesValue(12, ref, d);
  // A single parallel from the palette leaves nothing to pick, so the palette goes back to
  // resting, after the candidate has been finished.
  if (n == 1 && !GetSheetLinkMode()) {
    FinishCandidates(kCandLine, n, false);
    ResetPaletteState();
    return;
  }
  FinishCandidates(kCandLine, n, false);
}

GeoRef ConstructPerpendicularLine(const GeoRef& lineRef) {
  GeoRef pointRef;
  TPt3d p;
  GeoRef line = lineRef;
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    pointRef = in.ref1;
    // A line passed by the caller wins over the sheet's second reference.
    if (line == kNoGeoRef) line = in.ref2;
    if (!EntityStart(pointRef, p)) return kNoGeoRef;
  } else if (!ReadPointInput(4, 5, pointRef, p)) {
    return kNoGeoRef;
  }
  trLineGeo seg;
  if (!ReadLineGeo(line, true, seg)) return kNoGeoRef;
  PushGeoUndo(kGeoChangeUndo);
  SolutionBlock& list = ScratchTables();
  TPt3d second = p;
  const int n = PerpendicularThroughPoint(seg, second, list);
  ReportSheetCount(n);
  if (n < 1) return kNoGeoRef;
  // The first solution is taken directly, with no candidate step. The line runs from the given
  // point to it.
  const TPt3d first = SolutionPoint(list, 0);
  trLine l = NewLine(second, first, DirectionOf(second, first), 13);
  l.cref[2] = pointRef;
  l.cref[3] = line;
  const int32_t slot = CreateLineUnlinked(l, true);
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}

GeoRef ConstructAxisLine() {
  PushGeoUndo(kGeoChangeUndo);
  double c, z;
  bool vertical;
  const bool link = GetSheetLinkMode();
  if (link) {
    const SheetInput in = GetSheetInput();
    c = in.value;
    z = in.z;
    vertical = in.flag != 0;
  } else {
    c = PaletteReal(7);
    z = PaletteReal(11);
    vertical = PaletteReal(22) != 0;
  }
  // The stock box of the current CS's work piece; without one nothing can be spanned.
  const StockFitHooks& hooks = GetStockFitHooks();
  CBox3d box;
  // The order of the tests matters: the hook may be absent and must be checked before it is
  // called, and the box is looked at only after the hook has filled it.
  if (!hooks.stockBoxOfCS || !hooks.stockBoxOfCS(GetCurCS(), &box) || box.IsEmpty()) return kNoGeoRef;
  // The vertical line is laid from maximum to minimum y although its stored angle is 90.
  trLine l = vertical ? NewLine({c, box.max.y, z}, {c, box.min.y, z}, 90, 14)
                      : NewLine({box.min.x, c, z}, {box.max.x, c, z}, 0, 14);
  l.cref[3] = GeoRefHoldingDouble(c);
  int32_t slot;
  if (!link) {
    slot = CreateLine(GetCurWG(), l, true, true);
  } else {
    l.start[2] = l.end[2] = GetSheetZ();
    const double d = DirectionOf(Start(l), End(l));
    if (std::fabs(std::fabs(NormAngle360(l.angle - d + 180) - 180) - 180) <= 0.00005) {
      for (int k = 0; k < 3; ++k) std::swap(l.start[k], l.end[k]);
    }
    slot = CreateLineUnlinked(l, DrawUnlessSheetActive());
  }
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}

void ConstructCursorChain(bool restart) {
  // Each click gets its own undo record, so a chain is undone click by click; a restart creates
  // nothing and pushes none.
  if (!restart) PushGeoUndo(kGeoChangeUndo);
  const TPt3d p{PaletteReal(19), PaletteReal(20), PaletteReal(9)};
  // A second click on the last point ends the chain and leaves it open. This comes before the
  // closing test, so clicking the starting point twice ends the chain too.
  if (restart || (gChain.active && SamePoint3d(gChain.lastPos, p))) {
    gChain.active = false;
    return;
  }
  if (!gChain.active) {
    const GeoRef pt = NewChainPoint(p);
    if (pt.slot == 0) return;
    // The first click makes a point and no line. First and last are then the same reference, which
    // is how the next click knows it draws the first line.
    gChain = {true, pt, p, pt, p};
    return;
  }
  // Clicks at A, B, C and A again make three points and three lines: the last click adds only the
  // line from C to A and reuses A's point. That line goes into ref2 of C and ref1 of A.
  if (SamePoint3d(gChain.firstPos, p)) {
    if (gChain.last != gChain.first) {
      const GeoRef line = ChainLine(gChain.last, gChain.lastPos, gChain.first, gChain.firstPos);
      if (line.slot > 0) {
        trPoint lp, fp;
        GetPointRecord(gChain.last.slot, false, lp);
        lp.ref2 = line;
        PutPointRecord(gChain.last.slot, false, lp);
        GetPointRecord(gChain.first.slot, false, fp);
        fp.ref1 = line;
        PutPointRecord(gChain.first.slot, false, fp);
        // The records were written directly, so the workgroup's point list is marked as changed
        // here.
        MarkWGListChanged(GetCurWG(), kGeoPoint);
      }
    }
    gChain.active = false;
    return;
  }
  const GeoRef pt = NewChainPoint(p);
  if (pt.slot == 0) return;
  const GeoRef line = ChainLine(gChain.last, gChain.lastPos, pt, p);
  if (line.slot > 0) {
    if (gChain.last == gChain.first) {
      SetPointRefs(gChain.last, line);
    } else {
      // The last point already refers to the line that arrived at it, so only ref2 is written, for
      // the line that leaves; the record is read first to keep the rest.
      trPoint lp;
      GetPointRecord(gChain.last.slot, false, lp);
      lp.ref2 = line;
      PutPointRecord(gChain.last.slot, false, lp);
      MarkWGListChanged(GetCurWG(), kGeoPoint);
    }
    SetPointRefs(pt, line);
  }
  // Moved on only after the line has been made from the old last point.
  gChain.last = pt;
  gChain.lastPos = p;
}

GeoRef ConstructLineTwoPoints() {
  GeoRef r1, r2;
  TPt3d p1, p2;
  if (!ReadTwoPointInputs(r1, p1, r2, p2)) return kNoGeoRef;
  PushGeoUndo(kGeoChangeUndo);
  trLine l = NewLine(p1, p2, DirectionOf(p1, p2), 16);
  // A typed position leaves its reference as none, so the line then records no parent for that
  // end.
  l.cref[2] = r1;
  l.cref[3] = r2;
  const int32_t slot = CreateLine(GetCurWG(), l, true, DrawUnlessSheetActive());
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}

void ConstructTangentFromPoint(int order) {
  GeoRef first, second;
  ReadTwoRefs(first, second);
  // Order 1 means the point was entered first, any other value the circle. The solver gets the
  // pair in input order, and the stamp uses that order too.
  const GeoRef pointRef = order == 1 ? first : second;
  const GeoRef circleRef = order == 1 ? second : first;
  TPt3d p;
  trCircleGeo circle;
  if (pointRef.type != kGeoPoint || !EntityStart(pointRef, p) || !ReadCircleGeo(circleRef, circle))
    return;
  // The point as a circle of radius 0: a copy of the circle record centred there.
  trCircleGeo zero = circle;
  zero.centre = p;
  zero.radius = 0;
  const trCircleGeo& a = order == 1 ? zero : circle;
  const trCircleGeo& b = order == 1 ? circle : zero;
  const int n = TangentLinesCircleCircle(a, b, TangentMode(), ScratchTables());
  ReportAndHideContacts(n);
  if (n == 0) SetSheetResult(kSheetNoTangentLine);
  if (n <= 0) return;
  StampLineCandidates(17, first, second);
  FinishCandidates(kCandLine, n, false);
}

void ConstructTangentTwoCircles() {
  GeoRef r1, r2;
  ReadTwoRefs(r1, r2);
  trCircleGeo c1, c2;
  if (!ReadCircleGeo(r1, c1) || !ReadCircleGeo(r2, c2)) return;
  const int n = TangentLinesCircleCircle(c1, c2, TangentMode(), ScratchTables());
  ReportAndHideContacts(n);
  if (n <= 0) return;
  StampLineCandidates(18, r1, r2);
  FinishCandidates(kCandLine, n, false);
}

/*
 * Makes circles by two routes. A known centre with a radius or a rim point is written to the
 * workgroup at once, after an undo record is pushed. The tangent modes read their two references,
 * convert them to geometry in the current CS, let a solver fill the shared scratch tables with
 * circles of radius R, report the count and then stamp and finish the candidates. That order
 * matters because the later steps work on what the solver left in the tables. Spreadsheet-link
 * mode changes where inputs come from, which side and turn the solver is asked for, and sometimes
 * takes the first solution without a choice.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/constructions/tangent_constructions.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"

namespace {

// Used by the two constructions that create circles at once; the tangent constructions push no
// undo record themselves.
constexpr int32_t kGeoChangeUndo = 10;

// A whole circle built directly: start and end at centre + (radius, 0).
trCircle NewCircle(const TPt3d& c, double r, int32_t direction, int32_t kind) {
  // With centre (10, 5) and radius 3, start and end are both (13, 5). Every reference starts as
  // none, so a caller fills in only the parents it knows.
  trCircle rec{};
  rec.start[0] = rec.end[0] = c.x + r;
  rec.start[1] = rec.end[1] = c.y;
  rec.start[2] = rec.end[2] = c.z;
  rec.radius = r;
  rec.centre[0] = c.x;
  rec.centre[1] = c.y;
  rec.centre[2] = c.z;
  rec.dir = uint32_t(direction);
  rec.kind = kind;
  for (GeoRef& g : rec.cref) g = kNoGeoRef;
  return rec;
}

// In spreadsheet-link mode a negative radius asks for the other side.
int SideMode(double& R) {
  // R is changed in place, so this has to run before the solver is called. A sheet radius of -5
  // becomes 5 with mode 2, 5 stays 5 with mode 1, and the palette gets mode 0 with R as typed.
  if (!GetSheetLinkMode()) return 0;
  if (R < 0) {
    R = -R;
    return 2;
  }
  return 1;
}

// The turn a spreadsheet row asks of a tangent circle; the palette asks none.
int32_t SheetTurn(int32_t direction) { return GetSheetLinkMode() ? direction : 0; }

// Palette item 9, because items 5 and 7 hold the two references in the modes that use this.
double RadiusInput() { return GetSheetLinkMode() ? GetSheetInput().value : PaletteReal(9); }

void Finish(int32_t kind, int n, const GeoRef& r4, const GeoRef& r5, bool setZ, double z,
            bool drawCircle) {
  // Zero solutions and negative failure codes stop here. The modes with a line (25, 27, 28) pass a
  // height to stamp; the others pass setZ false.
  if (n <= 0) return;
  StampCircleCandidates(kind, r4, r5, setZ, z);
  FinishCandidates(kCandCircle, n, drawCircle);
}

}  // namespace

GeoRef ConstructCircleCentreRadius(int32_t direction) {
  const bool link = GetSheetLinkMode();
  const double r = link ? GetSheetInput().value : PaletteReal(7);
  if (!link && r < xAccuracy) return kNoGeoRef;
  // Centres are gathered before anything is created, so an invalid entity returns without an undo
  // record and one record covers the whole batch.
  std::vector<std::pair<GeoRef, TPt3d>> centres;
  TPt3d p;
  if (link) {
    const GeoRef ref = GetSheetInput().ref1;
    if (!EntityStart(ref, p)) return kNoGeoRef;
    centres.push_back({ref, p});
  } else if (PalettePanelPoint(4, p)) {
    centres.push_back({kNoGeoRef, p});
  } else if (GetGeoSelectList().CountOfKind(kGeoPoint) > 1) {
    // Two or more selected points give a circle each; a single selected point does not count, and
    // palette item 5 is read instead.
    std::vector<GeoRef> pts;
    GetGeoSelectList().CollectOfKind(kGeoPoint, pts);
    for (const GeoRef& ref : pts)
      if (EntityStart(ref, p)) centres.push_back({ref, p});
  } else {
    const GeoRef ref = PaletteGeoRef(5);
    if (!EntityStart(ref, p)) return kNoGeoRef;
    centres.push_back({ref, p});
  }
  if (centres.empty()) return kNoGeoRef;
  // Read before the loop, since creation uses up free slots. With several centres the caller gets
  // one reference, not one per circle.
  const GeoRef made = MakeGeoRef(GetFirstFreeCircleSlot(), kGeoCircle);
  PushGeoUndo(kGeoChangeUndo);
  for (const auto& [ref, c] : centres) {
    trCircle rec = NewCircle(c, r, direction, 20);
    // Slot 2 is filled only for a point entity, slot 3 with whatever gave the centre, which is
    // none for a typed position.
    if (ref.type == kGeoPoint) rec.cref[2] = ref;
    rec.cref[3] = ref;
    CreateCircle(GetCurWG(), rec, DrawUnlessSheetActive());
  }
  return made;
}

void ConstructCircleCentrePoint(int32_t direction) {
  GeoRef rc, rp;
  TPt3d c, p;
  if (!ReadPointInput(4, 5, rc, c) || !ReadPointInput(6, 7, rp, p)) return;
  PushGeoUndo(kGeoChangeUndo);
  // The radius is measured in x and y only and the circle lies at the centre's z: centre (0, 0, 0)
  // and point (3, 4, 9) give radius 5 at z 0.
  trCircle rec = NewCircle(c, std::hypot(p.x - c.x, p.y - c.y), direction, 21);
  rec.cref[3] = rc;
  rec.cref[4] = rp;
  CreateCircle(GetCurWG(), rec, true);
}

void ConstructCircleTwoPoints(double R) {
  GeoRef r1, r2;
  TPt3d p1, p2;
  if (!ReadTwoPointInputs(r1, p1, r2, p2)) return;
  SolutionBlock& list = ScratchTables();
  // A circle tangent to one of radius 0 passes through its centre, so the tangency solver also
  // serves for circles through two points.
  int n = TangentCirclesCircleCircle(ZeroCircle(p1), ZeroCircle(p2), R, 0,
                                     GetSheetLinkMode() ? 1 : 0, list);
  // Points 2R apart: the two candidates are one circle.
  if (n > 0 && std::fabs(2 * R - std::hypot(p2.x - p1.x, p2.y - p1.y)) <= 0.00005) {
    // Points (0, 0) and (10, 0) with R 5 differ from 2R by 0, so one circle stays. The table's
    // count and n must drop together, before the report and Finish use them.
    list.circleCount = 1;
    n = 1;
  }
  ReportAndHideContacts(n);
  Finish(24, n, r1, r2, false, 0, true);
}

GeoRef ConstructCircleFromPointAndLine(int32_t direction) {
  GeoRef rp, rl;
  ReadTwoRefs(rp, rl);
  const double R = RadiusInput();
  TPt3d p;
  trLineGeo line;
  if (rp.type != kGeoPoint || !EntityStart(rp, p) || !ReadLineGeo(rl, true, line)) return kNoGeoRef;
  // The point stands for the circle this construction makes.
  const GeoRef made = MakeGeoRef(GetFirstFreeCircleSlot(), kGeoCircle);
  const int n = TangentCirclesLineCircle(line, ZeroCircle(p), R, SheetTurn(direction), GetSheetLinkMode() ? 1 : 0,
                                         ScratchTables());
  ReportAndHideContacts(n);
  // Set after the report so that this code is the last result the sheet gets; a negative n keeps
  // what was reported.
  if (n == 0) SetSheetResult(kSheetNoPointLineCircle);
  Finish(25, n, made, rl, true, p.z, false);
  return made;
}

void ConstructCircleFromPointAndCircle(int32_t direction) {
  GeoRef rp, rc;
  ReadTwoRefs(rp, rc);
  const double R = RadiusInput();
  TPt3d p;
  trCircleGeo circle;
  if (rp.type != kGeoPoint || !EntityStart(rp, p) || !ReadCircleGeo(rc, circle)) return;
  // Copying the circle keeps its direction, where ZeroCircle would set it to 0.
  trCircleGeo zero = circle;
  zero.centre = p;
  zero.radius = 0;
  const int n = TangentCirclesCircleCircle(zero, circle, R, SheetTurn(direction), GetSheetLinkMode() ? 1 : 0,
                                           ScratchTables());
  ReportAndHideContacts(n);
  Finish(26, n, rp, rc, false, 0, false);
}

void ConstructCircleTwoLines(double R) {
  GeoRef r1, r2;
  ReadTwoRefs(r1, r2);
  trLineGeo l1, l2;
  if (!ReadLineGeo(r1, true, l1) || !ReadLineGeo(r2, true, l2)) return;
  SolutionBlock& list = ScratchTables();
  int n;
  if (!GetSheetLinkMode()) {
    n = TangentCirclesLineLine(l1, l2, R, 0, 0, list);
  } else {
    const SheetInput in = GetSheetInput();
    // The sheet tries a fillet first; when one is found it is accepted at once, and the stamping
    // and candidate steps below are skipped.
    if (FilletLines(in.ref1, in.ref2, R, 0, list)) {
      ReportSheetCount(1);
      AcceptFirstSolution(kCandCircle);
      return;
    }
    const bool d1 = IsGeoSheetDriven(r1), d2 = IsGeoSheetDriven(r2);
    if (d1 != d2) {
      // The driven line's direction is not known: both are tried.
      n = TangentCirclesLineLine(l1, l2, R, 0, 1, list);
      trLineGeo f1 = l1, f2 = l2;
      std::swap(d1 ? f1.start : f2.start, d1 ? f1.end : f2.end);
      // A separate block, so that the second solve does not overwrite the candidates of the first.
      SolutionBlock second;
      const int n2 = TangentCirclesLineLine(f1, f2, R, 0, 1, second);
      // A failure code from the first solve is kept and the second set is then dropped. Otherwise
      // n is read back from the merged table, which is what Finish works on.
      if (n >= 0 && n2 > 0) {
        AddToSolutions(kCandCircle, second, std::max(n, 0) + n2);
        n = list.circleCount;
      }
    } else {
      // Here both lines are sheet driven or neither is, so testing d1 covers the pair.
      n = TangentCirclesLineLine(l1, l2, R, 0, d1 ? 1 : 0, list);
    }
  }
  ReportAndHideContacts(n);
  if (n == 0) SetSheetResult(kSheetNoTangentCircle);
  Finish(27, n, r1, r2, true, l1.start.z, false);
}

void ConstructCircleLineCircle(double R, int32_t direction) {
  GeoRef rl, rc;
  ReadTwoRefs(rl, rc);
  const int mode = SideMode(R);
  trLineGeo line;
  trCircleGeo circle;
  if (!ReadLineGeo(rl, true, line) || !ReadCircleGeo(rc, circle)) return;
  const int n = TangentCirclesLineCircle(line, circle, R, SheetTurn(direction), mode, ScratchTables());
  ReportAndHideContacts(n);
  if (n == 0) SetSheetResult(kSheetNoTangentCircle);
  Finish(28, n, rl, rc, true, line.start.z, false);
}

void ConstructCircleTwoCircles(double R, int32_t direction) {
  GeoRef r1, r2;
  ReadTwoRefs(r1, r2);
  const int mode = SideMode(R);
  trCircleGeo c1, c2;
  if (!ReadCircleGeo(r1, c1) || !ReadCircleGeo(r2, c2)) return;
  const int n = TangentCirclesCircleCircle(c1, c2, R, SheetTurn(direction), mode, ScratchTables());
  ReportAndHideContacts(n);
  if (n == 0) SetSheetResult(kSheetNoTangentCircle);
  Finish(29, n, r1, r2, false, 0, false);
}

void SheetCircleLineCircle(double R, int32_t direction) {
  const SheetInput in = GetSheetInput();
  const int mode = SideMode(R);
  trLineGeo line;
  trCircleGeo circle;
  if (!ReadLineGeo(in.ref1, true, line) || !ReadCircleGeo(in.ref2, circle)) return;
  // The sheet asks for the arc that leaves the circle and runs into the line, and reverses what
  // this makes: the candidate is the one that runs back along the line into the circle.
  std::swap(line.start, line.end);
  // Line, circle and turn are all reversed together; leaving one as it was would ask for a
  // different tangent arc. A requested direction of 1 is solved with turn 0.
  circle.direction = ArcCounterClockwise(circle) ? 0 : 1;
  const int32_t turn = ArcCounterClockwise(direction) ? 0 : 1;
  const int n = TangentCirclesLineCircle(line, circle, R, SheetTurn(turn), mode, ScratchTables());
  ReportAndHideContacts(n);
  if (n == 0) SetSheetResult(kSheetNoTangentCircle);
  if (n <= 0) return;
  // Stamped with the current palette state instead of a fixed mode number, as this construction
  // has no mode of its own.
  StampCircleCandidates(GetPaletteState(), in.ref1, in.ref2, false, 0);
  AcceptFirstSolution(kCandCircle);
}

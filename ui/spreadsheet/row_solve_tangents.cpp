#include "ui/spreadsheet/row_solve_tangents.h"

#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "pathdata/constructions/palette_constructions.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_pick.h"
#include "ui/spreadsheet/row_solve.h"
#include "ui/spreadsheet/row_solver_geometry.h"
#include "ui/spreadsheet/row_solver_state.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cmath>
#include <vector>

namespace {

int16_t Head(int32_t type) { return int16_t(GetRecentHead(type)); }
GeoRef P0() { return RecentPoint(Head(kGeoPoint)); }
GeoRef P1() { return RecentPoint(int16_t(Head(kGeoPoint) - 1)); }
GeoRef L0() { return RecentLine(Head(kGeoLine)); }
GeoRef L1() { return RecentLine(int16_t(Head(kGeoLine) - 1)); }
GeoRef C0() { return RecentCircle(Head(kGeoCircle)); }
GeoRef C1() { return RecentCircle(int16_t(Head(kGeoCircle) - 1)); }
GeoRef C2() { return RecentCircle(int16_t(Head(kGeoCircle) - 2)); }
bool Draw() { return DrawUnlessSheetActive(); }

bool IsArcType(int32_t t) { return t == eSprCWArc || t == eSprCCWArc; }

void Join(const GeoRef& a, const GeoRef& b, const GeoRef& p) {
  if (IsValidGeo(a) && IsValidGeo(b) && IsValidGeo(p)) JoinEntitiesAtPoint(a, b, p, Draw());
}

void Refs(const GeoRef& a, const GeoRef& b) {
  SpreadSolveInput& in = SpreadInput();
  in.ref1 = a;
  in.ref2 = b;
  in.z = GetSpreadZ();
}

// A reserved ring slot names the tool's result only once the tool made it.
bool Made(const GeoRef& reserved) { return GetSolveStatus() == 0 && IsValidGeo(reserved); }

bool EndsByLength(int16_t code) { return code == 26 || code == 27 || (code >= 41 && code <= 43); }

// Where the arc touches the entity: the foot of its centre on a line; on a circle the point of the
// line of centres that lies on both.
bool ContactPoint(const trCircle& arc, const GeoRef& other, TPt3d& out) {
  const TPt3d c{arc.centre[0], arc.centre[1], 0};
  if (other.type == kGeoLine) {
    out = FootOnLine(other, c);
    return true;
  }
  trCircle o;
  if (other.type != kGeoCircle || !GetCircleRecord(other.slot, false, o)) return false;
  const double dx = c.x - o.centre[0], dy = c.y - o.centre[1], d = std::hypot(dx, dy);
  if (d < kSolverTol) return false;
  for (const double sign : {1.0, -1.0}) {
    out = {o.centre[0] + sign * dx * o.radius / d, o.centre[1] + sign * dy * o.radius / d, 0};
    if (std::fabs(std::hypot(out.x - c.x, out.y - c.y) - arc.radius) < kSolverTol) return true;
  }
  return false;
}

// The tangent-arc tools only name a new arc on its contact points, so that the ends of what it
// touches stay where they are: the sheet joins the arc there, first to the entity it leaves (its
// start), then to the one it reaches. The tool's own contact points that are left unjoined go.
void JoinNewArc(const GeoRef& arc, const GeoRef& from, const GeoRef& to) {
  trCircle a;
  if (arc.type != kGeoCircle || !IsValidGeo(arc) || !GetCircleRecord(arc.slot, false, a)) return;
  std::vector<GeoRef> named;
  const int32_t n = GetPointCount(false);
  for (int32_t slot = 1; slot <= n; ++slot) {
    const GeoRef p = MakeGeoRef(slot, kGeoPoint);
    if (IsValidGeo(p) && !GeoIsConnected(p) && (GetGeoConnect(p, 1) == arc || GetGeoConnect(p, 2) == arc))
      named.push_back(p);
  }
  for (const GeoRef& other : {from, to}) {
    TPt3d at;
    if (!IsValidGeo(other) || !ContactPoint(a, other, at)) continue;
    trPoint rec{};
    InitPointRec(rec, 0, 0, kNoGeoRef, kNoGeoRef);
    rec.x = at.x;
    rec.y = at.y;
    rec.z = GetSpreadZ();
    const GeoRef p = MakeGeoRef(CreatePoint(GetCurWG(), rec, false, Draw()), kGeoPoint);
    if (other == from) Join(other, arc, p);
    else Join(arc, other, p);
  }
  for (const GeoRef& p : named)
    if (!GeoIsConnected(p)) DeleteConstructionAid(p);
}

// The tangent-line tools leave the line without its contact points: the sheet makes the point where
// the line touches each circle and joins the two there, the first circle's contact at the line's
// start.
void JoinNewLine(const GeoRef& line, const GeoRef& first, const GeoRef& second) {
  if (line.type != kGeoLine || !IsValidGeo(line)) return;
  for (const GeoRef& circle : {first, second}) {
    trCircle c;
    if (circle.type != kGeoCircle || !IsValidGeo(circle) || !GetCircleRecord(circle.slot, false, c)) continue;
    const TPt3d at = FootOnLine(line, {c.centre[0], c.centre[1], 0});
    if (std::fabs(std::hypot(at.x - c.centre[0], at.y - c.centre[1]) - c.radius) > kSolverTol) continue;
    trPoint rec{};
    InitPointRec(rec, 0, 0, kNoGeoRef, kNoGeoRef);
    rec.x = at.x;
    rec.y = at.y;
    rec.z = GetSpreadZ();
    const GeoRef p = MakeGeoRef(CreatePoint(GetCurWG(), rec, false, Draw()), kGeoPoint);
    if (circle == first) Join(circle, line, p);
    else Join(line, circle, p);
  }
}

// A tool with several results returns before the user picks one, so the joins of the tangent
// element it makes wait for the pick: the step notes them before the tool, and they are made by
// whichever comes first with the element in its slot, the step itself when the tool made it at
// once or the continuation after the pick.
struct AwaitedJoin {
  bool active = false;
  GeoRef made = kNoGeoRef;  // the slot the tool's result takes
  GeoRef from = kNoGeoRef, to = kNoGeoRef;
  GeoRef startPoint = kNoGeoRef;   // a point the result starts at
  GeoRef startEntity = kNoGeoRef;  // what ends there (none: the point alone)
  bool dropAid = false;
  bool reverse = false;
  int16_t labelRow = -1;  // the row the element is given to once it exists
} gAwaited;

void StartAtPoint(const GeoRef& start, const GeoRef& c) {
  if (!IsValidGeo(start) || GetGeoConnect(c, 1) != kNoGeoRef) return;
  JoinEntityToPoint(start, c, Draw());
  if (GetGeoConnect(start, 1) == kNoGeoRef) SetGeoConnect(start, c, 1);
  else if (GetGeoConnect(start, 2) == kNoGeoRef) SetGeoConnect(start, c, 2);
}

void MakeAwaitedJoins(const AwaitedJoin& w) {
  if (IsValidGeo(w.startPoint)) {
    if (w.startEntity == kNoGeoRef) StartAtPoint(w.startPoint, w.made);
    else Join(w.startEntity, w.made, w.startPoint);
  }
  if (w.made.type == kGeoCircle) JoinNewArc(w.made, w.from, w.to);
  else JoinNewLine(w.made, w.from, w.to);
  if (w.dropAid) DropArcAid(w.made);
  if (w.reverse) ReverseCircle(w.made, true);
  if (w.labelRow >= 0) SetSpreadRowEntity(w.made, w.labelRow);
}

void Await(const GeoRef& made, const GeoRef& from, const GeoRef& to, bool dropAid = false, bool reverse = false,
           const GeoRef& startPoint = kNoGeoRef, const GeoRef& startEntity = kNoGeoRef) {
  gAwaited = {true, made, from, to, startPoint, startEntity, dropAid, reverse, -1};
}

// After the tool: true when the result was made (joined by now); a result left to the pick keeps
// its joins waiting.
bool Settle(const GeoRef& made) {
  if (!gAwaited.active || gAwaited.made != made) return Made(made);
  if (Made(made)) {
    const AwaitedJoin w = gAwaited;
    gAwaited.active = false;
    MakeAwaitedJoins(w);
    return true;
  }
  if (GetPaletteState() != kPalettePicking) gAwaited.active = false;
  return false;
}

}  // namespace

void AwaitTangentJoin(const GeoRef& made, const GeoRef& from, const GeoRef& to, bool dropAid) {
  Await(made, from, to, dropAid);
}

bool SettleTangentJoin(const GeoRef& made) { return Settle(made); }

void JoinPickedTangent() {
  if (!gAwaited.active || !IsValidGeo(gAwaited.made)) return;
  const AwaitedJoin w = gAwaited;
  gAwaited.active = false;
  MakeAwaitedJoins(w);
}

void ForgetAwaitedJoin() { gAwaited.active = false; }

void LabelWhenMade(const GeoRef& made, int16_t row) {
  if (row < 0) return;
  if (gAwaited.active && gAwaited.made == made) gAwaited.labelRow = row;
  else if (IsValidGeo(made)) SetSpreadRowEntity(made, row);
}

int16_t SolveSide(int16_t row) {
  const int16_t side = GetSpreadRowSectMode(PrevSolidRow(row));
  return side == eUNDEFINED ? int16_t(eTANGENT) : side;
}

double PrevRowRadius(int16_t row) { return GetSpreadCellValue(PrevSolidRow(row), kAng_Rad); }

int32_t PrevRowTurn(int16_t row) { return GetSpreadRowType(PrevSolidRow(row)) == eSprCCWArc ? 1 : 0; }

void StepLineCircleSect(int16_t row, int16_t code) {
  const GeoRef line = L0(), circle = C0();
  Refs(line, circle);
  int16_t side = eUNDEFINED;
  if (IsSpreadSheetActive() || code == 9 || code == 10) side = GetSpreadRowSectMode(PrevSolidRow(row));
  if (side != eUNDEFINED && side != eNEEDPOSTTARGET) {
    // The routine only names the two entities on the point: the line ends and the arc starts there.
    Join(line, circle, SectLineCircle(line, circle, side));
  } else {
    ConstructLineCircleIntersection();
  }
}

void StepCircleCircleSect(int16_t row) {
  const GeoRef a = C1(), b = C0();
  Refs(a, b);
  ReserveRecent(kGeoPoint);
  int16_t side = SolveSide(row);
  if (IsSpreadSheetActive() && side != eNEEDPOSTTARGET) {
    Join(a, b, SectCircleCircle(a, b, side));
  } else {
    ConstructCircleCircleIntersection();
  }
}

void StepTangentLineAtAngle(int16_t row) {
  const GeoRef circle = C0();
  Refs(circle, kNoGeoRef);
  ReserveRecent(kGeoLine);
  const GeoRef line = L0();
  ReserveRecent(kGeoPoint);
  const double angle = NormAngle360(GetSpreadCellValue(row, kAng_Rad));
  SpreadInput().value2 = angle;
  Await(line, circle, kNoGeoRef);
  ConstructTangentAtAngle(angle);
  Settle(line);
}

void StepTangentLineTwoCircles() {
  const GeoRef a = C1(), b = C0();
  Refs(a, b);
  ReserveRecent(kGeoLine);
  const GeoRef line = L0();
  Await(line, a, b);
  ConstructTangentTwoCircles();
  Settle(line);
}

void StepTangentLinePointCircle(bool order) {
  ReserveRecent(kGeoLine);
  const GeoRef point = P0(), circle = C0();
  // The tool takes its first input as the start of the line: the point for a line towards the
  // circle, the circle for one leaving it.
  if (order) Refs(point, circle);
  else Refs(circle, point);
  const GeoRef line = L0();
  if (order) Await(line, kNoGeoRef, circle);
  else Await(line, circle, kNoGeoRef);
  ConstructTangentFromPoint(order ? 1 : 0);
  DeleteConstructionAid(point);
  Settle(line);
}

void StepTangentLineToArc(int16_t row) {
  ReserveRecent(kGeoLine);
  const int16_t code = GetSolveCellCode();
  const bool before = code == 25 || code == 26 || code == 27 || (code >= 41 && code <= 43) || code == 51 ||
                      (code >= 57 && code <= 59);
  const GeoRef start = before ? P1() : P0();
  const GeoRef line = L0();
  const GeoRef circle = C0();
  Refs(start, circle);
  Await(line, kNoGeoRef, circle);
  ConstructTangentFromPoint(1);
  if (!Settle(line)) return;
  if (GetSpreadRowState(row) != ePtLnNoD_RS) return;
  const int32_t t = GetSpreadRowType(PrevSolidRow(PrevSolidRow(row)));
  if (t == eSprLine) Join(L1(), line, start);
  else if (IsArcType(t)) Join(C1(), line, start);
  SwapRecentLineEnds();
}

void StepCloseTangentLine(int16_t row) {
  ReserveRecent(kGeoLine);
  const GeoRef line = L0(), point = P0(), circle = C0();
  Refs(point, circle);
  Await(line, kNoGeoRef, circle);
  ConstructTangentFromPoint(1);
  if (!Settle(line)) return;
  const int32_t t = GetSpreadRowType(PrevSolidRow(row));
  if (t == eSprLine) Join(L1(), line, point);
  else if (IsArcType(t)) Join(C0(), line, point);
  SwapRecentLineEnds();
}

void StepCloseTwoCircles(int16_t row) {
  // The rows before are taken in shape order, so that row 0 of a closed shape reaches back over
  // the closing row.
  const int16_t b = PrevShapeRow(row);
  const GeoRef first = GetSpreadRowEntity(PrevShapeRow(b));
  const GeoRef own = GetSpreadRowEntity(row);
  GeoRef out;
  ShiftEntityEnd(own, out, true);
  Refs(first, own);
  ReserveRecent(kGeoLine);
  const GeoRef line = L0();
  Await(line, first, own);
  ConstructTangentTwoCircles();
  // Made at once, or left to the user's pick: the row takes the line once it exists.
  if (Settle(line) || GetPaletteState() == kPalettePicking) LabelWhenMade(line, b);
}

void StepTangentArcTwoCircles(int16_t row) {
  const GeoRef a = C1(), b = C0();
  Refs(a, b);
  const double r = PrevRowRadius(row);
  SpreadInput().value = r;
  ReserveRecent(kGeoCircle);
  const GeoRef c = C0();
  Await(c, a, b, true);
  ConstructCircleTwoCircles(r, PrevRowTurn(row));
  Settle(c);
}

void StepTangentArcLineCircleReversed(int16_t row) {
  const GeoRef line = L0(), circle = C1();
  Refs(line, circle);
  const double r = PrevRowRadius(row);
  SpreadInput().value = r;
  ReserveRecent(kGeoCircle);
  const GeoRef c = C0();
  Await(c, line, circle, true, true);
  SheetCircleLineCircle(r, PrevRowTurn(row));
  if (!Settle(c)) PopRecentCircle();
}

void StepTangentArcLineCircle(int16_t row) {
  const GeoRef circle = C0(), line = L0();
  Refs(line, circle);
  const double r = PrevRowRadius(row);
  SpreadInput().value = r;
  const GeoRef c = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCircle), kGeoCircle);
  Await(c, line, circle);
  ConstructCircleLineCircle(r, PrevRowTurn(row));
  if (!Settle(c)) return;
  PushRecentCircle(c);
  PushRecentCircle(circle);
  const GeoRef s = GetGeoConnect(c, 1);
  PushRecentPoint(PointRefOnCircle(circle, s) ? s : GetGeoConnect(c, 2));
  ArcEndIfLength(row);
  DropArcAid(c);
}

void StepTangentArcTwoLines(int16_t row) {
  const double r = PrevRowRadius(row);
  if (r <= kSolverTol) {
    LatchSolveStatus(kSheetNoArcTwoLines);
    return;
  }
  const GeoRef a = L1(), b = L0();
  Refs(a, b);
  SpreadInput().value = r;
  ReserveRecent(kGeoCircle);
  const GeoRef c = C0();
  Await(c, a, b, true);
  ConstructCircleTwoLines(r);
  Settle(c);
}

void StepTangentArcThroughPoint(int16_t row) {
  const GeoRef circle = C0();
  Refs(P0(), circle);
  SpreadInput().value = PrevRowRadius(row);
  const GeoRef point = EndsByLength(GetSolveCellCode()) ? P1() : P0();
  ReserveRecent(kGeoCircle);
  ReserveRecent(kGeoPoint);
  const int32_t t = GetSpreadRowType(PrevSolidRow(PrevSolidRow(row)));
  const GeoRef before = t == eSprLine ? L0() : IsArcType(t) ? C2() : kNoGeoRef;
  const GeoRef c = C0();
  // The arc starts at the point, where the entity before it ends (a start point alone when the
  // shape begins there).
  Await(c, kNoGeoRef, circle, false, false, point, IsValidGeo(before) ? before : kNoGeoRef);
  ConstructCircleFromPointAndCircle(PrevRowTurn(row));
  Settle(c);
  if (EndsByLength(GetSolveCellCode())) ArcEndFromLength(C0(), P0(), row);
  PushRecentCircle(circle);
}

void StepTangentArcPointLine(int16_t row) {
  ReserveRecent(kGeoPoint);
  const GeoRef line = L0(), start = P1();
  Refs(start, line);
  SpreadInput().value = PrevRowRadius(row);
  ReserveRecent(kGeoCircle);
  const GeoRef c = C0();
  // The arc starts at the point it passes through and ends where it touches the line.
  Await(c, kNoGeoRef, line, true, false, start);
  ConstructCircleFromPointAndLine(PrevRowTurn(row));
  Settle(c);
}

void StepPickArcEnd(int16_t row, bool repush) {
  if (repush) PushRecentCircle(C1());
  const GeoRef line = L0(), s = GetGeoConnect(line, 1);
  PushRecentPoint(PointRefOnCircle(C0(), s) ? s : GetGeoConnect(line, 2));
  ArcEndIfLength(row);
}

void StepLinkTangentArc(int16_t row) {
  (void)row;
  const GeoRef l1 = L1(), l0 = L0(), c0 = C0(), p1 = P1(), p0 = P0();
  if (!IsValidGeo(l1) || !IsValidGeo(l0) || !IsValidGeo(c0) || !IsValidGeo(p1) || !IsValidGeo(p0)) return;
  SetGeoConnect(p1, l1, 1);
  SetGeoConnect(p1, c0, 2);
  SetGeoConnected(p1, true);
  SetGeoConnect(l1, p1, 2);
  SetGeoConnect(c0, p1, 1);
  SetGeoConnect(c0, p0, 2);
  SetGeoConnected(c0, true);
  SetGeoConnect(p0, c0, 1);
  SetGeoConnect(p0, l0, 2);
  SetGeoConnected(p0, true);
  SetGeoConnect(l0, p0, 1);
  const int16_t current = GetSpreadCurrentRow();
  for (const auto& [above, side] : {std::pair<int16_t, int16_t>{3, eLEFT}, {2, eTANGENT}}) {
    const int16_t r = int16_t(current - above);
    if (r < 0) continue;
    SetSpreadRowSectMode(r, side);
    SetRowEntitySectMode(r, uint8_t(side));
  }
}

int16_t JoinRowEntities(const GeoRef& entityA, const GeoRef& entityB, int16_t row) {
  int16_t closing = 0;
  if (row == 0) FindSpreadClosingRow(&closing);
  if (row == 0 && closing > 0) {
    const GeoRef e0 = GetSpreadRowEntity(0);
    const int16_t q = PrevSolidRow(0);
    const bool arc0 = IsArcType(GetSpreadRowType(0));
    switch (GetSpreadRowState(closing)) {
      case eLCFl_RS:
        if (arc0) {
          PushRecentCircle(e0);
          StepTangentArcLineCircle(0);
          if (HasSolveStatus()) return GetSolveStatus();
          SetSpreadRowEntity(C1(), q);
        } else {
          PushRecentLine(e0);
          StepTangentArcTwoLines(0);
          if (!HasSolveStatus()) SetSpreadRowEntity(C0(), q);
        }
        return GetSolveStatus();
      case eLCFlLA_RS:
        PushRecentCircle(e0);
        StepTangentLineAtAngle(q);
        if (HasSolveStatus()) return GetSolveStatus();
        StepTangentArcTwoLines(q);
        if (!HasSolveStatus()) {
          SwapRecentLineEnds();
          SetSpreadRowEntity(C0(), PrevSolidRow(q));
        }
        SetSpreadRowEntity(L0(), q);
        return GetSolveStatus();
      case eCLNoD_RS:
        StepCloseTwoCircles(0);
        return GetSolveStatus();
      case eCCFl_RS:
        if (arc0) {
          PushRecentCircle(e0);
          StepTangentArcTwoCircles(0);
        } else {
          PushRecentLine(e0);
          PushRecentCircle(GetSpreadRowEntity(q));
          StepTangentArcLineCircleReversed(0);
        }
        if (!HasSolveStatus()) SetSpreadRowEntity(C0(), q);
        return GetSolveStatus();
      case eCCFlLA_RS:
        PushRecentCircle(e0);
        SetPickStage(int16_t(GetPickStage() + 1));
        SetPaletteState(kPaletteResting);
        StepTangentLineAtAngle(q);
        if (HasSolveStatus()) return GetSolveStatus();
        SwapRecentLineEnds();
        StepTangentArcLineCircleReversed(q);
        if (!HasSolveStatus()) SetSpreadRowEntity(C0(), PrevSolidRow(q));
        SetSpreadRowEntity(L0(), q);
        return GetSolveStatus();
      default: break;
    }
  }
  if (!IsValidGeo(entityA) || !IsValidGeo(entityB)) return GetSolveStatus();
  Refs(entityA, entityB);
  int16_t side = IsCornerRow(row) ? int16_t(eUNDEFINED) : GetSpreadRowSectMode(PrevShapeRow(row));
  if (side == eUNDEFINED) side = eTANGENT;
  const bool direct = IsSpreadSheetActive() && side != eNEEDPOSTTARGET;
  const int32_t ta = entityA.type, tb = entityB.type;
  if (ta == kGeoLine && tb == kGeoLine) {
    ConstructLineLineIntersection();
  } else if (ta == kGeoLine && tb == kGeoCircle) {
    if (direct) Join(entityA, entityB, SectLineCircle(entityA, entityB, side));
    else ConstructLineCircleIntersection();
  } else if (ta == kGeoCircle && tb == kGeoLine) {
    if (direct) Join(entityA, entityB, SectCircleLine(entityA, entityB, side));
    else ConstructLineCircleIntersection();
  } else if (ta == kGeoCircle && tb == kGeoCircle) {
    if (direct) Join(entityA, entityB, SectCircleCircle(entityA, entityB, side));
    else ConstructCircleCircleIntersection();
  }
  return GetSolveStatus();
}

void JoinTangentArc(const GeoRef& arc, const GeoRef& from, const GeoRef& to) { JoinNewArc(arc, from, to); }

int32_t DropArcAid(const GeoRef& ref) {
  if (ref.type != kGeoCircle) return -1;
  if (IsValidGeo(ref) && GetEntityBornStatus(ref) == eCAD) {
    const GeoRef aid = GetCircleCentreRef(ref);
    if (IsValidGeo(aid)) {
      DeleteConstructionAid(aid);
      SetCircleCentreRef(ref, kNoGeoRef);
    }
  }
  return ref.type;
}

void UpdateRowSectMode(int16_t row) {
  const int16_t side = GetSpreadRowSectMode(row);
  if (side != eLEFT && side != eRIGHT) return;
  int16_t next = NextShapeRow(row);
  if (next >= 0 && IsCornerRow(next)) next = NextShapeRow(next);
  if (next < 0) return;
  const GeoRef arc = GetSpreadRowEntity(row);
  const GeoRef neighbour = GetSpreadRowEntity(next);
  if (arc.type != kGeoCircle || !IsValidGeo(arc) || !IsValidGeo(neighbour)) return;
  TPt3d start, end;
  if (!GetArcEndPoints(arc, start, end, true)) return;
  int16_t afterNext = NextShapeRow(next);
  const GeoRef after = afterNext >= 0 ? GetSpreadRowEntity(afterNext) : kNoGeoRef;
  const int16_t mode = SectModeWithNeighbour(arc, neighbour, after, start, end);
  SetSpreadRowSectMode(row, mode);
  SetRowEntitySectMode(row, uint8_t(mode));
}

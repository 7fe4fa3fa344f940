/*
 * Turns clearance requests into stored approach and retract values for lathe operations. A request
 * only sets flags; the next reader runs the calculation, which walks the timeline once per flow
 * and pairs each operation with the one before it. For each link the stock left at that moment is
 * prepared, a rapid route is built around it, and the route's box, shifted by the tool's bounds,
 * gives the levels and points. Results collect in a ClearanceMap and reach the records only after
 * the last flow. The prepared stock is shared state outside the functions: it must be set before a
 * route is asked for and is cleared with OpCSScope.
 */
#include "toolpaths/lathe/auto_clearances.h"

#include <algorithm>
#include <memory>

#include "document/lathe_clearance_settings.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/lathe_stock_at_op.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {

// Half the step by which PointOutsideClearance moves off the stock (1e-4), so a box pulled in by
// this amount still differs from that point.
constexpr double kBoxShrink = 5e-5;

// Process-wide state of the calculation: pending is a request not yet served, full asks for each
// flow to be redone from its start, and running makes nested requests and reads return without
// starting a second run.
struct RunFlags {
  bool pending = false;
  bool full = false;
  bool running = false;
} gFlags;

AutoClearanceHooks gHooks;

// Also serves as the range check: get and set of ClearanceMap call it just for the exception it
// throws on a bad kind.
OpInfoField<double> ClearanceField(int32_t kind) {
  switch (kind) {
    case 0: return OpInfoCommon::kClearance0;
    case 1: return OpInfoCommon::kClearance1;
    case 2: return OpInfoCommon::kClearance2;
    case 3: return OpInfoCommon::kClearance3;
    case 4: return OpInfoCommon::kClearance4;
    case 5: return OpInfoCommon::kClearance5;
    default: throw BadOpClearanceType();
  }
}

// The lathe-plane coordinate of a machining side's axis: X (1) for the turning sides 0 to 2,
// Z (0) for the facing sides 3 and 4. Points hold Z in x and X in y.
int SideAxis(int32_t side) { return side == 3 || side == 4 ? 0 : 1; }
double Coord(const TPt3d& p, int axis) { return axis == 0 ? p.x : p.y; }
void SetCoord(TPt3d& p, int axis, double v) { (axis == 0 ? p.x : p.y) = v; }

// The cut direction the operation's tool runs with.
bool CutDir(int16_t op) { return op > 0 && IsOpToolCutDirMatch(op); }

// The tool's outline around its control point in the lathe plane: what a route of control
// points must be widened by.
struct ToolExtent {
  // In control-point coordinates, so a bound of 3 in Z means the tool reaches 3 beyond the
  // programmed point.
  CBox3d box;
  // Minus the upper (or lower) bound along axis 0 (Z) or 1 (X).
  double neg(int axis, bool upper) const {
    // The sign is turned because callers subtract the result: with an upper bound of 3 this gives
    // -3, and subtracting it moves a box edge by +3.
    const TPt3d& c = upper ? box.max : box.min;
    return -Coord(c, axis);
  }
};

// The extent starts as the single point at the origin, so with no tool or an empty outline the
// route's box stays as it is.
ToolExtent ExtentOf(int16_t tool, bool flag) {
  ToolExtent e;
  e.box = CBox3d::FromPoint({});
  if (tool > 0) {
    const CBox3d& b = GetLatheToolBoundaryRgn(tool, flag).bbox();
    if (!b.IsEmpty()) e.box = b;
  }
  return e;
}

// top and bottom of a route's box widened by the tool's reach.
void SubtractToolExtent(CBox3d& box, const ToolExtent& e, bool flag) {
  // With flag set, X takes the opposite bound with the opposite sign, which is what an outline
  // mirrored about X = 0 would give. Z is the same for both directions.
  const double s = flag ? -1.0 : 1.0;
  box.max.x -= e.neg(0, true);
  box.min.x -= e.neg(0, false);
  box.max.y -= s * e.neg(1, flag);
  box.min.y -= s * e.neg(1, !flag);
}

double Distance() { return GetLatheClearanceSettings().distance; }

// Makes the work piece's turning CS the operation CS while the values are computed.
class OpCSScope {
 public:
  // Must be built before PrepareStock and outlive the routes that use the stock. When the work
  // piece has no such CS (0), the current one stays in force.
  explicit OpCSScope(int32_t wp) : saved_(GetCurOpCS()) {
    const int16_t cs = WPStdCS(wp, kStdZX);
    if (cs != 0) SetCurOpCS(uint16_t(cs));
  }
  // Besides restoring the CS, this drops the prepared stock, so nothing computed for one link can
  // leak into the next.
  ~OpCSScope() {
    SetCurOpCS(saved_);
    ClearLatheStockToolRgn();
    ClearRemainingStock();
  }
  OpCSScope(const OpCSScope&) = delete;
  OpCSScope& operator=(const OpCSScope&) = delete;

 private:
  uint16_t saved_;
};

// False when the path cannot be opened or has no such point; callers then leave the operation's
// values as they were.
bool OpPathPoint(int16_t op, bool last, TPt3d& p) {
  CPath path;
  if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return false;
  int32_t index = 0;
  const bool ok = last ? path.last_point(&p, &index) : path.first_point(&p, &index);
  path.close();
  return ok;
}

// The stock of op's work piece after `after`, prepared as the clearance stock of tool/flag.
bool PrepareStock(int32_t wp, int16_t after, bool atStart, int16_t tool, bool flag) {
  // On failure no new clearance stock is set, so callers must stop instead of routing around
  // whatever was prepared earlier.
  CPathRgn stock(1, 0);
  if (!GetLatheStockAtOp(wp, after, atStart, stock)) return false;
  SetLatheStockToolRgnEx(tool, flag, 1, stock, Distance());
  return true;
}

}  // namespace

// Needs the stock prepared by PrepareStock. A route between the machining side and this far point
// has to get past the stock, which is how its box comes to hold usable levels.
int32_t PointOutsideClearance(int16_t tool, bool flag, int32_t side, TPt3d& out) {
  const CBox3d b = GetRemainingStock(tool, flag, Distance()).bbox();
  const double midZ = (b.max.x + b.min.x) / 2, midX = (b.max.y + b.min.y) / 2;
  const double t = 2 * 5e-5;
  // Example: for side 0 and a stock box with X from 0 to 20 and Z from -50 to 0, the point is Z
  // -25, X -0.0001 and the returned side is 1. Side 2 and unknown sides are treated like side 1.
  switch (side) {
    case 0: out = {midZ, b.min.y - t, 0}; return 1;
    case 1:
    case 2: out = {midZ, b.max.y + t, 0}; return 0;
    case 3: out = {b.min.x - t, midX, 0}; return 4;
    case 4: out = {b.max.x + t, midX, 0}; return 3;
    default: out = {midZ, b.max.y + t, 0}; return 0;
  }
}

// ---- Stored values ----

double StoredOpClearance(int16_t op, int32_t kind) {
  // Looked up before the status test, so a bad kind throws even for an operation that does not
  // exist.
  const OpInfoField<double> f = ClearanceField(kind);
  trOpInfo info;
  if (GetOpStatus(op) == 0 || !GetOpInfo(&info, op)) return 0;
  return info.get(f);
}

// The fallback reads the record directly and not through the public readers, so a lookup during a
// run cannot start another calculation.
double ClearanceMap::get(int16_t op, int32_t kind) const {
  ClearanceField(kind);
  auto it = values_.find({op, kind});
  return it != values_.end() ? it->second : StoredOpClearance(op, kind);
}

void ClearanceMap::set(int16_t op, int32_t kind, double value) {
  ClearanceField(kind);
  values_[{op, kind}] = value;
}

bool ClearanceMap::has(int16_t op, int32_t kind) const { return values_.count({op, kind}) != 0; }

// Called once at the end of a run; until then, readers of the records still see the old values.
void ClearanceMap::WriteToOps() const {
  for (const auto& [key, v] : values_) SetOpClearance(key.first, key.second, v);
}

// ---- The route computation and its steps ----

void RouteClearances(int32_t a, int32_t b, const TPt3d& from, const TPt3d& to, bool flag, int16_t tool,
                     int16_t opA, int16_t opB, ClearanceMap& map) {
  // One route serves up to two operations: its start belongs to opA, its end to opB, and 0 for
  // either skips that half. Each early return leaves the map untouched.
  CPath route;
  if (!route.open(2, -1)) return;
  bool wentAround = false;
  if (!TryRapidFacets(route, from, to, a, b, false, 3, tool, flag, Distance(), &wentAround)) return;
  const ToolExtent ext = ExtentOf(tool, flag);
  CBox3d box;
  // A route without moves has no box of its own; the target point stands in, so the tool extent
  // still has something to shift.
  if (route.has_no_moves(false) || !route.bbox_2d(box)) box = CBox3d::FromPoint(to);
  SubtractToolExtent(box, ext, flag);

  // A route with one operation that did not have to go around may cover only part of the stock's
  // outline. If it also runs level or towards plus along the axis that is not the side's own, the
  // box of the whole remaining stock is used. For side 0 that axis is Z: from Z -30 to Z 2
  // qualifies, from Z 2 to Z -30 does not.
  if (!wentAround && !(opA > 0 && opB > 0) && a != b) {
    CBox3d clear = GetRemainingStock(tool, flag, Distance()).bbox();
    SubtractToolExtent(clear, ext, flag);
    clear.max.x -= kBoxShrink;
    clear.max.y -= kBoxShrink;
    clear.min.x += kBoxShrink;
    clear.min.y += kBoxShrink;
    const int otherA = 1 - SideAxis(a), otherB = 1 - SideAxis(b);
    if (opA > 0 && Coord(to, otherA) >= Coord(from, otherA))
      box = clear;
    else if (opB > 0 && Coord(from, otherB) >= Coord(to, otherB))
      box = clear;
  }

  if (opA > 0) {
    const int axis = SideAxis(a);
    // Sides 0 and 3 are left towards plus and take the box's maximum, the others its minimum. With
    // side 0 and a box up to X 22 the level is 22; the retract point takes the maxima for each
    // side.
    map.set(opA, kRetractClearance, Coord(a == 0 || a == 3 ? box.max : box.min, axis));
    map.set(opA, kRetractZ, box.max.x);
    map.set(opA, kRetractX, box.max.y);
  }
  if (opB > 0) {
    map.set(opB, kApproachZ, box.max.x);
    map.set(opB, kApproachX, box.max.y);
    CFeature last;
    bool lastIsFeed = false;
    TPt3d p = to;
    // Finds the last real move, skipping other elements. If it is a feed, the approach level
    // belongs where that feed starts, since the rapid ends there; otherwise it is the target
    // itself.
    for (int32_t i = route.count() - 1; i >= 0; --i) {
      if (!route.get(i, last) || !IsMoveElemKind(last.type)) continue;
      lastIsFeed = last.type != kFeatRapid;
      if (lastIsFeed) p = last.start();
      break;
    }
    const double s = flag ? -1.0 : 1.0;
    switch (b) {
      case 0: {
        // The level never lies below the target: a feed from X 12 down to X 10 gives 12, one from
        // X 8 up to X 10 gives 10. The tool's bound is added afterwards.
        if (lastIsFeed && to.y > p.y) p.y = to.y;
        const double v = p.y - s * ext.neg(1, flag);
        map.set(opB, kApproachClearance, v);
        // Keeps the approach point from lying below the level: with a box maximum of 11 and a
        // level of 12, the point's X becomes 12.
        if (v > map.get(opB, kApproachX)) map.set(opB, kApproachX, v);
        break;
      }
      case 1:
      case 2:
        map.set(opB, kApproachClearance, box.min.y);
        break;
      case 3: {
        // Same rule as for side 0, along Z: the larger of feed start and target counts, and the
        // approach point's Z is raised to the level if needed.
        if (lastIsFeed && to.x > p.x) p.x = to.x;
        const double v = p.x - ext.neg(0, false);
        map.set(opB, kApproachClearance, v);
        if (v > map.get(opB, kApproachZ)) map.set(opB, kApproachZ, v);
        break;
      }
      case 4: {
        // Mirrored case of side 3: the smaller Z counts, and the tool's upper Z bound is added.
        // The approach point is left as the box gave it.
        if (lastIsFeed && p.x > to.x) p.x = to.x;
        map.set(opB, kApproachClearance, p.x - ext.neg(0, true));
        break;
      }
      default:
        break;
    }
  }
}

namespace {

bool LinkModesDiffer(int16_t a, int16_t b) {
  return LinkNeedsFullMove(a, b, true) != LinkNeedsFullMove(a, b, false);
}

// Routes from p's last point to the far side of the stock that p leaves behind, measured with p's
// own tool. Only p's retract kinds are written.
void RetractClearances(int16_t p, int16_t n, const MachRot& state, ClearanceMap& map) {
  const int32_t wp = GetOpWorkpiece(p);
  const int16_t tool = int16_t(GetOpTool(p));
  const bool flag = CutDir(p);
  OpCSScope scope(state.workpiece > 0 ? state.workpiece : wp);
  if (!PrepareStock(wp, p, false, tool, flag)) return;
  const int32_t side = GetOpIDOD(p);
  TPt3d from, to;
  if (!OpPathPoint(p, true, from)) return;
  const int32_t b = PointOutsideClearance(tool, flag, side, to);
  RouteClearances(side, b, from, to, flag, state.tool, p, 0, map);

  TPt3d first;
  if (n > 0 && !LinkNeedsFullMove(p, n, false) && LinkModesDiffer(p, n) && OpPathPoint(n, false, first)) {
    ClearanceMap scratch;
    RouteClearances(side, side, from, first, flag, state.tool, p, 0, scratch);
    const bool larger = side == 0 || side == 3;
    const int32_t point = side == 3 || side == 4 ? kRetractZ : kRetractX;
    for (int32_t kind : {int32_t(kRetractClearance), point}) {
      const double a = scratch.get(p, kind), m = map.get(p, kind);
      map.set(p, kind, larger ? std::max(a, m) : std::min(a, m));
    }
  }
}

// p may be 0 for the first operation of a flow; then only d's own sync point counts.
bool HasSyncBetween(int16_t p, int16_t d) {
  return (p > 0 && GetOpSync(p, 10) != 0) || GetOpSync(d, 9) != 0;
}

// Kind 0 of d computed again on the stock at d's start, when a sync point lies between.
void SyncedApproachLevel(int16_t d, int32_t a, int32_t b, const TPt3d& from, const TPt3d& to, const MachRot& state,
                         int16_t opA, ClearanceMap& map) {
  // The stock prepared for the end of the previous operation must go first, as d may start on
  // stock that another flow has cut meanwhile. The caller's OpCSScope is still in force.
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  const bool flag = CutDir(d);
  if (!PrepareStock(GetOpWorkpiece(d), d, true, int16_t(GetOpTool(d)), flag)) return;
  // RouteClearances writes several kinds for both operations, so it works on a copy and just the
  // approach level is taken over; the points and opA's retract keep their first values.
  ClearanceMap copy = map;
  RouteClearances(a, b, from, to, flag, state.tool, opA, d, copy);
  map.set(d, kApproachClearance, copy.get(d, kApproachClearance));
}

// The reverse of RetractClearances: the route starts at the far side and ends at d's first point,
// around the stock as p left it but prepared for d's tool. PrepareStock has to come before
// PointOutsideClearance, which reads its result.
void ApproachClearances(int16_t p, int16_t d, const MachRot& state, ClearanceMap& map) {
  const int32_t wp = GetOpWorkpiece(d);
  const int16_t tool = int16_t(GetOpTool(d));
  const bool flag = CutDir(d);
  OpCSScope scope(state.workpiece > 0 ? state.workpiece : wp);
  if (!PrepareStock(wp, p, false, tool, flag)) return;
  TPt3d to, from;
  if (!OpPathPoint(d, false, to)) return;
  const int32_t side = GetOpIDOD(d);
  const int32_t l = PointOutsideClearance(tool, flag, side, from);
  RouteClearances(l, side, from, to, flag, state.tool, 0, d, map);
  if (HasSyncBetween(p, d)) SyncedApproachLevel(d, l, side, from, to, state, 0, map);
}

// Used when the same tool goes straight from p to d: a single route gives p's retract and d's
// approach, so both values fit the same motion.
void DirectLinkClearances(int16_t p, int16_t d, const MachRot& sp, const MachRot& sd, ClearanceMap& map) {
  const int32_t wpP = GetOpWorkpiece(p);
  const bool flag = CutDir(d);
  OpCSScope scope(sp.workpiece > 0 ? sp.workpiece : wpP);
  if (!PrepareStock(wpP, p, false, int16_t(GetOpTool(d)), flag)) return;
  TPt3d from, to;
  if (!OpPathPoint(p, true, from) || !OpPathPoint(d, false, to)) return;
  const int32_t a = GetOpIDOD(p), b = GetOpIDOD(d);
  RouteClearances(a, b, from, to, flag, sp.tool, p, d, map);
  if (HasSyncBetween(p, d)) SyncedApproachLevel(d, a, b, from, to, sd, p, map);
}

// For operations without automatic clearances. The points come from the work piece's offset,
// shifted by the translation of its transfer matrix; an operation that both starts and ends off
// the part gets nothing.
void DefaultOpClearances(int16_t d, ClearanceMap& map) {
  if (OpStartsOffPart(d) && OpEndsOffPart(d)) return;
  const int32_t w = GetOpWorkpiece(d);
  int32_t start = w;
  trMatrix m;
  GetWPTransferMatrix(w, d, true, true, start, m);
  const ClearPair offset = WPClearanceOffset(w);
  const double x0 = offset.x + m.m[0][3];
  const double z0 = offset.z + m.m[2][3];
  map.set(d, kApproachX, x0);
  map.set(d, kRetractX, x0);
  map.set(d, kApproachZ, z0);
  map.set(d, kRetractZ, z0);
  if (GetOpMachineType(d) != 1 || GetOpTool(d) <= 0 || !OpHasToolpath(d)) return;
  const int32_t side = GetOpIDOD(d);
  // An approach or retract level of 0 was never set: on the outside it is the spindle axis, on
  // the face the part's zero, both inside the stock; the work piece's clearance stands in.
  const double unsetLevel = side == 0 ? x0 : side == 3 ? z0 : 0.0;
  if (unsetLevel > 0)
    for (int32_t kind : {int32_t(kApproachClearance), int32_t(kRetractClearance)})
      if (map.get(d, kind) == 0) map.set(d, kind, unsetLevel);
  if (side == 0) {
    // The point must not lie below the level: with x0 = 25 and an approach level of 30 the
    // approach X becomes 30, with a level of 20 it stays 25.
    map.set(d, kApproachX, std::max(x0, map.get(d, kApproachClearance)));
    map.set(d, kRetractX, std::max(x0, map.get(d, kRetractClearance)));
  } else if (side == 3) {
    map.set(d, kApproachZ, std::max(z0, map.get(d, kApproachClearance)));
    map.set(d, kRetractZ, std::max(z0, map.get(d, kRetractClearance)));
  }
}

// True as soon as one work piece with initial stock has an outline index but no stored path for
// it. A negative index does not count.
bool NeedsFullClearanceRecalc() {
  for (int32_t w = 1; w <= GetWPCount(); ++w) {
    if (!WPExists(w) || !WPHasInitialStock(w)) continue;
    const int32_t index = WPStockOutlineIndex(w);
    if (index >= 0 && !StoredPathExists(5, int16_t(index))) return true;
  }
  return false;
}

// Tool and work piece are filled in from the operation when the stepper leaves them 0, since the
// route computation takes both from this state.
std::unique_ptr<MachRot> OpStateOf(int16_t op) {
  auto r = std::make_unique<MachRot>();
  StepSvc::GetOpMachRot(OpInstID{op, 1}, *r);
  if (r->tool == 0) r->tool = int16_t(GetOpTool(op));
  if (r->workpiece == 0) r->workpiece = GetOpWorkpiece(op);
  return r;
}

// The state carries over only while tool and work piece stay the same and neither path has IJK
// vectors; otherwise it has to be fetched anew.
bool CanReuseMachRot(int16_t prev, int16_t d) {
  return prev > 0 && GetOpTool(prev) == GetOpTool(d) && GetOpWorkpiece(prev) == GetOpWorkpiece(d) &&
         OpUsesAutoClearance(prev) && !OpPathHasIJK(prev) && !OpPathHasIJK(d);
}

// Walks one flow's operations in timeline order. prev is the operation before, cur the machine
// state at the current one, null after an operation without automatic clearances.
void RunFlow(int32_t flow, bool full, const std::vector<LatheOpEvent>& events, ClearanceMap& map,
             std::map<int16_t, int16_t>& order) {
  int16_t prev = 0;
  std::unique_ptr<MachRot> cur;
  // Once set it stays set for the rest of the flow, because each operation's stock depends on
  // those before it.
  bool fullF = full;
  for (size_t k = 0; k < events.size(); ++k) {
    const LatheOpEvent& ev = events[k];
    if (ev.start == 0 || GetOpFlow(ev.op) != flow) continue;
    const int16_t d = ev.op;
    std::unique_ptr<MachRot> atPrevEnd;
    // Has to be taken before cur is replaced below: the retract of prev needs the state at its
    // end, not the one at d's start.
    if (cur) atPrevEnd = prev > 0 && OpPathHasIJK(prev) ? OpStateOf(prev) : std::make_unique<MachRot>(*cur);
    const bool autoD = OpUsesAutoClearance(d);
    const bool autoP = prev > 0 && OpUsesAutoClearance(prev);
    if (!autoD)
      cur.reset();
    else if (!cur || !CanReuseMachRot(prev, d))
      cur = OpStateOf(d);

    if (!autoD) {
      // prev still needs its own retract, even though d gets default values.
      if (fullF && autoP && atPrevEnd) RetractClearances(prev, d, *atPrevEnd, map);
      DefaultOpClearances(d, map);
    } else {
      // k counts the events of all flows, so a change in another flow can shift it as well. If d's
      // reference is 4 and its event is now number 6, d and the operations after it in this flow
      // are recomputed.
      if (!fullF && GetLOpClearanceRef(d) != int16_t(k)) fullF = true;
      if (fullF) {
        // A full move is split into two independent routes, prev's retract and d's approach. When
        // prev has no automatic clearances its retract is left alone.
        if (LinkNeedsFullMove(prev, d, false) || !autoP) {
          if (autoP && atPrevEnd) RetractClearances(prev, d, *atPrevEnd, map);
          ApproachClearances(prev, d, *cur, map);
        } else {
          DirectLinkClearances(prev, d, atPrevEnd ? *atPrevEnd : *cur, *cur, map);
        }
        order[d] = int16_t(k);
      }
    }
    prev = d;
  }
  // No operation follows the last one, so its retract is computed here, after the loop.
  if (fullF && prev > 0 && OpUsesAutoClearance(prev) && cur) RetractClearances(prev, 0, *cur, map);
}

// Resets the flag on each way out, including an exception; a flag left set would block later
// requests and runs.
class RunningScope {
 public:
  RunningScope() { gFlags.running = true; }
  ~RunningScope() { gFlags.running = false; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

// ---- Requests and the run ----

bool LinkNeedsFullMove(int16_t a, int16_t b, bool /*strict*/) {
  if (a <= 0 || b <= 0) return true;
  if (GetOpTool(a) != GetOpTool(b)) return true;
  return OpEndsOffPart(a) || OpStartsOffPart(b);
}

void TriggerClearanceRecalc(int32_t full) {
  // A run's own writes may come back here as requests; without this test they would mark the
  // values stale again.
  if (gFlags.running) return;
  if (MachDefQuery::LathePart()) {
    gFlags.pending = true;
    // A full request survives later partial ones until a run has served it.
    gFlags.full = gFlags.full || full != 0;
    if (gHooks.flushOpDrawCache) gHooks.flushOpDrawCache();
    if (GetOpServiceHooks().clearSavedProgItrState) GetOpServiceHooks().clearSavedProgItrState();
  }
  InvalidateLatheOpTimeline();
}

void AutoCalcClearances() {
  if (!MachDefQuery::LathePart() || !gFlags.pending || gFlags.running || IsLatheOpTimelineBuilding()) return;
  RunningScope running;
  ClearanceMap map;
  std::map<int16_t, int16_t> order;
  // Comes before the flows because DefaultOpClearances reads these offsets.
  SetWPClearanceOffsets();
  gFlags.pending = false;
  // Must precede GetLatheOpEvents, so that the events follow the current order.
  UpdateRunTimeOpOrder();
  const bool full = gFlags.full || NeedsFullClearanceRecalc();
  // One list serves all flows, which makes the positions stored in order comparable between them.
  const std::vector<LatheOpEvent> events = GetLatheOpEvents();
  for (int32_t f = 1; f <= FlowCount(); ++f) RunFlow(f, full, events, map, order);
  map.WriteToOps();
  for (const auto& [op, pos] : order) SetOpOrderPos(op, pos);
  gFlags.full = false;
  SetPartChanged(true);
}

bool ClearanceRecalcPending() { return gFlags.pending; }
bool ClearanceFullRecalcRequested() { return gFlags.full; }
bool ClearanceCalcRunning() { return gFlags.running; }

// The stock box holds Z in z and X in x, unlike the lathe-plane points. With distance 5 and a
// stock top at Z 100 the offset becomes 105.
void SetWPClearanceOffsets() {
  const LatheClearanceSettings s = GetLatheClearanceSettings();
  if (!s.autoClearance) return;
  for (int32_t w = 1; w <= GetWPCount(); ++w) {
    if (!WPExists(w)) continue;
    CBox3d box;
    if (!GetWPStockBox(w, 0, box)) continue;
    SetWPPartOffsetCoord(w, 2, s.distance + box.max.z);
    SetWPPartOffsetCoord(w, 0, s.distance + box.max.x);
  }
}

ClearPair WPClearanceOffset(int32_t wp) {
  ClearPair offset{GetWPPartOffsetCoord(wp, 2), GetWPPartOffsetCoord(wp, 0)};
  CBox3d box;
  if (!WPExists(wp) || !GetWPStockBox(wp, 0, box) || box.IsEmpty()) return offset;
  double distance = GetLatheClearanceSettings().distance;
  if (!(distance > 0)) distance = GetPartMachiningDefaults().inch ? 0.01 : 0.254;
  // A coordinate of 0 was never set (a spinning work piece's X never is): within the stock it is
  // the spindle axis or the face, a place no tool is sent to. The stock box beyond the clearance
  // distance stands in for it, as the automatic clearances set it; the tool's own reach is added
  // where the clearance point is built.
  if (offset.z == 0 && distance + box.max.z > 0) offset.z = distance + box.max.z;
  // With distance 0.254 and a stock box up to X 20 this gives 20.254. If the sum is not above 0,
  // the 0 lies outside the grown stock and is kept.
  if (offset.x == 0 && distance + box.max.x > 0) offset.x = distance + box.max.x;
  return offset;
}

// ---- Readers ----

namespace {

// During a run AutoCalcClearances returns at once, so a nested reader gets the value from before
// the run.
double Read(int16_t op, int32_t kind) {
  AutoCalcClearances();
  return StoredOpClearance(op, kind);
}

// Levels of sides 3 and 4 lie along Z and keep their sign whatever the cut direction.
double SignedLevel(int16_t op, int32_t kind, bool sign) {
  const double v = Read(op, kind);
  return sign && SideAxis(GetOpIDOD(op)) == 1 && IsOpToolCutDirMatch(op) ? -v : v;
}

// Tests the X-flip and not the cut direction alone, so utility operations follow their tool's flip
// flag.
double SignedX(int16_t op, int32_t kind, bool sign) {
  const double v = Read(op, kind);
  return sign && GetOpXFlip(op) ? -v : v;
}

}  // namespace

double GetOpApproachClearance(int16_t op, bool sign) { return SignedLevel(op, kApproachClearance, sign); }
double GetOpRetractClearance(int16_t op, bool sign) { return SignedLevel(op, kRetractClearance, sign); }
double GetOpApproachZ(int16_t op) { return Read(op, kApproachZ); }
double GetOpRetractZ(int16_t op) { return Read(op, kRetractZ); }
double GetOpApproachX(int16_t op, bool sign) { return SignedX(op, kApproachX, sign); }
double GetOpRetractX(int16_t op, bool sign) { return SignedX(op, kRetractX, sign); }

ClearPair OpApproachClearPair(int16_t op) { return {GetOpApproachZ(op), GetOpApproachX(op, true)}; }
ClearPair OpRetractClearPair(int16_t op) { return {GetOpRetractZ(op), GetOpRetractX(op, true)}; }

bool GetOpXFlip(int16_t op) {
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  if (GetOpMachineType(op) == 1 && !IsLUtilityOp(op)) return IsOpToolCutDirMatch(op);
  const int32_t tool = GetOpTool(op);
  if (tool <= 0 || !MachDefQuery::LathePart()) return false;
  return IsLatheToolFlipped(tool);
}

void SetAutoClearanceHooks(const AutoClearanceHooks& hooks) { gHooks = hooks; }

void InstallAutoClearances() {
  // Starts from the hooks already installed and replaces two slots, so services registered by
  // others stay in place.
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.triggerClearanceRecalc = &TriggerClearanceRecalc;
  hooks.autoCalcClearances = &AutoCalcClearances;
  SetOpServiceHooks(hooks);
}

/*
 * Keeps the lathe stock of one operation as plane regions and updates them as the tool cuts.
 * BeginLatheStockOp sets the cut info and makes the tool-grown region; recorded moves gather in a
 * path that EndStockCut sweeps into a region, adds to the cut region and takes from the tool-grown
 * one. Clearance regions are derived from the tool-grown region on request and cached, so taking a
 * cut from it drops them. EndLatheStockOp subtracts the whole cut from the stock, stores both and
 * empties the regions. The cut info must be in place before the other steps, which read side, tool
 * and work piece from it.
 */
#include "toolpaths/lathestock/lathe_stock.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/xform/motion_clean.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {

// Built on the first call and kept until the program ends, so all calls made outside a scope share
// one state.
LatheStockState& ModuleState() {
  static LatheStockState state;
  return state;
}
// State of the innermost open scope, or null. Each scope puts back the pointer it found, so scopes
// must end in the reverse order of their opening.
LatheStockState* gCurrent = nullptr;
LatheStockHooks gHooks;

// The work piece of the current operation CS, unless a caller points the stock elsewhere.
int32_t CurrentWorkpiece() {
  return gHooks.currentWorkpiece ? gHooks.currentWorkpiece() : GetCSWorkpiece(int16_t(GetCurOpCS()));
}

bool HasReferenceDirection(int32_t tool, bool flip) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  TPt3d dir;
  return t && HolderTipFlag(t) && GetLTlDirection(tool, false, flip, dir);
}

bool ReferenceDirection(int32_t tool, bool flip, TPt3d& dir) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t && HolderTipFlag(t) && GetLTlDirection(tool, false, flip, dir);
}

// Empties the shapes but keeps direction and z, since later code such as AddToLatheCutRgn still
// reads the direction of an empty region.
void ReleaseRegion(CPathRgn& r) { r.reset(r.direction(), r.z()); }

bool IsZeroLengthMove(const CFeature& f) {
  // A full circle ends where it starts yet still cuts, so equal end points prove nothing for these
  // types.
  if (f.type == kFeatCircle || f.type == kFeatArcThread) return false;
  const TPt3d d = f.end() - f.start();
  return std::fabs(d.x) <= 1e-12 && std::fabs(d.y) <= 1e-12 && std::fabs(d.z) <= 1e-12;
}

}  // namespace

LatheStockState::~LatheStockState() {
  if (cut_path.is_open()) cut_path.close();
}

LatheStockScope::LatheStockScope() : previous_(gCurrent) { gCurrent = &state_; }
LatheStockScope::~LatheStockScope() { gCurrent = previous_; }

LatheStockState& LatheStock() { return gCurrent ? *gCurrent : ModuleState(); }

void SetLatheStockHooks(const LatheStockHooks& hooks) { gHooks = hooks; }
const LatheStockHooks& GetLatheStockHooks() { return gHooks; }

void SetLatheOpCutInfo(int32_t tool, const trOpInfo& record, LatheOpCutInfo& out) {
  out = LatheOpCutInfo{};
  // A negative tool number would wrap to a large value in the unsigned field, so it becomes 0.
  out.tool = uint16_t(tool > 0 ? tool : 0);
  out.workpiece = CurrentWorkpiece();
  out.side = record.get(OpInfoCommon::kToolSide);
  out.idod = record.get(OpInfoCommon::kInsideOutside);
  out.sweep_tolerance = record.get(OpInfoCommon::kTolerance);
  // Any nonzero cut-off value becomes 1, which is later handed to KeepBestRgnShape as the keep
  // mode.
  out.keep_rightmost = record.get(OpInfoLathe::kCutOff) != 0 ? 1 : 0;
  out.tool_side_flag = IsOpCutXPlusAgreed(record, tool) ? 1 : 0;
}

bool LoadLatheInitialStock(int32_t w, CPathRgn& stock) {
  const int32_t index = WPStockOutlineIndex(w);
  stock.reset(1, 0);
  if (index < 0) return false;
  if (gHooks.ensureWPStockOutline) gHooks.ensureWPStockOutline(w);
  if (!LoadRegion(stock, 5, index, 1, nullptr)) {
    stock.reset(1, 0);
    return false;
  }
  stock.set_z(0);
  return stock.shape_count() > 0;
}

bool BeginLatheStockOp(int32_t tool, const trOpInfo& record, CPathRgn& stock) {
  LatheStockState& s = LatheStock();
  // Has to come first: ResetLatheCutRgn takes its direction from the side set here, and the
  // initial stock is loaded for the work piece set here.
  SetLatheOpCutInfo(tool, record, s.op_info);
  ResetLatheCutRgn();
  if (stock.shape_count() == 0) LoadLatheInitialStock(s.op_info.workpiece, stock);
  SetLatheStockToolRgn(tool, s.op_info.side, false, stock);
  return stock.shape_count() > 0;
}

// ---- Recording the cut ---------------------------------------------------------------------

void BeginStockCut() {
  LatheStockState& s = LatheStock();
  // Beginning while a cut is already open goes on with the same path, so moves recorded earlier
  // stay in it.
  if (!s.cut_path.is_open()) s.cut_path.open(2, -1);
}

void AddStockCutFeature(const CFeature& f) {
  LatheStockState& s = LatheStock();
  if (!s.cut_path.is_open() || IsZeroLengthMove(f)) return;
  AppendMotionClean(f, s.cut_path);
}

// The path is turned round before the sweep and closed only after it, because BuildCutRgnFromPath
// reads it. The same swept region then goes both into the cut region and out of the tool-grown
// region, which keeps the two in step.
void EndStockCut(bool reverse, bool discard) {
  LatheStockState& s = LatheStock();
  if (!s.cut_path.is_open()) return;
  if (discard || s.cut_path.has_no_moves(false)) {
    s.cut_path.close();
    return;
  }
  if (reverse) s.cut_path.reverse();
  CPathRgn swept;
  const LatheOpCutInfo info = s.op_info;
  BuildCutRgnFromPath(s.cut_path, info, swept);
  s.cut_path.close();
  AddToLatheCutRgn(swept);
  RemoveCutFromStockToolRgn(swept);
}

// The feature that fails the test is neither recorded nor passed over: the reader stays on it for
// the caller. A null test records through to the end. The reader moves on even when no cut is
// open.
void RecordReaderWhile(CLoopReader& reader, bool (*pred)(const CFeature&, void*), void* data) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!pred || !pred(f, data)) break;
    AddStockCutFeature(f);
  }
}

// After a normal EndStockCut the path is closed, so this call returns at once and changes nothing.
StockCutGuard::~StockCutGuard() { EndStockCut(false, true); }

// ---- Regions -------------------------------------------------------------------------------

void ResetLatheCutRgn() {
  LatheStockState& s = LatheStock();
  // The direction is chosen from the side: side 0 gives direction 1, any other side gives 0.
  // AddToLatheCutRgn keeps to it when the first region arrives.
  s.cut_rgn.reset(s.op_info.side == 0 ? 1 : 0, 0);
}

void ClearLatheCutRgn() { ReleaseRegion(LatheStock().cut_rgn); }

CPathRgn& GetLatheCutRgn() { return LatheStock().cut_rgn; }
CPathRgn& GetLatheStockToolRgn() { return LatheStock().stock_tool_rgn; }

void ClearLatheStockToolRgn() {
  LatheStockState& s = LatheStock();
  ReleaseRegion(s.stock_tool_rgn);
  // The tip region is swept from the region just emptied, so it must go as well.
  s.tip_stock_rgn.reset();
}

void ClearRemainingStock() {
  LatheStockState::Remaining& r = LatheStock().remaining;
  if (!r.valid) return;
  r.valid = false;
  r.tool = -1;
  ReleaseRegion(r.rgn);
}

void SetLatheStockToolRgn(int32_t tool, int32_t side, bool reverse, CPathRgn& stock) {
  LatheStockState& s = LatheStock();
  CPathRgn reversed;
  CPathRgn* src = &stock;
  if (reverse) {
    reversed = stock.reversed_copy(false);
    src = &reversed;
  }
  // Kept without tool compensation, because StockTakenByMove measures real material against it.
  s.start_stock = *src;
  // Three cases: mills, side 2 and a missing tool use the stock unchanged; a non-cutting tool
  // sweeps it with its form; other tools offset it by the tip radius, so a radius of 0.8 moves the
  // outline by 0.8.
  if (tool <= 0 || QVTools::GetToolClass(tool) == QVTools::kMillClass || side == 2) {
    s.stock_tool_rgn = *src;
  } else if (IsNonCuttingTool(tool)) {
    SweepRgnWithFormTool(*src, s.stock_tool_rgn, true, s.op_info, 0);
  } else {
    OffsetRgn(*src, s.stock_tool_rgn, side, GetLTlTipRad(tool));
  }
  s.tip_stock_rgn.reset();
}

void SetLatheStockToolRgnEx(int32_t tool, bool flip, int32_t side, CPathRgn& stock, double distance) {
  // These tools need no shape sweep here: the plain tool region is made, and GetRemainingStock
  // applies the distance later. For the rest, the sweep result goes straight into the clearance
  // cache under this tool, flip and distance, and the tool-grown region is left empty.
  if (tool <= 0 || QVTools::GetToolClass(tool) == QVTools::kMillClass ||
      HasReferenceDirection(tool, flip)) {
    SetLatheStockToolRgn(tool, side, false, stock);
    return;
  }
  LatheStockState& s = LatheStock();
  // A tenth of the distance, but never finer than the part tolerance: with a part tolerance of
  // 0.01, distance 0.5 gives 0.05, while distance 0.05 gives 0.01.
  const double tol = std::max(GetPartMachiningTol(), 0.1 * distance);
  FormSweepParams params;
  params.same_side = 1;
  params.split_quadrants = 1;
  params.flag = 1;
  params.side = side;
  params.code = 0;
  params.distance = distance;
  params.tolerance = tol;
  CPath shape;
  shape.open(2, -1);
  ReleaseRegion(s.remaining.rgn);
  if (GetLatheToolSweepShape(tool, CurrentWorkpiece(), flip, true, shape))
    SweepRgnShapes(stock, shape, params, s.remaining.rgn);
  shape.close();
  s.remaining.valid = true;
  s.remaining.tool = tool;
  s.remaining.flip = flip;
  s.remaining.distance = distance;
  ReleaseRegion(s.stock_tool_rgn);
  s.tip_stock_rgn.reset();
}

// The tip sweep is made on the first request and kept until the tool-grown region is set or
// cleared. Tools that do not qualify get the tool-grown region itself, not a copy, so writing to
// the result would change the state.
CPathRgn& GetLatheToolBoundaryRgn(int32_t tool, bool flip) {
  LatheStockState& s = LatheStock();
  if (s.tip_stock_rgn) return *s.tip_stock_rgn;
  if ((!IsNonCuttingTool(tool) || s.op_info.side == 2) &&
      QVTools::GetToolClass(tool) == QVTools::kLatheClass && HasReferenceDirection(tool, flip)) {
    s.tip_stock_rgn = std::make_unique<CPathRgn>();
    SweepRgnByTipDirection(s.stock_tool_rgn, *s.tip_stock_rgn, tool, flip,
                           s.stock_tool_rgn.direction() == 1, true);
    return *s.tip_stock_rgn;
  }
  return s.stock_tool_rgn;
}

bool SameLatheTipGeometry(int32_t a, bool flipA, int32_t b, bool flipB) {
  if (a == b) return true;
  TPt3d da, db;
  const bool ha = ReferenceDirection(a, flipA, da);
  const bool hb = ReferenceDirection(b, flipB, db);
  // Tools match when neither has a tip direction, or when both have one and x and y agree within
  // xAccuracy; z is not compared.
  if (ha != hb) return false;
  if (!ha) return true;
  return std::fabs(da.x - db.x) <= xAccuracy && std::fabs(da.y - db.y) <= xAccuracy;
}

CPathRgn& GetRemainingStock(int32_t tool, bool flip, double distance) {
  LatheStockState& s = LatheStock();
  LatheStockState::Remaining& r = s.remaining;
  // A hit needs both the distance and the tip geometry to match: a region cached for 0.5 does not
  // serve a request for 0.2 and is rebuilt from the boundary region.
  if (r.valid && std::fabs(distance - r.distance) <= xAccuracy &&
      SameLatheTipGeometry(tool, flip, r.tool, r.flip))
    return r.rgn;
  if (r.valid) ReleaseRegion(r.rgn);
  CPathRgn& boundary = GetLatheToolBoundaryRgn(tool, flip);
  if (std::fabs(distance) < xAccuracy)
    r.rgn = boundary;
  else
    OffsetRgn(boundary, r.rgn, boundary.direction() == 1 ? 1 : 0, distance);
  r.tool = tool;
  r.flip = flip;
  r.distance = distance;
  r.valid = true;
  return r.rgn;
}

void AddToLatheCutRgn(CPathRgn& region) {
  LatheStockState& s = LatheStock();
  CPathRgn* add = &region;
  CPathRgn folded;
  // y is the radius, so area below the axis is folded up to the positive side. The margin of twice
  // xAccuracy keeps rounding at the axis from starting a fold. The result goes into a separate
  // region.
  if (region.bbox().min.y < -2 * xAccuracy) {
    FoldRgnToPositiveY(1, region, folded);
    ReseatRgnShapesAtTop(folded);
    add = &folded;
  }
  if (s.cut_rgn.shape_count() == 0) {
    // The union of nothing with a region is the region, in the cut region's own direction.
    const int32_t dir = s.cut_rgn.direction();
    s.cut_rgn = add->direction() == dir ? *add : add->reversed_copy(false);
  } else {
    RgnUnionRetry(s.cut_rgn, *add);
  }
  DropRgnIslandsIfAny(s.cut_rgn);
}

namespace {
// The area a region's loops enclose: outer loops less islands, arcs taken as 32 chords.
double EnclosedArea(CPathRgn& region) {
  CPath* path = region.path();
  if (!path) return 0;
  double total = 0;
  CFeature f;
  for (const CPathShape& shape : region.shapes()) {
    double twice = 0;
    for (int32_t i = shape.first; i <= shape.last; ++i) {
      if (!path->get(i, f) || !IsPathMotionType(f.type)) continue;
      const int steps = f.type == kFeatCircle ? 32 : 1;
      TPt3d p = f.start();
      for (int k = 1; k <= steps; ++k) {
        // The last chord ends on the exact end point, so one feature meets the next without a
        // rounding gap.
        const TPt3d q = k == steps ? f.end() : f.point_at(double(k) / steps);
        // Cross products of successive points add up to twice the loop's area: the square (0,0),
        // (2,0), (2,2), (0,2) sums to 8, hence 4. Winding only affects the sign, which is dropped;
        // the outer flag decides whether the loop adds or subtracts.
        twice += p.x * q.y - q.x * p.y;
        p = q;
      }
    }
    total += (shape.outer ? 1 : -1) * std::fabs(twice) / 2;
  }
  return total;
}
}  // namespace

double StockTakenByMove(const TPt3d& a, const TPt3d& b) {
  LatheStockState& s = LatheStock();
  if (s.start_stock.shape_count() == 0) return 0;
  CPath move;
  if (!move.open(2, -1)) return 0;
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  move.append(f);
  CPathRgn swept;
  BuildCutRgnFromPath(move, s.op_info, swept);
  move.close();
  if (swept.shape_count() == 0) return 0;
  // Works on copies, so asking changes no state. If the sweep covers 10 of the starting stock and
  // 4 of that is already cut, the answer is 6. A failed region operation gives 0.
  CPathRgn stock = s.start_stock;
  if (!RgnIntersectRetry(stock, swept) || stock.shape_count() == 0) return 0;
  if (s.cut_rgn.shape_count() > 0) {
    CPathRgn cut = s.cut_rgn;
    if (!RgnSubtractRetry(stock, cut)) return 0;
  }
  return std::max(0.0, EnclosedArea(stock));
}

void RemoveCutFromStockToolRgn(CPathRgn& region) {
  LatheStockState& s = LatheStock();
  const int32_t tool = s.op_info.tool;
  CPathRgn p;
  // The cut is grown in the same way as the stock was, by the tip radius, so that it removes the
  // matching area from the tool-grown region.
  if (s.op_info.side == 2 || IsNonCuttingTool(tool))
    p = region;
  else
    OffsetRgn(region, p, s.op_info.side, GetLTlTipRad(tool));
  RemoveRgnSpikes(p);
  if (p.shape_count() == 0) return;
  CPathRgn q;
  // Moved out first, because the clearing calls below empty the member. They drop both derived
  // caches, which no longer fit once the cut is removed.
  q.swap(s.stock_tool_rgn);
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  RgnSubtractRetry(q, p);
  KeepBestRgnShape(q, s.op_info.keep_rightmost ? 1 : 0);
  s.stock_tool_rgn.swap(q);
}

void SubtractRgnGroups(CPathRgn& stock, CPathRgn& cut, int32_t keepMode) {
  CPathRgn reversed;
  CPathRgn* c = &cut;
  // The subtraction is given regions of opposite direction, so a cut that runs the same way as the
  // stock is reversed into a copy.
  if (stock.direction() == cut.direction()) {
    reversed = cut.reversed_copy(false);
    c = &reversed;
  }
  for (int32_t i = 0; i < c->shape_count(); ++i) {
    if (!c->shapes()[size_t(i)].outer) continue;  // islands go with their outer shape
    CPathRgn group;
    c->extract_group(i, group);
    RgnSubtractRetry(stock, group);
    // Choosing after each group means that the next group is subtracted only from the piece kept
    // so far.
    KeepBestRgnShape(stock, keepMode);
  }
}

bool SubtractStoredCutRgn(CPathRgn& stock, int16_t slot, int32_t keepMode, const trMatrix* matrix) {
  CPathRgn cut(0, 0);
  // A failed load returns before the stock is touched.
  if (!LoadOpCutRgn(slot, matrix, cut)) return false;
  SubtractRgnGroups(stock, cut, keepMode);
  return true;
}

namespace {

// The cut region of a path: the path cleaned of what the region builder does not take, then
// built into a region with the operation's cut information.
void CutRgnOfPath(const LatheOpCutInfo& info, CPath& path, CPathRgn& r) {
  CPath clean;
  clean.open(2, -1);
  {
    CPathReader reader(&path);
    reader.reset();
    CopyReaderAppendClean(reader, clean);
  }
  BuildCutRgnFromPath(clean, info, r);
  clean.close();
}

}  // namespace

bool SetLOpCutRgnFromPath(int16_t op, const LatheOpCutInfo& info, CPath& path) {
  CPathRgn r;
  CutRgnOfPath(info, path, r);
  // Same fold as in AddToLatheCutRgn, so a stored path region lies on the positive side like a
  // recorded one.
  if (r.bbox().min.y < -2 * xAccuracy) {
    CPathRgn folded;
    FoldRgnToPositiveY(1, r, folded);
    ReseatRgnShapesAtTop(folded);
    r.swap(folded);
  }
  DropRgnIslandsIfAny(r);
  return StoreRegion(r, 4, OpSlotPathIndex(4, GetOpDataIndex(op)), 0);
}

double RgnShapeSignedArea(CPathRgn& region, int32_t shape) {
  // An index out of range counts as no area. The sign is kept here: a square of side 2 gives 4
  // counter-clockwise and -4 clockwise.
  if (shape < 0 || shape >= region.shape_count()) return 0;
  CPathShapeReader loop(region, shape);
  CSegReader pieces(loop, xAccuracy, 1);
  double twice = 0;
  CFeature f;
  for (pieces.reset(); !pieces.at_end(); pieces.next()) {
    pieces.current(f);
    if (!IsMoveElemKind(f.type) || f.type == kFeatDwell) continue;
    const TPt3d a = f.start(), b = f.end();
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

bool LatheCutRegionFromPath(int16_t op, const LatheOpCutInfo& info, CPath& path) {
  CPathRgn r;
  CutRgnOfPath(info, path, r);
  if (r.shape_count() > 0 && RgnShapeSignedArea(r, 0) < -2 * xAccuracy) r.reverse(true);
  // The direction is read after the possible reversal, so the region is stored with the direction
  // it now has.
  return StoreRegion(r, 4, OpSlotPathIndex(4, GetOpDataIndex(op)), r.direction());
}

bool EndLatheStockOp(int16_t slot, CPathRgn& stock) {
  LatheStockState& s = LatheStock();
  // Must precede the clearing below, which empties the cut region that is subtracted here.
  SubtractRgnGroups(stock, s.cut_rgn, s.op_info.keep_rightmost ? 1 : 0);
  if (GetLTlTipRad(s.op_info.tool) < xAccuracy) MergeRgnLoops(stock);
  // Both stores run before the results are combined, so a failure of the first does not skip the
  // second, and the regions are cleared either way.
  const bool cutStored = StoreRegion(s.cut_rgn, 4, OpSlotPathIndex(4, slot), 0);
  const bool stockStored = StoreRegion(stock, 5, OpSlotPathIndex(5, slot), 1);
  ClearLatheCutRgn();
  ClearLatheStockToolRgn();
  ClearRemainingStock();
  ReleaseRegion(LatheStock().start_stock);
  return cutStored && stockStored;
}

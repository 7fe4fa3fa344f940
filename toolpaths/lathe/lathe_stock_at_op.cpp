/*
 * Finds a lathe work piece's stock by walking the operation timeline backwards from the moment
 * asked for, gathering cuts and part moves towards a work piece with initial stock of its own. The
 * chain, put back into timeline order, gives one matrix for the initial outline and one for each
 * recorded cut. The region queries load the placed outline and subtract the cuts in that order,
 * while the span query does the same with intervals along one line parallel to the spindle. The
 * envelope query runs the region query once for each operation that moves the part in. The hook
 * set is the only state kept, so it has to be installed before queries that need origins or
 * offsets.
 */
#include "toolpaths/lathe/lathe_stock_at_op.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_kinds.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/intervals/interval_lists.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/run_time.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/links/op_tool_frame.h"

namespace {

// Ten times this is also the chord tolerance in RegionSpansAtLevel, and GetStockSpansAlongAxis
// steps this far inside the lowest radius, so a change here reaches all three uses.
constexpr double kOnAxisTol = 5e-5;
// As the cosine of an angle, this is a tilt of about 0.04 degrees.
constexpr double kTurnedOver = 0.99999974;
constexpr double kPi = 3.14159265358979323846;
// The size (degrees) above which a transfer's turn about Z is taken back.
constexpr double kTurnTol = kPi / 180.0 * 2.6e-7;

StockAtOpHooks gHooks;

bool OwnsInitialStock(int32_t w) { return WPExists(w) && WPHasInitialStock(w); }

// Where the walk back starts: the index just past the moment asked for; -1 when there is none.
int32_t WalkStart(int32_t w, int16_t& o, bool& atStart, const std::vector<LatheOpEvent>& tl, bool& emptyChain) {
  emptyChain = false;
  if (o > 0) {
    // A start asked for at an operation of status 1 becomes the end of the operation before it in
    // the flow. If that gives 0, the o == 0 branch below answers.
    if (atStart && GetOpStatus(o) == 1) {
      o = PrevOpInFlow(o);
      atStart = false;
    }
    if (o > 0) {
      // With atStart the first event of o matches, otherwise only one with start 0. The index
      // returned is one past the match, so the walk looks at that event first and a finished
      // operation counts its own cut: a match at index 4 returns 5.
      for (size_t i = 0; i < tl.size(); ++i)
        if (tl[i].op == o && (atStart || tl[i].start == 0)) return int32_t(i + 1);
      return -1;
    }
  }
  if (o == 0) {
    if (OwnsInitialStock(w)) {
      emptyChain = true;
      return 0;
    }
    // With no operation given and no stock of its own, the walk covers the whole timeline from its
    // end.
    return tl.empty() ? -1 : int32_t(tl.size());
  }
  if (OwnsInitialStock(w)) {
    emptyChain = true;
    return 0;
  }
  // For a negative o the moment is the last event whose operation moves the part onto w.
  for (size_t i = tl.size(); i-- > 0;)
    if (OpMovesPartToWP(tl[i].op, w)) return int32_t(i + 1);
  return -1;
}

}  // namespace

// Replaces the whole set, so a member left null in the new set goes back to its default answer.
void SetStockAtOpHooks(const StockAtOpHooks& hooks) { gHooks = hooks; }

// Follows the part backwards: c is the work piece that holds it at the point the walk has reached,
// and only events touching c enter the chain. startWP is updated on the way, so after a false
// return it can already differ from w.
bool CollectStockChain(int32_t w, int16_t o, bool atStart, bool stop, const std::vector<LatheOpEvent>& tl,
                       std::vector<StockChainEntry>& chain, int32_t& startWP) {
  chain.clear();
  startWP = w;
  bool emptyChain = false;
  int32_t pos = WalkStart(w, o, atStart, tl, emptyChain);
  if (emptyChain) return true;
  if (pos < 0) return false;

  int32_t c = w;
  bool ok = true;
  // Adds an entry unless it closes a loop back to the chain's first entry.
  auto add = [&](const StockChainEntry& e) {
    // The walk wraps round the timeline, so meeting the first entry again means it is going in
    // circles. Without this test the outer loop might not end.
    if (!chain.empty() && chain.front() == e) {
      ok = false;
      return;
    }
    chain.push_back(e);
  };
  for (;;) {
    const int32_t thisPass = c;
    for (int32_t i = pos - 1; i >= 0 && ok && c != 0; --i) {
      const LatheOpEvent& ev = tl[size_t(i)];
      // Only finished operations of status 2 count; start events would otherwise enter an
      // operation twice.
      if (ev.start != 0 || GetOpStatus(ev.op) != 2) continue;
      if (IsLUtilityOp(ev.op)) {
        // One utility operation can move the part several times, so its moves are read last to
        // first, matching the direction of the walk.
        for (const CPartMove* m = LastPartMoveOfOp(ev.op); m && ok && c != 0; m = PrevPartMoveOfOp(m)) {
          if (m->move.b == c) {
            c = m->move.a;
            // The move is left out of the chain here, and c = 0 ends both loops with ok still
            // true, so the result covers only the work done on w since the part arrived.
            if (stop && c != w) {
              c = 0;
              break;
            }
            add({ev.op, m});
            if (c > 0) startWP = c;
          } else if (m->move.a == c) {
            // Going backwards, a move away from c means the part had left the work piece it is
            // supposed to be on, so the chain fails.
            add({ev.op, m});
            ok = false;
          }
        }
      } else if (GetOpWorkpiece(ev.op) == c) {
        add({ev.op, nullptr});
      }
    }
    // Ownership is tested after a full pass and not when c changes, so cuts made on the owning
    // work piece earlier in the timeline are still gathered.
    if (!ok || c == 0 || OwnsInitialStock(c)) break;
    // A whole pass that did not move on to another work piece will not reach any stock.
    if (c == thisPass) return false;
    // The part has changed work piece but has no stock yet, so the next pass starts again from the
    // timeline's end.
    pos = int32_t(tl.size());
  }
  std::reverse(chain.begin(), chain.end());
  return ok;
}

// The move's three points are used as origin, Z axis and X axis, in that order. The Z offset is
// taken off the origin before it is negated: an origin Z of 100 with an offset of 20 shifts the
// matrix by -80.
trMatrix PartMoveMatrix(const CPartMove& move) {
  const PartMoveFeat& f = move.move;
  const TPt3d origin{f.p[0][0], f.p[0][1], f.p[0][2]};
  const TPt3d z{f.p[1][0], f.p[1][1], f.p[1][2]};
  const TPt3d x{f.p[2][0], f.p[2][1], f.p[2][2]};
  trMatrix m;
  MatrixFromAxes(m, z, &x, &origin);
  TPt3d wpOrigin{};
  double zOffset = 0;
  if (gHooks.wpOrigin && !gHooks.wpOrigin(f.b, wpOrigin, zOffset)) wpOrigin = {};
  wpOrigin.z -= zOffset;
  TranslateMatrix(m, wpOrigin * -1.0);
  return m;
}

// Changes m in place and returns it, so callers that still need the raw transfer pass a copy. A
// first column of (0, 1) lies at 90 degrees and is turned by -90.
trMatrix& NormaliseTransferMatrix(trMatrix& m) {
  if (m.cls & kMatSkew) {
    const double deg = std::atan2(m.m[1][0], m.m[0][0]) * 180.0 / kPi;
    if (std::fabs(deg) > kTurnTol) {
      const double rad = -deg * kPi / 180.0;
      trMatrix back;
      RotationMatrix(back, {0, 0, 1}, std::sin(rad), std::cos(rad));
      ConcatMatrices(back, m);
      m = back;
    }
  }
  return ExpressInCS(m, WPStdCS(1, kStdYZ));
}

// Takes the raw transfer matrix, because NormaliseTransferMatrix may change the element tested
// here.
int32_t CutOffMode(int16_t op, const trMatrix& m) {
  if (!IsCutOff(op)) return 0;
  return m.m[0][0] > kTurnedOver ? 1 : 2;
}

bool BuildStockChain(int32_t w, int16_t o, bool atStart, bool stop, int32_t& startWP, trMatrix& matrix,
                     std::vector<StockCutRecord>* records) {
  GetIdentityMatrix(matrix);
  if (records) records->clear();
  std::vector<StockChainEntry> chain;
  if (!CollectStockChain(w, o, atStart, stop, GetLatheOpEvents(), chain, startWP)) return false;
  int32_t e = startWP;
  for (const StockChainEntry& entry : chain) {
    // An operation of machine type 1 without a stored kind 4 path has no cut to subtract and gets
    // no record, but its part move is still applied below.
    if (records && (GetOpMachineType(entry.op) != 1 || StoredPathExists(4, int16_t(OpSlotPathIndex(4, GetOpDataIndex(entry.op)))))) {
      StockCutRecord r;
      r.op = entry.op;
      r.workpiece = GetOpWorkpiece(entry.op);
      records->push_back(r);
    }
    // e is the work piece holding the part at this entry; a move that does not start from it
    // leaves the matrices alone.
    if (entry.move && entry.move->move.a == e && entry.move->move.b > 0) {
      const int32_t f = entry.move->move.b;
      trMatrix t = PartMoveMatrix(*entry.move);
      trMatrix acc = t;
      ConcatMatrices(acc, matrix);
      matrix = acc;
      if (records)
        for (StockCutRecord& r : *records)
          if (r.workpiece == e) {
            trMatrix placed = t;
            ConcatMatrices(placed, r.matrix);
            r.matrix = placed;
            r.workpiece = f;
          }
      e = f;
    }
  }
  return true;
}

bool GetWPTransferMatrix(int32_t w, int16_t o, bool atStart, bool stop, int32_t& startWP, trMatrix& matrix) {
  if (BuildStockChain(w, o, atStart, stop, startWP, matrix, nullptr)) return true;
  GetIdentityMatrix(matrix);
  return false;
}

// The path is opened only after the cheaper checks on kind and axes, and point is written only on
// success.
bool MillDrillOnAxis(int16_t op, TPt3d& point) {
  if (!IsOpStdMillDrill(op)) return false;
  const int32_t wp = GetOpWorkpiece(op);
  const int16_t cs = GetOpEffectiveCS(op);
  const int16_t base = WPStdCS(wp, kStdXY);
  if (cs == 0 || base == 0 || !CSZAxesCoincide(cs, base)) return false;
  CPath path;
  if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return false;
  TPt3d p;
  int32_t index = 0;
  const bool found = path.first_point(&p, &index);
  path.close();
  if (!found) return false;
  TransformPosCS(p, cs, base, true);
  if (std::fabs(p.x) > kOnAxisTol || std::fabs(p.y) > kOnAxisTol) return false;
  point = p;
  return true;
}

namespace {

// The region of an on-axis mill drill in the lathe plane: the tool moved along the spindle.
bool AxisDrillRegion(int16_t op, const TPt3d& point, int32_t direction, CPathRgn& out) {
  trOpInfo info;
  if (!GetOpInfo(&info, op)) return false;
  // info is a local copy, so putting the axial position into its clearance does not alter the
  // operation.
  info.set(OpInfoCommon::kClearance0, point.z);
  out.reset(direction, 0);
  BuildLatheToolRgnAt(GetOpTool(op), direction, info, out);
  return out.shape_count() > 0;
}

}  // namespace

// Records are handed out with their raw matrices, since only copies are normalised. When no chain
// is found or the outline does not load, recordsOut is left untouched and the region is empty.
bool GetLatheStockAtOpEx(int16_t o, int32_t w, bool atStart, CPathRgn& region,
                         std::vector<StockCutRecord>* recordsOut) {
  const int32_t dir = region.direction();
  region.reset(dir, 0);
  int32_t start = w;
  trMatrix matrix;
  std::vector<StockCutRecord> records;
  if (!BuildStockChain(w, o, atStart, false, start, matrix, &records)) return false;
  if (GetLatheStockHooks().ensureWPStockOutline) GetLatheStockHooks().ensureWPStockOutline(start);
  trMatrix placed = matrix;
  NormaliseTransferMatrix(placed);
  const int32_t index = WPStockOutlineIndex(start);
  if (index < 0 || !LoadRegion(region, 5, index, dir, &placed)) {
    region.reset(dir, 0);
    return false;
  }
  region.set_z(0);
  for (StockCutRecord& r : records) {
    trMatrix m = r.matrix;
    NormaliseTransferMatrix(m);
    TPt3d axisPoint;
    if (GetOpMachineType(r.op) == 1) {
      // The cut-off mode reads r.matrix while the cut itself is placed by the normalised m; the
      // two must not be swapped.
      SubtractStoredCutRgn(region, GetOpDataIndex(r.op), CutOffMode(r.op, r.matrix), &m);
    } else if (MillDrillOnAxis(r.op, axisPoint)) {
      // The drill region gets the opposite direction to the stock it is subtracted from.
      CPathRgn drill(dir == 1 ? 0 : 1, 0);
      if (AxisDrillRegion(r.op, axisPoint, drill.direction(), drill)) {
        drill.transform(m);
        SubtractRgnGroups(region, drill, 0);
      }
    }
  }
  if (recordsOut) *recordsOut = std::move(records);
  return region.shape_count() > 0;
}

bool GetLatheStockAtOp(int32_t w, int16_t o, bool atStart, CPathRgn& stock) {
  // The result can be ignored because a failure leaves the region without shapes. The two
  // functions take work piece and operation in opposite orders, and a swap would still compile.
  GetLatheStockAtOpEx(o, w, atStart, stock, nullptr);
  return stock.shape_count() > 0;
}

bool GetWPExtStockAtOp(int16_t o, int32_t w, bool atStart, CPathRgn& region, int32_t* startWP, trMatrix& matrix) {
  int32_t start = w;
  GetWPTransferMatrix(w, o, atStart, false, start, matrix);
  if (startWP) *startWP = start;
  const int32_t dir = region.direction();
  region.reset(dir, 0);
  if (start < 1 || !LoadRegion(region, 9, start - 1, dir, &matrix)) return false;
  return region.shape_count() > 0;
}

int32_t GetStockSourceWP(int32_t w, int16_t o, bool atStart) {
  if (!WPExists(w)) return 0;
  // With a single work piece no transfer can matter, so the timeline is not read.
  if (GetWPCount() == 1) return w;
  std::vector<StockChainEntry> chain;
  int32_t start = 0;
  if (!CollectStockChain(w, o, atStart, false, GetLatheOpEvents(), chain, start)) return 0;
  return start;
}

bool GetWPStockEnvelope(int32_t w, CBox3d& box) {
  box.SetEmpty();
  bool any = false;
  if (OwnsInitialStock(w)) {
    CBox3d own;
    if (GetWPStockBox(w, WPStdCS(w, kStdXY), own) && !own.IsEmpty()) {
      box.Extend(own);
      any = true;
    }
  }
  std::vector<int16_t> ops;
  ListOpsMovingPartToWP(w, ops);
  for (int16_t op : ops) {
    CPathRgn stock(1, 0);
    if (!GetLatheStockAtOp(w, op, false, stock)) continue;
    // The lathe plane's X runs along the spindle (the body's Z), its Y is the radius.
    const CBox3d r = stock.bbox();
    CBox3d revolved;
    // The largest radius becomes both X and Y half-widths: a region with x from -50 to 0 and y up
    // to 30 gives a box of -30 to 30 in X and Y and -50 to 0 in Z.
    revolved.max = {r.max.y, r.max.y, r.max.x};
    revolved.min = {-r.max.y, -r.max.y, r.min.x};
    box.Extend(revolved);
    any = true;
  }
  if (!any) box.SetEmpty();
  return any;
}

bool PathXRangeAtLevel(CPath& path, double level, double range[2]) {
  range[0] = 3.4e38;
  range[1] = -3.4e38;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMoveElemKind(f.type)) continue;
    const TPt3d a = f.start(), b = f.end();
    if (a.y == b.y) continue;
    const double t = (level - a.y) / (b.y - a.y);
    // The end of an element is excluded so that a shared vertex is counted by the element starting
    // there. Elements are taken as straight from start to end: from (0, 0) to (20, 10), level 5
    // gives t = 0.5 and x = 10.
    if (t < 0 || t >= 1) continue;
    const double x = a.x + t * (b.x - a.x);
    range[0] = std::min(range[0], x);
    range[1] = std::max(range[1], x);
  }
  return range[0] <= range[1];
}

void RegionSpansAtLevel(CPathRgn& region, double level, std::vector<double>& spans) {
  spans.clear();
  CFeature f;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShapeReader shape(region, i);
    CSegReader seg(shape, 10 * kOnAxisTol, 1);
    for (seg.reset(); !seg.at_end(); seg.next()) {
      seg.current(f);
      if (!IsMoveElemKind(f.type)) continue;
      const TPt3d a = f.start(), b = f.end();
      if (a.y == b.y) continue;
      // Both ends count, so a shape passing through a vertex on the level gives that value twice,
      // once from each side, and keeps it once below.
      if (level < std::min(a.y, b.y) || level > std::max(a.y, b.y)) continue;
      const double t = (level - a.y) / (b.y - a.y);
      spans.push_back(t >= 1 ? b.x : a.x + t * (b.x - a.x));
    }
  }
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end(), [](double x, double y) { return std::fabs(x - y) <= 1e-9; }),
              spans.end());
  // An interval list needs pairs. A lone value is a touch without length and is dropped, while 0,
  // 10, 25 becomes 0, 25.
  if (spans.size() % 2 == 1) {
    if (spans.size() == 1)
      spans.clear();
    else
      spans = {spans.front(), spans.back()};
  }
}

namespace {

// The spans of one region placed by a (normalised) matrix and moved by the axial offset.
void PlacedSpans(CPathRgn& region, double level, const trMatrix& m, double offset, std::vector<double>& out) {
  RegionSpansAtLevel(region, level, out);
  MapIntervalsX(out, m);
  for (double& v : out) v += offset;
}

}  // namespace

bool GetStockSpansAlongAxis(int32_t w, int16_t o, bool atStart, std::vector<double>& spans) {
  const double z0 = GetWPStockMin(w, 2);
  // A bar whose lowest X is -25 gives level 0, the axis itself.
  const double level = std::max(0.0, GetWPStockMin(w, 0) - kOnAxisTol);
  const double offset = gHooks.axialOffset ? gHooks.axialOffset(w) : 0.0;
  spans = {-3.4e38, z0};
  int32_t start = w;
  trMatrix matrix;
  std::vector<StockCutRecord> records;
  if (!BuildStockChain(w, o, atStart, false, start, matrix, &records)) return false;
  if (GetLatheStockHooks().ensureWPStockOutline) GetLatheStockHooks().ensureWPStockOutline(start);
  CPathRgn outline(1, 0);
  const int32_t index = WPStockOutlineIndex(start);
  if (index < 0 || !LoadRegion(outline, 5, index, 1, nullptr)) return false;
  trMatrix placed = matrix;
  NormaliseTransferMatrix(placed);
  std::vector<double> found;
  PlacedSpans(outline, level, placed, 0.0, found);
  // The open end is set after placing and before the offset; at this size an ordinary offset is
  // lost in rounding, so the value stays -3.4e38.
  if (!found.empty()) found.front() = -3.4e38;
  for (double& v : found) v += offset;
  spans = std::move(found);
  for (StockCutRecord& r : records) {
    trMatrix m = r.matrix;
    NormaliseTransferMatrix(m);
    CPathRgn cut(1, 0);
    TPt3d axisPoint;
    if (GetOpMachineType(r.op) == 1) {
      if (!LoadOpCutRgn(GetOpDataIndex(r.op), nullptr, cut)) continue;
    } else if (!MillDrillOnAxis(r.op, axisPoint) || !AxisDrillRegion(r.op, axisPoint, 0, cut)) {
      continue;
    }
    std::vector<double> gone;
    PlacedSpans(cut, level, m, offset, gone);
    if (!gone.empty()) SubtractIntervals(spans, gone, kIntervalSubtract);
  }
  return true;
}

bool GetCutOffZ(double& value) {
  // The first cut-off is the one with the lowest operation number, not the earliest in the
  // timeline.
  for (int16_t op = 1; op <= 16000; ++op) {
    if (GetOpStatus(op) != 2 || !IsCutOff(op) || !StoredPathExists(4, int16_t(OpSlotPathIndex(4, GetOpDataIndex(op))))) continue;
    CPathRgn cut(1, 0);
    if (!LoadOpCutRgn(GetOpDataIndex(op), nullptr, cut)) continue;
    FeaturePair pair;
    pair.set_line_probe({50000, 0, 0}, {-50000, 0, 0});
    CPathReader reader(cut.path());
    CollectLoopIntersections(reader, nullptr, pair);
    // A cut that never meets the axis answers with the lowest X of its region instead.
    if (pair.hits.empty()) {
      value = cut.bbox().min.x;
    } else {
      const LoopHit last = pair.hits.back();
      value = last.pt().x;
    }
    return true;
  }
  return false;
}

/*
 * Puts the contour shapes of a stored toolpath into a new order. ReorderContourShapes splits the
 * path into one region per run of shapes at equal height, writes the shapes into a scratch path
 * and swaps that in when everything went well. Without the by-column option the shapes are written
 * level by level, each restarted in the middle of an element. With it, BuildShapeColumns links
 * shapes of neighbouring levels through up and down entries in a map, and each column is then
 * written from its head downwards by the aligners. The map also records which shapes are already
 * placed, so a shape must be entered before the next seed is looked for.
 */
#include "pathdata/shapeorder/shape_order.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

PathBufParams DefaultWriterParams() { return PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * 180.0 / M_PI); }

bool Closed(const ShapeID& id) { return id.region->shapes()[size_t(id.shape)].closed != 0; }
bool Outer(const ShapeID& id) { return id.region->shapes()[size_t(id.shape)].outer != 0; }

// The stop poll of long loops without an interrupter of their own.
bool UserStopped() {
  CProcInterrupter poll;
  return poll.IsInterrupted();
}

// Finds the level by identity, not by height. Callers test for an index above 0, so the first
// level and an unknown region (-1) both mean that there is no level above.
int32_t LevelIndex(CRgnContainer& set, const CPathRgn* region) {
  for (size_t i = 0; i < set.regions.size(); ++i)
    if (set.regions[i].get() == region) return int32_t(i);
  return -1;
}

// Nesting depth of every shape of a level by shape index; -1 where it cannot be told.
std::vector<int32_t> NestingDepths(CPathRgn& level) {
  // When the nesting order fails all depths stay -1 and compare equal, so PickStacked then no
  // longer tells shapes apart by depth.
  std::vector<int32_t> depth(size_t(level.shape_count()), -1);
  std::vector<ShapeNestRec> records;
  if (level.nesting_order(3, true, records))
    for (const ShapeNestRec& r : records)
      if (r.index >= 0 && r.index < level.shape_count()) depth[size_t(r.index)] = r.depth;
  return depth;
}

// Chooses the one shape of level to chain with x. Other candidates of the same depth go to
// pending, from where they start chains of their own. The chosen shape may already be in a column;
// the link functions settle that.
ShapeID PickStacked(CPathRgn* level, int32_t a, const ShapeID& x, std::vector<ShapeID>& pending,
                    const ShapeNodeMap* map) {
  if (!level) return ShapeID{};
  const std::vector<ShapeID> candidates = CollectStackCandidates(x, a, *level);
  if (candidates.empty()) return ShapeID{};
  if (candidates.size() == 1) return candidates.front();
  ShapeID best = candidates.front();
  for (size_t i = 1; i < candidates.size(); ++i) {
    const ShapeID& c = candidates[i];
    // If c runs against the cut it replaces best when it stacks in best, which leads to the
    // innermost shape; otherwise it replaces best when it does not stack in it, which leads to the
    // outermost.
    if (ShapeRunsAgainstCut(c, a) == ShapesStack(c, best)) best = c;
  }
  // The depth of each shape itself, looked up by its index in the level's nesting order.
  const std::vector<int32_t> depth = NestingDepths(*level);
  for (const ShapeID& c : candidates) {
    if (c == best || Outer(c) != Outer(best)) continue;
    if (depth[size_t(c.shape)] != depth[size_t(best.shape)]) continue;
    if (map && map->count(c)) continue;  // already in a column
    pending.push_back(c);
  }
  return best;
}

// Pops pending entries until one that is in no column yet.
bool PopFree(std::vector<ShapeID>& pending, const ShapeNodeMap& map, ShapeID& out) {
  // The same shape can be pushed several times before it is placed; the map test drops the later
  // copies. On false, out may hold a shape that is already taken.
  while (!pending.empty()) {
    out = pending.back();
    pending.pop_back();
    if (!map.count(out)) return true;
  }
  return false;
}

// cur lies below t. The shape to go on from; empty to stop.
ShapeID LinkShapeAbove(ShapeNodeMap& map, const ShapeID& cur, const ShapeID& t, int32_t a, ShapeID& top) {
  if (!t.valid()) return ShapeID{};
  // emplace leaves an existing entry as it is, so created tells a shape that is new to the columns
  // from one that already has links.
  auto [it, created] = map.emplace(t, ShapeLinks{});
  if (created) {
    map[cur].up = t;
    it->second.down = cur;
    top = t;
    return t;
  }
  // t is already in a column and can have only one shape below it, so cur and the present one, e,
  // compete for the place.
  const ShapeID e = it->second.down;
  const bool take_e = e.valid() && (ShapeRunsAgainstCut(cur, a) == ShapesStack(cur, e));
  if (take_e) {
    // e keeps its place. The chain of cur ends here, with cur as the head of its own column.
    top = cur;
    return ShapeID{};
  }
  // The displaced e loses its upper link and so becomes the head of what hangs below it.
  if (e.valid()) map[e].up = ShapeID{};
  it->second.down = cur;
  map[cur].up = t;
  // t's column has its head already, so the new head to report is e. If nothing hung below t, e is
  // empty and the caller adds no head.
  top = e;
  return ShapeID{};
}

// cur lies above t.
ShapeID LinkShapeBelow(ShapeNodeMap& map, const ShapeID& cur, const ShapeID& t, int32_t a) {
  if (!t.valid()) return ShapeID{};
  auto [it, created] = map.emplace(t, ShapeLinks{});
  if (created) {
    map[cur].down = t;
    it->second.up = cur;
    return t;
  }
  const ShapeID e = it->second.up;
  // Here equality lets cur win, whereas in LinkShapeAbove it keeps the old neighbour.
  bool take_cur;
  if (!cur.valid()) take_cur = false;
  else if (!e.valid()) take_cur = true;
  else take_cur = ShapeRunsAgainstCut(cur, a) == ShapesStack(cur, e);
  if (!take_cur) return ShapeID{};
  // Clearing the old link keeps both directions consistent; otherwise CollectColumn would reach t
  // from two columns.
  if (e.valid()) map[e].down = ShapeID{};
  map[cur].down = t;
  // t may already stand in heads. Its valid up link is what makes WriteShapesByColumn pass over it
  // there.
  map[t].up = cur;
  // t brings along everything chained below it, so the walk goes on from the lowest shape of that
  // chain and not from t.
  ShapeID low = t;
  for (auto f = map.find(low); f != map.end() && f->second.down.valid(); f = map.find(low)) low = f->second.down;
  return low;
}

}  // namespace

// ShapeDirection depends on this flag. If no direction can be found the flag keeps its former
// value.
void SetShapeDirectionFlag(CPathRgn& region, int32_t shape) {
  CPathShapeReader r(region, shape);
  int direction = 2;
  if (r.find_direction(direction)) region.shapes()[size_t(shape)].outer = region.direction() == direction ? 1 : 0;
}

// The order of the arguments matters: a is tested for lying inside b. Loops that meet and
// undecided cases count as stacked.
bool ShapesStack(const ShapeID& a, const ShapeID& b) {
  {
    CShapeIDReader ra(a), rb(b);
    if (ra.meets_loop(rb)) return true;
  }
  CShapeIDReader ra(a), rb(b);
  bool undecided = false;
  const bool inside = ra.is_inside(rb, ShapeDirection(a), &undecided);
  return inside || undecided;
}

// Only closed shapes with the same outer flag as x can share a column with it, so an open shape
// stays alone.
std::vector<ShapeID> CollectStackCandidates(const ShapeID& x, int32_t a, CPathRgn& level) {
  std::vector<ShapeID> out;
  const CBox3d bx = x.region->shapes()[size_t(x.shape)].bbox(x.region->path());
  const bool level_higher = level.z() > x.region->z();
  for (int32_t i = 0; i < level.shape_count(); ++i) {
    const ShapeID s{&level, i};
    if (!Closed(s) || Outer(s) != Outer(x)) continue;
    const CBox3d bs = level.shapes()[size_t(i)].bbox(level.path());
    // A cheap test of the boxes in XY before the loops are compared. Boxes that merely touch are
    // kept, because the comparisons are strict.
    if (bx.max.x < bs.min.x || bs.max.x < bx.min.x || bx.max.y < bs.min.y || bs.max.y < bx.min.y) continue;
    const ShapeID& h = level_higher ? s : x;
    const ShapeID& l = level_higher ? x : s;
    // The pair is sorted by height first, so the answer is the same whichever of the two levels x
    // is on: a higher shape that runs against the cut must hold the lower one, any other must lie
    // inside it.
    const bool stacks = ShapeRunsAgainstCut(h, a) ? ShapesStack(l, h) : ShapesStack(h, l);
    if (stacks) out.push_back(s);
  }
  return out;
}

// Levels are stored from the top down, so the level above has the next smaller index. With no map
// given, shapes that are already in a column can also reach pending.
ShapeID FindShapeAbove(CRgnContainer& set, int32_t a, const ShapeID& x, std::vector<ShapeID>& pending) {
  const int32_t i = LevelIndex(set, x.region);
  return PickStacked(i > 0 ? set.regions[size_t(i - 1)].get() : nullptr, a, x, pending, nullptr);
}

ShapeID FindShapeBelow(CRgnContainer& set, int32_t a, const ShapeID& x, std::vector<ShapeID>& pending) {
  return PickStacked(set.level_below(x.region->z()), a, x, pending, nullptr);
}

namespace {

// Searches from the last level upwards or from the first downwards, for shapes of the direction
// that belongs to that pass. Because the two passes take opposite directions, no shape is a seed
// in both.
ShapeID NextSeed(CRgnContainer& set, int32_t a, const ShapeNodeMap& map, bool upward) {
  const int32_t n = int32_t(set.regions.size());
  for (int32_t k = 0; k < n; ++k) {
    CPathRgn* level = set.regions[size_t(upward ? n - 1 - k : k)].get();
    for (int32_t i = 0; i < level->shape_count(); ++i) {
      const ShapeID s{level, i};
      if (ShapeRunsAgainstCut(s, a) != upward && !map.count(s)) return s;
    }
  }
  return ShapeID{};
}

}  // namespace

// After a stop map and heads are only partly built and must not be used.
int16_t BuildShapeColumns(CRgnContainer& set, int32_t a, ShapeNodeMap& map, std::vector<ShapeID>& heads) {
  map.clear();
  heads.clear();
  std::vector<ShapeID> pending;
  // Upward: shapes cut with the cut side, chained from the bottom up to their tops.
  for (ShapeID seed = NextSeed(set, a, map, true); seed.valid(); seed = NextSeed(set, a, map, true)) {
    // Enters the seed without links. Without this an open shape, or one with nothing above it,
    // would be returned by NextSeed again and again.
    map[seed];
    if (!Closed(seed)) {
      heads.push_back(seed);
      continue;
    }
    ShapeID cur = seed, top = seed;
    for (;;) {
      for (;;) {
        if (UserStopped()) return kShapeOrderStopped;
        const int32_t i = LevelIndex(set, cur.region);
        const ShapeID t = PickStacked(i > 0 ? set.regions[size_t(i - 1)].get() : nullptr, a, cur, pending, &map);
        const ShapeID next = LinkShapeAbove(map, cur, t, a, top);
        if (!next.valid()) break;
        cur = next;
      }
      // top is empty when the chain joined a column that already has its head.
      if (top.valid()) heads.push_back(top);
      ShapeID c;
      // Shapes set aside while chaining are used up before the next seed, so pending is empty when
      // a pass ends.
      if (!PopFree(pending, map, c)) break;
      map[c];
      cur = top = c;
    }
  }
  // The seeds came from the bottom up; reversing puts the chains found last first. The heads of
  // the downward pass are added behind them.
  std::reverse(heads.begin(), heads.end());
  // Downward: shapes cut against the cut side, chained from the top down.
  for (ShapeID seed = NextSeed(set, a, map, false); seed.valid(); seed = NextSeed(set, a, map, false)) {
    map[seed];
    // Going down, the seed itself is the head. It can still be linked under another shape later,
    // which is sorted out when the columns are written.
    heads.push_back(seed);
    if (!Closed(seed)) continue;
    ShapeID cur = seed;
    for (;;) {
      for (;;) {
        if (UserStopped()) return kShapeOrderStopped;
        const ShapeID t = PickStacked(set.level_below(cur.region->z()), a, cur, pending, &map);
        const ShapeID next = LinkShapeBelow(map, cur, t, a);
        if (!next.valid()) break;
        cur = next;
      }
      ShapeID c;
      if (!PopFree(pending, map, c)) break;
      map[c];
      heads.push_back(c);
      cur = c;
    }
  }
  return kShapeOrderDone;
}

// Follows the down links from head: for A above B above C it gives A, B, C. A shape that is not in
// the map ends the column.
ShapeColumn CollectColumn(const ShapeNodeMap& map, const ShapeID& head) {
  ShapeColumn column;
  for (ShapeID cur = head; cur.valid();) {
    column.push_back(ColumnEntry{cur, {}, 3});
    const auto it = map.find(cur);
    if (it == map.end()) break;
    cur = it->second.down;
  }
  return column;
}

int16_t EmitColumn(const ShapeColumn& column, int32_t a, const trOpInfo* record, CPath& out) {
  if (column.empty()) return kShapeOrderDone;
  if (!Closed(column.front().id)) {
    // Open shapes are never linked, so such a column consists of this one shape.
    COpenShapeAligner open;
    return int16_t(EmitAlignedShape(column.front().id, open, &out));
  }
  CFirstShapeAligner first(column, a, record);
  // The unsigned stop status 60280 becomes -5256 as a 16-bit signed value, which is
  // kShapeOrderStopped.
  if (const uint16_t st = EmitAlignedShape(column.front().id, first, &out)) return int16_t(st);
  for (size_t i = 1; i < column.size(); ++i) {
    // out serves as both source and target: the aligner reads where the last written shape ended
    // before the new one is appended.
    CNotFirstShapeAligner next(out);
    if (const uint16_t st = EmitAlignedShape(column[i].id, next, &out)) return int16_t(st);
  }
  return kShapeOrderDone;
}

// A stop while the columns are built leaves out unchanged; a stop while they are written leaves it
// partly filled.
int16_t WriteShapesByColumn(CRgnContainer& set, CPath& out, int32_t a, const trOpInfo* record) {
  ShapeNodeMap map;
  std::vector<ShapeID> heads;
  if (const int16_t st = BuildShapeColumns(set, a, map, heads)) return st;
  std::set<ShapeID> written;
  for (const ShapeID& head : heads) {
    // A head that was linked under a shape later, or written already, belongs to another column.
    const auto it = map.find(head);
    if (it != map.end() && it->second.up.valid()) continue;
    // A shape can be entered in heads more than once, for example when it is displaced after
    // having been a head; this writes it a single time.
    if (!written.insert(head).second) continue;
    const ShapeColumn column = CollectColumn(map, head);
    if (const int16_t st = EmitColumn(column, a, record, out)) return st;
  }
  return kShapeOrderDone;
}

// Moves the start to the middle of the first motion element. Elements A, B, C become second half
// of A, B, C, first half of A.
void WriteShapeFromMiddle(CLoopReader& reader, CPath& out) {
  std::vector<CFeature> features;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) features.push_back(reader.current(f));
  {
    std::unique_ptr<CLoopReader> probe(reader.clone());
    // A smooth closed loop has no corner to move the start away from, so it is copied unchanged.
    // The test runs on a clone.
    if (probe->is_closed_smooth()) {
      for (const CFeature& e : features) out.append(e);
      return;
    }
  }
  size_t first = features.size();
  for (size_t i = 0; i < features.size(); ++i)
    if (IsMoveElemKind(features[i].type)) {
      first = i;
      break;
    }
  if (first == features.size()) {
    for (const CFeature& e : features) out.append(e);
    return;
  }
  // Records in front of the first motion element stay in front; only the motion is rotated.
  for (size_t i = 0; i < first; ++i) out.append(features[i]);
  CFeature head = features[first], tail;
  // The split leaves the first half in head and puts the second in tail. If it fails, features
  // still holds the whole element and the shape is written in its old order.
  if (!head.split_at(0.5, nullptr, tail)) {
    for (size_t i = first; i < features.size(); ++i) out.append(features[i]);
    return;
  }
  out.append(tail);
  for (size_t i = first + 1; i < features.size(); ++i) out.append(features[i]);
  out.append(head);
}

int16_t WriteShapesByLevel(CRgnContainer& set, CPath& out) {
  for (auto& level : set.regions) {
    for (int32_t i = 0; i < level->shape_count(); ++i) {
      AppendCToolCode(out, NextShapeJmpStart);
      AppendCToolCode(out, EndJump);
      CPathShapeReader r(*level, i);
      WriteShapeFromMiddle(r, out);
    }
  }
  return kShapeOrderDone;
}

// Skips to each EndJump, collects the motion elements up to the next control record as one shape
// and drops everything else. Shapes are added to set a level at a time.
void SplitContourPath(CPath& path, const PathBufParams& params, CRgnContainer& set) {
  CPathRgn work(1, 0);
  CPathReader r(&path);
  CFeature f;
  r.reset();
  for (;;) {
    while (!r.at_end() && !(ControlCode(r.current(f)) == EndJump && r.index() >= 0)) r.next();
    if (r.at_end()) break;
    r.next();
    while (!r.at_end() && !IsMoveElemKind(r.current(f).type)) r.next();
    if (r.at_end()) break;
    // f was filled by the loop condition above and holds the first motion element, whose start
    // height decides the level.
    const double z = f.start().z;
    if (work.shape_count() == 0) {
      work.reset(1, z);
    } else if (std::fabs(work.z() - z) > xAccuracy) {
      // Only neighbouring shapes are gathered: heights -2, -2, -4 give a region with two shapes
      // and one with a single shape.
      RgnContainerAdd(&set, work);
      work.reset(1, z);
    }
    work.ensure_path();
    work.begin_shape_with(true, true, -1, params);
    while (!r.at_end() && r.current(f).type != kFeatCTool) {
      if (IsMoveElemKind(f.type)) work.add(f);
      r.next();
    }
    work.end_shape();
    const int32_t s = work.shape_count() - 1;
    // The columns depend on both results: the closed flag decides whether a shape can be chained,
    // the direction flag which pass takes it.
    work.shapes()[size_t(s)].update_closed(work.path());
    SetShapeDirectionFlag(work, s);
  }
  // The last level has no change of height after it that would hand it over.
  if (work.shape_count() > 0) RgnContainerAdd(&set, work);
  work.reset(1, 0);
}

// Returns before writing anything if no level holds a shape. Otherwise the output is framed by an
// entry end and a closing retract pair, which is appended even after a stop.
int16_t WriteOrderedShapes(const trOpInfo* record, int32_t tool, CRgnContainer& set, CPath& out) {
  bool any = false;
  for (auto& level : set.regions) any = any || level->shape_count() > 0;
  if (!any) return kShapeOrderNothing;
  AppendCToolCode(out, EndEntryCT);
  int16_t status;
  // Without a record the shapes are written by level.
  if (record && pathops::GetInfoOption(*record, pathops::kInfoOptionByColumn) != 0) {
    const int32_t a = pathops::GetOpInfoSetting(*record, tool);
    status = WriteShapesByColumn(set, out, a, record);
  } else {
    status = WriteShapesByLevel(set, out);
  }
  AppendCToolCode(out, RetractJmpStart);
  AppendCToolCode(out, EndJump);
  return status;
}

int16_t ReorderContourShapes(int16_t op) {
  const int16_t slot = pathops::GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(0, slot)) return kShapeOrderNothing;
  CPath toolpath;
  if (!toolpath.open_ex(0, slot, false, 1, 0)) return kShapeOrderNothing;
  CPath result;
  result.open(2, -1);
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  SplitContourPath(toolpath, DefaultWriterParams(), *set);
  // The shared pointer keeps the record alive while the writers and aligners use it as a plain
  // pointer.
  const std::shared_ptr<trOpInfo> record = pathops::GetOpInfo(op);
  const int16_t status = WriteOrderedShapes(record.get(), pathops::GetOpTool(op), *set, result);
  // The toolpath is replaced only by a complete result; on a stop or with nothing to order the
  // operation keeps what it had.
  if (status == kShapeOrderDone) toolpath.swap(result);
  // After a successful swap result holds the old toolpath, so that is what is closed here.
  result.close();
  CloseRgnPath(&set);
  toolpath.close();
  return status;
}

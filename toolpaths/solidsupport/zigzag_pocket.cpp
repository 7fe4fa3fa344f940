// The zig-zag pocket driver, its entry and link moves, and its periphery passes and ramps.
#include "toolpaths/solidsupport/zigzag_pocket.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "geometry/arc_measures.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/solidsupport/pass_links.h"

using namespace ZigZagInfo;

namespace {

// Marker codes of the ramps and periphery passes.
constexpr int32_t PeriphRampStartCT = 44;
// RampAlongLoop brackets the climb round one loop with this code and the start code above it.
constexpr int32_t PeriphRampEndCT = 45;
// This pair brackets the copy of a single loop; the link leading to that loop is written before
// the bracket opens.
constexpr int32_t ClearPeriphStartCT = 46;
constexpr int32_t ClearPeriphEndCT = 47;

// An empty slot gives -1, which matches none of the kinds tested here. The index itself is not
// checked, so callers keep it inside the list.
int32_t NodeKind(const trShapeList& nodes, int32_t i) {
  const auto& n = nodes[static_cast<size_t>(i)];
  return n ? n->nesting_parity : -1;
}

// Loops of these two kinds are restarted at the fill's start point before a periphery pass or
// ramp; loops of other kinds keep their own beginning.
bool IsKindZeroOrTwo(int32_t kind) { return kind == 0 || kind == 2; }

// A temporary path, released with its holder.
struct TempPath {
  CPath p;
  // Opened on construction and closed on destruction, so early exits and continue statements need
  // no close call. Copying is deleted because two holders would close the same path.
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;
};

bool FirstMotionPoint(CPath& path, TPt3d* p) { return path.first_point(p, nullptr); }

}  // namespace

// ---- Parameters and groups ----

void FillParamsFromInfo(trOpInfo& info, ScanFillParams& p, double z) {
  p.cutAngle = info.get(kCutAngle);
  p.stepover = info.get(kStepover);
  p.z = z;
  p.flatEdgeLines = info.get(kFlatEdgeLines);
  p.mergeWindow = p.flatEdgeLines ? std::min(info.get(kFlatMergeWindow), 0.99 * p.stepover) : 0.0;
  p.boundaryExcursions = info.get(kBoundaryExcursions);
  p.sameLineLinks = info.get(kSameLineLinks);
  p.descendingLines = info.get(kDescendingLines);
  p.stayDown = info.get(kStayDown);
  p.followBoundary = info.get(kFollowBoundary);
  // The sub-kind shares its offset, 3708, with the ramp height of entry kind 4, so it may be
  // written for kind 2 alone.
  if (info.get(kEntryKind) == 2) {
    // A ramp entry then runs along the cut direction.
    info.set(kEntrySubKind, int32_t(3));
    info.set(kEntryAngle, p.cutAngle);
  }
}

bool IsNodeInGroup(const trShapeList& nodes, int32_t i, int32_t g) {
  // Links may form cycles: every node is followed once.
  std::set<int32_t> seen;
  // Depth-first walk up the parent links with an explicit stack. The comparison with g comes
  // before the range and null checks, so i equal to g is a member at once, while dangling links
  // are skipped.
  std::vector<int32_t> todo{i};
  while (!todo.empty()) {
    const int32_t n = todo.back();
    todo.pop_back();
    if (n == g) return true;
    if (n < 0 || n >= static_cast<int32_t>(nodes.size()) || !nodes[static_cast<size_t>(n)]) continue;
    if (!seen.insert(n).second) continue;
    for (const trTransition& t : nodes[static_cast<size_t>(n)]->parents) todo.push_back(t.shape);
  }
  return false;
}

void AddEntryPoint(const TPt3d& p, uint8_t flag, std::vector<EntryPoint>& entries) {
  entries.push_back({flag, p.x, p.y, p.z});
}

void WriteShapeToRegion(CLoopReader& reader, double z, int32_t, CPathRgn& region) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    // Elements that are not path motion go into the region unchanged, because they have no height
    // to set.
    if (IsPathMotionType(f.type)) f.set_coord(2, z);
    region.add(f);
  }
}

// The order matters: loops are oriented first because the fill depends on their direction, then
// filled, then the connections are repaired, and entries are placed last on the finished pass. The
// reversal happens in the caller's loops, so the later periphery passes run in the same
// directions.
int32_t FillRegionGroup(std::vector<CPath>& loops, CPath& q, const ScanFillParams& params, trOpInfo& info,
                        const std::vector<int32_t>& kinds, int32_t tool, int32_t groupNode, trShapeList& nodes,
                        std::vector<EntryPoint>& entries) {
  // Boundaries counter-clockwise, everything else clockwise.
  for (size_t i = 0; i < loops.size(); ++i) {
    CPathReader r(&loops[i]);
    int dir = 0;
    // A boundary keeps direction value 1 and other kinds keep any other value; a mismatch reverses
    // the loop. A loop for which the reader reports no direction stays as it is.
    if (r.is_clockwise(dir) && (dir == 1) != (kinds[i] == 0)) loops[i].reverse();
  }
  // The pointers refer into the vector, so loops must not grow or shrink while the set is in use.
  std::vector<CPath*> ptrs;
  for (auto& l : loops) ptrs.push_back(&l);
  const ScanLoopSet set{static_cast<int32_t>(loops.size()), ptrs.data()};
  const int32_t status = ScanFillRegion(params, set, q, set.count, loops.data());
  if (status != 0) return status;
  // ScanFillRegion returns 0 even when no line was cut, so an empty result is recognised here by
  // its element count.
  if (q.count() == 0) return -5265;
  if (params.boundaryExcursions && params.stayDown && params.followBoundary) {
    TempPath fixed;
    // The swap hands the corrected path to the caller, and the holder closes the replaced one.
    if (!CheckPathContinuity(q, false, false, &fixed.p)) q.swap(fixed.p);
  }
  PlaceEntriesAndLinks(q, params, info, loops, kinds, tool, groupNode, nodes, entries);
  return 0;
}

void ZigZagPocketFill(int32_t first, trShapeList& nodes, CPath& shapePath, trOpInfo& info, trPassList& out,
                      int32_t tool) {
  // A tool number of 0 is accepted; negative numbers are refused.
  if (nodes.empty() || !shapePath.is_open() || tool < 0) return;
  TPt3d p0;
  // The whole level is cut at the height of the shape path's first point, or at 0 when it has no
  // point.
  const double z = FirstMotionPoint(shapePath, &p0) ? p0.z : 0.0;
  ScanFillParams params;
  FillParamsFromInfo(info, params, z);
  const int32_t count = static_cast<int32_t>(nodes.size());
  // Slots below top are the possible group boundaries, slots from top on are the shapes to fill.
  // Clamping keeps both loops inside the list, whatever count the caller passes.
  const int32_t top = std::clamp(first, 0, count);
  for (int32_t g = 0; g < top; ++g) {
    if (NodeKind(nodes, g) != 0) continue;
    std::vector<CPath> loops;
    std::vector<int32_t> kinds;
    int32_t groupNode = -1;
    auto region = std::make_shared<CPathRgn>(GetOpInfoSetting(info, tool) == 0 ? 1 : 0, z);
    for (int32_t i = top; i < count; ++i) {
      // A shape linked to more than one boundary joins each of those groups and is filled once per
      // group.
      if (!nodes[static_cast<size_t>(i)] || !IsNodeInGroup(nodes, i, g)) continue;
      trShape& shape = *nodes[static_cast<size_t>(i)];
      if (!shape.has_features()) continue;
      loops.emplace_back();
      loops.back().open(2, -1);
      CPockShapeReader reader(shape, shapePath);
      CopyReaderToPath(reader, loops.back());
      const int32_t kind = shape.nesting_parity;
      // Pushed together with its loop, so kinds[i] describes loops[i]; orientation and periphery
      // passes rely on this.
      kinds.push_back(kind);
      // The first shape of kind 0 stands for the group in the entry moves and pass records. It
      // stays -1 when the group has none.
      if (groupNode < 0 && kind == 0) groupNode = i;
      region->begin_shape(true, kind == 0, -1);
      CPockShapeReader second(shape, shapePath);
      WriteShapeToRegion(second, z, 0, *region);
      region->end_shape();
    }
    if (loops.empty()) continue;
    TempPath q;
    std::vector<EntryPoint> entries;
    const int32_t status = FillRegionGroup(loops, q.p, params, info, kinds, tool, groupNode, nodes, entries);
    if (status != 0) {
      // The other groups keep their toolpath: this one is left out and said so.
      KvLogInfo("zig-zag pocket: region group of shape %d gives no pass (status %d); the other groups go on", g,
                status);
      // The loops are plain paths without a holder, so they have to be closed on this exit as well
      // as at the end of the group.
      for (auto& l : loops) l.close();
      continue;
    }
    {
      CPathReader preview(&q.p);
      DrawPathPreview(preview);
    }
    TPt3d start;
    // Read after the fill has its entries, so this is where the finished pass begins, including a
    // lengthened start or entry move.
    const bool hasStart = q.p.first_point(&start, nullptr);
    TempPath lead;
    const bool periphery = info.get(kPeripheryPasses) != 0;
    const bool before = info.get(kPeripheryBefore) != 0;
    // Ramps take precedence: for entry kind 4, AddPeripheryRamps also writes the periphery passes
    // that come before the fill, so the other branch must not add them again.
    if (info.get(kEntryKind) == 4) AddPeripheryRamps(loops, info, kinds, hasStart ? &start : nullptr, lead.p);
    else if (periphery && before) AddPeripheryPasses(loops, hasStart ? &start : nullptr, &kinds, lead.p);
    // Passes after the fill get neither a start nor kinds, so the loops are not restarted and no
    // link returns to the fill.
    if (periphery && !before) AddPeripheryPasses(loops, nullptr, nullptr, q.p);
    CPath s;
    s.open(2, -1);
    // Whatever must be cut before the fill goes in first; the lead path stays empty when there are
    // no ramps or early passes.
    lead.p.copy_to(s);
    q.p.copy_to(s);
    // Taken before the group's first push, so its records share one index. With 3 records already
    // in out, a group with two entries adds two records of index 3: the first carries the path and
    // region with done 0, the second just its point with done 1.
    const int32_t firstIndex = static_cast<int32_t>(out.size());
    for (size_t k = 0; k < entries.size(); ++k) {
      trEntryHole rec;
      InitContourSliceContext(rec);
      rec.done = k == 0 ? 0 : 1;
      rec.start_clip = entries[k].flag ? 1 : 0;
      rec.op_flag = 0;
      rec.region = groupNode;
      rec.group = -1;
      rec.index = firstIndex;
      rec.start = {entries[k].x, entries[k].y, entries[k].z};
      rec.top = z;
      if (k == 0) {
        rec.path = s;
        rec.regions[0] = std::make_shared<CPathRgn>(*region);
      }
      out.push_back(rec);
    }
    s.close();
    for (auto& l : loops) l.close();
  }
}

void ZigZagLevelFill(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                     int32_t tool) {
  ZigZagPocketFill(first, regions, set.path, info, list, tool);
}

// ---- Entries and links ----

double GetEntryClearance(int32_t tool, const trOpInfo& info) {
  if (info.machineType() != 0 || (info.kind() != 1 && info.kind() != 2)) return 0;
  if (GetToolStatus(tool) != 2 || GetToolType(tool) != 0) return 0;
  // The factor scales the diameter: 0.5 with radius 5 gives 5. For radius 0 it serves as a plain
  // distance, since the product would be 0.
  const double factor = info.get(kEntryClearance);
  const double r = GetMTlRad(tool);
  return r == 0 ? factor : factor * 2 * r;
}

// For kind 2 the point lies on the straight line between the element's ends. Start (0,0), end
// (10,0) and ramp length 3 give (3,0), and EntryEndPoint gives (7,0). Other kinds use the
// element's own ends.
TPt3d EntryStartPoint(const CFeature& f, const trOpInfo& info) {
  TPt3d p = f.start();
  if (info.get(kEntryKind) != 2) return p;
  const TPt3d s = f.start(), e = f.end();
  const double len = info.get(kRampLength);
  // Ends that coincide in XY give no direction to measure along, so the point stays at the
  // element's start.
  if ((std::fabs(s.x - e.x) <= UnitTolerance() && std::fabs(s.y - e.y) <= UnitTolerance()) || len <= 0.00005)
    return p;
  PointBackFromEnd(p, e, s, len);  // len from the start towards the end
  return p;
}

TPt3d EntryEndPoint(const CFeature& f, const trOpInfo& info) {
  TPt3d p = f.end();
  if (info.get(kEntryKind) != 2) return p;
  const TPt3d s = f.start(), e = f.end();
  const double len = info.get(kRampLength);
  if ((std::fabs(s.x - e.x) <= UnitTolerance() && std::fabs(s.y - e.y) <= UnitTolerance()) || len <= 0.00005)
    return p;
  PointBackFromEnd(p, s, e, len);
  return p;
}

void BuildPocketEntry(const trOpInfo& info, const TPt3d& rampStart, const TPt3d& rampEnd, const trShape& node,
                      int32_t tool, CPath& path) {
  const int32_t kind = info.get(kEntryKind);
  // Kind 4 is handled by AddPeripheryRamps instead, so nothing is written for it here.
  if (kind < 1 || kind > 3) return;
  // Written as a negated comparison so that a NaN value also gives no ramp. The path then stays
  // empty, and the caller's line from the entry point to the element still follows.
  if (kind == 2 && !(info.get(kEntryRampCheck) > UnitTolerance())) return;
  EntryMoveBuilder(info, rampStart, node, tool, path, &rampEnd);
}

void LineToFeatureStart(const TPt3d& p, const CFeature& f, CPath& path) {
  const TPt3d s = f.start();
  // Compared in XY alone: a pure height difference gives no line.
  if (std::fabs(p.x - s.x) <= 1e-10 && std::fabs(p.y - s.y) <= 1e-10) return;
  CFeature line(f);  // the element's attributes and custom data
  line.set_type(kFeatLine);
  line.set_start(p);
  line.set_end(s);
  path.append(line);
}

namespace {

// The start of f moved d back along the line through its end and start, f lengthened to it.
void LengthenBack(CFeature& f, double d, CPath& out) {
  TPt3d s;
  // The negative distance goes past the start, away from the end: a line from (0,0) to (10,0) with
  // d 6 then starts at (-6,0). The height stays that of the old start.
  PointBackFromEnd(s, f.end(), f.start(), -d);
  s.z = f.start().z;
  if (f.type == kFeatLine || f.type == kFeatRapid) {
    f.set_start(s);
  } else {
    // Moving the start of an arc would change its shape, so it is left alone and a straight piece
    // with its attributes is put in front. The caller appends the arc itself afterwards.
    CFeature lead;
    lead.set_type(kFeatLine);
    lead.set_start(s);
    lead.set_end(f.start());
    lead.u.std_feat.attr = f.u.std_feat.attr;
    lead.u.std_feat.attr_kind = f.u.std_feat.attr_kind;
    out.append(lead);
  }
}

// Computes the same point as LengthenBack without changing the element, so a link can aim at a
// start that has not been moved yet.
TPt3d StartAfterLengthening(const CFeature& f, double d) {
  TPt3d s;
  PointBackFromEnd(s, f.end(), f.start(), -d);
  s.z = f.start().z;
  return s;
}

void WriteEntry(const trOpInfo& info, const CFeature& f, const trShape& node, int32_t tool, CPath& out) {
  // Held until the function returns, so the marking spans both the entry move and the line that
  // joins it to the element.
  std::optional<MarkMoves> marks;
  if (info.IsLimitPairAscending()) marks.emplace(out, StartEntryCT, EndEntryCT);
  const TPt3d a = EntryStartPoint(f, info), b = EntryEndPoint(f, info);
  BuildPocketEntry(info, a, b, node, tool, out);
  LineToFeatureStart(a, f, out);
}

}  // namespace

// Rebuilds q element by element in a second path and swaps it in at the end. Nibble 0 of an
// element decides its treatment: 2 is a connection to be routed or replaced by a link, 1 a pass
// that can be lengthened backwards.
void PlaceEntriesAndLinks(CPath& q, const ScanFillParams& params, const trOpInfo& info, std::vector<CPath>& loops,
                          const std::vector<int32_t>& kinds, int32_t tool, int32_t groupNode, trShapeList& nodes,
                          std::vector<EntryPoint>& entries) {
  (void)kinds;
  // The start is pushed back by the tool radius plus the extra clearance: radius 5 and clearance 5
  // give 10.
  const double d = GetEntryClearance(tool, info) + GetMTlRad(tool);
  const trShape fallback;
  const trShape& node = (groupNode >= 0 && groupNode < static_cast<int32_t>(nodes.size()) &&
                         nodes[static_cast<size_t>(groupNode)])
                            ? *nodes[static_cast<size_t>(groupNode)]
                            : fallback;
  // RouteAroundIslands reads the loops through RunningScanFill, and the state made by
  // ScanFillRegion ended when that call returned. This one must live until the walk over q is
  // finished.
  ScanFillState state(static_cast<int32_t>(loops.size()), loops.data());  // the loops the routing walks
  TempPath o;
  const int32_t n = q.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    q.get(i, f);
    bool lengthened = false;
    // When the tool stays down just the first element can be lengthened, as later passes are
    // reached through the material.
    if (f.nibble(0) == 1 && (!params.stayDown || i == 0)) {
      LengthenBack(f, d, o.p);
      // Distance 0, because LengthenBack has already moved a line's start; passing d again would
      // count the clearance twice.
      AddEntryPoint(StartAfterLengthening(f, 0), 0, entries);
      lengthened = true;
    }
    if (f.nibble(0) == 2) {
      if (params.stayDown) {
        // The connection is cut like a pass, so it becomes a line before it is split at the
        // islands.
        f.set_type(kFeatLine);
        ZigZag::RouteAroundIslands(f, o.p, entries, params.z);
        continue;
      }
      if (i + 1 >= n) continue;  // nothing follows to enter
      CFeature g;
      q.get(i + 1, g);
      // The entry is built in its own path first: the link has to end at the entry's first point,
      // which is not known until the entry exists.
      TempPath e;
      if (g.nibble(0) == 1) {
        // Uses the same d as LengthenBack will on the next turn of the loop, so the link ends
        // exactly where the lengthened pass begins.
        g.set_start(StartAfterLengthening(g, d));
      } else {
        std::optional<MarkMoves> marks;
        if (info.IsLimitPairAscending()) marks.emplace(e.p, StartEntryCT, EndEntryCT);
        const TPt3d a = EntryStartPoint(g, info), b = EntryEndPoint(g, info);
        BuildPocketEntry(info, a, b, node, tool, e.p);
        LineToFeatureStart(a, g, e.p);
        TPt3d top;
        // g is a local copy; moving its start changes the link's target and the entry point, not
        // the element still to be read from q.
        if (e.p.first_point(&top, nullptr)) g.set_start(top);
      }
      AddEntryPoint(g.start(), 1, entries);
      LinkMove(o.p, f.start(), g.start(), false, nullptr);
      e.p.copy_to(o.p);
      continue;
    }
    // The first element has no link before it, so its entry is written here unless lengthening
    // already lets it start outside.
    if (i == 0 && !lengthened) {
      AddEntryPoint(f.start(), 1, entries);
      WriteEntry(info, f, node, tool, o.p);
    }
    o.p.append(f);
  }
  q.swap(o.p);
}

namespace ZigZag {

namespace {

struct LoopHit {
  TPt3d p;
  double dist2 = 0;
  double pos = 0;  // loop position: element + parameter
  int32_t loop = 0;
};

double ElementLength(int32_t loop, int32_t e) {
  const ScanFillState* s = RunningScanFill();
  return s->loops[static_cast<size_t>(loop)][static_cast<size_t>(e)].feature.length();
}

// Length along the loop from position a to position b walking forward (dir 1) or backward.
double LengthAlong(int32_t loop, double a, double b, int32_t dir) {
  int32_t n = 0;
  LoopElementCount(loop, &n);
  if (n <= 0) return 0;
  if (dir == 0) std::swap(a, b);
  // Position n, the end of the last element, is held on element n-1 with parameter 1 instead of
  // running past the loop.
  const int32_t ea = std::clamp(static_cast<int32_t>(std::floor(a)), 0, n - 1);
  const int32_t eb = std::clamp(static_cast<int32_t>(std::floor(b)), 0, n - 1);
  const double ta = a - ea, tb = b - eb;
  // Within one element this applies only when b is not behind a. Otherwise the walk goes right
  // round: from 0.75 to 0.25 on that square it is 2.5 + 30 + 2.5 = 35.
  if (ea == eb && tb >= ta) return (tb - ta) * ElementLength(loop, ea);
  double total = (1 - ta) * ElementLength(loop, ea);
  for (int32_t e = (ea + 1) % n; e != eb; e = (e + 1) % n) total += ElementLength(loop, e);
  return total + tb * ElementLength(loop, eb);
}

CFeature Piece(const CFeature& c, const TPt3d& a, const TPt3d& b) {
  CFeature f(c);
  f.set_start(a);
  f.set_end(b);
  return f;
}

}  // namespace

void RouteAroundIslands(const CFeature& c, CPath& out, std::vector<EntryPoint>& entries, double z) {
  const ScanFillState* state = RunningScanFill();
  const TPt3d s = c.start(), t = c.end();
  std::vector<LoopHit> hits;
  // A connection without length in XY is not intersected; having no hits, it is appended unchanged
  // below.
  const bool degenerate = std::fabs(s.x - t.x) <= 1e-12 && std::fabs(s.y - t.y) <= 1e-12;
  if (state && !degenerate) {
    const double u = UnitTolerance();
    for (size_t l = 0; l < state->loops.size(); ++l) {
      const auto& elems = state->loops[l];
      // Duplicates are searched within one loop, so two loops touching at a point still count one
      // crossing each.
      std::vector<LoopHit> mine;
      for (size_t e = 0; e < elems.size(); ++e) {
        std::vector<FeatHit> fh;
        if (!c.intersections(elems[e].feature, u, fh)) continue;
        for (const FeatHit& h : fh) {
          // Meeting points of the elements themselves, not of their extensions.
          if (h.t1 < -1e-9 || h.t1 > 1 + 1e-9 || h.t2 < -1e-9 || h.t2 > 1 + 1e-9) continue;
          // The connection's own ends lie on the loops it joins: they are no crossing.
          if ((std::fabs(h.pt.x - s.x) <= u && std::fabs(h.pt.y - s.y) <= u) ||
              (std::fabs(h.pt.x - t.x) <= u && std::fabs(h.pt.y - t.y) <= u))
            continue;
          // A vertex is met by the two elements that share it: keep one hit there.
          bool dup = false;
          for (const LoopHit& m : mine) dup = dup || (std::fabs(m.p.x - h.pt.x) <= u && std::fabs(m.p.y - h.pt.y) <= u);
          if (dup) continue;
          LoopHit hit;
          hit.p = h.pt;
          hit.p.z = z;
          hit.dist2 = (h.pt.x - s.x) * (h.pt.x - s.x) + (h.pt.y - s.y) * (h.pt.y - s.y);
          // The loop element's parameter is used here, not the connection's, because WalkLoop and
          // LengthAlong measure along the loop.
          hit.pos = static_cast<double>(e) + std::clamp(h.t2, 0.0, 1.0);
          hit.loop = static_cast<int32_t>(l);
          mine.push_back(hit);
        }
      }
      hits.insert(hits.end(), mine.begin(), mine.end());
    }
  }
  // In order of distance from the start, hits 0 and 1, 2 and 3 and so on become the way into and
  // out of a loop.
  std::stable_sort(hits.begin(), hits.end(), [](const LoopHit& a, const LoopHit& b) { return a.dist2 < b.dist2; });
  auto linkTo = [&](const TPt3d& from) {
    AddEntryPoint(t, 1, entries);
    LinkMove(out, from, t, false, nullptr);
  };
  if (hits.empty()) {
    out.append(c);
    return;
  }
  // A single crossing has no partner to walk to, so the connection is replaced by a link from its
  // start.
  if (hits.size() == 1) {
    linkTo(s);
    return;
  }
  // The pairs are checked before anything is written, so a refused connection leaves no
  // half-finished route in out. Loops 0,0,1,1 pass; 0,1,1,0 gives a link.
  for (size_t i = 1; i < hits.size(); i += 2)
    if (hits[i - 1].loop != hits[i].loop) {
      linkTo(s);
      return;
    }
  out.append(Piece(c, s, hits[0].p));
  for (size_t i = 1; i < hits.size(); ++i) {
    if (i % 2 == 1) {
      const LoopHit& a = hits[i - 1];
      const LoopHit& b = hits[i];
      // The shorter way round is taken, and equal lengths go forward.
      const int32_t dir = LengthAlong(a.loop, a.pos, b.pos, 1) <= LengthAlong(a.loop, a.pos, b.pos, 0) ? 1 : 0;
      std::vector<ShapePoint> pts{{a.p.x, a.p.y, 0}};
      WalkLoop(pts, a.loop, a.pos, b.pos, dir);
      AppendBulgeShape(out, static_cast<int32_t>(pts.size()), pts.data(), z);
    } else {
      out.append(Piece(c, hits[i - 1].p, hits[i].p));
    }
  }
  // An odd count leaves the last hit unpaired. With three hits the route runs to hit 0, round to
  // hit 1, straight to hit 2, and ends with a link to the target.
  if (hits.size() % 2 == 0) out.append(Piece(c, hits.back().p, t));
  else linkTo(hits.back().p);
}

}  // namespace ZigZag

// ---- Periphery passes and ramps ----

int32_t LocateOnLoop(const TPt3d& p, CPath& loop, int32_t* element, double* param) {
  const double u = UnitTolerance();
  // Elements are tried in order, so a corner shared by elements 1 and 2 is reported as the end of
  // element 1.
  for (int32_t i = 0; i < loop.count(); ++i) {
    CFeature f;
    loop.get(i, f);
    if (!IsPathMotionType(f.type)) continue;
    const TPt3d s = f.start(), e = f.end();
    auto near = [&](const TPt3d& a) { return std::fabs(a.x - p.x) <= u && std::fabs(a.y - p.y) <= u; };
    if (near(s)) {
      *element = i;
      *param = 0;
      return 2;
    }
    if (near(e)) {
      *element = i;
      *param = 1;
      return 3;
    }
    const double t = f.param(p);
    if (t < 0 || t > 1) continue;
    TPt3d q;
    // A parameter in range does not prove that the point is on the element, so the point is
    // evaluated and compared.
    if (!f.eval(t, &q, nullptr) || !near(q)) continue;
    *element = i;
    *param = t;
    return 0;
  }
  return 1;
}

// False when p is not on the loop or the restart fails. A point at the end of element 1 restarts
// at element 2 with parameter 0, which avoids a split of zero length.
bool RestartLoopAtPoint(const TPt3d& p, CPath& loop) {
  int32_t e = 0;
  double t = 0;
  if (LocateOnLoop(p, loop, &e, &t) == 1) return false;
  if (t >= 1) {
    // At an element's end: the loop begins with the next one.
    e = (e + 1) % std::max(loop.count(), 1);
    t = 0;
  }
  if (e == 0 && t <= 1e-9) return true;
  return loop.restart_at(e, t);
}

void AddPeripheryPasses(std::vector<CPath>& loops, const TPt3d* start, const std::vector<int32_t>* kinds, CPath& p) {
  for (size_t i = 0; i < loops.size(); ++i) {
    CPath& loop = loops[i];
    // The result is ignored on purpose of the flow: a loop that does not hold the start is still
    // cut, from its own beginning.
    if (start && kinds && i < kinds->size() && IsKindZeroOrTwo((*kinds)[i])) RestartLoopAtPoint(*start, loop);
    TPt3d last, first;
    if (p.last_point(&last, nullptr) && loop.first_point(&first, nullptr)) LinkMove(p, last, first, false, nullptr);
    MarkMoves marks(p, ClearPeriphStartCT, ClearPeriphEndCT);
    loop.copy_to(p);
  }
  TPt3d last;
  // Returns the tool to the fill's start, because the caller appends the fill after these passes.
  if (start && p.last_point(&last, nullptr)) LinkMove(p, last, *start, false, nullptr);
}

int32_t AddPeripheryRamps(std::vector<CPath>& loops, const trOpInfo& info, const std::vector<int32_t>& kinds,
                          const TPt3d* start, CPath& p) {
  if (loops.empty() || !start) return 0;
  const double top = info.get(kRampHeight) + info.get(kRampReference);
  const double slope = info.get(kRampSlope);
  const bool periphery = info.get(kPeripheryPasses) != 0 && info.get(kPeripheryBefore) != 0;
  {
    MarkMoves entry(p, StartEntryCT, EndEntryCT);
    TempPath t;
    for (size_t i = 0; i < loops.size(); ++i) {
      CPath& loop = loops[i];
      const int32_t kind = i < kinds.size() ? kinds[i] : 0;
      // Loops of kind 0 or 2 get a ramp only when the fill's start lies on them; other loops ramp
      // down to their own first point.
      if (!IsKindZeroOrTwo(kind) || RestartLoopAtPoint(*start, loop)) {
        t.p.clear();
        if (RampAlongLoop(top, loop, t.p, slope)) {
          TPt3d last, rampTop;
          // The ramp is built climbing, so its last point is the top, where the descending tool
          // has to arrive.
          if (p.last_point(&last, nullptr) && t.p.last_point(&rampTop, nullptr))
            LinkMove(p, last, rampTop, false, nullptr);
          // Reversed on copying: the ramp descends and ends at the loop's start, from where the
          // periphery pass below can continue.
          t.p.copy_reversed_to(p);
        }
      }
      if (periphery) {
        TPt3d last, first;
        if (p.last_point(&last, nullptr) && loop.first_point(&first, nullptr)) LinkMove(p, last, first, false, nullptr);
        MarkMoves marks(p, ClearPeriphStartCT, ClearPeriphEndCT);
        loop.copy_to(p);
      }
    }
  }
  TPt3d last;
  if (p.last_point(&last, nullptr)) LinkMove(p, last, *start, false, nullptr);
  return 0;
}

bool RampAlongLoop(double top, CPath& loop, CPath& t, double slope) {
  TPt3d cur;
  if (!loop.first_point(&cur, nullptr) || loop.count() == 0) return false;
  double z = cur.z;
  bool abandoned = false;
  {
    MarkMoves marks(t, PeriphRampStartCT, PeriphRampEndCT);
    const int32_t n = loop.count();
    double turnStart = z;
    bool done = false;
    for (int32_t step = 0; !done; ++step) {
      // Counts back from the last element and wraps: with four elements the steps take 3, 2, 1, 0,
      // 3 and so on.
      const int32_t i = n - 1 - (step % n);
      CFeature e;
      loop.get(i, e);
      if (e.type == kFeatCTool) {
        t.append(e);
      } else if (IsPathMotionType(e.type)) {
        // Backward walking and reversed elements cancel out when the finished ramp is reversed, so
        // the descent follows the loop's own direction.
        e.reverse();
        const double l = e.length();
        TPt3d s = e.start(), en = e.end();
        s.z = z;
        // At slope 0.1 an element of length 10 climbs 1. From 0 to a top of 2.5, the third element
        // would run from 2 to 3 and is trimmed at parameter 0.5.
        en.z = z + l * slope;
        e.set_start(s);
        e.set_end(en);
        if (IsCircleKind(e.type)) {
          TPt3d c = FeatureCentre(e);
          c.z = (s.z + en.z) / 2;
          SetFeatureCentre(e, c);
        }
        if (en.z > top) {
          // Z rises linearly with the element's parameter: the plane is crossed at this one.
          e.trim_at((top - s.z) / (en.z - s.z), nullptr, true);
          done = true;
        }
        z = e.end().z;
        t.append(e);
        if (z >= top) done = true;  // reached the top exactly: nothing more to climb
      }
      if (!done && i == 0) {
        // A whole turn that raised nothing would never reach the top.
        if (!(z > turnStart)) {
          KvLogInfo("zig-zag pocket: a ramp along a loop gains no height (slope %g); the loop gets no ramp", slope);
          abandoned = true;
          break;
        }
        turnStart = z;
      }
    }
  }
  if (abandoned) {
    // Done after the marking's scope has ended, so the path is empty of markers too.
    t.clear();
    return false;
  }
  return true;
}

/*
 * Splits a pass at its crossings with the stock shapes and writes the pieces out marked as lying
 * in air or in material. Two routes do this: G3StockTrimmer::trim works on the shapes of a region,
 * TrimPassToStock on the last level of a G2StockTrimmer's inner set. Both collect the hits shape
 * by shape with a start flag for each shape, sort them along the pass, and write the stretch
 * between neighbouring crossings. In the second route state 1 is material, 2 a piece in air and 3
 * a whole uncrossed pass in air. The start flags must be settled before the sort, since the state
 * of the first piece is read from them.
 */
#include "pathdata/pocketgraph/stock_trimmers.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/store/stored_path.h"

namespace {

// Scratch path that lives as long as its scope, so the early returns in the functions below still
// close it.
struct TempPath {
  CPath path;
  TempPath() { path.open(2, -1); }
  ~TempPath() { path.close(); }
};

// Hits with the tangent flag removed; an odd count makes the shape count as not crossed (start
// flag 1); otherwise the earliest hit along the pass comes first, and a rotation by an odd number
// of places inverts the start flag.
void SettleHits(std::vector<LoopHit>& hits, uint8_t& start_flag) {
  // Tangent hits touch the shape without changing sides, so they must go before the parity check
  // below.
  hits.erase(std::remove_if(hits.begin(), hits.end(), [](const LoopHit& h) { return h.tangent != 0; }),
             hits.end());
  // A closed shape is entered as often as it is left, so an odd count can't be paired into pieces
  // and the shape is treated as missed.
  if (hits.size() % 2 == 1) {
    hits.clear();
    start_flag = 1;
    return;
  }
  if (hits.size() < 2) return;
  size_t best = 0;
  for (size_t i = 1; i < hits.size(); ++i) {
    const LoopHit& a = hits[i];
    const LoopHit& b = hits[best];
    if (a.probe_index < b.probe_index || (a.probe_index == b.probe_index && a.distance < b.distance))
      best = i;
  }
  // Only the earliest hit is brought to the front; the rest keep their cyclic order. With hits on
  // pass features 7, 2, 5, 9 the list becomes 2, 5, 9, 7: one place, so the start flag flips.
  std::rotate(hits.begin(), hits.begin() + std::ptrdiff_t(best), hits.end());
  if (best % 2 == 1) start_flag = start_flag ? 0 : 1;
}

// Parameter of the hit on its pass feature, used for sorting and cutting. Hits at a feature's
// start (place 2) or end (place 3) are pinned to exactly 0 or 1, so rounding can't leave a sliver.
// An unreadable feature gives 0.
double PassParam(CPath& pass, const LoopHit& h) {
  CFeature f;
  if (!pass.get(h.probe_index, f)) return 0;
  double t = f.param(h.pt());
  if (h.probe_place == 2) t = 0;
  if (h.probe_place == 3) t = 1;
  return t;
}

bool PositionLess(const StockCrossing& a, const StockCrossing& b) {
  if (a.hit.probe_index != b.hit.probe_index) return a.hit.probe_index < b.hit.probe_index;
  return a.param < b.param;
}

void CopyAllWithState(CPath& pass, int state, CPath& out) {
  CPathReader r(&pass);
  CopyWithNibble(r, 1, state, true, out);
}

bool HasMotion(CPath& p) {
  for (int32_t i = 0; i < p.count(); ++i)
    if (IsPathMotionType(p.type_at(i))) return true;
  return false;
}

}  // namespace

// Hits of the pass with one region shape. An index out of range or a shape without hits leaves the
// list empty; for a bad index the start flag stays 1, meaning outside.
void FindShapeCrossings(CLoopReader& pass, CPathRgn& region, int32_t shape,
                        std::vector<LoopHit>& out, uint8_t& start_flag) {
  out.clear();
  start_flag = 1;
  if (shape < 0 || shape >= region.shape_count()) return;
  const CPathShape& s = region.shapes()[size_t(shape)];
  // An inner shape is tested with the direction opposite to the region's: 1 becomes 0, and any
  // other value becomes 1.
  const int direction = s.outer ? region.direction() : (region.direction() != 1 ? 1 : 0);
  CPathShapeReader r(region, shape);
  IntersectLoops(pass, r, direction, KeepSideHitFilter, false, &start_flag, out);
  SettleHits(out, start_flag);
}

// The same search for a pocket shape whose features lie in set_path. With reversed 0 the direction
// is 1 for an island (nesting_parity 1) and 0 otherwise; reversed 1 swaps the two.
void FindTrimShapeCrossings(CLoopReader& pass, trShape& shape, CPath& set_path, int32_t reversed,
                            std::vector<LoopHit>& out, uint8_t& start_flag) {
  out.clear();
  start_flag = 1;
  if (!shape.has_features()) return;
  const int direction = shape.nesting_parity == 1 ? (reversed == 1 ? 0 : 1) : (reversed != 0 ? 1 : 0);
  CPockShapeReader r(shape, set_path);
  IntersectLoops(pass, r, direction, KeepSideHitFilter, false, &start_flag, out);
  SettleHits(out, start_flag);
}

// Decides for an uncrossed path, where one point off the border speaks for the whole. Each motion
// feature offers its middle, then its end; the first point not on the border gives the answer. A
// path lying wholly on the border, or without motion, counts as outside.
bool IsPathOutsideRgn(CPath& path, CPathRgn& region) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsLoopMotionKind(f.type)) continue;
    bool on = false;
    bool inside = region.contains_point(f.point_at(0.5), &on);
    if (!on) return !inside;
    inside = region.contains_point(f.point_at(1.0), &on);
    if (!on) return !inside;
  }
  return true;
}

void G3StockTrimmer::trim(CPath& in, CPath& out) {
  CPathReader all(&in);
  if (region.shape_count() == 0) {
    CopyReaderToPathMarked(all, out, false);
    return;
  }
  std::vector<StockCrossing> list;
  std::vector<uint8_t> start_flags(size_t(region.shape_count()), 1);
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathReader r(&in);
    std::vector<LoopHit> hits;
    FindShapeCrossings(r, region, i, hits, start_flags[size_t(i)]);
    for (const LoopHit& h : hits) list.push_back({i, h, PassParam(in, h), 0});
  }
  // Without crossings the pass lies wholly on one side, so a single test settles it.
  if (list.empty()) {
    if (IsPathOutsideRgn(in, region))
      CopyWithNibble(all, 1, 3, true, out);
    else
      CopyReaderToPathMarked(all, out, false);
    return;
  }
  std::stable_sort(list.begin(), list.end(), PositionLess);
  // The shape crossed first decides the opening state. From there the flag simply alternates at
  // each crossing, whichever shape it belongs to.
  const int32_t k0 = list[0].shape;
  // The start flag is set when the pass starts outside the shape: it starts in air when that
  // holds of an outer shape, or when it starts inside an inner one.
  bool flag = (region.shapes()[size_t(k0)].outer != 0) == (start_flags[size_t(k0)] != 0);
  CPathPos prev;
  for (const StockCrossing& c : list) {
    CPathPos pos;
    pos.index = c.hit.probe_index;
    pos.parameter = c.param;
    auto piece = MakeRangeReader(all, prev, pos, false);
    CopyReaderToPathMarked(*piece, out, flag);
    flag = !flag;
    prev = pos;
  }
  // Index -1 stands for the end of the pass, so the last range runs from the last crossing to
  // there.
  CPathPos end;
  end.index = -1;
  end.parameter = 1.0;
  auto piece = MakeRangeReader(all, prev, end, false);
  CopyReaderToPathMarked(*piece, out, flag);
}

// Copies one stretch of source to dest with the given state. The codes are the hit places of its
// two ends: 2 for a feature's start, 3 for its end, 0 when the caller wants no extra lines. A
// material piece cut exactly at a feature joint gets a zero-length line there. The piece is built
// in a scratch path first, so the leading line, range and trailing line reach dest in order.
void WritePiece(CPath& source, CPathPos from, int from_code, CPathPos to, int to_code, int state,
                CPath& dest) {
  TempPath tmp;
  CPathReader all(&source);
  CFeature f;
  const auto zero_line = [&](const CPathPos& at) {
    const int32_t i = at.index >= 0 ? at.index : source.count() - 1;
    CFeature e;
    if (!source.get(i, e)) return;
    const TPt3d p = e.point_at(at.index >= 0 ? at.parameter : 1.0);
    CFeature line;
    line.set_type(kFeatLine);
    line.init_attributes();
    line.set_start(p);
    line.set_end(p);
    line.set_nibble(1, 1, true);
    tmp.path.append(line);
  };
  // Code 2 on feature 0 is the start of the pass itself rather than a cut, so it gets no line;
  // code 2 on feature 4 does.
  if (state == 1 && (from_code == 3 || (from_code == 2 && from.index != 0))) zero_line(from);
  auto range = MakeRangeReader(all, from, to, false);
  CopyWithNibble(*range, 1, state, true, tmp.path);
  // A negative index is the end of the pass, which gets no line even though its code is 3.
  if (state == 1 && to.index >= 0 && (to_code == 2 || to_code == 3)) zero_line(to);
  CPathReader r(&tmp.path);
  CopyReaderToPath(r, dest);
}

// True when the list in parents is not empty and every entry names a valid shape with
// nesting_parity 1. One bad index makes it false.
bool HasOnlyIslandChildren(const trShape& shape, const trShapeList& shapes) {
  if (shape.parents.empty()) return false;
  for (const trTransition& t : shape.parents) {
    if (t.shape < 0 || size_t(t.shape) >= shapes.size() || !shapes[size_t(t.shape)]) return false;
    if (shapes[size_t(t.shape)]->nesting_parity != 1) return false;
  }
  return true;
}

// Tells whether shape k belongs to region group g. Both indices must be valid, and g must be among
// the origins of the shape looked at, whose first origin must also share g's parent_shape.
bool InShapeGroup(const trShapeList& shapes, int32_t k, int32_t g) {
  const auto valid = [&](int32_t i) { return i >= 0 && size_t(i) < shapes.size() && shapes[size_t(i)]; };
  if (!valid(k) || !valid(g)) return false;
  int32_t kk = k;
  // An island is looked up through the shape around its first origin. If island 5 has first origin
  // 4, and the first parents entry of 4 is shape 2, the origins of 2 are searched. Without such an
  // entry the island's own origins are used.
  if (shapes[size_t(k)]->nesting_parity == 1 && !shapes[size_t(k)]->origins.empty()) {
    const int32_t root = shapes[size_t(k)]->origins[0];
    if (valid(root) && !shapes[size_t(root)]->parents.empty()) kk = shapes[size_t(root)]->parents[0].shape;
  }
  if (!valid(kk)) return false;
  const trShape& s = *shapes[size_t(kk)];
  if (std::find(s.origins.begin(), s.origins.end(), g) == s.origins.end()) return false;
  const int32_t root = s.origins.empty() ? -1 : s.origins[0];
  return valid(root) && shapes[size_t(root)]->parent_shape == shapes[size_t(g)]->parent_shape;
}

// Judges an uncrossed pass by the middles of its motion features against the last level of the
// set. One middle in air is enough for true; a middle on a border decides nothing and the next
// feature is tried.
bool IsPassInAir(CPath& pass, StockTrimSet& set, int32_t group) {
  if (set.shapes.levels.empty()) return false;
  const trLevShapes lev = set.shapes.levels.back();
  CFeature f;
  for (int32_t i = 0; i < pass.count(); ++i) {
    if (!pass.get(i, f) || !IsLoopMotionKind(f.type)) continue;
    const TPt3d p = f.point_at(0.5);
    bool decided_air = false, on = false;
    // Non-island shapes come first, then islands. Being outside one of the former or inside one of
    // the latter means air.
    for (int pass_kind = 0; pass_kind < 2 && !decided_air && !on; ++pass_kind) {
      for (int32_t k = lev.first; k <= lev.last && !decided_air && !on; ++k) {
        if (!set.shapes.valid_shape(k)) continue;
        trShape& s = set.shapes.shape(k);
        const bool island = s.nesting_parity == 1;
        if (island != (pass_kind == 1) || s.wall_class == 0 || !s.has_features()) continue;
        if (!InShapeGroup(set.shapes.shapes, k, group)) continue;
        CPockShapeReader shape_reader(s, set.shapes.path);
        CSegReader seg(shape_reader, 10.0 * xAccuracy, 0);
        const bool outside = PointOutsideLoop(p, seg, on);
        if (on) break;
        if ((!island && outside) || (island && !outside)) decided_air = true;
      }
    }
    if (decided_air) return true;
  }
  return false;
}

// Finds the link from a crossing on the inner set to the matching outer shape. Features match when
// they share the same source slot and agree on being a generated circle or not; the first match in
// the last outer level wins. On failure link has type kFeatNothing and outer_index is -1.
bool FindApproachLink(const StockCrossing& crossing, StockTrimSet& inner, StockTrimSet& outer,
                      CFeature& link, int32_t& outer_index) {
  outer_index = -1;
  link.clear();
  link.set_type(kFeatLine);
  link.set_start(crossing.hit.pt());
  link.set_end(crossing.hit.pt());
  CFeature crossed;
  if (outer.shapes.levels.empty() || !inner.shapes.path.get(crossing.hit.index, crossed)) {
    link.set_type(kFeatNothing);
    return false;
  }
  const int32_t source = crossed.u.std_feat.ref.slot;
  const bool flagged_arc = crossed.type == kFeatCircle && crossed.u.std_feat.generated != 0;
  const trLevShapes lev = outer.shapes.levels.back();
  CFeature g;
  for (int32_t k = lev.first; k <= lev.last; ++k) {
    if (!outer.shapes.valid_shape(k)) continue;
    const trShape& s = outer.shapes.shape(k);
    if (s.wall_class == 0 || !s.has_features()) continue;
    for (int32_t i = s.first; i <= s.last; ++i) {
      if (!outer.shapes.path.get(i, g) || !IsMoveElemKind(g.type)) continue;
      if (g.u.std_feat.ref.slot != source) continue;
      const bool g_flagged = g.type == kFeatCircle && g.u.std_feat.generated != 0;
      if (g_flagged != flagged_arc) continue;
      TPt3d a, b;
      PocketLinkEnds(g, crossing.hit.pt(), a, b);
      link.set_start(a);
      link.set_end(b);
      outer_index = k;
      return true;
    }
  }
  link.set_type(kFeatNothing);
  return false;
}

// Appends the trimmed pass to out and records its crossings in map, keyed by feature index in out.
// Returns false, with nothing written, only when the trimmer is empty or not a G2StockTrimmer.
bool TrimPassToStock(CPath& pass, CPath& out, std::map<int32_t, TrimCrossInfo>& map,
                     const std::shared_ptr<CTrimmer>& trimmer, int32_t pass_shape,
                     const trShapeList& pocket_shapes, int16_t mode, bool& any_pending) {
  auto* g2 = dynamic_cast<G2StockTrimmer*>(trimmer.get());
  if (!g2) return false;
  StockTrimSet& inner = g2->inner;
  trShapeList& set_shapes = inner.shapes.shapes;
  // With no levels the range 0 to -1 is empty, so the loops below do nothing and the pass is
  // copied whole as material.
  const trLevShapes lev = inner.shapes.levels.empty() ? trLevShapes{0, -1} : inner.shapes.levels.back();
  const int32_t g = (pass_shape >= 0 && size_t(pass_shape) < pocket_shapes.size())
                        ? GetRegionGroup(pass_shape, pocket_shapes)
                        : -1;
  const auto applies = [&](int32_t k) {
    return inner.shapes.valid_shape(k) && set_shapes[size_t(k)]->wall_class != 0 &&
           InShapeGroup(set_shapes, k, g);
  };
  bool any = false;
  for (int32_t k = lev.first; k <= lev.last && !any; ++k) any = applies(k);
  if (!any) {
    CopyAllWithState(pass, 1, out);
    return true;
  }
  // The returns above leave the caller's value untouched; from here on it is set afresh.
  any_pending = false;
  std::vector<StockCrossing> list;
  std::vector<uint8_t> start_flags(size_t(std::max<int32_t>(0, lev.last - lev.first + 1)), 1);
  for (int32_t k = lev.first; k <= lev.last; ++k) {
    if (!applies(k)) continue;
    trShape& s = *set_shapes[size_t(k)];
    CPathReader r(&pass);
    std::vector<LoopHit> hits;
    FindTrimShapeCrossings(r, s, inner.shapes.path, inner.reversed, hits, start_flags[size_t(k - lev.first)]);
    for (const LoopHit& h : hits) {
      StockCrossing c{k, h, PassParam(pass, h), 0};
      CFeature crossed;
      if (h.place != 2 && inner.shapes.path.get(h.index, crossed)) c.shape_value = crossed.length();
      list.push_back(c);
    }
    if (s.nesting_parity != 1 && HasOnlyIslandChildren(s, set_shapes)) any_pending = true;
  }
  if (list.empty()) {
    CopyAllWithState(pass, IsPassInAir(pass, inner, g) ? 3 : 1, out);
    return true;
  }
  std::stable_sort(list.begin(), list.end(), PositionLess);
  const auto island = [&](int32_t k) { return set_shapes[size_t(k)]->nesting_parity == 1; };
  const int32_t k0 = list[0].shape;
  // State 2, air, when the pass starts outside a non-island or inside an island. Start flag 1 with
  // a non-island compares false with false and gives 2; start flag 0 with a non-island gives 1.
  const int first_state = 1 + ((start_flags[size_t(k0 - lev.first)] == 0) == island(k0) ? 1 : 0);
  int state = first_state;
  int from_code = mode == 1 ? 2 : 0;
  CPathPos prev;
  const int32_t out_start = out.count();
  for (const StockCrossing& c : list) {
    CPathPos pos;
    pos.index = c.hit.probe_index;
    pos.parameter = c.param;
    WritePiece(pass, prev, from_code, pos, mode == 1 ? c.hit.probe_place : 0, state, out);
    if (inner.shapes.levels.size() >= 2) {
      TrimCrossInfo info;
      info.a = c.shape;
      info.b = c.hit.index;
      info.t = c.shape_value;
      info.c = -1;
      info.feature.set_type(kFeatNothing);
      if (g2->outer.shapes.levels.size() >= 2 && set_shapes[size_t(c.shape)]->wall_class == 1) {
        int32_t outer_index = -1;
        FindApproachLink(c, inner, g2->outer, info.feature, outer_index);
        info.c = outer_index;
      }
      info.trimmer = trimmer;
      // The piece before the crossing is already in out, so the count is the index of the first
      // feature written after it. Recording before WritePiece would shift the key.
      map[out.count()] = info;
    }
    uint8_t& sf = start_flags[size_t(c.shape - lev.first)];
    // The new state follows from the crossed shape alone. Entering a non-island has old flag 1,
    // which differs from island false, so the state is 1; entering an island has 1 equal to true,
    // so it is 2.
    const bool old = sf != 0;
    sf = sf ? 0 : 1;
    state = 1 + (old == island(c.shape) ? 1 : 0);
    from_code = mode == 1 ? c.hit.probe_place : 0;
    prev = pos;
  }
  CPathPos end;
  end.index = -1;
  end.parameter = 1.0;
  // Only a pass that both starts and ends in state 1 goes on to be joined.
  if (state == 2 || state != first_state) {
    WritePiece(pass, prev, from_code, end, 3, state, out);
    return true;
  }
  // The pass begins and ends in material: its last piece continues the first one, so the pass
  // is made to start at its first crossing.
  TempPath last_piece;
  WritePiece(pass, prev, from_code, end, 3, state, last_piece.path);
  if (!HasMotion(last_piece.path)) return true;
  const int32_t n = last_piece.path.count();
  const int32_t m = out.count() - out_start;
  std::map<int32_t, TrimCrossInfo> moved;
  // The last piece moves to the front, so its n features push the earlier m back, modulo n + m.
  // With out_start 10, m 6 and n 4, key 12 becomes 16, while key 16, the last crossing, wraps to
  // 10, where its piece now starts. The motion check above ensures n is at least 1, so the divisor
  // can't be zero.
  for (auto& [k, v] : map) moved[((k - out_start + n) % (n + m)) + out_start] = v;
  map.swap(moved);
  TempPath joined;
  last_piece.path.copy_to(joined.path);
  // These features must be copied out before out is cleared below.
  if (m > 0) out.copy_to(joined.path, out_start, out.count() - 1);
  // Keep what the output held before this pass, then the rotated pass.
  TempPath head;
  if (out_start > 0) out.copy_to(head.path, 0, out_start - 1);
  out.clear();
  if (out_start > 0) head.path.copy_to(out);
  joined.path.copy_to(out);
  return true;
}

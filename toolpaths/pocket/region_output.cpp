/*
 * Writes the loops of a pocket region set into a path region, as closed shapes, opened loops or
 * pieces cut at the material marks. OutputSelectedShapes chooses between all levels in pieces and
 * nested level 2 shapes followed by level 1 loops. Nesting comes from a ContainmentMap, which
 * SelectLevelShapes fills with the picked shapes and BuildContainmentMap links, before
 * KeepDirectIslands thins an outer shape's list. Features pass through Stamp on their way out,
 * which gives motions the region's z and, where asked, their index in the source as reference.
 */
#include "toolpaths/pocket/region_output.h"

#include <algorithm>
#include <limits>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_pass_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

bool Picks(trPockShapes& set, int32_t i, int32_t selector) {
  return set.valid_shape(i) && set.shape(i).has_features() && SelectorPicks(selector, set.shape(i).pass_record);
}

// Features that are no scan motion stay as they are, though the callers still add them to the
// region. A negative id keeps the reference the feature already carries.
void Stamp(CFeature& f, double z, int32_t id) {
  if (!IsScanMotion(f)) return;
  f.u.std_feat.state = kFeatValid;
  f.u.std_feat.generated = 0;
  f.set_coord(2, z);
  if (id >= 0) f.u.std_feat.ref.slot = id;
}

// Leaves the reader wherever the search ended, so callers must reset it before reading the loop.
bool FindSplitMark(CPathReader& loop) {
  loop.reset();
  return FindFirstMarked2(loop) >= 0;
}

// The pieces from each feature in material up to the next one in air, once round the loop from
// its first split mark.
void OutputPiecesFromSplit(CPathReader& loop, CPathRgn& region) {
  loop.reset();
  const int32_t split = FindFirstMarked2(loop);
  if (split < 0) return;
  // Once round from the split: the part after it, then the part before it.
  CPath* path = loop.path();
  const int32_t first = loop.first(), last = loop.last();
  CPath round;
  if (!round.open(2, -1)) return;
  // Path index of the features in round, in the same order. A feature that cannot be read is left
  // out of both, which keeps the two in step.
  std::vector<int32_t> ids;
  CFeature f;
  for (int32_t k = 0; k <= last - first; ++k) {
    // Wraps past the end of the loop: with first 10, last 14 and split 12 the order is 12, 13, 14,
    // 10, 11.
    const int32_t i = first + (split - first + k) % (last - first + 1);
    if (!path->get(i, f)) continue;
    round.append(f);
    ids.push_back(i);
  }
  CPathReader span(&round);
  span.reset();
  for (;;) {
    if (FindFirstMarked1(span) < 0) break;
    region.begin_shape(false, true);
    while (!span.at_end()) {
      span.current(f);
      // Only a motion marked 2 ends the piece; unmarked features after the starting one stay in
      // it. The reader stops on the marked feature without passing it.
      if (IsScanMotion(f) && f.nibble(1) == 2) break;
      Stamp(f, region.z(), ids[size_t(span.index())]);
      region.add(f);
      span.next();
    }
    region.end_shape();
  }
  round.close();
}

}  // namespace

// Bit 0x8000 picks any record, so -1 does too. Otherwise only the low 16 bits are compared:
// selector 3 picks record 0x10003.
bool SelectorPicks(int32_t selector, int32_t pass_record) {
  return (selector & 0x8000) != 0 || int16_t(pass_record) == int16_t(selector);
}

// With several cuts the height lies one depth step from the bottom: bottom -20, top 0, stock 0,
// step 5 and a path starting at 0 give -15. With one cut it is the path's own start height, or 0
// for a path without a first point.
double PocketStartZ(const trOpInfo& info, CPath& path) {
  TPt3d p;
  const double z0 = path.first_point(&p, nullptr) ? p.z : 0.0;
  if (info.get(OpInfoPocket::kNumCuts) <= 1) return z0;
  return info.get(OpInfoMill::kBottomZ) - info.get(OpInfoMill::kTopZ) + GetProcZStock(info) +
         info.get(OpInfoPocket::kActualDepthStep) + z0;
}

void ResetRegionForPocket(const trOpInfo& info, int32_t tool, CPath& path, CPathRgn& region) {
  region.reset(GetOpInfoSetting(info, tool) == 0 ? 1 : 0, PocketStartZ(info, path));
}

// Leading features no longer than the tolerance are dropped first, so that the start trim works on
// a feature longer than it. If none is left, the shape is begun and ended empty.
void OutputOpenedLoop(CPathReader& loop, CPathRgn& region) {
  region.begin_shape(false, true);
  CFeature f;
  loop.reset();
  while (!loop.at_end() && loop.current(f).length() <= xAccuracy) loop.next();
  if (!loop.at_end()) {
    f.TrimStartByTolerance();
    Stamp(f, region.z(), loop.index());
    region.add(f);
    loop.next();
    while (!loop.at_end()) {
      loop.current(f);
      Stamp(f, region.z(), loop.index());
      region.add(f);
      loop.next();
    }
  }
  region.end_shape();
}

void OutputLoopPieces(CPathReader& loop, CPathRgn& region) {
  if (!FindSplitMark(loop)) {
    OutputOpenedLoop(loop, region);
    return;
  }
  OutputPiecesFromSplit(loop, region);
}

// Split marks win over closed: a marked loop goes out in pieces even when a closed shape is asked
// for. A loop whose ends do not meet within the tolerance is written opened.
void OutputLoop(CPathReader& loop, CPathRgn& region, bool closed) {
  if (FindSplitMark(loop)) {
    OutputPiecesFromSplit(loop, region);
    return;
  }
  if (closed && loop.is_closed(xAccuracy)) {
    region.begin_shape(true, true);
    CFeature f;
    for (loop.reset(); !loop.at_end(); loop.next()) {
      loop.current(f);
      Stamp(f, region.z(), loop.index());
      region.add(f);
    }
    region.end_shape();
    return;
  }
  OutputOpenedLoop(loop, region);
}

// Closed source shapes are written as open ones too, and the heights become the target's.
void CopyRegionShapesWithIds(CPathRgn& source, CPathRgn& target) {
  CFeature f;
  for (int32_t k = 0; k < source.shape_count(); ++k) {
    CPathShapeReader shape(source, k);
    target.begin_shape(false, true);
    for (shape.reset(); !shape.at_end(); shape.next()) {
      shape.current(f);
      Stamp(f, target.z(), shape.index());
      target.add(f);
    }
    target.end_shape();
  }
}

namespace {

// An invalid or empty shape answers false before anything is begun in the region; otherwise the
// answer is that of end_shape.
bool OutputClosed(int32_t i, trPockShapes& set, bool outer, CPathRgn& region, bool ids) {
  if (!set.valid_shape(i) || !set.shape(i).has_features()) return false;
  CPockShapeReader loop(set, i);
  region.begin_shape(true, outer);
  CFeature f;
  for (loop.reset(); !loop.at_end(); loop.next()) {
    loop.current(f);
    Stamp(f, region.z(), ids ? loop.index() : -1);
    region.add(f);
  }
  return region.end_shape();
}

}  // namespace

bool OutputClosedShapeWithIds(int32_t i, trPockShapes& set, bool outer, CPathRgn& region) {
  return OutputClosed(i, set, outer, region, true);
}

bool OutputClosedShape(int32_t i, trPockShapes& set, bool outer, CPathRgn& region) {
  return OutputClosed(i, set, outer, region, false);
}

// A Trim shape is cut off at its first feature in air, and what follows is not written. In other
// shapes only the trimmed first feature gets its index as reference; the rest keep their own.
void OutputShapeOpen(trPockShapes& set, int32_t i, CPathRgn& region) {
  if (!set.valid_shape(i) || !set.shape(i).has_features()) return;
  CPockShapeReader loop(set, i);
  CFeature f;
  region.begin_shape(false, true);
  loop.reset();
  if (set.shape(i).region_method == 1) {
    // A Trim shape: up to its first feature in air.
    for (; !loop.at_end(); loop.next()) {
      loop.current(f);
      if (IsScanMotion(f) && f.nibble(1) == 2) break;
      Stamp(f, region.z(), -1);
      region.add(f);
    }
  } else if (!loop.at_end()) {
    loop.current(f);
    f.TrimStartByTolerance();
    Stamp(f, region.z(), loop.index());
    region.add(f);
    for (loop.next(); !loop.at_end(); loop.next()) {
      loop.current(f);
      Stamp(f, region.z(), -1);
      region.add(f);
    }
  }
  region.end_shape();
}

// Appends one region per level 1 outer shape, whatever its pass record, with its direct islands in
// it.
void BuildOuterShapeRegions(trPockShapes& set, const trOpInfo& info, int32_t tool,
                            std::vector<std::shared_ptr<CPathRgn>>& regions) {
  const int32_t direction = GetOpInfoSetting(info, tool) == 0 ? 1 : 0;
  ContainmentMap map;
  BuildContainmentMap(set, 1, 0x8000, direction, map);
  for (auto& [d, list] : map) {
    if (!set.valid_shape(d) || set.shape(d).nesting_parity == 1) continue;
    auto region = std::make_shared<CPathRgn>(direction, PocketStartZ(info, set.path));
    OutputClosedShape(d, set, true, *region);
    std::vector<int32_t> islands = list;
    KeepDirectIslands(islands, map);
    for (int32_t e : islands) OutputClosedShape(e, set, false, *region);
    regions.push_back(region);
  }
}

void SelectLevelShapes(trPockShapes& set, int32_t level, int32_t selector, ContainmentMap& map) {
  if (level < 0 || level >= int32_t(set.levels.size())) return;
  const trLevShapes& range = set.levels[size_t(level)];
  for (int32_t i = range.first; i <= range.last; ++i) {
    if (!set.valid_shape(i) || !set.shape(i).has_features()) continue;
    bool take = Picks(set, i, selector);
    // A fewest-offsets shape also counts as picked through its first parent: with selector 4, a
    // shape of record 5 is taken if that parent has record 4 and the flag too.
    if (!take && set.shape(i).fewest_offsets && !set.shape(i).parents.empty()) {
      const int32_t p = set.shape(i).parents[0].shape;
      take = set.valid_shape(p) && set.shape(p).fewest_offsets && Picks(set, p, selector);
    }
    if (take) map.emplace(i, std::vector<int32_t>{});
  }
}

// Links go both ways: an outer shape lists the islands inside it, an island the outer shapes
// holding it. KeepDirectIslands counts the latter. Entries already in map stay and take part, so
// callers start with an empty one.
void BuildContainmentMap(trPockShapes& set, int32_t level, int32_t selector, int32_t mode, ContainmentMap& map) {
  SelectLevelShapes(set, level, selector, map);
  for (auto& [d, d_list] : map) {
    if (set.shape(d).nesting_parity == 1) continue;
    for (auto& [e, e_list] : map) {
      if (set.shape(e).nesting_parity != 1) continue;
      CPockShapeReader inner(set, e), outer(set, d);
      if (inner.is_inside(outer, mode)) {
        d_list.push_back(e);
        e_list.push_back(d);
      }
    }
  }
}

// Keeps the islands with the fewest holders, ties included. If outer A holds island 5 and outer B,
// and B holds island 7, then 5 has one holder and 7 has two: A's list {5, 7} shrinks to {5}, while
// B's {7} stays.
void KeepDirectIslands(std::vector<int32_t>& list, const ContainmentMap& map) {
  if (list.empty()) return;
  auto holders = [&](int32_t island) {
    const auto it = map.find(island);
    return it == map.end() ? size_t(0) : it->second.size();
  };
  size_t fewest = std::numeric_limits<size_t>::max();
  for (const int32_t i : list) fewest = std::min(fewest, holders(i));
  list.erase(std::remove_if(list.begin(), list.end(), [&](int32_t i) { return holders(i) != fewest; }), list.end());
}

// Runs from the newest level back to level 0, which sets the order of the pieces in the region.
void OutputAllLevelShapes(trPockShapes& set, int32_t selector, CPathRgn& region) {
  if (set.levels.size() < 2) return;
  for (int32_t level = int32_t(set.levels.size()) - 1; level >= 0; --level) {
    const trLevShapes& range = set.levels[size_t(level)];
    for (int32_t i = range.first; i <= range.last; ++i) {
      if (!Picks(set, i, selector)) continue;
      CPockShapeReader loop(set, i);
      OutputLoopPieces(loop, region);
    }
  }
}

void OutputLevel1Shapes(trPockShapes& set, int32_t selector, CPathRgn& region) {
  if (set.levels.size() < 2) return;
  const trLevShapes& range = set.levels[1];
  for (int32_t i = range.first; i <= range.last; ++i) {
    if (!set.valid_shape(i) || !set.shape(i).has_features()) continue;
    if (selector >= 0 && !Picks(set, i, selector)) continue;
    const trShape& s = set.shape(i);
    // Shapes wholly on material are left out here unless they carry the fewest-offsets flag.
    if (s.wall_class == 1 && !s.fewest_offsets) continue;
    CPockShapeReader loop(set, i);
    OutputLoop(loop, region, false);
  }
}

void OutputNestedShapes(trPockShapes& set, int32_t selector, CPathRgn& region) {
  if (set.levels.size() < 3) return;
  ContainmentMap map;
  BuildContainmentMap(set, 2, selector, region.direction(), map);
  for (auto& [d, list] : map) {
    if (set.shape(d).nesting_parity == 1) continue;
    OutputClosedShapeWithIds(d, set, true, region);
    std::vector<int32_t> islands = list;
    KeepDirectIslands(islands, map);
    for (const int32_t e : islands) OutputClosedShapeWithIds(e, set, false, region);
  }
}

// One Trim shape in the last level, picked by the selector or not, sends all levels out in pieces.
// With just two levels that test is skipped and OutputNestedShapes writes nothing, leaving the
// level 1 loops.
void OutputSelectedShapes(trPockShapes& set, int32_t selector, CPathRgn& region) {
  if (set.levels.size() > 2) {
    const trLevShapes& last = set.levels.back();
    for (int32_t i = last.first; i <= last.last; ++i)
      if (set.valid_shape(i) && set.shape(i).region_method == 1) {
        OutputAllLevelShapes(set, selector, region);
        return;
      }
  }
  OutputNestedShapes(set, selector, region);
  OutputLevel1Shapes(set, selector, region);
}

/*
 * Turns stored toolpaths into sets of closed shapes grouped by Z, and copies, offsets and compares
 * such sets. Reading a toolpath is a small state machine: control markers decide which moves are
 * collected into a chain, and each finished chain is closed into a loop, turned to its region's
 * direction and added to the region of its level. A region goes into the set when the level
 * changes or the path ends. The functions that replace a set build the new one completely before
 * the old one goes, because they read from the old one while building.
 */
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/contour_regions.h"

#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_class.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/user_abort.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/path_assembly.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/links/retract_links.h"

namespace OC = OpInfoContour;

namespace {

// 0.001 inch is exactly 0.0254 mm, so the strip is equally wide in either part unit.
double StripWidth() { return PartUnitsInches() ? 0.001 : 0.0254; }

// A region added to the set as a region of its own, after any region at its level: chains that
// come back to a level start a new region there.
void AppendRegionUnmerged(CRgnContainer* set, CPathRgn& region) {
  if (!set || region.shapes().empty()) return;
  // The new region stores its features in the path shared by the whole set, so that path must be
  // open before the region is attached to it.
  if (!set->path.is_open()) set->path.open(2, -1);
  auto r = std::make_unique<CPathRgn>();
  r->attach(&set->path, region.direction(), region.z());
  r->append_region(region);
  // Walks past each region that the new one is not above, which keeps the set ordered from the top
  // down. With regions at 0, -5 and -10, another one at -5 stops at -10 and is inserted at index
  // 2, behind the older -5.
  size_t pos = 0;
  while (pos < set->regions.size() && !RgnZGreater(*r, *set->regions[pos])) ++pos;
  set->regions.insert(set->regions.begin() + long(pos), std::move(r));
}

// The chain closed into a shape of region (flushing the region into set at a change of level).
void AddChainToRegion(CPath& chain, CPathRgn& region, CRgnContainer* set, int16_t op) {
  // A chain without a first point is normal here: the first entry marker of a path arrives before
  // anything was collected.
  TPt3d first;
  if (!chain.first_point(&first, nullptr)) {
    chain.clear();
    return;
  }
  // The level is taken from the chain's first point alone. The finished region has to be in the
  // set before it is emptied, and it is then reused for the new level.
  if (region.shape_count() > 0 && std::fabs(region.z() - first.z) > xAccuracy) {
    AppendRegionUnmerged(set, region);
    region.release_path();
    region.shapes().clear();
  }
  // The chain must be a closed loop before its direction is determined, so this step comes first.
  CloseOpenChainAsStrip(chain, op);
  CPathReader reader(&chain);
  int direction = 1;
  reader.find_direction(direction);
  // The first chain of a region fixes the region's direction and Z. Later chains that run the
  // other way are reversed below, so that the shapes of one region share one direction.
  if (region.shape_count() == 0) region.reset(direction, first.z);
  ScratchPath oriented;
  if (direction != region.direction()) chain.copy_reversed_to(oriented.p);
  else chain.copy_to(oriented.p);
  region.begin_shape(true, true);
  CFeature f;
  for (int32_t i = 0; i < oriented.p.count(); ++i)
    if (oriented.p.get(i, f)) region.add(f);
  region.end_shape();
  chain.clear();
}

}  // namespace

// The chain gets a parallel copy one strip width to the side, and the two are joined into a thin
// loop. In inches, a chain from (0,0) to (10,0) goes on to the copy's end 0.001 beside (10,0),
// back along the reversed copy, and from the copy's start to (0,0). A chain whose ends already
// meet is left as it is and gives false.
bool CloseOpenChainAsStrip(CPath& chain, int16_t op) {
  TPt3d a, b;
  if (!chain.first_point(&a, nullptr) || !chain.last_point(&b, nullptr)) return false;
  if (SamePoint3d(a, b)) return false;
  // Side 2 is handled as side 0, because the copy has to lie on one definite side of the chain.
  int32_t side = GetOpToolSide(op);
  if (side == 2) side = 0;
  OffsetSettings s;
  s.distance = StripWidth();
  s.side = side;
  s.defaultCornerClass = 0;
  ScratchPath copy;
  CPathReader reader(&chain);
  StampPathCopy(reader, copy.p, s, true);
  TPt3d cs, ce;
  if (!copy.p.first_point(&cs, nullptr) || !copy.p.last_point(&ce, nullptr)) return false;
  copy.p.set_nibble(0, 1, false);
  auto marked = [](CFeature f) {
    f.set_nibble(0, 1, false);
    return f;
  };
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  line.set_start(b);
  line.set_end(ce);
  chain.append(marked(line));
  // The copy runs the same way as the chain, so it must be reversed to lead from the far end back
  // to the start. The order of the appends matters: end line, reversed copy, start line.
  ScratchPath reversed;
  copy.p.copy_reversed_to(reversed.p);
  reversed.p.copy_to(chain);
  line.set_start(cs);
  line.set_end(a);
  chain.append(marked(line));
  return true;
}

// Only moves that follow an end-of-entry or end-of-retract marker are collected. A chain stays in
// the buffer when collecting stops and is added at the next such marker, or after the loop. If the
// operation has no stored toolpath the set is left empty.
void OpPathToRegionSet(int16_t op, CRgnContainer* set) {
  if (!set) return;
  RgnContainerClear(set);
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  CPath path;
  if (!path.open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
  ScratchPath chain;
  CPathRgn region(1, 0);
  bool collecting = false, retracting = false;
  int32_t skipUntil = -1;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    const int32_t code = ControlCode(f);
    // Inside an overlap or a spring pass everything is ignored up to the matching end marker,
    // since these moves would repeat parts of the chain. The collecting state is untouched, so the
    // chain continues afterwards.
    if (skipUntil >= 0) {
      if (code == skipUntil) skipUntil = -1;
      continue;
    }
    if (code < 0) {
      if (collecting && IsReaderMotion(f)) chain.p.append(f);
      continue;
    }
    switch (code) {
      case OverLapStartCT: skipUntil = OverLapEndCT; break;
      case SpringStartCT: skipUntil = SpringEndCT; break;
      case RetractStartCT:
        collecting = false;
        retracting = true;
        break;
      case EndEntryCT:
      case EndEntryMark:
      case RetractEndCT:
        // An entry that ends inside a retract does not start a chain; the moves up to the
        // retract's own end marker stay out.
        if (code != RetractEndCT && retracting) break;
        AddChainToRegion(chain.p, region, set, op);
        collecting = true;
        retracting = false;
        break;
      case CRCOnCT:
      case CRCRevCT:
      case FeedPctCT:
      case XYFeedCT:
      case UserFeedCT:
        break;  // settings inside a chain
      // Any other marker ends the collecting, so that moves behind it, such as an exit, do not
      // become part of the shape.
      default:
        collecting = false;
        break;
    }
  }
  // No marker follows the last chain, so it is added here, and the region still being filled is
  // written after it.
  AddChainToRegion(chain.p, region, set, op);
  if (region.shape_count() > 0) AppendRegionUnmerged(set, region);
  path.close();
}

void ReplicateRegionAtLevels(const std::vector<double>& levels, CRgnContainer*& set) {
  if (RgnSetEmpty(set)) return;
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  // This refers into the old set, which therefore has to stay alive until the loop is done.
  // Regions after the first are dropped.
  CPathRgn& first = *set->regions.front();
  for (double z : levels) {
    CPathRgn copy = first.copy_at_z(z);
    RgnContainerAdd(out, copy);
  }
  RgnSetReplace(&set, out);
}

void ListRegionZs(std::vector<double>& levels, CRgnContainer* set) {
  if (!set) return;
  for (auto& r : set->regions) levels.push_back(r->z());
}

// The results are added to whatever out already holds; it is not cleared here. One stamper serves
// the whole set.
void OffsetRegionSet(CRgnContainer* set, double distance, CRgnContainer* out) {
  if (!set || !out) return;
  CIndexStamper stamper;
  for (auto& r : set->regions) {
    CPathRgn offset(r->direction(), r->z());
    r->offset_to(offset, distance, 0, nullptr, &stamper);
    RgnContainerAdd(out, offset);
  }
}

void OffsetAndCleanRegionSet(CRgnContainer*& set, double distance, bool cornerOption) {
  if (RgnSetEmpty(set)) return;
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  for (auto& r : set->regions) {
    CPathRgn offset(r->direction(), r->z());
    r->offset_to(offset, distance, cornerOption ? 0 : 1, nullptr, nullptr);
    RgnContainerAdd(out, offset);
  }
  // When the offset leaves nothing, for instance because the shapes are narrower than an inward
  // distance, the old set is kept and the empty result is closed.
  if (!RgnSetEmpty(out)) RgnSetReplace(&set, out);
  else CloseRgnPath(&out);
}

namespace {
// The shape's motion features, for comparing shapes of two regions.
std::vector<CFeature> ShapeMoves(CPathRgn& r, const CPathShape& s) {
  std::vector<CFeature> out;
  CFeature f;
  // The shape's last index is inclusive. Markers and other features without motion are left out,
  // so they do not make two shapes differ.
  for (int32_t i = s.first; i <= s.last; ++i)
    if (r.path()->get(i, f) && IsReaderMotion(f)) out.push_back(f);
  return out;
}
// The same moves, wherever each loop starts: every move of a has a move of b with the same type
// and ends.
bool SameMoves(const std::vector<CFeature>& a, const std::vector<CFeature>& b) {
  if (a.size() != b.size()) return false;
  // Each move of b can be matched once only, so repeated moves must occur equally often in both
  // lists. Starts are compared with starts and ends with ends, so a loop run the other way does
  // not match.
  std::vector<bool> used(b.size(), false);
  for (const CFeature& f : a) {
    bool found = false;
    for (size_t j = 0; j < b.size() && !found; ++j)
      if (!used[j] && b[j].type == f.type && SamePoint3d(b[j].start(), f.start()) && SamePoint3d(b[j].end(), f.end()))
        used[j] = found = true;
    if (!found) return false;
  }
  return true;
}
// The number of shapes of b that hold the same moves as shape s of a.
int32_t MatchCount(CPathRgn& a, const CPathShape& s, CPathRgn& b) {
  const std::vector<CFeature> mine = ShapeMoves(a, s);
  int32_t n = 0;
  for (const CPathShape& t : b.shapes())
    if (SameMoves(mine, ShapeMoves(b, t))) ++n;
  return n;
}
bool RegionsEqual(CPathRgn& a, CPathRgn& b) {
  if (std::fabs(a.z() - b.z()) > xAccuracy) return false;
  if (a.shape_count() != b.shape_count()) return false;
  for (const CPathShape& s : a.shapes())
    if (MatchCount(a, s, b) < 1) return false;
  return true;
}
}  // namespace

// Regions are compared by their position in the sets, so the same regions in a different order
// count as different.
bool RegionSetsEqual(CRgnContainer* a, CRgnContainer* b) {
  if (RgnContainerCount(a) != RgnContainerCount(b)) return false;
  for (int32_t i = 0; i < RgnContainerCount(a); ++i)
    if (!RegionsEqual(*a->regions[size_t(i)], *b->regions[size_t(i)])) return false;
  return true;
}

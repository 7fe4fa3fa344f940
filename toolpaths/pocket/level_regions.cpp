/*
 * Turns the loops of a Z level or of a process geometry into regions that know which loop lies
 * inside which. Both builders append the loops to one path, note each loop's index range in its
 * region, find the loop directions and then run the nesting step, which needs the ranges and
 * directions ready. Regions link to each other by position in the list, so reordering it would
 * break the links. The other functions work on Z heights and scan the mill pocket processes for a
 * radius.
 */
#include "toolpaths/pocket/level_regions.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"

std::vector<int32_t> RegionDirections(const trShapeList& regions, CPath& path) {
  std::vector<int32_t> out;
  out.reserve(regions.size());
  for (const trShapePtr& p : regions) {
    // Null regions, empty ones and undecided loops still get an entry, so that index i of the
    // result stays region i.
    int direction = 2;
    if (p && p->has_features()) {
      CPockShapeReader r(*p, path);
      if (!r.find_direction(direction)) direction = 2;
    }
    out.push_back(direction);
  }
  return out;
}

std::vector<int32_t> RegionParities(const trShapeList& regions) {
  std::vector<int32_t> out;
  out.reserve(regions.size());
  for (const trShapePtr& p : regions) out.push_back(p ? p->nesting_parity : 3);
  return out;
}

namespace {

bool BoxesOverlap(const CBox3d& a, const CBox3d& b) {
  // Boxes that only touch count as overlapping, and Z is ignored because the loops are compared in
  // plan.
  return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y;
}

bool Inside(trShape& inner, trShape& outer, CPath& path, int direction) {
  CPockShapeReader in(inner, path), out(outer, path);
  return in.is_inside(out, &inner.box, &outer.box, direction);
}

}  // namespace

void NestRegions(trShapeList& regions, CPath& path, const std::vector<int32_t>& directions, bool prune) {
  const int32_t n = int32_t(regions.size());
  // A directions list that is too short is allowed; the regions beyond its end count as undecided.
  const auto dir = [&](int32_t i) { return i < int32_t(directions.size()) ? directions[size_t(i)] : 2; };
  for (int32_t i = 0; i < n; ++i) {
    trShape& s = *regions[size_t(i)];
    bool listed = false;
    for (int32_t o : s.origins) listed = listed || o == i;
    if (!listed) s.origins.push_back(i);
    s.ComputeWallFractions(path);
    s.wall_class = WallClassOfPlainFraction(s.plain_fraction);
    CBox3d box;
    if (s.has_features()) path.bbox_2d(box, s.first, s.last);
    // Growing the box by the tolerance keeps the quick box test from rejecting loops that share an
    // edge within rounding.
    box.max.x += xAccuracy;
    box.max.y += xAccuracy;
    box.min.x -= xAccuracy;
    box.min.y -= xAccuracy;
    s.box = box;  // the box flag stays: the cached box is computed again on first use
  }
  for (int32_t a = 0; a + 1 < n; ++a) {
    for (int32_t b = a + 1; b < n; ++b) {
      trShape& A = *regions[size_t(a)];
      trShape& B = *regions[size_t(b)];
      if (!BoxesOverlap(A.box, B.box) || !A.has_features() || !B.has_features()) continue;
      // The enclosing region is passed first. At most one of the two links is made, so a pair can
      // never enclose each other.
      if (Inside(A, B, path, dir(a)))
        AddTransitionPair(regions, b, a);
      else if (Inside(B, A, path, dir(b)))
        AddTransitionPair(regions, a, b);
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    trShape& s = *regions[size_t(i)];
    const int32_t count = int32_t(s.parents.size());
    // The parents at this point are all enclosing regions, not just the nearest. Three concentric
    // loops have 0, 1 and 2 parents, hence parities 0, 1 and 0: outer, island, and outer again
    // inside the island.
    s.nesting_parity = count % 2;
    s.region_method = 0;
    if (count == 0) continue;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t t = s.parents[size_t(j)].shape;
      // The immediate parent is the one enclosed by exactly one region fewer. For the innermost of
      // three concentric loops (2 parents) that is the middle loop, which has 1. This is why
      // pruning must wait until every region has been through this loop.
      if (t < 0 || t >= n || int32_t(regions[size_t(t)]->parents.size()) != count - 1) continue;
      s.parent_shape = t;
      if (s.nesting_parity == 1) s.chosen_parent = j;
      break;
    }
  }
  if (!prune) return;
  for (int32_t i = 0; i < n; ++i) {
    trShape& s = *regions[size_t(i)];
    size_t k = 0;
    while (k < s.parents.size()) {
      if (int32_t(k) == s.chosen_parent) {
        ++k;
        continue;
      }
      // The size shows whether the link really went; without that check a link that stays would
      // hold the loop at the same k forever.
      const size_t before = s.parents.size();
      RemoveTransitionPair(regions, s.parents[k].shape, i);
      if (s.parents.size() == before) ++k;  // a one-sided link: leave it
    }
  }
  for (const trShapePtr& p : regions) p->chosen_parent = -1;
}

void BuildLevelRegions(CRgnContainer* levels, double z, CPath& path, trShapeList& regions) {
  regions.clear();
  CPathRgn* level = levels ? levels->find_level(z) : nullptr;
  if (!level) return;
  ResetRegions(regions, level->shape_count(), true);
  for (int32_t k = 0; k < level->shape_count(); ++k) {
    trShape& s = *regions[size_t(k)];
    // The range is taken from the path length before and after the copy, so a shape without
    // features ends up with last below first, the mark of an empty region.
    s.first = path.count();
    CPathShapeReader r(*level, k);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) path.append(r.current(f));
    s.last = path.count() - 1;
  }
  NestRegions(regions, path, RegionDirections(regions, path), true);
  for (const trShapePtr& p : regions) p->done = 1;
}

bool NextZBand(trOpInfo& info, const std::vector<double>& heights) {
  if (heights.size() < 2) return false;
  const double bottom = info.get(OpInfoMill::kBottomZ), top = info.get(OpInfoMill::kTopZ);
  // With heights 0, -5, -10 and a band from -10 to 0, the first call raises the bottom to -5. A
  // second call finds nothing strictly inside -5 to 0 and returns false.
  for (size_t i = 1; i < heights.size(); ++i) {
    if (heights[i] > bottom + xAccuracy && heights[i] < top - xAccuracy) {
      info.set(OpInfoMill::kBottomZ, heights[i]);
      return true;
    }
  }
  return false;
}

void AddDistinctHeight(double z, std::vector<double>& list) {
  for (double v : list)
    if (std::fabs(v - z) <= 0.00005) return;
  list.push_back(z);
}

void CollectProcGeoRegions(CProcGeo& geometry, trPockShapes& set) {
  const int32_t n = geometry.GetCount();
  ResetRegions(set.shapes, n, true);
  for (int32_t i = 0; i < n; ++i) {
    trShape& s = *set.shapes[size_t(i)];
    CPath item;
    // An item whose path cannot be opened is skipped but keeps its region, so regions and items
    // still share their indices.
    if (!item.open(2, -1)) continue;
    s.first = set.path.count();
    geometry.GetPath(i, item);
    if (item.count() > 0) item.copy_to(set.path);
    s.last = set.path.count() - 1;
    item.close();
  }
  const std::vector<int32_t> directions = RegionDirections(set.shapes, set.path);
  NestRegions(set.shapes, set.path, directions, true);
  for (size_t i = 0; i < set.shapes.size(); ++i) set.shapes[i]->done = directions[i] == 1 ? 1 : 0;
}

std::vector<int32_t> ProcGeoRegionParities(CProcGeo& geometry) {
  trPockShapes set;
  if (!set.open_path()) return {};
  CollectProcGeoRegions(geometry, set);
  std::vector<int32_t> parities = RegionParities(set.shapes);
  set.clear();
  return parities;
}

double TopOfOuterRegions(CProcGeo& geometry, const std::vector<int32_t>& parities) {
  double top = -3.4e38;
  const int32_t n = std::min(geometry.GetCount(), int32_t(parities.size()));
  for (int32_t i = 0; i < n; ++i) {
    if (parities[size_t(i)] != 0) continue;
    TPt3d p;
    // An outer item without a start point counts as Z 0, so it lifts the result to 0 when the
    // others lie at -5.
    top = std::max(top, geometry.GetStartPt(i, p) ? p.z : 0.0);
  }
  return top;
}

double MinPocketRadiusLessStep() {
  double least = -1;
  for (int16_t p = 1; p <= 99; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, p);
    if (info.machineType() != 0 || info.kind() != 2) continue;
    const double v = GetRadiusLessStep(GetProcessTool(p), info);
    // A negative least means nothing found yet, so the first value that is not negative is taken
    // whatever its size. Values -0.5, 3 and 2 give 3, then 2.
    if (v >= 0 && (least < 0 || v < least)) least = v;
  }
  return least;
}

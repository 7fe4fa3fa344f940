/*
 * Turns the loops of each level into shapes of a path region and collects the regions in a set.
 * While a loop is written, its mixed moves are noticed; such a shape is then split into runs of
 * one class, and each mixed run is stamped again from its neighbours. The finished set is swapped
 * or merged into the caller's.
 */
#include "toolpaths/duz3/loop_output.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/nckernel/nc_loop_reader.h"

namespace {

constexpr int32_t kSelected = 0, kMixed = 1, kNotSelected = 4;

// A temporary region set closed however the writer ends.
struct TempSet {
  CRgnContainer* set = nullptr;
  TempSet() { OpenRgnPath(&set, 2, -1, 1, true); }
  ~TempSet() { CloseRgnPath(&set); }
  TempSet(const TempSet&) = delete;
  TempSet& operator=(const TempSet&) = delete;
};

}  // namespace

void AppendLoopGroups(const NC_LoopGroups& groups, int32_t direction, CRgnContainer** target) {
  TempSet temp;
  if (!WriteLoopGroups(groups, direction, temp.set)) return;
  // After a swap temp holds the target's former empty set and closes it. A swap that is refused
  // falls through to the merge.
  if (RgnContainerIsEmpty(*target) && RgnContainerSwap(target, &temp.set)) return;
  RgnContainerMerge(target, temp.set, UnitTolerance());
}

bool WriteLoopGroups(const NC_LoopGroups& groups, int32_t direction, CRgnContainer* set) {
  if (groups.empty() || !set) return false;
  for (const auto& g : groups) {
    if (!g) continue;
    CPathRgn region(direction, g->z);
    for (int32_t i = 0; i < g->count; ++i) NC_Loop_WriteShape(&g->loops[i], region);
    region.orient_shapes(0);
    RgnContainerAdd(set, region);
  }
  return !RgnContainerIsEmpty(set);
}

bool NC_Loop_WriteShape(NC_Loop* loop, CPathRgn& region) {
  if (loop->removed == 1) return false;
  region.begin_shape(true, true, -1);
  NC_LoopReader reader(loop);
  reader.reset();
  CopyReaderUntilClass(reader, region, ReaderClassTest{0, kMixed});
  // The copy halts early only at a mixed move, so a reader at its end means that no run needs
  // stamping.
  const bool mixed = !reader.at_end();
  CFeature f;
  for (; !reader.at_end(); reader.next()) AddFeatureToRgn(reader.current(f), region);
  if (!region.end_shape()) return false;
  if (mixed) {
    CPathShapeReader shape(region, region.shape_count() - 1);
    NC_Shape_MarkRuns(shape);
  }
  return true;
}

int32_t NC_Shape_RunClass(CPathReader& run) {
  run.reset();
  if (run.at_end()) return -1;
  CFeature f;
  return run.current(f).nibble(0);
}

bool NC_Shape_NextRun(CPathShapeReader& shape, std::vector<CPathReader>& runs) {
  if (shape.at_end()) return false;
  const int32_t start = shape.index();
  CFeature f;
  const int32_t c = shape.current(f).nibble(0);
  // Classes 0, 0, 1, 1, 0 at indexes 0 to 4 give the runs 0-1, 2-3 and 4-4. A negative end means
  // that the class holds to the end of the shape.
  int32_t end = FindClassChange(shape, ReaderClassTest{0, c});
  // A run ends before the first element of another class; one that starts on an element that is
  // no move is that element alone.
  if (end == start) {
    shape.next();
    end = shape.at_end() ? -1 : shape.index();
  }
  const int32_t last = end < 0 ? shape.last() : end - 1;
  runs.emplace_back(shape.path(), start, last);
  return true;
}

std::vector<CPathReader> NC_Shape_SplitRuns(CPathShapeReader& shape) {
  std::vector<CPathReader> runs;
  shape.reset();
  while (NC_Shape_NextRun(shape, runs)) {
  }
  return runs;
}

int32_t NC_Shape_NeighbourClass(int32_t k, std::vector<CPathReader>& runs) {
  const int32_t n = int32_t(runs.size());
  if (n <= 1) return kNotSelected;
  auto neighbour = [&](int32_t step) {
    // The runs form a ring: with k = 0, step -1 and n = 4 the inner remainder is -1, and adding n
    // gives run 3.
    int32_t j = ((k + step) % n + n) % n;
    int32_t c = NC_Shape_RunClass(runs[size_t(j)]);
    // Two mixed runs can meet where the ring closes, so one is stepped over. With two runs that
    // step would land on k itself, hence the -1, which ends as not selected.
    if (c == kMixed) {
      if (n == 2) return -1;
      j = ((j + step) % n + n) % n;
      c = NC_Shape_RunClass(runs[size_t(j)]);
    }
    return c;
  };
  const int32_t before = neighbour(-1);
  if (before < 0) return kNotSelected;
  const int32_t after = neighbour(1);
  if (after < 0) return kNotSelected;
  return before == kSelected && after == kSelected ? kSelected : kNotSelected;
}

void NC_Shape_RemarkRuns(std::vector<CPathReader>& runs) {
  // Order matters, because the class is read from the path and later runs see earlier stamps. For
  // 1, 0, 1 run 0 steps over run 2, finds 0 on both sides and becomes 0; run 2 then sees 0 on both
  // sides as well.
  for (int32_t k = 0; k < int32_t(runs.size()); ++k) {
    CPathReader& run = runs[size_t(k)];
    if (NC_Shape_RunClass(run) != kMixed) continue;
    const int32_t value = NC_Shape_NeighbourClass(k, runs);
    run.reset();
    StampReaderFeatures(run, StampPathReader(run, 0, value, false));
  }
}

void NC_Shape_MarkRuns(CPathShapeReader& shape) {
  std::vector<CPathReader> runs = NC_Shape_SplitRuns(shape);
  NC_Shape_RemarkRuns(runs);
}

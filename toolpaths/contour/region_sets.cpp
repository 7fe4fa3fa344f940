/*
 * Manages the level-keyed region sets of a contour: renewal, copies, booleans, attribute marks and
 * the collection of shape records at one Z. Copies and booleans return a new set that the caller
 * has to close, and RgnSetReplace puts such a result where another set was held. The engine
 * functions forward to the pointers behind GetContourEngineHooks and give a fixed answer when a
 * pointer is null. For some of them that answer is status 0, so a caller has to look at the sets
 * as well.
 */
#include "toolpaths/contour/region_sets.h"

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"
#include "geometry/plane_geom.h"

ContourRegionSets::ContourRegionSets() = default;

// The object owns what its slots hold, also a set stored later through operator[] or
// RgnSetReplace, so such a set must not be closed elsewhere too.
ContourRegionSets::~ContourRegionSets() {
  for (CRgnContainer*& s : sets) CloseRgnPath(&s);
}

void ContourRegionSets::CollectRegionShapes(double z, std::vector<std::shared_ptr<trShape>>& shapes,
                                            CPath& shapePath) {
  shapes.clear();
  shapePath.clear();
  for (int k : {0, 2, 3}) {
    CRgnContainer* set = sets[k];
    if (!set) continue;
    CPathRgn* region = set->find_level(z);
    if (!region) continue;
    for (CPathShape& s : region->shapes()) {
      auto rec = std::make_shared<trShape>();
      rec->flag = 1;
      // A record refers to its features by an inclusive index range in shapePath: with 10 features
      // already there, a shape of 4 gets 10 to 13. The records are therefore usable only together
      // with this shapePath.
      rec->first = shapePath.count();
      s.copy_to(*region->path(), shapePath);
      rec->last = shapePath.count() - 1;
      if (!rec->has_features()) continue;
      rec->cached_box(shapePath);
      ClassifyShape(*rec, shapePath);
      shapes.push_back(rec);
    }
  }
}

void RenewPathBuffers(ContourRegionSets& sets, bool a, bool b, bool c, bool d, bool e) {
  const bool want[5] = {a, b, c, d, d};
  for (int i = 0; i < 5; ++i) {
    // Closing comes first for wanted and unwanted slots alike, so nothing from an earlier run
    // carries over and set pointers taken before this call are stale.
    CloseRgnPath(&sets.sets[i]);
    if (want[i]) OpenRgnPath(&sets.sets[i], 2, -1, 1, true);
  }
  sets.extra.reset(e ? new CPathRgn() : nullptr);
}

bool RgnSetEmpty(const CRgnContainer* set) {
  if (!set) return true;
  for (const auto& r : set->regions)
    if (r->shape_count() > 0) return false;
  return true;
}

CRgnContainer* RgnSetCopy(CRgnContainer* source) {
  CRgnContainer* out = nullptr;
  RgnContainerCopy(&out, source);
  return out;
}

namespace {
double BoolTolerance() { return xAccuracy / 100.0; }

// A boolean of two sets; with the second set empty the first is copied (union, subtraction) or
// nothing is kept (intersection).
CRgnContainer* Boolean(CRgnContainer* a, CRgnContainer* b, int op) {
  if (RgnSetEmpty(b)) return op == 1 ? RgnSetCopy(nullptr) : RgnSetCopy(a);
  // Here b is known to hold shapes. A union with an empty a is b, while intersecting with or
  // subtracting from nothing leaves nothing.
  if (RgnSetEmpty(a)) return op == 0 ? RgnSetCopy(b) : RgnSetCopy(nullptr);
  CRgnContainer* out = nullptr;
  OpenRgnPath(&out, 2, -1, 1, true);
  if (op == 0) RgnContainerUnionInto(a, b, out, BoolTolerance());
  else if (op == 1) RgnContainerIntersectInto(a, b, out, BoolTolerance());
  else RgnContainerSubtractInto(a, b, out, BoolTolerance());
  return out;
}
}  // namespace

CRgnContainer* RgnSetUnion(CRgnContainer* a, CRgnContainer* b) { return Boolean(a, b, 0); }
CRgnContainer* RgnSetIntersect(CRgnContainer* a, CRgnContainer* b) { return Boolean(a, b, 1); }
CRgnContainer* RgnSetSubtract(CRgnContainer* a, CRgnContainer* b) { return Boolean(a, b, 2); }

// The replacement may be computed from *target, as it exists before the old set is closed, but it
// must not be *target itself. Its ownership passes to target.
void RgnSetReplace(CRgnContainer** target, CRgnContainer* replacement) {
  CloseRgnPath(target);
  *target = replacement;
}

void RgnSetMarkNibble0(CRgnContainer* set, int value) {
  if (!set || !set->path.is_open()) return;
  CFeature f;
  const int32_t n = set->path.count();
  for (int32_t i = 0; i < n; ++i) {
    set->path.get(i, f);
    if (!IsReaderMotion(f)) continue;
    f.set_nibble(0, value, false);
    set->path.put(i, f);
  }
}

int32_t FirstRegionOrientation(CRgnContainer* set) {
  if (RgnSetEmpty(set)) return -1;
  // A non-empty set has at least one region, so front() is valid here; that first region need not
  // be the one holding shapes.
  return set->regions.front()->direction();
}

ContourEngineHooks& GetContourEngineHooks() {
  // Built on the first call, so hooks can be registered from static initialisers in whatever order
  // these run.
  static ContourEngineHooks hooks;
  return hooks;
}

int16_t RunDuz3ContourEngine(int16_t process, ContourRegionSets& sets, std::vector<double>& levels,
                             std::vector<bool>& levelFlags, NC_LoopGroups& groups, bool useGiven) {
  auto* h = GetContourEngineHooks().runDuz3;
  return h ? h(process, sets, levels, levelFlags, groups, useGiven) : 0;
}

int16_t ComputeFaceSectionLevels(int16_t process, LevelRecordList& records, int32_t engineMode,
                                 ContourRegionSets& sets, bool passFlag, bool useGiven) {
  auto* h = GetContourEngineHooks().faceSectionLevels;
  return h ? h(process, records, engineMode, sets, passFlag, useGiven) : 0;
}

int16_t FlaggedLevelRegions(int16_t process, const std::vector<double>& levels, CRgnContainer* set) {
  auto* h = GetContourEngineHooks().flaggedLevelRegions;
  return h ? h(process, levels, set) : 0;
}

bool UsesProfilerContour(int16_t process) {
  auto* h = GetContourEngineHooks().usesProfilerContour;
  return h && h(process);
}

int16_t CreateProfilerContourOp(int16_t op, int16_t process, int32_t engineMode, bool passFlag,
                                const trOpInfo& info) {
  auto* h = GetContourEngineHooks().createProfilerContourOp;
  return h ? h(op, process, engineMode, passFlag, info) : 0;
}

int16_t SolidDepthContourRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                                 std::vector<double>& levels, std::vector<bool>& levelFlags) {
  auto* h = GetContourEngineHooks().solidDepthContourRegions;
  // The missing engine gives a non-zero status here, which makes CreateSolidContourOps go on to
  // the level engine instead of using unfilled sets.
  return h ? h(info, tool, sets, levels, levelFlags) : -5272;
}

int16_t SectionContourRegions(const trOpInfo& info, int32_t tool, ContourRegionSets& sets,
                              std::vector<double>& levels, std::vector<bool>& levelFlags) {
  auto* h = GetContourEngineHooks().sectionContourRegions;
  return h ? h(info, tool, sets, levels, levelFlags) : -5272;
}

void MergeFlaggedShapes(CPathRgn& target, CPathRgn& source, double radius) {
  if (auto* h = GetContourEngineHooks().mergeFlaggedShapes) h(target, source, radius);
}

#include "toolpaths/pocket/stock_edges.h"

#include <cmath>
#include <memory>

bool NeedsExitAtStart(int32_t, trPockShapes&) { return false; }

#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/transition_walk.h"

bool NeedsAllowanceExit(int32_t i, trPockShapes& set, int32_t a, const trOpInfo& info, bool check_exit) {
  if (a != 1 || !set.valid_shape(i) || set.shape(i).piece) return false;
  if (ChosenParentIsClass1(i, set) || !HasWallAllowance(info)) return false;
  return !check_exit || !NeedsExitAtStart(i, set);
}

bool FindForeignPassRecord(trPockShapes& set, const std::set<int32_t>& regions, int32_t& out) {
  out = -1;
  for (const int32_t i : regions) {
    if (!set.valid_shape(i)) continue;
    const trShape& r = set.shape(i);
    for (const trTransition& t : r.children) {
      if (!set.valid_shape(t.shape)) continue;
      const trShape& c = set.shape(t.shape);
      if (c.done && c.pass_record >= 0 && c.pass_record != r.pass_record) {
        out = c.pass_record;
        return true;
      }
    }
  }
  return false;
}

bool CornerWithinReach(const CleanupRef& entry, CleanupRegionSet& set, const CFeature& F, TPt3d& out) {
  std::shared_ptr<CRandomReader> r = set.ShapeReaderFrom(&entry);
  if (!r) return false;
  r->reset();
  if (r->at_end()) return false;
  CFeature C;
  r->current(C);
  TPt3d ref = C.start();
  const bool corner_arc = C.type == kFeatCircle && C.u.std_feat.generated != 0;
  if (!corner_arc) {
    TPt3d tf, tc;
    if (F.tangent_at_point(ref, tf) && C.tangent_at(0, tc) && tf.x * tc.x + tf.y * tc.y <= 0) ref = C.end();
  }
  NearestPointOnFeature(C, F, ref, out);
  return std::hypot(out.x - ref.x, out.y - ref.y) <= set.Distance() + xAccuracy;
}

bool TouchesCorner(int32_t v, const CFeature& F, int32_t i, trPockShapes& set, CleanupRegionSet* cleanup,
                   const CleanupRef* skip) {
  if (set.valid_shape(i)) {
    const trShape& s = set.shape(i);
    for (const auto* list : {&s.parents, &s.children})
      for (const trTransition& t : *list)
        if (t.feature == v && LocateOnFeatureTol(F, t.point(), xAccuracy, false) != 1) return true;
  }
  if (!cleanup) return false;
  TPt3d p;
  for (const CleanupRef* e = cleanup->FirstRef(v); e; e = cleanup->NextRef(e)) {
    if (skip && e->region == skip->region && e->shape == skip->shape) continue;
    if (CornerWithinReach(*e, *cleanup, F, p)) return true;
  }
  return false;
}

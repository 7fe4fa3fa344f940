#include "toolpaths/pocket/pass_cuts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/cleanup_regions.h"
#include "toolpaths/pocket/pocket_geometry.h"
#include "toolpaths/pocket/shape_checkers.h"

namespace {

bool IsArc(int32_t type) { return type == kFeatCircle || type == kFeatArcThread; }

bool NearXY(const TPt3d& a, const TPt3d& b, double t) { return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t; }

}  // namespace

void MoveFeatureEnd(CFeature& f, const TPt3d& p) {
  f.set_end(p);
  if (f.type == kFeatCircle) {
    trCircleGeo arc = FeatureCircleGeo(f);
    if (ArcRecalcCenter(arc) >= 0) SetFeatureCentre(f, arc.centre);
  }
}

namespace {

// Cuts the frame's current feature back to p when p lies on it; false when it does not.
bool CutPassAtPoint(WalkFrame& frame, const TPt3d& p, bool& join, bool& degenerate, double t) {
  CFeature& f = frame.current_feature;
  int32_t b;
  if (degenerate) {
    const TPt3d s = f.start();
    b = NearXY(s, p, t) && std::fabs(s.z - p.z) <= t ? kCrossAtStart : kCrossNone;
  } else {
    b = LocateOnFeatureTol(f, p, t, false);
    // The segment test looks along the line only: a point away from it is not on the feature.
    TPt3d q;
    if (b != kCrossNone && IsLineLikeFeature(f.type)) {
      NearestPointOnFeature(f, f, p, q);
      if (!NearXY(q, p, xAccuracy)) b = kCrossNone;
    }
  }
  if (b == kCrossNone) return false;
  if (frame.crossing_kind == kCrossAtStart && b == kCrossInside) return false;
  frame.crossing_kind = UpdateCrossingKind(frame.crossing_kind, b);
  MoveFeatureEnd(f, p);
  if (join && NearXY(f.start(), f.end(), xAccuracy)) {
    join = false;
    f.set_type(f.type == kFeatArcThread ? kFeatThread : (IsArc(f.type) ? kFeatLine : f.type));
  }
  degenerate = !IsArc(f.type) && NearXY(f.start(), f.end(), t);
  return true;
}

}  // namespace

void CutPassAtTransition(const std::vector<trTransition>& list, CShapeChecker& checker, WalkFrame& frame, bool& join,
                         bool& degenerate, double t) {
  for (const trTransition& tr : list) {
    if (tr.feature != frame.current) continue;
    if (!checker.check(tr)) continue;
    if (!CutPassAtPoint(frame, tr.point(), join, degenerate, t)) continue;
    frame.crossing_target = tr.shape;
    frame.cleanup_ref = 0;
  }
}

bool CleanupRefPoint(const CleanupRef& ref, const CFeature& f, double reach, TPt3d& p) {
  if (!ref.region || ref.feature < 0 || ref.feature >= ref.region->path()->count()) return false;
  CFeature c;
  if (!ref.region->path()->get(ref.feature, c) || !IsMoveElemKind(c.type)) return false;
  const TPt3d from = c.start();
  NearestPointOnFeature(c, f, from, p);
  // A loop beside another part of the feature (one the walk does not pass here) is left for there.
  return std::hypot(p.x - from.x, p.y - from.y) <= reach;
}

const CleanupRef* FrameCleanupRef(CleanupRegionSet* set, const WalkFrame& frame) {
  if (!set || frame.cleanup_ref <= 0 || size_t(frame.cleanup_ref) > set->refs.size()) return nullptr;
  return &set->refs[size_t(frame.cleanup_ref - 1)];
}

void CutPassAtCleanupRef(CleanupRegionSet& set, WalkFrame& frame, bool& join, bool& degenerate, double t) {
  // The points are taken on the feature as it comes, so that a loop whose point lies beyond an
  // earlier cut is off what is left; a loop answers with its first entry under the index.
  const CFeature whole = frame.current_feature;
  std::vector<std::pair<const CPathRgn*, int32_t>> seen;
  for (const CleanupRef* r = set.FirstRef(frame.current); r; r = set.NextRef(r)) {
    const std::pair<const CPathRgn*, int32_t> loop{r->region, r->shape};
    if (std::find(seen.begin(), seen.end(), loop) != seen.end()) continue;
    seen.push_back(loop);
    TPt3d p;
    if (!CleanupRefPoint(*r, whole, set.Distance() + xAccuracy, p)) continue;
    if (!CutPassAtPoint(frame, p, join, degenerate, t)) continue;
    frame.crossing_target = -1;
    frame.cleanup_ref = int64_t(r - set.refs.data()) + 1;
  }
}

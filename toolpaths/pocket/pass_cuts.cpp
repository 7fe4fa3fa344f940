#include "toolpaths/pocket/pass_cuts.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/pockets/pocket_shapes.h"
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

void CutPassAtTransition(const std::vector<trTransition>& list, CShapeChecker& checker, WalkFrame& frame, bool& join,
                         bool& degenerate, double t) {
  for (const trTransition& tr : list) {
    if (tr.feature != frame.current) continue;
    if (!checker.check(tr)) continue;
    const TPt3d p = tr.point();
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
    if (b == kCrossNone) continue;
    if (frame.crossing_kind == kCrossAtStart && b == kCrossInside) continue;
    frame.crossing_kind = UpdateCrossingKind(frame.crossing_kind, b);
    frame.crossing_target = tr.shape;
    frame.cleanup_ref = 0;
    MoveFeatureEnd(f, p);
    if (join && NearXY(f.start(), f.end(), xAccuracy)) {
      join = false;
      f.set_type(f.type == kFeatArcThread ? kFeatThread : (IsArc(f.type) ? kFeatLine : f.type));
    }
    degenerate = !IsArc(f.type) && NearXY(f.start(), f.end(), t);
  }
}

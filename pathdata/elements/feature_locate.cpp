/*
 * Sorts an element by kind into segment, arc or neither, copies its geometry out of the record and
 * passes it with the point to the matching plane-geometry test, optionally under a temporary
 * tolerance.
 */
#include "pathdata/elements/feature_locate.h"

bool IsLineLikeFeature(int32_t type) {
  return type == kFeatLine || type == kFeatRapid || type == kFeatThread || type == kFeatLineIJK ||
         type == kFeatRapidIJK;
}

bool IsArcLikeFeature(int32_t type) { return type == kFeatCircle || type == kFeatArcThread; }

trLineGeo FeatureLineGeo(const trFeature& f) { return trLineGeo{f.start(), f.end()}; }

int LocateOnFeature(const trFeature& element, const TPt3d& p, bool onCircleKnown) {
  if (IsLineLikeFeature(element.type)) return LocateOnSegment(FeatureLineGeo(element), p);
  if (IsArcLikeFeature(element.type)) return LocateOnArc(FeatureCircleGeo(element), p, onCircleKnown);
  return kLocOutside;
}

int LocateOnFeatureTol(const trFeature& element, const TPt3d& p, double tolerance,
                       bool onCircleKnown) {
  // Must stay a named local: an unnamed temporary would end before the next statement runs.
  XAccuracyScope scope(tolerance);
  return LocateOnFeature(element, p, onCircleKnown);
}

/*
 * Finds a fillet arc by asking the tangent-circle constructions for circles of radius R touching
 * both elements and turning the first candidate into an arc element. The element kinds choose the
 * solver; an arc followed by a line is solved reversed and its contacts are swapped back.
 * Candidates pass through the shared scratch tables, so solutions a caller left there do not
 * survive the call.
 */
#include "pathdata/constructions/fillet_features.h"

#include "geometry/constructions/tangent_constructions.h"
#include "geometry/entity_records.h"
#include "geometry/solution_block.h"
#include "pathdata/elements/feature_locate.h"

bool FilletFeatures(const CFeature& e1, const CFeature& e2, double R, int32_t direction,
                    CFeature& result) {
  SolutionBlock& block = ScratchTables();
  const bool line1 = IsLineLikeFeature(e1.type), arc1 = IsArcLikeFeature(e1.type);
  const bool line2 = IsLineLikeFeature(e2.type), arc2 = IsArcLikeFeature(e2.type);
  bool exchange = false;
  int n;
  if (line1 && line2) {
    n = TangentCirclesLineLine(FeatureLineGeo(e1), FeatureLineGeo(e2), R, direction, 1, block);
  } else if (line1 && arc2) {
    n = TangentCirclesLineCircle(FeatureLineGeo(e1), FeatureCircleGeo(e2), R, direction, 1, block);
  } else if (arc1 && arc2) {
    n = TangentCirclesCircleCircle(FeatureCircleGeo(e1), FeatureCircleGeo(e2), R, direction, 1, block);
  } else if (arc1 && line2) {
    // Travelled backwards the corner is a line followed by an arc, turning the other way.
    CFeature arc(e1), line(e2);
    arc.reverse();
    line.reverse();
    n = TangentCirclesLineCircle(FeatureLineGeo(line), FeatureCircleGeo(arc), R,
                                 direction != 1 ? 1 : 0, 1, block);
    exchange = true;
  } else {
    return false;
  }
  if (n <= 0) return false;
  trCircle c;
  GetSolutionCircleRec(block, 0, c);
  // A contact on a circle of no radius is not recorded: no arc can be made there.
  if (c.cref[0].type != kGeoPoint || c.cref[1].type != kGeoPoint || c.cref[2].type != kGeoPoint)
    return false;
  TPt3d start = SolutionPoint(block, c.cref[0].slot);
  TPt3d end = SolutionPoint(block, c.cref[1].slot);
  const TPt3d centre = SolutionPoint(block, c.cref[2].slot);
  // The reversed case gave the solver the line first, so its first contact lies on e2; the swap
  // puts start back on e1.
  if (exchange) std::swap(start, end);
  result.set_type(kFeatCircle);
  result.set_start(start);
  result.set_end(end);
  SetFeatureCentre(result, centre);
  result.u.std_feat.feat_type.acircle.radius = R;
  result.u.std_feat.feat_type.acircle.direction = direction;
  // The result is already filled here, so false can still leave the caller an arc, one whose
  // contact is not strictly inside its element.
  return LocateOnFeature(e1, start, true) == kLocInside && LocateOnFeature(e2, end, true) == kLocInside;
}

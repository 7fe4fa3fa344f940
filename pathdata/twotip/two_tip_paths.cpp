#include "pathdata/twotip/two_tip_paths.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

bool EndsMeetXY(const CFeature& f, double tol) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
}

}  // namespace

bool AppendFeatureFixArc(const CFeature& element, CPath& path) {
  if (!IsPathMotionType(element.type)) return false;
  const double eps = xAccuracy;
  if (EndsMeetXY(element, 0.0002 * eps)) {
    // A closed curve is a whole loop on its own; only straight moves and points vanish.
    const bool closedCurve = IsCircleKind(element.type) ||
                             (!IsStraightKind(element) && element.type != kFeatPoint &&
                              element.length() > 0.0002 * eps);
    if (!closedCurve) return false;
    path.append(element);
    return true;
  }
  if (IsCircleKind(element.type) && EndsMeetXY(element, eps)) {
    CFeature line(element);
    line.set_type(element.type == kFeatArcThread ? kFeatThread : kFeatLine);
    line.set_start(element.start());
    line.set_end(element.end());
    path.append(line);
    return true;
  }
  path.append(element);
  return true;
}

#include "pathdata/elements/path_locate.h"

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/store/stored_path.h"

#include <cmath>

namespace {

// Whether p lies within tol of the element's line or circle in XY; the position along it is
// the locators' business.
bool NearCarrier(const CFeature& f, const TPt3d& p, double tol) {
  if (IsArcLikeFeature(f.type)) {
    const trCircleGeo g = FeatureCircleGeo(f);
    return std::fabs(std::hypot(p.x - g.centre.x, p.y - g.centre.y) - g.radius) <= tol;
  }
  const TPt3d a = f.start(), b = f.end();
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len <= tol) return std::hypot(p.x - a.x, p.y - a.y) <= tol;
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len <= tol;
}

}  // namespace

int32_t LocatePointOnPath(const TPt3d& p, CPath& path, int32_t* feature, double* param) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    if (!IsLineLikeFeature(f.type) && !IsArcLikeFeature(f.type)) continue;
    // The element's own height: the comparison is in XY only.
    TPt3d q = p;
    q.z = f.start().z;
    if (!NearCarrier(f, q, xAccuracy)) continue;
    const int code = LocateOnFeatureTol(f, q, xAccuracy, true);
    if (code == kLocOutside) continue;
    if (feature) *feature = i;
    if (param) *param = code == kLocAtStart ? 0.0 : code == kLocAtEnd ? 1.0 : f.param(q);
    return code;
  }
  return kLocOutside;
}

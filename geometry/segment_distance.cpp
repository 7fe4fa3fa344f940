#include "geometry/segment_distance.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"

double SquaredDistanceToSegment(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const TPt3d d = b - a;
  const TPt3d ap = p - a;
  if (std::fabs(d.x) <= xAccuracy && std::fabs(d.y) <= xAccuracy && std::fabs(d.z) <= xAccuracy) return Dot(ap, ap);
  const double t = std::clamp(Dot(ap, d) / Dot(d, d), 0.0, 1.0);
  const TPt3d q = ap - d * t;
  return Dot(q, q);
}

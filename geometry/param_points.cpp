#include "geometry/param_points.h"

#include "geometry/plane_geom.h"

#include <cmath>

namespace {
template <typename T>
bool NotIn(const TPt3d& p, const T* list, int32_t count) {
  for (int32_t i = 0; list && i < count; ++i) {
    if (std::fabs(list[i].x - p.x) <= xAccuracy && std::fabs(list[i].y - p.y) <= xAccuracy &&
        std::fabs(list[i].z - p.z) <= xAccuracy)
      return false;
  }
  return true;
}
}  // namespace

bool PointNotInList(const TPt3d& p, const ParamPoint32* list, int32_t count) {
  return NotIn(p, list, count);
}
bool PointNotInList(const TPt3d& p, const ParamPoint40* list, int32_t count) {
  return NotIn(p, list, count);
}

#pragma once
// Widened face boundaries for the face-mill tests: a box's rectangle pushed out by w with
// arcs of radius w about the box corners, as the widening of a rectangular boundary gives it.
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace facetest {

// Counter-clockwise from (min x, min y - w).
inline void AppendWidenedBox(const CBox3d& b, double w, double z, CPath& out) {
  using readtest::Arc;
  using readtest::Line;
  const double x0 = b.min.x, y0 = b.min.y, x1 = b.max.x, y1 = b.max.y;
  out.append(Line({x0, y0 - w, z}, {x1, y0 - w, z}));
  out.append(Arc({x1, y0, z}, w, -90, 0, 1));
  out.append(Line({x1 + w, y0, z}, {x1 + w, y1, z}));
  out.append(Arc({x1, y1, z}, w, 0, 90, 1));
  out.append(Line({x1, y1 + w, z}, {x0, y1 + w, z}));
  out.append(Arc({x0, y1, z}, w, 90, 180, 1));
  out.append(Line({x0 - w, y1, z}, {x0 - w, y0, z}));
  out.append(Arc({x0, y0, z}, w, 180, 270, 1));
}

inline CBox3d Box(double x0, double y0, double x1, double y1) {
  CBox3d b;
  b.min = {x0, y0, 0};
  b.max = {x1, y1, 0};
  return b;
}

inline std::vector<CFeature> OfType(CPath& p, int32_t type) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && f.type == type) out.push_back(f);
  return out;
}

}  // namespace facetest

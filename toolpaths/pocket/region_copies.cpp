#include "toolpaths/pocket/region_copies.h"

#include <algorithm>

#include "pathdata/pockets/pocket_shapes.h"

void OuterRegionsBox(trPockShapes& set, CBox3d& out) {
  out.SetEmpty();
  for (int32_t i = 0; i < set.count(); ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& r = set.shape(i);
    if (r.nesting_parity % 2 != 0 || !r.has_features()) continue;
    const CBox3d& b = r.cached_box(set.path);
    if (b.IsEmpty()) continue;
    out.max.x = std::max(out.max.x, b.max.x);
    out.max.y = std::max(out.max.y, b.max.y);
    out.min.x = std::min(out.min.x, b.min.x);
    out.min.y = std::min(out.min.y, b.min.y);
  }
}

double RegionBoxGrown(int32_t i, trPockShapes& set, double d, CBox3d& out) {
  out.SetEmpty();
  if (!set.valid_shape(i)) return out.min.y;
  out = set.shape(i).cached_box(set.path);
  out.max.x += d;
  out.max.y += d;
  out.min.x -= d;
  out.min.y -= d;
  return out.min.y;
}

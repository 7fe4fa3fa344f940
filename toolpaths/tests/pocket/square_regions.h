#pragma once
// Square regions for the small region sets of the pocket walk tests.
#include <cstdint>
#include <utility>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/pocket/control_features.h"

namespace pockettest {

// Appends a square region from (lo, lo) to (hi, hi), counter-clockwise, whose sides come from the
// features source + 0..3 (-1: no source). Gives the new region's index.
inline int32_t AppendSquareRegion(trPockShapes& set, double lo, double hi, int32_t source) {
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
  for (int k = 0; k < 4; ++k) {
    CFeature f = LineFeature(c[k], c[(k + 1) % 4]);
    f.u.std_feat.ref.slot = source < 0 ? -1 : source + k;
    set.path.append(f);
  }
  s.last = set.path.count() - 1;
  return set.count() - 1;
}

// Adds the rectangle (x0, y0)-(x1, y1) at height z to the region as one loop with the outer flag,
// counter-clockwise or clockwise.
inline void AddRectLoopAtZ(CPathRgn& region, double x0, double y0, double x1, double y1, double z, bool ccw) {
  TPt3d c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  if (!ccw) std::swap(c[1], c[3]);
  region.begin_shape(true, true);
  for (int k = 0; k < 4; ++k) region.add(LineFeature(c[k], c[(k + 1) % 4]));
  region.end_shape();
}

}  // namespace pockettest

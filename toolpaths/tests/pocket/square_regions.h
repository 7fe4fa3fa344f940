#pragma once
// Square regions for the small region sets of the pocket walk tests.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"

namespace pockettest {

// Appends a square region from (lo, lo) to (hi, hi), counter-clockwise, whose sides come from the
// features source + 0..3 (-1: no source). Gives the new region's index.
inline int32_t AppendSquareRegion(trPockShapes& set, double lo, double hi, int32_t source) {
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
  for (int k = 0; k < 4; ++k) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(c[k]);
    f.set_end(c[(k + 1) % 4]);
    f.u.std_feat.ref.slot = source < 0 ? -1 : source + k;
    set.path.append(f);
  }
  s.last = set.path.count() - 1;
  return set.count() - 1;
}

}  // namespace pockettest

// The link chain of a feature: the moves in air (move class 2) that a ring inherits from the ring
// it was offset from, followed down through their source references until a ring with no move
// in air is reached. A start or a link may only lie where such a chain holds.
#include "toolpaths/pocket/link_chain.h"

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

constexpr int kInAir = 2;  // move class (attribute nibble 1) of a move in air

}  // namespace

bool FollowLinkChainOf(int32_t f, int32_t shape, int32_t steps, trPockShapes& set, bool strict) {
  if (!ShapeHasClassTwoFeature(set, shape)) return true;
  for (int32_t left = steps; left > 0; --left) {
    CFeature e;
    if (f < 0 || f >= set.path.count() || !set.path.get(f, e) || !IsScanMotion(e)) return false;
    const int32_t wall_class = set.valid_shape(shape) ? set.shape(shape).wall_class : 0;
    const bool in_air = e.nibble(1) == kInAir;
    // Mixed walls pass the chain on whatever the move's class, while a level is left below.
    const bool pass_on = !strict && wall_class == 3 && left >= 2;
    if (!pass_on) {
      if (!in_air) return false;
      if (!strict && left == 1 && wall_class == 2) return false;
    }
    const int32_t source = FeatureSourceId(e);
    if (source < 0 || source >= set.path.count()) return false;
    f = source;
    shape = RegionOfFeature(f, set.shapes);
    if (!set.valid_shape(shape)) return false;
    if (!ShapeHasClassTwoFeature(set, shape)) return true;
  }
  // Every step asked for was taken along moves in air.
  return true;
}

bool LinkChainTest(const LinkChainRecord& record, double threshold, int32_t shape, int32_t steps,
                   trPockShapes& set) {
  return record.flag == 0 && threshold > record.value && FollowLinkChain(record.index, shape, steps, set, false);
}

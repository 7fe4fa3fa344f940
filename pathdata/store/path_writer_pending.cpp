/*
 * Empties the output and reports false, leaving the element whole.
 */
#include "pathdata/store/path_writer_pending.h"


bool SegmentFeatureForWriter(const CFeature&, double, std::vector<CFeature>& out) {
  out.clear();
  return false;
}

/*
 * Turns the signed distance into TurnClass arguments and bounds its answer.
 */
#include "pathdata/offsets/corner_kind.h"

#include <cmath>

#include "pathdata/offsets/path_offset.h"

int CornerKindAt(const CFeature& a, const CFeature& b, double distance) {
  // A distance of -2 passes 1, zero passes 0; CornerSine gets the sign too.
  const int cls = TurnClass(a, b, distance < 0 ? 1 : 0, CornerSine(distance), false, nullptr, nullptr);
  return cls >= 0 && cls <= 2 ? cls : 1;
}

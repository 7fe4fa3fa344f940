#include "toolpaths/pocket/offset_loops.h"

bool OffsetStampedLoops(CPath& /*path*/, CPath& /*out*/, double /*distance*/, double /*tolerance*/) {
  return false;
}

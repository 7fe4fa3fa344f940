// Not built yet: the level contour passes. Without an installed routine no contour operation is
// made.
#include "toolpaths/pocket/level_contours.h"

namespace {
LevelContourProc gProc = nullptr;
}  // namespace

LevelContourProc SetLevelContourProc(LevelContourProc proc) {
  const LevelContourProc old = gProc;
  gProc = proc;
  return old;
}

void GenerateLevelContourOps(int16_t process, const std::shared_ptr<CProcGeo>& geometry, trPockShapes& shapes,
                             int32_t setting, bool solid, std::vector<int16_t>& slots) {
  if (gProc) gProc(process, geometry, shapes, setting, solid, slots);
}

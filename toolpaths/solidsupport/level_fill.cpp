#include "toolpaths/solidsupport/level_fill.h"

#include "solids/bi/body_interface.h"
#include "toolpaths/solidsupport/zigzag_pocket.h"

namespace {
// The zig-zag fill unless a caller installs another.
LevelFillProc gFill = ZigZagLevelFill;
}  // namespace

LevelFillProc SetLevelFillProc(LevelFillProc proc) {
  const LevelFillProc old = gFill;
  gFill = proc;
  return old;
}

void FillPocketLevel(int32_t first, trShapeList& regions, trPockShapes& set, trOpInfo& info, trPassList& list,
                     int32_t tool) {
  if (gFill) gFill(first, regions, set, info, list, tool);
}

int32_t GetBiProgressSilent() {
  const int was = BiProgressSilent(0);
  BiProgressSilent(was);
  return was;
}

#include "toolpaths/solidsupport/level_fill.h"

namespace {
LevelFillProc gFill = nullptr;
int32_t gProgressSilent = 0;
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

int32_t BiProgressSilent(int32_t on) {
  const int32_t old = gProgressSilent;
  gProgressSilent = on;
  return old;
}

int32_t GetBiProgressSilent() { return gProgressSilent; }

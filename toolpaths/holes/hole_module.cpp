#include "toolpaths/holes/hole_module.h"

namespace {
HoleModuleEntries gEntries;
bool gLoaded = false;
}  // namespace

void SetHoleModule(const HoleModuleEntries* entries) {
  gEntries = entries ? *entries : HoleModuleEntries{};
  gLoaded = entries != nullptr;
}

bool LoadBoreFinder() { return gLoaded; }

int32_t qv_GetHFStartDepth(int32_t hole, int16_t cs, const HoleDepthRef* ref, int32_t mode,
                           double* z) {
  return gLoaded && gEntries.getStartDepth ? gEntries.getStartDepth(hole, cs, ref, mode, z) : -1;
}

int32_t qv_GetHFEndDepth(int32_t tool, int32_t hole, int16_t cs, const HoleDepthRef* ref,
                         int32_t mode, double* z, double* diameter, double* diameter2) {
  return gLoaded && gEntries.getEndDepth
             ? gEntries.getEndDepth(tool, hole, cs, ref, mode, z, diameter, diameter2)
             : -1;
}

int32_t qv_GetHFRStartLevels(int32_t hole, int16_t cs, double* first, double* second) {
  return gLoaded && gEntries.getStartLevels ? gEntries.getStartLevels(hole, cs, first, second)
                                            : -1;
}

int32_t qv_SetHFDepthFirstHole(int32_t hole, int32_t count, const uint8_t* flags, bool useFlags,
                               HoleDepthRef* out) {
  return gLoaded && gEntries.setDepthFirstHole
             ? gEntries.setDepthFirstHole(hole, count, flags, useFlags, out)
             : -1;
}

int32_t qv_GetHoleTopZ(int32_t hole, int16_t cs, double* z) {
  return gLoaded && gEntries.getTopZ ? gEntries.getTopZ(hole, cs, z) : -1;
}

int32_t qv_CreateHoleFeatureCS(int32_t hole, int16_t* cs) {
  return gLoaded && gEntries.createHoleCS ? gEntries.createHoleCS(hole, cs) : -1;
}

int32_t qv_GetHoleFeatureInfoD(int32_t hole, int32_t code, double* out) {
  return gLoaded && gEntries.getInfoD ? gEntries.getInfoD(hole, code, out) : -1;
}

int16_t qv_GetHoleFeatureWPCS(int32_t hole) {
  return gLoaded && gEntries.getWorkpieceCS ? gEntries.getWorkpieceCS(hole) : int16_t(-1);
}

/*
 * Forwards questions about a process's solids to one file-wide table of function pointers, with a
 * fixed neutral answer wherever a pointer is null. Setting hooks replaces the whole table, so a
 * pointer left null in the new set turns neutral again.
 */
#include "toolpaths/facemill/face_sources.h"

namespace {
FaceSourceHooks gHooks;
}

void SetFaceSourceHooks(const FaceSourceHooks& hooks) { gHooks = hooks; }
const FaceSourceHooks& GetFaceSourceHooks() { return gHooks; }

void GetProcessSolidList(int16_t process, std::vector<int32_t>& bodies) {
  bodies.clear();
  if (gHooks.getProcessSolidList) gHooks.getProcessSolidList(process, bodies);
}

bool IsSingleFaceLevel(int16_t process, int32_t firstBody) {
  return gHooks.isSingleFaceLevel ? gHooks.isSingleFaceLevel(process, firstBody) : false;
}

int32_t BuildFaceRegions(int32_t firstBody, int32_t tool, const trOpInfo& info, int32_t flag,
                         const std::vector<double>& levels, CRgnContainer* regions) {
  return gHooks.buildFaceRegions ? gHooks.buildFaceRegions(firstBody, tool, info, flag, levels, regions)
                                 : 0;
}

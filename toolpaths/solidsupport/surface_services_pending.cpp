// Not built yet: the surfacing engine and the solid-model routes. Each answers the neutral
// result: nothing created, no error, no profile level.
#include "toolpaths/solidsupport/surface_services.h"

#include "document/op_info_setters.h"

void CreateSurfacingOps(std::vector<int16_t>& ops) { ops.clear(); }

bool IsToolpathCoreLoaded() {
  const InfoSetterHooks& hooks = GetInfoSetterHooks();
  return hooks.toolpathCoreLoaded ? hooks.toolpathCoreLoaded() : false;
}

int32_t SurfaceRecomputeOp(int16_t /*op*/) { return 0; }
void GenerateRegionPasses(CRgnContainer*, CRgnContainer*, int16_t, trPassList&) {}
void GenerateSolidContour(int16_t, int32_t, std::vector<int16_t>&) {}
int32_t BuildWallProfile(const trOpInfo&, int16_t, int32_t) { return 0; }
bool SolidFacesFitCS(int16_t) { return true; }
bool SolidBodiesFitCS(int16_t) { return true; }

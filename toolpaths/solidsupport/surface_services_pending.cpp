// Not built yet: the surfacing engine and the solid-model routes. Each answers the neutral
// result: nothing created, no error.
#include "toolpaths/solidsupport/surface_services.h"

#include "document/op_info_setters.h"

void GenerateRegionPasses(CRgnContainer*, CRgnContainer*, int16_t, trPassList&) {}
void GenerateSolidContour(int16_t, int32_t, std::vector<int16_t>&) {}
namespace {
SolidFitProc gFacesFit = nullptr;
SolidFitProc gBodiesFit = nullptr;
}  // namespace

bool SolidFacesFitCS(int16_t process) { return gFacesFit ? gFacesFit(process) : true; }
bool SolidBodiesFitCS(int16_t process) { return gBodiesFit ? gBodiesFit(process) : true; }
SolidFitProc SetSolidFacesFitProc(SolidFitProc proc) {
  const SolidFitProc old = gFacesFit;
  gFacesFit = proc;
  return old;
}
SolidFitProc SetSolidBodiesFitProc(SolidFitProc proc) {
  const SolidFitProc old = gBodiesFit;
  gBodiesFit = proc;
  return old;
}

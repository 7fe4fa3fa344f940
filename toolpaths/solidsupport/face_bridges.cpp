#include "toolpaths/solidsupport/face_bridges.h"

// Filled in by the following commits; until then nothing is linked.
int16_t BridgePasses(const TPt3d&, const TPt3d&, TessellationSet&, SurfaceParams&, const SurfaceModel&,
                     const ChainPassContext&, const trOpInfo&, int32_t, const TPt3d*, const TPt3d*) {
  return -5261;
}
bool BridgeByMidpoint(const TPt3d&, const TPt3d&, TessellationSet&, SurfaceParams&, const SurfaceModel&,
                      const ChainPassContext&, const trOpInfo&, int32_t, const TPt3d*) {
  return false;
}
bool IsBrokenRun(const CPath&, const TPt3d&, const TPt3d&) { return true; }
double DetourRatio(const TPt3d&, const TPt3d&, const CPath&) { return 0; }

#include "toolpaths/solidsupport/op_projection.h"

// Filled in by the following commits; until then nothing is projected.
int16_t ProjectOpOnSolids(trOpInfo&, int16_t, int32_t) { return -5264; }
int16_t RunChainPassesForOp(int16_t, const SurfaceModel&, SurfaceParams&, PassChainList&, CPath&) { return -5261; }
void CollectProcessOpChains(int16_t, PassChainList&, CPath&) {}
void AppendOpPathChains(int16_t, PassChainList&, CPath&) {}
int16_t FillProjectionParams(int32_t, const trOpInfo&, SurfaceParams&) { return -5253; }

#include "toolpaths/solidsupport/chain_passes.h"

// Filled in by the following commits; until then nothing is written.
int16_t RunChainPasses(PassChainList&, TessellationSet&, SurfaceParams&, const SurfaceModel&, const ChainPassContext&,
                       const trOpInfo&, int32_t) {
  return -5261;
}
int16_t ComputeDriveLineCuts(const TPt3d&, const TPt3d&, TessellationSet&, SurfaceParams&, const SurfaceModel&,
                             const trOpInfo&, int32_t, VSPathSet&, bool) {
  return -5261;
}
int16_t SegmentCutsToPath(CPath&, const TPt3d&, const TPt3d&, TessellationSet&, SurfaceParams&, const SurfaceModel&,
                          const ChainPassContext&, const trOpInfo&, int32_t) {
  return -5261;
}
int32_t ClipSegmentToBox(const TPt3d& a, const TPt3d& b, const ChainClipBox&, TPt3d& a2, TPt3d& b2) {
  a2 = a;
  b2 = b;
  return kClipInside;
}
bool FeatureBeyondBox(const CFeature&, const ChainClipBox&) { return false; }
void EmitGapFeatures(const TaggedPointList&, int32_t, int32_t, CPath&, CPath&, bool, double, TPt3d&,
                     const ChainClipBox*, const trOpInfo&) {}
void AppendWithLink(CPath&, const CFeature&, const trOpInfo&) {}
void MoveArcStartTo(int32_t, CPath&, const TPt3d&) {}

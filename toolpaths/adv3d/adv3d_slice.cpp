#include "toolpaths/adv3d/adv3d_slice.h"

int32_t RunAdv3DSlice(int16_t, int32_t, const trOpInfo&, int32_t, const std::vector<double>&, CRgnContainer&) {
  // The engine's slice run is not connected yet: the answer of a host without the engine.
  return 0xFFFF;
}

#include "toolpaths/adv3d/adv3d_slice.h"

#include <utility>

namespace {

Adv3DSliceRun& Run() {
  static Adv3DSliceRun run;
  return run;
}

}  // namespace

int32_t RunAdv3DSlice(int16_t cs, int32_t tool, const trOpInfo& info, int32_t direction,
                      const std::vector<double>& depths, CRgnContainer& set) {
  // Without the engine module there is no slice run: the answer of a host without it.
  if (!Run()) return 0xFFFF;
  return Run()(cs, tool, info, direction, depths, set);
}

Adv3DSliceRun SetAdv3DSliceRun(Adv3DSliceRun run) { return std::exchange(Run(), std::move(run)); }

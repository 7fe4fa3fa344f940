/*
 * Installs two hooks for the slice loops: a level builder that switches between merged and
 * separate depth levels, and the function that gives the cut tolerance.
 */
#include "toolpaths/solidsupport/slice_loop_levels.h"

#include "solids/profiles/slice_loop_set.h"
#include "toolpaths/solidsupport/depth_levels.h"

namespace {

void Levels(const trOpInfo& info, double cornerRadius, const std::vector<double>& flats, bool stopAtFlats,
            bool merged, ZLevelList& out) {
  // Both builders take the same arguments, so the flag alone decides between them.
  if (merged) BuildDepthLevelsMerged(info, cornerRadius, flats, out, nullptr, stopAtFlats);
  else BuildDepthLevels(info, cornerRadius, flats, out, nullptr, stopAtFlats);
}

}  // namespace

void InstallSliceLoopLevels() {
  SliceLoopLevelHooks h;
  h.levels = &Levels;
  h.cutTolerance = &LevelLift;
  SetSliceLoopLevelHooks(h);
}

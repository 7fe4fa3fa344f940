#include "toolpaths/nckernel/duz3_levels.h"

#include "pathdata/store/scratch_path.h"
#include "toolpaths/contour/chain_contour.h"

int32_t LGroupLoopCount(const Duz3LevelGroup& group) {
  int32_t n = 0;
  for (const Duz3Loop& l : group.loops)
    if (!l.removed) ++n;
  return n;
}

int32_t LGroupFeatureCount(const Duz3LevelGroup& group) {
  int32_t n = 0;
  for (const Duz3Loop& l : group.loops)
    if (!l.removed) n += int32_t(l.features.size());
  return n;
}

double LGroupLength(const Duz3LevelGroup& group) {
  double sum = 0;
  for (const Duz3Loop& l : group.loops)
    if (!l.removed)
      for (const CFeature& f : l.features) sum += f.length();
  return sum;
}

void LGroupShowLoops(const Duz3LevelGroup& group) {
  for (const Duz3Loop& l : group.loops) {
    if (l.removed || l.features.empty()) continue;
    ScratchPath p;
    for (const CFeature& f : l.features) p.p.append(f);
    DrawPathImmediately(p.p, 0);
  }
}

#include "toolpaths/solidsupport/depth_levels.h"

#include <cmath>

#include "document/op_info.h"
#include "document/opcreate/proc_geo_sources.h"
#include "geometry/plane_geom.h"
#include "geometry/tarray.h"
#include "toolpaths/duz3/tess_set.h"

namespace {
constexpr OpInfoField<double> kDriveAllowance{3444};
constexpr OpInfoField<int32_t> kAdaptiveLevels{3432};
}  // namespace

int NumDepthCuts(double depth, double step) {
  if (!(step > 0)) return 1;
  if (depth < 0) depth = 0;
  const double n = std::floor(depth / step);
  int cuts = int(n);
  if (depth - n * step > UnitTolerance()) ++cuts;
  return cuts < 1 ? 1 : cuts;
}

void DropCloseLevels(std::vector<double>& levels, double gap) {
  if (levels.empty()) return;
  size_t kept = 0;
  for (size_t i = 1; i < levels.size(); ++i)
    if (levels[kept] - levels[i] >= gap) levels[++kept] = levels[i];
  levels.resize(kept + 1);
}

double SolidDriveAllowance(const trOpInfo& info) { return HasSolidSelection() ? info.get(kDriveAllowance) : 0.0; }

double LevelAllowance(const trOpInfo& info) {
  // Process geometry over a solid selection is not told apart yet (see docs/pending.md): the
  // drive allowance of a solid selection applies.
  return SolidDriveAllowance(info);
}

bool UsesAdaptiveLevels(const trOpInfo& info) { return info.get(kAdaptiveLevels) == 1; }

bool CanUseAdaptiveLevels(const trOpInfo& info, const std::shared_ptr<CTessInfo>& tess) {
  return UsesAdaptiveLevels(info) && tess && !tess->nodes.empty();
}

void AddEvenLevels(double from, double to, double step, ZLevelList& list) {
  const int n = NumDepthCuts(from - to, step);
  const double e = (from - to) / n;
  double z = from;
  for (int i = 1; i < n; ++i) {
    z -= e;
    const ZLevel l{z, 0, 0};
    TArrayAppend(list, 1, &l);
  }
  const ZLevel last{to, 0, 0};
  TArrayAppend(list, 1, &last);
}

void AddAdaptiveLevels(double from, double to, double step, const std::shared_ptr<CTessInfo>&, double,
                       ZLevelList& list) {
  // The slope spacing over the kernel's tessellations is not connected yet (see docs/pending.md):
  // even levels within the maximum step, which never leave a gap the step forbids.
  AddEvenLevels(from, to, step, list);
}

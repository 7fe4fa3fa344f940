#include "toolpaths/holes/hole_services.h"

#include "document/processes.h"
#include "pathdata/store/stored_path.h"

#include <algorithm>

bool ProfilerPathFirstFeature(int32_t i, CFeature& out) {
  CPath path;
  if (!path.open(2, -1)) return false;
  const bool found = GetProfilerPath(i, path) && path.count() > 0 && path.get(0, out);
  path.close();
  return found;
}

bool HoleFeatureEndKind(int32_t) { return false; }

void SetOpPositioning(int16_t, double, double, double) {}

void SplitSelectedProcesses(std::vector<int16_t>& group, std::vector<int16_t>& plain, bool prune) {
  group.clear();
  plain.clear();
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) == 2) plain.push_back(n);
  if (prune && std::all_of(plain.begin(), plain.end(),
                           [](int16_t n) { return GetMProcessType(n) == 0; }))
    plain.clear();
}

void RefreshProcessStockLevels(int16_t, int32_t) {}

void RefreshProcessGroup() {}

void GetHolderDescription(int32_t, char* out) {
  if (out) out[0] = '\0';
}

/*
 * Answers the hole creators by passing their questions on to the hole table, the profiler paths,
 * the process split and the lathe holder text. The positioning, refresh and tip-lock functions
 * have no effect, so callers may call them in any order.
 */
#include "toolpaths/holes/hole_services.h"

#include "toolpaths/holes/hole_tables.h"

#include "document/op_table_utils.h"
#include "document/processes.h"
#include "pathdata/store/stored_path.h"
#include "tools/holders/lathe_holder_data.h"

#include <algorithm>

bool ProfilerPathFirstFeature(int32_t i, CFeature& out) {
  CPath path;
  if (!path.open(2, -1)) return false;
  const bool found = GetProfilerPath(i, path) && path.count() > 0 && path.get(0, out);
  path.close();
  return found;
}

bool HoleFeatureEndKind(int32_t holeIndex) { return HasBottomType2(holeIndex); }

bool HoleFeatureTipLocked() { return false; }

void SetOpPositioning(int16_t, double, double, double) {}

void SplitSelectedProcesses(std::vector<int16_t>& group, std::vector<int16_t>& plain, bool prune) {
  group.clear();
  plain.clear();
  SplitProcessesForCreation(group, plain, false);
  if (!prune) return;
  // One process of another kind keeps its whole list, drilling processes included. An empty list
  // passes the test too, and clearing it again does no harm.
  auto allDrilling = [](const std::vector<int16_t>& list) {
    return std::all_of(list.begin(), list.end(), [](int16_t n) { return GetMProcessType(n) == 0; });
  };
  if (allDrilling(group)) group.clear();
  if (allDrilling(plain)) plain.clear();
}

void RefreshProcessStockLevels(int16_t, int32_t) {}

void RefreshProcessGroup() {}

void GetHolderDescription(int32_t tool, char* out) { DescribeLatheTool(tool, out); }

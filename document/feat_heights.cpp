#include "document/feat_heights.h"

#include <cstring>

#include "geometry/georef.h"
#include "geometry/select_list.h"

void GetFeatHeights(trFeatHeights* out, const trOpInfo& info) {
  std::memcpy(out, info.bytes + OpInfoMill::FeatureBindingOffset(info), sizeof *out);
}

void PutFeatHeights(trOpInfo& info, const trFeatHeights& block) {
  std::memcpy(info.bytes + OpInfoMill::FeatureBindingOffset(info), &block, sizeof block);
}

void GetFeatHeights(trFeatHeights* out, const ProcessRecord& record) { GetFeatHeights(out, record.info); }
void PutFeatHeights(ProcessRecord& record, const trFeatHeights& block) { PutFeatHeights(record.info, block); }

namespace {

// The current process's record when it is a mill drilling process.
bool CurrentDrillInfo(trOpInfo* info) {
  const int16_t n = GetCurrentProcess();
  if (n < 1 || n > kMaxProcesses || GetProcessStatus(n) == 0) return false;
  ProcessRecord record{};
  if (!GetProcessRecord(&record, n)) return false;
  if (record.info.machineType() != 0 || record.info.kind() != 0) return false;
  *info = record.info;
  return true;
}

}  // namespace

bool IsDrillBottomFromHole() {
  trOpInfo info;
  return CurrentDrillInfo(&info) && info.get(DrillHoleFields::kHoleDepthSource) != DrillHoleFields::kNoHoleDepth;
}

bool IsDrillTopFromHole() {
  trOpInfo info;
  return CurrentDrillInfo(&info) && info.get(DrillHoleFields::kHoleTopSource) != 0;
}

bool HasHoleFeatureSelection() {
  const int16_t n = GetCurrentProcess();
  if (n < 1 || n > kMaxProcesses || GetProcessStatus(n) == 0) return false;
  return GetGeoSelectList().CountOfKind(kGeoHole) > 0;
}

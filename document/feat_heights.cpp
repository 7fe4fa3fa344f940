/*
 * Copies the heights block between a mill record and its struct as raw bytes, and answers hole
 * questions about the current process. The block's place depends on the record's kind, so the kind
 * must be set before the block is put. Both drill questions go through one lookup, which passes
 * only a mill record of kind 0.
 */
#include "document/feat_heights.h"

#include <cstring>

#include "geometry/georef.h"
#include "geometry/select_list.h"

std::u16string FeatAttrName::get() const {
  std::u16string out;
  for (int i = 0; i < kFeatAttrNameUnits - 1; ++i) {
    // Low byte first: the bytes 0x41 0x01 give the unit 0x0141.
    const char16_t u = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (u == 0) break;
    out.push_back(u);
  }
  return out;
}

void FeatAttrName::set(std::u16string_view name) {
  std::memset(bytes, 0, sizeof bytes);
  // A 300-unit name is cut to 255 units, and the memset above leaves the last unit zero.
  const size_t n = name.size() < size_t(kFeatAttrNameUnits - 1) ? name.size() : size_t(kFeatAttrNameUnits - 1);
  for (size_t i = 0; i < n; ++i) {
    bytes[2 * i] = uint8_t(name[i] & 0xFF);
    bytes[2 * i + 1] = uint8_t(name[i] >> 8);
  }
}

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
  // The range test comes first, so the status is asked only for slots 1 to kMaxProcesses.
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
  // info is filled only when the lookup succeeds, so the lookup must stay left of the &&.
  return CurrentDrillInfo(&info) && info.get(DrillHoleFields::kHoleDepthSource) != DrillHoleFields::kNoHoleDepth;
}

bool IsDrillTopFromHole() {
  trOpInfo info;
  return CurrentDrillInfo(&info) && info.get(DrillHoleFields::kHoleTopSource) != 0;
}

bool HasHoleFeatureSelection() {
  // Unlike the two questions above, a process of any kind will do.
  const int16_t n = GetCurrentProcess();
  if (n < 1 || n > kMaxProcesses || GetProcessStatus(n) == 0) return false;
  return GetGeoSelectList().CountOfKind(kGeoHole) > 0;
}

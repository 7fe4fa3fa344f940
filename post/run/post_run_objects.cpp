#include "post/run/post_run_objects.h"

#include "post/flow/post_flow_services.h"

std::map<std::string, PerformceCounter>& PerformanceCounters() {
  static std::map<std::string, PerformceCounter> counters;
  return counters;
}

std::vector<std::string>& ProgCallstack() {
  static std::vector<std::string> names;
  return names;
}

void CPostInterpolationSet::Reset() {
  for (auto& s : slots_) s.reset();
}

void CPostInterpolationSet::SetSlot(int32_t slot, std::shared_ptr<CPostAxisOutputInfo> axis) {
  if (slot < 0 || slot >= kSlots) return;
  slots_[static_cast<size_t>(slot)] = std::move(axis);
}

std::shared_ptr<CPostAxisOutputInfo> CPostInterpolationSet::GetSlot(int32_t slot) const {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return slots_[static_cast<size_t>(slot)];
}

bool CPostInterpolationSet::HasLinear(int32_t slot) const {
  return slot >= 0 && slot <= 2 && slots_[static_cast<size_t>(slot)] != nullptr;
}

bool CPostInterpolationSet::HasRotary(int32_t slot) const {
  return slot >= 0 && slot <= 2 && slots_[static_cast<size_t>(slot) + 3] != nullptr;
}

bool CPostInterpolationSet::CheckLinear(int32_t slot, int32_t state) {
  EnterStepState(state);
  return HasLinear(slot);
}

bool CPostInterpolationSet::CheckRotary(int32_t slot, int32_t state) {
  EnterStepState(state);
  return HasRotary(slot);
}

int32_t CPostInterpolationSet::SlotOfName(const std::string& name, int32_t plane) {
  static const char* const kLetters[kSlots] = {"X", "Y", "Z", "A", "B", "C"};
  for (int32_t i = 0; i < kSlots; ++i)
    if (name == kLetters[i]) return i;
  // Horizontal, vertical, depth per plane: XY (X, Y, Z), XZ (X, Z, Y), YZ (Y, Z, X).
  static const int32_t kPlaneAxes[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
  const int32_t row = plane == 2 ? 1 : plane == 3 ? 2 : 0;
  if (name == "PLANEH") return kPlaneAxes[row][0];
  if (name == "PLANEV") return kPlaneAxes[row][1];
  if (name == "PLANED") return kPlaneAxes[row][2];
  return -1;
}

CPostInterpolationSet& PostInterpolationSet() {
  static CPostInterpolationSet set;
  return set;
}

void ResetPostAxisOutputState() { PostInterpolationSet().Reset(); }

void ResetPostRunObjects() {
  PerformanceCounters().clear();
  ProgCallstack().clear();
  ResetPostAxisOutputState();
}

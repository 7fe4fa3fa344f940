/*
 * Reads wall settings out of process records at fixed offsets and turns a wall profile to the
 * direction its operation needs. The getters for the current process give 0 when its record does
 * not qualify.
 */
#include "document/wall_settings.h"

#include "document/op_info.h"
#include "document/processes.h"
#include "pathdata/store/stored_path.h"

namespace {

constexpr OpInfoField<int32_t> kPocketMode{3213};
constexpr OpInfoField<int32_t> kWallMode{3238};
// Same offset as kWallMode, read as 16 bits for the getter that returns int16_t.
constexpr OpInfoField<int16_t> kWallModeShort{3238};
constexpr OpInfoField<int16_t> kWallValue{3290};
constexpr OpInfoField<int32_t> kWallFlagA{3320};
constexpr OpInfoField<int32_t> kWallFlagB{3342};

bool IsMillContour(const trOpInfo& info) { return info.machineType() == 0 && info.kind() == 1; }
bool IsMillPocket(const trOpInfo& info) { return info.machineType() == 0 && info.kind() == 2; }

// The current process's record when it carries wall settings.
bool CurrentWallRecord(trOpInfo& info) {
  const int16_t p = GetCurrentProcess();
  // Process numbers start at 1, and status 0 is refused before the record is read.
  if (p < 1 || GetProcessStatus(p) == 0) return false;
  GetProcessOpInfo(&info, p);
  const int32_t mode = info.get(kPocketMode);
  return IsMillContour(info) || (IsMillPocket(info) && (mode == 1 || mode == 3));
}

}  // namespace

bool AnyProcessUsesWallMode() {
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, p);
    if (!IsMillContour(info) && !(IsMillPocket(info) && info.get(kPocketMode) != 2)) continue;
    const int32_t wall = info.get(kWallMode);
    if (wall == 1 || wall == 2) return true;
  }
  return false;
}

int16_t GetCurProcWallMode() {
  trOpInfo info;
  return CurrentWallRecord(info) ? info.get(kWallModeShort) : int16_t(0);
}

int16_t GetCurProcWallValue() {
  trOpInfo info;
  return CurrentWallRecord(info) ? info.get(kWallValue) : int16_t(0);
}

void OrientWallProfile(const trOpInfo& info, bool rising, CPath& profile) {
  TPt3d first, last;
  if (!profile.first_point(&first, nullptr) || !profile.last_point(&last, nullptr)) return;
  // Equal x at both ends counts as not towards plus X.
  const bool towardsPlusX = last.x > first.x;
  // Each true term flips the decision. With both flags 0 they cancel, so a rising profile running
  // towards plus X is reversed and one running the other way stays; setting just one flag swaps
  // these results.
  if ((info.get(kWallFlagA) == 0) ^ towardsPlusX ^ (info.get(kWallFlagB) == 0) ^ !rising)
    profile.reverse();
}

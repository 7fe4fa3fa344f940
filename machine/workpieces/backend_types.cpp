#include "machine/workpieces/backend_types.h"

#include "pathdata/regions/part_mach_pref.h"
#include "services/alerts.h"

namespace {

// Display position p shows kind kDisplayOrder[p]: the gauge kinds 28 to 32 follow 5, and 27 and
// 26 come before 16.
constexpr int32_t kDisplayOrder[kNumBackends] = {0,  1,  2,  3,  4,  5,  28, 29, 30, 31, 32,
                                                 6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 27,
                                                 26, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};

bool ValidPosition(int32_t position) { return position >= 0 && position < kNumBackends; }

}  // namespace

int32_t GetNumBackends() { return kNumBackends; }

int32_t GetBackendKindByDisplayIndex(int32_t position, int32_t* kind) {
  if (!ValidPosition(position) || !kind) return -1;
  *kind = kDisplayOrder[position];
  return 0;
}

int32_t GetBackendStringByIndex(int32_t position, int32_t* offered, char* text, uint8_t byKind) {
  if (!ValidPosition(position)) return -1;
  // The loader rebuilds a missing or wrong-sized record, so every position is offered in a fresh
  // user setup.
  uint8_t switches[kMachiningPrefSwitches];
  GetMachiningPrefSwitches(switches);
  if (offered) *offered = switches[position] != 0 ? 1 : 0;
  if (text) {
    const int32_t kind = byKind ? kDisplayOrder[position] : position;
    getlocalresstr(text, kBackendNamesList, int16_t(kind + 1));
  }
  return 0;
}

#include "machine/def/pass_settings.h"

#include <cstring>

#include "document/op_info.h"
#include "machine/def/mach_queries.h"

bool CurMachineCapability() {
  // The rotary-wrap answer is the capability, and is itself cached until the machine changes.
  return HasRotaryWrap();
}

void GetPassSettingsBlock(uint8_t* out, const trOpInfo& info) {
  if (!out) return;
  const int32_t from = info.kind() == 4 ? 496 : 426;
  std::memcpy(out, info.bytes + from, kPassSettingsBlockSize);
  if (!CurMachineCapability()) out[0] = 0;
}

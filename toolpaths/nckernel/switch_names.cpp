#include "toolpaths/nckernel/switch_names.h"

#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/kernel_switches.h"

int32_t NC_SwitchIndex(const char* keyword) {
  for (int32_t n = 0; n < kDebugKeywordCount; ++n)
    if (std::strcmp(DebugKeyword(n), keyword) == 0) return n;
  return -1;
}

bool NC_SwitchOn(const char* keyword) {
  const DebugSwitches& record = GetDebugSwitches();
  if (!record.found) return false;
  const int32_t n = NC_SwitchIndex(keyword);
  return n >= 0 && IsDebugSwitchOn(record, n) != 0;
}

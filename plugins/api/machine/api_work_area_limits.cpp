// The named work areas of the current machine definition as plug-ins read them: one record per
// work area, its name and its two limits with their flags, in the definition's own units.
#include <algorithm>
#include <cstring>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "plugins/api/qv_plugin.h"

int32_t qv_GetWorkAreaLimits(int32_t index, qv_WorkAreaLimit* limit) {
  const CWorkAreaLimit* w = the_machine_def.wal(index);
  if (!w) return -1;
  if (!limit) return -2;
  qv_WorkAreaLimit out{};
  // The stored name holds at most 255 bytes (the machine file's text bound), so it always ends
  // with a NUL inside the 256 bytes.
  const std::string& name = w->name.str();
  std::memcpy(out.name, name.data(), std::min(name.size(), sizeof out.name - 1));
  out.hasFirstMin = w->first.has_min ? 1 : 0;
  out.hasFirstMax = w->first.has_max ? 1 : 0;
  out.firstMin = w->first.min;
  out.firstMax = w->first.max;
  out.hasSecondMin = w->second.has_min ? 1 : 0;
  out.hasSecondMax = w->second.has_max ? 1 : 0;
  out.secondMin = w->second.min;
  out.secondMax = w->second.max;
  *limit = out;
  return 0;
}

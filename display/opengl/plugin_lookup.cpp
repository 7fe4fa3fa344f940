#include "display/opengl/plugin_lookup.h"

#include "display/opengl/prefs_module.h"

namespace {

int32_t StandInCount() { return 1; }
bool StandInEntry(int32_t index, PlugInEntryInfo* info) {
  if (index != 0 || !info) return false;
  info->name = kPrefsModuleName;
  info->path = kPrefsModuleName;
  return true;
}
int64_t StandInCall(int32_t index, int32_t message, int64_t argument, void* pointer) {
  return index == 0 ? PrefsModuleGetInfo(message, argument, pointer) : 0;
}

const PlugInLookup kStandIn{StandInCount, StandInEntry, StandInCall};

// Whatever links the renderer sees the stand-in from the start, as before the look-up moved.
[[maybe_unused]] const bool kInstalled = (SetPlugInLookupStandIn(&kStandIn), true);

}  // namespace

void InstallPrefsModuleStandIn() { SetPlugInLookupStandIn(&kStandIn); }

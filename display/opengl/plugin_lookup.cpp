#include "display/opengl/plugin_lookup.h"

#include "display/opengl/prefs_module.h"

namespace {

int32_t StandInCount() { return 1; }
bool StandInEntry(int32_t index, PlugInEntryInfo* info) {
  if (index != 0 || !info) return false;
  info->name = kPrefsModuleName;
  return true;
}
int64_t StandInCall(int32_t index, int32_t message, int64_t argument, void* pointer) {
  return index == 0 ? PrefsModuleGetInfo(message, argument, pointer) : 0;
}

const PlugInLookup kStandIn{StandInCount, StandInEntry, StandInCall};
PlugInLookup gLookup = kStandIn;

}  // namespace

void SetPlugInLookup(const PlugInLookup* lookup) { gLookup = lookup ? *lookup : kStandIn; }

int32_t GetNumPlugIns() { return gLookup.count ? gLookup.count() : 0; }
bool GetPlugInEntryInfo(int32_t index, PlugInEntryInfo* info) {
  return gLookup.entry && index >= 0 && index < GetNumPlugIns() && gLookup.entry(index, info);
}
int64_t CallPlugInGetInfo(int32_t index, int32_t message, int64_t argument, void* pointer) {
  if (!gLookup.call || index < 0 || index >= GetNumPlugIns()) return 0;
  return gLookup.call(index, message, argument, pointer);
}

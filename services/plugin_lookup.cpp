#include "services/plugin_lookup.h"

#include "platform/in_win_dialog.h"

namespace {

PlugInLookup gInstalled;
PlugInLookup gStandIn;
bool gHaveInstalled = false;

const PlugInLookup& Current() { return gHaveInstalled ? gInstalled : gStandIn; }

}  // namespace

void SetPlugInLookup(const PlugInLookup* lookup) {
  gHaveInstalled = lookup != nullptr;
  gInstalled = lookup ? *lookup : PlugInLookup{};
}

void SetPlugInLookupStandIn(const PlugInLookup* standIn) {
  gStandIn = standIn ? *standIn : PlugInLookup{};
}

PlugInLookup GetPlugInLookupStandIn() { return gStandIn; }

int32_t GetNumPlugIns() {
  const PlugInLookup& l = Current();
  return l.count ? l.count() : 0;
}

bool GetPlugInEntryInfo(int32_t index, PlugInEntryInfo* info) {
  const PlugInLookup& l = Current();
  return info && l.entry && index >= 0 && index < GetNumPlugIns() && l.entry(index, info);
}

int64_t CallPlugInGetInfo(int32_t index, int32_t message, int64_t argument, void* pointer) {
  const PlugInLookup& l = Current();
  if (!l.call || index < 0 || index >= GetNumPlugIns()) return 0;
  // The plug-in may call back into the program, which then behaves as inside a dialog.
  const bool saved = bInWinDialog;
  bInWinDialog = true;
  const int64_t answer = l.call(index, message, argument, pointer);
  bInWinDialog = saved;
  return answer;
}

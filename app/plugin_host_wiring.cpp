#include "app/plugin_host_wiring.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/selection_buttons.h"
#include "app/startup_hooks.h"
#include "geometry/geo_commands.h"
#include "plugins/api/qv_exports.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_table.h"
#include "plugins/internal/custom_drill_cycles.h"
#include "plugins/internal/qv_cdc.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi_exports.h"
#include "services/log.h"
#include "services/plugin_lookup.h"
#include "services/usage_stats.h"

#include <cstring>

namespace {

// The spline editor's information entry: the table is asked afresh on every call, as entries
// come and go.
int32_t SplineEditorInfo(int32_t request, int64_t a, int64_t b) {
  return CallPlugInGetInfo(LookupPlugInEntry(kSplineEditorModule, nullptr, nullptr), request, intptr_t(a),
                           intptr_t(b));
}

// The table's entries first, then whatever the renderer's stand-in lists (its preferences
// module), so that a plug-in of the same name in the Plugins folder is found first.
PlugInLookup gStandIn;
int32_t StandInCount() { return gStandIn.count ? gStandIn.count() : 0; }
int32_t LookupCount() { return PlugInCount() + StandInCount(); }
bool LookupEntry(int32_t index, PlugInEntryInfo* info) {
  if (const CPluginInfo* e = PlugInAt(index)) {
    info->name = e->fileName;
    info->path = e->libraryPath;
    return true;
  }
  const int32_t k = index - PlugInCount();
  return gStandIn.entry && k >= 0 && k < StandInCount() && gStandIn.entry(k, info);
}
int64_t LookupCall(int32_t index, int32_t message, int64_t argument, void* pointer) {
  if (index < PlugInCount())
    return CallPlugInGetInfo(index, message, intptr_t(argument), reinterpret_cast<intptr_t>(pointer));
  const int32_t k = index - PlugInCount();
  return gStandIn.call && k < StandInCount() ? gStandIn.call(k, message, argument, pointer) : 0;
}

}  // namespace

void WirePlugInHost() {
  // Every export a plug-in may resolve is linked into the program.
  size_t exports = 0;
  if (!QvPluginExports(&exports) || exports == 0) KvLogInfo("plug-in exports: none linked");
  if (!QviExports(&exports) || exports == 0) KvLogInfo("internal interface: none linked");
  // The operation and process checks and the post ask the cycle plug-in's interface for the
  // custom drill cycle of a record.
  InstallCustomDrillCycleHooks();

  RegisterAppStep("LoadPlugins", [] {
    InitPlugInHost();
    // A cycle plug-in confirms its macro cycles' files from its initialisation on.
    qv_cdc_InitExtDrillCycles();
    return true;
  });
  RegisterAppStep("RunStartupPlugins", [] {
    RunStartupPlugIn();
    return true;
  });
  RegisterAppStep("UnloadNativePlugins", [] {
    UnloadAllPlugIns();
    return true;
  });

  UsageStatsHooks usage = GetUsageStatsHooks();
  usage.findPluginByFileName = [](const char* name) { return LookupPlugInEntry(name, nullptr, nullptr); };
  SetUsageStatsHooks(usage);

  GeoCommandHooks geo = GetGeoCommandHooks();
  geo.findPlugInEntry = [](const char* name) -> PlugInInfoEntry {
    if (!name || std::strcmp(name, kSplineEditorModule) != 0) return nullptr;
    return LookupPlugInEntry(name, nullptr, nullptr) >= 0 ? SplineEditorInfo : nullptr;
  };
  // A hole feature's context menu: its aligned CS and the compound hole editor are the hole
  // recognition module's; without the module the entries do nothing.
  geo.activateHoleCS = [](int32_t hole) { qv_ActivateHoleAlignedCS(hole, nullptr, nullptr); };
  geo.openCompoundHoleEditor = [](int32_t hole) { qv_OpenCompoundHoleEditor(hole); };
  SetGeoCommandHooks(geo);

  gStandIn = GetPlugInLookupStandIn();
  PlugInLookup lookup;
  lookup.count = LookupCount;
  lookup.entry = LookupEntry;
  lookup.call = LookupCall;
  SetPlugInLookup(&lookup);

  // The internal interface's selection notice and the process dialogs' bridge are the shell's.
  InternalInterfaceHooks internal = GetInternalInterfaceHooks();
  internal.selectionChanged = [] {
    NotifySelectionChanged();
    UpdateSelectionPalettes();
  };
  internal.callDlogModule = [](int32_t dialog, int32_t action, int32_t a, int32_t b) {
    return CallDlogModule(dialog, action, int16_t(a), b);
  };
  SetInternalInterfaceHooks(internal);
}

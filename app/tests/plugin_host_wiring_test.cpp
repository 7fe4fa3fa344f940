// What the program's other layers see of the plug-in table once the host is wired: the
// renderer's and the tool dialogs' look-up, the spline editor's entry, the usage statistics'
// look-up by file name, the process checks' custom drill cycle.
#include "app/plugin_host_wiring.h"

#include "app/lathedlg/lathe_dialog_services.h"

#include "display/opengl/plugin_lookup.h"
#include "document/custom_data.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/processes/process_named_values.h"
#include "display/opengl/prefs_module.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_context_menu.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_table.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "services/plugin_lookup.h"
#include "services/usage_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class PlugInHostWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPrefsModuleStandIn();
    ResetPlugInTable();
    WirePlugInHost();
  }
  void TearDown() override {
    ResetPlugInTable();
    SetPlugInLookup(nullptr);
  }
  static void AddEntry(const char* path, const char* file) {
    auto* e = new CUnmanagedPluginInfo();
    e->SetLibraryPath(path);
    e->SetFileName(file);
    e->SetFunctions(nullptr, nullptr);
    AppendPlugIn(e);
  }
};

TEST_F(PlugInHostWiring, TheLookUpListsTheTableAndThenThePreferencesModule) {
  ASSERT_EQ(GetNumPlugIns(), 1);
  PlugInEntryInfo info;
  ASSERT_TRUE(GetPlugInEntryInfo(0, &info));
  EXPECT_EQ(info.name, kPrefsModuleName);

  AddEntry("/p/Plugins/cutterui.so", "cutterui.so");
  AddEntry("/p/Plugins/settingsui.dll", kPrefsModuleName);
  ASSERT_EQ(GetNumPlugIns(), 3);
  ASSERT_TRUE(GetPlugInEntryInfo(0, &info));
  EXPECT_EQ(info.name, "cutterui.so");
  EXPECT_EQ(info.path, "/p/Plugins/cutterui.so");
  // A plug-in of the preferences module's name comes before the built-in one.
  ASSERT_TRUE(GetPlugInEntryInfo(1, &info));
  EXPECT_EQ(info.path, "/p/Plugins/settingsui.dll");
  ASSERT_TRUE(GetPlugInEntryInfo(2, &info));
  EXPECT_EQ(info.path, kPrefsModuleName);
  EXPECT_FALSE(GetPlugInEntryInfo(3, &info));
  // The table's entries answer through the host: one with its own functions never answers.
  EXPECT_EQ(CallPlugInGetInfo(0, 1, int64_t(0), nullptr), -3);
}

TEST_F(PlugInHostWiring, TheSplineEditorAndTheUsageStatisticsFindPlugInsByFileName) {
  EXPECT_FALSE(SplineEditorPresent());
  EXPECT_EQ(GetUsageStatsHooks().findPluginByFileName("CurveShaper.so"), -1);
  AddEntry("/p/Plugins/other.so", "other.so");
  AddEntry("/p/Plugins/CurveShaper.so", "CurveShaper.so");
  EXPECT_TRUE(SplineEditorPresent());
  EXPECT_EQ(GetUsageStatsHooks().findPluginByFileName("CurveShaper.so"), 1);
  EXPECT_EQ(GetUsageStatsHooks().findPluginByFileName("curveshaper.so"), -1);
  EXPECT_TRUE(OpenSplineEditor(true));
}

std::vector<std::string> gShellCalls;

// The modules' notices through the internal interface reach the shell's dialog bridge and its
// selection notice once the host is wired.
TEST_F(PlugInHostWiring, TheInternalInterfaceReachesTheShellsDialogsAndSelectionNotice) {
  const LatheDialogHooks savedLathe = GetLatheDialogHooks();
  gShellCalls.clear();
  LatheDialogHooks lathe = savedLathe;
  lathe.callDlogModule = [](int32_t module, int32_t action, int16_t a, int32_t) {
    gShellCalls.push_back("dialog " + std::to_string(module) + " " + std::to_string(action) + " " + std::to_string(a));
    return true;
  };
  SetLatheDialogHooks(lathe);
  SetInternalInterfaceHooks(InternalInterfaceHooks{});
  WirePlugInHost();
  ResetPluginRegistries();
  ASSERT_TRUE(AddSelectionCallback(0, [](void*, int32_t) { gShellCalls.push_back("selection"); }));

  EXPECT_EQ(qvi_UpdateOnZURChange(0, 0), 0);
  EXPECT_EQ(qvi_CheckAllowSelected(), 0);
  EXPECT_EQ(gShellCalls, (std::vector<std::string>{"dialog 0 4 0", "dialog 1 4 0", "selection"}));

  ResetPluginRegistries();
  SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
  SetLatheDialogHooks(savedLathe);
}

TEST_F(PlugInHostWiring, TheProcessChecksReadAProcesssCustomDrillCycleThroughTheInterface) {
  // A list starts only while no process group is current: an earlier test may leave one.
  DisposeProcessList();
  DisposeProcessGroups();
  InitProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessCustomDataEx(1, "Alpha", 4, "data");
  EXPECT_EQ(GetProcessDrillMacroName(1), "");
  SetProcessCustomDataEx(1, "QV_CDC_acme.deep.v2", 4, "data");
  EXPECT_EQ(GetProcessDrillMacroName(1), "acme.deep.v2");
  DisposeProcessList();
  DisposeProcessGroups();
}

// The context menu of a hole feature: its first entry asks the hole recognition module for the
// hole's aligned CS, its third opens the module's compound hole editor.
std::vector<std::pair<int32_t, int32_t>> gHoleRequests;
int32_t HoleModule(int32_t request, intptr_t record) {
  gHoleRequests.push_back({request, *reinterpret_cast<int32_t*>(record)});
  return 0;
}

TEST_F(PlugInHostWiring, AHoleFeaturesMenuEntriesReachTheHoleRecognitionModule) {
  gHoleRequests.clear();
  ASSERT_EQ(qv_AddNamedCallback("cbRunHoleFr", reinterpret_cast<qv_named_callback_proc>(&HoleModule)), 0);
  SetContextMenuEntity(GeoRef{5, kGeoHole});
  MenuInfo* menu = nullptr;
  EXPECT_TRUE(HandleGeoContextMenu(1, &menu));
  EXPECT_TRUE(HandleGeoContextMenu(3, &menu));
  SetContextMenuEntity(kNoGeoRef);
  qv_RemoveNamedCallback("cbRunHoleFr");
  EXPECT_EQ(gHoleRequests, (std::vector<std::pair<int32_t, int32_t>>{{1021, 5}, {1001, 5}}));
}

}  // namespace

/*
 * Drives the simulation bridge against test modules copied into each test's own plug-in folder,
 * and judges it by the values the forwarders return and by the call record the module writes. A
 * test places a module variant or none, triggers the load through a forwarder or LoadSimSession,
 * then compares record lines of the form "slot N arguments", where slot 0 is the call made at
 * loading. The outcome of a load, good or bad, is remembered between calls, so the fixture forgets
 * it around each test. Where the accepted module has no special answer for a slot, the tests see
 * 7.
 */
#include "display/geowindow/geo_repaint.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/tests/simbridge/sim_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace simtest {
namespace {

using Bridge = SimBridgeTest;

// A line counts when it equals the prefix or continues it with a blank, so "slot 4" matches "slot
// 4 1" but not "slot 45 4 5".
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return int(std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0 && (l.size() == prefix.size() || l[prefix.size()] == ' '); }));
}

TEST_F(Bridge, TheAcceptedModuleIsLoadedOnceOnFirstNeed) {
  Place("v26");
  EXPECT_FALSE(IsSimSessionPresent());  // asking does not load
  EXPECT_TRUE(Record().empty());
  // This forwarder is the first to need the module, so it loads it: the record gets slot 0 and
  // then the forwarded slot 8.
  EXPECT_EQ(SimInitRender(-2), 7);
  EXPECT_TRUE(IsSimSessionPresent());
  EXPECT_EQ(SimShowSimWindow(nullptr, 1), 7);
  EXPECT_TRUE(LoadSimSession());
  const auto lines = Record();
  EXPECT_EQ(Count(lines, "slot 0"), 1);
  // Two forwarders and the load make three lines; LoadSimSession adds none because the session is
  // already there. The size is asserted since the next lines index into the record.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "slot 8 -2");
  EXPECT_EQ(lines[2], "slot 33 null 1");
}

// Every forwarder, with a module that is not there or not accepted, answers as the program does
// without one and calls nothing.
struct Refused {
  const char* variant;  // null: no module at all
};
class RefusedModule : public SimBridgeTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedModule, EveryForwarderGivesItsNoSimulationValue) {
  if (GetParam().variant) Place(GetParam().variant);
  // The buffer and the two integers start with recognisable values, so a forwarder that wrote to
  // its outputs without a module would show.
  char buf[64] = "untouched";
  double pt[3] = {0, 0, 0};
  int32_t a = -5, b = -5;
  EXPECT_EQ(SimShowSimWindow(nullptr, 0), -1);
  EXPECT_EQ(SimInitRender(0), 0);
  EXPECT_EQ(SimGetPreviewImage(), nullptr);
  // Here the answer without a simulation is true, unlike the other yes/no forwarders; the accepted
  // module makes it false.
  EXPECT_TRUE(SimSuppressesUserMetric());
  EXPECT_FALSE(SimQueryState(0));
  EXPECT_EQ(SimReleaseGeomWindow(), 0);
  EXPECT_EQ(SimPrefsChanged(), 0);
  EXPECT_EQ(SimSetDisplayToggles(true, false), 0);
  EXPECT_FALSE(SimProbeRender(1, 2, 3, 1, &a, &b, 1, nullptr));
  EXPECT_EQ(a, -5);
  EXPECT_FALSE(SimSaveImage("/tmp/x.bmp"));
  EXPECT_FALSE(SimPrintView(nullptr, true));
  EXPECT_FALSE(SimGetViewPoint(pt));
  EXPECT_EQ(SimGetMachinePath(buf), -1);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(SimSetMachinePath("m"), -1);
  EXPECT_EQ(SimReplayFromStart(0), 0);
  EXPECT_EQ(SimResumeAtStartOp(0), 0);
  EXPECT_EQ(GetSimDisplayPrefs(0, nullptr), 0);
  EXPECT_EQ(SetSimDisplayPrefs(1, nullptr), 0);
  EXPECT_EQ(SimGetRenderVolume(1), 0.0);
  EXPECT_EQ(SimManageCustMachComponent(nullptr, 1, 2), -1);
  EXPECT_EQ(SimSetSimulationCallback(0, nullptr, 0), -1);
  EXPECT_EQ(SimClearSimulationCallback(0, 0), -1);
  EXPECT_EQ(SimSetRenderPalette(true, 2), -1);
  EXPECT_EQ(SimSetSimulationData(nullptr, 2, 3), -1);
  EXPECT_EQ(SimGetSimulationData(nullptr, 2, nullptr), -1);
  EXPECT_EQ(SimAttachRenderWindow(nullptr), -1);
  EXPECT_EQ(SimStartRender(2), 0);
  EXPECT_EQ(SimPreviewMessage(nullptr, 3, 1, 1), -1);
  EXPECT_EQ(SimFrameBufferRender(1, 2, 3, 4), -1);
  SimSetHostCallback(nullptr);
  SimOnLayoutSaved();
  SimSetPlaybackFlag(false);
  SimSetPlaybackValue(3);
  SimRedraw();
  SimSetDisplayMode(2);
  SimEndPlayback();
  SimViewportsChanged();
  SimSetViewportState(2);
  SimSetPlaybackState(true, true);
  EXPECT_FALSE(IsSimSessionPresent());
  EXPECT_FALSE(SimDrawsGeomWindow());
  // A refused version was asked once and never again; nothing else reached the module.
  const auto lines = Record();
  // Only v25 and v27 start with "v2", and they get as far as being asked slot 0. With no module,
  // no_entry or null_session the record stays empty.
  if (GetParam().variant && std::string(GetParam().variant).rfind("v2", 0) == 0) {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "slot 0");
  } else {
    EXPECT_TRUE(lines.empty());
  }
}

// The null variant needs a name of its own, because the test name is built from a string and must
// not be empty.
INSTANTIATE_TEST_SUITE_P(Modules, RefusedModule,
                         ::testing::Values(Refused{nullptr}, Refused{"v25"}, Refused{"v27"}, Refused{"no_entry"},
                                           Refused{"null_session"}),
                         [](const auto& info) { return std::string(info.param.variant ? info.param.variant : "none"); });

TEST_F(Bridge, ARefusedVersionStaysLoadedAndIsNeverTriedAgain) {
  const fs::path path = Place("v25");
  EXPECT_FALSE(LoadSimSession());
  // The library stays: asking the loader for it without loading finds it.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(h, nullptr);
  // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back to leave the
  // library's count as it was.
  if (h) dlclose(h);
  // An accepted module put there afterwards is not looked at in the same run.
  Place("v26", "Later/KinemaSim.so");
  EXPECT_FALSE(LoadSimSession());
  // One line over both load calls shows that the refusal was remembered and the version not asked
  // for again.
  EXPECT_EQ(Record().size(), 1u);
}

TEST_F(Bridge, AMissingModuleIsNotLookedForTwice) {
  EXPECT_FALSE(LoadSimSession());
  Place("v26");
  // The failed search is remembered as well; a second search would find v26 and leave a slot 0
  // line.
  EXPECT_FALSE(LoadSimSession());
  EXPECT_TRUE(Record().empty());
}

TEST_F(Bridge, TheHeadlessSecondaryNeverLoadsTheModule) {
  Place("v26");
  SimBridgeHooks h;
  // An acceptable module is in place, so the -1 below can come only from this mode.
  h.isMiniAppMode = [] { return true; };
  SetSimBridgeHooks(h);
  EXPECT_EQ(SimShowSimWindow(nullptr, 0), -1);
  EXPECT_FALSE(IsSimSessionPresent());
  EXPECT_TRUE(Record().empty());
}

// Where the search finds the module: names in byte order, a folder searched when it is met.
struct Layout {
  const char* name;
  std::vector<std::string> files;  // relative to the plug-in folder; each a copy of v26
  const char* expected;            // relative path found, or "" for none
};
class SearchOrder : public SimBridgeTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(SearchOrder, FindsTheFirstInByteOrderDepthFirst) {
  for (const std::string& f : GetParam().files) {
    // A trailing slash in a layout asks for an empty folder instead of a module copy; Place makes
    // the parent folders of files itself.
    if (f.back() == '/') fs::create_directories(plugins_ / f);
    else Place("v26", f);
  }
  const std::string found = FindSimModule(plugins_.string());
  // "Not found" needs its own branch: joining an empty name to the plug-in folder gives that
  // folder's path, which never equals the empty result.
  if (*GetParam().expected == 0) EXPECT_EQ(found, "");
  else EXPECT_EQ(fs::path(found), plugins_ / GetParam().expected);
}

// The whole file name must match, in any letter case: KINEMASIM.SO is found, KinemaSim.so.bak and
// KinemaSimX.so are not. Order is by byte value, so "Beta" (B is 66) is searched before "alpha" (a
// is 97).
INSTANTIATE_TEST_SUITE_P(
    Layouts, SearchOrder,
    ::testing::Values(
        Layout{"empty", {}, ""},
        Layout{"only_other_files", {"KinemaSim.so.bak", "kinemasim.dll", "Sub/KinemaSimX.so"}, ""},
        Layout{"top", {"KinemaSim.so"}, "KinemaSim.so"},
        Layout{"lower_case", {"kinemasim.so"}, "kinemasim.so"},
        Layout{"sub_folder", {"Sim/Bin/KINEMASIM.SO"}, "Sim/Bin/KINEMASIM.SO"},
        // "A" sorts before "KinemaSim.so" and "b": its copy wins over both.
        Layout{"first_folder_wins", {"b/KinemaSim.so", "A/deep/KinemaSim.so", "KinemaSim.so"}, "A/deep/KinemaSim.so"},
        // "KinemaSim.so" sorts before "Zeta/": the file wins.
        Layout{"file_before_later_folder", {"Zeta/KinemaSim.so", "KinemaSim.so"}, "KinemaSim.so"},
        // Upper case sorts before lower case in byte order.
        Layout{"byte_order", {"alpha/KinemaSim.so", "Beta/KinemaSim.so"}, "Beta/KinemaSim.so"},
        // A folder of the module's name is searched, not taken.
        Layout{"folder_of_that_name", {"KinemaSim.so/", "z/kinemasim.so"}, "z/kinemasim.so"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bridge, TheModuleInASubFolderIsLoaded) {
  Place("v26", "Simulation/KinemaSim.so");
  EXPECT_TRUE(LoadSimSession());
  EXPECT_EQ(Record().front(), "slot 0");
}

TEST_F(Bridge, DrawingTheWindowNeedsControlModeAndTheModulesAnswer) {
  Place("v26");
  // Makes the module answer slot 49 with 1. The change to 0 further down takes effect without
  // reloading the module.
  setenv("KV_SIM_ANSWERS", "49=1", 1);
  // Not loaded yet: asking does not load it.
  EXPECT_FALSE(SimDrawsGeomWindow());
  EXPECT_TRUE(Record().empty());
  ASSERT_TRUE(LoadSimSession());
  EXPECT_FALSE(SimDrawsGeomWindow());  // not in control mode: the module is not asked
  EXPECT_EQ(Count(Record(), "slot 49"), 0);
  SetGeoWindowControlMode(1);
  EXPECT_TRUE(IsGeomWinControlMode());
  EXPECT_TRUE(SimDrawsGeomWindow());
  setenv("KV_SIM_ANSWERS", "49=0", 1);
  EXPECT_FALSE(SimDrawsGeomWindow());
  // The fixture does not reset this mode, so the test switches it off itself.
  SetGeoWindowControlMode(0);
  EXPECT_FALSE(IsMachSimExtraOn());
}

TEST_F(Bridge, ForwardersPassTheirArgumentsAndTheModulesAnswers) {
  Place("v26");
  ASSERT_TRUE(LoadSimSession());
  // Drops the slot 0 line of the load, so that the final comparison holds the forwarders' calls
  // alone, in the order they are made.
  ClearRecord();
  int32_t a = 0, b = 0;
  char path[64] = "";
  double pt[3] = {};
  double probed[3] = {};
  EXPECT_TRUE(SimProbeRender(4, 5, 6, -3, &a, &b, 1, probed));
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 12);
  EXPECT_EQ(probed[1], -2.5);
  EXPECT_EQ(SimGetMachinePath(path), 7);
  EXPECT_STREQ(path, "sim machine");
  EXPECT_TRUE(SimGetViewPoint(pt));
  EXPECT_EQ(pt[2], 3.0);
  EXPECT_EQ(SimGetRenderVolume(2), 7.5);
  EXPECT_FALSE(SimSuppressesUserMetric());
  EXPECT_TRUE(SimQueryState(0));
  // Both 64-bit values here and in the next call have their low 32 bits all zero, so a cut to 32
  // bits would be recorded as 0 instead of 1099511627776 and -8589934592.
  EXPECT_EQ(SimFrameBufferRender(1, -2, 3, 1LL << 40), 7);
  EXPECT_EQ(SimManageCustMachComponent(nullptr, 9, -(1LL << 33)), 7);
  // Any non-null address will do, as the record writes only "ptr" for it. The forwarder adds the 1
  // before it and the 0 after it.
  EXPECT_EQ(SimAttachRenderWindow(&a), 7);
  SimSetViewportState(2);
  SimSetPlaybackValue(-4);
  SimSetPlaybackState(true, false);
  EXPECT_EQ(Record(), (std::vector<std::string>{
                          "slot 45 4 5 6 -3 1 0 0", "slot 51", "slot 48", "slot 67 2 0", "slot 55", "slot 56 0",
                          "slot 82 1 -2 3 1099511627776", "slot 71 null 9 -8589934592", "slot 77 1 ptr 0",
                          "slot 70 2 0", "slot 13 -4", "slot 81 1 0"}));
}

TEST_F(Bridge, SimulationDataCodeOneBringsTheRenderDisplayIntoModeFour) {
  // Static, so that the hooks can use them without captures; they are reset below because statics
  // keep their values if the test is repeated in one process.
  static std::vector<std::string> calls;
  static bool mode4 = false;
  calls.clear();
  mode4 = false;
  SimBridgeHooks h;
  h.inRenderMode4 = [] { return mode4; };
  h.setRenderMode4 = [] { calls.push_back("mode4"); };
  h.toggleActionsItem6 = [] {
    calls.push_back("item6");
    // The fake item flips the mode as a toggle would, so the next request sees the display already
    // in mode 4.
    mode4 = !mode4;
  };
  h.fitViewToPart = [] { calls.push_back("fit"); };
  SetSimBridgeHooks(h);
  Place("v26");
  // Value 5 is non-zero and the mode is off, so the display is switched on and the view fitted.
  // This call also loads the module.
  EXPECT_EQ(SetSimulationDataFromPlugIn(nullptr, 1, 5), 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode4", "item6", "fit"}));
  // Already there: only the module hears of it.
  calls.clear();
  EXPECT_EQ(SetSimulationDataFromPlugIn(nullptr, 1, 9), 7);
  EXPECT_TRUE(calls.empty());
  // Off: mode 4 set again with the item toggled leaves it; the view is not fitted.
  EXPECT_EQ(SetSimulationDataFromPlugIn(nullptr, 1, 0), 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"mode4", "item6"}));
  EXPECT_FALSE(mode4);
  // Other codes go to the module alone, unchanged.
  calls.clear();
  EXPECT_EQ(SetSimulationDataFromPlugIn(&calls, 3, 1), 7);
  EXPECT_TRUE(calls.empty());
  auto lines = Record();
  lines.erase(lines.begin());  // slot 0
  // Each code 1 request reaches the module as two calls: first code 4 with the value reduced to 1
  // or 0, then code 1 with the value as given. So 5 gives "4 1" and "1 5", and 0 gives "4 0" and
  // "1 0". Code 3 passes through as one call.
  EXPECT_EQ(lines, (std::vector<std::string>{"slot 75 null 4 1", "slot 75 null 1 5", "slot 75 null 4 1",
                                             "slot 75 null 1 9", "slot 75 null 4 0", "slot 75 null 1 0",
                                             "slot 75 ptr 3 1"}));
}

TEST_F(Bridge, MachineSimCallbackKeepsOnlyKindZero) {
  static int target = 0;
  void* proc = &target;
  void* got = nullptr;
  EXPECT_EQ(GetMachineSimCallback(0, &got), -1);
  EXPECT_EQ(ClearMachineSimCallback(0), -1);
  for (int32_t kind : {1, -1, 2}) {
    EXPECT_EQ(SetMachineSimCallback(kind, proc), -1);
    EXPECT_EQ(GetMachineSimCallback(kind, &got), -1);
    EXPECT_EQ(ClearMachineSimCallback(kind), -1);
  }
  EXPECT_EQ(GetMachineSimCallback(0, &got), -1);  // the refused kinds filed nothing
  EXPECT_EQ(SetMachineSimCallback(0, proc), 0);
  // The address of got serves merely as a second pointer different from target.
  EXPECT_EQ(SetMachineSimCallback(0, &got), 0);  // replaces
  EXPECT_EQ(GetMachineSimCallback(0, &got), 0);
  // The callback filed last was the address of got, so got now holds its own address.
  EXPECT_EQ(got, static_cast<void*>(&got));
  // Clearing another kind is refused and leaves the filed callback alone, which is why clearing
  // kind 0 next still succeeds, and only once.
  EXPECT_EQ(ClearMachineSimCallback(1), -1);
  EXPECT_EQ(ClearMachineSimCallback(0), 0);
  EXPECT_EQ(ClearMachineSimCallback(0), -1);
  EXPECT_EQ(GetMachineSimCallback(0, &got), -1);
}

}  // namespace
}  // namespace simtest

#include "plugins/simbridge/sim_seams.h"

#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_prefs.h"
#include "document/part_preview.h"
#include "document/partio/defaults_store.h"
#include "plugins/script/script_hooks.h"
#include "plugins/tests/simbridge/sim_fixture.h"

namespace simtest {
namespace {

// The display's and the document's places, connected to the bridge as at start-up.
class SimSeams : public SimBridgeTest {
 protected:
  void SetUp() override {
    SimBridgeTest::SetUp();
    render_ = GetMachSimRenderHooks();
    prefs_ = GetPlaybackPrefsHooks();
    defaults_ = GetDefaultsStoreHooks();
    script_ = GetScriptShellHooks();
    preview_ = GetPartPreviewSource();
    PartPreviewSource display;
    display.capture = [](int32_t, int32_t, std::vector<uint8_t>& pixels, int32_t* w, int32_t* h) {
      pixels.assign(3, 7);
      *w = *h = 1;
      return true;
    };
    SetPartPreviewSource(display);
    ScriptShellHooks none = script_;
    none.runRenderCycle = nullptr;
    SetScriptShellHooks(none);
    InstallSimBridgeSeams();
  }
  void TearDown() override {
    SetGeoWindowControlMode(0);
    SetMachSimRenderHooks(render_);
    SetMachSimHolderFlagsHook(nullptr);
    SetPlaybackPrefsHooks(prefs_);
    SetDefaultsStoreHooks(defaults_);
    SetScriptShellHooks(script_);
    SetPartPreviewSource(preview_);
    SimBridgeTest::TearDown();
  }
  MachSimRenderHooks render_;
  PlaybackPrefsHooks prefs_;
  DefaultsStoreHooks defaults_;
  ScriptShellHooks script_;
  PartPreviewSource preview_;
};

TEST_F(SimSeams, WithoutAModuleTheRenderDrawsItselfAndNothingIsAsked) {
  SetGeoWindowControlMode(1);
  EXPECT_FALSE(IsMachSimRendering());
  RestartRenderDisplay(true);
  GetPlaybackPrefsHooks().simPrefsChanged();
  GetPlaybackPrefsHooks().notifySimRestart();
  GetDefaultsStoreHooks().notifySimulation(true);
  EXPECT_TRUE(Record().empty());
}

TEST_F(SimSeams, TheDefaultsFileOpeningLoadsTheModuleAndHandsItTheHostProcedure) {
  Place("v26");
  GetDefaultsStoreHooks().notifySimulation(false);  // about to be saved: nothing
  EXPECT_TRUE(Record().empty());
  GetDefaultsStoreHooks().notifySimulation(true);
  GetDefaultsStoreHooks().notifySimulation(true);
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 0", "slot 1 ptr 0", "slot 1 ptr 0"}));
}

TEST_F(SimSeams, ThePlaybackPreferencesTellTheModule) {
  Place("v26");
  GetPlaybackPrefsHooks().simPrefsChanged();
  GetPlaybackPrefsHooks().notifySimRestart();
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 0", "slot 36", "slot 58 0"}));
}

// The cut-part playback's restart with a module that draws the window itself: it starts the
// simulation over, asks whether its state is ready and, with no operation before a start
// operation changed, resumes it there.
struct Restart {
  const char* name;
  const char* answers;
  int32_t controlMode;
  std::vector<std::string> slots;  // after slot 0
};
class RestartAsksTheModule : public SimSeams, public ::testing::WithParamInterface<Restart> {};

TEST_P(RestartAsksTheModule, TheRecordShowsTheSlots) {
  Place("v26");
  setenv("KV_SIM_ANSWERS", GetParam().answers, 1);
  ASSERT_TRUE(LoadSimSession());
  ClearRecord();
  SetGeoWindowControlMode(GetParam().controlMode);
  RestartRenderDisplay(true);
  EXPECT_EQ(Record(), GetParam().slots);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartAsksTheModule,
    ::testing::Values(
        Restart{"draws_and_ready", "49=1,56=1", 1, {"slot 8 0", "slot 49", "slot 56 0", "slot 59 0"}},
        Restart{"draws_not_ready", "49=1,56=0", 1, {"slot 8 0", "slot 49", "slot 56 0"}},
        // The module does not draw the window: only told of the restart.
        Restart{"does_not_draw", "49=0", 1, {"slot 8 0", "slot 49"}},
        // No control mode: the module is not asked whether it draws.
        Restart{"no_control_mode", "49=1", 0, {"slot 8 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimSeams, TheHolderSwitchesReachTheModule) {
  Place("v26");
  const bool show = GetShowHolders(), cut = !GetHoldersDoNotCut();
  SetShowHolders(!show);
  SetShowHolders(show);
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 0", "slot 41 " + std::to_string(!show) + " " + std::to_string(cut),
                                                "slot 41 " + std::to_string(show) + " " + std::to_string(cut)}));
}

TEST_F(SimSeams, MarkingTheRenderInControlModeTellsTheModule) {
  Place("v26");
  ASSERT_TRUE(LoadSimSession());
  ClearRecord();
  SetRenderCurrent(false, -1, false);  // no control mode: not told
  SetGeoWindowControlMode(1);
  SetRenderCurrent(false, -1, false);
  SetRenderCurrent(true, 3, true);
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 8 -2", "slot 8 1"}));
}

TEST_F(SimSeams, RenderCyclesOfTheSimulationModesStartTheModulesRender) {
  Place("v26");
  ASSERT_NE(GetScriptShellHooks().runRenderCycle, nullptr);
  for (int32_t mode : {0, 1, 4, 5}) GetScriptShellHooks().runRenderCycle(mode, 0.5);
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 0", "slot 78 1", "slot 78 4"}));
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// The display preferences module's write in a control mode with a simulation render mode goes
// to the module's record; otherwise, or without a module, to the renderer's.
TEST_F(SimSeams, DisplayPrefsInControlModeAreTheModules) {
  static int32_t mode = 4;
  mode = 4;
  MachSimRenderHooks h = GetMachSimRenderHooks();
  h.renderMode = [] { return mode; };
  SetMachSimRenderHooks(h);
  std::vector<uint8_t> own(GetOpenGLRender()->Prefs().begin(), GetOpenGLRender()->Prefs().end());
  ASSERT_EQ(own.size(), kDisplayPrefsSize);
  Place("v26");
  SetGeoWindowControlMode(1);
  std::vector<uint8_t> same(kDisplayPrefsSize, 0x5A);  // what the stand-in's record holds
  OnDisplayPrefsMessage(8194, 0, same.data());
  std::vector<uint8_t> other(kDisplayPrefsSize, 0x11);
  OnDisplayPrefsMessage(8194, 0, other.data());
  mode = 2;
  OnDisplayPrefsMessage(8194, 0, other.data());
  EXPECT_EQ(Record(), (std::vector<std::string>{"slot 0", "slot 60 1", "slot 60 1", "slot 61 1 17", "slot 60 0",
                                                "slot 61 0 17"}));
  EXPECT_TRUE(std::equal(own.begin(), own.end(), GetOpenGLRender()->Prefs().begin()));
  // Render mode 0: the renderer's own record takes it, and the module is not asked.
  ClearRecord();
  mode = 0;
  std::vector<uint8_t> mine = own;
  mine[100] ^= 1;
  OnDisplayPrefsMessage(8194, 0, mine.data());
  EXPECT_TRUE(Record().empty());
  EXPECT_EQ(GetOpenGLRender()->Prefs()[100], mine[100]);
  OnDisplayPrefsMessage(8194, 0, own.data());
  EXPECT_EQ(GetOpenGLRender()->Prefs()[100], own[100]);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// The part's preview picture is the simulation's when the module holds one of a consistent size.
struct Preview {
  const char* name;
  const char* variant;  // null: no module
  const char* answers;
  std::vector<uint8_t> pixels;
  int32_t width;
};
class PreviewPicture : public SimSeams, public ::testing::WithParamInterface<Preview> {};

TEST_P(PreviewPicture, ComesFromTheModuleOrTheDisplay) {
  if (GetParam().variant) Place(GetParam().variant);
  setenv("KV_SIM_ANSWERS", GetParam().answers, 1);
  std::vector<uint8_t> pixels;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(GetPartPreviewSource().capture(64, 48, pixels, &w, &h));
  EXPECT_EQ(pixels, GetParam().pixels);
  EXPECT_EQ(w, GetParam().width);
  EXPECT_EQ(h, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPicture,
    ::testing::Values(Preview{"module", "v26", "", {255, 0, 0, 0, 0, 255}, 2},
                      Preview{"no_module", nullptr, "", {7, 7, 7}, 1},
                      Preview{"refused_module", "v25", "", {7, 7, 7}, 1},
                      Preview{"inconsistent_picture", "v26", "40=0", {7, 7, 7}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace simtest

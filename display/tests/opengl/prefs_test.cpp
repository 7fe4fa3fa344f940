// The display preferences record, the preferences module and the renderer's callback.
#include "display/opengl/opengl_render.h"
#include "display/opengl/pixel_formats.h"
#include "display/opengl/plugin_lookup.h"
#include "display/opengl/prefs_module.h"
#include "platform/port_services.h"
#include "platform/settings.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "platform/os.h"
#include "services/tests/svc_fixture.h"
#include "services/tests/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Exercises the display preferences record three ways: directly through the renderer's integer
// getters and setters, through the preferences module that stores it as hex text in the settings,
// and through the messages the module and the renderer exchange. The renderer, the module, the
// plug-in lookup and the log sink outlive a single test, so the fixture resets them around each
// one. A typical path is to edit a copy of the record, apply or send it, then read it back from
// the renderer or the settings. LogLines holds captured log text where a lambda without captures
// can reach it.
std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}

// Points the configuration and home variables at a temporary folder, so stored preferences start
// out empty and belong to one test.
class DisplayPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.Set((tmp_ / "config").c_str());
    home_.Set((tmp_ / "home").c_str());
    std::filesystem::create_directories(tmp_ / "prog");
    SetProgramFolder((tmp_ / "prog/").c_str());
    GetOpenGLRender()->ResetPrefs();
    // -1 marks the renderer as not registered with a module; registration replaces it with the
    // module's index.
    GetOpenGLRender()->PrefsData().pluginIndex = -1;
    PrefsModuleEnd();
    PrefsModuleSetRunOpenGL(false);
    // With no lookup set, ConnectPrefsModule still registers and gives index 0. Tests that need
    // other modules put in their own lookup.
    SetPlugInLookup(nullptr);
    ResetPortServices();
    LogLines().clear();
    KvSetLogSink([](bool, const std::string& line) { LogLines().push_back(line); });
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    PrefsModuleEnd();
    PrefsModuleSetRunOpenGL(false);
    GetOpenGLRender()->ResetPrefs();
    // The order matters: ResetPrefs turns the switch back to 0, and UseOpenGL then acts on that
    // value and restores the metric it saved when OpenGL went on.
    GetOpenGLRender()->UseOpenGL();  // the user metric back as it was
    GetOpenGLRender()->PrefsData().pluginIndex = -1;
    SetProgramFolder(nullptr);
  }
  std::array<uint8_t, kDisplayPrefsSize> Current() const { return GetOpenGLRender()->Prefs(); }

  // Declared before the two variables, so it is destroyed after them.
  TempFolder tmp_;
  svctest::EnvVar config_{"XDG_CONFIG_HOME"};
  svctest::EnvVar home_{"HOME"};
};

TEST_F(DisplayPrefsTest, DefaultRecordKeepsOpenGLOffAndTheFieldsOthersRead) {
  const COpenGLRender* r = GetOpenGLRender();
  struct Case {
    // A byte offset into the record, not an index of integers: 3902 and 3906 are not multiples of
    // 4, so fields may be unaligned.
    size_t offset;
    int32_t value;
  } cases[] = {{0, 1}, {4, 1}, {8, 0}, {20, 0}, {28, 128}, {32, 0}, {3108, 0}, {3116, 128},
               {3120, 200}, {3124, 16}, {3128, 1}, {3140, 0}, {3160, 1}, {3902, 8}, {3906, 128}};
  for (const Case& c : cases) EXPECT_EQ(r->GetPrefsInt(c.offset), c.value) << "offset " << c.offset;
  EXPECT_EQ(sizeof(r->Prefs()), 4042u);
  EXPECT_FALSE(r->UseOpenGL());
  EXPECT_STREQ(reinterpret_cast<const char*>(r->Prefs().data() + 3914), "default");
}

TEST_F(DisplayPrefsTest, OnlyASwitchOfExactlyOneSelectsOpenGL) {
  COpenGLRender* r = GetOpenGLRender();
  // Each value catches a looser test: 2 and 256 would pass as merely nonzero, and -1 would also
  // pass a check of the lowest bit.
  for (int32_t v : {0, 2, -1, 256}) {
    r->SetPrefsInt(kPrefsOpenGLSwitch, v);
    EXPECT_FALSE(r->UseOpenGL()) << v;
  }
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  EXPECT_TRUE(r->UseOpenGL());
}

TEST_F(DisplayPrefsTest, SwitchingOnClearsTheUserMetricAndSwitchingOffPutsItBack) {
  COpenGLRender* r = GetOpenGLRender();
  // The starting value must be 1 for the later return to 1 to mean anything. The 7 passed here
  // matches none of the expected results.
  ASSERT_EQ(ZMKXGetUserMetric(0, 7), 1);
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  EXPECT_TRUE(r->UseOpenGL());
  EXPECT_EQ(ZMKXGetUserMetric(0, 7), 0);
  r->SetPrefsInt(kPrefsOpenGLSwitch, 0);
  EXPECT_FALSE(r->UseOpenGL());
  EXPECT_EQ(ZMKXGetUserMetric(0, 7), 1);

  // A metric that reads 0 when OpenGL goes on is saved as 0 and never set back.
  ZMKXSetUserMetric(0, 0);
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  // Called for its effect on the metric; the result is not needed.
  r->UseOpenGL();
  ZMKXSetUserMetric(0, 5);  // changed by someone else meanwhile
  r->SetPrefsInt(kPrefsOpenGLSwitch, 0);
  // Writing the saved 0 back here would wipe out the 5 set in between.
  r->UseOpenGL();
  EXPECT_EQ(ZMKXGetUserMetric(0, 7), 5);
}

TEST_F(DisplayPrefsTest, RegistrationHandsBackTheStoredRecordAndMinusGlSwitchesOnForTheRun) {
  std::array<uint8_t, kDisplayPrefsSize> edited = Current();
  PutPrefsInt(edited.data(), kPrefsAnimationTime, 450);
  // Applying before registration only stores the record: the renderer keeps its default of 200
  // until ConnectPrefsModule fetches the stored 450.
  ASSERT_TRUE(PrefsModuleApply(edited.data(), edited.size(), false));  // not connected yet
  EXPECT_EQ(GetOpenGLRender()->GetPrefsInt(kPrefsAnimationTime), 200);

  // Set before connecting, because registration is where the run's switch is laid over the stored
  // record, whose own switch is still 0.
  PrefsModuleSetRunOpenGL(true);
  GetOpenGLRender()->ConnectPrefsModule();
  EXPECT_EQ(GetOpenGLRender()->PrefsData().pluginIndex, 0);
  EXPECT_TRUE(PrefsModuleConnected());
  EXPECT_EQ(GetOpenGLRender()->GetPrefsInt(kPrefsAnimationTime), 450);
  EXPECT_TRUE(GetOpenGLRender()->UseOpenGL());
  // The run's switch is not written back: the next run starts with the user's own value.
  const std::string stored = SettingsReadString(kPrefsModuleKey, kPrefsModuleValue);
  // Two hex digits a byte give 8084 characters for 4042 bytes, so a field at byte n starts at
  // character 2n and a 32-bit integer takes 8 of them.
  ASSERT_EQ(stored.size(), 2 * kDisplayPrefsSize);
  EXPECT_EQ(stored.substr(2 * kPrefsOpenGLSwitch, 8), "00000000");
}

TEST_F(DisplayPrefsTest, AStoredRecordOfAnotherSizeIsDroppedWithALogLine) {
  // The texts are too short (200 digits, 100 bytes), of the right length but ending in a character
  // that is no hex digit, and one byte too long (8086 digits, 4043 bytes).
  struct Case {
    std::string text;
    const char* logged;
  } cases[] = {{std::string(200, 'a'), "100 bytes"},
               {std::string(2 * kDisplayPrefsSize - 1, '0') + "g", "not hex"},
               {std::string(2 * kDisplayPrefsSize + 2, '0'), "4043 bytes"}};
  for (const Case& c : cases) {
    ASSERT_EQ(SettingsWriteString(kPrefsModuleKey, kPrefsModuleValue, c.text.c_str()), SettingsStatus::ok);
    // Cleared after the write, so the single line expected below can come only from this round's
    // reset and connection.
    LogLines().clear();
    PrefsModuleSetRunOpenGL(false);
    GetOpenGLRender()->ResetPrefs();
    GetOpenGLRender()->ConnectPrefsModule();
    // A newly made renderer holds the default record and serves as the reference.
    COpenGLRender fresh;
    EXPECT_EQ(Current(), fresh.Prefs());
    EXPECT_FALSE(GetOpenGLRender()->UseOpenGL());
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find(c.logged), std::string::npos) << LogLines()[0];
  }
}

TEST_F(DisplayPrefsTest, NoOpenGLMarkerKeepsTheRendererFromRegistering) {
  // The temporary stream closes at the end of the statement, leaving an empty file; its presence
  // alone is what counts.
  std::ofstream(tmp_ / "prog/NOOPENGL") << "";
  std::array<uint8_t, kDisplayPrefsSize> edited = Current();
  PutPrefsInt(edited.data(), kPrefsOpenGLSwitch, 1);
  ASSERT_TRUE(PrefsModuleApply(edited.data(), edited.size(), false));
  // OpenGL is now asked for twice, by the stored switch and by the run's flag, and the marker must
  // override both.
  PrefsModuleSetRunOpenGL(true);
  GetOpenGLRender()->ConnectPrefsModule();
  EXPECT_FALSE(PrefsModuleConnected());
  EXPECT_EQ(GetOpenGLRender()->PrefsData().pluginIndex, -1);
  EXPECT_FALSE(GetOpenGLRender()->UseOpenGL());
}

// Two modules of the name register both; the index names the last.
TEST_F(DisplayPrefsTest, EveryModuleOfTheNameRegistersAndOthersAreSkipped) {
  static std::vector<int32_t> calls;
  calls.clear();
  // Entry 0 must be skipped. Entries 1 and 2 must both match, so a folder in front, the letter
  // case and a trailing .bak make no difference.
  static const char* names[] = {"Other.dll", "C:/Plugins/SettingsUI.DLL", "settingsui.dll.bak"};
  PlugInLookup lookup;
  lookup.count = [] { return int32_t(3); };
  lookup.entry = [](int32_t i, PlugInEntryInfo* info) {
    info->name = names[i];
    return true;
  };
  lookup.call = [](int32_t i, int32_t message, int64_t, void*) -> int64_t {
    // Only the registration message is recorded.
    if (message == 8192) calls.push_back(i);
    return 0;
  };
  SetPlugInLookup(&lookup);
  GetOpenGLRender()->ConnectPrefsModule();
  EXPECT_EQ(calls, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(GetOpenGLRender()->PrefsData().pluginIndex, 2);
  // The lookup is a local whose address was handed over, and TearDown does not take it out.
  SetPlugInLookup(nullptr);
}

TEST_F(DisplayPrefsTest, WritesCompareWholeAndDropDisplayListsOnlyForTheVertexArraySwitch) {
  COpenGLRender* r = GetOpenGLRender();
  std::array<uint8_t, kDisplayPrefsSize> rec = Current();
  // The counter keeps running, so the checks use differences from this value.
  uint32_t drops = r->DisplayListDrops();

  OnDisplayPrefsMessage(8194, 1, rec.data());  // identical: nothing at all
  EXPECT_EQ(r->DisplayListDrops(), drops);

  PutPrefsInt(rec.data(), kPrefsOpenGLSwitch, 1);
  // Message 8194 writes a whole record. This one differs, so it is taken over, but the OpenGL
  // switch alone leaves the display lists valid.
  OnDisplayPrefsMessage(8194, 1, rec.data());
  EXPECT_EQ(r->DisplayListDrops(), drops);
  EXPECT_TRUE(r->UseOpenGL());

  PutPrefsInt(rec.data(), kPrefsVertexArraySwitch, 1);
  OnDisplayPrefsMessage(8194, 0, rec.data());
  EXPECT_EQ(r->DisplayListDrops(), drops + 1);
  EXPECT_EQ(Current(), rec);

  // Starts zeroed, so equality after message 8193 shows that the record was really copied out.
  std::array<uint8_t, kDisplayPrefsSize> read{};
  OnDisplayPrefsMessage(8193, 0, read.data());
  EXPECT_EQ(read, rec);
  EXPECT_EQ(OnDisplayPrefsMessage(8195, 4096, nullptr), 0);
}

TEST_F(DisplayPrefsTest, ApplyRefusesARecordOfTheWrongSize) {
  std::vector<uint8_t> small(100, 0);
  EXPECT_FALSE(PrefsModuleApply(small.data(), small.size(), true));
  // The fallback text comes back, which shows that the refused record was not stored.
  EXPECT_EQ(SettingsReadString(kPrefsModuleKey, kPrefsModuleValue, "none"), "none");
}

TEST_F(DisplayPrefsTest, TheModuleAsksForNoVideoMemoryMessage) {
  GetOpenGLRender()->ConnectPrefsModule();
  // The module answers 0 to this request, so ReportSoftwareFallback must leave the force flag as
  // it found it.
  EXPECT_EQ(GetOpenGLRender()->PrefsData().CallModule(4097, 17, nullptr), 0);
  const bool forced = GetForceSoftwareGL();
  GetOpenGLRender()->ReportSoftwareFallback();
  EXPECT_EQ(GetForceSoftwareGL(), forced);
  // An object never connected to a module also answers 0.
  CGLPrefsData unconnected;
  EXPECT_EQ(unconnected.CallModule(8192, 0, nullptr), 0);
}

}  // namespace

#include "solids/bi/testkit/testkit.h"

namespace {

// The renderer registers its body callback when it is made: a body's events drop its cached
// drawing, that of its region and of its six faces; other events drop nothing.
TEST(RendererBodyEvents, BodyChangesDropTheBodysCachedDrawing) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  // The renderer must exist before the calls on the body below, or their events would find no
  // callback.
  COpenGLRender* r = GetOpenGLRender();
  const CBiId id = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  CBiBody body(id);
  UBiEntity tag = body.entity();
  const struct {
    int event;
    uint32_t drops;
  } cases[] = {{0, 8}, {1, 0}, {2, 8}, {3, 0}, {4, 8}, {5, 8}, {6, 8}, {7, 0}};
  for (const auto& c : cases) {
    const uint32_t before = r->DisplayListDrops();
    OnFacetBodyEvent(c.event, &tag);
    EXPECT_EQ(r->DisplayListDrops() - before, c.drops) << "event " << c.event;
  }
  // From the body interface itself: new facets make the old drawing stale.
  const uint32_t before = r->DisplayListDrops();
  ASSERT_EQ(body.facet(), 0);
  // Both facet calls together account for 8 drops, not 16; the destruction below adds the other 8
  // to the same starting count.
  ASSERT_EQ(body.facet(), 0);
  EXPECT_EQ(r->DisplayListDrops() - before, 8u);
  ASSERT_EQ(BiBodyDestroy(id), 0);
  EXPECT_EQ(r->DisplayListDrops() - before, 16u);
  BiDatabaseClose();
}

}  // namespace

namespace {

// A module that asks for the video-memory check: the box shows once a run, only with OpenGL
// selected, never in a silent run, and software OpenGL is forced afterwards.
TEST_F(DisplayPrefsTest, TheVideoMemoryCheckRunsOnceAndForcesSoftwareGL) {
  PlugInLookup lookup;
  lookup.count = [] { return int32_t(1); };
  lookup.entry = [](int32_t, PlugInEntryInfo* info) {
    info->name = kPrefsModuleName;
    return true;
  };
  lookup.call = [](int32_t, int32_t message, int64_t argument, void*) -> int64_t {
    // Answers 1 to the video-memory request alone; registration and other messages get 0.
    return message == 4097 && argument == 17 ? 1 : 0;
  };
  SetPlugInLookup(&lookup);
  COpenGLRender* r = GetOpenGLRender();
  r->ConnectPrefsModule();
  // Selecting OpenGL governs only the box: with it off (second row) software OpenGL is still
  // forced. Software already chosen, or a silent run, gives neither box nor forcing.
  struct Case {
    int32_t openGL, software, silent;
    size_t boxes;
    bool forced;
  } cases[] = {{1, 0, 0, 1, true}, {0, 0, 0, 0, true}, {1, 1, 0, 0, false}, {1, 0, 1, 0, false}};
  for (const Case& c : cases) {
    SetForceSoftwareGL(false);
    // The report acts once a run, so without this reset the later rows would test nothing.
    ResetSoftwareFallbackReport();
    OSKClearMessageBoxLog();
    qvi_SetSilent(c.silent);
    r->SetPrefsInt(kPrefsOpenGLSwitch, c.openGL);
    r->SetPrefsInt(kPrefsSoftwareGL, c.software);
    r->ReportSoftwareFallback();
    r->ReportSoftwareFallback();  // once a run
    EXPECT_EQ(OSKMessageBoxLog().size(), c.boxes) << c.openGL << c.software << c.silent;
    EXPECT_EQ(GetForceSoftwareGL(), c.forced) << c.openGL << c.software << c.silent;
  }
  // The fixture does not restore these settings, so they are put back here for the tests that
  // follow.
  qvi_SetSilent(0);
  SetForceSoftwareGL(false);
  OSKClearMessageBoxLog();
  SetPlugInLookup(nullptr);
}

}  // namespace

std::vector<int32_t> gNotices;

// Follows the notice callback through both sources: a write that changes the record gives 4103,
// and the module's notification 4096 gives 4106. Identical records and other notifications stay
// silent.
TEST_F(DisplayPrefsTest, ThePreferencesObjectHearsOfAChangedRecordAndOfTheModulesNotice) {
  gNotices.clear();
  SetPrefsObjectNotice([](int32_t message) { gNotices.push_back(message); });
  std::array<uint8_t, kDisplayPrefsSize> rec = Current();
  OnDisplayPrefsMessage(8194, 0, rec.data());  // identical: not told
  EXPECT_TRUE(gNotices.empty());
  PutPrefsInt(rec.data(), kPrefsAnimationTime, 77);
  OnDisplayPrefsMessage(8194, 0, rec.data());
  OnDisplayPrefsMessage(8195, 5, nullptr);  // another notification: not told
  OnDisplayPrefsMessage(8195, 4096, nullptr);
  EXPECT_EQ(gNotices, (std::vector<int32_t>{4103, 4106}));
  // Without a listener the same notification must pass quietly, so the count stays at 2.
  SetPrefsObjectNotice(nullptr);
  OnDisplayPrefsMessage(8195, 4096, nullptr);
  EXPECT_EQ(gNotices.size(), 2u);
}

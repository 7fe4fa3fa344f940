// The automatic-trace mode: the option file and its placement check with the resolution alert,
// the stored main-window placement, the playback flag the journal start clears, the preparation
// of a recording; the custom tab order going with its window; the end-of-run screen picture of
// "-shot" (run with the built program, read back by an outside PNG reader); and the trace
// settings dialog's resources as the build compiles them.
#include "app/auto_trace.h"

#include "app/journal.h"
#include "app/startup_hooks.h"
#include "app/tests/app_test_support.h"
#include "app/tests/program_run.h"
#include "app/tests/start_fixture.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/taborder/tab_order.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kvtest;

constexpr const char* kResolutionText = "Window resolution should be 800 x 600";

struct Placement {
  std::optional<int32_t> showMode, sizeX, sizeY;
};

class AutoTraceTest : public StartFilesTest {
 protected:
  void SetUp() override {
    StartFilesTest::SetUp();
    SetAutoTraceModeForTest(-1);
    hooks_ = GetAutoTraceHooks();
  }
  void TearDown() override {
    SetAutoTraceHooks(hooks_);
    SetAutoTraceModeForTest(-1);
    SetAutoTracePlayback(0);
    StopJournal();
    StartFilesTest::TearDown();
  }
  void OptionFile(const std::string& text) { std::ofstream(program_ + "AutoTrace.opt") << text; }
  void Store(const Placement& p) {
    if (p.showMode) SettingsWriteInt(kMainWindowSettingsKey, "ShowMode", *p.showMode);
    if (p.sizeX) SettingsWriteInt(kMainWindowSettingsKey, "SizeX", *p.sizeX);
    if (p.sizeY) SettingsWriteInt(kMainWindowSettingsKey, "SizeY", *p.sizeY);
  }
  AutoTraceHooks hooks_;
};

TEST_F(AutoTraceTest, WithoutTheOptionFileTheModeIsOff) {
  EXPECT_FALSE(ReadAutoTraceOptions());
  EXPECT_FALSE(IsAutoTraceMode());
  EXPECT_EQ(StartJournal(true), -1);  // no journal outside the mode
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(AutoTraceTest, AFolderOfThatNameIsNoOptionFile) {
  fs::create_directories(program_ + "AutoTrace.opt");
  EXPECT_FALSE(ReadAutoTraceOptions());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// The first character decides whether the placement is looked at; only 800 by 600 in show mode
// 3 passes without the alert, and only Continue keeps the mode on after it.
TEST_F(AutoTraceTest, TheFirstCharacterAndThePlacementDecideTheMode) {
  struct Case {
    const char* file;
    Placement stored;
    std::optional<int32_t> answer;  // the alert's answer (none: the headless default, Cancel)
    bool alerted;
    bool on;
  } cases[] = {
      {"1", {3, 1024, 768}, {}, false, true},
      {"1\nanything", {}, {}, false, true},
      {"0", {3, 800, 600}, {}, false, true},
      {"", {3, 800, 600}, {}, false, true},
      {"x", {3, 1024, 768}, {}, true, false},
      {"0", {3, 1024, 768}, kIDCANCEL, true, false},
      {"0", {3, 1024, 768}, kIDTRYAGAIN, true, false},
      {"0", {3, 1024, 768}, kIDCONTINUE, true, true},
      {"0", {2, 800, 600}, {}, true, false},
      {"0", {3, 800, 601}, {}, true, false},
      {"", {}, {}, true, false},  // nothing stored
      {" 1", {}, {}, true, false},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string("\"") + c.file + "\"";
    SettingsDeleteTree(kMainWindowSettingsKey);
    OptionFile(c.file);
    Store(c.stored);
    OSKClearMessageBoxLog();
    if (c.answer) OSKQueueMessageBoxAnswer(*c.answer);
    SetAutoTraceModeForTest(-1);
    EXPECT_EQ(IsAutoTraceMode(), c.on) << shown;
    const auto& log = OSKMessageBoxLog();
    ASSERT_EQ(log.size(), c.alerted ? 1u : 0u) << shown;
    if (c.alerted) {
      EXPECT_EQ(log[0].text, kResolutionText) << shown;
      EXPECT_EQ(log[0].style, uint32_t(kMBIconExclamation | kMBCancelTryContinue)) << shown;
    }
  }
}

TEST_F(AutoTraceTest, TheFileIsReadOnceAndAScriptRunForcesTheMode) {
  OptionFile("1");
  EXPECT_TRUE(ReadAutoTraceOptions());
  fs::remove(program_ + "AutoTrace.opt");
  EXPECT_TRUE(ReadAutoTraceOptions());  // decided for the run
  // Forced on: no file is read, no placement asked for.
  ResetAutoTraceOptionsForTest();
  OptionFile("0");
  ForceAutoTraceMode();
  EXPECT_TRUE(ReadAutoTraceOptions());
  EXPECT_TRUE(IsAutoTraceMode());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(AutoTraceTest, TheAlertTextComesFromTheLanguageFile) {
  MakeLanguage("english.LOC", '2', {{FourCC("STR#"), kAutoTraceStrList, StrList({"Use 800 x 600 here"})}});
  refnums.lumStrRefNum = openresfile((res_ + "english.LOC").c_str(), fsRdPerm);
  ASSERT_GT(refnums.lumStrRefNum, 0);
  OptionFile("0");
  EXPECT_FALSE(ReadAutoTraceOptions());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Use 800 x 600 here");
}

TEST_F(AutoTraceTest, OnlyTheStoredPlacementValuesAreRead) {
  MainWindowPlacement p;
  p.showMode = 7;
  p.sizeX = 11;
  p.sizeY = 12;
  p.captionOn = 13;
  ReadMainWindowPlacement(&p);  // nothing stored: all kept
  EXPECT_EQ(p.showMode, 7);
  EXPECT_EQ(p.sizeX, 11);
  SettingsWriteInt(kMainWindowSettingsKey, "ShowMode", 3);
  SettingsWriteString(kMainWindowSettingsKey, "SizeX", "800");  // not a number: kept
  SettingsWriteInt(kMainWindowSettingsKey, "SizeY", 600);
  ReadMainWindowPlacement(&p);
  EXPECT_EQ(p.showMode, 3);
  EXPECT_EQ(p.sizeX, 11);
  EXPECT_EQ(p.sizeY, 600);
  EXPECT_EQ(p.captionOn, 13);
  ReadMainWindowPlacement(nullptr);
}

TEST_F(AutoTraceTest, ThePlaybackFlagIsClearedByTheJournalStart) {
  SetAutoTraceModeForTest(1);
  SetAutoTracePlayback(1);
  EXPECT_EQ(GetAutoTracePlayback(), 1);
  EXPECT_EQ(GetTraceMode(), 1);  // one state: the journal's trace mode
  ASSERT_EQ(StartJournal(false), 0);
  EXPECT_EQ(GetAutoTracePlayback(), 0);
}

int gResets = 0;
std::vector<int16_t> gShown;

TEST_F(AutoTraceTest, ARecordingIsPreparedOnlyInTheMode) {
  gResets = 0;
  gShown.clear();
  AutoTraceHooks h;
  h.resetUserDefaults = [] { ++gResets; };
  h.showDlogDefaults = [](int16_t w) {
    gShown.push_back(w);
    return int16_t(-5);
  };
  SetAutoTraceHooks(h);
  SetAutoTraceModeForTest(0);
  EXPECT_EQ(PrepareAutoTraceRecording(true), 0);
  EXPECT_EQ(gResets, 0);
  EXPECT_TRUE(gShown.empty());
  SetAutoTraceModeForTest(1);
  EXPECT_EQ(PrepareAutoTraceRecording(false), -5);
  EXPECT_EQ(gResets, 0);
  EXPECT_EQ(PrepareAutoTraceRecording(true), -5);
  EXPECT_EQ(gResets, 1);
  EXPECT_EQ(gShown, (std::vector<int16_t>{121, 121}));
  SetAutoTraceHooks(AutoTraceHooks{});
  EXPECT_EQ(PrepareAutoTraceRecording(true), 0);  // nothing to show yet
}

// ---- The tab order goes with its window --------------------------------------------------------

std::vector<int16_t> gEarlierTearDown;

class TabOrderCloseTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    apptest::AppTest::SetUp();
    saved_ = GetWindowTableHooks();
    ClearAppSteps();
    ClearWindowTable();
    gEarlierTearDown.clear();
  }
  void TearDown() override {
    SetWindowTableHooks(saved_);
    ClearAppSteps();
    for (int16_t w = 0; w < kWindowCount; ++w) DisposeTabOrder(w);
    ClearWindowTable();
    zmk_windows_exit();
    apptest::AppTest::TearDown();
  }
  void MakeWindow(int16_t number) {
    const Rect r{40, 40, 120, 160};
    gWindowTable[number].window = NewCWindow(nullptr, &r, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  }
  WindowTableHooks saved_;
};

TEST_F(TabOrderCloseTest, ClosingAWindowDisposesItsOrderAndStartUpClearsThemAll) {
  WindowTableHooks table = GetWindowTableHooks();
  table.beforeTearDown = [](int16_t w) { gEarlierTearDown.push_back(w); };
  SetWindowTableHooks(table);
  WireAutoTrace();
  WireAutoTrace();  // wired twice: the earlier step still runs once
  MakeWindow(140);
  MakeWindow(141);
  AppendTabOrderItem(140, 5);
  AppendTabOrderItem(140, 3);
  AppendTabOrderItem(141, 2);
  CloseWindowByNumber(140);
  EXPECT_EQ(gWindowTable[140].window, nullptr);
  EXPECT_EQ(GetTabOrderHandle(140), nullptr);
  EXPECT_EQ(GetTabOrder(141), (std::vector<int16_t>{2}));
  EXPECT_EQ(gEarlierTearDown, (std::vector<int16_t>{140}));
  // Start-up's step empties the table.
  Handle left = GetTabOrderHandle(141);
  EXPECT_TRUE(IsAppStepRegistered("ClearTabOrders"));
  EXPECT_TRUE(RunAppStep("ClearTabOrders", false));
  EXPECT_EQ(GetTabOrderHandle(141), nullptr);
  DisposeHandle(left);
}

// ---- "-shot" with the built program -------------------------------------------------------------

class ScreenShotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-shot");
    ASSERT_FALSE(where_.root.empty());
    std::ofstream(where_.root + "end.txt") << "// nothing to do: the end of the script ends the run\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(where_.root, ec);
  }
  programrun::ProgramRun Run(const std::vector<std::string>& args) {
    return programrun::RunProgram(KV_PROGRAM_BINARY, args, where_, {}, std::chrono::seconds(120));
  }
  // The outside reader's answer for a file: "<width> <height> <byte sum> <non-white pixels>".
  static std::string Oracle(const std::string& path) {
    return programrun::FirstLineOf("/usr/bin/python3 " KV_APP_TEST_DATA "/png_oracle.py '" + path + "'");
  }

  programrun::PrivateHome where_;
};

TEST_F(ScreenShotRun, TheEndOfARunWritesTheComposedScreen) {
  // Relative to the folder the program is started in, as a -png picture is.
  const programrun::ProgramRun run = Run({"-s", where_.root + "end.txt", "-shot", "pics/../screen.png"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string shot = where_.root + "screen.png";
  ASSERT_TRUE(fs::is_regular_file(shot)) << run.output;
  // Nothing but the picture is left where it was written (the temporary name is gone).
  for (const auto& e : fs::directory_iterator(where_.root)) {
    const std::string name = e.path().filename().string();
    if (name.find("screen") != std::string::npos) {
      EXPECT_EQ(name, "screen.png");
    }
  }

  DecodedPNG ours;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shot.c_str(), &ours, &error)) << error;
  // The headless screen is the main device, 1280 by 1024 pixels.
  EXPECT_EQ(ours.width, 1280);
  EXPECT_EQ(ours.height, 1024);
  uint64_t sum = 0, coloured = 0;
  for (size_t i = 0; i + 2 < ours.rgb.size(); i += 3) {
    sum += ours.rgb[i] + ours.rgb[i + 1] + ours.rgb[i + 2];
    if (ours.rgb[i] != 255 || ours.rgb[i + 1] != 255 || ours.rgb[i + 2] != 255) ++coloured;
  }
  EXPECT_GT(coloured, 0u);  // the desk and the menu bar strip are drawn
  EXPECT_EQ(Oracle(shot), "1280 1024 " + std::to_string(sum) + " " + std::to_string(coloured));
}

TEST_F(ScreenShotRun, AShotThatCannotBeWrittenFailsTheRun) {
  const programrun::ProgramRun run = Run({"-s", where_.root + "end.txt", "-shot", where_.root + "no/such/folder/s.png"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("-shot: the screen could not be written to " + where_.root + "no/such/folder/s.png"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(where_.root + "no"));
}

// ---- The trace settings dialog's resources, as the build compiled them --------------------------

TEST(AutoTraceResources, TheTraceSettingsDialogAndTheAlertTextAreInTheLanguageFile) {
  const std::string path = fs::path(KV_PROGRAM_BINARY).parent_path().parent_path().string() + "/Res/english.LOC";
  const int16_t file = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0) << path;
  const int16_t before = CurResFile();
  UseResFile(file);
  Handle dlog = Get1Resource(FourCC("DLOG"), 413);
  Handle ditl = Get1Resource(FourCC("DITL"), 413);
  Handle strs = Get1Resource(FourCC("STR#"), kAutoTraceStrList);
  ASSERT_NE(dlog, nullptr);
  ASSERT_NE(ditl, nullptr);
  ASSERT_NE(strs, nullptr);
  DlogRecord d;
  ASSERT_EQ(DecodeDlog(*dlog, size_t(GetHandleSize(dlog)), &d), noErr);
  EXPECT_EQ(d.itemsID, 413);
  EXPECT_FALSE(d.visible);  // shown once set up
  DitlRecord items;
  ASSERT_EQ(DecodeDitl(*ditl, size_t(GetHandleSize(ditl)), &items), noErr);
  ASSERT_EQ(items.items.size(), 4u);
  EXPECT_EQ(items.items[0].kind, editText);                  // 1: the pace
  EXPECT_EQ(items.items[1].kind, userItem + itemDisable);    // 2: its frame
  // The compiler writes no disabled flag for text items (a static text takes no clicks).
  EXPECT_EQ(items.items[2].kind, statText);                  // 3: the label
  EXPECT_EQ(items.items[3].kind, statText);                  // 4: the unit
  EXPECT_EQ(items.items[2].data, "Replay pace");
  EXPECT_EQ(items.items[3].data, "ticks");
  // The frame lies round the field.
  const RecRect& field = items.items[0].rect;
  const RecRect& frame = items.items[1].rect;
  EXPECT_LT(frame.left, field.left);
  EXPECT_LT(frame.top, field.top);
  EXPECT_GT(frame.right, field.right);
  EXPECT_GT(frame.bottom, field.bottom);
  UseResFile(before);
  char text[256];
  const int16_t lang = refnums.lumStrRefNum;
  refnums.lumStrRefNum = file;
  getlocalresstr(text, kAutoTraceStrList, kResolutionAlertItem);
  refnums.lumStrRefNum = lang;
  EXPECT_STREQ(text, kResolutionText);
  CloseResFile(file);
}

}  // namespace

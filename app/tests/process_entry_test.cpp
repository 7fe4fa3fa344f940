// The process entry: the settings reset, the document argument, document requests, folder and
// settings-tree deletion, window-message hooks and the hand-over file.
#include "app/process_entry.h"
#include "app/api_run_wiring.h"
#include "app/run_end.h"

#include "app_test_support.h"
#include "document/part_file.h"
#include "document/part_io.h"
#include "plugins/api/api_app_clearers.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "services/res_access.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace apptest {
namespace {

std::vector<std::string> gOpened;
int32_t OpenPartRecorder(const char* path) {
  gOpened.push_back(path ? path : "");
  return 0;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class ProcessEntryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gOpened.clear();
  }
  void RecordOpens() {
    PendingCallHooks hooks;
    hooks.openPart = OpenPartRecorder;
    SetPendingCallHooks(hooks);
  }
  // The user's settings as a run leaves them.
  void MakeUserSettings() {
    WriteFile(user_ + "UIState.dat", "state");
    WriteFile(user_ + "sysdef.rsc", "settings");
    WriteFile(user_ + "user_prefs.rsc", "prefs");
    WriteFile(user_ + "DisplayPreferences/view.dat", "v");
    WriteFile(user_ + "DisplayPreferences/sub/deeper.dat", "d");
    SettingsWriteInt("Software\\Marsk\\Korvanex_6_0", "PositionX", 10);
    SettingsWriteInt("Software\\Marsk\\Korvanex_6_0\\Windows", "Count", 3);
    SettingsWriteString("Software\\Marsk\\Other", "Name", "x");
    SettingsWriteString("Software\\Marsk", "Kept", "value of the key itself");
    SettingsWriteString("Software\\Elsewhere", "Name", "y");
  }
};

TEST_F(ProcessEntryTest, ResetADeletesTheSettingsAndSaysSo) {
  MakeUserSettings();
  EXPECT_EQ(RunProcess({"-reset", "a"}), kExitOk);

  EXPECT_FALSE(fs::exists(user_ + "UIState.dat"));
  EXPECT_FALSE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_FALSE(fs::exists(user_ + "DisplayPreferences"));
  EXPECT_TRUE(fs::exists(user_ + "user_prefs.rsc"));
  EXPECT_TRUE(SettingsListSubkeys("Software\\Marsk").empty());
  EXPECT_EQ(SettingsReadString("Software\\Marsk", "Kept"), "value of the key itself");
  EXPECT_EQ(SettingsReadString("Software\\Elsewhere", "Name"), "y");

  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text,
            "Settings for Version 6.0 have been reset to their manufacturer defaults.");
  EXPECT_EQ(OSKMessageBoxLog()[0].caption, "Status");
  // The program did not start: no working folder was made.
  EXPECT_FALSE(fs::exists(root_ + "run/korvanex/_Temp"));
}

TEST_F(ProcessEntryTest, ResetWithAnotherLetterEndsWithoutDeleting) {
  MakeUserSettings();
  EXPECT_EQ(RunProcess({"-reset", "B"}), kExitOk);
  EXPECT_TRUE(fs::exists(user_ + "UIState.dat"));
  EXPECT_TRUE(fs::exists(user_ + "sysdef.rsc"));
  EXPECT_TRUE(fs::exists(user_ + "DisplayPreferences/sub/deeper.dat"));
  EXPECT_EQ(SettingsListSubkeys("Software\\Marsk").size(), 2u);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_FALSE(fs::exists(root_ + "run/korvanex/_Temp"));
}

TEST_F(ProcessEntryTest, ResetWithoutArgumentStartsTheProgram) {
  MakeInstallation();
  MakeUserSettings();
  // "-h" is an option, not the argument of "-reset": a hidden run starts and ends.
  EXPECT_EQ(RunProcess({"-reset", "-h", "-p", "no_such_plugin"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kHiddenRun);
  EXPECT_TRUE(fs::exists(user_ + "UIState.dat"));
  EXPECT_EQ(SettingsListSubkeys("Software\\Marsk").size(), 2u);
  EXPECT_FALSE(AnyAlertContains("reset"));
}

TEST_F(ProcessEntryTest, DocumentArgumentIsStoredUntilStartUpEnds) {
  struct Case {
    const char* line;
    const char* stored;  // null: nothing stored
  };
  const Case cases[] = {
      {"\"/my parts/bracket.ekvx\"", "/my parts/bracket.ekvx"},
      // Text after the closing quote: the quote and the rest stay.
      {"\"/my parts/bracket.ekvx\" -q", "/my parts/bracket.ekvx\" -q"},
      {"bracket.ekvx -h -p x", "bracket.ekvx"},
      {"  \tbracket.kvx", "bracket.kvx"},
      {"-h bracket.ekvx", nullptr},
      // One quote only: the first word, its quote removed.
      {"\"unclosed.ekvx", "unclosed.ekvx"},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetDocumentRequests();
    HandleDocumentArgument(c.line);
    if (c.stored) {
      EXPECT_EQ(GetPendingDocumentKind(), kDocRequestArgument);
      EXPECT_EQ(GetPendingDocumentPath(), c.stored);
    } else {
      EXPECT_EQ(GetPendingDocumentKind(), 0);
    }
  }
}

TEST_F(ProcessEntryTest, DeferredRequestOpensPartsByExtension) {
  RecordOpens();
  struct Case {
    const char* path;
    bool opened;
  };
  const Case cases[] = {
      {"/parts/bracket.ekvx", true},
      {"/parts/bracket.KVX", true},
      {"/parts/bracket.ekvx.bak", true},  // an unknown extension first, then the part's
      {"/parts/drawing.dxf", false},
      {"/parts.old/noextension", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResetDocumentRequests();
    gOpened.clear();
    EXPECT_TRUE(OpenDocumentArgument(kDocRequestArgument, c.path));
    EXPECT_TRUE(gOpened.empty());  // stored only
    ProcessDeferredDocumentRequest();
    EXPECT_EQ(gOpened.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(gOpened[0], c.path);
    }
    EXPECT_FALSE(IsDocumentRequestDeferred());
    EXPECT_FALSE(IsOpenInProgress());
  }
}

TEST_F(ProcessEntryTest, OnlyTheLastDeferredRequestIsOpenedAndPrintingIsRefused) {
  RecordOpens();
  EXPECT_FALSE(OpenDocument(kDocRequestPrint, "/parts/a.ekvx"));
  EXPECT_TRUE(OpenDocument(kDocRequestOpen, "/parts/a.ekvx"));
  EXPECT_TRUE(OpenDocumentArgument(kDocRequestOpen, "\"/parts/b.ekvx\""));
  ProcessDeferredDocumentRequest();
  EXPECT_EQ(gOpened, (std::vector<std::string>{"/parts/b.ekvx"}));
  // Ready: carried out at once; a path without an extension is refused.
  EXPECT_TRUE(OpenDocument(kDocRequestOpen, "/parts/c.ekvx"));
  EXPECT_FALSE(OpenDocument(kDocRequestOpen, "/parts/c"));
  EXPECT_EQ(gOpened.back(), "/parts/c.ekvx");
  // While an open runs, another request is dropped.
  SetOpenInProgress(true);
  EXPECT_TRUE(OpenDocument(kDocRequestOpen, "/parts/d.ekvx"));
  EXPECT_EQ(gOpened.size(), 2u);
}

TEST_F(ProcessEntryTest, OpeningAMissingPartAlertsWithItsName) {
  ProcessDeferredDocumentRequest();
  EXPECT_TRUE(OpenDocument(kDocRequestArgument, "/parts/bracket.ekvx"));
  EXPECT_TRUE(AnyAlertContains("/parts/bracket.ekvx'"));
  EXPECT_EQ(rPart.open, 0);
  EXPECT_EQ(refnums.docRefNum, -1);
}

TEST_F(ProcessEntryTest, OpeningAPartFileOpensItsWorkingCopyAndClosingDropsIt) {
  const std::string res = root_ + "res.rsc";
  MakeResFile(res, {{FourCC("wkgp"), 1, {1, 2, 3}}});
  std::ifstream in(res, std::ios::binary);
  const std::vector<uint8_t> resPart((std::istreambuf_iterator<char>(in)), {});
  PartFileContent content;
  content.comment = u"from the shell";
  content.info = DefaultPartInfo(1);
  std::vector<uint8_t> file;
  ASSERT_TRUE(BuildPartFile(resPart.data(), resPart.size(), content, kPartVersion, file, nullptr));
  const std::string path = root_ + "parts/bracket.ekvx";
  fs::create_directories(root_ + "parts");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  ProcessDeferredDocumentRequest();
  EXPECT_TRUE(OpenDocument(kDocRequestArgument, path.c_str()));
  ASSERT_EQ(rPart.open, 1) << (AlertTexts().empty() ? "" : AlertTexts().back());
  ASSERT_GT(refnums.docRefNum, 0);
  EXPECT_NE(GetDocRes(FourCC("wkgp"), 1, true), nullptr);
  EXPECT_EQ(gPartComment, u"from the shell");
  // Opening it again closes the open part first.
  EXPECT_EQ(ShellOpenPart(path.c_str()), 0);
  EXPECT_EQ(rPart.open, 1);
  CloseOpenPart(true, false);
  EXPECT_EQ(rPart.open, 0);
  EXPECT_EQ(refnums.docRefNum, -1);
  EXPECT_EQ(ReadFileBytes(path), file);
}

TEST_F(ProcessEntryTest, DeleteFolderTreeSkipsHiddenFoldersAndNeverFollowsLinks) {
  const std::string outside = root_ + "outside/";
  WriteFile(outside + "keep.txt", "k");
  const std::string tree = root_ + "tree/";
  WriteFile(tree + "a.txt", "a");
  WriteFile(tree + ".hidden_file", "h");
  WriteFile(tree + "sub/b.txt", "b");
  fs::create_symlink(outside, tree + "link");
  EXPECT_TRUE(DeleteFolderTree(tree.c_str()));
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(outside + "keep.txt"));

  // A folder whose name begins with "." is not entered: the tree stays, the call says so.
  WriteFile(tree + "x.txt", "x");
  WriteFile(tree + ".git/config", "c");
  EXPECT_FALSE(DeleteFolderTree(tree.c_str()));
  EXPECT_FALSE(fs::exists(tree + "x.txt"));
  EXPECT_TRUE(fs::exists(tree + ".git/config"));
  EXPECT_FALSE(DeleteFolderTree((root_ + "missing").c_str()));
}

TEST_F(ProcessEntryTest, DeleteRegistryTreeOfAMissingKeyIsTrue) {
  EXPECT_TRUE(DeleteRegistryTree(kHKeyCurrentUser, "Software\\Nothing"));
  SettingsWriteInt("Software\\Marsk\\A\\B", "v", 1);
  SettingsWriteInt("Software\\Marsk\\C", "v", 2);
  EXPECT_TRUE(DeleteRegistryTree(kHKeyCurrentUser, "Software\\Marsk"));
  EXPECT_TRUE(SettingsKeyExists("Software\\Marsk"));
  EXPECT_TRUE(SettingsListSubkeys("Software\\Marsk").empty());
}

// ---- Window-message hooks ----

std::vector<std::string> gHookCalls;
int32_t PreStop(void*, uint32_t, uintptr_t, intptr_t) {
  gHookCalls.push_back("pre-stop");
  return -1;
}
int32_t Pre(void*, uint32_t, uintptr_t, intptr_t) {
  gHookCalls.push_back("pre");
  return 0;
}
int32_t Post(void*, uint32_t, uintptr_t, intptr_t) {
  gHookCalls.push_back("post");
  return 0;
}
int32_t Default(void*, uint32_t, uintptr_t, intptr_t) {
  gHookCalls.push_back("default");
  return 0;
}

TEST_F(ProcessEntryTest, HookRowsKeepOneEntryAndRemoveByProcedure) {
  EXPECT_EQ(AddWinEventHook(1, 5, Pre), 0);
  AddWinEventHook(1, 5, Pre);
  AddWinEventHook(1, 6, Pre);
  AddWinEventHook(1, 7, Post);
  EXPECT_EQ(RemoveWinEventHook(1, 9, Pre), 0);
  EXPECT_EQ(RemoveWinEventHook(1, 0, Pre), 2);  // every message of the row
  EXPECT_EQ(RemoveWinEventHook(1, 7, Post), 1);
  EXPECT_EQ(RemoveWinEventHook(1, 7, Post), 0);
  // Plug-in kinds: 1 and 2 are their rows, anything else row 0.
  WireApiAppClearers();
  qv_SetWinEventCallBack(7, 0, Default);
  EXPECT_EQ(RemoveWinEventHook(0, 0, Default), 1);
}

// The plug-in's clearer: message 0 takes the procedure from every message of the row it names
// and answers how many went; the other rows keep theirs. It reaches the rows once the shell is
// wired; before that it removes nothing.
TEST_F(ProcessEntryTest, ClearingAPlugInHookWithMessageZeroCountsWhatWent) {
  for (uint32_t m : {11u, 12u, 13u}) ASSERT_EQ(qv_SetWinEventCallBack(2, m, Post), 0);
  ASSERT_EQ(qv_SetWinEventCallBack(1, 11, Post), 0);
  ASSERT_EQ(qv_SetWinEventCallBack(2, 12, Pre), 0);
  SetWinEventHookRemover(nullptr);
  EXPECT_EQ(qv_ClearWinEventCallBack(2, 0, Post), 0);
  WireApiAppClearers();
  EXPECT_EQ(qv_ClearWinEventCallBack(2, 0, Post), 3);
  EXPECT_EQ(qv_ClearWinEventCallBack(2, 0, Post), 0);
  EXPECT_EQ(qv_ClearWinEventCallBack(2, 12, Pre), 1);
  EXPECT_EQ(qv_ClearWinEventCallBack(1, 11, Post), 1);
}

TEST_F(ProcessEntryTest, MainWindowProcRunsTheRowsInOrder) {
  gHookCalls.clear();
  AddWinEventHook(1, 0, Pre);
  AddWinEventHook(0, 0, Default);
  AddWinEventHook(2, kMsgGetReadyStatus, Post);
  // Start-up has not ended: not ready; the default row is not asked for a handled message.
  EXPECT_EQ(MainWindowProc(kMsgGetReadyStatus, 0, 0), 0);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"pre", "post"}));
  ProcessDeferredDocumentRequest();
  EXPECT_EQ(MainWindowProc(kMsgGetReadyStatus, 0, 0), 1);

  gHookCalls.clear();
  MainWindowProc(0x7777, 0, 0);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"pre", "default"}));

  // A pre-hook returning -1 ends the handling: result 0, nothing after it runs.
  gHookCalls.clear();
  AddWinEventHook(1, kMsgGetReadyStatus, PreStop);
  EXPECT_EQ(MainWindowProc(kMsgGetReadyStatus, 0, 0), 0);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"pre", "pre-stop"}));
}

// No box can be answered when the window closes: the close asks for the end that asks nothing
// (app/run_end.h), never for the Quit that asks about unsaved changes.
TEST_F(ProcessEntryTest, CloseAsksForTheProgramsEndInsteadOfDestroying) {
  MainWindowProc(kWmClose, 0, 0);
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(e.what, kHighLevelEvent);
  EXPECT_EQ(e.message, kEndOnWindowCloseRequest);
}

TEST_F(ProcessEntryTest, HandoverFileOpensItsPartAndGoes) {
  RecordOpens();
  EXPECT_FALSE(OpenPartFromHandoverFile(nullptr));
  WriteFile(program_ + "app.tmp", "\"/parts/handed over.ekvx\"\nsecond line\n");
  MainWindowProc(kMsgPartHandover, 0, 0);
  EXPECT_EQ(gOpened, (std::vector<std::string>{"/parts/handed over.ekvx"}));
  EXPECT_FALSE(fs::exists(program_ + "app.tmp"));
  // Without the file nothing is opened.
  MainWindowProc(kMsgPartHandover, 0, 0);
  EXPECT_EQ(gOpened.size(), 1u);
}

TEST_F(ProcessEntryTest, SimulatorMessagesNeedTheTransferMode) {
  static int closes = 0;
  closes = 0;
  PendingCallHooks hooks;
  hooks.closePart = [](bool noQuestion, bool save) {
    EXPECT_TRUE(noQuestion);
    EXPECT_FALSE(save);
    ++closes;
  };
  SetPendingCallHooks(hooks);
  MainWindowProc(kMsgSimulatorClose, 0, 0);
  EXPECT_EQ(closes, 0);
  qvi_SetFrankenDev(1);
  MainWindowProc(kMsgSimulatorClose, 0, 0);
  EXPECT_EQ(closes, 1);
  MainWindowProc(kMsgSimulatorQuit, 0, 0);
  EXPECT_EQ(closes, 2);
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(e.message, kDeskQuitRequest);
}

// Start-up and the toolbox set-up read the colour depth by one test: the main device's pixel map.
TEST_F(ProcessEntryTest, DisplayDepthFollowsTheMainDevicePixelMap) {
  PixMapHandle pm = (*GetMainDevice())->gdPMap;
  const int16_t saved = (*pm)->pixelSize;
  (*pm)->pixelSize = 4;
  EXPECT_FALSE(CheckDisplayDepth());
  (*pm)->pixelSize = 8;
  EXPECT_TRUE(CheckDisplayDepth());
  (*pm)->pixelSize = saved;
}

}  // namespace
}  // namespace apptest

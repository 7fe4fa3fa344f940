#pragma once
// A private installation and home for tests of the start-up and shutdown: program folder,
// resource folder, user folder and working folders under one temporary folder, the run's global
// state reset before and after each test, and a record of the steps the run reached.
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "document/processes/process_files.h"
#include "plugins/ipc/secondary_client.h"
#include "app/tests/res_file_fixture.h"
#include "app/tests/saved_env.h"
#include "app/actions_palette.h"
#include "app/document_requests.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/idle.h"
#include "app/instance_socket.h"
#include "app/journal.h"
#include "app/menu_tables.h"
#include "app/globals.h"
#include "app/memory_setup.h"
#include "app/pending_calls.h"
#include "services/transfer_device.h"
#include "app/process_entry.h"
#include "app/process_exit.h"
#include "app/start_files.h"
#include "app/startup.h"
#include "app/startup_hooks.h"
#include "app/window_table.h"
#include "document/part_io.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "services/text_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

namespace fs = std::filesystem;

using kvtest::MakeResFile;
using kvtest::Res;
using kvtest::StrList;
using kvtest::TableBytes;


// The bytes of a resource in a file on disk, empty when it is not there.
inline std::vector<uint8_t> ReadResource(const std::string& path, ResType type, int16_t id) {
  std::vector<uint8_t> out;
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref <= 0) return out;
  Handle h = Get1Resource(type, id);
  if (h && *h) out.assign(*h, *h + GetHandleSize(h));
  CloseResFile(ref);
  if (saved > 0) UseResFile(saved);
  return out;
}

inline std::vector<std::string> AlertTexts() {
  std::vector<std::string> texts;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
  return texts;
}

inline bool AnyAlertContains(const std::string& part) {
  for (const std::string& t : AlertTexts()) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

// The steps reached, in order (registered or not).
inline std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}
inline void RecordStep(const std::string& name, bool) { Steps().push_back(name); }

inline ptrdiff_t StepIndex(const std::string& name) {
  auto it = std::find(Steps().begin(), Steps().end(), name);
  return it == Steps().end() ? -1 : it - Steps().begin();
}

// Resets everything a run leaves behind in the process.
// Ends the main loop of an in-process run at its first idle pass: a run of the whole program
// posts its events first, and they are all dispatched before the loop goes idle.
inline void QuitOnFirstIdle(int32_t) { SetQuitFlag(true); }

inline void ResetRunState() {
  if (rPart.open) ClosePartFile(rPart);
  UnloadFileDialogModule();
  ResetPartDocumentState();
  CloseInstanceSocket();
  zmk_close_all_resfiles();
  refnums = RefNums{};
  gTextFileRefs = TextFileRefs{};
    refnums.lumStrRefNum = refnums.wizardRefNum = refnums.promptRefNum = -1;
  ResetStartFilesState();
  ResetRunModes();
  ResetDocumentRequests();
  ResetTransferDeviceState();
  ResetExitCode();
  ClearAppSteps();
  ClearWinEventHooks();
  SetAppStepObserver(nullptr);
  SetPendingCallHooks(PendingCallHooks{});
  SetEventPendingHooks(EventPendingHooks{});
  ClearWindowClickRegistries();
  ClearActionsWindowOpeners();
  SetWindowClickHooks(WindowClickHooks{});
  ForgetLastClick();
  ResetEventLoopState();
  ResetIdleState();
  ResetJournal();
  ResetRecentFiles();
  ClearCallbackLists();
  ResetPluginRegistries();
  AddIdleCallback(QuitOnFirstIdle);
  FlushEvents(everyEvent, 0);
  SetMemoryReleaseHooks(MemoryReleaseHooks{});
  SetGZSavePart(true);
  SetGZStopOnExhaustion(true);
  ResetGrowZoneBusy();
  // Windows clear their pointer in the window storage when they go: before the storage goes.
  InitWindows();
  ClearWindowTable();
  DisposeGlobals();
  QDShutdown();
  ExitMemory();
  SetApplLimit(0);
  SetStartupQuiet(false);
  qvi_SetSilent(0);
  SetScriptRunning(false);
  for (int32_t kind = 0; kind < kZMKXEventHookKinds; ++kind) ZMKXSetEventHook(kind, nullptr, nullptr);
  OSKClearMessageBoxLog();
  Steps().clear();
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-startup-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    root_ = std::string(made) + "/";
    program_ = root_ + "share/korvanex/";
    res_ = root_ + "share/Res/";
    user_ = root_ + "config/korvanex/";
    fs::create_directories(program_);
    fs::create_directories(res_);
    fs::create_directories(root_ + "run");
    SaveEnv("HOME", root_ + "home");
    SaveEnv("XDG_CONFIG_HOME", root_ + "config");
    SaveEnv("XDG_RUNTIME_DIR", root_ + "run");
    // The desktop registration of a run writes here, never into the desktop the tests run on.
    SaveEnv("XDG_DATA_HOME", root_ + "home/.local/share");
    // A run in the test process never opens an X window of the desktop the tests run on.
    SaveEnv("DISPLAY", "");
    ResetRunState();
    SetProgramFolder(program_.c_str());
    OSKSetCurrentDirectory(program_.c_str());
    OSKSetCommandLine("");
  }

  void TearDown() override {
    ResetRunState();
    // A run's options ("-h" among them) are not the next test's.
    OSKSetCommandLine("");
    // A start-up run here made the secondary instance the reader of process files: the tests
    // after it read them in this process again, and no secondary of this run stays behind.
    SetProcessFileServer(nullptr);
    ResetSecondaryClient();
    SetProgramFolder(nullptr);
    OSKSetCurrentDirectory("/");
    savedEnv_.RestoreAll();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void SaveEnv(const std::string& name, const std::string& value) { savedEnv_.Set(name, value); }

  // The built installation copied into the run's folders: the program folder and its Res.
  void CopyBuiltInstallation() {
    const fs::path share = fs::path(KV_PROGRAM_BINARY).parent_path().parent_path();
    fs::copy(share / "korvanex", program_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(share / "Res", res_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The least installation a start-up runs on: the program's own file naming the program
  // files, and a language file of the current version.
  void MakeInstallation() {
    MakeResFile(program_ + kProgramResourceFileName,
                {{FourCC("STR#"), 128,
                  StrList({"prompt.rsc", "spprompt.rsc", "tooltip.rsc", "defaults.rsc"})}});
    std::vector<std::string> messages;
    for (int i = 1; i <= 90; ++i) messages.push_back("message " + std::to_string(i));
    MakeResFile(res_ + "english.LOC",
                {{FourCC("jver"), 0, {'2'}}, {FourCC("STR#"), 911, StrList(messages)}});
    // The shipped machines, as the build installs them in the program folder's "mtk".
    std::filesystem::create_directories(program_ + "mtk");
    for (const auto& f : std::filesystem::directory_iterator(std::string(KV_PROGRAM_DIR) + "/mtk"))
      std::filesystem::copy_file(f.path(), program_ + "mtk/" + f.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // Runs the whole process as the program does, with these arguments after the program name.
  int RunProcess(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"korvanex"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return KorvanexMain(int(argv.size()), argv.data());
  }

  std::string root_, program_, res_, user_;
  kvtest::SavedEnv savedEnv_;
};

}  // namespace apptest

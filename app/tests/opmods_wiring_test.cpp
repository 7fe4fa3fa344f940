// The modifier manager as the program wires it: switching the CAM palette off tells the modifier
// module (found in the plug-in folder) to close with (0, 0), and the operation tiles ask the
// manager for their marker.
#include "app/actions_palette.h"
#include "app/opmods_wiring.h"
#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tile_faces.h"
#include "document/op_kinds.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "platform/os.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_table.h"
#include "plugins/opmods/tpt_manager.h"
#include "services/folders.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a started plug-in host with the modifier module loaded and an empty manager, in
// a temporary program folder of its own. The hooks are process-wide, so whatever SetUp replaces,
// TearDown has to put back or clear.
class OpModsWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    OpenDialog(kActionsWindow, kActionsItems, Rect{40, 0, 200, 30});
    // Items count from 1 and lie side by side, 10 wide: item 4 spans x from 40 to 50.
    for (int16_t i = 1; i <= kActionsItems; ++i) {
      kvtest::SetTestItemRect(kActionsWindow, i, Rect{int16_t(10 * i), 0, int16_t(10 * i + 10), 30});
      TKInitPictureCOCO(true, false, kActionsWindow, i, 0, false);
    }
    SetActionsPaletteHooks(ActionsPaletteHooks{});
    WindowTableHooks t;
    // These hooks answer from the toolkit's own item values, so a test can set a value, toggle the
    // item and read the result back: 1 becomes 0, and 0 becomes 1.
    t.itemRect = [](int16_t w, int16_t item, Rect* r) {
      *r = TKGetItemRecRect(w, item);
      return true;
    };
    t.itemOn = [](int16_t w, int16_t item) { return TKGetItemValue(w, item) != 0; };
    t.toggleItem = [](int16_t w, int16_t item, bool) { TKSetItemValue(w, item, TKGetItemValue(w, item) ? 0 : 1, true); };
    SetWindowTableHooks(t);
    // The process id keeps test processes that run at the same time apart; a folder left under the
    // same id is cleared first.
    root_ = fs::temp_directory_path() / ("kv_opmods_wiring_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "prog" / "Plugins");
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "TpxManager.so", root_ / "prog" / "Plugins" / "TpxManager.so");
    fs::create_directories(root_ / "config");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. The flag tells an
    // unset variable from an empty one, so TearDown can restore either.
    savedConfig_ = config ? config : "";
    hadConfig_ = config != nullptr;
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    record_ = root_ / "record.txt";
    // Set before the host starts, so the variable is in place before any of the module's code
    // runs.
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    SetProgramFolder(((root_ / "prog").string() + "/").c_str());
    ResetPlugInTable();
    InitPlugInHost();
    ResetTptManager();
    // Taken before WireOpModifiers replaces them; taken later, TearDown would restore the wired
    // hooks and leak them into other tests.
    kinds_ = GetOpKindHooks();
    queue_ = GetProcGroupQueueHooks();
    faces_ = GetTileFaceHooks();
    WireOpModifiers();
    ASSERT_GE(LookupPlugInEntry(kOpModModuleFile, nullptr, nullptr), 0) << "the module is loaded";
  }
  // The hooks go back before the plug-ins are unloaded, so none of them can lead into a module
  // that is gone.
  void TearDown() override {
    SetOpKindHooks(kinds_);
    SetProcGroupQueueHooks(queue_);
    SetTileFaceHooks(faces_);
    SetCurrentProcessListener(nullptr);
    SetTptManagerHooks(TptManagerHooks{});
    SetActionsPaletteHooks(ActionsPaletteHooks{});
    SetWindowTableHooks(WindowTableHooks{});
    UnloadAllPlugIns();
    ResetPlugInTable();
    ResetTptManager();
    SetProgramFolder(nullptr);
    unsetenv("KV_PLUGIN_RECORD");
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(root_, ec);
    ShellWindowTest::TearDown();
  }
  // Reads the file afresh on each call; a file that does not exist gives an empty string.
  std::string Record() const {
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_, record_;
  std::string savedConfig_;
  bool hadConfig_ = false;
  OpKindHooks kinds_;
  ProcGroupQueueHooks queue_;
  TileFaceHooks faces_;
};

TEST_F(OpModsWiring, SwitchingTheCAMPaletteOffClosesTheModifierModule) {
  // The toggle flips the stored value, so the item must start at 1 for the click to switch the
  // palette off.
  TKSetItemValue(kActionsWindow, 4, 1, true);
  ToggleActionsItem(4);
  EXPECT_EQ(TKGetItemValue(kActionsWindow, 4), 0);
  // Comparing the whole record also checks the order and that no further message was sent.
  EXPECT_EQ(Record(), "tpx hello 1 callback 1\ntpx open 0 0\n");
}

TEST_F(OpModsWiring, TheProgramsHooksReachTheManager) {
  ASSERT_TRUE(GetOpKindHooks().hasOpModifiers);
  EXPECT_TRUE(GetOpKindHooks().hasOpModifiers()) << "the module is installed";
  ASSERT_TRUE(GetTileFaceHooks().opHasModifier);
  EXPECT_FALSE(GetTileFaceHooks().opHasModifier(1)) << "no part, no stream";
  ASSERT_TRUE(GetProcGroupQueueHooks().modifierCallbacksEnabled);
  EXPECT_FALSE(GetProcGroupQueueHooks().modifierCallbacksEnabled()) << "no type registered";
  // The same hook answers differently after the registration, so it asks the manager at each call.
  qv_TPTAdd("T", nullptr, nullptr);
  EXPECT_TRUE(GetProcGroupQueueHooks().modifierCallbacksEnabled());
}

TEST_F(OpModsWiring, WiredTwiceTheModuleIsToldOnceAndTheTypesGoAtExit) {
  // A second start-up in the same process wires the hooks again over their own values.
  WireOpModifiers();
  TKSetItemValue(kActionsWindow, 4, 1, true);
  ToggleActionsItem(4);
  // Told once: the hook did not keep itself as the one it passes the message on to.
  const std::string record = Record();
  const size_t open = record.find("tpx open 0 0\n");
  ASSERT_NE(open, std::string::npos) << record;
  // Searching from one past the first match cannot find that match again, and the shorter text
  // catches a second open with any arguments.
  EXPECT_EQ(record.find("tpx open", open + 1), std::string::npos) << record;
  qv_TPTAdd("T", nullptr, nullptr);
  ASSERT_EQ(GetTptManager().Types().size(), 1u);
  EXPECT_TRUE(RunAppStep("ReleaseOpModifierTypes", false));
  EXPECT_TRUE(GetTptManager().Types().empty());
}

}  // namespace

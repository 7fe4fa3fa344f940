// The shell's and the lathe dialogs' seams filled with the dialog module bridges: a lathe
// dialog's module call reaches the bridge of its module (made on the open, down without the
// module file) and answers as the bridge does, instead of asking the lathe seam again.
#include "app/dlog_module_wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/op_tile_commands.h"
#include "app/redo_all.h"
#include "app/startup_hooks.h"
#include "app/window_clicks.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "document/op_path_transforms.h"
#include "document/op_reorder.h"
#include "plugins/api/api_op_functions.h"
#include "document/opcreate/profiler_queries.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/dlogmodules/dlog_modules.h"

// The utility tools' seams (tools/utility/utool.h, whose window count the window table's
// header names otherwise).
class UTool;
struct TPt3d;
void SetUToolWindowOpenQuery(bool (*query)());
void SetUToolPositionSource(bool (*source)(const UTool& tool, TPt3d* out));

namespace {

// Every seam WireDlogModules fills, kept and put back so that the other tests of the program
// see them as they were.
struct KeptSeams {
  LatheDialogHooks lathe = GetLatheDialogHooks();
  OpTileCommandHooks tiles = GetOpTileCommandHooks();
  WindowHelperHooks helpers = GetWindowHelperHooks();
  OpCommandShellHooks shell = GetOpCommandShellHooks();
  OpReorderHooks reorder = GetOpReorderHooks();
  OpPathTransformHooks transforms = GetOpPathTransformHooks();
  WindowTableHooks table = GetWindowTableHooks();
  WindowClickHooks clicks = GetWindowClickHooks();
  DlogCallbackHooks callbacks = GetDlogCallbackHooks();
  ProfilerQueryHooks profiler = GetProfilerQueryHooks();
  ~KeptSeams() {
    SetLatheDialogHooks(lathe);
    SetOpTileCommandHooks(tiles);
    SetWindowHelperHooks(helpers);
    SetOpCommandShellHooks(shell);
    SetOpReorderHooks(reorder);
    SetOpPathTransformHooks(transforms);
    SetWindowTableHooks(table);
    SetWindowClickHooks(clicks);
    SetDlogCallbackHooks(callbacks);
    SetUtilMarkerDialogOpenQuery(nullptr);
    SetDlogModuleCollapsedQuery(nullptr);
    SetProfilerQueryHooks(profiler);
    // Nothing else of the tests fills the utility tools' seams (the dialog's hooks act only
    // while the markers module is up, which it never is here).
    SetUToolWindowOpenQuery(nullptr);
    SetUToolPositionSource(nullptr);
  }
};

TEST(DlogModuleWiring, ALatheDialogsModuleCallReachesTheBridge) {
  char dir[] = "/tmp/dlog_wiring_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const KeptSeams kept;
  ClearAppSteps();
  DestroyAllDlogModules();
  SetDlogModuleFolder(dir);  // an empty program folder: no module file
  WireDlogModules();
  // The open makes the contour module's bridge, which stays down without its file.
  EXPECT_FALSE(CallDlogModule(kTurnContourModule, 0, int16_t(3), 0));
  CMFCMachDlog* bridge = nullptr;
  ASSERT_TRUE(GetDlogModule(kTurnContourModule, &bridge));
  ASSERT_NE(bridge, nullptr) << "the lathe call reached the bridges";
  EXPECT_FALSE(bridge->loaded());
  EXPECT_FALSE(CallDlogModule(kTurnContourModule, 5, int16_t(0), 0));
  // The destroy answers true and empties the slot.
  EXPECT_TRUE(CallDlogModule(kTurnContourModule, 6, int16_t(0), 0));
  ASSERT_TRUE(GetDlogModule(kTurnContourModule, &bridge));
  EXPECT_EQ(bridge, nullptr);
  DestroyAllDlogModules();
  SetDlogModuleFolder("");
  ClearAppSteps();
  std::filesystem::remove_all(dir);
}

}  // namespace

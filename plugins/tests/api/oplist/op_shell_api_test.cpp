// The operation-list calls that end in the shell or the machine: the smart clearance flag, the
// current work piece's number range, an operation's utility tools made again with the palette
// refreshes after it, and the process dialog's refresh from the selection.
#include "plugins/api/oplist/op_lists_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/palette_refresh.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "plugins/api/api_op_create.h"
#include "tools/utility/utool.h"

namespace {

std::vector<std::string> gCalls;

class OpShellApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    gCalls.clear();
    savedShell_ = GetOpListShellHooks();
    savedCreate_ = GetApiOpCreateHooks();
    savedPalette_ = GetPaletteRefreshHooks();
    savedSmart_ = the_machine_def.smart_interop;
    OpListShellHooks shell;
    shell.redrawActionsItem = [](int16_t item) { gCalls.push_back("item " + std::to_string(item)); };
    shell.updateProcessesFromSelection = [] { gCalls.push_back("processes"); };
    SetOpListShellHooks(shell);
    ApiOpCreateHooks create;
    create.updateDeleteButton = [] { gCalls.push_back("delete button"); };
    SetApiOpCreateHooks(create);
    PaletteRefreshHooks palette;
    palette.updateRedoButton = [] { gCalls.push_back("redo button"); };
    SetPaletteRefreshHooks(palette);
  }
  void TearDown() override {
    DeleteAllUTools();
    the_machine_def.smart_interop = savedSmart_;
    SetOpListShellHooks(savedShell_);
    SetApiOpCreateHooks(savedCreate_);
    SetPaletteRefreshHooks(savedPalette_);
    rPart.open = 0;
    OpsTest::TearDown();
  }
  OpListShellHooks savedShell_;
  ApiOpCreateHooks savedCreate_;
  PaletteRefreshHooks savedPalette_;
  decltype(the_machine_def.smart_interop) savedSmart_{};
};

TEST_F(OpShellApi, SmartClearanceIsTheMachinesFlag) {
  the_machine_def.smart_interop = 0;
  EXPECT_EQ(qv_SmartInteropClearance(), 0);
  the_machine_def.smart_interop = 1;
  EXPECT_EQ(qv_SmartInteropClearance(), 1);
  the_machine_def.smart_interop = 5;
  EXPECT_EQ(qv_SmartInteropClearance(), 1) << "any set value";
}

// Numbers outside 1 to the machine's work-piece count are refused and leave the current CS.
TEST_F(OpShellApi, TheWorkPieceMustBeOneOfTheMachines) {
  MachineDefHooks hooks;
  hooks.wpCount = [] { return int32_t(2); };
  SetMachineDefHooks(hooks);
  const int32_t cs = GetCurOpCS();
  for (const int32_t bad : {0, -1, 3, 70000}) {
    EXPECT_EQ(qv_SetCurrentOpWP(bad), -1) << bad;
    EXPECT_EQ(GetCurOpCS(), cs) << bad;
  }
}

// An operation's tool set is deleted before it is made again from its path: an operation without
// a stored path is left with none. The regenerate item and the delete button follow, in order.
TEST_F(OpShellApi, AnOperationsUtilityToolsAreMadeAgainFromItsPath) {
  MakeOp(3, Info(0, 1), 1);
  ASSERT_GE(AddOpUTool(3, kUSpindleSpeed, 0, 0, 0.0, 1200.0, 0, nullptr), 0);
  ASSERT_TRUE(HasOpUTools(3));
  ASSERT_EQ(qv_TaskManagerUpdateOp(3), 0);
  EXPECT_FALSE(HasOpUTools(3)) << "the old set is not kept";
  EXPECT_EQ(gCalls, (std::vector<std::string>{"redo button", "item 7", "delete button"}));

  MakeOp(5, Info(0, 1), 1);
  ASSERT_GE(AddOpUTool(5, kUSpindleSpeed, 0, 0, 0.0, 900.0, 0, nullptr), 0);
  for (const int32_t bad : {4, 0, -3, 16001, 70000}) {
    gCalls.clear();
    EXPECT_EQ(qv_TaskManagerUpdateOp(bad), -1) << bad;
    EXPECT_TRUE(gCalls.empty()) << bad;
  }
  EXPECT_TRUE(HasOpUTools(5)) << "another operation's set is not touched";
}

TEST_F(OpShellApi, TheProcessDialogFollowsTheSelectionThroughTheShell) {
  EXPECT_EQ(qv_UpdateProcessesFromSelection(), 0);
  EXPECT_EQ(gCalls, std::vector<std::string>{"processes"});
  SetOpListShellHooks(OpListShellHooks{});
  EXPECT_EQ(qv_UpdateProcessesFromSelection(), 0) << "without a shell nothing is refreshed";
}

}  // namespace

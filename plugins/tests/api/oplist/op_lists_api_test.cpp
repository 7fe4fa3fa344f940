// The operation and process lists through the exported functions, on a part of complete and
// incomplete operations, under both states of the only-complete switch.
#include "plugins/api/oplist/op_lists_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "document/undo_registry.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/custom/custom_data_api.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"

namespace {

// One part serves every test here: operations 1 to 4, 6 and 7 with number 5 left free, and
// processes 1, 2 and 4. Operation 2 and process 2 are the incomplete ones, so an expected list
// that holds or lacks 2 shows whether incomplete entries were counted.
class OpListsApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    // The switch and the tile selection are global state that outlives a test, so both are put
    // into a known state here and again in TearDown.
    SetApiOnlyCompleteOps(true);
    ResetOpTileModel();
    trOpInfo drill = BlankInfo(0, 0);
    drill.set(OpInfoDrillDialog::kPreDrillOn, uint8_t(1));
    MakeOp(1, drill, 1, 5);                   // a pre-drill of group 5
    MakeOp(2, drill, 1, 5, 1, 1);             // incomplete
    MakeOp(3, BlankInfo(0, 0), 1, 5);         // a drill without the pre-drill mark
    trOpInfo surface = BlankInfo(0, 4);
    surface.setCustomName("ZA-5RORI");
    // This custom name is what the 5-axis classification test relies on: operation 4 answers 1
    // there, while the unnamed drill 1 answers 0.
    MakeOp(4, surface, 1, 6);
    MakeOp(6, drill, 1, 6);                   // another group
    trOpInfo pocket = BlankInfo(0, 2);
    MakeOp(7, pocket, 1, 5);
    InitProcessList();
    for (int16_t n : {1, 2, 4}) {
      NewProcessSlot(n);
      SetProcessStatus(n, 2);
      SetProcessTool(n, n == 2 ? 0 : 1);  // process 2 has no tool: incomplete
    }
  }
  void TearDown() override {
    SetApiOnlyCompleteOps(true);
    ResetOpTileModel();
    rPart.open = 0;
    OpsTest::TearDown();
  }
  // Lists the operations the way a plug-in does, count first and then a buffer of that size. The
  // buffer gets one extra element preset to -9. With a count of 5 it has six elements, and the
  // sixth must still be -9 after the call, which catches a list longer than its count.
  static std::vector<int32_t> Ops() {
    int32_t count = -1;
    EXPECT_EQ(qv_GetNumOps(&count), 0);
    std::vector<int32_t> list(size_t(count) + 1, -9);
    EXPECT_EQ(qv_GetOpIndexList(list.data()), 0);
    EXPECT_EQ(list.back(), -9);  // nothing past the count
    list.pop_back();
    return list;
  }
  // The same count, fill and guard check as Ops(), for the selected operations.
  static std::vector<int32_t> SelOps() {
    int32_t count = -1;
    EXPECT_EQ(qv_GetNumSelOps(&count), 0);
    std::vector<int32_t> list(size_t(count) + 1, -9);
    EXPECT_EQ(qv_GetSelOpIndexList(list.data()), 0);
    EXPECT_EQ(list.back(), -9);
    list.pop_back();
    return list;
  }
};

TEST_F(OpListsApi, CountsAndListsFollowTheOnlyCompleteSwitch) {
  EXPECT_EQ(Ops(), (std::vector<int32_t>{1, 3, 4, 6, 7}));
  // The tile of 2 is marked directly because qv_SelectOp refuses an incomplete operation while the
  // switch is on. The mark stays stored but is filtered out on reading, so 2 appears in SelOps()
  // once the switch is off.
  SetOpTileSelected(2, true);
  SetOpTileSelected(6, true);
  EXPECT_EQ(SelOps(), (std::vector<int32_t>{6}));
  EXPECT_EQ(qv_SelectOp(2), -1);

  qv_HandleOnlyCompleteOps(0);
  EXPECT_EQ(Ops(), (std::vector<int32_t>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(SelOps(), (std::vector<int32_t>{2, 6}));

  EXPECT_EQ(qv_GetNumOps(nullptr), -1);
  EXPECT_EQ(qv_GetOpIndexList(nullptr), -1);
  EXPECT_EQ(qv_GetNumSelOps(nullptr), -1);
  EXPECT_EQ(qv_GetSelOpIndexList(nullptr), -1);
}

TEST_F(OpListsApi, SelectingKeepsTheOthersSelectedAndTheLowerLayersCountTheTiles) {
  WireOpListApi();
  ASSERT_EQ(qv_SelectOp(6), 0);
  ASSERT_EQ(qv_SelectOp(3), 0);
  // 6 was selected before 3, yet the list comes in number order. The current operation is the one
  // selected last.
  EXPECT_EQ(SelOps(), (std::vector<int32_t>{3, 6}));
  EXPECT_EQ(GetCurrentOp(), 3);
  int32_t count = 0;
  ASSERT_TRUE(GetProcGroupQueueHooks().selectedOpCount);
  EXPECT_EQ(GetProcGroupQueueHooks().selectedOpCount(&count), 0);
  EXPECT_EQ(count, 2);
  int32_t selected = -5;
  // The return value is 0 even for numbers without an operation; the answer is in the output: 1
  // selected, 0 not selected or no operation, -1 for 16001.
  EXPECT_EQ(qv_GetSelOpStatus(3, &selected), 0);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(qv_GetSelOpStatus(5, &selected), 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(qv_GetSelOpStatus(16001, &selected), 0);
  EXPECT_EQ(selected, -1);
  for (int32_t op : {0, 5, 16001}) EXPECT_EQ(qv_SelectOp(op), -1) << op;
}

TEST_F(OpListsApi, InsertionMarkClearsTheSelection) {
  SetOpTileSelected(3, true);
  ASSERT_EQ(qv_SelectOpInsertion(5, 1), 0);
  EXPECT_TRUE(SelOps().empty());
  EXPECT_EQ(GetOpListInsertionMark().mode, 1);
  EXPECT_EQ(GetOpListInsertionMark().position, 5);
  // Mode 0 takes the mark away but still stores the position passed with it.
  ASSERT_EQ(qv_SelectOpInsertion(5, 0), 0);
  EXPECT_EQ(GetOpListInsertionMark().mode, 0);
  EXPECT_EQ(GetOpListInsertionMark().position, 5);
  EXPECT_EQ(qv_SelectOpInsertion(0, 1), -1);
  EXPECT_EQ(qv_SelectOpInsertion(16001, 1), -1);
}

TEST_F(OpListsApi, StatusOfNumbers) {
  struct Case {
    int32_t op, status;
  };
  // The expected values are 2 complete, 1 incomplete and 3 for no operation. Numbers out of range
  // also read as 3 with return 0, whereas qv_SetOpStatus refuses them with -1.
  const Case cases[] = {{1, 2}, {2, 1}, {5, 3}, {0, 3}, {16001, 3}, {-4, 3}};
  for (const Case& c : cases) {
    int32_t status = -1;
    EXPECT_EQ(qv_GetOpStatus(c.op, &status), 0) << c.op;
    EXPECT_EQ(status, c.status) << c.op;
  }
  EXPECT_EQ(qv_SetOpStatus(2, 6), 0);  // the two low bits: 2
  int32_t status = 0;
  EXPECT_EQ(qv_GetOpStatus(2, &status), 0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(qv_SetOpStatus(0, 2), -1);
  EXPECT_EQ(qv_SetOpStatus(16001, 2), -1);
}

TEST_F(OpListsApi, ProcessesCountByStatusAndSelection) {
  int32_t count = -1;
  // The last argument says whether incomplete processes count: 0 leaves out process 2 and gives 2,
  // 1 includes it and gives 3.
  EXPECT_EQ(qv_GetNumProcesses(&count, 0), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(qv_GetNumProcesses(&count, 1), 0);
  EXPECT_EQ(count, 3);
  int32_t list[3] = {};
  EXPECT_EQ(qv_GetProcessIndexList(list, 1), 0);
  EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{1, 2, 4}));
  EXPECT_EQ(qv_GetNumSelProcesses(&count, 1), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(OpListsApi, ClassificationAsksForCompleteOperations) {
  EXPECT_EQ(qv_IsOp5Axis(4), 1);
  EXPECT_EQ(qv_IsOp5Axis(1), 0);
  // -1 means the question cannot be answered, here for the hidden incomplete operation 2 and the
  // free number 5; 0 is a real no.
  EXPECT_EQ(qv_IsOp5Axis(2), -1);
  EXPECT_EQ(qv_IsOp5Axis(5), -1);
  EXPECT_EQ(qv_IsOpAdv3D(4), 0);
  EXPECT_EQ(qv_IsOp5AxisDrill(4), 0);  // no drilling entry
  const char* fields[] = {"Version"};
  // One 4-byte field at offset 0, matching the 4 bytes stored on operation 4 below.
  const int32_t sizes[] = {4}, offsets[] = {0}, lengths[] = {4};
  CustomDataDescriptors::Clear("ZA-5RORI-DRILL");
  ASSERT_EQ(qv_SetCustomDataDesc("ZA-5RORI-DRILL", 1, fields, sizes, offsets, lengths), 0);
  ASSERT_EQ(qv_SetOpCustomDataEx(4, "ZA-5RORI-DRILL", 4, "\1\0\0\0"), 0);
  EXPECT_EQ(qv_IsOp5AxisDrill(4), 1);
  CustomDataDescriptors::Clear("ZA-5RORI-DRILL");
  // The operation's data was not removed, only the descriptor, so the drilling answer depends on
  // the descriptor being registered.
  EXPECT_EQ(qv_IsOp5AxisDrill(4), 0);
  EXPECT_EQ(qv_IsProc5Axis(3), -1);
  EXPECT_EQ(qv_IsProc5Axis(1), 0);
}

TEST_F(OpListsApi, PredrillVectorsAppendTheGroupsMarkedDrills) {
  QV_OpNumberVec* list = nullptr;
  ASSERT_EQ(qv_CreatePredrillOpVec(&list), 0);
  ASSERT_NE(list, nullptr);
  // Operation 7 only supplies the group, 5; it is a pocket and does not appear in the list itself.
  ASSERT_EQ(qv_PopulatePredrillOpVec(7, list), 0);
  // 2 is incomplete but an operation; 3 has no mark; 6 is of another group.
  EXPECT_EQ(qv_GetPredrillOpVecSize(list), 2);
  ASSERT_EQ(qv_PopulatePredrillOpVec(7, list), 0);
  ASSERT_EQ(qv_GetPredrillOpVecSize(list), 4);
  const int16_t expected[] = {1, 2, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    int16_t op = 0;
    EXPECT_EQ(qv_GetPredrillOp(i, list, &op), 0);
    EXPECT_EQ(op, expected[i]) << i;
  }
  int16_t op = 0;
  // Valid indexes run from 0 to size - 1, so with four entries both 4 and -1 are refused.
  EXPECT_EQ(qv_GetPredrillOp(4, list, &op), -2);
  EXPECT_EQ(qv_GetPredrillOp(-1, list, &op), -2);
  EXPECT_EQ(qv_PopulatePredrillOpVec(5, list), -3);  // no operation
  EXPECT_EQ(qv_PopulatePredrillOpVec(2, list), -3);  // not visible
  EXPECT_EQ(qv_PopulatePredrillOpVec(7, nullptr), -1);
  EXPECT_EQ(qv_GetPredrillOp(0, nullptr, &op), -1);
  EXPECT_EQ(qv_GetPredrillOpVecSize(nullptr), -1);
  // The refused calls above added nothing. The vector belongs to the caller, who must delete it.
  EXPECT_EQ(qv_GetPredrillOpVecSize(list), 4);
  EXPECT_EQ(qv_DeletePredrillOpVec(list), 0);
}

TEST_F(OpListsApi, EventRegistrationRefusesTheProgramsOwnNumbers) {
  struct Case {
    int32_t event, result;
  };
  // It captures nothing, so it converts to a plain function pointer, and registering, repeating
  // and clearing all name the same procedure.
  auto proc = [](int32_t, int64_t) -> int32_t { return 0; };
  const Case cases[] = {{2, -1}, {3, -1}, {4, -1}, {15, -1}, {20, -1}, {22, -1}, {23, -1},
                        {31, -1}, {41, -1}, {-1, -1}, {1, 0}, {21, 0}, {40, 0}};
  for (const Case& c : cases) EXPECT_EQ(qv_SetOpEventCallBack(c.event, proc), c.result) << c.event;
  EXPECT_EQ(qv_SetOpEventCallBack(1, proc), -1);  // the same procedure again
  // The accepted registrations are taken back so that they do not reach later tests.
  for (int32_t e : {1, 21, 40}) qv_ClearOpEventCallBack(e, proc);
  EXPECT_EQ(qv_SetCustomOpEventCallBack("KV_LISTS", 41, proc), -1);
  EXPECT_EQ(qv_SetCustomOpEventCallBack("KV_LISTS", -1, proc), -1);
}

TEST_F(OpListsApi, MultipleUndoTogglesAnswerOne) {
  // Switching on and switching off both answer 1, so the result does not tell the state.
  EXPECT_EQ(qv_ToggleMultiUndo(1), 1);
  EXPECT_EQ(qv_ToggleMultiUndo(0), 1);
}

TEST_F(OpListsApi, OutsideModulesAreNotOpen) {
  EXPECT_EQ(qv_IsUtilMarkerDlogOpen(), 0);
  EXPECT_EQ(qv_GetUtilMarkerDlogOp(), -1);
  EXPECT_EQ(qv_OpenUtilMarkerDlog(1), -2);
  // Preset to 5 so that the 0 checked below must have been written by the call.
  int32_t open = 5;
  EXPECT_EQ(qv_IsWizardOpen(0, &open), 0);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(qv_IsWizardOpen(2, &open), -1);
  // -2 is a known wizard that cannot be opened here; -1 is a number that names no wizard.
  EXPECT_EQ(qv_OpenWizard(1), -2);
  EXPECT_EQ(qv_OpenWizard(3), -1);
}

}  // namespace

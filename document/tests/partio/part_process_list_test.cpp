// The process list a part is worked with: a new or opened part has an empty list that takes
// processes, under a group id no operation of the part uses; the stored process groups its
// operations refer to come back whole after a save and a reopen and load into the list again,
// and a group no operation refers to is dropped; closing the part leaves no list behind.
#include "document/tests/partio/partio_fixture.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"

#include <cstring>

namespace parttest {
namespace {

class PartProcessList : public PartFlowTest {
 protected:
  // A complete process n of the list, with an item number and plain custom data of its own.
  static void MakeListProcess(int16_t n, int16_t item, int32_t kind, const std::string& custom) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, MillInfo(kind, uint8_t(n)));
    SetProcessItem(n, item);
    SetProcessCustomData(n, int32_t(custom.size()), custom.data());
  }

  // A complete operation made from item `item` of group `group`.
  static void MakeGroupOp(int16_t op, int16_t group, int16_t item, int32_t kind) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    SetOpInfo(op, MillInfo(kind, uint8_t(op)));
    SetOpTool(op, 1);
    SetOpProcessID(op, group);
    SetOpProcessItem(op, item);
  }

  static std::string Custom(int16_t n) {
    std::string out(size_t(GetProcessCustomDataSize(n)), '\0');
    GetProcessCustomData(n, out.data());
    return out;
  }

  // Whether the list takes a process: a slot, a status and a tool that read back.
  static bool ListTakesAProcess(int16_t n) {
    const int16_t counted = GetProcessItemCounter();
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    return GetProcessItemCounter() == counted + 1 && GetProcessStatus(n) == 2 && GetProcessTool(n) == 1;
  }
};

TEST_F(PartProcessList, ANewPartTakesProcessesAndClosingLeavesNoList) {
  ASSERT_TRUE(NewPart("fresh.ekvx"));
  EXPECT_EQ(GetCurrentGroupId(), 1);
  for (int16_t n = 1; n <= kMaxProcesses; ++n) ASSERT_EQ(GetProcessStatus(n), 0) << n;
  EXPECT_TRUE(ListTakesAProcess(1));
  EXPECT_TRUE(ListTakesAProcess(kMaxProcesses));

  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(GetCurrentGroupId(), 0);
  EXPECT_EQ(GetProcessStatus(1), 0);
  EXPECT_FALSE(IsProcessGroupIdInUse(1));
  // A new part after a closed one starts from the first id again, with nothing of the last list.
  ASSERT_TRUE(NewPart("second.ekvx"));
  EXPECT_EQ(GetCurrentGroupId(), 1);
  EXPECT_EQ(GetProcessStatus(1), 0);
  EXPECT_TRUE(ListTakesAProcess(1));
}

TEST_F(PartProcessList, AReopenedPartKeepsTheGroupsItsOperationsUseAndNeverReusesTheirIds) {
  ASSERT_TRUE(NewPart("groups.ekvx"));
  // Group 1: two processes, each with an operation made from it.
  ASSERT_EQ(GetCurrentGroupId(), 1);
  MakeListProcess(1, 11, 1, "contour data");
  MakeListProcess(2, 12, 2, "pocket data");
  SaveProcessGroup();
  MakeGroupOp(1, 1, 11, 1);
  MakeGroupOp(2, 1, 12, 2);
  // Group 2: stored, but no operation refers to it.
  StartGroupAfterCreate();
  ASSERT_EQ(GetCurrentGroupId(), 2);
  SaveProcessGroup();
  // Group 3: one process with one operation.
  ClearProcessList();
  ASSERT_EQ(GetCurrentGroupId(), 3);
  MakeListProcess(4, 21, 0, "drill data");
  SaveProcessGroup();
  MakeGroupOp(3, 3, 21, 0);
  ASSERT_TRUE(HasRes(refnums.docRefNum, FourCC("prcs"), 2));
  const auto group1 = ResBytes(refnums.docRefNum, FourCC("prcs"), 1);
  const auto group3 = ResBytes(refnums.docRefNum, FourCC("prcs"), 3);
  const auto custom1 = ResBytes(refnums.docRefNum, FourCC("pcst"), 1);
  ASSERT_EQ(group1.size(), size_t(2 * kStoredProcessSize));
  ASSERT_EQ(group3.size(), size_t(kStoredProcessSize));
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(Open("groups.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("prcs"), 1), group1);
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("pcst"), 1), custom1);
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("prcs"), 3), group3);
  EXPECT_FALSE(HasRes(refnums.docRefNum, FourCC("prcs"), 2));
  EXPECT_FALSE(IsPartChanged());
  // The list is empty, under the lowest id no operation uses; the operations' ids stay taken.
  EXPECT_EQ(GetCurrentGroupId(), 2);
  EXPECT_TRUE(IsProcessGroupIdInUse(1));
  EXPECT_TRUE(IsProcessGroupIdInUse(3));
  for (int16_t n = 1; n <= kMaxProcesses; ++n) ASSERT_EQ(GetProcessStatus(n), 0) << n;
  EXPECT_EQ(AllocProcessGroupId(), 4);
  EXPECT_TRUE(ListTakesAProcess(5));

  // The stored groups load into the list as they were saved.
  ASSERT_TRUE(LoadProcessForOp(1));
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessStatus(2), 2);
  EXPECT_EQ(GetProcessItem(1), 11);
  EXPECT_EQ(GetProcessItem(2), 12);
  EXPECT_EQ(Custom(1), "contour data");
  EXPECT_EQ(Custom(2), "pocket data");
  ASSERT_TRUE(LoadProcessForOp(3));
  EXPECT_EQ(GetProcessStatus(4), 2);
  EXPECT_EQ(GetProcessItem(4), 21);
  EXPECT_EQ(Custom(4), "drill data");
  EXPECT_FALSE(LoadProcessForOp(2));
}

}  // namespace
}  // namespace parttest

/*
 * Exercises the process list, in which a process number has an entry whose low 14 bits name a
 * record slot in a shared store and whose higher bits are cleared on deletion. The fixture
 * replaces the service hooks with stubs that log events and answer from globals, so a test steers
 * undo state, custom types and custom fields by setting a variable. The tests then follow a
 * process through creation, changes, copying, moving and deletion, and check which slot, status
 * and events result.
 */
#include "document/processes.h"

#include "document/custom_data.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

// Reported as the kind of the current undo step. The copy-on-write test sets it to 4, and 0 stands
// for no such step.
int gUndoKind = 0;
std::vector<std::pair<int32_t, int32_t>> gEvents;  // (event, a)
std::map<std::string, int32_t> gTypeAnswers;       // answer of a type's callbacks
std::vector<std::string> gTypeCalls;
int32_t gMovesTool = -1;                           // -1: no such field

class Processes : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gUndoKind = 0;
    gEvents.clear();
    gTypeAnswers.clear();
    gTypeCalls.clear();
    gMovesTool = -1;
    OpServiceHooks hooks;
    // The stubs read the globals when called, so a test can change an answer after the hooks are
    // installed.
    hooks.lastUndoKind = [] { return gUndoKind; };
    hooks.callEventCallbacks = [](int32_t e, int32_t a, int32_t, int32_t*) {
      gEvents.push_back({e, a});
      return true;
    };
    hooks.customTypeEvent = [](const char* name, int32_t e, int32_t, int32_t, int32_t* answer) {
      gTypeCalls.push_back(std::to_string(e) + ":" + name);
      auto it = gTypeAnswers.find(name);
      // A type without an entry counts as not handled, which is different from handling the event
      // with an answer of 0.
      if (it == gTypeAnswers.end()) return false;
      // The answer pointer may be null, so it is checked before the write.
      if (answer) *answer = it->second;
      return true;
    };
    hooks.readCustomField = [](const char*, const char* field, const uint8_t*, int32_t,
                               int32_t* out) {
      if (std::string(field) != "MovesTool" || gMovesTool < 0) return false;
      *out = gMovesTool;
      return true;
    };
    SetOpServiceHooks(hooks);
    // Comes after the hooks, so any event sent while the list is made already goes to the stubs.
    InitProcessList();
  }

  // A complete process n with a tool and an information record.
  static void MakeProcess(int16_t n, const trOpInfo& info, int16_t tool) {
    // The slot comes first, since the status, the tool and the information are stored for an
    // existing process.
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
  }

  static int Count(int32_t event) {
    int c = 0;
    for (auto& e : gEvents)
      if (e.first == event) ++c;
    return c;
  }
};

// Neutral is not always zero: the machine type reads 2 and the kind 5, neither of which is used by
// a process in these tests. Reading the information record of an empty number also raises an
// alert.
TEST_F(Processes, EmptyListGivesNeutralValues) {
  EXPECT_EQ(GetProcessStatus(1), 0);
  EXPECT_EQ(GetProcessMachineType(1), 2);
  EXPECT_EQ(GetMProcessType(1), 5);
  EXPECT_EQ(GetProcessTool(1), 0);
  EXPECT_EQ(GetProcessItem(1), 0);
  EXPECT_EQ(GetProcessFlow(1), 0);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  EXPECT_TRUE(Alerted("GetProcessOpInfo: Bad process status"));
  EXPECT_NE(GetCurrentGroupId(), 0);  // the list stands for a fresh group
}

TEST_F(Processes, NewSlotsGrowTheStoreByOneAndReuseFreedSlots) {
  MakeProcess(1, Info(0, 1), 1);
  MakeProcess(2, Info(0, 1), 1);
  EXPECT_EQ(GetProcessStoreCapacity(), 2);
  EXPECT_EQ(GetProcessItem(1), 1);
  EXPECT_EQ(GetProcessItem(2), 2);
  const uint16_t entry = GetProcessEntry(1);
  DeleteProcess(1);
  EXPECT_EQ(GetProcessStatus(1), 0);
  EXPECT_EQ(GetProcessEntry(1), entry & 0x3fff);  // the slot bits stay
  MakeProcess(3, Info(0, 1), 1);
  // The slot that process 1 gave up is taken again, so the store stays at two records.
  EXPECT_EQ(GetProcessEntry(3) & 0x3fff, entry & 0x3fff);
  EXPECT_EQ(GetProcessStoreCapacity(), 2);
  // The entry of process 1 still carries the bits of its old slot, which now belongs to process 3.
  // It must get a slot of its own, and with none free the store grows to three.
  MakeProcess(1, Info(0, 1), 1);
  EXPECT_EQ(GetProcessStoreCapacity(), 3);
}

TEST_F(Processes, StatusAndToolFollowTheToolAndTheUtilityRule) {
  // Starts from the installed hooks and changes one, so the stubs of SetUp stay in force.
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getToolStatus = [](int32_t tool) { return tool == 9 ? 0 : 2; };
  SetOpServiceHooks(hooks);
  MakeProcess(1, Info(0, 1), 9);  // its tool was deleted
  MakeProcess(2, Info(1, 4), 9);  // lathe utility: no tool allowed
  MakeProcess(3, Info(0, 1), 4);
  EXPECT_EQ(GetProcessStatus(1), 1);
  EXPECT_EQ(GetProcessStatus(2), 2);
  // Tool 9 is still stored but reads as 0, because a lathe utility has none. That also keeps the
  // missing tool from lowering the status to 1, as it does for process 1.
  EXPECT_EQ(GetProcessTool(2), 0);
  EXPECT_EQ(GetProcessStatus(3), 2);
  const int32_t one = 1;
  // With custom data in place the MovesTool field decides: 1 makes the stored tool 9 visible, and
  // 0 hides it again.
  SetProcessCustomData(2, 4, &one);
  gMovesTool = 1;
  EXPECT_EQ(GetProcessTool(2), 9);
  gMovesTool = 0;
  EXPECT_EQ(GetProcessTool(2), 0);
}

TEST_F(Processes, CopyOnWriteReusesTheSlotOfTheStepAndFreesWhatItMade) {
  MakeProcess(1, Info(0, 1), 1);
  const int32_t data = 42;
  SetProcessCustomData(1, 4, &data);
  const int16_t old = int16_t(GetProcessEntry(1) & 0x3fff);
  Handle oldBlock = GetProcessCustomDataHandle(1);
  gUndoKind = 4;
  // The first change within an undo step moves the process to a new slot, which leaves the old
  // record as it was before the step.
  SetProcessTool(1, 2);
  const int16_t moved = int16_t(GetProcessEntry(1) & 0x3fff);
  EXPECT_NE(moved, old);
  EXPECT_NE(GetProcessCustomDataHandle(1), oldBlock);  // its own copy of the block
  int32_t back = 0;
  EXPECT_EQ(GetProcessCustomData(1, &back), 4);
  EXPECT_EQ(back, 42);
  SetProcessItem(1, 30);
  // A second change in the same step finds the record already moved and writes in place, so one
  // step costs one copy.
  EXPECT_EQ(GetProcessEntry(1) & 0x3fff, moved);
  // Made and deleted in the same step: released at once.
  MakeProcess(2, Info(0, 1), 1);
  const int16_t made = int16_t(GetProcessEntry(2) & 0x3fff);
  DeleteProcess(2);
  ProcessRecord rec;
  GetProcessRecord(&rec, 2);  // the leftover slot bits still name the released record
  EXPECT_EQ(made, int16_t(GetProcessEntry(2) & 0x3fff));
  // The released record reads as empty, with machine type 2 and tool -1.
  EXPECT_EQ(rec.info.machineType(), 2);
  EXPECT_EQ(rec.tool, -1);
  EXPECT_EQ(AllocProcessSlot(), made);  // free again at once, not at the commit
  CommitProcessSlots();
  gUndoKind = 0;
}

TEST_F(Processes, KindSetterFiresOnlyOnChangeOrForce) {
  MakeProcess(1, Info(0, 1), 1);
  // Making the process sends events of its own, which must not be counted below.
  gEvents.clear();
  SetProcessType(1, 1, false);
  EXPECT_EQ(Count(6), 0);
  SetProcessType(1, 1, true);
  EXPECT_EQ(Count(6), 1);
  SetProcessType(1, 2, false);
  // The count is cumulative: one from the forced call and one from the real change.
  EXPECT_EQ(Count(6), 2);
  EXPECT_EQ(GetMProcessType(1), 2);
}

TEST_F(Processes, MoveDeletesTheOccupantAndCarriesTheSelection) {
  MakeProcess(1, Info(0, 1, 3), 1);
  MakeProcess(2, Info(0, 2, 4), 1);
  // Selecting the process also makes it the anchor, so the move has both a flag and an anchor to
  // carry over.
  SetProcessFlag(1, 2);
  EXPECT_EQ(GetProcessAnchor(), 1);
  MoveProcess(1, 2);
  EXPECT_EQ(GetProcessStatus(1), 0);
  // Kind 1 came with the moved process; the former occupant had kind 2.
  EXPECT_EQ(GetMProcessType(2), 1);
  EXPECT_EQ(GetProcessFlag(2) & 2, 2);
  EXPECT_EQ(GetProcessAnchor(), 2);
  EXPECT_EQ(Count(26), 1);
  gEvents.clear();
  MoveProcess(5, 6);  // both empty
  EXPECT_TRUE(gEvents.empty());
}

TEST_F(Processes, CopyProcessNeedsACompleteSourceAndAnEmptyTarget) {
  trOpInfo info = Info(1, 2, 8);
  info.setCustomName("Mine");
  MakeProcess(1, info, 3);
  SetProcessCustomData(1, 3, "abc");
  SetProcessCustomDataExBlock(1, 2, "xy");
  MakeProcess(2, Info(0, 1), 0);  // no tool: incomplete
  // The two refusals have their own codes, -1 for an incomplete source and -2 for an occupied
  // target, and the target keeps its kind.
  EXPECT_EQ(CopyProcess(2, 5), -1);
  EXPECT_EQ(CopyProcess(1, 2), -2);
  EXPECT_EQ(GetMProcessType(2), 1);
  EXPECT_EQ(CopyProcess(1, 4), 0);
  trOpInfo a, b;
  GetProcessOpInfo(&a, 1);
  GetProcessOpInfo(&b, 4);
  // Compares every byte of the record, so fields that no getter here reads are covered too.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(GetProcessTool(4), 3);
  EXPECT_EQ(GetProcessName(4), "Mine");
  char buf[4] = {};
  EXPECT_EQ(GetProcessCustomData(4, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(GetProcessCustomDataSizeEx(4), 2);
}

TEST_F(Processes, ACustomTypeMayKeepAProcessFromDeletion) {
  trOpInfo info = Info(0, 1);
  info.setCustomName("Keeper");
  MakeProcess(1, info, 1);
  MakeProcess(2, Info(0, 1), 1);
  // An answer of 1 keeps the process, but it counts only for a process with a custom name of its
  // own.
  gTypeAnswers["Keeper"] = 1;
  gTypeAnswers["std.millcontour"] = 1;  // no custom name: the answer does not keep it
  DeleteProcess(1);
  DeleteProcess(2);
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessStatus(2), 0);
}

TEST_F(Processes, NamesAndRegisteredFlag) {
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.isCustomTypeRegistered = [](const char* name) { return std::string(name) == "Known"; };
  SetOpServiceHooks(hooks);
  trOpInfo info = Info(0, 4);
  info.setCustomName("Known");
  MakeProcess(1, info, 1);
  MakeProcess(2, Info(1, 3), 1);
  trOpInfo out;
  GetProcessOpInfo(&out, 1);
  // The test does not set this flag itself; it follows from the hook recognising the name.
  EXPECT_EQ(out.registeredFlag(), 1);
  EXPECT_EQ(GetProcessName(1), "Known");
  // Without a custom name, the name is made from machine type 1 and kind 3.
  EXPECT_EQ(GetProcessName(2), "std.lathedrill");
  EXPECT_TRUE(HasProcessCustomName(1));
  EXPECT_FALSE(HasProcessCustomName(2));
}

}  // namespace

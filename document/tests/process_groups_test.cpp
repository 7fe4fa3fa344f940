/*
 * Saves process lists as groups in the part's resources and loads them back, checking the stored
 * bytes and the rebuilt list. SaveProcessGroup writes the complete processes as fixed-size 'prcs'
 * records under the current group id, with their custom data gathered in 'pcst' and 'pcsx' and the
 * selection lists beside them. OpenProcessGroup goes by the operations of the group: an operation
 * finds its record by item, and one without a match gets a process made from its own data. A
 * reload test therefore needs both a saved group and operations that carry its id and items.
 */
#include "document/process_groups.h"
#include "document/op_setters.h"
#include "document/custom_data.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

std::map<std::string, int32_t> gTypeAnswers;  // event 13 answers by type name
std::map<ResType, std::string> gLists;        // group list contents the selection would give
// The groups passed to the selection hook, in call order.
std::vector<int16_t> gRestored;

class ProcessGroups : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    gTypeAnswers.clear();
    gLists.clear();
    gRestored.clear();
    OpServiceHooks hooks;
    // Answers event 13 for the names a test has listed and returns false for other events and
    // names, which leaves them unanswered.
    hooks.customTypeEvent = [](const char* name, int32_t e, int32_t, int32_t, int32_t* answer) {
      auto it = gTypeAnswers.find(name);
      if (e != 13 || it == gTypeAnswers.end()) return false;
      if (answer) *answer = it->second;
      return true;
    };
    // A type that is not listed gives null, meaning no list at all, while one listed with an empty
    // string gives a handle without data. The save tests use both.
    hooks.buildGroupList = [](ResType type) -> Handle {
      auto it = gLists.find(type);
      return it == gLists.end() ? nullptr : Bytes(it->second);
    };
    hooks.restoreGroupSelection = [](int16_t g) { gRestored.push_back(g); };
    SetOpServiceHooks(hooks);
    ResetProcessGroups();
  }

  // The slot must exist before its fields are set. Status 2 with a tool makes the process
  // complete; passing tool 0 leaves it incomplete, and the save then skips it.
  static void MakeProcess(int16_t n, const trOpInfo& info, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
  }

  // Decodes 'prcs' record by record. A missing resource gives an empty list, and a tail shorter
  // than one record is left out, so a test of the exact size has to look at the raw bytes.
  std::vector<StoredProcess> StoredGroup(int16_t g) {
    const std::string raw = PartResBytes("prcs", g);
    std::vector<StoredProcess> out;
    if (raw == "<missing>") return out;
    for (size_t at = 0; at + kStoredProcessSize <= raw.size(); at += kStoredProcessSize)
      out.push_back(DecodeStoredProcess(reinterpret_cast<const uint8_t*>(raw.data()) + at));
    return out;
  }
};

TEST_F(ProcessGroups, GroupIdsAreTheLowestFree) {
  // Asking for the current group takes an id when there is none yet, so 1 is used up here and the
  // next one given out is 2.
  const int16_t first = GetCurrentGroupId();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(AllocProcessGroupId(), 2);
  EXPECT_TRUE(IsProcessGroupIdInUse(2));
  // Operations keep their group ids in use across a reset.
  MakeOp(1, Info(0, 1), 1, 5, 1);
  // The reset frees 1 and 2, which no operation holds, but 5 stays taken through operation 1.
  // Giving out 5 again would mix a new group with that operation.
  ResetProcessGroups();
  EXPECT_TRUE(IsProcessGroupIdInUse(5));
  EXPECT_EQ(GetCurrentGroupId(), 1);
  EXPECT_EQ(AllocProcessGroupId(), 2);
}

TEST_F(ProcessGroups, AllIdsInUseGive32767) {
  // Takes each id from 1 to kMaxGroupId. After that the answer stays kNoFreeGroupId, which is a
  // signal and not an id, so it is not marked as in use.
  for (int16_t g = 1; g <= kMaxGroupId; ++g) AllocProcessGroupId();
  EXPECT_EQ(AllocProcessGroupId(), kNoFreeGroupId);
  EXPECT_EQ(AllocProcessGroupId(), kNoFreeGroupId);
  EXPECT_FALSE(IsProcessGroupIdInUse(kNoFreeGroupId));
}

TEST_F(ProcessGroups, StoredRecordsCarryCustomDataOffsetsAndZeroReservedBytes) {
  MakeProcess(2, Info(0, 1, 5), 1);
  MakeProcess(4, Info(0, 2, 6), 1);
  MakeProcess(7, Info(0, 2, 6), 0);  // incomplete: not stored
  SetProcessCustomData(2, 10, "0123456789");
  // Without a signature the block has no structure to go by, and it must come out in 'pcsx' byte
  // for byte.
  const std::string raw = "raw block without a signature";
  SetProcessCustomDataExBlock(4, int32_t(raw.size()), raw.data());
  SetProcessItem(4, 9);
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  const std::string prcs = PartResBytes("prcs", g);
  ASSERT_EQ(prcs.size(), size_t(2 * kStoredProcessSize));
  EXPECT_EQ(PartResName("prcs", g), "Process group info");
  // Bytes 4 to 7 of both records must be zero, so that nothing left in memory gets into the part
  // file.
  EXPECT_EQ(prcs.substr(4, 4), std::string(4, '\0'));
  EXPECT_EQ(prcs.substr(kStoredProcessSize + 4, 4), std::string(4, '\0'));
  const auto recs = StoredGroup(g);
  EXPECT_EQ(recs[0].number, 2);
  EXPECT_EQ(recs[0].plainSize, 10);
  EXPECT_EQ(recs[0].plainOffset, 0);
  EXPECT_EQ(recs[1].number, 4);
  EXPECT_EQ(recs[1].item, 9);
  EXPECT_EQ(recs[1].plainSize, 0);
  // Offsets are running totals of the plain data before the record: process 2 puts 10 bytes at 0,
  // so process 4 gets offset 10 although it has no plain data itself.
  EXPECT_EQ(recs[1].plainOffset, 10);
  EXPECT_EQ(recs[1].streamSize, int32_t(raw.size()));
  EXPECT_EQ(PartResBytes("pcst", g), "0123456789");
  EXPECT_EQ(PartResBytes("pcsx", g), raw);
  trOpInfo info;
  GetProcessOpInfo(&info, 4);
  StampOpEngineVersion(info);  // stored records carry the generator stamp
  EXPECT_EQ(std::memcmp(&recs[1].info, &info, sizeof info), 0);
  EXPECT_EQ(recs[1].info.get(OpInfoField<int16_t>{456}), 447);
}

TEST_F(ProcessGroups, NoCompleteProcessWritesNoProcessResources) {
  const int16_t g = GetCurrentGroupId();
  // Older resources under the same id are put there first: a save with nothing to store must
  // remove them, or the group would come back with its former contents.
  PutPartRes("prcs", g, "old");
  PutPartRes("pcst", g, "old");
  PutPartRes("pshp", g, "old");
  gLists[FourCC("pshp")] = "";  // an empty selection
  SaveProcessGroup();
  EXPECT_FALSE(PartHas("prcs", g));
  EXPECT_FALSE(PartHas("pcst", g));
  EXPECT_FALSE(PartHas("pcsx", g));
  EXPECT_FALSE(PartHas("pshp", g));
}

TEST_F(ProcessGroups, SelectionListsAreWrittenUnderTheGroup) {
  MakeProcess(1, Info(0, 1), 1);
  gLists[FourCC("pshp")] = "shapes";
  gLists[FourCC("gsel")] = std::string(12, '\1');
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  EXPECT_EQ(PartResBytes("pshp", g), "shapes");
  EXPECT_EQ(PartResName("pshp", g), "Process shape list");
  EXPECT_EQ(PartResName("gsel", g), "Process custom geo selection");
  // No list was given for 'slhf', so the hook answered null and no resource is written for it.
  EXPECT_FALSE(PartHas("slhf", g));
}

TEST_F(ProcessGroups, AGroupComesBackThroughSaveReopenAndOpen) {
  MakeProcess(3, Info(0, 2, 11), 4);
  MakeProcess(8, Info(1, 1, 12), 5);
  MakeProcess(9, Info(0, 0, 13), 6);  // no operation will use it
  SetProcessCustomData(8, 5, "plain");
  SetProcessCustomDataExBlock(3, 3, "ex!");
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  // The expected records and items are taken now, because the process list is emptied before the
  // group is opened again.
  std::vector<trOpInfo> infos(2);
  GetProcessOpInfo(&infos[0], 3);
  GetProcessOpInfo(&infos[1], 8);
  const int16_t item3 = GetProcessItem(3), item8 = GetProcessItem(8);
  for (int16_t n : {int16_t(3), int16_t(8)}) {
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    const int16_t op = n == 3 ? 1 : 2;
    MakeOp(op, info, GetProcessTool(n), g, GetProcessItem(n));
  }
  // The saved group becomes the one opened from, and the current list moves to a new id, so later
  // changes do not go to the stored group.
  StartGroupAfterCreate();
  EXPECT_EQ(GetOpenedFromGroupId(), g);
  EXPECT_NE(GetCurrentGroupId(), g);
  UpdateResFile(partRef_);
  SaveAndReopen();
  // Empties the list in memory after the file is reopened, so the processes checked below can have
  // come from the stored group alone.
  ResetProcessGroups();
  EXPECT_EQ(GetProcessStatus(3), 0);

  OpenProcessGroup(g);
  EXPECT_EQ(gRestored, std::vector<int16_t>{g});
  EXPECT_EQ(GetOpenedFromGroupId(), g);
  EXPECT_EQ(GetProcessStatus(3), 2);
  EXPECT_EQ(GetProcessStatus(8), 2);
  EXPECT_EQ(GetProcessStatus(9), 0);  // without an operation it stays out
  EXPECT_EQ(GetProcessItem(3), item3);
  EXPECT_EQ(GetProcessItem(8), item8);
  EXPECT_EQ(GetProcessTool(8), 5);
  trOpInfo back;
  for (trOpInfo& info : infos) StampOpEngineVersion(info);  // as the group save stored them
  GetProcessOpInfo(&back, 3);
  EXPECT_EQ(std::memcmp(&back, &infos[0], sizeof back), 0);
  GetProcessOpInfo(&back, 8);
  EXPECT_EQ(std::memcmp(&back, &infos[1], sizeof back), 0);
  char buf[8] = {};
  EXPECT_EQ(GetProcessCustomData(8, buf), 5);
  EXPECT_EQ(std::string(buf, 5), "plain");
  EXPECT_EQ(GetProcessCustomDataEx(3, nullptr, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "ex!");
}

TEST_F(ProcessGroups, OperationsOfOneProcessLoadItOnce) {
  MakeProcess(2, Info(0, 1, 3), 4);
  const int16_t g = GetCurrentGroupId();
  const int16_t item = GetProcessItem(2);
  SaveProcessGroup();
  trOpInfo info;
  GetProcessOpInfo(&info, 2);
  // Both operations carry the same item and so lead to the same stored record. Loading it once for
  // each would fill two slots with one process.
  MakeOp(1, info, 4, g, item);
  MakeOp(2, info, 4, g, item);
  OpenProcessGroup(g);
  int count = 0;
  // Process numbers start at 1 and include kMaxProcesses. All slots are counted, so a second copy
  // would be found wherever it was put.
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0) ++count;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(GetProcessStatus(2), 2);
}

TEST_F(ProcessGroups, AMissingProcessIsRebuiltFromItsOperation) {
  MakeProcess(1, Info(0, 1, 3), 4);
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  trOpInfo own = Info(0, 2, 21);
  // Item 55 matches nothing in the group. Type 2 and tool 7 differ from the stored type 1 and tool
  // 4, so the checks below can tell which of the two filled slot 1.
  MakeOp(1, own, 7, g, 55);  // an item the stored group does not hold
  // An operation's custom data is filed under its data index, which need not be the operation's
  // number.
  PutPartRes("cust", GetOpDataIndex(1), "opdata");
  OpenProcessGroup(g);
  // The stored process has no operation and stays out; the lowest free number gets the
  // operation's own record, tool and custom data.
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessItem(1), 55);
  EXPECT_EQ(GetMProcessType(1), 2);
  EXPECT_EQ(GetProcessTool(1), 7);
  char buf[8] = {};
  EXPECT_EQ(GetProcessCustomData(1, buf), 6);
  EXPECT_EQ(std::string(buf, 6), "opdata");
  EXPECT_EQ(GetProcessStatus(2), 0);
}

TEST_F(ProcessGroups, RefusedRecordsAreSkippedForTheNextWithTheSameItem) {
  trOpInfo refused = Info(0, 1, 3);
  refused.setCustomName("Picky");
  MakeProcess(1, refused, 4);
  const int16_t g = GetCurrentGroupId();
  const int16_t item = GetProcessItem(1);
  MakeProcess(2, Info(0, 2, 5), 4);
  // Both stored records now answer to the operation's item, and the search meets the refused one
  // first.
  SetProcessItem(2, item);  // a second stored record with the same item
  SaveProcessGroup();
  trOpInfo info;
  GetProcessOpInfo(&info, 2);
  MakeOp(1, info, 4, g, item);
  // An answer of 1 to event 13 refuses the process type named "Picky". The search then goes on to
  // the second record, which is loaded under its own number 2, and slot 1 stays empty.
  gTypeAnswers["Picky"] = 1;
  OpenProcessGroup(g);
  EXPECT_EQ(GetProcessStatus(1), 0);
  EXPECT_EQ(GetProcessStatus(2), 2);
  EXPECT_EQ(GetMProcessType(2), 2);
}

TEST_F(ProcessGroups, CustomDataOutsideItsResourceIsSkippedAndTheProcessKept) {
  MakeProcess(1, Info(0, 1, 3), 4);
  SetProcessCustomData(1, 4, "good");
  const int16_t g = GetCurrentGroupId();
  const int16_t item = GetProcessItem(1);
  SaveProcessGroup();
  // Point the plain data past the end of 'pcst'.
  std::string prcs = PartResBytes("prcs", g);
  // The plain data offset lies at byte 12 of the stored record. With 'pcst' holding 4 bytes, a
  // read at 100000 would run far past its end, so the data is dropped and the process still loads.
  WriteLE<int32_t>(reinterpret_cast<uint8_t*>(prcs.data()) + 12, 100000);
  PutPartRes("prcs", g, prcs, "Process group info");
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  MakeOp(1, info, 4, g, item);
  OpenProcessGroup(g);
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessCustomDataSize(1), 0);
}

TEST_F(ProcessGroups, PurgingWithoutOperationsRemovesStoredGroups) {
  for (int16_t g : {int16_t(3), int16_t(4)}) {
    PutPartRes("prcs", g, std::string(kStoredProcessSize, '\0'));
    PutPartRes("pcsx", g, "x");
    PutPartRes("slhf", g, "x");
    PutPartRes("pslc", g, "x");
    PutPartRes("ptru", g, "x");
  }
  // With no operations in the part, neither group is referred to. The purge takes their 'prcs',
  // 'pcsx' and 'slhf' resources but leaves 'pslc' and 'ptru' where they are.
  PurgeUnreferencedGroups();
  for (int16_t g : {int16_t(3), int16_t(4)}) {
    EXPECT_FALSE(PartHas("prcs", g));
    EXPECT_FALSE(PartHas("pcsx", g));
    EXPECT_FALSE(PartHas("slhf", g));
    EXPECT_TRUE(PartHas("pslc", g));
    EXPECT_TRUE(PartHas("ptru", g));
  }
}

TEST_F(ProcessGroups, CopyingAGroupKeepsTheCurrentList) {
  MakeProcess(1, Info(0, 1, 3), 4);
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  MakeOp(1, info, 4, g, GetProcessItem(1));
  // Gives the list a current group other than g, which the first copy has to leave current when it
  // is done.
  StartGroupAfterCreate();
  const int16_t current = GetCurrentGroupId();
  const int16_t copy = CopyProcessGroup(g);
  EXPECT_NE(copy, g);
  EXPECT_EQ(StoredGroup(copy).size(), 1u);
  EXPECT_EQ(GetCurrentGroupId(), current);
  // Without a current group the copied processes stay in the list.
  CloseCurrentGroup();
  const int16_t second = CopyProcessGroup(g);
  EXPECT_NE(second, copy);
  EXPECT_EQ(GetCurrentGroupId(), 0);
  EXPECT_EQ(GetProcessStatus(1), 2);
}

TEST_F(ProcessGroups, GroupGeoListsByKind) {
  MakeOp(1, Info(0, 1), 1, 6, 1);
  PutPartRes("ppnt", 6, "pts");
  PutPartRes("psol", 6, "");
  // Kind 2 looks at the group's 'ppnt' and kind 4 at its 'psol', where an empty resource counts as
  // no list. Kinds 0 and 7 name no list, and operation 0 has no group to look in.
  EXPECT_TRUE(GroupHasGeoList(1, 2));
  EXPECT_FALSE(GroupHasGeoList(1, 4));  // empty
  EXPECT_FALSE(GroupHasGeoList(1, 0));
  EXPECT_FALSE(GroupHasGeoList(1, 7));
  EXPECT_FALSE(GroupHasGeoList(0, 2));
}

TEST_F(ProcessGroups, BadLatheOffsetAlertsAndFallsBackToTheOperation) {
  MakeProcess(1, Info(1, 0, 3), 4);
  const int16_t g = GetCurrentGroupId();
  const int16_t item = GetProcessItem(1);
  SaveProcessGroup();
  trOpInfo chained = Info(1, 0, 9);
  // The chained flag is set in the operation's record but not in the stored process. Reading 1 at
  // the end therefore shows that the process was made from the operation.
  chained.set(OpInfoLathe::kChained, uint8_t(1));
  MakeOp(1, chained, 4, g, item);
  // The group holds one record, so offset 5 points past its end. The load reports the bad index
  // and then falls back to the operation's own data instead of leaving the process out.
  SetOpProcessOffset(1, 5);  // past the single stored record
  OpenProcessGroup(g);
  EXPECT_TRUE(Alerted("LoadProcessList: Bad Index"));
  EXPECT_EQ(GetProcessStatus(1), 2);
  trOpInfo back;
  GetProcessOpInfo(&back, 1);
  EXPECT_EQ(back.get(OpInfoLathe::kChained), 1);
}

}  // namespace

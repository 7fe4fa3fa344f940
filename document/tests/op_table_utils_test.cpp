/*
 * Checks the work done on whole table entries: copying and duplicating operations with everything
 * attached to them, freeing unused records, collecting slots and operations, splitting processes
 * into two creation lists, and validating and announcing new operations. Paths are stored under a
 * record's data slot and not under the operation number, so the tests go through GetOpDataIndex to
 * find them. One base fixture supplies the read-back helpers; two derived ones add the hooks for
 * process checks and for path access, and remove them again before the base cleans up. Hook
 * answers and logs are globals that each test or fixture resets.
 */
#include "document/op_table_utils.h"

#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/processes.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"
#include "ops_fixture.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/op_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

// Fixture with helpers that read texts and path lengths back. The tile model is reset before and
// after each test because selection flags are global and would otherwise carry over.
class OpTableUtils : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetOpTileModel();
  }
  void TearDown() override {
    ResetOpTileModel();
    OpsTest::TearDown();
  }

  // The buffer gets one character more than the reported length for the terminator. Returning
  // through c_str() cuts the string there, so comparisons do not see the spare character.
  static std::u16string Comment(int16_t op) {
    std::u16string s(size_t(GetOpCommentLength(op)) + 1, u'\0');
    GetOpCommentW(s.data(), op);
    return s.c_str();
  }
  // Works like Comment. Note the argument order: the length call takes the operation first, the
  // text call takes it last.
  static std::u16string UtilText(int16_t op, bool atStart) {
    std::u16string s(size_t(GetOpUtilTextLength(op, atStart)) + 1, u'\0');
    GetOpUtilTextW(s.data(), atStart, op);
    return s.c_str();
  }
  // Gives -1 for a negative index or a path that cannot be opened, which keeps a missing path
  // apart from an empty one with count 0.
  static int32_t PathCount(int16_t kind, int32_t index) {
    CPath path;
    if (index < 0 || !path.open_ex(kind, int16_t(index), false, 0, 0)) return -1;
    const int32_t n = path.count();
    path.close();
    return n;
  }
};

TEST_F(OpTableUtils, CopyGivesTheTargetTheTextsTheSourceHas) {
  MakeOp(1, Info(0, 1, 5), 7, 3, 2);
  SetOpCommentW(u"rough the pocket", 1);
  SetOpUtilTextW(u"M08", true, 1);
  // The target differs in kind and tool and has an end text the source lacks, so anything left
  // over from it would show.
  MakeOp(4, Info(0, 2, 9), 2);
  SetOpUtilTextW(u"old end", false, 4);
  CopyOp(1, 4);
  EXPECT_EQ(Comment(4), u"rough the pocket");
  EXPECT_EQ(UtilText(4, true), u"M08");
  EXPECT_FALSE(HasOpUtilEndText(4));  // the old operation's end text went with it
  EXPECT_NE(GetOpDataIndex(4), GetOpDataIndex(1));
  EXPECT_EQ(Comment(1), u"rough the pocket");  // the source keeps its own
}

TEST_F(OpTableUtils, CopyTakesHeadInformationPathsCustomDataAndFlags) {
  // Tool 6, process 11 and item 4 are all different, so a copy that mixes up these fields fails.
  MakeOp(2, Info(0, 1, 3), 6, 11, 4, 2);
  SetOpCS(2, 5);
  SetOpCustomData(2, 4, "abcd");
  WriteOpPath(2, {CFeature{}, CFeature{}, CFeature{}});
  SetOpStockHistory(2, {1, 2, 3});
  SetOpTileFlags(2, kOpTileSelected | kOpTileAnchor);
  CopyOp(2, 6);
  ASSERT_EQ(GetOpStatus(6), 2);
  EXPECT_EQ(GetOpTool(6), 6);
  EXPECT_EQ(GetOpProcessID(6), 11);
  EXPECT_EQ(GetOpProcessItem(6), 4);
  EXPECT_EQ(GetOpCS(6), 5);
  EXPECT_EQ(GetOpProcessOffset(6), -1);  // what a new record has
  OpRecord a, b;
  ASSERT_TRUE(GetOpRecord(2, a));
  ASSERT_TRUE(GetOpRecord(6, b));
  // Compares the complete information block, which covers the fields that have no check of their
  // own here.
  EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
  char data[8] = {};
  ASSERT_EQ(GetOpCustomData(6, data), 4);
  EXPECT_EQ(std::string(data, 4), "abcd");
  // Looked up under the copy's own slot, so the path must have been duplicated and not just left
  // with the source.
  EXPECT_EQ(PathCount(0, GetOpDataIndex(6)), 3);
  EXPECT_EQ(GetOpStockHistory(6), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(GetOpTileFlags(6) & (kOpTileSelected | kOpTileAnchor), kOpTileSelected | kOpTileAnchor);
  EXPECT_EQ(GetOpListState().dataChanged, 1);
}

TEST_F(OpTableUtils, CopyFromAnEmptyNumberOnlyDeletesTheTarget) {
  MakeOp(3, Info(0, 1), 4);
  const int16_t before = GetOpListState().slotCount;
  CopyOp(8, 3);
  EXPECT_EQ(GetOpStoredStatus(3), 0);
  CopyOp(8, 9);  // neither holds an operation
  EXPECT_EQ(GetOpStoredStatus(9), 0);
  // Operation 3 was deleted by the first copy, so this copies an empty number onto itself. The
  // slot count is back at its old value although the operation is gone: deleting does not shrink
  // it, and none of these copies takes a new slot.
  CopyOp(3, 3);
  EXPECT_EQ(GetOpListState().slotCount, before);
}

TEST_F(OpTableUtils, SlotOwnerIsGoneOnceKilled) {
  MakeOp(3, Info(0, 1), 4);
  const int16_t slot = GetOpDataIndex(3);
  // The reverse of GetOpDataIndex. A slot without an owner, or a negative one, gives 0, which is
  // no operation number.
  EXPECT_EQ(GetOpNumberOfSlot(slot), 3);
  EXPECT_EQ(GetOpNumberOfSlot(-1), 0);
  KillOp(3);
  EXPECT_EQ(GetOpNumberOfSlot(slot), 0);
}

TEST_F(OpTableUtils, PurgeFreesOnlyRecordsNoOperationUses) {
  MakeOp(1, Info(0, 1), 4);
  MakeOp(2, Info(0, 1), 4);
  CommitOpSlots();
  // Cleared after the commit, so the first purge, which finds nothing to free, can be shown to
  // leave the document unchanged.
  GetOpListState().dataChanged = 0;
  PurgeOrphanSlots();
  EXPECT_EQ(GetOpListState().dataChanged, 0);
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_EQ(GetOpStatus(2), 2);
  // Number 2 loses its entry; its record stays in use with no owner.
  const int16_t orphan = GetOpDataIndex(2);
  // Zeroes the table entry directly instead of calling KillOp, which would also release the
  // record.
  SetOpEntry(2, 0);
  PurgeOrphanSlots();
  EXPECT_EQ(GetOpListState().dataChanged, 1);
  OpRecord r;
  // Read by slot, since no operation number leads to this record any more.
  ASSERT_TRUE(GetOpSlotRecord(orphan, r));
  EXPECT_TRUE(r.isFree());
  ASSERT_TRUE(GetOpSlotRecord(GetOpDataIndex(1), r));
  EXPECT_FALSE(r.isFree());
}

TEST_F(OpTableUtils, EntryEditsKeepTheOtherBits) {
  // Two bytes per entry, so 8 bytes hold the numbers 0 to 3 and number 1 starts at byte 2.
  Handle list = NewHandleClear(8);  // numbers 0..3
  // The top two bits are the status and the low 14 the slot: 0x8123 is status 2 with slot 0x123.
  // Each edit must leave the other part alone, so slot 0x456 gives 0x8456, and status 3 then gives
  // 0xc456.
  WriteLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2, uint16_t(0x8000 | 0x0123));
  SetEntrySlot(list, 1, 0x0456);
  EXPECT_EQ(ReadLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2), 0x8456);
  EXPECT_EQ(SetEntryStatus(list, 1, 3), 0xc456);
  EXPECT_EQ(SetEntryStatus(list, 1, 0), 0x0456);
  // Status is 0 at this point, so -1 cut to 14 bits leaves 0x3fff; without the cut it would spill
  // into the status bits.
  SetEntrySlot(list, 1, -1);  // only 14 bits are a slot
  EXPECT_EQ(ReadLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2), 0x3fff);
  EXPECT_EQ(SetEntryStatus(list, 4, 2), 0);  // beyond the handle
  EXPECT_EQ(SetEntryStatus(list, -1, 2), 0);
  // A null handle must be tolerated; the call has no result to check.
  SetEntrySlot(nullptr, 0, 1);
  DisposeHandle(list);
  EXPECT_TRUE(SlotListContains(5, {1, 5, 9}));
  EXPECT_FALSE(SlotListContains(4, {1, 5, 9}));
}

TEST_F(OpTableUtils, SnapshotIsAnIndependentCopy) {
  MakeOp(1, Info(0, 1), 4);
  Handle copy = SnapshotOpList();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(GetHandleSize(copy), kOpListBytes);
  // Taken from the live table before the operation is killed, to compare with the copy afterwards.
  // The caller owns the snapshot and has to dispose of it.
  const uint16_t entry = GetOpEntry(1);
  KillOp(1);
  EXPECT_EQ(ReadLE<uint16_t>(reinterpret_cast<uint8_t*>(*copy) + 2), entry);
  DisposeHandle(copy);
  DisposeOpList();
  EXPECT_EQ(SnapshotOpList(), nullptr);
}

TEST_F(OpTableUtils, PathAndLiveSlotListsAreSortedAndSkipTheStockKind) {
  ResetUndoManager();
  for (int16_t n = 1; n <= 3; ++n) MakeOp(n, Info(0, 1), 4);
  const int16_t a = GetOpDataIndex(1), c = GetOpDataIndex(3);
  WriteOpPath(3, {CFeature{}});
  {
    CPath stock;  // the stock outline of the first slot, under its own key
    // Stock outlines are stored as kind 5 under an index derived from the slot, not under the slot
    // itself.
    ASSERT_TRUE(stock.open_ex(5, int16_t(OpSlotPathIndex(5, a)), false, 1, 0));
    stock.append(CFeature{});
    ASSERT_TRUE(stock.close());
  }
  // The stray 99 shows that the collector replaces the list's content instead of appending to it.
  std::vector<int16_t> list = {99};
  CollectPathSlots(list);
  // Slot a has only a stock outline, which does not count as a path, so c is left alone in the
  // list.
  EXPECT_EQ(list, (std::vector<int16_t>{c}));
  KillOp(2);
  // Committed so that the slot of the killed operation 2 no longer counts as live.
  CommitOpSlots();
  CollectLiveSlots(list);
  EXPECT_EQ(list, (std::vector<int16_t>{a, c}));
}

TEST_F(OpTableUtils, SiblingLatheOperationSharesTheCreatingProcess) {
  MakeOp(1, Info(0, 1), 4, 6, 2);       // a mill operation
  MakeOp(2, Info(1, 1), 4, 6, 3);       // another item
  MakeOp(3, Info(1, 1), 4, 6, 2, 1);    // status 1
  MakeOp(4, Info(1, 1), 4, 6, 2);
  MakeOp(5, Info(1, 1), 4, 6, 2);
  // The search takes the lowest number that is a lathe operation of status 2 with the same process
  // and item. Number 2 has another item and 3 has status 1, so 4 wins over 5.
  EXPECT_EQ(FindSiblingLatheOp(1), 4);
  EXPECT_EQ(FindSiblingLatheOp(2), 2);  // itself
  EXPECT_EQ(FindSiblingLatheOp(9), -1);
  // With 4 moved to another item, the next match is 5.
  SetOpProcessItem(4, 7);
  EXPECT_EQ(FindSiblingLatheOp(1), 5);
}

TEST_F(OpTableUtils, SelectedOperationsAreCollectedInNumberOrder) {
  for (int16_t n = 1; n <= 4; ++n) MakeOp(n, Info(0, 1), 4);
  SetOpTileFlags(4, kOpTileSelected);
  SetOpTileFlags(2, kOpTileSelected | kOpTileAnchor);
  SetOpTileFlags(3, kOpTileAnchor);
  std::vector<int16_t> list = {2};
  CollectSelectedOpsWithSiblings(list);
  // The 2 already in the list stays and is added again, so callers that need unique numbers must
  // remove duplicates themselves. Operation 3 has only the anchor flag and is not taken.
  EXPECT_EQ(list, (std::vector<int16_t>{2, 2, 4}));  // appended as they are found
}

// Read by the hook on each call, so the test can switch copy-on-write on for the duplication
// alone.
int32_t gDupUndoKind = 0;

TEST_F(OpTableUtils, DupWithNewSlotKeepsEverythingButTheSlot) {
  OpServiceHooks hooks;
  hooks.lastUndoKind = [] { return gDupUndoKind; };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(0, 1), 4);
  for (int32_t undoKind : {0, 5}) {  // without and with copy-on-write of records
    SCOPED_TRACE(undoKind);
    // The operation is built without copy-on-write in both rounds; the kind under test is set only
    // after the commit.
    gDupUndoKind = 0;
    // A different number for each round, so nothing left from the first can satisfy the checks of
    // the second.
    const int16_t op = undoKind == 0 ? 3 : 13;
    MakeOp(op, Info(0, 2, 7), 9, 12, 5, 1);
    SetOpCS(op, 6);
    SetOpAltCS(op, 2);
    SetOpProcessMatchID(op, 4242);
    SetOpCommentW(u"finish walls", op);
    SetOpUtilTextW(u"M09", false, op);
    SetOpCustomData(op, 3, "xyz");
    SetOpStockHistory(op, {5, 6});
    WriteOpPath(op, {CFeature{}, CFeature{}});
    // Remembered because the stock outline is keyed by it, and because the old record is looked at
    // again after the duplication.
    const int16_t old = GetOpDataIndex(op);
    {
      CPath stock;
      ASSERT_TRUE(stock.open_ex(5, int16_t(OpSlotPathIndex(5, old)), false, 1, 0));
      stock.append(CFeature{});
      ASSERT_TRUE(stock.close());
    }
    CommitOpSlots();
    OpRecord before;
    ASSERT_TRUE(GetOpRecord(op, before));
    gDupUndoKind = undoKind;
    DupOpWithNewSlot(op);
    const int16_t now = GetOpDataIndex(op);
    // Only copy-on-write demands a new slot; without it the test leaves open which slot is used.
    if (undoKind == 5) EXPECT_NE(now, old);
    EXPECT_EQ(GetOpStatus(op), 1);
    EXPECT_EQ(GetOpTool(op), 9);
    EXPECT_EQ(GetOpProcessID(op), 12);
    EXPECT_EQ(GetOpProcessItem(op), 5);
    EXPECT_EQ(GetOpCS(op), 6);
    EXPECT_EQ(GetOpAltCS(op), 2);
    EXPECT_EQ(GetOpProcessMatchID(op), 4242);
    OpRecord after;
    ASSERT_TRUE(GetOpRecord(op, after));
    EXPECT_EQ(std::memcmp(&before.info, &after.info, sizeof before.info), 0);
    EXPECT_EQ(Comment(op), u"finish walls");
    EXPECT_EQ(UtilText(op, false), u"M09");
    EXPECT_FALSE(HasOpUtilStartText(op));
    char data[4] = {};
    EXPECT_EQ(GetOpCustomData(op, data), 3);
    EXPECT_EQ(std::string(data, 3), "xyz");
    EXPECT_EQ(GetOpStockHistory(op), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(PathCount(0, now), 2);
    EXPECT_EQ(PathCount(5, OpSlotPathIndex(5, now)), 1);
    // The test does not select the tile itself; duplicating leaves the operation selected.
    EXPECT_TRUE(IsOpTileSelected(op));
    // Operation 1 is a bystander and must keep its status.
    EXPECT_EQ(GetOpStatus(1), 2);
    if (undoKind == 5) EXPECT_EQ(PathCount(0, old), 2);  // the old record keeps its own for undo
    // Back to plain editing and committed, so the next round starts from a settled table.
    gDupUndoKind = 0;
    CommitOpSlots();
  }
}

// The process split for operation creation. A process is described by the record it carries:
// plain (no solid binding), solid (binding 1 takes solids), or drilling with its hole flags.
std::vector<int32_t> gCheckCodes(100, 0);  // the check's answer per process
// Codes handed to the alert hook, in the order they were raised.
std::vector<int32_t> gAlerted;
std::map<std::string, int32_t> gEvent40;  // custom type -> its answer (absent: no callback)
// The type name and first argument of each event 40, including questions that got no answer.
std::vector<std::pair<std::string, int32_t>> gAsked;

// Replaces the creation check and the custom type callback with tables the tests fill in. Process
// numbers index gCheckCodes directly, so they must stay below its 100 entries.
class ProcessSplit : public OpTableUtils {
 protected:
  void SetUp() override {
    OpTableUtils::SetUp();
    std::fill(gCheckCodes.begin(), gCheckCodes.end(), 0);
    gAlerted.clear();
    gEvent40.clear();
    gAsked.clear();
    OpServiceHooks hooks;
    hooks.customTypeEvent = [](const char* name, int32_t e, int32_t a, int32_t,
                               int32_t* answer) {
      if (e != 40) return false;  // the setters' change events are not of interest here
      // Logged before the answer is looked up, so a type without a callback still counts as asked.
      gAsked.push_back({name, a});
      auto it = gEvent40.find(name);
      if (it == gEvent40.end()) return false;
      *answer = it->second;
      return true;
    };
    SetOpServiceHooks(hooks);
    ProcessCreationCheckHooks check;
    check.check = [](int16_t p) { return gCheckCodes[size_t(p)]; };
    check.alert = [](int32_t code) { gAlerted.push_back(code); };
    SetProcessCreationCheckHooks(check);
    InitProcessList();
  }
  void TearDown() override {
    // The check hooks are global, so they are emptied before the next test can run into them.
    SetProcessCreationCheckHooks({});
    OpTableUtils::TearDown();
  }

  enum Shape { kPlain, kSolid, kDrill, kDrillEntries, kDrillGeometry, kLatheKind0Flagged };
  // Builds a process whose fate depends on its shape alone. Machine is 1 only for the lathe shape;
  // kind is 1 for the plain and solid shapes and 0 for the rest.
  static void AddProcess(int16_t n, Shape shape, const char* customName = "",
                         int32_t status = 2) {
    trOpInfo info = Info(shape == kLatheKind0Flagged ? 1 : 0,
                         shape == kPlain || shape == kSolid ? 1 : 0);
    info.setCustomName(customName);
    // All five bindings are cleared first, because one left over from the fixture's pattern could
    // turn a plain process into a solid one.
    for (int b = 1; b <= 5; ++b) OpInfoMill::SetBindingSource(info, b, 0);
    info.set(OpInfoCut::kDepthBlockMode, int32_t(0));
    if (shape == kSolid) OpInfoMill::SetBindingSource(info, 1, 3);
    info.set(OpInfoField<int32_t>{545}, int32_t(0));
    // Both flag bytes are written either way, so the pattern's values cannot leak in. The lathe
    // shape sets the same byte as drilling from entries, which shows that the byte counts only on
    // mill drilling.
    info.set(OpInfoField<uint8_t>{3279}, uint8_t(shape == kDrillEntries || shape == kLatheKind0Flagged));
    info.set(OpInfoField<uint8_t>{3280}, uint8_t(shape == kDrillGeometry));
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessTool(n, 4);  // a process without a usable tool counts as incomplete
    SetProcessOpInfo(n, info);
  }
};

TEST_F(ProcessSplit, EachProcessGoesWhereItsRecordSays) {
  struct Case {
    const char* what;
    Shape shape;
    const char* name;
    bool first, second;
  };
  // Any non-zero answer keeps a solid process of a custom type in the first list. "Gone" is left
  // without an entry on purpose, to stand for a type with no callback.
  gEvent40["Yes"] = 7;
  gEvent40["No"] = 0;
  const Case cases[] = {
      {"plain process", kPlain, "", false, true},
      {"solid process", kSolid, "", true, false},
      {"solid custom type answering non-zero", kSolid, "Yes", true, false},
      {"solid custom type answering zero", kSolid, "No", false, true},
      {"solid custom type without a callback", kSolid, "Gone", false, true},
      {"plain custom type is not asked", kPlain, "Yes", false, true},
      {"drilling without hole flags", kDrill, "", false, true},
      {"drilling from entries", kDrillEntries, "", true, true},
      {"drilling from geometry", kDrillGeometry, "", true, true},
      {"lathe record with the same byte set", kLatheKind0Flagged, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh process list for each case, so process 3 is the only one being split.
    InitProcessList();
    AddProcess(3, c.shape, c.name);
    std::vector<int16_t> first, second;
    SplitProcessesForCreation(first, second, false);
    EXPECT_EQ(first, c.first ? std::vector<int16_t>{3} : std::vector<int16_t>{});
    EXPECT_EQ(second, c.second ? std::vector<int16_t>{3} : std::vector<int16_t>{});
  }
  // Only solid processes of a custom type are asked, with the process number.
  EXPECT_EQ(gAsked, (std::vector<std::pair<std::string, int32_t>>{
                        {"Yes", 3}, {"No", 3}, {"Gone", 3}}));
}

TEST_F(ProcessSplit, AFailedCheckIsAlertedAndLeavesTheProcessOut) {
  AddProcess(1, kSolid);
  AddProcess(2, kDrillEntries);
  AddProcess(4, kPlain);
  AddProcess(5, kPlain, "", 1);  // incomplete: not looked at
  // Process 2 would normally go into both lists. Failing the check keeps it out of both, and its
  // code is raised once, not once per list.
  gCheckCodes[2] = -6006;
  gCheckCodes[5] = -6004;
  std::vector<int16_t> first, second;
  SplitProcessesForCreation(first, second, false);
  EXPECT_EQ(first, (std::vector<int16_t>{1}));
  EXPECT_EQ(second, (std::vector<int16_t>{4}));
  EXPECT_EQ(gAlerted, (std::vector<int32_t>{-6006}));
}

TEST_F(ProcessSplit, TidySortsAndDropsDuplicatesOfWhatTheListsHeld) {
  AddProcess(2, kDrillGeometry);
  AddProcess(6, kPlain);
  for (bool tidy : {false, true}) {
    SCOPED_TRACE(tidy);
    // The lists start with content. Without tidying, the split only appends: 2 to the first, then
    // 2 and 6 to the second. Tidying sorts and removes repeats, turning {9, 2, 2} into {2, 9}. The
    // 9 stays although no such process exists, so earlier entries are not checked.
    std::vector<int16_t> first = {9, 2}, second = {6};
    SplitProcessesForCreation(first, second, tidy);
    if (tidy) {
      EXPECT_EQ(first, (std::vector<int16_t>{2, 9}));
      EXPECT_EQ(second, (std::vector<int16_t>{2, 6}));
    } else {
      EXPECT_EQ(first, (std::vector<int16_t>{9, 2, 2}));
      EXPECT_EQ(second, (std::vector<int16_t>{6, 2, 6}));
    }
  }
}

TEST_F(ProcessSplit, WithoutACheckEveryCompleteProcessTakesPart) {
  // Takes out the check that SetUp installed; with none present, a process counts as passed.
  SetProcessCreationCheckHooks({});
  AddProcess(7, kPlain);
  std::vector<int16_t> first, second;
  SplitProcessesForCreation(first, second, true);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<int16_t>{7}));
}

// The path check of new operations. Paths are written as lines between points; a point with a
// NaN coordinate makes a line no machine can run.
class NewOpPaths : public OpTableUtils {
 protected:
  void SetUp() override {
    OpTableUtils::SetUp();
    InstallOpAccessHooks();  // the path layer finds the operations' slots and kinds through them
  }
  // Also drops the preference loader, which only one test installs, so it cannot affect later ones
  // even if that test stops early.
  void TearDown() override {
    SetOpAccessHooks(OpAccessHooks{});
    SetPartMachiningPrefLoader(nullptr);
    OpTableUtils::TearDown();
  }
  // Sets only the type and the two end points; arcs need their circle data filled in separately.
  static CFeature Line(TPt3d a, TPt3d b, int32_t type = kFeatLine) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  // A sound path of three lines, the second of them replaced by what is given.
  static std::vector<CFeature> PathWith(const CFeature& middle) {
    // The outer lines end at {1, 0, 0} and start at {1, 1, 0}, so a middle line between these
    // points makes the path continuous.
    return {Line({0, 0, 0}, {1, 0, 0}), middle, Line({1, 1, 0}, {0, 1, 0})};
  }
  // End points serve as identities of the lines, showing which survived and in what order. A path
  // that cannot be opened gives an empty list.
  static std::vector<TPt3d> Ends(int16_t op) {
    std::vector<TPt3d> ends;
    CPath path;
    if (!path.open_ex(0, GetOpDataIndex(op), false, 0, 0)) return ends;
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f)) ends.push_back(f.end());
    path.close();
    return ends;
  }
};

TEST_F(NewOpPaths, BadMovesAreTakenOutAndReported) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CFeature sound = Line({1, 0, 0}, {1, 1, 0});
  const CFeature broken = Line({1, 0, 0}, {1, nan, 0});
  const CFeature standing = Line({1, 0, 0}, {1, 0, 0});
  const CFeature rapidNowhere = Line({1, 0, 0}, {1, 0, 0}, kFeatRapid);
  CFeature infiniteArc = Line({1, 0, 0}, {1, 1, 0}, kFeatCircle);
  // Only the start is damaged while the end stays finite, so checking end points alone would miss
  // it.
  infiniteArc.u.std_feat.start[0] = std::numeric_limits<double>::infinity();
  // Start and end coincide, but a rotary line may still turn the part, so even the strict check
  // has to keep it.
  const CFeature turning = Line({1, 0, 0}, {1, 0, 0}, kFeatLineABC);  // turns in place
  struct Case {
    const char* what;
    CFeature middle;
    bool strict;
    int16_t code;
  };
  const Case cases[] = {
      {"sound path", sound, true, 0},
      {"line to a NaN point", broken, false, -5267},
      {"arc from an infinite point", infiniteArc, false, -5267},
      {"line that goes nowhere, lenient", standing, false, 0},
      {"line that goes nowhere, strict", standing, true, -5267},
      {"rapid that goes nowhere, strict", rapidNowhere, true, -5267},
      {"rotary line without a move, strict", turning, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous round's operation, so each case starts from a newly written path.
    KillOp(1);
    MakeOp(1, Info(0, 2), 3);
    WriteOpPath(1, PathWith(c.middle));
    // The code reports that something was taken out, although the path has been repaired by then.
    // Strict only adds moves that go nowhere; broken coordinates fail either way.
    EXPECT_EQ(ValidateNewOpPaths({1}, c.strict), c.code);
    const std::vector<TPt3d> ends = Ends(1);
    if (c.code == 0) {
      EXPECT_EQ(ends.size(), 3u);  // untouched
    } else {
      // The failing line is gone, the others kept in their order under the same key.
      ASSERT_EQ(ends.size(), 2u);
      EXPECT_EQ(ends[0], (TPt3d{1, 0, 0}));
      EXPECT_EQ(ends[1], (TPt3d{0, 1, 0}));
    }
  }
}

TEST_F(NewOpPaths, OnlyMillCutsWithoutACustomTypeAreLookedAt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // This path would give -5267 on a checked mill cut, so a result of 0 with all three lines still
  // there proves the operation was skipped.
  const std::vector<CFeature> broken = PathWith(Line({1, 0, 0}, {nan, 1, 0}));
  trOpInfo custom = Info(0, 1);
  custom.setCustomName("Theirs");
  const struct {
    const char* what;
    trOpInfo info;
  } cases[] = {{"drilling", Info(0, 0)}, {"mill kind 3", Info(0, 3)},
               {"lathe", Info(1, 1)}, {"custom type", custom}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KillOp(2);
    MakeOp(2, c.info, 3);
    WriteOpPath(2, broken);
    // Skipped operations do not count as operations without a toolpath.
    EXPECT_EQ(ValidateNewOpPaths({2}, true), 0);
    EXPECT_EQ(Ends(2).size(), 3u);
  }
}

TEST_F(NewOpPaths, NoToolpathAnywhereIsItsOwnCode) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With no operations at all, none has a toolpath, which gives the same code as operations that
  // lack one.
  EXPECT_EQ(ValidateNewOpPaths({}, false), -5265);
  MakeOp(1, Info(0, 1), 3);  // no path written
  MakeOp(2, Info(0, 4), 3);
  EXPECT_EQ(ValidateNewOpPaths({1, 2}, false), -5265);
  // The two numbers outside the table are not counted as lacking a path, so not every number given
  // lacks one and the result is 0.
  EXPECT_EQ(ValidateNewOpPaths({1, 0, 16001}, false), 0);  // numbers outside are not counted
  WriteOpPath(2, PathWith(Line({1, 0, 0}, {1, 1, 0})));
  // One operation with a path is enough; operation 1 still has none.
  EXPECT_EQ(ValidateNewOpPaths({1, 2}, false), 0);
  MakeOp(3, Info(0, 1), 3);
  WriteOpPath(3, PathWith(Line({1, 0, 0}, {1, 1, nan})));
  EXPECT_EQ(ValidateNewOpPaths({1, 2, 3}, false), -5267);  // a repair outranks the rest
}

TEST_F(NewOpPaths, TinyArcsBecomeLinesWhenThePartAsks) {
  // An arc of radius 100 over a chord of 0.01 bulges far less than the accuracy.
  CFeature arc = Line({1, 0, 0}, {1.01, 0, 0}, kFeatCircle);
  // The bulge is about chord² / (8 × radius), here 0.0001 / 800 = 0.000000125. The centre lies
  // midway along the chord in x and 100 below it, so both ends are on the circle.
  arc.u.std_feat.feat_type.acircle = FeatCircle{100, {1.005, -100, 0}, 0};  // clockwise: the minor arc
  for (const uint8_t flag : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(int(flag));
    // Static so the loader lambda can read the current value without a capture.
    static uint8_t gFlag;
    gFlag = flag;
    SetPartMachiningPrefLoader([](PartMachiningPref& p) {
      p = DefaultPartMachiningPref();
      p.flags[0] = gFlag;
    });
    KillOp(1);
    MakeOp(1, Info(0, 1), 3);
    WriteOpPath(1, {Line({0, 0, 0}, {1, 0, 0}), arc});
    // Turning an arc into a line is not a repair, so the result is 0 with the preference on or
    // off.
    EXPECT_EQ(ValidateNewOpPaths({1}, false), 0);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 0, 0));
    // Index 1 is the arc; the line written before it has index 0.
    EXPECT_EQ(path.type_at(1), flag ? kFeatLine : kFeatCircle);
    path.close();
  }
}

}  // namespace

namespace {

// Operation numbers passed with event 9, in order of arrival. No fixture clears it, so the test
// does so before each round.
std::vector<int32_t> gAnnounced;

TEST_F(OpTableUtils, NewOperationsAreAnnouncedInOrderAfterTheGroupIsSavedWhenMarked) {
  OpServiceHooks hooks;
  hooks.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
    if (event == 9) gAnnounced.push_back(a);
    return false;
  };
  hooks.getToolStatus = [](int32_t) { return int32_t(2); };  // the process's tool exists
  SetOpServiceHooks(hooks);
  InitProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, Info(0, 1));
  // The current group's id is also the id under which its saved "prcs" part is looked up below.
  const int16_t group = GetCurrentGroupId();
  ASSERT_GT(group, 0);
  // Made in the order 4, 2 and announced the same way, so sorting by number would be noticed.
  MakeOp(4, Info(0, 1), 3);
  MakeOp(2, Info(0, 1), 3);
  struct Case {
    uint8_t marker;
    bool noSave;
    bool saved;
  };
  // Saving needs the marker set and noSave off. The saving case comes last because the part it
  // stores would still be there for the checks after it.
  for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{1, false, true}}) {
    gAnnounced.clear();
    SetProcessGroupMarker(c.marker);
    AnnounceNewOps({4, 2}, c.noSave);
    EXPECT_EQ(gAnnounced, (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(PartHas("prcs", group), c.saved) << int(c.marker) << c.noSave;
  }
  // Marker, process list and groups are global, so they are put back before another test runs.
  SetProcessGroupMarker(0);
  DisposeProcessList();
  DisposeProcessGroups();
}

}  // namespace

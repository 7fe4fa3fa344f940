#include "document/op_table_utils.h"

#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"
#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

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

  static std::u16string Comment(int16_t op) {
    std::u16string s(size_t(GetOpCommentLength(op)) + 1, u'\0');
    GetOpCommentW(s.data(), op);
    return s.c_str();
  }
  static std::u16string UtilText(int16_t op, bool atStart) {
    std::u16string s(size_t(GetOpUtilTextLength(op, atStart)) + 1, u'\0');
    GetOpUtilTextW(s.data(), atStart, op);
    return s.c_str();
  }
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
  EXPECT_EQ(std::memcmp(&a.info, &b.info, sizeof a.info), 0);
  char data[8] = {};
  ASSERT_EQ(GetOpCustomData(6, data), 4);
  EXPECT_EQ(std::string(data, 4), "abcd");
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
  CopyOp(3, 3);
  EXPECT_EQ(GetOpListState().slotCount, before);
}

TEST_F(OpTableUtils, SlotOwnerIsGoneOnceKilled) {
  MakeOp(3, Info(0, 1), 4);
  const int16_t slot = GetOpDataIndex(3);
  EXPECT_EQ(GetOpNumberOfSlot(slot), 3);
  EXPECT_EQ(GetOpNumberOfSlot(-1), 0);
  KillOp(3);
  EXPECT_EQ(GetOpNumberOfSlot(slot), 0);
}

TEST_F(OpTableUtils, PurgeFreesOnlyRecordsNoOperationUses) {
  MakeOp(1, Info(0, 1), 4);
  MakeOp(2, Info(0, 1), 4);
  CommitOpSlots();
  GetOpListState().dataChanged = 0;
  PurgeOrphanSlots();
  EXPECT_EQ(GetOpListState().dataChanged, 0);
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_EQ(GetOpStatus(2), 2);
  // Number 2 loses its entry; its record stays in use with no owner.
  const int16_t orphan = GetOpDataIndex(2);
  SetOpEntry(2, 0);
  PurgeOrphanSlots();
  EXPECT_EQ(GetOpListState().dataChanged, 1);
  OpRecord r;
  ASSERT_TRUE(GetOpSlotRecord(orphan, r));
  EXPECT_TRUE(r.isFree());
  ASSERT_TRUE(GetOpSlotRecord(GetOpDataIndex(1), r));
  EXPECT_FALSE(r.isFree());
}

TEST_F(OpTableUtils, EntryEditsKeepTheOtherBits) {
  Handle list = NewHandleClear(8);  // numbers 0..3
  WriteLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2, uint16_t(0x8000 | 0x0123));
  SetEntrySlot(list, 1, 0x0456);
  EXPECT_EQ(ReadLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2), 0x8456);
  EXPECT_EQ(SetEntryStatus(list, 1, 3), 0xc456);
  EXPECT_EQ(SetEntryStatus(list, 1, 0), 0x0456);
  SetEntrySlot(list, 1, -1);  // only 14 bits are a slot
  EXPECT_EQ(ReadLE<uint16_t>(reinterpret_cast<uint8_t*>(*list) + 2), 0x3fff);
  EXPECT_EQ(SetEntryStatus(list, 4, 2), 0);  // beyond the handle
  EXPECT_EQ(SetEntryStatus(list, -1, 2), 0);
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
    ASSERT_TRUE(stock.open_ex(5, int16_t(OpSlotPathIndex(5, a)), false, 1, 0));
    stock.append(CFeature{});
    ASSERT_TRUE(stock.close());
  }
  std::vector<int16_t> list = {99};
  CollectPathSlots(list);
  EXPECT_EQ(list, (std::vector<int16_t>{c}));
  KillOp(2);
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
  EXPECT_EQ(FindSiblingLatheOp(1), 4);
  EXPECT_EQ(FindSiblingLatheOp(2), 2);  // itself
  EXPECT_EQ(FindSiblingLatheOp(9), -1);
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
  EXPECT_EQ(list, (std::vector<int16_t>{2, 2, 4}));  // appended as they are found
}

int32_t gDupUndoKind = 0;

TEST_F(OpTableUtils, DupWithNewSlotKeepsEverythingButTheSlot) {
  OpServiceHooks hooks;
  hooks.lastUndoKind = [] { return gDupUndoKind; };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(0, 1), 4);
  for (int32_t undoKind : {0, 5}) {  // without and with copy-on-write of records
    SCOPED_TRACE(undoKind);
    gDupUndoKind = 0;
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
    EXPECT_TRUE(IsOpTileSelected(op));
    EXPECT_EQ(GetOpStatus(1), 2);
    if (undoKind == 5) EXPECT_EQ(PathCount(0, old), 2);  // the old record keeps its own for undo
    gDupUndoKind = 0;
    CommitOpSlots();
  }
}

}  // namespace

/*
 * Checks how the operation table is stored in a part: the "ocel" list holds a two-byte entry per
 * operation number and "ops " holds the records those entries point to. The tests go either from
 * operations in memory through SaveOpList to the stored bytes, or from hand-made bytes through
 * ForgetTables and LoadOpList back to the table. Later tests follow the resources filed under a
 * record's slot when the slot is copied, reverted or freed.
 */
#include "document/op_persist.h"

#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using opstest::OpsTest;

class OpPersist : public OpsTest {
 protected:
  // A stored list with entries {op: entry} and a table of records whose machine types are given.
  void PutTable(const std::vector<std::pair<int16_t, uint16_t>>& entries,
                const std::vector<int32_t>& machineTypes) {
    std::string list(kOpListBytes, '\0');
    for (auto [op, e] : entries) {
      // An entry is stored low byte first at twice the operation number. Its top two bits are the
      // status and the lower 14 the record: 0x8001 for operation 2 puts 0x01 in byte 4 and 0x80 in
      // byte 5, meaning status 2 on record 1.
      list[size_t(2 * op)] = char(e & 0xFF);
      list[size_t(2 * op + 1)] = char(e >> 8);
    }
    std::string data(machineTypes.size() * kOpRecordSize, '\0');
    // Only the machine type behind the record head is filled in; the rest of the record stays
    // zero.
    for (size_t s = 0; s < machineTypes.size(); ++s)
      WriteLE<int32_t>(reinterpret_cast<uint8_t*>(data.data()) + s * kOpRecordSize + kOpHeadSize,
                       machineTypes[s]);
    PutPartRes("ocel", 0, list);
    PutPartRes("ops ", 0, data);
  }
};

TEST_F(OpPersist, FirstSaveWritesBothResourcesAtTheirSizes) {
  MakeOp(1, Info(0, 1), 1);
  MakeOp(2, Info(1, 0), 2);
  ASSERT_TRUE(SaveOpList());
  EXPECT_EQ(PartResBytes("ocel", 0).size(), size_t(kOpListBytes));
  EXPECT_EQ(PartResBytes("ops ", 0).size(), size_t(2 * kOpRecordSize));
  EXPECT_EQ(PartResName("ocel", 0), "Operation cell list");
  EXPECT_EQ(PartResName("ops ", 0), "Operation list");
}

TEST_F(OpPersist, SecondSaveWithoutChangeWritesNothing) {
  MakeOp(1, Info(0, 1), 1);
  ASSERT_TRUE(SaveOpList());
  // The count of freed bytes serves as a trace of rewriting: it must stand still for a save
  // without changes and grow by exactly one record when only the table is replaced.
  const int32_t before = gDocFreedBytes;
  UseResFile(partRef_);
  Handle list = Get1Resource(FourCC("ocel"), 0);
  ASSERT_NE(list, nullptr);
  UpdateResFile(partRef_);  // writes the part; the marks go
  ASSERT_EQ(GetResAttrs(list) & resChanged, 0);
  ASSERT_TRUE(SaveOpList());
  EXPECT_EQ(gDocFreedBytes, before);
  EXPECT_EQ(GetResAttrs(list) & resChanged, 0);
  SetOpTool(1, 4);  // a record change writes the table only
  ASSERT_TRUE(SaveOpList());
  EXPECT_EQ(gDocFreedBytes, before + kOpRecordSize);
  EXPECT_EQ(GetResAttrs(list) & resChanged, 0);
}

// Operation 2 is left out on purpose, so the gap must survive as status 0, and operation 3 keeps
// status 1 next to the complete operation 1. The records are compared byte by byte, which also
// covers fields without a check of their own here.
TEST_F(OpPersist, OperationsSurviveSaveAndReopenRecordForRecord) {
  trOpInfo a = Info(0, 2, 3);
  trOpInfo b = Info(1, 3, 4);
  MakeOp(1, a, 5, 7, 2);
  MakeOp(3, b, 6, 7, 3, 1);
  std::vector<OpRecord> before(2);
  GetOpRecord(1, before[0]);
  GetOpRecord(3, before[1]);
  SaveAndReopen();
  EXPECT_EQ(GetOpStoredStatus(1), 2);
  EXPECT_EQ(GetOpStoredStatus(2), 0);
  EXPECT_EQ(GetOpStoredStatus(3), 1);
  std::vector<OpRecord> after(2);
  GetOpRecord(1, after[0]);
  GetOpRecord(3, after[1]);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(&before[i], &after[i], sizeof(OpRecord)), 0) << i;
  EXPECT_EQ(GetOpProcessID(3), 7);
  EXPECT_EQ(GetOpProcessItem(3), 3);
  EXPECT_EQ(GetOpListState().listChanged, 0);
  EXPECT_EQ(GetOpListState().dataChanged, 0);
}

TEST_F(OpPersist, FreeRecordsOfALoadedTableAreUsedFirst) {
  // Machine type 2 marks a record as free, here records 3 and 7. Records such as 2 and 4 belong to
  // no operation either, but without that mark they are not handed out. When 3 and 7 are used up
  // the hint is 9, the end of the table, and the next request makes it grow to 10 records.
  PutTable({{1, 0x8000}, {2, 0x8001}}, {0, 0, 0, 2, 0, 0, 0, 2, 0});
  ForgetTables();
  ASSERT_TRUE(LoadOpList());
  EXPECT_EQ(GetOpListState().freeHint, 3);
  EXPECT_EQ(AllocOpSlot(), 3);
  EXPECT_EQ(GetOpListState().freeHint, 7);
  EXPECT_EQ(AllocOpSlot(), 7);
  EXPECT_EQ(GetOpListState().freeHint, 9);
  EXPECT_EQ(AllocOpSlot(), 9);
  EXPECT_EQ(GetOpListState().slotCount, 10);
}

// With three records the valid slots are 0 to 2, so 0x8003 is one too far. Two entries may not
// share a record even if their status differs, as 0x8002 and 0xC002 do. Once a table is refused,
// new operations and saving are refused too, which keeps the stored bytes as they were.
TEST_F(OpPersist, DamagedTablesAreRefusedAndLeftAsStored) {
  struct Case {
    const char* what;
    size_t listSize;
    uint16_t entry;   // of operation 5
    uint16_t entry9;  // of operation 9
    size_t records;
  } cases[] = {
      {"short list", 32000, 0, 0, 1},
      {"long list", 32004, 0, 0, 1},
      {"entry past the table", kOpListBytes, 0x8003, 0, 3},
      {"incomplete entry past the table", kOpListBytes, 0x4000 | 9, 0, 3},
      {"two operations on one record", kOpListBytes, 0x8001, 0x8001, 3},
      {"a second status naming the same record", kOpListBytes, 0x8002, 0xC002, 3},
      {"an incomplete operation on a live record", kOpListBytes, 0x4000, 0x8000, 3},
  };
  for (const Case& c : cases) {
    // Without this the alert of the previous case would satisfy the check for this one.
    OSKClearMessageBoxLog();
    std::string list(c.listSize, '\0');
    // Bytes 10 and 11 are the entry of operation 5, bytes 18 and 19 that of operation 9.
    list[10] = char(c.entry & 0xFF);
    list[11] = char(c.entry >> 8);
    list[18] = char(c.entry9 & 0xFF);
    list[19] = char(c.entry9 >> 8);
    PutPartRes("ocel", 0, list);
    PutPartRes("ops ", 0, std::string(c.records * kOpRecordSize, '\0'));
    ForgetTables();
    EXPECT_FALSE(LoadOpList()) << c.what;
    EXPECT_TRUE(OpTableDamaged()) << c.what;
    EXPECT_TRUE(Alerted("operation table of this part is damaged")) << c.what;
    EXPECT_FALSE(NewOp(1)) << c.what;
    EXPECT_FALSE(SaveOpList()) << c.what;
    EXPECT_EQ(PartResBytes("ocel", 0), list) << c.what;
  }
}

// The entry 0x3fff points far past the two records, but its status bits are 0, so the slot is not
// checked.
TEST_F(OpPersist, StaleSlotBitsOfEmptyEntriesAreAccepted) {
  PutTable({{1, 0x8000}, {2, 0x3fff}, {3, 0x0000}}, {0, 2});
  ForgetTables();
  ASSERT_TRUE(LoadOpList());
  EXPECT_EQ(GetOpStoredStatus(2), 0);
  EXPECT_EQ(GetOpListState().freeHint, 1);
}

TEST_F(OpPersist, ARefusedAddIsTriedAgainAtTheNextSave) {
  MakeOp(1, Info(0, 1), 1);
  ResetPathTables();  // only the table's own resources are under test here
  const int16_t real = refnums.docRefNum;
  refnums.docRefNum = 99;  // a part that cannot be made current: the add is refused
  EXPECT_FALSE(SaveOpList());
  EXPECT_TRUE(Alerted("AddDocResCk: AddResource failure."));
  // Both marks must outlast the failed save, because a save without them writes nothing.
  EXPECT_EQ(GetOpListState().listChanged, 1);
  EXPECT_EQ(GetOpListState().dataChanged, 1);
  refnums.docRefNum = real;
  EXPECT_TRUE(SaveOpList());
  EXPECT_EQ(PartResBytes("ocel", 0).size(), size_t(kOpListBytes));
  EXPECT_EQ(GetOpListState().listChanged, 0);
}

// Only whole records count, so the 100 extra bytes do not raise the slot count. The tool change is
// needed to make the save rewrite the table, and that drops the tail.
TEST_F(OpPersist, TrailingBytesOfTheTableAreNotARecord) {
  PutTable({{1, 0x8000}}, {0});
  PutPartRes("ops ", 0, PartResBytes("ops ", 0) + std::string(100, '\7'));
  ForgetTables();
  ASSERT_TRUE(LoadOpList());
  EXPECT_EQ(GetOpListState().slotCount, 1);
  SetOpTool(1, 2);
  ASSERT_TRUE(SaveOpList());
  EXPECT_EQ(PartResBytes("ops ", 0).size(), size_t(kOpRecordSize));
}

TEST_F(OpPersist, SlotResourcesFollowACopyOnWriteMove) {
  static int kind = 0;
  OpServiceHooks hooks;
  hooks.lastUndoKind = [] { return kind; };
  SetOpServiceHooks(hooks);
  MakeOp(1, Info(0, 1), 1);
  // Settles the slot first, so that the later tool change has to leave the old record for undo and
  // take a new one.
  CommitOpSlots();
  const int16_t s = GetOpDataIndex(1);
  PutPartRes("opcm", s, "comment", "Operation comment");
  PutPartRes("hist", s, "hist", "Stock History");
  // The start utility is filed under s + 1 and the end utility under ~s, which equals -(s + 1).
  // For slot 0 these are 1 and -1, so the two never collide.
  PutPartRes("util", int16_t(s + 1), "start", "Utility at Start");
  PutPartRes("util", int16_t(~s), "end", "Utility at End");
  PutPartRes("cust", s, "plain");
  PutPartRes("cusx", s, "streams");
  kind = 4;
  SetOpTool(1, 2);
  const int16_t n = GetOpDataIndex(1);
  ASSERT_NE(n, s);
  EXPECT_EQ(PartResBytes("opcm", n), "comment");
  // The comment resource arrives without its name, whereas the stock history keeps its own.
  EXPECT_EQ(PartResName("opcm", n), "");
  EXPECT_EQ(PartResName("hist", n), "Stock History");
  EXPECT_EQ(PartResBytes("util", int16_t(n + 1)), "start");
  EXPECT_EQ(PartResBytes("util", int16_t(~n)), "end");
  EXPECT_FALSE(PartHas("opcm", s));
  EXPECT_FALSE(PartHas("util", int16_t(~s)));
  // Custom data is copied: the old slot keeps its own until it is freed.
  EXPECT_EQ(PartResBytes("cust", n), "plain");
  EXPECT_EQ(PartResBytes("cusx", n), "streams");
  EXPECT_EQ(PartResBytes("cust", s), "plain");
  CommitOpSlots();
  EXPECT_FALSE(PartHas("cust", s));
  EXPECT_FALSE(PartHas("cusx", s));
  // Undoing the move brings the slot resources back.
  kind = 0;
  // The move from s to n is entered by hand, so that the revert has a pair to take back.
  GetOpListState().movedFrom = {s};
  GetOpListState().movedTo = {n};
  RevertOpSlotMoves();
  EXPECT_EQ(PartResBytes("opcm", s), "comment");
  EXPECT_EQ(PartResName("hist", s), "Stock History");
}

// The two kinds are stored independently: a null handle removes the "cust" copy of slot 5 and
// leaves its "cusx" copy alone.
TEST_F(OpPersist, CopyingCustomDataKeepsBothKinds) {
  PutPartRes("cust", 1, "A");
  PutPartRes("cusx", 1, "BB");
  StoreOpCustomCopy(5, GetSlotCustomHandle(1, false));
  StoreOpCustomXCopy(5, GetSlotCustomHandle(1, true));
  EXPECT_EQ(PartResBytes("cust", 5), "A");
  EXPECT_EQ(PartResBytes("cusx", 5), "BB");
  StoreOpCustomCopy(5, nullptr);
  EXPECT_FALSE(PartHas("cust", 5));
  EXPECT_EQ(PartResBytes("cusx", 5), "BB");
}

// Both operations belong to process 5 and none to 6, so the three resource types of 6 must go
// while 5 stays.
TEST_F(OpPersist, PruningKeepsTheGroupsOperationsUse) {
  MakeOp(1, Info(0, 1), 1, 5, 1);
  MakeOp(2, Info(0, 1), 1, 5, 2);
  for (const char* t : {"prcs", "pcst", "pshp"}) {
    // The helper takes the type as an array of five characters, a length the loop's pointer no
    // longer carries. The cast holds because each name has four letters and the closing zero.
    PutPartRes(*reinterpret_cast<const char(*)[5]>(t), 5, "x");
    PutPartRes(*reinterpret_cast<const char(*)[5]>(t), 6, "y");
  }
  PruneProcessResources();
  EXPECT_TRUE(PartHas("prcs", 5));
  EXPECT_TRUE(PartHas("pshp", 5));
  EXPECT_FALSE(PartHas("prcs", 6));
  EXPECT_FALSE(PartHas("pcst", 6));
  EXPECT_FALSE(PartHas("pshp", 6));
}

TEST_F(OpPersist, FreeingASlotRemovesItsResources) {
  MakeOp(1, Info(0, 1), 1);
  // The slot is read before the operation is killed, since afterwards the number no longer leads
  // to it.
  const int16_t s = GetOpDataIndex(1);
  for (const char* t : {"cust", "cusx", "hist", "opcm"})
    PutPartRes(*reinterpret_cast<const char(*)[5]>(t), s, "x");
  PutPartRes("util", int16_t(s + 1), "x");
  KillOp(1);
  for (const char* t : {"cust", "cusx", "hist", "opcm"})
    EXPECT_FALSE(PartHas(*reinterpret_cast<const char(*)[5]>(t), s)) << t;
  EXPECT_FALSE(PartHas("util", int16_t(s + 1)));
}

}  // namespace

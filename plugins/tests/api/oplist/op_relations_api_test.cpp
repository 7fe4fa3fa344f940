// Parent and child operations and the transfer coordinate systems through the exported
// functions, on a part of a parent, two children and operations of status 1.
#include "plugins/api/oplist/op_relations_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_kinds.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/custom/custom_data_api.h"
#include "plugins/api/oplist/op_lists_api.h"

namespace {

// Checks the parent and child link between operations, held in a 4-byte custom data entry, and the
// transfer coordinate systems held in a second entry. Related operations carry the same relation
// id, the parent's positive and the child's negative, so the walks find one from the other by
// searching the visible operations. Tests write through the exported setters, then compare the raw
// bytes from Entry and the getters' answers; Le32 builds the expected bytes in the host's byte
// order.
std::string Le32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

class OpRelationsApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    // One test turns this global switch off, so each set-up turns it on again; operation 5 below
    // is then hidden from the walks.
    SetApiOnlyCompleteOps(true);
    for (int16_t op : {1, 2, 3, 4, 6}) MakeOp(op, BlankInfo(0, 1), 1);
    MakeOp(5, BlankInfo(0, 1), 1, -1, 0, 1);  // incomplete
    InitProcessList();
    NewProcessSlot(kProc);
    SetProcessStatus(kProc, 2);
    SetProcessTool(kProc, 1);
  }
  void TearDown() override {
    SetOpKindHooks(OpKindHooks{});
    rPart.open = 0;
    OpsTest::TearDown();
  }
  static std::string Entry(int32_t op, const char* name) {
    int32_t size = 0;
    EXPECT_EQ(qv_GetOpCustomDataSizeEx(op, name, &size), 0);
    std::string bytes(size_t(size), '\0');
    EXPECT_EQ(qv_GetOpCustomDataEx(op, name, bytes.data()), 0);
    return bytes;
  }
  static constexpr int32_t kProc = 2;
};

TEST_F(OpRelationsApi, KindsAndIdsRoundTrip) {
  struct Case {
    int32_t kind, id, stored, readKind, readId;
  };
  // Kinds 0 and 5 are accepted but store 0, which reads back as no relation, with the id lost.
  // Kind 2 stores 7 as -7, so the sign alone tells child from parent.
  const Case cases[] = {{1, 7, 7, 1, 7}, {2, 7, -7, 2, 7}, {0, 7, 0, 0, 0}, {5, 7, 0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(qv_SetOpRelationData(3, c.kind, c.id), 0);
    EXPECT_EQ(Entry(3, "TpTrans_Relation"), Le32(c.stored)) << c.kind;
    int32_t kind = -1, id = -1;
    EXPECT_EQ(qv_GetOpRelationData(3, &kind, &id), 0);
    EXPECT_EQ(kind, c.readKind) << c.kind;
    EXPECT_EQ(id, c.readId) << c.kind;
  }
  // No entry: no relation; an entry of another size and a missing operation cannot be read.
  int32_t kind = -1, id = -1;
  EXPECT_EQ(qv_GetOpRelationData(4, &kind, &id), 0);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(qv_SetOpCustomDataEx(4, "TpTrans_Relation", 3, "abc"), 0);
  EXPECT_EQ(qv_GetOpRelationData(4, &kind, &id), -1);
  EXPECT_EQ(qv_IsParentOp(4), -1);
  EXPECT_EQ(qv_GetOpRelationData(9, &kind, &id), -1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(id, 0);
}

TEST_F(OpRelationsApi, WalksFindParentAndChildrenAmongVisibleOperations) {
  ASSERT_EQ(qv_SetOpRelationData(2, 1, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(3, 2, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(5, 2, 4), 0);  // incomplete: hidden while the switch is on
  ASSERT_EQ(qv_SetOpRelationData(6, 2, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(1, 2, 9), 0);  // a child without a parent
  // These return the relation id, 4, and not an operation number; the wrong role gives -2, where
  // an entry of the wrong size gives -1.
  EXPECT_EQ(qv_IsParentOp(2), 4);
  EXPECT_EQ(qv_IsChildOp(2), -2);
  EXPECT_EQ(qv_IsChildOp(6), 4);

  int32_t parent = -1;
  EXPECT_EQ(qv_FindParentOp(6, &parent), 0);
  EXPECT_EQ(parent, 2);
  EXPECT_EQ(ParentOpOrSelf(6), 2);
  // No operation heads relation 9, so the search gives -1 and a parent of 0, while ParentOpOrSelf
  // falls back to the operation itself.
  EXPECT_EQ(qv_FindParentOp(1, &parent), -1);
  EXPECT_EQ(parent, 0);
  EXPECT_EQ(ParentOpOrSelf(1), 1);
  EXPECT_EQ(qv_FindParentOp(2, &parent), -2);  // not a child

  int32_t list[4] = {-9, -9, -9, -9};
  int32_t count = -1;
  EXPECT_EQ(qv_FindChildOps(2, list, 4, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{3, 6, -9}));
  EXPECT_EQ(qv_FindChildOps(2, nullptr, 0, &count), 0);
  EXPECT_EQ(count, 2);
  // Operation 5 now counts as well. The count is of children found, not written: capacity 1 takes
  // only the 3, and a second write would have put 5 over the 6 left from the first call.
  qv_HandleOnlyCompleteOps(0);
  EXPECT_EQ(qv_FindChildOps(2, list, 1, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 6);  // beyond the capacity: untouched
  EXPECT_EQ(qv_FindChildOps(3, list, 4, &count), -2);

  // The operation predicates of the document layer name the parent operation.
  WireOpListApi();
  EXPECT_TRUE(OpIsParent(2));
  EXPECT_TRUE(OpIsChild(3));
  EXPECT_FALSE(OpIsChild(2));
  ASSERT_TRUE(GetOpKindHooks().isParentOp);
  ASSERT_TRUE(GetOpKindHooks().isChildOp);
  // The hooks give operation numbers, and 0 for no match, unlike the exported calls:
  // qv_IsChildOp(6) gave relation 4, isChildOp(6) gives parent 2.
  EXPECT_EQ(GetOpKindHooks().isParentOp(2), 2);
  EXPECT_EQ(GetOpKindHooks().isParentOp(3), 0);
  EXPECT_EQ(GetOpKindHooks().isChildOp(3), 2);
  EXPECT_EQ(GetOpKindHooks().isChildOp(6), 2);
  EXPECT_EQ(GetOpKindHooks().isChildOp(1), 0);  // its parent is not there
  EXPECT_EQ(GetOpKindHooks().isChildOp(2), 0);
}

TEST_F(OpRelationsApi, DeletingAParentTakesItsChildren) {
  ASSERT_EQ(qv_SetOpRelationData(2, 1, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(3, 2, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(6, 2, 4), 0);
  ASSERT_EQ(qv_SetOpRelationData(4, 2, 8), 0);  // another relation
  WireOpListApi();
  // Children go by shared relation id: 3 and 6 have the parent's 4 and go with it, while operation
  // 4, a child in relation 8, stays.
  KillOpWithDependents(2);
  for (int16_t op : {2, 3, 6}) EXPECT_EQ(GetOpStatus(op), 0) << op;
  for (int16_t op : {1, 4}) EXPECT_EQ(GetOpStatus(op), 2) << op;
}

TEST_F(OpRelationsApi, NewRelationIdIsTheSmallestFree) {
  EXPECT_EQ(qv_GetNewRelationId(), 1);
  ASSERT_EQ(qv_SetOpRelationData(1, 1, 1), 0);
  ASSERT_EQ(qv_SetOpRelationData(2, 2, 3), 0);
  ASSERT_EQ(qv_SetOpRelationData(3, 1, 16000), 0);  // outside the ids handed out: ignored
  // Ids 1 and 3 are taken, so the gap at 2 is filled first; counting on from the highest of them
  // would give 4.
  EXPECT_EQ(qv_GetNewRelationId(), 2);
  ASSERT_EQ(qv_SetOpRelationData(5, 1, 2), 0);  // hidden
  // Ids of hidden operations do not count: operation 5 holds 2, and 2 is still offered.
  EXPECT_EQ(qv_GetNewRelationId(), 2);
}

TEST_F(OpRelationsApi, TransferBlockWritesVersionTwoFromWhatIsStored) {
  const int32_t newCS = 12;
  ASSERT_EQ(qv_TpTrans_SetCustomOpDataCS(3, nullptr, nullptr, &newCS, nullptr, nullptr), 0);
  // The block is 24 bytes: the version, four 32-bit numbers, and the flag in the last four. On a
  // first write a null argument becomes -1, or 0 for the flag.
  EXPECT_EQ(Entry(3, "QV_TptransOpCS"),
            Le32(2) + Le32(-1) + Le32(-1) + Le32(12) + Le32(-1) + std::string(4, '\0'));
  const int32_t source = 3;
  const uint8_t flag = 1;
  // Now null keeps what is stored: the 12 survives while source and flag change.
  ASSERT_EQ(qv_TpTrans_SetCustomOpDataCS(3, &source, nullptr, nullptr, nullptr, &flag), 0);
  int32_t s = 0, second = 0, n = 0, fourth = 0;
  uint8_t f = 9;
  EXPECT_EQ(qv_TpTrans_GetCustomOpDataCS(3, &s, &second, &n, &fourth, &f), 0);
  EXPECT_EQ(std::vector<int32_t>({s, second, n, fourth, f}), (std::vector<int32_t>{3, -1, 12, -1, 1}));
  EXPECT_EQ(qv_TpTrans_GetOriginalOpCS(3, &s), 0);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(qv_TpTrans_GetNewOpCS(3, &n), 0);
  EXPECT_EQ(n, 12);
  uint8_t has = 0;
  EXPECT_EQ(qv_TpTrans_OpHasCustomDataCS(3, &has), 0);
  EXPECT_EQ(has, 1);
  ASSERT_EQ(qv_TpTrans_RemoveCustomOpDataCS(3), 0);
  EXPECT_EQ(qv_TpTrans_OpHasCustomDataCS(3, &has), 0);
  EXPECT_EQ(has, 0);
  EXPECT_EQ(qv_TpTrans_GetCustomOpDataCS(3, &s, nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(qv_TpTrans_OpHasCustomDataCS(9, &has), -1);
}

TEST_F(OpRelationsApi, VersionOneBlocksAreReadAndCopiedAsVersionTwo) {
  const std::string v1 = Le32(1) + Le32(4) + Le32(5) + Le32(6) + Le32(7);
  ASSERT_EQ(qv_SetOpCustomDataEx(3, "QV_TptransOpCS", 20, v1.data()), 0);
  uint8_t f = 9;
  int32_t fourth = 0;
  // Version 1 ends before the flag, at 20 bytes, so the flag reads as 0; f starts at 9 to prove
  // that the call writes it.
  EXPECT_EQ(qv_TpTrans_GetCustomOpDataCS(3, nullptr, nullptr, nullptr, &fourth, &f), 0);
  EXPECT_EQ(fourth, 7);
  EXPECT_EQ(f, 0);
  ASSERT_EQ(qv_TpTrans_CopyCustomOpDataToProcCS(3, kProc), 0);
  int32_t size = 0;
  ASSERT_EQ(qv_GetProcessCustomDataSizeEx(kProc, "QV_TptransOpCS", &size), 0);
  ASSERT_EQ(size, 24);
  std::string got(24, '\0');
  ASSERT_EQ(qv_GetProcessCustomDataEx(kProc, "QV_TptransOpCS", got.data()), 0);
  EXPECT_EQ(got, Le32(2) + Le32(4) + Le32(5) + Le32(6) + Le32(7) + std::string(4, '\0'));
  // From an operation without a block the process's block goes.
  ASSERT_EQ(qv_TpTrans_CopyCustomOpDataToProcCS(4, kProc), 0);
  ASSERT_EQ(qv_GetProcessCustomDataSizeEx(kProc, "QV_TptransOpCS", &size), 0);
  EXPECT_EQ(size, 0);

  struct Case {
    std::string bytes;
    int32_t result;
  };
  // Version and length must agree: 20 bytes for 1, 24 for 2, else -4. A length that fits neither,
  // such as 8, gives -2, as a missing block does. The copy returns the same code as the read.
  const Case bad[] = {{Le32(2) + Le32(4) + Le32(5) + Le32(6) + Le32(7), -4},  // 20 bytes claiming 2
                      {Le32(1) + std::string(20, '\0'), -4},                  // 24 bytes claiming 1
                      {Le32(1) + Le32(4), -2}};                               // another size
  for (const Case& c : bad) {
    ASSERT_EQ(qv_SetOpCustomDataEx(3, "QV_TptransOpCS", int32_t(c.bytes.size()), c.bytes.data()), 0);
    EXPECT_EQ(qv_TpTrans_GetCustomOpDataCS(3, nullptr, nullptr, nullptr, nullptr, nullptr), c.result);
    EXPECT_EQ(qv_TpTrans_CopyCustomOpDataToProcCS(3, kProc), c.result);
  }
  EXPECT_EQ(qv_TpTrans_CopyCustomOpDataToProcCS(9, kProc), -1);
}

}  // namespace

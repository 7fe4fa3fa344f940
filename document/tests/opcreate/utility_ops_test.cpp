// Utility operations: one per machine flow a lathe utility process names, tied by sync numbers,
// regenerated in place, and the integer fields of a process's custom data they are read from.
#include "creation_fixture.h"
#include "document/custom_fields.h"
#include "document/op_texts.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

using opcreatetest::CreationTest;

constexpr const char* kType = "BarFeeder";

class UtilityOps : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    CustomDataDescriptors::ClearAll();
    // Four integer fields and one real field that only looks like a flow.
    const char* names[] = {"UserFlow", "Flow1", "Flow2", "Flow3", "Flow4"};
    // The four integers fill bytes 0 to 15 and the real fills 16 to 23, which is the 24-byte block
    // MakeUtility writes.
    const int32_t types[] = {4, 4, 4, 4, 1}, offsets[] = {0, 4, 8, 12, 16},
                  lengths[] = {4, 4, 4, 4, 8};
    ASSERT_TRUE(CustomDataDescriptors::Set(kType, 5, names, types, offsets, lengths));
    // Messages are let through and the log emptied, so tests can check both that a message came
    // and that none did. TearDown makes the process silent again.
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    qvi_SetSilent(1);
    CustomDataDescriptors::ClearAll();
    CreationTest::TearDown();
  }

  // Utility process n with the given flow fields (UserFlow, Flow1, Flow2, Flow3).
  static void MakeUtility(int16_t n, std::initializer_list<int32_t> flows) {
    trOpInfo info = Info(1, 4, uint8_t(n));
    info.setCustomName(kType);
    // All six sync numbers start at zero, so the values checked later do not come from the info
    // record built here.
    for (int32_t channel = 0; channel < 6; ++channel)
      info.set(OpInfoField<int32_t>{OpInfoCommon::kSyncOffset + 4 * channel}, int32_t(0));
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 0);
    SetProcessOpInfo(n, info);
    uint8_t block[24] = {};
    int i = 0;
    // Values fill the fields from the left, and fields not given stay zero from the cleared block.
    // At most four fit before the real field at offset 16.
    for (int32_t v : flows) std::memcpy(block + 4 * i++, &v, 4);
    const double real = 7.0;
    std::memcpy(block + 16, &real, 8);
    SetProcessCustomData(n, 24, block);
  }
  static int32_t InfoInt(int16_t op, OpInfoField<int32_t> f) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info.get(f);
  }
  static uint8_t InfoByte(int16_t op, OpInfoField<uint8_t> f) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info.get(f);
  }
};

TEST_F(UtilityOps, ProcessIntegersAreReadOnlyFromIntegerFieldsInsideTheBlock) {
  MakeUtility(1, {-1, 2, 0, 5});
  EXPECT_EQ(GetProcessCustomInt(1, "UserFlow"), -1);
  EXPECT_EQ(GetProcessCustomInt(1, "Flow3"), 5);
  EXPECT_EQ(GetProcessCustomInt(1, "Flow4"), 0);  // a real field
  EXPECT_EQ(GetProcessCustomInt(1, "Flow9"), 0);  // no such field
  // Six bytes hold all of UserFlow (bytes 0 to 3) but only half of Flow1 (bytes 4 to 7). Flow1
  // must then read as 0, not as a number pieced together from the two 9s.
  const uint8_t shortBlock[6] = {1, 0, 0, 0, 9, 9};
  SetProcessCustomData(1, 6, shortBlock);
  EXPECT_EQ(GetProcessCustomInt(1, "UserFlow"), 1);
  EXPECT_EQ(GetProcessCustomInt(1, "Flow1"), 0);  // runs past the block
}

TEST_F(UtilityOps, FlowsBecomeOperationsTiedBySyncNumbers) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> flows;
    std::vector<std::pair<int16_t, int32_t>> made;  // process offset, flow value
  };
  // The offset is the field's position, with UserFlow at 0. In {0, 2, 0, 1} the empty UserFlow
  // does not end the list; Flow1 gives {1, 2}, and the empty Flow2 stops it before Flow3's 1 is
  // reached. In {0, -2, 3} the -2 is passed over without ending the list, so Flow2 gives {2, 3}.
  const Case cases[] = {
      {"user flow and flow 1", {-1, 1}, {{0, -1}, {1, 1}}},
      {"the list ends at the first empty flow", {0, 2, 0, 1}, {{1, 2}}},
      {"other negative values are skipped", {0, -2, 3}, {{2, 3}}},
      {"no flow", {0, 0}, {}},
  };
  int16_t process = 0;
  for (const Case& c : cases) {
    // Every case uses a new process number, so operations left by earlier cases are not taken for
    // this one's siblings.
    MakeUtility(++process, c.flows);
    // The stale 99 shows that the list is emptied first, even when no operation is made.
    std::vector<int16_t> ops{99};
    NewUtilityOps(process, ops);
    ASSERT_EQ(ops.size(), c.made.size()) << c.what;
    // Read after the call, the counter is an upper bound for the sync numbers just given.
    const int32_t before = GetOpListState().syncCounter;
    for (size_t i = 0; i < ops.size(); ++i) {
      const int16_t op = ops[i];
      EXPECT_EQ(GetOpStatus(op), 2) << c.what;
      EXPECT_EQ(GetOpProcessOffset(op), c.made[i].first) << c.what;
      EXPECT_EQ(InfoInt(op, OpInfoLathe::kUtilityFlow), c.made[i].second) << c.what;
      // The first operation made is unchained and those after it are chained, whichever field the
      // first came from.
      EXPECT_EQ(InfoByte(op, OpInfoLathe::kChained), i == 0 ? 0 : 1) << c.what;
      EXPECT_EQ(GetOpProcessMatchID(op), -1) << c.what;
      trOpInfo info;
      GetOpInfo(&info, op);
      EXPECT_EQ(info.get(OpInfoLathe::kClearanceSeq), -1) << c.what;
      const int32_t sync5 = GetOpSync(op, 5), sync0 = GetOpSync(op, 0);
      // Operations made together share one number in position 5 and a different one in position 0.
      // A lone operation has nothing to be tied to, so both stay 0.
      if (ops.size() >= 2) {
        EXPECT_EQ(sync5, GetOpSync(ops[0], 5)) << c.what;
        EXPECT_EQ(sync0, GetOpSync(ops[0], 0)) << c.what;
        EXPECT_NE(sync5, sync0) << c.what;
        EXPECT_GT(sync5, 0) << c.what;
        EXPECT_LE(std::max(sync5, sync0), before) << c.what;
      } else {
        EXPECT_EQ(sync5, 0) << c.what;
        EXPECT_EQ(sync0, 0) << c.what;
      }
    }
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(UtilityOps, FreshSyncNumbersFollowTheLastOneHandedOut) {
  MakeProcess(2);
  const int16_t plain = NewOpFromProcess(2, CProcGeoID{});
  ASSERT_GT(plain, 0);
  // A number set by hand on an operation of another process also moves the count on: after 40 the
  // pair gets 41 in position 5 and 42 in position 0.
  SetOpSync(plain, 1, 40);
  MakeUtility(1, {-1, 1});
  std::vector<int16_t> ops;
  NewUtilityOps(1, ops);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(GetOpSync(ops[0], 5), 41);
  EXPECT_EQ(GetOpSync(ops[1], 0), 42);
}

TEST_F(UtilityOps, RegeneratingOneSelectedOperationReplacesItsSiblingsInPlace) {
  MakeUtility(1, {-1, 1});
  std::vector<int16_t> first;
  NewUtilityOps(1, first);
  ASSERT_EQ(first.size(), 2u);
  CustomiseOp(first[1]);
  SetOpCommentW(u"bar feed", first[0]);
  // Only the second operation is selected, while the comment was put on the first, so the checks
  // below cover both the selected one and its sibling.
  SelectOnly({first[1]});
  std::vector<int16_t> again;
  NewUtilityOps(1, again);
  // The same numbers and no new operations: the unselected sibling of flow 0 was taken along.
  EXPECT_EQ(again, first);
  EXPECT_EQ(ExistingOps(), first);
  EXPECT_EQ(GetOpFlags(first[1]), 0x80);
  EXPECT_EQ(GetOpSync(first[1], 3), 11);
  // The extra character leaves room for the terminating zero, and building the compared string
  // from c_str() cuts it off again.
  std::u16string comment(size_t(GetOpCommentLength(first[0])) + 1, u'\0');
  GetOpCommentW(comment.data(), first[0]);
  EXPECT_EQ(std::u16string(comment.c_str()), u"bar feed");
}

TEST_F(UtilityOps, WrongKindsAndRefusedToolsMakeNothing) {
  MakeProcess(1);  // a mill contour process
  // The stale 5 must be gone afterwards, so a caller cannot mistake it for a new operation when
  // the process is refused.
  std::vector<int16_t> ops{5};
  NewUtilityOps(1, ops);
  EXPECT_TRUE(ops.empty());
  // This has to be an ASSERT, because the next line reads the first log entry.
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("Non-Utility"), std::string::npos);
  EXPECT_TRUE(ExistingOps().empty());
}

}  // namespace

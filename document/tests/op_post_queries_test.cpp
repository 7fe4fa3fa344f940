// The operation queries the posting run asks: drill cycle types, standard drilling and the
// ID/OD code.
#include "document/op_post_queries.h"

#include <gtest/gtest.h>

#include "document/op_info.h"
#include "document/tests/ops_fixture.h"

namespace {

using OpPostQueries = opstest::OpsTest;

}  // namespace

TEST_F(OpPostQueries, DrillCycleTypesAndStandardDrilling) {
  struct Case {
    int32_t machine, kind, cycle;
    int32_t type;
    bool standard;
  };
  const Case cases[] = {
      {0, 0, 2, 2, true},    {0, 0, 12, 12, false}, {0, 0, 13, 13, false}, {0, 0, 15, 15, false},
      {0, 0, 14, 14, true},  {0, 1, 2, 0, false},   {1, 3, 5, 5, true},    {1, 3, 12, 12, false},
      {1, 1, 5, 0, false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    trOpInfo info = Info(c.machine, c.kind);
    if (c.machine == 0) {
      info.set(OpInfoDrill::kCycle, c.cycle);
    } else {
      WriteLE<int32_t>(info.bytes + 437, c.cycle);
    }
    MakeOp(op, info, 1);
    EXPECT_EQ(GetOpDrillCycleType(op), c.type) << op;
    EXPECT_EQ(IsStandardDrillOp(op), c.standard) << op;
    EXPECT_FALSE(IsFiveAxisDrillOp(op));
    ++op;
  }
  // A missing operation is nothing.
  EXPECT_EQ(GetOpDrillCycleType(900), 0);
  EXPECT_FALSE(IsStandardDrillOp(900));
}

TEST_F(OpPostQueries, TheIdOdCode) {
  trOpInfo info = Info(1, 1);
  WriteLE<int32_t>(info.bytes + 113, 4);
  MakeOp(3, info, 1);
  EXPECT_EQ(GetOpIDOD(3), 4);
  EXPECT_EQ(GetOpIDOD(4), 0);
}

TEST_F(OpPostQueries, ActiveOpInfoReadsOnlyOperationsInUse) {
  trOpInfo stored = Info(1, 3);
  stored.set(OpInfoLathe::kDwell, 0.25);
  MakeOp(2, stored, 1);
  trOpInfo info;
  ASSERT_TRUE(ActiveOpInfo(2, info));
  EXPECT_EQ(info.get(OpInfoCommon::kMachineType), 1);
  EXPECT_DOUBLE_EQ(info.get(OpInfoLathe::kDwell), 0.25);
  // A number that names no operation leaves no stale record behind.
  for (int16_t op : {int16_t(0), int16_t(-1), int16_t(7)}) {
    EXPECT_FALSE(ActiveOpInfo(op, info)) << op;
    EXPECT_EQ(info.get(OpInfoCommon::kMachineType), 0) << op;
    EXPECT_DOUBLE_EQ(info.get(OpInfoLathe::kDwell), 0.0) << op;
  }
}

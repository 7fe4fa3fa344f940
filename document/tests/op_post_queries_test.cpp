// The operation queries the posting run asks: drill cycle types, standard drilling and the
// ID/OD code.
#include "document/op_post_queries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document/op_info.h"
#include "document/op_persist.h"
#include "services/custom_op_registries.h"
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

// The custom parameters of an operation: its custom data read through the description of its
// custom name, by a name matched without regard to case, only as the kind the field is.
TEST_F(OpPostQueries, CustomParametersAreReadByNameAndKindInsideTheBlock) {
  CustomDataDescriptors::ClearAll();
  const char* names[] = {"SpindleSpeed", "SpindleOn", "Past"};
  const int32_t types[] = {8, 4, 4}, offsets[] = {0, 8, 12}, lengths[] = {8, 4, 4};
  ASSERT_TRUE(CustomDataDescriptors::Set("UtilType", 3, names, types, offsets, lengths));
  trOpInfo info = Info(1, 4);
  info.setCustomName("UtilType");
  MakeOp(5, info, 1);
  uint8_t block[12] = {};
  const double speed = 1250.5;
  const int32_t on = 1;
  std::memcpy(block, &speed, 8);
  std::memcpy(block + 8, &on, 4);
  SetOpCustomData(5, 12, block);  // "Past" lies beyond the block's end

  double d = -1;
  int32_t i = -1;
  EXPECT_TRUE(GetOpCustomParam(5, "spindlespeed", &d));
  EXPECT_DOUBLE_EQ(d, 1250.5);
  EXPECT_TRUE(GetOpCustomParam(5, "SpindleOn", &i));
  EXPECT_EQ(i, 1);
  const struct {
    int16_t op;
    const char* name;
    bool real;
  } refused[] = {
      {5, "SpindleSpeed", false},  // a real read as an integer
      {5, "SpindleOn", true},      // an integer read as a real
      {5, "Past", false},          // outside the block
      {5, "Missing", false},
      {6, "SpindleOn", false},  // no such operation
      {5, nullptr, false},
  };
  for (const auto& r : refused) {
    d = -7, i = -7;
    EXPECT_FALSE(r.real ? GetOpCustomParam(r.op, r.name, &d) : GetOpCustomParam(r.op, r.name, &i))
        << (r.name ? r.name : "null");
    EXPECT_EQ(d, -7);
    EXPECT_EQ(i, -7);
  }
  // An operation without custom data has no parameters.
  SetOpCustomData(5, 0, nullptr);
  EXPECT_FALSE(GetOpCustomParam(5, "SpindleOn", &i));
  CustomDataDescriptors::ClearAll();
}

// Booleans about the post operation, over operations of a part.
#include <memory>
#include <string>

#include "document/tests/ops_fixture.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_op_records.h"

namespace {

using namespace Korvanex::PostEngine;

bool Ask(int32_t id) {
  BuiltinBooleanFn fn = BooleanBuiltin(id);
  EXPECT_NE(fn, nullptr) << id;
  return fn && fn();
}

class OpBooleans : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostOpRecords().clear();
    ResetCodeOutputState();
    ResetPostFlowState();
  }
  void TearDown() override {
    PostOpRecords().clear();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    OpsTest::TearDown();
  }
  static trOpInfo Drill(int32_t cycle, double dwell) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kDwell, dwell);
    return info;
  }
  static trPostOperation& Record(int16_t op) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    PostOpRecords()[OpInstID{op, 1}] = rec;
    return *rec->postOp;
  }
  static void Working(int16_t op, int16_t previous = 0) {
    PostOpPair pair;
    pair.first = {op, 1};
    pair.second = {previous, 1};
    BuiltinState().iWhichOp = pair;
    BuiltinState().iGlobalOp = pair;
  }
};

TEST_F(OpBooleans, DrillCycleKeywordsNameTheirCycleTypes) {
  struct Case {
    int32_t cycle;
    double dwell;
    const char* word;
    bool matches;
  };
  const Case cases[] = {
      {0, 0.5, "FIRO", true},     {0, 0.5, "FIDRO", true},      {0, 0.0, "FIRO", false},
      {0, 0.001, "FIDRO", false}, {1, 0.0, "FIFO", true},       {2, 0.0, "TAP", true},
      {3, 0.0, "TAP", true},      {2, 0.0, "RIGIDTAP", false},  {3, 0.0, "RIGIDTAP", true},
      {4, 0.0, "PECK", true},     {5, 0.0, "PECKCHIP", true},   {4, 0.0, "PECKCHIPBREAKER", false},
      {6, 0.0, "FISTOPOFFWALLRO", true}, {7, 0.0, "FISTOPRO", true}, {8, 0.0, "BACKBORE", true},
      {11, 0.0, "RIRO", true},    {1, 0.0, "firo", false},      {1, 0.0, "DRILL", false},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Drill(c.cycle, c.dwell), 3);
    EXPECT_EQ(DrillCycleKeywordMatches(op, c.word), c.matches) << c.cycle << " " << c.dwell << " " << c.word;
    ++op;
  }
  // A contour has no drilling cycle.
  MakeOp(op, Info(0, 1), 3);
  EXPECT_FALSE(OpInstHasKind(op, 0));
  EXPECT_FALSE(OpInstHasKind(99, 0));
}

TEST_F(OpBooleans, DrillCycleBooleansAskTheWorkingOperation) {
  MakeOp(1, Drill(5, 0.0), 3);
  Working(1);
  EXPECT_TRUE(Ask(75));
  EXPECT_TRUE(Ask(24));
  EXPECT_FALSE(Ask(74));
  EXPECT_FALSE(Ask(15));
  Working(0);
  EXPECT_FALSE(Ask(75));
}

TEST_F(OpBooleans, CoolantOutsideTheOperationLoopIsTheDefaultCode) {
  MakeOp(1, Drill(1, 0.0), 3);
  Working(1);
  CodeState().DefaultCoolantCode = 3;
  EXPECT_TRUE(Ask(119));
  EXPECT_FALSE(Ask(116));
  // Boolean 375 always asks the operation, whose information record names no coolant.
  trOpInfo info = Drill(1, 0.0);
  info.set(OpInfoCommon::kCoolant, int32_t(0));
  MakeOp(2, info, 3);
  Working(2);
  EXPECT_FALSE(Ask(375));
  PostOpActive = true;
  EXPECT_TRUE(Ask(116));
  EXPECT_FALSE(Ask(119));
}

TEST_F(OpBooleans, SpindleAndToolOfThePostRecord) {
  MakeOp(1, Info(1, 0), 3);
  trPostOperation& r = Record(1);
  r.tool = 3;
  r.rpm = 800;
  r.spindleDir = 1;
  Working(1);
  EXPECT_TRUE(Ask(350));
  EXPECT_TRUE(Ask(402));
  EXPECT_FALSE(Ask(401));
  EXPECT_FALSE(Ask(400));
  EXPECT_FALSE(Ask(93));
  r.rpm = 0;
  EXPECT_TRUE(Ask(400));
  EXPECT_FALSE(Ask(402));
  // A mill operation's spindle counts as off here.
  MakeOp(2, Info(0, 1), 3);
  Record(2).rpm = 500;
  Working(2);
  EXPECT_TRUE(Ask(400));
  EXPECT_FALSE(Ask(401));
}

TEST_F(OpBooleans, GearRangeIsTheFirstEntryFasterThanTheSpeed) {
  Table gears;
  gears.index = 5000;
  for (int32_t s : {500, 1500, 3000}) gears.table.push_back({s, ""});
  PostFormPtr()->tables[5000] = gears;
  struct Case {
    int32_t speed, index;
  };
  for (const Case& c : {Case{100, 0}, Case{500, 1}, Case{2999, 2}, Case{3000, 3}, Case{9000, 3}})
    EXPECT_EQ(GearRangeIndex(c.speed), c.index) << c.speed;
  MakeOp(1, Info(0, 1), 3);
  Record(1).rpm = 2000;
  Working(1);
  CodeState().GearRangeIndex = 2;
  EXPECT_FALSE(Ask(14));
  CodeState().GearRangeIndex = 1;
  EXPECT_TRUE(Ask(14));
  PostFormPtr()->tables.clear();
  EXPECT_EQ(GearRangeIndex(100), 0);
}

}  // namespace

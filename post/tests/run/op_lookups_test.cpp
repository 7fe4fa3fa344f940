// Look-ups of the running post that read operations of the part.
#include "document/tests/ops_fixture.h"
#include "post/definition/post_tables.h"
#include "post/run/definition_lookups.h"
#include "post/run/modal_feed.h"

namespace {

using namespace Korvanex::PostEngine;

class PostOpLookups : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    auto def = std::make_shared<PostProcessor>();
    auto set = std::make_shared<DrillCycleSet>();
    set->name = "Default";
    for (int32_t type : {-1, 0, 3}) {
      auto c = std::make_shared<DrillingCycle>();
      c->customName = "cycle" + std::to_string(type);
      c->SupportMilling = true;
      set->cyclesByType[type] = c;
      set->cyclesByName[c->customName] = c;
    }
    def->drillingInfo.CycleSets = {set};
    PostFormPtr() = def;
  }
  void TearDown() override {
    PostFormPtr().reset();
    OpsTest::TearDown();
  }
  static trOpInfo Drill(int32_t cycle, double dwell) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kDwell, dwell);
    return info;
  }
};

TEST_F(PostOpLookups, DrillingOperationsFindTheCycleOfTheirType) {
  MakeOp(1, Drill(3, 0.0), 3);
  MakeOp(2, Drill(10, 0.5), 3);   // no post cycle type of its own: dwell cycle -1
  MakeOp(3, Drill(10, 0.0), 3);   // no dwell: 0
  MakeOp(4, Drill(14, 0.0), 3);   // custom cycle without a macro name
  MakeOp(5, Info(0, 1), 3);       // a contour
  EXPECT_EQ(GetOpDrillCycle(1)->customName, "cycle3");
  EXPECT_EQ(GetOpDrillCycle(2)->customName, "cycle-1");
  EXPECT_EQ(GetOpDrillCycle(3)->customName, "cycle0");
  EXPECT_EQ(GetOpDrillCycle(4), nullptr);
  EXPECT_EQ(GetOpDrillCycle(5), nullptr);
  EXPECT_EQ(GetOpDrillCycle(9), nullptr);  // no such operation
}

TEST_F(PostOpLookups, OperationFeedKinds) {
  MakeOp(1, Info(0, 1), 3);  // mill contour: per minute
  MakeOp(2, Info(1, 0), 3);  // lathe roughing: per revolution
  trOpInfo utility = Info(1, 4);
  MakeOp(3, utility, 3);     // lathe utility without "FeedPerRev"
  EXPECT_EQ(OpFeedKind(1), 3);
  EXPECT_EQ(OpFeedKind(2), 2);
  EXPECT_EQ(OpFeedKind(3), 3);
  EXPECT_EQ(OpFeedKind(0), PartFeedKind());
}

}  // namespace

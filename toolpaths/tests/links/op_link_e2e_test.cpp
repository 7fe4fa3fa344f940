// The link between a contour and a drilling operation on the shipped 3-axis mill, built by the
// machine layer's operation-change path with the calculators installed at start-up.
#include <cmath>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_paths.h"
#include "machine/progitr/flow_itr.h"
#include "machine/tests/interop/interop_test_support.h"
#include "toolpaths/links/interop_calc.h"

using namespace interoptest;

namespace {

class ShippedMillLink : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    ASSERT_TRUE(mill_.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str()))
        << mill_.last_error();
    ASSERT_EQ(mill_.rot_table_order, 2);  // the cross is one move
    SetCurrentMachineDef(mill_);
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    InstallLinkCalculators();
    itr_ = std::make_unique<ProgItr>();
    ActivateSingleFlow(*itr_);
    ASSERT_FALSE(HasFatalFailure());
    FlowInfo* f = itr_->flow_info(1);
    itr_->get_impl().Settings.Switch10 = 1;  // markers on

    // The contour cuts from (0, 0, -1) to (30, 0, -1) and retracts to 0.5; the drilling
    // operation starts at (40, 20, 0) and approaches from 5.
    trOpInfo contour = ZeroInfo(0, 1);
    MakeOp(1, contour, 1);
    WriteStraightCut(1, {0, 0, -1}, {30, 0, -1});
    trOpInfo drill = ZeroInfo(0, 0);
    drill.set(OpInfoCommon::kClearance0, 5.0);
    MakeOp(2, drill, 1);
    WriteStraightCut(2, {40, 20, 0}, {40, 20, -5});
    f->CurOp = OpInstOf(1);
    f->NextOp = OpInstOf(2);
  }
  void TearDown() override {
    itr_.reset();
    SetInterOpCalcFactory(nullptr);
    SetCurrentMachineDef(CMachDef{});
    LinkTest::TearDown();
  }
  void UseCommonClearance(bool on) {
    mill_.common_clearance = on ? 1 : 0;
    SetCurrentMachineDef(mill_);
  }

  CMachDef mill_;
  std::unique_ptr<ProgItr> itr_;
};

std::vector<std::string> Events(CPath& path) {
  std::vector<std::string> out;
  for (const El& e : Elements(path)) {
    if (e.type == kFeatMarker)
      out.push_back(e.marker);
    else if (e.type == kFeatCTool)
      out.push_back("ct " + std::to_string(e.code));
    else
      out.push_back("move " + std::to_string(e.code));
  }
  return out;
}

TEST_F(ShippedMillLink, ClimbsCrossesInOneMoveAndComesDownWithTheEventsInOrder) {
  UseCommonClearance(true);
  CPath link = BuildNextOpLink(itr_.get(), 1, nullptr, nullptr);
  ASSERT_TRUE(link.is_open());
  const std::vector<std::string> expect = {
      "move 13", "move 9", kMrkFirstClear, kMrkOpEnd, kMrkRetractEnd, kMrkLastSynchPos, "move 7",
      kMrkOpSwitch, kMrkFirstSynchPos, kMrkApproachStart, kMrkOpStart, "ct 4", kMrkLastClear, "move 10",
      "move 14"};
  EXPECT_EQ(Events(link), expect);
}

TEST_F(ShippedMillLink, TheCommonClearanceSwitchDecidesTheCrossLevel) {
  const double contourLevel = GetOpStartZ(1);
  const double drillLevel = GetOpPartZeroZ(2);
  ASSERT_GT(drillLevel, contourLevel);
  for (bool common : {true, false}) {
    SCOPED_TRACE(common);
    UseCommonClearance(common);
    CPath link = BuildNextOpLink(itr_.get(), 1, nullptr, nullptr);
    const double want = common ? drillLevel : contourLevel;
    bool crossed = false;
    CFeature f;
    for (int32_t i = 0; i < link.count(); ++i) {
      if (!link.get(i, f) || f.nibble(5) != 7) continue;
      crossed = true;
      // No cross move runs below the level the switch chooses: the higher of the two with it
      // set, the contour's own without.
      EXPECT_NEAR(f.start().z, want, 1e-9);
      EXPECT_NEAR(f.end().z, want, 1e-9);
    }
    EXPECT_TRUE(crossed);
  }
}

}  // namespace

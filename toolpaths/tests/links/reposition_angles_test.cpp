// Turning the tool side's rotary axes of a flow with the linear axes kept: on a machine whose B
// head carries the tool below its pivot, the tool point swings about the pivot; with the angles
// unchanged the target comes back as it was; the tree is left as it was either way.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "machine/interop/interop_buffer.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "toolpaths/links/op_tool_frame.h"

using namespace replaytest;

namespace {

// X, Y and Z carry a B head whose tool hangs 0.2 m below the pivot; the part sits on the base.
CMachDef BHeadMill() {
  CMachDef d;
  d.add_axis(wp_test::Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(wp_test::Axis("Y", "X", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(wp_test::Axis("Z", "Y", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_axis(wp_test::Axis("B", "Z", CAxisDef::kRotary, 1, {0, 1, 0}));
  CTGDef tg = wp_test::TG(1, "B", 2);
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[2][3] = -0.2;
  tg.set_matrix(m);
  d.add_component(tg);
  d.add_component(wp_test::WP(1, ""));
  CFlowAxisSet head(FlowAxisSetID{"Head", 1});
  for (const char* a : {"X", "Y", "Z", "B"}) head.add_axis(a);
  head.set_default_wp(1);
  d.add_axis_set(head);
  return d;
}

class RepositionAngles : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    SetPartUnits(false);
    SetCurrentMachineDef(BHeadMill());
    MillTool(1, 1, 1);
    OpWithPath(1, Contour(1, 0), 1, {Move(kFeatLine, {0, 0, 0}, {2, 0, 0})});
    // The iterator takes its flows and components from the machine current when it is made.
    itr_ = std::make_unique<ProgItr>();
    itr_->Reset(ProgItrSettings{});
  }
  void TearDown() override {
    itr_.reset();
    SetPartUnits(true);
    ReplayTest::TearDown();
  }
  std::map<std::string, double> AxisValues() const {
    MachTree::NamedAxisVals v;
    MachTree::GetNamedAxisVals(itr_->GetTree(), MachTree::Down, MachTree::AllAxes(), v);
    std::map<std::string, double> out;
    for (const auto& a : v) out[a.name] = a.value;
    return out;
  }
  std::unique_ptr<ProgItr> itr_;
};

TEST_F(RepositionAngles, TheToolPointSwingsAboutTheHeadsPivot) {
  FlowOpContext ctx = GetFlowNextOpContext(itr_.get(), 1);
  ASSERT_NE(ctx.set, nullptr);
  ASSERT_EQ(ctx.tool, 1);
  ASSERT_NE(itr_->GetTree(), nullptr);
  const std::map<std::string, double> before = AxisValues();
  OpToolFrame frame(ctx, 0);
  StepPoint target;
  target.pos = {10, 5, 0};
  target.rot = {0, 0, 0};

  // The same angles: the target itself.
  const TPt3d same = RepositionToAngles(target, {0, 0, 0}, frame);
  EXPECT_EQ(same.x, 10);
  EXPECT_EQ(same.y, 5);
  EXPECT_EQ(same.z, 0);

  // A quarter turn of B: the tip, 200 mm below the pivot, comes up level with it.
  const TPt3d turned = RepositionToAngles(target, {0, 90, 0}, frame);
  EXPECT_NEAR(turned.y, 5, 1e-6);
  EXPECT_NEAR(turned.z - target.pos.z, 200, 1e-6);
  EXPECT_NEAR(std::fabs(turned.x - target.pos.x), 200, 1e-6);
  // A small turn moves the tip along its arc: chord 2 x 200 x sin(15 degrees) for 30 degrees.
  const TPt3d small = RepositionToAngles(target, {0, 30, 0}, frame);
  EXPECT_NEAR(std::hypot(small.x - target.pos.x, small.z - target.pos.z), 400 * std::sin(15 * M_PI / 180), 1e-6);

  // Every axis is back where it was.
  EXPECT_EQ(AxisValues(), before);
}

}  // namespace

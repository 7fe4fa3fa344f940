// The operation's start level on its depth axis (numbers 103, 392, 424 to 426) and the depth
// measured from it (105), for a drilling operation, whose levels are measured along the depth axis
// from the current move's end.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "document/op_link_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/setting_booleans.h"
#include "post/output/axis_output_info.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace op_program_test;

// The depth axis (Z) at the scripted stepper states, one output shared by every state.
std::map<int32_t, double> g_depth;
std::shared_ptr<CPostAxisOutputInfo> g_z;

class StartLevel : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    g_z = std::make_shared<CPostAxisOutputInfo>();
    g_z->component = 2;
    g_depth = {{31, 10.0}, {28, 4.0}, {16, 3.0}, {17, 2.0}};
    PostFlowHooks hooks;
    hooks.EnterStepState = [](int32_t state) {
      PostInterpolationSet().Reset();
      if (g_depth.count(state)) PostInterpolationSet().SetSlot(2, g_z);
    };
    hooks.AxisValueAt = [](int32_t, int32_t state) { return g_depth[state]; };
    hooks.GetCurStepStateID = [](int32_t which) { return which == 0 ? 17 : 16; };
    SetPostFlowHooks(hooks);
    ClearTextOpKeywords();
    // The current move ends at Z 1 of the operation, where the depth axis stands at 2.
    AxisStateRecord end;
    end.feat.feature.set_type(kFeatLine);
    end.feat.feature.set_end(TPt3d{1, 1, 1});
    end.axisValues = {{"Z", 2.0}};
    SetStepState(17, end);
  }
  void TearDown() override {
    ClearTextOpKeywords();
    g_z.reset();
    OpProgram::TearDown();
  }
  // A standard mill drilling operation with its record's Z reference, part zero at Z 0 and its
  // clearance 2 above it, with a toolpath of one hole.
  void DrillOp(int16_t op, double zReference) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, int32_t(1));
    info.set(OpInfoCommon::kZValue, zReference);
    info.set(OpInfoCommon::kClearance0, 0.0);
    info.set(OpInfoField<int32_t>{3163}, int32_t(0));  // part zero at the clearance-0 level
    MakeOp(op, info, 3);
    CFeature hole;
    hole.set_type(kFeatPoint);
    hole.set_start(TPt3d{1, 1, 0});
    hole.set_end(TPt3d{1, 1, 0});
    WriteOpPath(op, {hole});
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 3;
    rec->postOp->drillStartZ = 2.0;
    PostOpRecords()[OpInstID{op, 1}] = rec;
    BuiltinState().iGlobalOp = PostOpPair{{op, 1}, {0, 1}};
    BuiltinState().iWhichOp = BuiltinState().iGlobalOp;
  }
};

// A drilling level x on the depth axis: the axis at the move's end (2) plus x less the move's end
// Z (1).
double Mapped(double level) { return 2.0 + (level - 1.0); }

TEST_F(StartLevel, ADrillingOperationsStartLevelMapsBetweenItsLevels) {
  DrillOp(1, 0.5);
  ASSERT_DOUBLE_EQ(GetOpPartZeroZ(1), 0.0);
  ASSERT_DOUBLE_EQ(GetOpStartLevel(PostOpInstance{1, 1}), 0.5);
  struct Case {
    int32_t id;
    double value;
  };
  const Case cases[] = {
      {103, Mapped(0.5)},
      {392, Mapped(0.5)},
      // Z is the depth axis: 426 is the start level; X has no axis here.
      {426, Mapped(0.5)},
      {424, 0.0},
      // The start state's depth below the start level.
      {105, 4.0 - Mapped(0.5)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NumberValue(c.id), c.value) << c.id;
    EXPECT_FALSE(bNumberIsAxisPosition) << c.id;
  }
}

TEST_F(StartLevel, TheSurfaceKeywordOfTheOperationsTextShiftsTheStartLevel) {
  DrillOp(1, 0.5);
  TextOps().setZSurf = true;
  TextOps().setZSurfValue = -0.25;
  EXPECT_DOUBLE_EQ(GetOpStartLevel(PostOpInstance{1, 1}), 0.25);
  EXPECT_DOUBLE_EQ(NumberValue(103), Mapped(0.25));
  // No operation has no start level.
  EXPECT_DOUBLE_EQ(GetOpStartLevel(PostOpInstance{0, 1}), 0.0);
}

}  // namespace

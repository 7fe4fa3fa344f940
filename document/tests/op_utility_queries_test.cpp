// The per-operation values the utility tools and the effective toolpath read, and the operation
// seams of the path layer and the steppers that they fill.
#include <gtest/gtest.h>

#include <cstring>

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "ops_fixture.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"

using namespace opstest;

namespace {

// Tests here replace stepper services and operation hooks that outlive a single test, so the
// services are saved first and put back at the end, and the access hooks are emptied.
class OpUtilityQueries : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedSteps_ = GetStepperServices();
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    SetOpAccessHooks(OpAccessHooks{});
    OpsTest::TearDown();
  }
  StepperServices savedSteps_;
};

TEST_F(OpUtilityQueries, CompensationByKind) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    int32_t field;  // offset of the deciding field, -1 none
    int32_t value;
    bool uses;
  };
  const Case cases[] = {
      {"lathe contour", 1, 0, -1, 0, true},
      {"lathe rough", 1, 1, -1, 0, false},
      {"mill drill, special cycle", 0, 0, 3109, 13, true},
      {"mill drill, plain cycle", 0, 0, 3109, 2, false},
      {"mill contour, single chain", 0, 1, 3238, 0, true},
      {"mill pocket, kind 1 at 3213", 0, 2, 3213, 1, true},
      {"mill pocket, other", 0, 2, 3213, 0, false},
      {"thread mill", 0, 3, -1, 0, true},
      {"surface", 0, 4, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info(c.machine, c.kind);
    if (c.field >= 0) info.set(OpInfoField<int32_t>{c.field}, c.value);
    // Rows that do not test field 3238 get 1 there, since 0 is what makes the mill contour row use
    // compensation. The row's own value is kept when it is the deciding field, as this line runs
    // after the one that sets it.
    info.set(OpInfoField<int32_t>{3238}, c.field == 3238 ? c.value : 1);
    info.set(OpInfoField<uint8_t>{3319}, uint8_t(0));
    info.set(OpInfoCommon::kCutterComp, uint8_t(1));
    EXPECT_EQ(InfoUsesCompensation(info), c.uses);
    // With the cutter compensation flag off the answer is false for every kind, whatever the
    // deciding field holds.
    info.set(OpInfoCommon::kCutterComp, uint8_t(0));
    EXPECT_FALSE(InfoUsesCompensation(info));
  }
  OSKClearMessageBoxLog();
  EXPECT_FALSE(OpUsesCRC(5));
  // The alert carries the name GetOpCRCOffset although OpUsesCRC was called; the text has to match
  // exactly.
  EXPECT_TRUE(Alerted("GetOpCRCOffset: Bad op status"));
}

TEST_F(OpUtilityQueries, MissingOperationsAlertAndAnswerNeutrally) {
  OSKClearMessageBoxLog();
  // The neutral tool side is 2, not 0, so callers cannot treat zero as the general sign of a
  // missing operation.
  EXPECT_EQ(GetOpToolSide(9), 2);
  EXPECT_EQ(GetOpSpindleDir(9), 0);
  EXPECT_EQ(GetOpWorkpiece(9), 0);
  EXPECT_TRUE(Alerted("GetOpToolSide: Bad op status"));
  EXPECT_TRUE(Alerted("GetOpSpindleDir: Bad op status"));
  EXPECT_TRUE(Alerted("GetOpWorkpiece: Bad op status"));
  OSKClearMessageBoxLog();
  // Number 0 gets the same answer as 9 but raises no alert. The log was cleared just before, so
  // the final check covers these five calls.
  EXPECT_EQ(GetOpWorkpiece(0), 0);
  EXPECT_EQ(GetOpEffectiveCS(9), 0);
  EXPECT_EQ(GetOpFeedRate(9), 0);
  EXPECT_EQ(GetOpToolTG(9), 0);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(OpUtilityQueries, SideCSAndTheLatheOperationsOwnSpindleDirection) {
  trOpInfo info = Info(1, 0);
  info.set(OpInfoCommon::kToolSide, uint8_t(1));
  // This byte decides whose spindle direction counts: 1 takes the record's own, 0 the tool's.
  info.set(OpInfoField<uint8_t>{537}, uint8_t(1));
  info.set(OpInfoLathe::kSpindleDirection, int32_t(1));
  MakeOp(2, info, 3);
  SetOpCS(2, 4);
  EXPECT_EQ(GetOpToolSide(2), 1);
  EXPECT_EQ(GetOpSpindleDir(2), 1);
  EXPECT_EQ(GetOpEffectiveCS(2), 4);
  // A set alternate CS takes precedence over the operation's CS of 4.
  SetOpAltCS(2, 7);
  EXPECT_EQ(GetOpEffectiveCS(2), 7);
  // Without its own direction the tool's answers, through the tools' hook.
  info.set(OpInfoField<uint8_t>{537}, uint8_t(0));
  SetOpInfo(2, info);
  EXPECT_EQ(GetOpSpindleDir(2), 0) << "no tool layer: 0";
  OpServiceHooks hooks = GetOpServiceHooks();
  // The hook answers 1 for tool 3 alone, which is the tool operation 2 was made with, so the
  // result also shows that the right tool number is passed.
  hooks.getToolSpindleDir = [](int32_t tool, int32_t, bool) { return tool == 3 ? 1 : 0; };
  SetOpServiceHooks(hooks);
  EXPECT_EQ(GetOpSpindleDir(2), 1);
}

TEST_F(OpUtilityQueries, TapPitchAndDrills) {
  StepperServices steps = GetStepperServices();
  steps.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(steps);
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getToolKind = [](int32_t tool) { return tool == 3 ? int32_t(10) : int32_t(1); };
  // The same 20.0 is read in two ways: in an inch part as threads per inch, giving a pitch of 1/20
  // = 0.05, in a metric part as the pitch itself.
  hooks.getMTlThreadPitch = [](int32_t) { return 20.0; };
  SetOpServiceHooks(hooks);
  InstallOpAccessHooks();
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoField<int32_t>{3109}, int32_t(2));
  drill.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
  MakeOp(2, drill, 3);  // cycle 2: a tapping cycle
  trOpInfo plain = drill;
  plain.set(OpInfoField<int32_t>{3109}, int32_t(0));
  MakeOp(3, plain, 4);
  MakeOp(4, Info(1, 3), 3);
  // This mill contour has the tapping tool but is neither a drill nor a tap: the tool alone does
  // not decide.
  MakeOp(5, Info(0, 1), 3);
  EXPECT_DOUBLE_EQ(GetOpTapPitch(2), GetPartMachiningDefaults().inch ? 0.05 : 20.0);
  EXPECT_EQ(GetOpTapPitch(3), 0) << "not a tap";
  EXPECT_TRUE(IsOpStdDrill(2));
  EXPECT_TRUE(IsOpStdDrill(4)) << "a lathe drill";
  EXPECT_FALSE(IsOpStdDrill(5));
  EXPECT_TRUE(IsTapOp(2));
  EXPECT_FALSE(IsTapOp(3));
  EXPECT_FALSE(IsTapOp(5));
  // A tapping operation feeds at its tap's pitch.
  EXPECT_DOUBLE_EQ(GetOpFeedRate(2), GetOpTapPitch(2));
  EXPECT_DOUBLE_EQ(GetOpEntryFeedRate(2), GetOpTapPitch(2));
}

TEST_F(OpUtilityQueries, ThePathLayerAndTheSteppersReachTheOperations) {
  trOpInfo info = Info(0, 1);
  uint8_t hint[42] = {};
  // The hint is stored as a block of 42 bytes, and its first byte comes back as the preference.
  hint[0] = 33;
  MakeOp(2, info, 3);
  SetOpCS(2, 5);
  SetOpRotHint(2, hint);
  // The two install calls connect the path layer and the steppers to the operation queries. The
  // pathops and StepSvc calls below go through those connections.
  InstallOpAccessHooks();
  InstallOpLinkQueries();
  EXPECT_EQ(pathops::GetOpCS(2), 5);
  EXPECT_EQ(pathops::GetOpCS(9), 0);
  EXPECT_EQ(StepSvc::GetOpTool(2), 3);
  EXPECT_EQ(StepSvc::GetOpTool(9), 0);
  // Through the stepper services a missing operation has work piece 1, while the direct query
  // answers 0 for it.
  EXPECT_EQ(StepSvc::GetOpWorkpiece(9), 1);
  EXPECT_EQ(StepSvc::GetOpWorkpiece(2), GetOpWorkpiece(2));
  trRotHint got;
  got.preference = -1;
  StepSvc::GetOpRotHint(2, got);
  EXPECT_EQ(got.preference, 33);
  trRotHint untouched;
  // The preset -1 shows that a missing operation leaves the caller's hint untouched instead of
  // clearing it.
  untouched.preference = -1;
  StepSvc::GetOpRotHint(9, untouched);
  EXPECT_EQ(untouched.preference, -1);
}

}  // namespace

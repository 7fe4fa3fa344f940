// The operation queries of the moves between operations: boolean custom parameters, the off-part
// decisions, the interpolation and tool-axis tests, the part-zero height and the CS lists.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "document/op_link_queries.h"
#include "document/op_persist.h"
#include "document/op_setters.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "services/custom_op_registries.h"

namespace {

bool gWrapped = false;
bool gAlong = false;
bool gAcross = false;

class OpLinkQueries : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    CustomDataDescriptors::ClearAll();
    InstallOpAccessHooks();
    InstallOpLinkQueries();
    gWrapped = gAlong = gAcross = false;
    OpWrapQueryHooks w;
    w.getOpWrapInfo = [](int16_t, OpWrapInfo& out) {
      out.enabled = gWrapped;
      return gWrapped;
    };
    w.isWPAxisAlongCSZ = [](int16_t) { return gAlong; };
    w.isWPAxisInCSPlane = [](int16_t) { return gAcross; };
    SetOpWrapQueryHooks(w);
    // A utility operation's tool counts only while the operation checks let it move.
    OpServiceHooks ops = GetOpServiceHooks();
    ops.opMayMoveTool = [](int16_t) { return true; };
    SetOpServiceHooks(ops);
    const char* names[] = {"EndOffPart", "StartOffPart", "AtHome", "MovesAxis", "MovesTool", "Depth"};
    const int32_t types[] = {4, 4, 4, 4, 4, 1}, offsets[] = {0, 4, 8, 12, 16, 20}, lengths[] = {4, 4, 4, 4, 4, 4};
    ASSERT_TRUE(CustomDataDescriptors::Set("Probe", 6, names, types, offsets, lengths));
  }
  void TearDown() override {
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    SetOpAccessHooks(OpAccessHooks{});
    SetStepperServices(StepperServices{});
    CustomDataDescriptors::ClearAll();
    OpsTest::TearDown();
  }
  static trOpInfo Zero(int32_t machine, int32_t kind, const char* custom = "Probe") {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    info.setCustomName(custom);
    return info;
  }
  // EndOffPart, StartOffPart, AtHome, MovesAxis, MovesTool, Depth.
  static void Params(int16_t op, std::array<int32_t, 6> v) { SetOpCustomData(op, 24, v.data()); }
};

TEST_F(OpLinkQueries, OnlyBooleanParametersCount) {
  MakeOp(1, Zero(0, 1), 1);
  Params(1, {1, 0, 0, 0, 0, 1});
  EXPECT_TRUE(GetOpBoolParam(1, "EndOffPart"));
  EXPECT_FALSE(GetOpBoolParam(1, "StartOffPart"));
  EXPECT_FALSE(GetOpBoolParam(1, "Depth"));    // type 1, not boolean
  EXPECT_FALSE(GetOpBoolParam(1, "Missing"));
  EXPECT_FALSE(GetOpBoolParam(2, "EndOffPart"));  // no such operation
}

TEST_F(OpLinkQueries, OffPartDecisions) {
  struct Case {
    const char* name;
    std::array<int32_t, 6> params;
    int16_t tool;
    bool ends, starts, home;
  };
  const Case cases[] = {
      {"declared, moves an axis", {1, 0, 0, 1, 0, 0}, 1, true, false, false},
      {"declared, moves its tool", {1, 1, 0, 0, 1, 0}, 1, true, true, false},
      {"declared, moves nothing", {1, 1, 0, 0, 0, 0}, 1, false, false, false},
      {"declared, tool-moving flag without a tool", {1, 0, 0, 0, 1, 0}, 0, false, false, false},
      {"at home, moves its tool", {0, 0, 1, 0, 1, 0}, 1, true, true, true},
      {"neither", {0, 0, 0, 1, 1, 0}, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetTables();
    ASSERT_TRUE(LoadOpList());
    trOpInfo info = Zero(1, 4);  // a lathe utility operation: complete without a tool
    MakeOp(1, info, 0);
    Params(1, c.params);
    SetOpTool(1, c.tool);  // a utility operation takes a tool once its parameters allow one
    EXPECT_EQ(OpEndsOffPart(1), c.ends);
    EXPECT_EQ(OpStartsOffPart(1), c.starts);
    EXPECT_EQ(OpMovesToolHome(1), c.home);
  }
}

TEST_F(OpLinkQueries, ALatheUtilityThatLeavesItsToolAloneHasNoToolpath) {
  MakeOp(1, Zero(1, 4), 0);
  Params(1, {0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(OpHasToolpath(1));
  Params(1, {0, 0, 0, 0, 1, 0});
  SetOpTool(1, 1);
  EXPECT_TRUE(OpMovesTool(1));
  EXPECT_TRUE(OpHasToolpath(1));
  MakeOp(2, Zero(0, 1), 1);
  EXPECT_TRUE(OpHasToolpath(2));
  EXPECT_FALSE(OpHasToolpath(0));
  EXPECT_FALSE(OpHasToolpath(3));
}

TEST_F(OpLinkQueries, InterpolationNeedsAWrappedMillOperation) {
  MakeOp(1, Zero(0, 1), 1);
  MakeOp(2, Zero(1, 0), 1);
  gAlong = gAcross = true;
  EXPECT_FALSE(OpUsesPolarInterp(1));  // wrap off
  gWrapped = true;
  EXPECT_TRUE(OpUsesPolarInterp(1));
  EXPECT_TRUE(OpUsesCylInterp(1));
  EXPECT_TRUE(OpNeedsInterpMarkers(1));
  EXPECT_FALSE(OpUsesPolarInterp(2));  // lathe
  EXPECT_FALSE(OpNeedsInterpMarkers(2));
}

TEST_F(OpLinkQueries, ToolAxisElementsInTheToolpath) {
  MakeOp(1, Zero(0, 1), 1);
  EXPECT_FALSE(OpPathHasIJK(1));
  CPath path;
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 1, 0));
  CFeature f;
  f.set_type(kFeatLineIJK);
  path.append(f);
  ASSERT_TRUE(path.close());
  EXPECT_TRUE(OpPathHasIJK(1));
  EXPECT_TRUE(OpNeedsInterpMarkers(1));
  EXPECT_FALSE(OpPathHasIJK(0));
}

// The answer follows the path while it stays open (as it does under a posting run's walk):
// an element added, or the elements cleared, changes it at once.
TEST_F(OpLinkQueries, ToolAxisAnswerFollowsAnOpenPath) {
  MakeOp(1, Zero(0, 1), 1);
  CPath held;
  ASSERT_TRUE(held.open_ex(0, GetOpDataIndex(1), false, 1, 0));
  CFeature line;
  line.set_type(kFeatLine);
  held.append(line);
  EXPECT_FALSE(OpPathHasIJK(1));
  EXPECT_FALSE(OpPathHasIJK(1));  // asked again of the same state
  CFeature ijk;
  ijk.set_type(kFeatLineIJK);
  held.append(ijk);
  EXPECT_TRUE(OpPathHasIJK(1));
  held.clear();
  held.append(line);
  EXPECT_FALSE(OpPathHasIJK(1));
  ASSERT_TRUE(held.close());
  EXPECT_FALSE(OpPathHasIJK(1));
}

TEST_F(OpLinkQueries, PartZeroHeightByMode) {
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.wpPartOffsetZ = [] { return 7.0; };
  SetOpServiceHooks(hooks);
  struct Case {
    const char* name;
    int32_t machine, kind, endLevel;
    double want;
  };
  const Case cases[] = {
      {"contour", 0, 1, 2, 2.5},        {"lathe", 1, 0, 2, 2.5},       {"drill, kind 0", 0, 0, 0, 2.5},
      {"drill, kind 3", 0, 0, 3, 2.5},  {"drill, kind 2", 0, 0, 2, -1.5}, {"drill, kind 1", 0, 0, 1, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetTables();
    ASSERT_TRUE(LoadOpList());
    trOpInfo info = Zero(c.machine, c.kind, "");
    info.set(OpInfoCommon::kClearance0, 2.5);
    info.set(OpInfoCommon::kZValue, -1.5);
    info.set(OpInfoField<int32_t>{3163}, c.endLevel);
    MakeOp(1, info, 1);
    EXPECT_EQ(GetOpPartZeroZ(1), c.want);
    EXPECT_EQ(pathops::GetOpPartZeroZ(1), c.want);  // installed in the path layer
  }
  EXPECT_EQ(GetOpPartZeroZ(2), 0.0);
  EXPECT_EQ(GetOpStartZ(1), -1.5);
}

TEST_F(OpLinkQueries, NoPartZeroForAnOperationThatStartsOffThePart) {
  trOpInfo info = Zero(0, 1);
  info.set(OpInfoCommon::kClearance0, 2.5);
  MakeOp(1, info, 1);
  Params(1, {0, 1, 0, 1, 0, 0});
  EXPECT_EQ(GetOpPartZeroZ(1), 0.0);
  EXPECT_EQ(GetOpStartZ(1), 0.0 + info.get(OpInfoCommon::kZValue));  // ends on the part
}

TEST_F(OpLinkQueries, DepthPerCutOfContourPocketAndSpecialDrillRecords) {
  trOpInfo contour = Zero(0, 2, "");
  contour.set(OpInfoCut::kCutDepth, 0.3);
  EXPECT_EQ(contour.GetDepthPerCut(), 0.3);
  trOpInfo drill = Zero(0, 0, "");
  drill.set(OpInfoDrill::kCycle, int32_t(12));
  drill.set(OpInfoDrill::kBoreEqualZStep, 0.1);
  EXPECT_EQ(drill.GetDepthPerCut(), 0.1);
  drill.set(OpInfoDrill::kCycle, int32_t(1));
  EXPECT_EQ(drill.GetDepthPerCut(), 0.0);
  EXPECT_EQ(Zero(1, 0, "").GetDepthPerCut(), 0.0);
}

TEST_F(OpLinkQueries, CSListsFillTheSteppersServices) {
  MakeOp(1, Zero(0, 1), 1);
  SetOpCS(1, 3);
  EXPECT_EQ(StepSvc::GetOpCSList(1), std::vector<int16_t>{3});
  EXPECT_EQ(StepSvc::GetOpBaseCSList(1), std::vector<int16_t>{3});
  EXPECT_TRUE(GetOpCSList(2).empty());
}

// A surface operation positioned on a rotary axis (gate 0, option 2) works in its CS turned by
// its angle about Z and then a quarter turn about X, held as a temporary CS of the CS's work
// piece; every other record works in its effective CS.
TEST_F(OpLinkQueries, ARotaryPositionedSurfaceOperationWorksInItsTurnedCS) {
  MachineDefHooks machine;
  machine.wpCount = [] { return 2; };
  machine.wpExists = [](int32_t wp) { return wp == 1 || wp == 2; };
  SetMachineDefHooks(machine);
  BuildWPTable();
  EnsureMachineCSs();
  const int16_t c = WPStdCS(2, kStdXY);
  ASSERT_NE(c, 0);
  trMatrix base = *GetCSMatrix(c);
  trMatrix turn;  // 30 degrees about Z, then a quarter turn about X, written out
  const double ca = std::cos(M_PI / 6), sa = std::sin(M_PI / 6);
  turn.m[0][0] = ca, turn.m[0][1] = 0, turn.m[0][2] = sa;
  turn.m[1][0] = sa, turn.m[1][1] = 0, turn.m[1][2] = -ca;
  turn.m[2][0] = 0, turn.m[2][1] = 1, turn.m[2][2] = 0;
  trMatrix want = base;
  ConcatMatrices(want, turn);

  trOpInfo info = Zero(0, 4, "");
  info.set(OpInfoSurface::kBallOption, int32_t(2));
  info.set(OpInfoSurface::kTurnedCSAngle, 30.0);
  MakeOp(1, info, 1);
  SetOpCS(1, c);
  const std::vector<int16_t> list = GetOpCSList(1);
  ASSERT_EQ(list.size(), 1u);
  const int16_t turned = list[0];
  ASSERT_LT(turned, 0);
  ASSERT_NE(turned, c);
  EXPECT_EQ(GetCSWorkpiece(turned), 2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(GetCSMatrix(turned)->m[i][j], want.m[i][j], 1e-9) << i << j;
  }
  // Asked again, the same CS; the base list keeps the CS itself.
  EXPECT_EQ(GetOpCSList(1), list);
  EXPECT_EQ(GetOpBaseCSList(1), std::vector<int16_t>{c});
  // The gate set, another option or another kind: the effective CS alone, and the turned CS is
  // released.
  struct Case {
    int32_t kind, gate, option;
  };
  int16_t op = 2;
  for (const Case k : {Case{4, 1, 2}, Case{4, 0, 1}, Case{2, 0, 2}}) {
    trOpInfo other = Zero(0, k.kind, "");
    other.set(OpInfoSurface::kBallOptionGate, k.gate);
    other.set(OpInfoSurface::kBallOption, k.option);
    MakeOp(op, other, 1);
    SetOpCS(op, c);
    SetOpAltCS(op, WPStdCS(1, kStdXY));
    EXPECT_EQ(GetOpCSList(op), std::vector<int16_t>{WPStdCS(1, kStdXY)}) << k.kind << k.gate << k.option;
    ++op;
  }
  MakeOp(1, Zero(0, 4, ""), 1);
  SetOpCS(1, c);
  EXPECT_EQ(GetOpCSList(1), std::vector<int16_t>{c});
  EXPECT_FALSE(IsTempMachineCS(turned));
  SetMachineDefHooks(MachineDefHooks{});
  BuildWPTable();
}

TEST_F(OpLinkQueries, RapidInOfAMissingOperationAlerts) {
  EXPECT_FALSE(GetMOpRapidIn(4));
  EXPECT_TRUE(Alerted("GetMOpRapidIn: Bad op status"));
  trOpInfo info = Zero(0, 1, "");
  info.set(OpInfoCut::kRapidIn, uint8_t(1));
  MakeOp(1, info, 1);
  EXPECT_TRUE(GetMOpRapidIn(1));
}

}  // namespace

TEST(OpInfoLimitPair, AscendsOnlyWhenTheFirstValueIsBelowTheSecond) {
  struct Case {
    double first, second;
    bool ascending;
  };
  const Case cases[] = {{0, 0, false}, {1, 2, true}, {2, 1, false}, {-5, -4.5, true}, {3, 3, false}};
  for (const Case& c : cases) {
    trOpInfo info{};
    info.set(OpInfoCommon::kLimitPairFirst, c.first);
    info.set(OpInfoCommon::kLimitPairSecond, c.second);
    EXPECT_EQ(info.IsLimitPairAscending(), c.ascending) << c.first << " " << c.second;
    // The pair shares no byte with its neighbours.
    EXPECT_EQ(info.get(OpInfoCommon::kToolLengthOffset), 0);
    EXPECT_EQ(info.get(OpInfoCommon::kZValue), 0.0);
  }
}

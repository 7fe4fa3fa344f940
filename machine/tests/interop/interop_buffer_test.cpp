// The inter-operation buffer's conversions: axis masks on single-flow machines, machine-axis moves
// flattened back into plain ones only while they stand still at the state's angles, and plain
// moves turned into machine-axis moves in conversion mode 1.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_services.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"

namespace {

int32_t gFlows = 1;
int32_t gToolClass = 0;
double gOrientAngle = 0;

class InterOpBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFlows = 1;
    gToolClass = 0;
    gOrientAngle = 0;
    InterOpServices s;
    s.GetMachFlowCount = [] { return gFlows; };
    s.ToolOrientAngle = [](int32_t) { return gOrientAngle; };
    SetInterOpServices(s);
    StepperServices steps;
    steps.GetToolType = [](int32_t) { return gToolClass; };
    SetStepperServices(steps);
    ASSERT_TRUE(path_.open(2, -1));
    rot_.cs = 3;
    rot_.tool = 5;
    rot_.workpiece = 2;
    rot_.angles[0] = {10, 20, 0};
  }
  void TearDown() override {
    SetInterOpServices(InterOpServices{});
    SetStepperServices(StepperServices{});
  }

  // A machine-axis move with the given rotary values and masks at both ends.
  static CFeature AxisMove(int32_t type, TPt3d a0, TPt3d a1, int32_t mask0 = 0, int32_t mask1 = 0) {
    StepPoint s, e;
    s.pos = {1, 2, 3};
    e.pos = {4, 2, 3};
    s.rot = a0;
    e.rot = a1;
    s.mask = mask0;
    e.mask = mask1;
    CFeature f;
    MakeAxisMoveFeature(s, e, 7, 63, type == kFeatRapidABC, nullptr, f);
    return f;
  }

  // The single element written by adding f through a buffer of the given mode.
  CFeature Through(const CFeature& f, int32_t mode, int16_t cs = 0) {
    path_.clear();
    {
      InterOpBuffer buf(&path_, true, &rot_, cs, mode);
      buf.add(f);
    }
    CFeature out;
    EXPECT_EQ(path_.count(), 1);
    path_.get(0, out);
    return out;
  }

  static int32_t Mask(const CFeature& f, int32_t at) {
    int32_t v = 0;
    std::memcpy(&v, f.custom() + at, 4);
    return v;
  }

  CPath path_;
  MachRot rot_;
};

TEST_F(InterOpBufferTest, AxisMasksAreClearedOnlyOnASingleFlowMachine) {
  struct Case {
    int32_t flows;
    int32_t mode;
    int32_t want;
  };
  const Case cases[] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 3}, {2, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flows << " flows, mode " << c.mode);
    gFlows = c.flows;
    // Away from the state's angles, so that no back conversion hides the masks.
    const CFeature out = Through(AxisMove(kFeatLineABC, {0, 0, 0}, {0, 0, 0}, 3, 3), c.mode);
    ASSERT_EQ(int32_t(out.type), kFeatLineABC);
    EXPECT_EQ(Mask(out, kABCMaskStart), c.want);
    EXPECT_EQ(Mask(out, kABCMaskEnd), c.want);
  }
}

TEST_F(InterOpBufferTest, AStillRapidAtTheStatesAnglesBecomesAPlainRapid) {
  gFlows = 2;
  const CFeature out = Through(AxisMove(kFeatRapidABC, {10, 20, 0}, {10, 20, 0}), 0);
  EXPECT_EQ(int32_t(out.type), kFeatRapid);
  EXPECT_EQ(out.start().x, 1);
  EXPECT_EQ(out.end().x, 4);
  EXPECT_EQ(out.nibble(5), 7);
  const CFeature line = Through(AxisMove(kFeatLineABC, {10, 20, 0}, {10, 20, 0}), 2);
  EXPECT_EQ(int32_t(line.type), kFeatLine);
  // On a single-flow machine the masks go first, so a masked move at the angles flattens too.
  gFlows = 1;
  EXPECT_EQ(int32_t(Through(AxisMove(kFeatRapidABC, {10, 20, 0}, {10, 20, 0}, 1, 2), 0).type), kFeatRapid);
}

// Each condition of the back conversion on its own keeps the move rotary.
TEST_F(InterOpBufferTest, AMoveThatTurnsOrDiffersFromTheStateStaysRotary) {
  gFlows = 2;
  const double small = 1e-5, large = 2e-5;  // either side of 2.6e-7 rad in degrees
  struct Case {
    const char* name;
    TPt3d a0, a1;
    int32_t mask;
    int16_t rotCS, bufCS;
    int32_t toolClass;
    double orient;
    bool flat;
  };
  const Case cases[] = {
      {"A changes along the move", {10, 20, 0}, {10 + large, 20, 0}, 0, 3, 0, 0, 0, false},
      {"A changes within the tolerance", {10, 20, 0}, {10 + small, 20, 0}, 0, 3, 0, 0, 0, true},
      {"away from the state's angles", {10, 20 + large, 0}, {10, 20 + large, 0}, 0, 3, 0, 0, 0, false},
      {"a mask is set", {10, 20, 0}, {10, 20, 0}, 8, 3, 0, 0, 0, false},
      {"no CS at all", {10, 20, 0}, {10, 20, 0}, 0, 0, 0, 0, 0, false},
      {"only the buffer's CS", {10, 20, 0}, {10, 20, 0}, 0, 0, 4, 0, 0, true},
      {"class-1 tool off its orientation", {10, 20, 0}, {10, 20, 0}, 0, 3, 0, 1, 15, false},
      {"class-1 tool at its orientation", {10, 20, 0}, {10, 20, 0}, 0, 3, 0, 1, 18, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rot_.cs = c.rotCS;
    rot_.tool_axis = 1;
    rot_.angle_offset = 2;  // orientation 18 + offset 2 = the state's B of 20
    gToolClass = c.toolClass;
    gOrientAngle = c.orient;
    const CFeature out = Through(AxisMove(kFeatRapidABC, c.a0, c.a1, c.mask, 0), 0, c.bufCS);
    EXPECT_EQ(int32_t(out.type), c.flat ? kFeatRapid : kFeatRapidABC);
  }
}

TEST_F(InterOpBufferTest, ModeOneTurnsPlainMovesIntoMachineAxisMoves) {
  struct Case {
    int32_t in;
    int32_t want;
  };
  const Case cases[] = {{kFeatRapid, kFeatRapidABC}, {kFeatLine, kFeatLineABC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    CFeature f;
    f.set_type(c.in);
    f.set_start({0, 0, 0});
    f.set_end({1, 1, 0});
    f.set_nibble(5, 13, true);
    const CFeature out = Through(f, 1);
    ASSERT_EQ(int32_t(out.type), c.want);
    EXPECT_EQ(out.nibble(5), 13);
    EXPECT_EQ(GetAxisMoveFlags(out), 63);
    EXPECT_EQ(out.abc_at(0).x, 10);
    EXPECT_EQ(out.abc_at(1).y, 20);
    int32_t wp = 0;
    int16_t tool = 0;
    std::memcpy(&wp, out.custom() + kABCWorkpiece, 4);
    std::memcpy(&tool, out.custom() + kABCTool, 2);
    EXPECT_EQ(wp, 2);
    EXPECT_EQ(tool, 5);
  }
}

TEST_F(InterOpBufferTest, ModeZeroPassesPlainMovesAndOtherElementsUnchanged) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({1, 0, 0});
  EXPECT_EQ(int32_t(Through(line, 0).type), kFeatLine);
  CFeature marker;
  MakeMarkerFeature("MRK.PI.InterOp Op End", marker);
  EXPECT_TRUE(Through(marker, 1).is_marker("MRK.PI.InterOp Op End"));
}

TEST(MachRotToolAngle, IsTheToolsOrientationPlusTheStatesOffset) {
  InterOpServices s;
  s.ToolOrientAngle = [](int32_t tool) { return tool == 4 ? 30.0 : 0.0; };
  SetInterOpServices(s);
  MachRot rot;
  rot.tool = 4;
  EXPECT_EQ(MachRotToolAngle(rot), 30.0);
  rot.angle_offset = -45;
  EXPECT_EQ(MachRotToolAngle(rot), -15.0);
  MachRot copy(rot);  // the copy keeps the solved CS, tool axis and offset
  rot.cs = 7;
  rot.tool_axis = 2;
  MachRot assigned;
  assigned = rot;
  EXPECT_EQ(copy.angle_offset, -45);
  EXPECT_EQ(assigned.cs, 7);
  EXPECT_EQ(assigned.tool_axis, 2);
  SetInterOpServices(InterOpServices{});
}

}  // namespace

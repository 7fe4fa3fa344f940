// The tool direction an operation's machine rotation sets, seen through its lathe tool frame,
// and the tests and tilt angle the built-ins take from it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pathdata/steppers/mach_tree.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/output/op_frames.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"

namespace {

// The rotation state the test's operation gets: the part-side triple (10, tilt, 20) and the
// tool-side triple (0, 7.5, 0).
double gTilt = 0;
void FillRot(const OpInstID&, MachRot& r) {
  r.tool = 0;
  r.workpiece = 1;
  r.angles[0] = {10, gTilt, 20};
  r.angles[1] = {0, 7.5, 0};
  r.DropMatrices();
}
// Frame matrix 1 of a state: a turn about X by its first angle after one about Y by its
// second, so that an angle that should have been taken out shows in the direction.
void Frame(MachRot& r, int index, trMatrix& out) {
  GetIdentityMatrix(out);
  if (index != 1) return;
  const double d = M_PI / 180.0;
  trMatrix y, x;
  RotationMatrix(y, {0, 1, 0}, std::sin(r.angles[0].y * d), std::cos(r.angles[0].y * d));
  RotationMatrix(x, {1, 0, 0}, std::sin(r.angles[0].x * d), std::cos(r.angles[0].x * d));
  out = x;
  ConcatMatrices(out, y);
}

class MachToolAxis : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetStepperServices();
    StepperServices s = saved_;
    s.GetOpMachRot = &FillRot;
    s.MachRotUpdateMatrix = &Frame;
    SetStepperServices(s);
    PostRun() = PostRunValues{};
    PostRun().lathePart = true;
    RadialToolAxisTestOff() = false;
    PostOpRecords().clear();
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 0;
    PostOpRecords()[op_] = rec;
  }
  void TearDown() override {
    SetStepperServices(saved_);
    PostRun() = PostRunValues{};
    RadialToolAxisTestOff() = false;
    PostOpRecords().clear();
  }
  StepperServices saved_;
  const OpInstID op_{1, 1};
};

TEST_F(MachToolAxis, TheLatheToolFrameTurnsOnlyByTheMiddleAngle) {
  gTilt = std::atan2(0.6, 0.8) * 180.0 / M_PI;
  MachRot rot;
  FillRot(op_, rot);
  LatheToolFrame frame(rot);
  TPt3d z{0, 0, 1};
  TransformNorm(z, frame.ToolMatrix());
  EXPECT_NEAR(z.x, 0.6, 1e-12);
  EXPECT_NEAR(z.y, 0.0, 1e-12);
  EXPECT_NEAR(z.z, 0.8, 1e-12);
  // The state it was made from keeps its angles.
  EXPECT_EQ(rot.angles[0].x, 10);
  EXPECT_EQ(rot.angles[0].z, 20);
}

TEST_F(MachToolAxis, AlongZRadialOrAngledOnATurningPart) {
  const struct {
    double tilt;
    bool alongZ, radial, angled;
  } cases[] = {
      {0, true, false, false},
      {90, false, true, false},
      {-90, false, true, false},
      {std::atan2(0.6, 0.8) * 180.0 / M_PI, false, false, true},
      {180, false, false, true},  // along -Z: neither along +Z nor radial
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tilt);
    gTilt = c.tilt;
    EXPECT_EQ(IsMachToolAxisAlongZ(op_), c.alongZ);
    EXPECT_EQ(IsMachToolAxisRadial(op_), c.radial);
    EXPECT_EQ(IsMachToolAxisAngled(op_), c.angled);
  }
  gTilt = std::atan2(0.6, 0.8) * 180.0 / M_PI;
  const TPt3d t = GetOpMachToolAxis(op_);
  EXPECT_NEAR(t.x, 0.6, 1e-12);
  EXPECT_NEAR(t.z, 0.8, 1e-12);
}

TEST_F(MachToolAxis, NothingHoldsOnAPartThatDoesNotTurnOrWithTheRadialTestOff) {
  PostRun().lathePart = false;
  for (double tilt : {0.0, 90.0, 36.87}) {
    gTilt = tilt;
    EXPECT_FALSE(IsMachToolAxisAlongZ(op_));
    EXPECT_FALSE(IsMachToolAxisRadial(op_));
    EXPECT_FALSE(IsMachToolAxisAngled(op_));
  }
  PostRun().lathePart = true;
  RadialToolAxisTestOff() = true;
  gTilt = 90;
  EXPECT_FALSE(IsMachToolAxisRadial(op_));
  EXPECT_TRUE(IsMachToolAxisAngled(op_));  // no longer counted as radial
}

TEST_F(MachToolAxis, TheTiltWithoutAToolIsTheMiddleToolSideAngle) {
  gTilt = 30;
  EXPECT_DOUBLE_EQ(GetOpToolTiltAngle(op_, 1), 7.5);
  EXPECT_EQ(GetOpToolTiltAngle(op_, 0), 0.0);
  EXPECT_EQ(GetOpToolTiltAngle(op_, 2), 0.0);
}

}  // namespace

// The surface kind 0 run on a part with processes: the early ways out and their codes, with the
// operation made before the faces are looked at.
#include <gtest/gtest.h>

#include "document/op_info.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/solidsupport/surface_kind0.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

constexpr OpInfoField<int32_t> kSurfaceKind{425};

class SurfaceKind0Run : public holetest::HolePartTest {
 protected:
  static trOpInfo SurfaceInfo() {
    trOpInfo info = MillInfo(4, 5.0, 1.0);
    info.set(kSurfaceKind, 0);
    return info;
  }
};

TEST_F(SurfaceKind0Run, ProcessZeroMakesNothing) {
  int16_t op = 99;
  EXPECT_EQ(RunSurfaceKind0(SurfaceInfo(), 0, op), -5251);
  EXPECT_EQ(op, 0);
  EXPECT_EQ(GetOpStoredStatus(1), 0);
}

TEST_F(SurfaceKind0Run, NoMillToolEndsAfterTheOperationWasMade) {
  const trOpInfo info = SurfaceInfo();
  MakeProcess(1, info, 0);
  int16_t op = 0;
  EXPECT_EQ(RunSurfaceKind0(info, 1, op), -5253);
  EXPECT_GT(op, 0);
  EXPECT_NE(GetOpStoredStatus(op), 0);  // the caller deletes it
}

TEST_F(SurfaceKind0Run, NoPartFaceEndsAfterTheOperationWasMade) {
  // Tool 3 is a mill tool; the part has no solid, so no face is gathered.
  const StepperServices saved = GetStepperServices();
  StepperServices mill = saved;
  mill.GetToolType = [](int32_t) { return int32_t(0); };
  SetStepperServices(mill);
  const trOpInfo info = SurfaceInfo();
  MakeProcess(1, info, 3);
  int16_t op = 0;
  EXPECT_EQ(RunSurfaceKind0(info, 1, op), -5255);
  EXPECT_GT(op, 0);
  SetStepperServices(saved);
}

}  // namespace

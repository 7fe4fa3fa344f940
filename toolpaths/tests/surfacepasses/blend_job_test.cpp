// The blend-face job made from an operation of the part: its tolerance and stepover in modeller
// units, the tool's radii, and the effective corner radius of the tool with the drive allowance.
// The expected values are the record's fields and the tool hooks' radii, written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_queries.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/curves/modeller_units.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

double& Corner() {
  static double r = 0;
  return r;
}

class BlendJobOp : public opstest::OpsTest {
 protected:
  void TearDown() override {
    SetOpServiceHooks(OpServiceHooks{});
    OpsTest::TearDown();
  }
};

template <class T>
void Put(trOpInfo& i, int32_t at, T v) {
  std::memcpy(i.bytes + at, &v, sizeof v);
}

TEST_F(BlendJobOp, LengthsComeFromTheRecordAndTheToolWithTheAllowanceOnlyWhenTheSumIsPositive) {
  OpServiceHooks tools;
  tools.getMTlRad = [](int32_t) { return 3.0; };
  tools.getMTlCornerRad = [](int32_t) { return Corner(); };
  SetOpServiceHooks(tools);
  struct Case {
    double corner, allowance, effective;
  };
  int16_t op = 1;
  for (const Case& c : std::vector<Case>{{0.5, 0.1, 0.6}, {2, -2.5, 2}, {0, 0, 0}}) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    Put<double>(info, 445, c.allowance);
    Put<double>(info, 465, 0.25);
    MakeOp(op, info, 3);
    Corner() = c.corner;
    const CBlendFaceJob job(op);
    EXPECT_EQ(job.op, op);
    EXPECT_DOUBLE_EQ(job.toolRadius, 3.0);
    EXPECT_DOUBLE_EQ(job.cornerRadius, c.corner);
    EXPECT_DOUBLE_EQ(job.effCornerRadius, c.effective) << c.corner << " " << c.allowance;
    EXPECT_DOUBLE_EQ(job.stepover, 0.25 * ModellerToFactor());
    trOpInfo copy{};
    GetOpInfo(&copy, op);
    EXPECT_DOUBLE_EQ(job.tolerance, GetOpInfoTolerance(copy) * ModellerToFactor());
    EXPECT_EQ(std::memcmp(job.info.bytes, copy.bytes, sizeof copy.bytes), 0);
    EXPECT_TRUE(job.openFaces.empty());
    ++op;
  }
}

}  // namespace

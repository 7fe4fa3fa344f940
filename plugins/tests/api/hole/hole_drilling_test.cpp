// The drill and thread-mill creators on hole features made at circles: they measure the holes
// through the interface's own depth functions, and the drilled depths are the ones
// qv_GetHFEndDepth gives, which are checked against the depths worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/part_io.h"
#include "plugins/api/hole/hole_data_api.h"
#include "plugins/api/hole/hole_type_api.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_queries.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/holes/thread_mill.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

// Runs hole features through the drill and thread-mill creators and compares the result with
// depths and positions worked out by hand. HoleAt builds and validates a hole through the qv_
// calls; a test then selects its holes, sets up a process, creates the operation and reads back
// its hole list or pattern path. The creators reach hole features through queries installed in
// SetUp, so these must be in place before an operation is made.
class HoleDrilling : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    // A failed assertion in the base SetUp only leaves that function, so it is checked here before
    // going on with a half-built part.
    if (HasFatalFailure()) return;
    rPart.open = 1;
    ResetHoleTables();
    InstallHoleFeatureQueries();
  }
  // The queries, the tables and the open flag outlive a test, so they are put back before the base
  // class takes its part down.
  void TearDown() override {
    SetHoleFeatureQueries(HoleFeatureQueries{});
    ResetHoleTables();
    rPart.open = 0;
    HolePartTest::TearDown();
  }

  // A blind hole at a circle: one plain segment of diameter 0.25 and depth `depth`, a drill
  // point of 118 degrees, validated.
  int32_t HoleAt(const TPt3d& centre, double depth) {
    const GeoRef c = Circle(centre, 0.125, 1);
    int32_t h = 0;
    HoleFeatureInfoX x{};
    EXPECT_EQ(qv_CreateHoleFeature(&h, &x), 0);
    x.origin = 1;
    x.source = 1;
    x.geoRef = c.slot * 20 + kGeoCircle;
    x.workgroup = wg_;
    x.pointAngle = 118;
    x.axis[0] = 0, x.axis[1] = 0, x.axis[2] = 1;
    x.top[0] = centre.x, x.top[1] = centre.y, x.top[2] = centre.z;
    x.endType = 1;
    EXPECT_EQ(qv_SetHoleFeatureInfoX(h, &x), 0);
    const HoleSegmentInfoX s{1, 1, 0, 0.25, 0.25, 0, depth};
    EXPECT_EQ(qv_AddHoleSegment(h, &s, nullptr), 0);
    // Adding a segment does not recompute the bottom point, so the same values are written once
    // more to segment 1 before the hole is validated.
    EXPECT_EQ(qv_SetHoleSegmentInfoX(h, 1, &s), 0);
    EXPECT_EQ(qv_ValidateHoleFeature(h), 0);
    return h;
  }
};

TEST_F(HoleDrilling, DrilledDepthsAreTheEndDepthsOfTheHoles) {
  const int32_t a = HoleAt({1, 1, 0}, 0.5);
  const int32_t b = HoleAt({2, 1, -1}, 0.75);
  Select(MakeGeoRef(a, kGeoHole));
  Select(MakeGeoRef(b, kGeoHole));
  trOpInfo info = MillInfo(0);
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  MakeProcess(1, info);
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  ASSERT_GT(op, 0);
  std::vector<HoleRecord> holes;
  bool some = false;
  ASSERT_EQ(BuildHoleList(op, nullptr, holes, &some, nullptr, nullptr), 2);
  EXPECT_TRUE(some);
  // The drill point reaches 0.125 / tan 59° = 0.0751 below the cylinder. The holes therefore end
  // at -0.5751 and, from a top at -1, at -1.8251.
  const double tip = 0.125 / std::tan(59 * M_PI / 180);
  const double want[2] = {0 - (0.5 + tip), -1 - (0.75 + tip)};
  const int32_t ids[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    double z = 0, d0 = 0, d1 = 0;
    ASSERT_EQ(qv_GetHFEndDepth(0, 1, nullptr, ids[i], 3, cs_, &z, &d0, &d1), 0);
    EXPECT_NEAR(z, want[i], 1e-9) << i;
    EXPECT_NEAR(double(holes[size_t(i)].bottom), z, 1e-6) << i;
    EXPECT_NEAR(double(holes[size_t(i)].radius), 0.125, 1e-9) << i;
  }
  // The positions are the holes' bottom points, carried into the operation's system.
  EXPECT_NEAR(double(holes[0].x), 1, 1e-9);
  EXPECT_NEAR(double(holes[1].x), 2, 1e-9);
  EXPECT_NEAR(double(holes[1].y), 1, 1e-9);
  EXPECT_EQ(GetOpStatus(op), 2);
  // Mode 2, the end of the first cylinder: without the tip.
  info.set(OpInfoHole::kDepthMode, int32_t(2));
  MakeProcess(2, info);
  const int16_t op2 = CreateDrillOp(2, nullptr, nullptr, nullptr);
  ASSERT_EQ(BuildHoleList(op2, nullptr, holes, &some, nullptr, nullptr), 2);
  EXPECT_NEAR(double(holes[0].bottom), -0.5, 1e-6);
  EXPECT_NEAR(double(holes[1].bottom), -1.75, 1e-6);
}

TEST_F(HoleDrilling, WithoutTheQueriesHoleFeaturesAreNotDrilled) {
  const int32_t a = HoleAt({1, 1, 0}, 0.5);
  // The hole itself is complete and gets selected; only the link to the hole tables is cut, and
  // the list stays empty.
  SetHoleFeatureQueries(HoleFeatureQueries{});
  Select(MakeGeoRef(a, kGeoHole));
  trOpInfo info = MillInfo(0);
  info.set(OpInfoHole::kDepthMode, int32_t(3));
  MakeProcess(1, info);
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  std::vector<HoleRecord> holes;
  EXPECT_EQ(BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr), 0);
}

TEST_F(HoleDrilling, ThreadMillingTakesTheHolesPositions) {
  const int32_t a = HoleAt({1, 2, 0}, 0.5);
  const int32_t b = HoleAt({4, 2, 0}, 0.5);
  Select(MakeGeoRef(a, kGeoHole));
  Select(MakeGeoRef(b, kGeoHole));
  OpServiceHooks hooks;
  // Gives the tool a radius of 0.1, smaller than the holes' 0.125.
  hooks.getMTlRad = [](int32_t) { return 0.1; };
  SetOpServiceHooks(hooks);
  MakeProcess(2, ThreadInfo());
  const int16_t op = CreateThreadMillOp(2);
  ASSERT_GT(op, 0);
  EXPECT_EQ(GetOpStatus(op), 2);
  const auto pattern = OpPath(op, kOpPathPatternSource);
  // One path element for each selected hole, in the order of selection, each starting at its
  // hole's X and Y.
  ASSERT_EQ(pattern.size(), 2u);
  EXPECT_NEAR(pattern[0].start().x, 1, 1e-9);
  EXPECT_NEAR(pattern[0].start().y, 2, 1e-9);
  EXPECT_NEAR(pattern[1].start().x, 4, 1e-9);
}

}  // namespace

// Distance tables, the tool share and the cut depth list of the offset levels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/pocket/offset_tables.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

using namespace OpInfoPocket;

// Checks the numbers that steer the offset levels: the distance tables, the share of the tool
// diameter, the settings for an offset copy and the list of cut depths. The fixture gives every
// tool radius 1 and type 0 and sets a fine tolerance, then restores all three, so the expected
// values follow from the record fields alone. Each test writes its fields into the zeroed record,
// calls one or two functions and compares the results.
class OffsetTables : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&info_, 0, sizeof info_);
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t) { return 1.0; };
    SetOpServiceHooks(ops);
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t) { return int32_t(0); };
    SetStepperServices(steps);
    savedTol_ = xAccuracy;
    xAccuracy = 0.00005;
  }
  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    xAccuracy = savedTol_;
  }
  trOpInfo info_;
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  double savedTol_ = 0;
};

TEST_F(OffsetTables, BasicTableTakesAllowancesAndStepOver) {
  info_.set(kFirstWallStock, 0.1);
  info_.set(kSecondWallStock, 0.2);
  info_.set(kStepOver, 0.6);
  OffsetDistanceTable t{};
  BasicDistanceTable(1.0, 0.5, info_, t);
  // Entries 0 and 1 are the first distance plus each wall's stock, 1.0 + 0.1 and 1.0 + 0.2.
  // Entries 2 to 5 repeat the second argument, and 8 and 9 hold the stepover.
  const OffsetDistanceTable want = {1.1, 1.2, 0.5, 0.5, 0.5, 0.5, 0, 0, 0.6, 0.6};
  for (size_t i = 0; i < t.size(); ++i) EXPECT_DOUBLE_EQ(t[i], want[i]) << "entry " << i;
}

TEST_F(OffsetTables, LeftoverTableKeepsNegativeAllowanceOnlyForNegativeB) {
  struct Case {
    double b, first, second, e2, e3;
  } cases[] = {
      {-1.0, -0.1, 0.3, -0.9, -1.0},  // only the negative part of an allowance is taken back
      {-1.0, 0.1, -0.2, -1.0, -0.8},
      {0.5, -0.1, -0.2, 0.5, 0.5},    // b not negative: the plain table
  };
  // In the first case entry 2 is -1.0 + 0.1 = -0.9, while the positive second allowance leaves
  // entry 3 at -1.0. Entry 4 stays at plain b throughout, and entry 0 is the first allowance added
  // to a distance of 0.
  for (const Case& c : cases) {
    info_.set(kFirstWallStock, c.first);
    info_.set(kSecondWallStock, c.second);
    OffsetDistanceTable t{};
    LeftoverDistanceTable(0, c.b, info_, t);
    EXPECT_NEAR(t[2], c.e2, 1e-12) << c.b << " " << c.first;
    EXPECT_NEAR(t[3], c.e3, 1e-12) << c.b << " " << c.second;
    EXPECT_DOUBLE_EQ(t[4], c.b);
    EXPECT_DOUBLE_EQ(t[0], c.first);
  }
}

TEST_F(OffsetTables, ToolShareIsAFractionOfTheDiameterWithinIt) {
  struct Case {
    // The radius is 1, so the diameter is 2: a share of 1.5 is cut to the whole 2.0, -0.2 is
    // raised to 0, and 0.25 gives 0.5.
    double share, want;
  } cases[] = {{1.5, 2.0}, {-0.2, 0.0}, {0.25, 0.5}};
  for (const Case& c : cases) {
    info_.set(kToolShare, c.share);
    EXPECT_DOUBLE_EQ(ClampedToolShare(info_, 3), c.want) << c.share;
  }
  info_.set(kToolShare, 0.25);
  EXPECT_DOUBLE_EQ(RadiusLessShare(info_, 3, 0.1), 1.0 + 0.1 - 0.5);
}

// The tool table: the allowances on the first offset, material walls offset by b less the tool's
// radius at the full depth plus the stepover, later offsets by R + b less the tool share. The
// test has no tool table, so the radius at a height is 0 while R (the hook) is 1.
TEST_F(OffsetTables, ToolTableTakesTheRadiusAtDepthAndTheToolShare) {
  info_.set(kFirstWallStock, 0.2);
  info_.set(kSecondWallStock, 0.3);
  info_.set(kStepOver, 0.6);
  info_.set(kToolShare, 0.25);
  info_.set(kNumCuts, uint16_t(2));
  info_.set(kActualDepthStep, 0.5);
  OffsetDistanceTable t{};
  ToolDistanceTable(0.1, 0.5, info_, 3, t);
  // Worked out: 0.1 + 0.2 and 0.1 + 0.3 for the first offset, 0.5 - 0 + 0.6 = 1.1 for material
  // walls, and 1 + 0.5 - 0.5 = 1.0 for later offsets, where the share is 0.25 of the diameter 2.
  const OffsetDistanceTable want = {0.3, 0.4, 1.1, 1.1, 1.0, 1.0, 0, 0, 0.6, 0.6};
  for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], want[i], 1e-12) << "entry " << i;
  // The same rule as for the material walls: -0.2 - 0 + 0.6.
  EXPECT_NEAR(DepthAdjustedDistance(info_, 3, -0.2), 0.4, 1e-12);
}

TEST_F(OffsetTables, ToolShareOfALatheToolIsTheValueItself) {
  StepperServices steps = GetStepperServices();
  // Type 1 selects the lathe rule, under which 0.3 is used as it is; the rule for type 0 would
  // give 0.3 x 2 = 0.6. TearDown puts the saved services back.
  steps.GetToolType = [](int32_t) { return int32_t(1); };
  SetStepperServices(steps);
  info_.set(kToolShare, 0.3);
  EXPECT_DOUBLE_EQ(ClampedToolShare(info_, 3), 0.3);
}

TEST_F(OffsetTables, OffsetCopyRecordFollowsTheRecord) {
  info_.set(kDirectionFlag, uint8_t(1));
  info_.set(kOffsetRegions, uint8_t(0));
  OffsetSettings s;
  // A value other than zero shows that the call resets the distance and does not leave the old
  // one.
  s.distance = 7;
  OffsetCopyParams(info_, 1, s);
  EXPECT_EQ(s.distance, 0);
  EXPECT_EQ(s.side, 1);
  EXPECT_EQ(s.sharpCorners, 1);
  EXPECT_EQ(s.closed, 1);
  EXPECT_EQ(s.defaultCornerClass, 1);
  EXPECT_DOUBLE_EQ(s.smallFactor, 0.0002);
  EXPECT_EQ(s.useSourceTangents, 0);
  EXPECT_EQ(s.dropNonMotion, 1);
  info_.set(kOffsetRegions, uint8_t(1));
  // The same settings object is used again, so sharpCorners must be written in both directions: it
  // is the opposite of the record's region offset flag.
  OffsetCopyParams(info_, 0, s);
  EXPECT_EQ(s.sharpCorners, 0);
}

TEST_F(OffsetTables, CutDepthsEndAtTheFinalZUnlessAlreadyThere) {
  // The second member decides whether a depth is collected, so 0.7 is dropped from the results.
  const std::vector<CutDepth> depths = {{1.0, 1}, {0.7, 0}, {0.5, 1}};
  struct Case {
    std::vector<CutDepth> list;
    // 0.50002 lies within the tolerance 0.00005 of the last depth 0.5 and adds nothing, whereas
    // 0.4 is appended. If no depth is collected, the final Z is the whole list.
    double final_z;
    std::vector<double> want;
  } cases[] = {
      {depths, 0.50002, {1.0, 0.5}},
      {depths, 0.4, {1.0, 0.5, 0.4}},
      {{{0.7, 0}}, 0.2, {0.2}},
      {{}, 0.0, {0.0}},
  };
  for (const Case& c : cases) {
    // The old content must disappear: the list is replaced, not extended.
    std::vector<double> out = {9.0};
    CollectCutDepths(c.list, c.final_z, out);
    EXPECT_EQ(out, c.want) << c.final_z;
  }
}

}  // namespace

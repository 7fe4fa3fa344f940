#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_rot_axes.h"

using namespace wp_test;

namespace {


// A work piece whose Z points down (turned half round about X), at (x, 0, z) metres.
CWPDef Facing(int32_t id, double x, double z) {
  CWPDef w = WP(id, "");
  trMatrix m;
  RotationMatrix(m, TPt3d{1, 0, 0}, 0, -1);
  TranslateMatrix(m, TPt3d{x, 0, z});
  w.set_matrix(m);
  return w;
}

// Main spindle (work piece 1, Z up at the origin) and sub spindle (work piece 2) facing it
// 10 inches up, shifted sideways by offset metres; work piece 3 runs with the sub spindle.
CMachDef TwoSpindles(double offset) {
  CMachDef d;
  SetMachText(d.machine_name, "twin spindle");
  d.add_component(WP(1, ""));
  d.add_component(Facing(2, offset, 0.254));
  d.add_component(Facing(3, 0.5, 0.3));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  return d;
}

using OpposedWPs = MachineTablesTest;

}  // namespace

TEST_F(OpposedWPs, FacingWorkPiecesOnOneLineFormThePair) {
  const double tol = 0.00005 * 0.0254;  // the inch part's tolerance, in metres
  struct Case {
    double offset;  // metres
    bool pair;
  };
  for (const Case& c : {Case{0, true}, Case{0.5 * tol, true}, Case{3 * tol, false}}) {
    SCOPED_TRACE(c.offset);
    Use(TwoSpindles(c.offset));
    bool reversed = false, coaxial = false;
    EXPECT_TRUE(CompareWPFrames(1, 2, &reversed, &coaxial));
    EXPECT_TRUE(reversed);
    EXPECT_EQ(coaxial, c.pair);
    EXPECT_TRUE(WPsReversed(1, 2));
    int32_t main = 0, sub = 0;
    EXPECT_EQ(FindOpposedWPPair(&main, &sub), c.pair);
    EXPECT_EQ(FindOpposedWPPair(nullptr, nullptr), c.pair);
    if (c.pair) {
      EXPECT_EQ(main, 1);
      EXPECT_EQ(sub, 2);
    }
  }
}

TEST_F(OpposedWPs, CompareNeedsBothWorkPieces) {
  Use(TwoSpindles(0));
  bool reversed = true, coaxial = true;
  EXPECT_TRUE(CompareWPFrames(2, 2, &reversed, &coaxial));
  EXPECT_FALSE(reversed);
  EXPECT_TRUE(coaxial);
  EXPECT_FALSE(CompareWPFrames(1, 7, &reversed, &coaxial));
  EXPECT_FALSE(CompareWPFrames(0, 1, nullptr, nullptr));
  // Same direction: parallel, not reversed.
  EXPECT_TRUE(CompareWPFrames(2, 3, &reversed, nullptr));
  EXPECT_FALSE(reversed);
}

TEST_F(OpposedWPs, MainIsTheOneRunningWithWorkPieceOne) {
  // Work piece 1 faces down: of the pair (2, 3), 3 runs with it and is the main.
  CMachDef d;
  d.add_component(Facing(1, 1, 0));
  d.add_component(WP(2, ""));
  d.add_component(Facing(3, 0, 0.2));
  Use(d);
  int32_t main = 0, sub = 0;
  ASSERT_TRUE(FindOpposedWPPair(&main, &sub));
  EXPECT_EQ(main, 3);
  EXPECT_EQ(sub, 2);
  std::vector<int32_t> deps;
  CollectDependentWPs(deps);
  EXPECT_EQ(deps, (std::vector<int32_t>{2}));
}

TEST_F(OpposedWPs, DependentsAreTheSubAndThoseRunningWithIt) {
  Use(TwoSpindles(0));
  std::vector<int32_t> deps{9};
  CollectDependentWPs(deps);
  EXPECT_EQ(deps, (std::vector<int32_t>{2, 3}));
  Use(TwoSpindles(0.01));
  CollectDependentWPs(deps);
  EXPECT_TRUE(deps.empty());
  EXPECT_EQ(GetDependentWPDistance(), 0);
  gChanges = 0;
  SetDependentWPDistance(1);
  EXPECT_EQ(gChanges, 0);
  EXPECT_FALSE(IsOpposedWP(1));
}

TEST_F(OpposedWPs, DistanceBetweenTheStockFacesMovesTheDependentFrames) {
  Use(TwoSpindles(0));
  ASSERT_TRUE(SetWPStockMax(1, 2, 1));
  ASSERT_TRUE(SetWPStockMax(2, 2, 2));
  // Main's face is 1 inch up; the sub's Z points down from 10 inches: 9 in its frame, less 2.
  EXPECT_NEAR(GetDependentWPDistance(), 7, 1e-9);
  EXPECT_FALSE(IsOpposedWP(1));  // no display frame yet
  EXPECT_FALSE(OpposedWPHasDisplayFrame());

  gChanges = 0;
  SetDependentWPDistance(7 + 0.5 * xAccuracy);  // the current distance
  EXPECT_EQ(gChanges, 0);
  EXPECT_FALSE(HasDisplayFrame(2));

  SetDependentWPDistance(5);
  EXPECT_GT(gChanges, 0);
  EXPECT_NEAR(GetDependentWPDistance(), 5, 1e-9);
  EXPECT_TRUE(HasDisplayFrame(2));
  EXPECT_TRUE(HasDisplayFrame(3));
  EXPECT_FALSE(HasDisplayFrame(1));
  EXPECT_TRUE(OpposedWPHasDisplayFrame());
  EXPECT_TRUE(IsOpposedWP(1));
  EXPECT_TRUE(IsOpposedWP(2));
  EXPECT_FALSE(IsOpposedWP(3));
  trMatrix frame;
  ASSERT_TRUE(GetWPDisplayMatrix(3, frame));
  EXPECT_NEAR(frame.m[2][3], 2, 1e-9);  // moved along its own Z by the change

  // Asking again for the same distance changes nothing.
  gChanges = 0;
  SetDependentWPDistance(5);
  EXPECT_EQ(gChanges, 0);
  ASSERT_TRUE(GetWPDisplayMatrix(3, frame));
  EXPECT_NEAR(frame.m[2][3], 2, 1e-9);
}

TEST_F(OpposedWPs, ResetKeepsExactlyTheDependentFrames) {
  Use(TwoSpindles(0));
  SetWPDisplayFrameFlag(1, true);
  SetDependentWPDistance(3);  // frames on 2 and 3
  ASSERT_TRUE(HasDisplayFrame(2));
  trMatrix before;
  GetWPDisplayMatrix(2, before);
  ResetDependentWPFrames();
  EXPECT_FALSE(HasDisplayFrame(1));
  EXPECT_TRUE(HasDisplayFrame(2));
  EXPECT_TRUE(HasDisplayFrame(3));
  trMatrix after;
  GetWPDisplayMatrix(2, after);
  EXPECT_TRUE(EqualMatrix(before, after));  // kept, not reset

  SetDependentWPsDisplayFrame(false);
  EXPECT_FALSE(HasDisplayFrame(2));
  EXPECT_FALSE(HasDisplayFrame(3));
  SetWPDisplayFrameFlag(1, true);
  ResetDependentWPFrames();  // no dependent has a frame: every flag is cleared
  EXPECT_FALSE(HasDisplayFrame(1));
  SetDependentWPsDisplayFrame(true);
  EXPECT_TRUE(HasDisplayFrame(2));
  EXPECT_TRUE(HasDisplayFrame(3));
}

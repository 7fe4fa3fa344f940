#include <gtest/gtest.h>

#include <cmath>

#include "geometry/machine_def_seam.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/steppers/mach_tree.h"

using namespace wp_test;

namespace {

WPRotAxes Block() {
  WPRotAxes b{};
  for (int i = 0; i < 3; ++i) {
    b.rec[i].next = -1;
    b.rec[i].dir[i] = 1;
  }
  return b;
}

// A trunnion: A carries C carries the table (work piece 1), all at the machine origin; a second
// table (work piece 2) sits under A alone.
CMachDef Trunnion() {
  CMachDef d;
  CAxisDef a = Axis("A", "", CAxisDef::kRotary, 0, {1, 0, 0});
  a.set_pos({0, 0, 0.0254});
  a.set_limits(true, -30, 120);
  d.add_axis(a);
  d.add_axis(Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, -1}));
  d.add_component(WP(1, "C"));
  d.add_component(WP(2, "A"));
  d.add_component(TG(1, ""));
  return d;
}

class WPRotAxesTest : public MachineTablesTest {};

}  // namespace

TEST(WPRotAxesBlock, ChainOrderFollowsTheNextLinksFromTheHead) {
  WPRotAxes b = Block();
  b.rec[0].inUse = 1;
  b.rec[2].inUse = 1;
  b.rec[2].next = 0;
  int order[3];
  ASSERT_EQ(ChainOrder(b, order), 2);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 0);
  // A loop of next links ends instead of running on.
  b.rec[0].next = 2;
  EXPECT_LE(ChainOrder(b, order), 2);
}

TEST(WPRotAxesBlock, CompleteFrameMakesTheDirectionsSpanSpace) {
  WPRotAxes b = Block();
  b.rec[1].inUse = 1;
  b.rec[1].dir[0] = 0;
  b.rec[1].dir[1] = 0;
  b.rec[1].dir[2] = 1;  // record 1 along Z; records 0 and 2 at (1,0,0) and (0,0,1)
  CompleteRotAxisFrame(b);
  EXPECT_NEAR(b.rec[2].dir[1], 1, 1e-12);
  EXPECT_NEAR(b.rec[2].dir[2], 0, 1e-12);
  EXPECT_NEAR(b.rec[0].dir[0], 1, 1e-12);
}

TEST_F(WPRotAxesTest, BlockComesFromTheAxesAboveTheWorkPiece) {
  Use(Trunnion());
  int32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(GetWPRotAxes(1, &a, &b, &c, false));
  EXPECT_EQ(a, 2);  // C is nearest the table
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, -1);
  EXPECT_TRUE(IsRotaryWP(1));
  EXPECT_TRUE(WPHasRotAxis(1, 0));
  EXPECT_FALSE(WPHasRotAxis(1, 1));
  TPt3d p;
  ASSERT_TRUE(GetWPRotAxisPos(1, 0, p));
  EXPECT_NEAR(p.z, 1, 1e-9);  // 0.0254 m in an inch part
  bool limited = false;
  double limits[2] = {};
  ASSERT_TRUE(GetWPRotAxisLimits(1, 0, &limited, limits));
  EXPECT_TRUE(limited);
  EXPECT_EQ(limits[1], 120);
  TPt3d dir;
  ASSERT_TRUE(GetWPFirstRotAxisDir(1, dir));
  EXPECT_NEAR(dir.z, -1, 1e-12);
  EXPECT_EQ(StepSvc::GetWPAxisDirSign(1), -1);  // through the steppers' seam
  ASSERT_TRUE(GetWPSpindleDir(1, dir));
  EXPECT_NEAR(dir.z, 1, 1e-12);  // a negative axis direction is taken as the positive one
}

// Through the geometry layer's seam, as the profiler asks: the trunnion table's axis map is C
// then A; A lies 0.0254 m (1 inch) up along X, C along -Z; an axis not above the work piece and a
// work piece that does not exist answer nothing.
TEST_F(WPRotAxesTest, TheSeamAnswersTheAxisMapAndEachAxisPlace) {
  Use(Trunnion());
  int32_t first = 9, second = 9;
  ASSERT_TRUE(GetWPLinAxisMap(1, &first, &second));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
  TPt3d at{9, 9, 9}, dir{9, 9, 9};
  ASSERT_TRUE(GetWPAxisLocation(1, 0, &at));
  EXPECT_NEAR(at.x, 0, 1e-12);
  EXPECT_NEAR(at.y, 0, 1e-12);
  EXPECT_NEAR(at.z, 1, 1e-9);
  ASSERT_TRUE(GetWPAxisDirection(1, 0, &dir));
  EXPECT_NEAR(dir.x, 1, 1e-12);
  ASSERT_TRUE(GetWPAxisDirection(1, 2, &dir));
  EXPECT_NEAR(dir.z, -1, 1e-12);
  // Work piece 2 hangs under A alone.
  ASSERT_TRUE(GetWPLinAxisMap(2, &first, &second));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, -1);
  at = {9, 9, 9};
  EXPECT_FALSE(GetWPAxisLocation(1, 1, &at));
  EXPECT_FALSE(GetWPAxisDirection(1, -1, &dir));
  EXPECT_EQ(at.x, 9);
  EXPECT_FALSE(GetWPLinAxisMap(5, &first, &second));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
}

TEST_F(WPRotAxesTest, DefaultsFillTheFirstTwoEntries) {
  struct Case {
    int axis;  // the only rotary axis (index) under the work piece
    int32_t first, second;
  };
  for (const Case& c : {Case{2, 2, 1}, Case{0, 0, 1}, Case{1, 1, 0}}) {
    SCOPED_TRACE(c.axis);
    CMachDef d;
    TPt3d dir{0, 0, 0};
    (c.axis == 0 ? dir.x : c.axis == 1 ? dir.y : dir.z) = 1;
    d.add_axis(Axis("R", "", CAxisDef::kRotary, c.axis, dir));
    d.add_component(WP(1, "R"));
    Use(d);
    int32_t a = 0, b = 0, t = 0;
    ASSERT_TRUE(GetWPRotAxes(1, &a, &b, &t, true));
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
  }
  int32_t a = 0, b = 0, t = 0;
  EXPECT_FALSE(GetWPRotAxes(5, &a, &b, &t, true));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(t, 2);
  EXPECT_FALSE(GetWPRotAxes(5, &a, &b, &t, false));
  EXPECT_EQ(a, -1);
}

TEST_F(WPRotAxesTest, DisplayFrameFlagResetsTheFrameAndNotifies) {
  Use(Trunnion());
  EXPECT_FALSE(HasDisplayFrame(1));
  SetWPDisplayFrameFlag(1, true);
  EXPECT_TRUE(HasDisplayFrame(1));
  trMatrix m;
  Rotate2dMatrix(m, 90, {0, 0, 0});
  TranslateMatrix(m, {1, 2, 0});
  SetWPDisplayMatrix(1, m);
  trMatrix back;
  ASSERT_TRUE(GetWPDisplayMatrix(1, back));
  EXPECT_TRUE(EqualMatrix(back, m));
  // The display-to-world matrix now carries the frame.
  TPt3d p{1, 0, 0};
  TransformPos(p, *GetWPDisplayToWorldMatrix(1));
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  SetWPDisplayFrameFlag(1, false);
  EXPECT_FALSE(GetWPDisplayMatrix(1, back));
  EXPECT_TRUE(EqualMatrix(back, trMatrix{}));
}

#include "pathdata/curves/curve_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::Circle;
using curvetest::CurveTest;
using curvetest::ExpectPt;
using curvetest::Make;
using Geom::Spline;

class CurveAssembly : public CurveTest {};

// The lower half of the unit circle from (-1, 0) to (1, 0), as rational quadratics.
Spline LowerHalf() {
  return Make(2, {{0, 2}, {1, 2}, {2, 2}},
              {{-1, 0, 0, 1}, {-1, -1, 0, curvetest::kW}, {0, -1, 0, 1}, {1, -1, 0, curvetest::kW},
               {1, 0, 0, 1}},
              true);
}

TEST_F(CurveAssembly, JoiningTwoHalvesOfACircleClosesIt) {
  Spline d = Circle(1, 2);
  // Scaled weights on the second half keep its shape.
  Spline s = LowerHalf();
  for (int i = 0; i < s.c_count(); ++i) s.ctrl(i).w *= 3;
  ASSERT_TRUE(d.append(s));
  EXPECT_TRUE(d.closed());
  ASSERT_EQ(d.k_count(), 5);
  ASSERT_EQ(d.c_count(), 9);
  EXPECT_EQ(d.knot(4).value, 4);
  for (int i = 0; i <= 40; ++i) EXPECT_NEAR(d.eval(i / 40.0).length(), 1, 1e-12) << i;
  ExpectPt(d.eval(0.75), {0, -1, 0}, 1e-12);
}

TEST_F(CurveAssembly, JoinElevatesTheLowerDegreeAndLeavesKinksOpen) {
  // Quadratic arch then a cubic back to the start at an angle: degree 3, not closed.
  Spline d = Make(2, {{0, 2}, {1, 2}}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}});
  const Spline quad = d;
  Spline s = Make(3, {{0, 3}, {2, 3}}, {{2, 0, 0, 1}, {1.5, -1, 0, 1}, {0.5, -1, 0, 1}, {0, 0, 0, 1}});
  ASSERT_TRUE(d.append(s));
  EXPECT_EQ(d.degree(), 3);
  EXPECT_EQ(d.c_count(), 4 + 4 - 1);
  EXPECT_FALSE(d.closed());
  EXPECT_EQ(d.knot(2).value, 3);
  // The first third of the parameter range (knots 0..1 of 0..3) is the quadratic.
  for (int i = 0; i <= 10; ++i) ExpectPt(d.eval(i / 30.0), quad.eval(i / 10.0), 1e-12);
  EXPECT_TRUE(d.evaluable());
  ExpectPt(d.get_bbox().min, {0, -1, 0}, 0);
  ExpectPt(d.get_bbox().max, {2, 4.0 / 3, 0}, 1e-12);
}

TEST_F(CurveAssembly, ZeroWeightsBecomeOneBeforeMatching) {
  Spline d = curvetest::StraightCubic({0, 0, 0}, {1, 0, 0});
  Spline s = Make(3, {{0, 3}, {1, 3}}, {{1, 0, 0, 0}, {2, 1, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 0}});
  ASSERT_TRUE(d.append(s));
  for (int i = 0; i < d.c_count(); ++i) EXPECT_EQ(d.ctrl(i).w, 1) << i;
}

TEST_F(CurveAssembly, AppendCubicSegmentsBuildsBezierForm) {
  Spline s;
  s.set_degree(3);
  const TPt3d a[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  const TPt3d b[4] = {{3, 0, 0}, {4, -1, 0}, {5, -1, 0}, {6, 0, 0}};
  AppendCubicSegment(s, a, 1);
  AppendCubicSegment(s, b, 0.5);
  ASSERT_EQ(s.k_count(), 3);
  EXPECT_EQ(s.knot(2).value, 1.5);
  EXPECT_EQ(s.c_count(), 7);
  EXPECT_EQ(s.ctrl_capacity(), 64);
  EXPECT_EQ(s.knot_capacity(), 16);
  EXPECT_TRUE(s.evaluable());
  for (int i = 0; i < 40; ++i) AppendCubicSegment(s, b, 1);
  EXPECT_EQ(s.c_count(), 127);
  EXPECT_EQ(s.ctrl_capacity(), 128);
  EXPECT_EQ(s.knot_capacity(), 48);
  EXPECT_TRUE(s.evaluable());
}

TEST_F(CurveAssembly, SplitAtCornersCutsOnlyAtCorners) {
  const Spline poly = Make(1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}},
                           {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}});
  SplineList out;
  SplitAtCorners(poly, out, 1e-4);
  ASSERT_EQ(out.count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out[i].k_count(), 2);
    EXPECT_EQ(out[i].c_count(), 2);
    EXPECT_EQ(out[i].knot(0).value, double(i));
    EXPECT_TRUE(out[i].evaluable());
  }
  ExpectPt(out[2].ep(), {2, 1, 0}, 0);

  SplitAtCorners(Circle(1, 4), out, 1e-4);
  EXPECT_EQ(out.count(), 0);

  // A cubic with a corner at its joint: two pieces, neither closed.
  Spline kink = Make(3, {{0, 3}, {1, 3}, {2, 3}},
                     {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {3, 1, 0, 1},
                      {3, 2, 0, 1}, {3, 3, 0, 1}});
  kink.set_closed(true);
  SplitAtCorners(kink, out, 1e-4);
  ASSERT_EQ(out.count(), 2);
  EXPECT_FALSE(out[0].closed());
  ExpectPt(out[1].sp(), {3, 0, 0}, 0);
}

TEST_F(CurveAssembly, SplineListGrowsAndKeepsStorageOnClear) {
  SplineList list;
  const Spline c = Circle(1, 1);
  EXPECT_EQ(list.Append(c, 3), 0);
  EXPECT_EQ(list.capacity(), 16);
  list.InsertCopies(1, 2);  // two empty splines in the middle
  ASSERT_EQ(list.count(), 5);
  EXPECT_EQ(list[1].k_count(), 0);
  EXPECT_TRUE(list[1].get_bbox().IsEmpty());
  EXPECT_EQ(list[3].c_count(), 3);
  list.InsertCopies(0, 1, &list[4]);  // a copy of an element of the list itself
  EXPECT_EQ(list[0].c_count(), 3);
  list.Resize(40, false);
  EXPECT_EQ(list.capacity(), 64);
  list.Clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.capacity(), 64);
  list.Resize(0, true);
  EXPECT_EQ(list.capacity(), 0);
}

TEST_F(CurveAssembly, SpreadCoincidentControlPoints) {
  const double x = 0.1;
  // First three coincide: points 1 and 2 move together towards point 3.
  std::vector<Ctrl> p{{0, 0, 0, 1}, {0, 0, 0, 1}, {0.01, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
  bool mixed = false;
  EXPECT_TRUE(SpreadCoincidentCtrl(5, p.data(), x, &mixed));
  EXPECT_TRUE(mixed);
  // Both go to 0.05; then the first of the still coincident pair steps back halfway to P0.
  EXPECT_NEAR(p[1].x, 0.025, 1e-12);
  EXPECT_NEAR(p[2].x, 0.05, 1e-12);
  EXPECT_EQ(p[3].x, 1);

  // Coincident pair later on: the first of them moves back towards the point before.
  std::vector<Ctrl> q{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {2, 0.02, 0, 1}, {3, 0, 0, 1}};
  EXPECT_TRUE(SpreadCoincidentCtrl(5, q.data(), x, &mixed));
  const double l = std::hypot(1, 0.02);
  EXPECT_NEAR(q[2].x, 2 - 0.05 / l, 1e-12);
  EXPECT_NEAR(q[2].y, 0.02 - 0.05 * 0.02 / l, 1e-12);

  std::vector<Ctrl> all{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  EXPECT_TRUE(SpreadCoincidentCtrl(3, all.data(), x, &mixed));
  EXPECT_FALSE(mixed);
  EXPECT_EQ(all[1].x, 1);
  std::vector<Ctrl> none{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
  EXPECT_FALSE(SpreadCoincidentCtrl(3, none.data(), x, &mixed));
}

}  // namespace

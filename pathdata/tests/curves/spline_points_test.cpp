/*
 * Checks SplinePointList, which walks a spline and hands out points no further apart than a given
 * step. Lines show the exact count and even spacing, a whole circle shows that span ends are kept
 * across several spans, and unusable steps or an empty spline must return 0 and leave the output
 * list empty.
 */
#include "pathdata/curves/spline_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pathdata/curves/curve_conics.h"
#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::CurveTest;
using Geom::Spline;

class SplinePoints : public CurveTest {};

double Dist(const TPt3d& a, const TPt3d& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

trCircleGeo WholeCircle(const TPt3d& c, double r) {
  trCircleGeo rec;
  rec.centre = c;
  rec.radius = r;
  // Start and end coincide, which together with the direction describes the full turn, beginning
  // at angle 0.
  rec.start = rec.end = {c.x + r, c.y, c.z};
  rec.direction = 1;
  return rec;
}

TEST_F(SplinePoints, LinePointsAreEvenAndNoFurtherThanTheStep) {
  struct Case {
    double length, step;
    // Rounding up keeps the spacing at or below the step: 10 / 0.9 is 11.1, so 12 steps of 0.833
    // and 13 points. A step longer than the line still gives both ends.
    size_t count;  // ceil(length / step) + 1
  } cases[] = {{10, 0.9, 13}, {10, 3, 5}, {10, 20, 2}, {10, 2.4, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Spline s;
    LineSpline({1, 2, 3}, {1 + c.length, 2, 3}, s);
    std::vector<TPt3d> pts;
    ASSERT_EQ(SplinePointList(s, c.step, pts), int32_t(c.count));
    ASSERT_EQ(pts.size(), c.count);
    const double even = c.length / double(c.count - 1);
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_NEAR(pts[i].x, 1 + even * double(i), 1e-9) << i;
      EXPECT_NEAR(pts[i].y, 2, 1e-12);
      EXPECT_NEAR(pts[i].z, 3, 1e-12);
      if (i) EXPECT_LE(Dist(pts[i - 1], pts[i]), c.step);
    }
  }
}

TEST_F(SplinePoints, CirclePointsLieOnItKeepEverySpanEndAndStayWithinTheStep) {
  Spline s;
  ArcToCubicSpline(WholeCircle({0, 0, 1}, 5), s, false);
  ASSERT_GT(s.k_count(), 2);
  const double step = 0.4;
  std::vector<TPt3d> pts;
  const int32_t n = SplinePointList(s, step, pts);
  ASSERT_GT(n, 0);
  // The circumference over the step, and not many more.
  EXPECT_GE(n, int32_t(std::ceil(2 * M_PI * 5 / step)));
  // The circumference 31.4 over 0.4 rounds up to 79 steps. The allowance per knot is there because
  // each span is divided on its own and may round up separately.
  EXPECT_LE(n, int32_t(std::ceil(2 * M_PI * 5 / step)) + 2 * s.k_count());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 5, 5e-3) << i;  // the cubic form's own error
    EXPECT_NEAR(pts[i].z, 1, 1e-12);
    if (i) EXPECT_LE(Dist(pts[i - 1], pts[i]), step) << i;
  }
  // Each span's end is one of the points.
  const double k0 = s.knot(0).value, total = s.knot(s.k_count() - 1).value - k0;
  for (int32_t k = 0; k < s.k_count(); ++k) {
    // Knot values are mapped to the 0 to 1 range that eval expects.
    const TPt3d end = s.eval((s.knot(k).value - k0) / total);
    bool found = false;
    for (const TPt3d& p : pts) found = found || Dist(p, end) < 1e-9;
    EXPECT_TRUE(found) << k;
  }
  EXPECT_LT(Dist(pts.front(), pts.back()), 1e-9);  // closed: the walk ends where it began
}

TEST_F(SplinePoints, BadStepOrSplineGivesNoPoints) {
  Spline line;
  LineSpline({0, 0, 0}, {10, 0, 0}, line);
  const double bad[] = {0, -1, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        1e-6};  // 10 / 1e-6 points: more than may be handed out
  for (double step : bad) {
    SCOPED_TRACE(step);
    // Holds a point beforehand, so emptiness afterwards proves that a refused call clears the
    // list.
    std::vector<TPt3d> pts{{1, 1, 1}};
    EXPECT_EQ(SplinePointList(line, step, pts), 0);
    EXPECT_TRUE(pts.empty());
  }
  Spline empty;
  std::vector<TPt3d> pts{{1, 1, 1}};
  EXPECT_EQ(SplinePointList(empty, 1, pts), 0);
  EXPECT_TRUE(pts.empty());
}

}  // namespace

// Corner rounding of splines: every former corner becomes tangent-continuous through a fillet of
// the radius the turn asks for, smooth splines stay as they are, low degrees come back cubic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_corner_round.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::Make;

constexpr double kPi = 3.14159265358979323846;

TPt3d P(const Ctrl& c) { return {c.x, c.y, c.z}; }

// Unit legs on both sides of every joint (the seam too for a closed spline) agree.
void ExpectTangentContinuous(const Geom::Spline& s, double tol) {
  const int d = s.degree();
  const int32_t last = s.closed() ? s.k_count() - 1 : s.k_count() - 2;
  for (int32_t j = 1; j <= last; ++j) {
    TPt3d in = P(s.ctrl(j * d)) - P(s.ctrl(j * d - 1));
    TPt3d out = (j == s.k_count() - 1 ? P(s.ctrl(1)) : P(s.ctrl(j * d + 1))) - P(s.ctrl(j * d));
    ASSERT_TRUE(in.normalize(1.0, 1e-15)) << j;
    ASSERT_TRUE(out.normalize(1.0, 1e-15)) << j;
    EXPECT_GT(Dot(in, out), 1 - tol) << "joint " << j;
  }
}

// Degree-1 polyline through the points (knots 0, 1, 2, ...).
Geom::Spline Polyline(const std::vector<TPt3d>& pts, bool closed) {
  std::vector<Knot> knots;
  std::vector<Ctrl> ctrl;
  for (size_t i = 0; i < pts.size(); ++i) {
    knots.push_back({double(i), 1});
    ctrl.push_back({pts[i].x, pts[i].y, pts[i].z, 1});
  }
  Geom::Spline s = Make(1, knots, ctrl);
  s.set_closed(closed);
  return s;
}

// The cubic L: (0,0) to (1,0), then (1,0) to (1,1).
Geom::Spline CubicCorner() {
  return Make(3, {{0, 3}, {1, 3}, {2, 3}},
              {{0, 0, 0, 1}, {1.0 / 3, 0, 0, 1}, {2.0 / 3, 0, 0, 1}, {1, 0, 0, 1},
               {1, 1.0 / 3, 0, 1}, {1, 2.0 / 3, 0, 1}, {1, 1, 0, 1}});
}

double MinDistance(const Geom::Spline& s, const TPt3d& p, int n = 20000) {
  double best = 1e300;
  for (int i = 0; i <= n; ++i) best = std::min(best, (s.eval(double(i) / n) - p).length());
  return best;
}

class CornerRound : public curvetest::CurveTest {
 protected:
  void TearDown() override {
    SetPartUnits(true);
    curvetest::CurveTest::TearDown();
  }
};

TEST_F(CornerRound, SmoothSplinesStayAsTheyAre) {
  for (const Geom::Spline& smooth :
       {curvetest::Arch(), curvetest::StraightCubic({0, 0, 0}, {3, 1, 0}, 3),
        curvetest::Circle(2, 4)}) {
    Geom::Spline s = smooth;
    EXPECT_FALSE(FilletSplineCorners(s));
    ASSERT_EQ(s.c_count(), smooth.c_count());
    for (int32_t i = 0; i < s.c_count(); ++i) curvetest::ExpectPt(P(s.ctrl(i)), P(smooth.ctrl(i)), 0);
  }
}

TEST_F(CornerRound, ARightAngleGetsTheFilletRadiusOfItsUnits) {
  struct Case {
    bool inches;
    double radius;
  };
  const Case cases[] = {{true, 0.00031831}, {false, 0.0080851}};
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    Geom::Spline s = CubicCorner();
    ASSERT_TRUE(FilletSplineCorners(s));
    EXPECT_EQ(s.degree(), 3);
    EXPECT_GT(s.k_count(), 3);
    ExpectTangentContinuous(s, 1e-9);
    curvetest::ExpectPt(s.sp(), {0, 0, 0}, 1e-12);
    curvetest::ExpectPt(s.ep(), {1, 1, 0}, 1e-12);
    // A fillet of radius r in a right angle passes r (sqrt 2 - 1) from the corner and lies on the
    // circle about (1 - r, r).
    const double r = 10 * UnitTolerance() / (kPi / 2);
    EXPECT_NEAR(r, c.radius, 1e-7);
    EXPECT_NEAR(MinDistance(s, {1, 0, 0}), r * (std::sqrt(2.0) - 1), r * 0.01);
    const TPt3d centre{1 - r, r, 0};
    for (int i = 0; i <= 2000; ++i) {
      const TPt3d p = s.eval(i / 2000.0);
      if (p.x > 1 - r * 0.999 && p.y < r * 0.999)
        EXPECT_NEAR((p - centre).length(), r, r * 1e-3) << p.x << " " << p.y;
    }
  }
}

TEST_F(CornerRound, LowDegreesComeBackCubicAndClosedPolygonsGetEveryCorner) {
  struct Case {
    const char* name;
    Geom::Spline spline;
  };
  const std::vector<Case> cases = {
      {"open polyline", Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 3, 0}}, false)},
      {"closed square", Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, true)},
      {"quadratic with a corner",
       Make(2, {{0, 2}, {1, 2}, {2, 2}},
            {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Geom::Spline s = c.spline;
    ASSERT_TRUE(FilletSplineCorners(s));
    EXPECT_EQ(s.degree(), 3);
    EXPECT_TRUE(s.evaluable());
    EXPECT_EQ(s.closed(), c.spline.closed());
    ExpectTangentContinuous(s, 1e-9);
    // The rounded curve stays within a few tolerances of the original.
    std::vector<TPt3d> original;
    for (int i = 0; i <= 20000; ++i) original.push_back(c.spline.eval(i / 20000.0));
    for (int i = 0; i <= 500; ++i) {
      const TPt3d p = s.eval(i / 500.0);
      double best = 1e300;
      for (const TPt3d& q : original) best = std::min(best, (p - q).length());
      EXPECT_LT(best, 0.002) << p.x << " " << p.y;
    }
  }
}

TEST_F(CornerRound, ACornerInATiltedPlaneIsFilletedInThatPlane) {
  // The cubic L turned 30 degrees about the x axis.
  Geom::Spline s = CubicCorner();
  const double c = std::cos(kPi / 6), sn = std::sin(kPi / 6);
  for (int32_t i = 0; i < s.c_count(); ++i) {
    const double y = s.ctrl(i).y;
    s.ctrl(i).y = y * c;
    s.ctrl(i).z = y * sn;
  }
  s.calc_bbox();
  ASSERT_TRUE(FilletSplineCorners(s));
  ExpectTangentContinuous(s, 1e-9);
  for (int32_t i = 0; i < s.c_count(); ++i)
    EXPECT_NEAR(s.ctrl(i).z * c - s.ctrl(i).y * sn, 0, 1e-9) << i;  // in the tilted plane
}

}  // namespace

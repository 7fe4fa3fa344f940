// Offset copies of splines: the fitted curve lies at the offset distance within the tolerance,
// the frames behave at vertical tangents, and subdivision ends at its depth limit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_corner_round.h"
#include "pathdata/curves/curve_offset_fit.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/curve_fixture.h"

namespace {

using curvetest::Make;

class OffsetFit : public curvetest::CurveTest {
 protected:
  void SetUp() override {
    curvetest::CurveTest::SetUp();
    ResetOffsetFitState();
  }
};

// Distance of each of n samples of the result from the circle about the origin.
double WorstRadiusError(const Geom::Spline& s, double radius, int n = 2000) {
  double worst = 0;
  for (int i = 0; i <= n; ++i) {
    const TPt3d p = s.eval(double(i) / n);
    worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - radius));
  }
  return worst;
}

TEST_F(OffsetFit, AStraightLineMovesToItsLeft) {
  const Geom::Spline line = curvetest::StraightCubic({0, 0, 0}, {4, 0, 0});
  Geom::Spline out;
  OffsetSplineInPlane(line, 1, 0.001, out);
  ASSERT_GE(out.k_count(), 2);
  EXPECT_EQ(out.degree(), 3);
  for (int i = 0; i <= 100; ++i) {
    const TPt3d p = out.eval(i / 100.0);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_GE(p.x, -1e-9);
    EXPECT_LE(p.x, 4 + 1e-9);
  }
  curvetest::ExpectPt(out.sp(), {0, 1, 0}, 1e-9);
  curvetest::ExpectPt(out.ep(), {4, 1, 0}, 1e-9);
}

TEST_F(OffsetFit, ACircleOffsetStaysAtItsNewRadius) {
  struct Case {
    double distance;
    double radius;
    double tol;
  };
  const Case cases[] = {{1, 4, 0.001}, {-1, 6, 0.001}, {2.5, 2.5, 0.0001}, {-0.5, 5.5, 0.01}};
  const Geom::Spline circle = curvetest::Circle(5, 4);  // counter-clockwise, closed
  for (const Case& c : cases) {
    Geom::Spline out;
    OffsetSplineInPlane(circle, c.distance, c.tol, out);
    ASSERT_GE(out.k_count(), 2) << c.distance;
    EXPECT_TRUE(out.closed());
    EXPECT_LE(WorstRadiusError(out, c.radius), c.tol) << c.distance;
    curvetest::ExpectPt(out.sp(), out.ep(), 1e-9);
  }
}

TEST_F(OffsetFit, TranslationAndTheOtherFrames) {
  const Geom::Spline arch = curvetest::Arch();
  Geom::Spline moved;
  OffsetSpline(arch, {0, 0, 1}, {1, 2, 3}, 0.0001, EvalTranslate, moved);
  for (int i = 0; i <= 50; ++i) {
    // The translated arch: x = 3t + 1, y = 3t(1 - t) + 2 over the same x.
    const TPt3d p = moved.eval(i / 50.0);
    const double t = (p.x - 1) / 3;
    EXPECT_NEAR(p.y, 3 * t * (1 - t) + 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-9);
  }
  // Frame kind 1 with R = (0, 0, 1) also offsets to the left in XY.
  Geom::Spline planar;
  OffsetSpline(curvetest::Circle(5, 4), {0, 0, 1}, {1, 0, 0}, 0.001, EvalFramePlanar, planar);
  EXPECT_LE(WorstRadiusError(planar, 4), 0.001);
}

TEST_F(OffsetFit, AVerticalTangentReusesTheLastX) {
  TPt3d x, y, z;
  OffsetFrame(kFrameAlongTangent, {1, 0, 0}, {0, 0, 1}, x, y, z);
  curvetest::ExpectPt(x, {0, 1, 0}, 1e-12);
  OffsetFrame(kFrameAlongTangent, {0, 0, 1}, {0, 0, 1}, x, y, z);
  curvetest::ExpectPt(x, {0, 1, 0}, 1e-12);
  curvetest::ExpectPt(y, {-1, 0, 0}, 1e-12);
  curvetest::ExpectPt(z, {0, 0, 1}, 1e-12);
  // Corner rounding resets the slot.
  Geom::Spline smooth = curvetest::Arch();
  SmoothSplineCorners(smooth);
  curvetest::ExpectPt(OffsetFitGlobals().lastX, {1, 0, 0}, 0);
  OffsetFrame(kFramePlanar, {0, 0, 1}, {0, 0, 1}, x, y, z);
  curvetest::ExpectPt(x, {1, 0, 0}, 1e-12);
}

// A polyline with one kink at 0.4: straight segments fit exactly, the segment holding the kink never.
class KinkSource : public SampleSource {
 public:
  bool sample(double t, TPt3d& p, TPt3d& tan) override {
    p = {t, std::fabs(t - 0.4), 0};
    tan = {1, t < 0.4 ? -1.0 : 1.0, 0};
    tan.normalize();
    return true;
  }
};

TEST_F(OffsetFit, SubdivisionEndsAtDepthSixteenWithHermiteSegments) {
  KinkSource src;
  SampleSet s;
  for (int k = 0; k <= 4; ++k) {
    TPt3d p, t;
    src.sample(k / 4.0, p, t);
    s.params.push_back(k / 4.0);
    s.points.push_back(p);
    s.tangents.push_back(t);
  }
  Geom::Spline out;
  out.set_degree(3);
  FitSamples(s, 0, 1, false, 1e-20, out, 1, src);
  ASSERT_GE(out.k_count(), 2);
  double smallest = 1;
  for (int32_t i = 1; i < out.k_count(); ++i)
    smallest = std::min(smallest, out.knot(i).value - out.knot(i - 1).value);
  EXPECT_NEAR(smallest, 1.0 / (1 << 15), 1e-15);
  EXPECT_LT(out.k_count(), 100);  // only the branch holding the kink went that deep
  EXPECT_NEAR(out.knot(out.k_count() - 1).value, 1, 1e-12);
  curvetest::ExpectPt(out.sp(), {0, 0.4, 0}, 1e-12);
  curvetest::ExpectPt(out.ep(), {1, 0.6, 0}, 1e-12);
  for (int i = 0; i <= 100; ++i) {
    const TPt3d p = out.eval(i / 100.0);
    EXPECT_NEAR(p.y, std::fabs(p.x - 0.4), 1e-4) << p.x;
  }
}

}  // namespace

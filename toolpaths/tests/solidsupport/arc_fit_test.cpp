// Arc fitting of splines: the circle fit on sampled points, the sampling, the two conversions and
// the path layer's use of them once installed. The oracle is the spline's own evaluation at dense
// parameters and closed-form circles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_lines_arcs.h"
#include "pathdata/curves/curve_simplify.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/curve_fixture.h"
#include "toolpaths/solidsupport/arc_fit.h"
#include "toolpaths/solidsupport/spline_to_arc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<TPt3d> ArcPoints(const TPt3d& c, double r, double a0, double a1, int n,
                             double noise = 0, double zRise = 0) {
  std::vector<TPt3d> pts;
  for (int i = 0; i <= n; ++i) {
    const double t = a0 + (a1 - a0) * i / n;
    // A fixed pattern instead of random noise keeps the case the same on every run.
    const double rr = r + noise * std::sin(7.3 * i + 0.4);
    pts.push_back({c.x + rr * std::cos(t), c.y + rr * std::sin(t), c.z + zRise * i / n});
  }
  return pts;
}

CFeature SplineElement(const Geom::Spline& s) {
  CFeature f;
  f.set_geom(s);
  return f;
}

// Every point of the spline at dense parameters lies within tol of the CIRCLE's circle and plane,
// and the circle's direction is the spline's sense of travel about the centre.
void ExpectArcCoversSpline(const Geom::Spline& s, const CFeature& arc, double tol) {
  ASSERT_EQ(int(arc.type), int(kFeatCircle));
  const trCircleGeo g = FeatureCircleGeo(arc);
  const int32_t knots = s.k_count();
  const double a = s.knot(0).value, b = s.knot(knots - 1).value;
  const int n = 2000;
  double sweep = 0;
  TPt3d prev = s.eval(a) - g.centre;
  for (int i = 0; i <= n; ++i) {
    const TPt3d p = s.eval(a + (b - a) * i / n);
    EXPECT_NEAR(std::hypot(p.x - g.centre.x, p.y - g.centre.y), g.radius, tol) << i;
    EXPECT_NEAR(p.z, g.centre.z, tol) << i;
    const TPt3d cur = p - g.centre;
    sweep += std::atan2(prev.x * cur.y - prev.y * cur.x, prev.x * cur.x + prev.y * cur.y);
    prev = cur;
  }
  EXPECT_EQ(g.direction != 0, sweep > 0);
}

class ArcFit : public ::testing::Test {
 protected:
  void SetUp() override { SetPartUnits(true); }
  void TearDown() override { SetSplineArcHooks({}); }
};

// ---- The circle fit on given samples ----

struct FitCase {
  const char* name;
  std::vector<TPt3d> samples;
  double tolerance;
  int32_t code;
  TPt3d centre;
  double radius;
  double sweep;
};

TEST_F(ArcFit, FitsSamplesOrRefusesThem) {
  std::vector<TPt3d> withCentre = ArcPoints({2, 3, 0}, 5, 0, kPi / 2, 20);
  withCentre.insert(withCentre.begin() + 10, TPt3d{2, 3, 0});
  std::vector<TPt3d> slanted;
  for (int i = 0; i <= 30; ++i) slanted.push_back({1.0 + 0.3 * i, -2.0 + 0.7 * i, 0});
  // The tolerances cover the chord middles: 10 (1 - cos(pi / 200)) for the quarter, 3 (1 - cos(
  // 3 pi / 240)) for the three quarters.
  const FitCase cases[] = {
      {"quarter ccw", ArcPoints({1, -2, 0.5}, 10, 0, kPi / 2, 50), 2e-3, 0, {1, -2, 0.5}, 10,
       kPi / 2},
      {"three-quarter cw", ArcPoints({-4, 6, 0}, 3, kPi, -kPi / 2, 60), 3e-3, 0, {-4, 6, 0}, 3,
       -1.5 * kPi},
      {"noisy arc", ArcPoints({0, 0, 0}, 20, 0.3, 2.1, 200, 2e-4), 1e-3, 0, {0, 0, 0}, 20, 1.8},
      {"noise above tolerance", ArcPoints({0, 0, 0}, 20, 0.3, 2.1, 200, 2e-3), 1e-3, -1, {}, 0,
       0},
      {"straight run", slanted, 1e-3, -1, {}, 0, 0},
      {"radius below 0.001", ArcPoints({0, 0, 0}, 0.0005, 0, kPi, 40), 1e-3, -1, {}, 0, 0},
      {"radius above 1000", ArcPoints({0, 0, 0}, 1500, 0, 0.01, 40), 1e-3, -1, {}, 0, 0},
      {"sample at the centre", withCentre, 1e-3, -1, {}, 0, 0},
      {"two samples", {{0, 0, 0}, {1, 1, 0}}, 1e-3, -1, {}, 0, 0},
      {"helix off the mean Z", ArcPoints({0, 0, 0}, 10, 0, kPi, 100, 0, 0.01), 2e-3, -1, {}, 0,
       0},
      {"helix within the tolerance", ArcPoints({0, 0, 0}, 10, 0, kPi, 100, 0, 0.0015), 2e-3, 0,
       {0, 0, 0.00075}, 10, kPi},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArcFitter fitter;
    fitter.samples() = c.samples;
    ASSERT_EQ(fitter.FitArcToSamples(c.tolerance), c.code);
    if (c.code != 0) continue;
    const ArcFitResult& r = fitter.result();
    curvetest::ExpectPt(r.centre, c.centre, 1e-4);
    EXPECT_NEAR(r.radius, c.radius, 1e-4);
    EXPECT_NEAR(r.sweep, c.sweep, 1e-4);
    curvetest::ExpectPt(r.normal, {0, 0, 1}, 0);
    EXPECT_NEAR(Length(r.startDir), 1, 1e-12);
    EXPECT_LE(fitter.ArcFitDeviation(), c.tolerance);
  }
}

TEST_F(ArcFit, DeviationCountsTheChordsMiddle) {
  // Four samples on a circle of radius 10, 60 degrees apart: each chord's middle lies
  // 10 (1 - cos 30) inside the circle while the samples lie on it.
  ArcFitter fitter;
  fitter.samples() = ArcPoints({0, 0, 0}, 10, 0, kPi, 3);
  const double gap = 10 * (1 - std::cos(kPi / 6));
  EXPECT_EQ(fitter.FitArcToSamples(gap * 1.01), 0);
  EXPECT_NEAR(fitter.ArcFitDeviation(), gap, 1e-9);
  EXPECT_EQ(fitter.FitArcToSamples(gap * 0.99), -1);
}

// ---- Sampling ----

TEST_F(ArcFit, SampleCountsFollowTheLengthInTheInchPart) {
  const struct {
    double length;
    int32_t intervals;
  } cases[] = {{0.0001, 10}, {0.049, 10}, {0.051, 11}, {2, 400}, {2.0001, 401}};
  for (const auto& c : cases) EXPECT_EQ(ArcFitIntervals(c.length), c.intervals) << c.length;

  ArcFitter fitter;
  const Geom::Spline s = curvetest::StraightCubic({0, 0, 0}, {2, 0, 0});
  ASSERT_TRUE(SampleSplineForArc(s, fitter));
  ASSERT_EQ(fitter.samples().size(), 401u);
  for (size_t i = 0; i < fitter.samples().size(); ++i)
    curvetest::ExpectPt(fitter.samples()[i], {2.0 * i / 400, 0, 0}, 1e-6);
  const Geom::Spline tiny = curvetest::StraightCubic({0, 0, 0}, {0.0001, 0, 0});
  ASSERT_TRUE(SampleSplineForArc(tiny, fitter));
  EXPECT_EQ(fitter.samples().size(), 11u);
}

// ---- The conversions ----

TEST_F(ArcFit, QuarterAndFullCircleSplinesBecomeCircles) {
  const struct {
    const char* name;
    Geom::Spline spline;
    bool reverse;
    double sweep;
  } cases[] = {
      {"quarter ccw", curvetest::Circle(10, 1, 1.5), false, kPi / 2},
      {"quarter cw", curvetest::Circle(10, 1, 1.5), true, -kPi / 2},
      {"three quarters", curvetest::Circle(4, 3), false, 1.5 * kPi},
      {"full circle", curvetest::Circle(10, 4), false, 2 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Geom::Spline s = c.spline;
    if (c.reverse) s.reverse();
    const double tol = 1e-3;
    ArcFitter fitter;
    CFeature arc;
    ASSERT_TRUE(SplineFeatureToArc(SplineElement(s), arc, tol, fitter));
    EXPECT_NEAR(fitter.result().sweep, c.sweep, 1e-3);
    curvetest::ExpectPt(arc.start(), s.first_cp(), 0);
    curvetest::ExpectPt(arc.end(), s.last_cp(), 0);
    ExpectArcCoversSpline(s, arc, tol);

    CFeature arc2;
    TPt3d normal;
    ASSERT_TRUE(SplineToArc(s, arc2, tol, normal));
    curvetest::ExpectPt(normal, {0, 0, 1}, 0);
    curvetest::ExpectPt(arc2.start(), s.first_cp(), 2e-5);
    curvetest::ExpectPt(arc2.end(), s.last_cp(), 2e-5);
    ExpectArcCoversSpline(s, arc2, tol);
  }
}

TEST_F(ArcFit, OtherElementsAndStraightSplinesAreNotArcs) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.trFeature::set_end({1, 0, 0});
  CFeature out;
  EXPECT_FALSE(SplineFeatureToArc(line, out, 1e-3));
  const Geom::Spline straight = curvetest::StraightCubic({0, 0, 0}, {3, 1, 0}, 2);
  EXPECT_FALSE(SplineFeatureToArc(SplineElement(straight), out, 1e-3));
  TPt3d n;
  CFeature kept = line;
  EXPECT_FALSE(SplineToArc(straight, kept, 1e-3, n));
  EXPECT_EQ(int(kept.type), int(kFeatLine));
}

TEST_F(ArcFit, AnEndOffTheFittedCircleWritesTheArcButAnswersFalse) {
  // The last control point pushed radially out moves the spline's end off the circle the rest of
  // it lies on. The fit spreads part of the push over the other samples, so the offset that counts
  // is measured on the written arc: how far the spline's end lies from its circle. The answer
  // turns false once that offset passes 2e-5; the arc is written either way. The pushes were
  // chosen so the offsets straddle that limit; the offsets are checked, not assumed.
  const struct {
    double push;
    double offset;  // expected |dist(end, centre) - radius|
    bool answer;
  } cases[] = {{0, 0, true},
               {1.88e-5, 1e-5, true},
               {3.57e-5, 1.9e-5, true},
               {3.95e-5, 2.1e-5, false},
               {5.64e-5, 3e-5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push);
    const Geom::Spline base = curvetest::Circle(10, 3);
    std::vector<Knot> knots;
    std::vector<Ctrl> ctrl;
    for (int i = 0; i < base.k_count(); ++i) knots.push_back(base.knot(i));
    for (int i = 0; i < base.c_count(); ++i) ctrl.push_back(base.ctrl(i));
    ctrl.back().y -= c.push;  // the end is (0, -10)
    const Geom::Spline s = curvetest::Make(2, knots, ctrl, true);
    CFeature arc;
    TPt3d n;
    const bool answer = SplineToArc(s, arc, 1e-3, n);
    ASSERT_EQ(int(arc.type), int(kFeatCircle));
    const trCircleGeo g = FeatureCircleGeo(arc);
    const TPt3d end = s.eval(s.knot(s.k_count() - 1).value);
    curvetest::ExpectPt(end, s.last_cp(), 1e-12);
    const double offset = std::fabs(Length(end - g.centre) - g.radius);
    EXPECT_NEAR(offset, c.offset, 2e-7);
    EXPECT_EQ(answer, c.answer);
    EXPECT_NEAR(g.radius, 10, 1e-4);
    // The written end lies on the written circle, as near the spline's end as it can.
    EXPECT_NEAR(Length(g.end - g.centre), g.radius, 1e-9);
    EXPECT_NEAR(Length(g.end - end), offset, 1e-9);
  }
}

// ---- Through the path layer ----

TEST_F(ArcFit, ThePathLayerTakesArcLikeSplinesAsOneCircleOnceInstalled) {
  const Geom::Spline quarter = curvetest::Circle(10, 1);
  const Geom::Spline straight = curvetest::StraightCubic({0, 0, 0}, {3, 1, 0}, 2);
  CFeature out;
  EXPECT_FALSE(FitSingleArc(SplineElement(quarter), out, 1e-3));
  InstallSplineToArc();
  ASSERT_TRUE(FitSingleArc(SplineElement(quarter), out, 1e-3));
  ExpectArcCoversSpline(quarter, out, 1e-3);
  EXPECT_FALSE(FitSingleArc(SplineElement(straight), out, 1e-3));

  std::vector<TPt3d> normals;
  auto path = SplineToArcsAndLines(quarter, 1e-3, normals);
  ASSERT_TRUE(path);
  ASSERT_EQ(path->count(), 1);
  CFeature f;
  ASSERT_TRUE(path->get(0, f));
  ExpectArcCoversSpline(quarter, f, 1e-3);

  CPath segs;
  ASSERT_TRUE(segs.open(2, -1));
  SegmentSplineFeature(SplineElement(straight), 1e-3, segs);
  ASSERT_GE(segs.count(), 1);
  for (int32_t i = 0; i < segs.count(); ++i) {
    ASSERT_TRUE(segs.get(i, f));
    EXPECT_EQ(int(f.type), int(kFeatLine));
  }
}

}  // namespace

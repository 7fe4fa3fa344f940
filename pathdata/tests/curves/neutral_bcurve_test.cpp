/*
 * Checks conversion between Geom::Spline and the neutral CUiBCurve, then point segmentation and
 * knot removal on the neutral form. Most tests build a curve from literals, run it one way or both
 * ways, and compare control points, samples or counts with values worked out independently. The
 * rule behind the literals is that a valid CUiBCurve has knot multiplicities summing to
 * vertex_count + degree + 1, with end knots of multiplicity degree + 1, while Geom::Spline holds
 * its end knots at multiplicity degree. Two pieces of process-wide state are touched and put back:
 * the units, through UnitsGuard, and the log sink, which the malformed-curve test sets and resets.
 */
#include "pathdata/curves/neutral_bcurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/curve_fixture.h"
#include "services/log.h"

using curvetest::ExpectPt;
using curvetest::Make;

namespace {

// Remembers the part's unit flag on construction and, on leaving the scope, writes it to both the
// part units and the modeller scale. Being a destructor, it also runs when a failed ASSERT returns
// early, so later tests start with the two settings in agreement.
struct UnitsGuard {
  bool inches = PartUnitsInches();
  ~UnitsGuard() {
    SetPartUnits(inches);
    SetModellerScale(inches);
  }
};

// A clamped cubic: one Bezier span.
Geom::Spline Cubic() {
  // Each control point is x, y, z, weight. The end knots have multiplicity 3, the spline's own
  // convention: 3 + 3 = 4 points + degree 3 - 1.
  return Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 1, 1}});
}

// Derives both counts from the arrays, so a curve built here has counts that match its data, and a
// test that wants a mismatch overwrites one count afterwards. Dimension 4 means x, y, z, weight
// and marks the curve rational. The vertex count is a whole division: 12 values of dimension 3
// give 4 vertices.
CUiBCurve Curve(int degree, int dim, std::vector<int32_t> mults, std::vector<double> knots,
                std::vector<double> verts) {
  CUiBCurve c;
  c.degree = degree;
  c.dimension = dim;
  c.rational = dim == 4;
  // Both counts must be read before the moves below, which leave the parameters with unspecified
  // contents.
  c.knot_count = int32_t(mults.size());
  c.vertex_count = int32_t(verts.size() / size_t(dim));
  c.knot_mults = std::move(mults);
  c.knot_values = std::move(knots);
  c.vertices = std::move(verts);
  return c;
}

double Dist(const TPt3d& a, const TPt3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Lines caught by Capture while it is installed as the log sink. The test using it clears the list
// before each case, so a count refers to that case alone.
std::vector<std::string> gLog;
void Capture(bool, const std::string& line) { gLog.push_back(line); }

}  // namespace

TEST(NeutralBCurve, ClampedCubicRoundTripsWithEndMultiplicities) {
  const Geom::Spline s = Cubic();
  // The converter hands back a raw pointer that the caller owns, hence the unique_ptr here and in
  // the other tests.
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(s, false));
  EXPECT_EQ(c->degree, 3);
  EXPECT_EQ(c->dimension, 3);
  EXPECT_FALSE(c->rational);
  EXPECT_EQ(c->vertex_count, 4);
  ASSERT_EQ(c->knot_count, 2);
  // One more at each end than the spline's 3, which makes the sum 8 = 4 vertices + degree 3 + 1.
  // The way back has to take that extra one off again.
  EXPECT_EQ(c->knot_mults, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(c->vertices.size(), 12u);
  EXPECT_EQ(c->fault(), "");

  Geom::Spline back;
  ASSERT_TRUE(UiBCurveToSpline(*c, false, back));
  ASSERT_EQ(back.k_count(), 2);
  EXPECT_EQ(back.knot(0).mult, 3);
  EXPECT_EQ(back.knot(1).mult, 3);
  ASSERT_EQ(back.c_count(), 4);
  for (int i = 0; i < 4; ++i) {
    ExpectPt({back.ctrl(i).x, back.ctrl(i).y, back.ctrl(i).z},
             {s.ctrl(i).x, s.ctrl(i).y, s.ctrl(i).z}, 1e-12);
    // A three-dimensional curve has no room for weights, so the way back must fill in exactly 1
    // instead of reading a fourth value.
    EXPECT_EQ(back.ctrl(i).w, 1);
  }
}

TEST(NeutralBCurve, FlagsTravelBothWays) {
  Geom::Spline s = Cubic();
  s.set_closed(true);
  s.set_periodic(true);
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(s, false));
  EXPECT_TRUE(c->closed);
  EXPECT_TRUE(c->periodic);
  Geom::Spline back;
  ASSERT_TRUE(UiBCurveToSpline(*c, false, back));
  EXPECT_EQ(back.spline_flags(), Geom::kSplineClosed | Geom::kSplinePeriodic);
}

TEST(NeutralBCurve, RationalSplineKeepsWeightsThroughUnitSwitch) {
  UnitsGuard guard;
  SetPartUnits(true);  // inches: 0.0254 m per unit
  SetModellerScale(true);
  const Geom::Spline s = curvetest::Circle(2.0, 1);
  // The second argument turns unit conversion on; it must be the same on the way back, or the
  // points would return scaled by 0.0254.
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(s, true));
  ASSERT_EQ(c->dimension, 4);
  EXPECT_TRUE(c->rational);
  for (int i = 0; i < c->vertex_count; ++i) {
    // A rational vertex takes four doubles. Only the coordinates are lengths and get scaled, so an
    // x of 2 is stored as 0.0508, while the weight is a pure ratio and must pass through
    // unchanged.
    const double* v = &c->vertices[size_t(i) * 4];
    EXPECT_NEAR(v[0], s.ctrl(i).x * 0.0254, 1e-12);
    EXPECT_NEAR(v[1], s.ctrl(i).y * 0.0254, 1e-12);
    EXPECT_DOUBLE_EQ(v[3], s.ctrl(i).w);
  }
  Geom::Spline back;
  ASSERT_TRUE(UiBCurveToSpline(*c, true, back));
  EXPECT_TRUE(back.rational());
  for (int i = 0; i < back.c_count(); ++i) {
    ExpectPt({back.ctrl(i).x, back.ctrl(i).y, back.ctrl(i).z},
             {s.ctrl(i).x, s.ctrl(i).y, s.ctrl(i).z}, 1e-12);
    EXPECT_DOUBLE_EQ(back.ctrl(i).w, s.ctrl(i).w);
  }
}

TEST(NeutralBCurve, MetricUnitsUseMillimetres) {
  UnitsGuard guard;
  SetPartUnits(false);
  SetModellerScale(false);
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(Cubic(), true));
  // Vertex 1 of the cubic is (1, 2, 0) and starts at index 3, so 1 mm and 2 mm appear as 0.001 and
  // 0.002.
  EXPECT_NEAR(c->vertices[3], 0.001, 1e-15);  // x of vertex 1
  EXPECT_NEAR(c->vertices[4], 0.002, 1e-15);
}

TEST(NeutralBCurve, TwoDimensionalCurveLiesAtHeightZeroWithUnitWeights) {
  // Six values in pairs make 3 vertices, and the multiplicities agree: 3 + 3 = 3 + degree 2 + 1.
  const CUiBCurve c = Curve(2, 2, {3, 3}, {0, 1}, {0, 0, 1, 1, 2, 0});
  Geom::Spline s;
  ASSERT_TRUE(UiBCurveToSpline(c, false, s));
  ASSERT_EQ(s.c_count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.ctrl(i).z, 0);
    EXPECT_EQ(s.ctrl(i).w, 1);
  }
  EXPECT_EQ(s.ctrl(1).x, 1);
  EXPECT_EQ(s.ctrl(1).y, 1);
}

TEST(NeutralBCurve, CurveWithSimpleKnotsComesBackInBezierForm) {
  // Uniform clamped cubic B-spline with two interior simple knots: 6 vertices.
  const CUiBCurve c = Curve(3, 3, {4, 1, 1, 4}, {0, 1, 2, 3},
                            {0, 0, 0, 1, 2, 0, 2, 3, 0, 3, 3, 0, 4, 2, 0, 5, 0, 0});
  Geom::Spline s;
  ASSERT_TRUE(UiBCurveToSpline(c, false, s));
  EXPECT_TRUE(s.is_bezier());
  // The distinct knots stay at four, bounding three spans. In Bezier form neighbouring cubic spans
  // share one end point, so the 6 vertices grow to 3 * 3 + 1 = 10.
  EXPECT_EQ(s.k_count(), 4);
  EXPECT_EQ(s.c_count(), 10);
  ExpectPt(s.eval(0), {0, 0, 0}, 1e-12);
  // eval takes a fraction of the whole knot range, so 1 means the knot value 3 here.
  ExpectPt(s.eval(1), {5, 0, 0}, 1e-12);
}

// Curves from files are checked before any array is read.
TEST(NeutralBCurve, MalformedCurvesGiveEmptySplineAndAreLogged) {
  struct Case {
    const char* what;
    CUiBCurve curve;
  };
  CUiBCurve shortVerts = Curve(3, 3, {4, 4}, {0, 1}, {0, 0, 0, 1, 1, 1});
  // The multiplicity sum 8 fits the claimed 4 vertices, so just the array size gives the curve
  // away: 4 * 3 = 12 values are needed and 6 are there.
  shortVerts.vertex_count = 4;  // claims more than the array holds
  CUiBCurve shortKnots = Curve(3, 3, {4, 4}, {0, 1}, std::vector<double>(12, 0.0));
  shortKnots.knot_count = 3;
  // A degree at the top of its range: degree + 1 must not overflow while it is checked.
  CUiBCurve hugeDegree = Curve(1, 3, {2, 2}, {0, 1}, std::vector<double>(6, 0.0));
  hugeDegree.degree = INT32_MAX;
  CUiBCurve negativeCount = Curve(1, 3, {2, 2}, {0, 1}, std::vector<double>(6, 0.0));
  negativeCount.vertex_count = -2;
  // The cases aim to break one rule at a time, so that no other check hides the one meant. The
  // unclamped curve has the right sum, 8 = 4 + 3 + 1, and fails on its end multiplicities of 1;
  // the one with knots 0, 2, 1 also has a fitting sum, 9 = 5 + 3 + 1, and fails on order. The two
  // sum cases miss the required 8 by one each, with 7 and 9.
  const Case cases[] = {
      {"dimension 5", Curve(1, 5, {2, 2}, {0, 1}, std::vector<double>(10, 0.0))},
      {"dimension 1", Curve(1, 1, {2, 2}, {0, 1}, {0, 1})},
      {"sum too small", Curve(3, 3, {4, 3}, {0, 1}, std::vector<double>(12, 0.0))},
      {"sum too large", Curve(3, 3, {4, 1, 4}, {0, 0.5, 1}, std::vector<double>(12, 0.0))},
      {"unclamped ends", Curve(3, 3, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7},
                               std::vector<double>(12, 0.0))},
      {"knots not rising", Curve(3, 3, {4, 1, 4}, {0, 2, 1}, std::vector<double>(15, 0.0))},
      {"vertex array short", shortVerts},
      {"knot arrays short", shortKnots},
      {"degree 0", Curve(0, 3, {1, 1}, {0, 1}, std::vector<double>(3, 0.0))},
      {"degree INT32_MAX", hugeDegree},
      {"negative vertex count", negativeCount},
  };
  KvSetLogSink(&Capture);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gLog.clear();
    EXPECT_NE(k.curve.fault(), "");
    // Starts out filled, so the zero counts below prove that a refused conversion empties its
    // output and does not leave the old spline in place.
    Geom::Spline s = Cubic();
    EXPECT_FALSE(UiBCurveToSpline(k.curve, false, s));
    EXPECT_EQ(s.k_count(), 0);
    EXPECT_EQ(s.c_count(), 0);
    // Counted before the segmentation call below, so the single line belongs to the conversion.
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("UiBCurveToSpline"), std::string::npos);
    std::vector<TPt3d> pts;
    std::vector<double> params;
    EXPECT_EQ(BiUniversalSegmentUiBCurve(k.curve, 0.01, 0, 0, pts, params), 0);
    EXPECT_TRUE(pts.empty());
  }
  KvSetLogSink(nullptr);
}

TEST(NeutralBCurve, SegmentationPointsLieOnCurveInParameterOrder) {
  // Knot range [2, 6] so the parameters are seen in the curve's own range.
  const Geom::Spline s = Make(3, {{2, 3}, {4, 3}, {6, 3}},
                              {{0, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}, {4, 0, 0, 1},
                               {5, -3, 0, 1}, {7, -3, 1, 1}, {8, 0, 1, 1}});
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(s, false));
  const double tol = 0.001;
  std::vector<TPt3d> pts;
  std::vector<double> params;
  const int32_t n = BiUniversalSegmentUiBCurve(*c, tol, 0, 0, pts, params);
  ASSERT_GT(n, 8);
  ASSERT_EQ(pts.size(), size_t(n));
  ASSERT_EQ(params.size(), size_t(n));
  EXPECT_DOUBLE_EQ(params.front(), 2);
  EXPECT_DOUBLE_EQ(params.back(), 6);
  // Compared exactly: a span boundary must appear with the knot's own value, not one that is
  // merely close to it.
  EXPECT_NE(std::find(params.begin(), params.end(), 4.0), params.end());  // the inner knot
  for (int32_t i = 0; i < n; ++i) {
    // Parameters are in knot units while eval wants 0 to 1, so the range start 2 is subtracted and
    // the result divided by the length 4; the inner knot 4 becomes 0.5.
    ExpectPt(pts[i], s.eval((params[i] - 2) / 4), 1e-9);
    if (i > 0) {
      EXPECT_GT(params[i], params[i - 1]);
      // The chord's midpoint stays within the tolerance of the curve's midpoint.
      const TPt3d m = s.eval(((params[i] + params[i - 1]) / 2 - 2) / 4);
      const TPt3d mid{(pts[i].x + pts[i - 1].x) / 2, (pts[i].y + pts[i - 1].y) / 2,
                      (pts[i].z + pts[i - 1].z) / 2};
      EXPECT_LT(Dist(m, mid), tol * 1.01);
    }
  }
}

TEST(NeutralBCurve, SegmentationHonoursStepAndAngleLimits) {
  const Geom::Spline line = curvetest::StraightCubic({0, 0, 0}, {10, 0, 0});
  std::unique_ptr<CUiBCurve> c(SplineToUiBCurve(line, false));
  std::vector<TPt3d> pts;
  std::vector<double> params;
  // No value applied: the span ends only.
  EXPECT_EQ(BiUniversalSegmentUiBCurve(*c, 0, 0, 0, pts, params), 2);
  // The limits come in the order tolerance, angle, step. A length of 10 with steps of at most 3
  // needs four steps, hence five points. The vectors still hold the previous call's two points, so
  // the loop below also shows that results replace old contents: a leftover pair 10 apart would
  // fail it.
  EXPECT_EQ(BiUniversalSegmentUiBCurve(*c, 0.01, 0, 3.0, pts, params), 5);  // steps of 2.5
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_LE(Dist(pts[i], pts[i - 1]), 3.0);

  const Geom::Spline quarter = curvetest::Circle(1.0, 1);
  c.reset(SplineToUiBCurve(quarter, false));
  const double limit = 0.1;  // radians
  // A quarter turn is about 1.571 radians, so steps of at most 0.1 need at least 16 of them.
  ASSERT_GT(BiUniversalSegmentUiBCurve(*c, 0, limit, 0, pts, params), 15);
  for (size_t i = 1; i < pts.size(); ++i) {
    // On a circle about the origin the tangent turns by the same angle as the radius, so the polar
    // angle between neighbouring points measures the turn being limited.
    const double a0 = std::atan2(pts[i - 1].y, pts[i - 1].x);
    const double a1 = std::atan2(pts[i].y, pts[i].x);
    EXPECT_LE(a1 - a0, limit + 1e-9);
  }
}

TEST(NeutralBCurve, SplineSegmentGivesPointsOnTheSpline) {
  const Geom::Spline s = curvetest::Circle(3.0, 4);
  std::vector<TPt3d> pts;
  ASSERT_TRUE(s.segment(0.001, 0, 0, pts));
  ASSERT_GT(pts.size(), 10u);
  double prev = -1;
  for (const TPt3d& p : pts) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 3.0, 1e-9);
    double a = std::atan2(p.y, p.x);
    // atan2 gives negative angles for the lower half, so a full turn is added: straight down
    // becomes 3/2 pi instead of -pi/2. The small margin keeps a start point with a rounding error
    // below the axis near 0.
    if (a < -1e-9) a += 2 * M_PI;
    // The last point has the same position as the first and would read as angle 0, so it is
    // recognised by address and given the full turn to keep the sequence rising.
    if (&p == &pts.back()) a = 2 * M_PI;  // the closing point
    EXPECT_GT(a, prev);
    prev = a;
  }
  std::vector<ParamPoint> recs;
  SegmentSplineUniversal(s, 0.001, 0, 0, recs);
  ASSERT_EQ(recs.size(), pts.size());
  // A tolerance of 0 asks for identical points, since both entry points must yield the same
  // segmentation.
  for (size_t i = 0; i < recs.size(); ++i) ExpectPt(recs[i].pt, pts[i], 0);

  Geom::Spline empty;
  // pts still holds the circle's points here, so its being empty afterwards shows that a failed
  // call clears it.
  EXPECT_FALSE(empty.segment(0.001, 0, 0, pts));
  EXPECT_TRUE(pts.empty());
}

// ---- Simplification by knot removal ----------------------------------------------------------

namespace {

// The cubic Bezier of four points at t by de Casteljau: the oracle for the curves below.
TPt3d Bezier3(const double (&p)[4][3], double t) {
  double q[4][3];
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) q[i][c] = p[i][c];
  // Each round blends neighbours and needs one point fewer. Overwriting in place works because i
  // rises, so q[i + 1] still has the previous round's value. For x values 0, 1, 3, 4 at t = 0.5
  // the rounds give 0.5, 2, 3.5, then 1.25, 2.75, then 2.
  for (int r = 1; r < 4; ++r)
    for (int i = 0; i + r < 4; ++i)
      for (int c = 0; c < 3; ++c) q[i][c] = (1 - t) * q[i][c] + t * q[i + 1][c];
  return {q[0][0], q[0][1], q[0][2]};
}

// Points of the curve at n + 1 even parameters over its knot range.
std::vector<TPt3d> Samples(const CUiBCurve& c, int n) {
  Geom::Spline s;
  EXPECT_TRUE(UiBCurveToSpline(c, false, s));
  std::vector<TPt3d> out;
  for (int i = 0; i <= n; ++i) out.push_back(s.eval(double(i) / n));
  return out;
}

}  // namespace

// A Bezier cubic with one knot inserted at 0.4 by hand: the knot comes out again and the curve
// is the Bezier it was, whatever small tolerance.
TEST(NeutralBCurve, SimplifyingRemovesAnInsertedKnotAndKeepsTheCurve) {
  const double p[4][3] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
  const double a = 0.4;
  std::vector<double> v;
  auto put = [&](double x, double y, double z) { v.insert(v.end(), {x, y, z}); };
  put(p[0][0], p[0][1], p[0][2]);
  // Knot insertion in a single span over 0 to 1 blends each neighbouring pair with the same ratio
  // a. The first new point is 0.4 * (1, 2, 0) + 0.6 * (0, 0, 0) = (0.4, 0.8, 0). With the two
  // untouched ends that makes 5 vertices, matching 4 + 1 + 4 = 5 + 3 + 1.
  for (int i = 1; i <= 3; ++i)
    put(a * p[i][0] + (1 - a) * p[i - 1][0], a * p[i][1] + (1 - a) * p[i - 1][1], a * p[i][2] + (1 - a) * p[i - 1][2]);
  put(p[3][0], p[3][1], p[3][2]);
  CUiBCurve c = Curve(3, 3, {4, 1, 4}, {0, a, 1}, v);
  ASSERT_EQ(c.fault(), "");
  // The return value is the number of knots removed; each one takes a vertex with it, here from 5
  // to 4.
  EXPECT_EQ(BiUniversalSimplifyUiBCurve(c, 1e-9), 1);
  EXPECT_EQ(c.vertex_count, 4);
  ASSERT_EQ(c.knot_count, 2);
  EXPECT_EQ(c.fault(), "");
  const std::vector<TPt3d> got = Samples(c, 40);
  for (int i = 0; i <= 40; ++i) EXPECT_LT(Dist(got[size_t(i)], Bezier3(p, i / 40.0)), 1e-12) << i;
}

// The polyline (0,0), (1,0), (2,1) with its corner at the knot: dropping the knot makes the
// chord from (0,0) to (2,1), which passes the corner's parameter at (1, 0.5), 0.5 away.
TEST(NeutralBCurve, SimplifyingKeepsAKnotWhoseRemovalWouldMoveTheCurveTooFar) {
  struct Case {
    double tolerance;
    int32_t removed;
  };
  // The two tolerances bracket the exact deviation of 0.5, so an error measure that is off by more
  // than 0.01 fails one of them.
  for (const Case& k : {Case{0.49, 0}, Case{0.51, 1}}) {
    SCOPED_TRACE(k.tolerance);
    CUiBCurve c = Curve(1, 3, {2, 1, 2}, {0, 0.5, 1}, {0, 0, 0, 1, 0, 0, 2, 1, 0});
    ASSERT_EQ(c.fault(), "");
    EXPECT_EQ(BiUniversalSimplifyUiBCurve(c, k.tolerance), k.removed);
    EXPECT_EQ(c.vertex_count, 3 - k.removed);
    const std::vector<TPt3d> got = Samples(c, 2);
    // Sample 1 of 0 to 2 sits at parameter 0.5, the place of the removable knot, where the curves
    // with and without it differ most.
    EXPECT_LT(Dist(got[1], k.removed ? TPt3d{1, 0.5, 0} : TPt3d{1, 0, 0}), 1e-12);
  }
}

TEST(NeutralBCurve, SimplifyingLeavesRationalAndRefusesBrokenCurves) {
  CUiBCurve rational = Curve(2, 4, {3, 1, 3}, {0, 0.5, 1}, {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1});
  ASSERT_EQ(rational.fault(), "");
  const std::vector<double> before = rational.vertices;
  // A tolerance of 10 exceeds the curve's whole extent, so it is the weights and not the deviation
  // that keep the knot. Nothing removed is reported as 0, whereas a malformed curve gives -1.
  EXPECT_EQ(BiUniversalSimplifyUiBCurve(rational, 10), 0);
  EXPECT_EQ(rational.vertices, before);
  CUiBCurve broken = Curve(3, 3, {4, 4}, {0, 1}, {0, 0, 0, 1, 0, 0});
  ASSERT_NE(broken.fault(), "");
  EXPECT_EQ(BiUniversalSimplifyUiBCurve(broken, 1), -1);
}

// Splines into chains of lines and arcs: the chain stays within the tolerance of its spline both
// ways, the straightness threshold follows the part's units, and the buffer's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_simplify.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using curvetest::Make;

constexpr double kPi = 3.14159265358979323846;

// Wraps a spline as a path element and marks its reference with slot 7 and type 5. Slot 7 is the
// value ExpectFaithful and the end element test look for later, to see that generated elements
// still point to their source.
CFeature SplineElement(const Geom::Spline& s) {
  CFeature f;
  f.set_geom(s);
  f.u.std_feat.ref.slot = 7;
  f.u.std_feat.ref.type = 5;
  return f;
}

// Points along an element, independent of the code under test: arcs are walked by angle in
// their direction from start to end (equal ends: the whole circle).
std::vector<TPt3d> ElementSamples(const CFeature& f, int n) {
  std::vector<TPt3d> out;
  const TPt3d s = f.start(), e = f.end();
  if (f.type == kFeatCircle) {
    const FeatCircle& a = f.u.std_feat.feat_type.acircle;
    const TPt3d c{a.centre[0], a.centre[1], a.centre[2]};
    const double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
    // The sweep is measured along the travel, so it should come out positive; atan2 differences
    // may be negative and are lifted by full turns. From (5,0) to (0,5) about the origin,
    // direction 1 gives pi/2, while direction 0 gives -pi/2 and so 3pi/2. Equal ends give 0, which
    // becomes 2pi.
    double sweep = a.direction ? a1 - a0 : a0 - a1;
    while (sweep <= 1e-12) sweep += 2 * kPi;
    for (int i = 0; i <= n; ++i) {
      const double t = a0 + (a.direction ? 1 : -1) * sweep * i / n;
      out.push_back({c.x + a.radius * std::cos(t), c.y + a.radius * std::sin(t), s.z});
    }
  } else {
    for (int i = 0; i <= n; ++i) out.push_back(s + (e - s) * (double(i) / n));
  }
  return out;
}

// Distance from p to an element: a segment, or an arc walked in its direction (equal ends: the
// whole circle).
double DistToElement(const TPt3d& p, const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  if (f.type != kFeatCircle) {
    const TPt3d ab = e - s;
    const double l2 = Dot(ab, ab);
    // Clamping keeps the foot of the perpendicular on the segment. A segment of no length would
    // divide by zero, so t is 0 there and the distance is that to its start.
    const double t = l2 > 0 ? std::clamp(Dot(p - s, ab) / l2, 0.0, 1.0) : 0.0;
    return (p - (s + ab * t)).length();
  }
  const FeatCircle& a = f.u.std_feat.feat_type.acircle;
  const TPt3d c{a.centre[0], a.centre[1], a.centre[2]};
  const double sign = a.direction ? 1 : -1;
  // Angle travelled from the arc's start to the ray through q, brought into [0, 2pi) and counted
  // in the arc's own direction, so clockwise and counter-clockwise arcs share the test below.
  auto along = [&](const TPt3d& q) {
    double d = sign * (std::atan2(q.y - c.y, q.x - c.x) - std::atan2(s.y - c.y, s.x - c.x));
    while (d < 0) d += 2 * kPi;
    while (d >= 2 * kPi) d -= 2 * kPi;
    return d;
  };
  double sweep = along(e);
  if (sweep < 1e-12) sweep = 2 * kPi;
  // Inside the sweep the nearest point lies on the ray from the centre through p, so only the
  // radii differ. Elsewhere it is one of the ends. A point that rounding puts just before the
  // start gets an angle near 2pi and takes the second way, which is right there too.
  if (along(p) <= sweep) return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - a.radius);
  return std::min((p - s).length(), (p - e).length());
}

// A polyline with the boxes of its runs of 64 sides: a run whose box lies no nearer than the best
// distance so far cannot hold a nearer side, so the answer is that of a scan of every side.
struct BoxedPolyline {
  static constexpr size_t kRun = 64;
  std::vector<TPt3d> pts, lo, hi;
  explicit BoxedPolyline(std::vector<TPt3d> p) : pts(std::move(p)) {
    for (size_t i = 0; i + 1 < pts.size(); i += kRun) {
      TPt3d a = pts[i], b = pts[i];
      // The upper bound is inclusive because a run of 64 sides has 65 vertices: run 0 ends at
      // vertex 64, where run 1 begins. Without the shared vertex the last side could stick out of
      // its box and be skipped wrongly. For 4001 points this makes 63 boxes, the last one over 32
      // sides.
      for (size_t j = i; j <= std::min(i + kRun, pts.size() - 1); ++j) {
        a = {std::min(a.x, pts[j].x), std::min(a.y, pts[j].y), std::min(a.z, pts[j].z)};
        b = {std::max(b.x, pts[j].x), std::max(b.y, pts[j].y), std::max(b.z, pts[j].z)};
      }
      lo.push_back(a);
      hi.push_back(b);
    }
  }
};

// Returns 1e300 for a polyline of fewer than two points, which has no boxes.
double DistToPolyline(const TPt3d& p, const BoxedPolyline& poly) {
  double best = 1e300;
  for (size_t r = 0; r < poly.lo.size(); ++r) {
    const TPt3d& a = poly.lo[r];
    const TPt3d& b = poly.hi[r];
    // Gap between p and the box on each axis, zero where p lies within the box's range. For a
    // range 0 to 1 and a coordinate of 3 it is max(-3, 0, 2) = 2. The length of this vector is a
    // lower bound for the distance to every side in the run.
    const TPt3d out{std::max({a.x - p.x, 0.0, p.x - b.x}), std::max({a.y - p.y, 0.0, p.y - b.y}),
                    std::max({a.z - p.z, 0.0, p.z - b.z})};
    if (out.length() >= best) continue;
    const size_t first = r * BoxedPolyline::kRun;
    for (size_t i = first; i < first + BoxedPolyline::kRun && i + 1 < poly.pts.size(); ++i) {
      const TPt3d ab = poly.pts[i + 1] - poly.pts[i];
      const double l2 = Dot(ab, ab);
      const double t = l2 > 0 ? std::clamp(Dot(p - poly.pts[i], ab) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, (p - (poly.pts[i] + ab * t)).length());
    }
  }
  return best;
}

// Unit direction of travel at one end of an element, used to compare neighbours at a join. On an
// arc it is the radius turned by 90 degrees: at (5,0) about the origin it points to +y for
// direction 1 and to -y for direction 0. A line has the same direction at both ends.
TPt3d TravelDir(const CFeature& f, bool atStart) {
  const TPt3d p = atStart ? f.start() : f.end();
  if (f.type == kFeatCircle) {
    const FeatCircle& a = f.u.std_feat.feat_type.acircle;
    TPt3d r{p.x - a.centre[0], p.y - a.centre[1], 0};
    TPt3d t = a.direction ? TPt3d{-r.y, r.x, 0} : TPt3d{r.y, -r.x, 0};
    t.normalize();
    return t;
  }
  TPt3d t = f.end() - f.start();
  t.normalize();
  return t;
}

class CurveSimplify : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    readtest::PathDocFixture::SetUp();
    SetPartUnits(true);
  }
  void TearDown() override {
    // The straightness test leaves the units at false, so they are put back before the base
    // fixture is torn down.
    SetPartUnits(true);
    readtest::PathDocFixture::TearDown();
  }

  std::vector<CFeature> Segment(const Geom::Spline& s, double tol) {
    CPath path;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(path.open(2, -1));
    SegmentSplineFeature(SplineElement(s), tol, path);
    // The elements are copied out while the path is still open; the callers work on the copy
    // alone.
    std::vector<CFeature> out = readtest::PathElements(path);
    path.close();
    return out;
  }

  // The chain is connected, made of lines and arcs only, carries the source reference, and lies
  // within the tolerance of the spline and the spline within it of the chain.
  void ExpectFaithful(const Geom::Spline& s, const std::vector<CFeature>& chain, double tol,
                      const std::string& what) {
    SCOPED_TRACE(what);
    // A fatal failure here leaves only this helper, not the calling test, but it keeps front() and
    // back() below from being used on an empty chain.
    ASSERT_FALSE(chain.empty());
    std::vector<TPt3d> curve;
    // The curve is replaced by 4000 chords. On the arch, whose second derivative has length 6, a
    // chord strays at most 6 / (8 * 4000^2), about 4.7e-8, so the 1% added to the tolerance below
    // (1e-6 at the finest) easily covers it.
    for (int i = 0; i <= 4000; ++i) curve.push_back(s.eval(i / 4000.0));
    const BoxedPolyline boxed(curve);
    for (size_t i = 0; i < chain.size(); ++i) {
      const CFeature& f = chain[i];
      EXPECT_TRUE(f.type == kFeatLine || f.type == kFeatCircle) << "element " << i;
      EXPECT_EQ(int32_t(f.u.std_feat.ref.slot), 7);
      if (i > 0) readtest::ExpectPt(chain[i - 1].end(), f.start(), 1e-6);
      for (const TPt3d& p : ElementSamples(f, 40)) {
        EXPECT_LE(DistToPolyline(p, boxed), tol * 1.01) << "element " << i;
      }
    }
    readtest::ExpectPt(chain.front().start(), s.sp(), 1e-6);
    readtest::ExpectPt(chain.back().end(), s.ep(), 1e-6);
    // The opposite direction is needed as well: a chain that cuts off a loop of the spline could
    // still have all its own points near the curve.
    for (const TPt3d& p : curve) {
      double best = 1e300;
      for (const CFeature& f : chain) best = std::min(best, DistToElement(p, f));
      EXPECT_LE(best, tol * 1.01) << p.x << " " << p.y;
    }
  }
};

TEST_F(CurveSimplify, ChainsStayWithinTheToleranceOfTheirSplines) {
  struct Case {
    const char* name;
    Geom::Spline spline;
    double tol;
  };
  // Each shape strains the fit differently. The S bends change their turning sense at t = 0.5. The
  // cornered spline arrives at (3,0) along (1,-2) and leaves along (1,1). The small S bend swings
  // about 0.0029 to each side, so one straight line would miss the tolerance of 0.001. The last
  // spline has a zero derivative at t = 0.5, at (2, 2.25), where no tangent can be taken from it.
  const std::vector<Case> cases = {
      {"parabola arch", curvetest::Arch(), 0.001},
      {"parabola arch fine", curvetest::Arch(), 0.0001},
      {"S bend", Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {2, 3, 0, 1}, {4, -3, 0, 1}, {6, 0, 0, 1}}),
       0.001},
      {"two segments with a corner",
       Make(3, {{0, 3}, {1, 3}, {2, 3}},
            {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 2, 0, 1}, {3, 0, 0, 1}, {4, 1, 0, 1}, {5, 1, 0, 1},
             {6, 3, 0, 1}}),
       0.001},
      {"small S bend", Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {0.007, 0.01, 0, 1},
                                                 {0.014, -0.01, 0, 1}, {0.02, 0, 0, 1}}),
       0.001},
      {"rational quarter circles", curvetest::Circle(3, 3), 0.0005},
      {"loop with a cusp-like middle",
       Make(3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {4, 3, 0, 1}, {0, 3, 0, 1}, {4, 0, 0, 1}}), 0.001},
  };
  for (const Case& c : cases) ExpectFaithful(c.spline, Segment(c.spline, c.tol), c.tol, c.name);
}

TEST_F(CurveSimplify, ArcsKeepTangentContinuityAlongASmoothSpline) {
  const Geom::Spline s = curvetest::Arch();
  const std::vector<CFeature> chain = Segment(s, 0.0001);
  // With a single element there would be no joins and the final comparison would hold trivially as
  // 0 >= 0.
  ASSERT_GT(chain.size(), 1u);
  int smoothJoins = 0;
  for (size_t i = 1; i < chain.size(); ++i) {
    // A cosine above 0.999 means the directions differ by less than about 2.6 degrees.
    if (Dot(TravelDir(chain[i - 1], false), TravelDir(chain[i], true)) > 0.999) ++smoothJoins;
  }
  // A smooth curve fitted by bridges is tangent-continuous at most joins; bisection joins are the
  // only place a small break is allowed.
  EXPECT_GE(smoothJoins * 2, int(chain.size() - 1));
}

TEST_F(CurveSimplify, AnExactCircularArcIsOneArc) {
  const Geom::Spline quarter = curvetest::Circle(5, 1);
  const std::vector<CFeature> chain = Segment(quarter, 0.001);
  ASSERT_EQ(chain.size(), 1u);
  ASSERT_EQ(int32_t(chain[0].type), kFeatCircle);
  const FeatCircle& a = chain[0].u.std_feat.feat_type.acircle;
  EXPECT_NEAR(a.radius, 5, 0.001);
  EXPECT_NEAR(a.centre[0], 0, 0.001);
  EXPECT_NEAR(a.centre[1], 0, 0.001);
  EXPECT_EQ(int32_t(a.direction), 1);
  // The ends are held far more tightly than radius and centre: the fit may move the circle within
  // the tolerance, but the chain must still meet its neighbours.
  readtest::ExpectPt(chain[0].start(), {5, 0, 0}, 1e-9);
  readtest::ExpectPt(chain[0].end(), {0, 5, 0}, 1e-9);
}

TEST_F(CurveSimplify, TheStraightnessThresholdFollowsThePartUnits) {
  // A quadratic (0,0) (1,0) (2,h) has curvature h / 2 at its start.
  struct Case {
    bool inches;
    double curvature;
    int32_t kind;
  };
  // Each pair brackets one threshold: 5e-5 with inches, and 5e-5 / 25.4, about 1.97e-6, without.
  const Case cases[] = {
      {true, 4.9e-5, kFeatLine},
      {true, 5.1e-5, kFeatCircle},
      {false, 1.95e-6, kFeatLine},
      {false, 2.0e-6, kFeatCircle},
  };
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    // The first derivative at the start is (2, 0) and the second is (0, 2h), so the curvature is 2
    // * 2h / 2^3 = h / 2, and h must be twice the wanted value.
    const double h = 2 * c.curvature;
    const Ctrl ctrl[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, h, 0, 1}};
    CFeature f;
    OscElement(ctrl, 2, false, 0, true, f);
    EXPECT_EQ(int32_t(f.type), c.kind) << c.inches << " " << c.curvature;
    if (f.type == kFeatLine) {
      readtest::ExpectPt(f.start(), {0, 0, 0});
      readtest::ExpectPt(f.end(), {2, 0, 0});  // along D1, not normalised
    } else {
      // The allowed error is 0.1% of the radius, because the radii are huge: about 19,608 for
      // 5.1e-5 and 500,000 for 2.0e-6.
      EXPECT_NEAR(f.u.std_feat.feat_type.acircle.radius, 1 / c.curvature, 1e-3 / c.curvature);
      EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), 1);
    }
  }
}

TEST_F(CurveSimplify, OsculatingElementsAtEndsAndCusps) {
  const Ctrl line[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
  CFeature f;
  OscElement(line, 2, false, 1, false, f);
  ASSERT_EQ(int32_t(f.type), kFeatLine);
  readtest::ExpectPt(f.start(), {0, 0, 0});  // end side: P - D1 to P
  readtest::ExpectPt(f.end(), {2, 0, 0});
  // The first two control points coincide, so the first derivative at the start is zero and gives
  // neither a line nor an arc; the result is a point.
  const Ctrl cusp[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}};
  OscElement(cusp, 2, false, 0, true, f);
  EXPECT_EQ(int32_t(f.type), kFeatPoint);
  // Clockwise turn: the centre lies to the right.
  const Ctrl right[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, -1, 0, 1}};
  OscElement(right, 2, false, 0, true, f);
  ASSERT_EQ(int32_t(f.type), kFeatCircle);
  EXPECT_EQ(int32_t(f.u.std_feat.feat_type.acircle.direction), 0);
  EXPECT_LT(f.u.std_feat.feat_type.acircle.centre[1], 0);
}

TEST_F(CurveSimplify, AddWritesAClosedArcAsALineAndDropsPoints) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  {
    // The buffer lives in its own block so that it is destroyed before the path is read back.
    CCurveSimpBuf buf(&path, 0.001);
    CFeature full = readtest::Arc({0, 0, 0}, 2, 0, 0, 1);
    EXPECT_TRUE(buf.add(full));
    CFeature point = readtest::Move(kFeatPoint, {3, 3, 0}, {3, 3, 0});
    EXPECT_FALSE(buf.add(point));
    // Continues from (2,0,0), where the closed arc begins and ends; the rejected point in between
    // must not disturb the chain.
    EXPECT_TRUE(buf.add(readtest::Line({2, 0, 0}, {4, 0, 0})));
  }
  const std::vector<CFeature> out = readtest::PathElements(path);
  ASSERT_FALSE(out.empty());
  for (const CFeature& f : out) EXPECT_EQ(int32_t(f.type), kFeatLine);
  readtest::ExpectPt(out.back().end(), {4, 0, 0});
  path.close();
}

TEST_F(CurveSimplify, PathSimplificationReplacesSplinesAndMergesTheRest) {
  EXPECT_EQ(qv_PathSimplify(nullptr, 0.001), -1);
  CPath closed;
  EXPECT_FALSE(SimplifyPath(closed, 0.001));

  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(readtest::Line({-2, 0, 0}, {-1, 0, 0}));
  path.append(readtest::Line({-1, 0, 0}, {0, 0, 0}));
  const Geom::Spline arch = curvetest::Arch();
  path.append(SplineElement(arch));
  EXPECT_EQ(qv_PathSimplify(&path, 0.001), 0);
  const std::vector<CFeature> out = readtest::PathElements(path);
  // At least the merged line and one element for the arch, which also makes begin() + 1 below
  // valid.
  ASSERT_GE(out.size(), 2u);
  // The two collinear lines merge into one.
  EXPECT_EQ(int32_t(out[0].type), kFeatLine);
  readtest::ExpectPt(out[0].start(), {-2, 0, 0});
  readtest::ExpectPt(out[0].end(), {0, 0, 0});
  std::vector<CFeature> rest(out.begin() + 1, out.end());
  for (const CFeature& f : rest) EXPECT_NE(int32_t(f.type), kFeatSpline);
  // Everything after the merged line must be the arch's chain alone, starting at the arch's start
  // and still carrying slot 7.
  ExpectFaithful(arch, rest, 0.001, "arch in a path");
  path.close();
}

TEST_F(CurveSimplify, SplineEndElementExtendsAStraightEnd) {
  const Geom::Spline s = curvetest::StraightCubic({0, 0, 0}, {3, 0, 0});
  CFeature out;
  ASSERT_TRUE(SplineEndElement(SplineElement(s), true, false, out));
  ASSERT_EQ(int32_t(out.type), kFeatLine);
  // The extension lies outside the spline, is as long as the end derivative (3, 0, 0), and keeps
  // the direction of travel: it runs into the start here and out of the end, from 3 to 6, below.
  readtest::ExpectPt(out.start(), {-3, 0, 0}, 1e-6);
  readtest::ExpectPt(out.end(), {0, 0, 0}, 1e-9);
  EXPECT_EQ(int32_t(out.u.std_feat.ref.slot), 7);
  ASSERT_TRUE(SplineEndElement(SplineElement(s), false, false, out));
  readtest::ExpectPt(out.start(), {3, 0, 0}, 1e-9);
  readtest::ExpectPt(out.end(), {6, 0, 0}, 1e-6);
  ASSERT_TRUE(SplineEndElement(SplineElement(s), false, true, out));
  readtest::ExpectPt(out.start(), {0, 0, 0}, 1e-9);  // raw: P - D1 to P, D1 = (3, 0, 0)
  // Elements that are not splines are refused.
  EXPECT_FALSE(SplineEndElement(readtest::Line({0, 0, 0}, {1, 0, 0}), true, false, out));
  // A curved end gives the osculating arc.
  ASSERT_TRUE(SplineEndElement(SplineElement(curvetest::Circle(4, 1)), true, false, out));
  ASSERT_EQ(int32_t(out.type), kFeatCircle);
  EXPECT_NEAR(out.u.std_feat.feat_type.acircle.radius, 4, 1e-6);
}

}  // namespace

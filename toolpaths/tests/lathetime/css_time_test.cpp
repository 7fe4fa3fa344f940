// Constant-surface-speed times and revolutions, checked against a numerical integration of the
// time along the move with the spindle speed capped at its maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/lathetime/css_time.h"
#include "toolpaths/lathetime/rapid_time.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

CFeature Move(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}
CFeature Line(TPt3d s, TPt3d e) { return Move(kFeatLine, s, e); }

// An arc about c of radius r from angle a0 to a1 (degrees).
CFeature Arc(TPt3d c, double r, double a0, double a1, int ccw) {
  const double k = kPi / 180.0;
  CFeature f = Move(kFeatCircle, {c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), 0},
                    {c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), 0});
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = r;
  a.centre[0] = c.x;
  a.centre[1] = c.y;
  a.centre[2] = 0;
  a.direction = ccw;
  return f;
}

// A move as a point and a speed along it (both by a parameter from 0 to 1), independent of the
// element code.
struct Curve {
  std::function<TPt3d(double)> at;
  double length;  // ds / du, constant for lines and arcs
};
Curve LineCurve(TPt3d s, TPt3d e) {
  return {[=](double u) { return s + u * (e - s); }, std::hypot(e.x - s.x, e.y - s.y)};
}
// Angles in degrees; a1 is reached going counter-clockwise when a1 > a0.
Curve ArcCurve(TPt3d c, double r, double a0, double a1) {
  const double k = kPi / 180.0;
  return {[=](double u) {
            const double a = (a0 + u * (a1 - a0)) * k;
            return TPt3d{c.x + r * std::cos(a), c.y + r * std::sin(a), 0};
          },
          r * std::fabs(a1 - a0) * k};
}

// Minutes to run the curve from u = 0 to u = upTo under CSS: ds / (feed x rpm), rpm capped.
double IntegratedTime(const Curve& c, double upTo, double factor, double speed, double maximum, double feed) {
  auto rate = [&](double u) {
    const double r = std::fabs(c.at(u).y);
    const double rpm = r > 0 ? std::min(factor * speed / (2 * kPi * r), maximum) : maximum;
    return c.length / (feed * rpm);
  };
  const int n = 200000;  // even: Simpson's rule
  const double h = upTo / n;
  double sum = rate(0) + rate(upTo);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * rate(i * h);
  return sum * h / 3;
}

class CSSTime : public ::testing::Test {
 protected:
  void SetUp() override { wasInch_ = PartUnitsInches(); }
  void TearDown() override { SetPartUnits(wasInch_); }
  bool wasInch_ = true;
};

struct TimeCase {
  const char* name;
  bool inch;
  CFeature move;
  Curve curve;
  double speed, maximum, feed;
};

TEST_F(CSSTime, TimesAndParametersAgreeWithTheIntegral) {
  const TimeCase cases[] = {
      {"facing to the axis", true, Line({0, 2, 0}, {0, 0, 0}), LineCurve({0, 2, 0}, {0, 0, 0}), 300, 1145.9156, 0.01},
      {"taper away from the axis", true, Line({1, 0.2, 0}, {-3, 1.5, 0}), LineCurve({1, 0.2, 0}, {-3, 1.5, 0}), 250, 3000, 0.008},
      {"across the axis", true, Line({0, 1, 0}, {-0.5, -1.2, 0}), LineCurve({0, 1, 0}, {-0.5, -1.2, 0}), 300, 2000, 0.01},
      {"axial at a constant radius", true, Line({2, 0.75, 0}, {-1, 0.75, 0}), LineCurve({2, 0.75, 0}, {-1, 0.75, 0}), 400, 5000, 0.005},
      {"convex arc", true, Arc({0, 1, 0}, 0.8, 90, 200, 1), ArcCurve({0, 1, 0}, 0.8, 90, 200), 300, 1500, 0.01},
      {"clockwise arc through the minimum radius", true, Arc({1, 0.5, 0}, 0.45, 150, -60, 0),
       ArcCurve({1, 0.5, 0}, 0.45, 150, -60), 300, 2500, 0.01},
      {"arc across the axis", true, Arc({0, 0.1, 0}, 1, 80, 300, 1), ArcCurve({0, 0.1, 0}, 1, 80, 300), 200, 3000, 0.01},
      {"metric taper", false, Line({0, 60, 0}, {-20, 5, 0}), LineCurve({0, 60, 0}, {-20, 5, 0}), 180, 2500, 0.2},
      {"metric arc", false, Arc({0, 30, 0}, 25, 0, 170, 1), ArcCurve({0, 30, 0}, 25, 0, 170), 150, 3000, 0.15},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPartUnits(c.inch);
    const double factor = c.inch ? 12 : 1000;
    const double want = IntegratedTime(c.curve, 1, factor, c.speed, c.maximum, c.feed);
    const double got = CSSCutTime(c.move, c.maximum, c.feed, c.speed);
    EXPECT_NEAR(got, want, 1e-6 * want);
    for (double q : {0.0, 0.1, 0.37, 0.5, 0.8, 1.0}) {
      SCOPED_TRACE(q);
      double param = -1, used = -1;
      const bool found = CSSCutTimeParam(q * got, param, used, c.move, c.maximum, c.feed, c.speed);
      // The whole time runs out at the end, where rounding of the pieces' sum may say either.
      if (q < 1) {
        EXPECT_TRUE(found);
      }
      EXPECT_NEAR(used, q * got, 1e-12 * got);
      ASSERT_GE(param, -1e-9);
      ASSERT_LE(param, 1 + 1e-9);
      EXPECT_NEAR(IntegratedTime(c.curve, param, factor, c.speed, c.maximum, c.feed), q * got, 1e-6 * got);
    }
  }
}

TEST_F(CSSTime, SpindleSpeedsAndTheExportedQuery) {
  SetPartUnits(true);
  double rpm = 0;
  EXPECT_EQ(qv_GetCSS_RPM(2, 300, 5000, &rpm), 0);
  EXPECT_NEAR(rpm, 12 * 300 / (2 * kPi * 2), 1e-9);
  EXPECT_NEAR(rpm, 286.4789, 1e-4);
  EXPECT_EQ(qv_GetCSS_RPM(0, 300, 5000, &rpm), 0);
  EXPECT_EQ(rpm, 5000);
  EXPECT_EQ(qv_GetCSS_RPM(-0.01, 300, 5000, &rpm), 0);  // below the axis counts as above
  EXPECT_EQ(rpm, 5000);
  EXPECT_EQ(qv_GetCSS_RPM(1, 300, 5000, nullptr), -2);
  EXPECT_EQ(CSSRpm(1e-15, 300), 3.4e38);
  EXPECT_NEAR(CSSRpm(-2, 300), 286.4789, 1e-4);
  SetPartUnits(false);
  EXPECT_EQ(SurfaceSpeedFactor(), 1000);
  EXPECT_NEAR(CSSRpmClamped(50, 9000, 200), 1000 * 200 / (2 * kPi * 50), 1e-9);
}

TEST_F(CSSTime, LinesAboveTheMinimumRadiusAndTheCappedPartBelowIt) {
  SetPartUnits(true);
  const double speed = 300, feed = 0.01;
  // Well above the minimum radius: L pi (y0 + y1) / (12 speed feed).
  const CFeature taper = Line({0, 1, 0}, {-4, 3, 0});
  EXPECT_NEAR(CSSCutTime(taper, 1e6, feed, speed), std::hypot(4, 2) * kPi * 4 / (12 * speed * feed), 1e-12);
  // Facing from 2 to 0 with the minimum radius at 0.5: the last half inch at the maximum speed.
  const double maximum = 12 * speed / (2 * kPi * 0.5);
  const double above = 1.5 * kPi * 2.5 / (12 * speed * feed);
  const double below = 0.5 / (maximum * feed);
  EXPECT_NEAR(CSSCutTime(Line({0, 2, 0}, {0, 0, 0}), maximum, feed, speed), above + below, 1e-12);
  // Crossing the axis costs the two halves.
  const double across = CSSCutTime(Line({0, 1, 0}, {0, -1, 0}), 3000, feed, speed);
  const double halves = CSSCutTime(Line({0, 1, 0}, {0, 0, 0}), 3000, feed, speed) +
                        CSSCutTime(Line({0, 0, 0}, {0, 1, 0}), 3000, feed, speed);
  EXPECT_NEAR(across, halves, 1e-12);
  EXPECT_GT(across, 0);
  // Rapids and non-moves take no cutting time.
  EXPECT_EQ(CSSCutTime(Move(kFeatRapid, {0, 1, 0}, {0, 2, 0}), 3000, feed, speed), 0);
  EXPECT_EQ(CSSCutTime(Move(kFeatDwell, {0, 1, 0}, {0, 2, 0}), 3000, feed, speed), 0);
  // At a constant radius the parameter is the plain proportion of the time.
  const CFeature axial = Line({0, 2, 0}, {-4, 2, 0});
  EXPECT_NEAR(CSSLineParam(0.25 * CSSLineTime(axial, feed, speed), axial, feed, speed), 0.25, 1e-12);
}

TEST_F(CSSTime, MoreTimeThanTheMoveNeedsIsNotFound) {
  SetPartUnits(true);
  const CFeature move = Line({0, 2, 0}, {-1, 0.2, 0});
  const double whole = CSSCutTime(move, 2000, 0.01, 300);
  double param = 0, used = 0;
  EXPECT_FALSE(CSSCutTimeParam(whole * 1.5, param, used, move, 2000, 0.01, 300));
  EXPECT_EQ(param, 1);
  EXPECT_NEAR(used, whole, 1e-12);
  // Not a motion kind: nothing is set.
  param = used = 7;
  EXPECT_FALSE(CSSCutTimeParam(1, param, used, Move(kFeatMarker, {}, {}), 2000, 0.01, 300));
  EXPECT_EQ(param, 7);
  // A rapid is searched like a feed move.
  EXPECT_TRUE(CSSCutTimeParam(0.5 * whole, param, used, Move(kFeatRapid, move.start(), move.end()), 2000, 0.01, 300));
  EXPECT_GT(param, 0);
  EXPECT_LT(param, 1);
}

TEST_F(CSSTime, RapidRevolutionsFollowTheRapidTime) {
  SetPartUnits(true);
  RapidRates rates;
  rates.rate[0] = 200;
  rates.rate[1] = 100;
  rates.rate[2] = 300;
  const double speed = 300, maximum = 2000;
  // At a constant radius: rapid time x the speed there, or the maximum below the minimum radius.
  // The turning plane's X is the spindle axis, machine Z; its Y, the radius, is machine X.
  const CFeature far = Move(kFeatRapid, {4, 1.5, 0}, {0, 1.5, 0});
  EXPECT_NEAR(RapidRevolutions(far, rates, maximum, speed, nullptr), 4.0 / 300 * CSSRpm(1.5, speed), 1e-9);
  const CFeature near = Move(kFeatRapid, {4, 0.1, 0}, {0, 0.1, 0});
  EXPECT_NEAR(RapidRevolutions(near, rates, maximum, speed, nullptr), 4.0 / 300 * maximum, 1e-9);
  // A radial rapid above the minimum radius: the time at the logarithmic mean radius, which is
  // the integral of the speed over the move.
  const CFeature radial = Move(kFeatRapid, {0, 0.5, 0}, {0, 2.5, 0});
  const double t = 2.0 / 200;
  const double revs = RapidRevolutions(radial, rates, maximum, speed, nullptr);
  EXPECT_NEAR(revs, t * 12 * speed / (2 * kPi) * std::log(2.5 / 0.5) / 2.0, 1e-9);
  // The parameter where a share of them is reached lies at the radius the integral gives.
  double param = 0, used = 0;
  EXPECT_TRUE(RapidRevolutionParam(0.4 * revs, param, &used, radial, rates, maximum, speed, nullptr));
  EXPECT_NEAR(used, 0.4 * revs, 1e-12);
  const double r = 0.5 + 2.0 * param;
  EXPECT_NEAR(t * 12 * speed / (2 * kPi) * std::log(r / 0.5) / 2.0, 0.4 * revs, 1e-9);
  EXPECT_FALSE(RapidRevolutionParam(2 * revs, param, nullptr, radial, rates, maximum, speed, nullptr));
  EXPECT_EQ(param, 1);
  // A machine-axis rapid is taken in the turning plane: Z axial, the distance from Z the radius.
  CFeature abc = Move(kFeatRapidABC, {0.9, 1.2, 3}, {1.5, 2.0, 3});
  abc.new_custom(kXYZABCBlockSize);
  CFeature plane;
  PlaneRapidFromXYZABC(abc, plane);
  EXPECT_EQ(int32_t(plane.type), kFeatRapid);
  EXPECT_NEAR(plane.start().y, 1.5, 1e-12);
  EXPECT_NEAR(plane.end().y, 2.5, 1e-12);
  EXPECT_EQ(plane.start().x, 3);
  EXPECT_NEAR(RapidRevolutions(abc, rates, maximum, speed, nullptr),
              RapidRevolutions(Move(kFeatRapid, {3, 1.5, 0}, {3, 2.5, 0}), rates, maximum, speed, nullptr), 1e-12);
}

// Each degenerate input that would put a NaN or an infinity into a run time.
TEST_F(CSSTime, DegenerateInputGivesFiniteAnswers) {
  SetPartUnits(true);
  const double speed = 300, feed = 0.01;
  // The end of a piece towards the axis: the whole time is the whole piece, whatever the rounding.
  for (double y0 : {0.3, 0.7, 1.1, 1.9, 2.3, 3.7, 5.3, 7.9}) {
    SCOPED_TRACE(y0);
    const CFeature piece = Line({0.2, y0, 0}, {-0.35, 0, 0});
    const double e = CSSLineTime(piece, feed, speed);
    const double f = CSSLineParam(e, piece, feed, speed);
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f, 1, 1e-6);
  }
  // An arc leaving the axis, asked for no time: the Newton step would divide by 0 at its start.
  const CFeature fromAxis = Arc({0, 0, 0}, 1, 0, 90, 1);
  const double e = CSSArcTime(fromAxis, feed, speed);
  ASSERT_GT(e, 0);
  EXPECT_EQ(CSSArcParam(0, e, fromAxis, feed, speed), 0);
  double param = -1, used = -1;
  EXPECT_TRUE(CSSCutTimeParam(0, param, used, fromAxis, 1e9, feed, speed));
  EXPECT_EQ(param, 0);
  // A zero-length piece takes no time and is used up at its start, at or below the minimum radius.
  for (double y : {0.0, 0.05, 1.0}) {
    SCOPED_TRACE(y);
    const CFeature dot = Line({1, y, 0}, {1, y, 0});
    EXPECT_TRUE(CSSCutTimeParam(0, param, used, dot, 3000, feed, speed));
    EXPECT_EQ(param, 0);
    EXPECT_EQ(used, 0);
  }
  // Logarithms of a radius at 0.
  RapidRates rates;
  rates.rate[1] = 100;
  rates.rate[0] = 100;
  const double revs = RapidPieceRevs(Move(kFeatRapid, {0, 0, 0}, {0, 1, 0}), false, rates, 3000, speed, nullptr);
  EXPECT_TRUE(std::isfinite(revs));
  EXPECT_NEAR(revs, 1.0 / 100 * CSSRpm(1, speed), 1e-9);
  // No rate above 0: the rapid takes no time, so no revolutions, found at its start.
  const RapidRates none;
  const CFeature rapid = Move(kFeatRapid, {0, 2, 0}, {0, 1, 0});
  EXPECT_EQ(RapidRevolutions(rapid, none, 3000, speed, nullptr), 0);
  param = -1;
  EXPECT_TRUE(RapidRevolutionParam(0, param, &used, rapid, none, 3000, speed, nullptr));
  EXPECT_EQ(param, 0);
  bool found = false;
  EXPECT_EQ(RapidPieceRevParam(0, rapid, false, none, 3000, speed, nullptr, used, found), 0);
  EXPECT_TRUE(found);
  // No feed or no spindle maximum: no time, never an infinity.
  EXPECT_EQ(CSSCutTime(Line({0, 2, 0}, {0, 0, 0}), 3000, 0, speed), 0);
  EXPECT_EQ(CSSCutTime(Line({0, 2, 0}, {0, 0, 0}), 0, feed, speed), 0);
}

}  // namespace

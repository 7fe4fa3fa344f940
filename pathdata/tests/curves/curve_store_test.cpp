#include "pathdata/curves/curve_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/workgroups.h"
#include "pathdata/tests/wg_test_support.h"

namespace {

// A rational quarter circle of radius 1 followed by a straight quadratic segment along y = 1...
// as one two-segment rational quadratic: (1,0) (1,1,w) (0,1) then (0,1) (-1,1) (-2,1).
Geom::Spline TwoSegments(bool closed = false) {
  StoredSpline s;
  s.degree = 2;
  s.flags = 0x1 | (closed ? 0x2 : 0);
  s.knots = {{0, 2}, {1, 2}, {2, 2}};
  const double w = std::sqrt(0.5);
  s.ctrl = {{1, 0, 0, 1}, {1, 1, 0, w}, {0, 1, 0, 1}, {-1, 1, 0, 1}, {-2, 1, 0, 1}};
  Geom::Spline out;
  FromStoredSpline(s, out);
  return out;
}

void ExpectNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(SplineTrimming, TrimEndsKeepsTheCurveBetweenTheParameters) {
  const Geom::Spline orig = TwoSegments();
  Geom::Spline s = orig;
  ASSERT_EQ(s.trim_ends(0.25, 0.75, nullptr, nullptr, 1e-6), 0);
  ASSERT_EQ(s.k_count(), 3);
  for (double u : {0.0, 0.4, 1.0}) {
    TPt3d a, b;
    ASSERT_TRUE(s.try_eval(u, a));
    ASSERT_TRUE(orig.try_eval(0.25 + 0.5 * u, b));
    ExpectNear(a, b);
  }
  TPt3d a;
  ASSERT_TRUE(s.try_eval(0, a));
  EXPECT_NEAR(std::hypot(a.x, a.y), 1, 1e-12);  // still on the circle
  // One end with its point: [0.5, 1] starts at the second segment whole, moved onto the point.
  Geom::Spline one = orig;
  const TPt3d p{0, 1.001, 0};
  ASSERT_TRUE(one.trim(0.5, &p, false));
  EXPECT_EQ(one.k_count(), 2);
  ExpectNear(one.sp(), p);
  ExpectNear(one.ep(), {-2, 1, 0});
  EXPECT_EQ(one.get_bbox().max.y, 1.001);
}

TEST(SplineTrimming, SeamMovesOnAClosedSplineOnly) {
  Geom::Spline open = TwoSegments();
  EXPECT_FALSE(open.set_seam(0.5, 1e-6));
  StoredSpline loop;
  loop.degree = 1;
  loop.flags = 0x2;
  for (int i = 0; i <= 4; ++i) loop.knots.push_back({double(i), 1});
  loop.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  Geom::Spline s;
  FromStoredSpline(loop, s);
  ASSERT_TRUE(s.set_seam(0.625, 1e-6));
  ExpectNear(s.sp(), {0.5, 1, 0});
  ExpectNear(s.ep(), {0.5, 1, 0});
  EXPECT_EQ(s.knot(0).value, 0);
  EXPECT_EQ(s.knot(s.k_count() - 1).value, 4);
}

TEST(SplineTrimming, PairTrimsBothCurves) {
  Geom::SplineIJK pair(TwoSegments());
  ASSERT_TRUE(pair.trim(0.5, nullptr, true));
  EXPECT_EQ(pair.k_count(), 2);
  EXPECT_EQ(pair.tip().k_count(), 2);
  ExpectNear(pair.tip().ep() - pair.ep(), {0, 0, 1});
}

class CurveStore : public wgtest::CurveDocTest {};

TEST_F(CurveStore, JoinedCurvesComeBackTrimmedToTheirPoints) {
  StoredSpline line;
  line.degree = 1;
  line.knots = {{0, 1}, {1, 1}};
  line.ctrl = {{0, 0, 0, 1}, {4, 0, 0, 1}};
  Geom::Spline in;
  FromStoredSpline(line, in);
  const GeoRef k = MakeGeoRef(CreateCurve(wg_, in), kGeoCurve);
  ASSERT_GT(k.slot, 0);
  JoinEntityToPoint(Point(1, 0), k, false);
  JoinEntityToPoint(Point(3, 0.00001), k, false);
  Geom::Spline whole, trimmed;
  GetCurveSpline(wg_, k.slot, whole, 0, false);
  ExpectNear(whole.sp(), {0, 0, 0});
  GetCurveSpline(wg_, k.slot, trimmed, 0, true);
  ExpectNear(trimmed.sp(), {1, 0, 0});
  ExpectNear(trimmed.ep(), {3, 0.00001, 0});
  Geom::Spline viaRef;
  GetGeoAsSpline(k, 0, true, viaRef);
  EXPECT_EQ(viaRef.c_count(), 2);
  ExpectNear(viaRef.ep(), {4, 0, 0});
  GetGeoAsSpline(MakeGeoRef(1, kGeoPoint), 0, true, viaRef);
  EXPECT_EQ(viaRef.c_count(), 0);
}

// A joined curve snapped to its points: the stored spline then runs from the start point to the
// end point with the range [0, 1], and between them it is still the curve it was (checked on the
// curve's own shape: the straight line, the unit circle and the line y = 1, the sides of the
// square). A closed square whose range runs over its seam keeps the three corners it passes.
TEST_F(CurveStore, SnappedCurvesRunFromTheirStartPointToTheirEndPoint) {
  StoredSpline line;
  line.degree = 1;
  line.knots = {{0, 1}, {1, 1}};
  line.ctrl = {{0, 0, 0, 1}, {4, 0, 0, 1}};
  StoredSpline square;
  square.degree = 1;
  square.flags = 0x2;
  for (int i = 0; i <= 4; ++i) square.knots.push_back({double(i), 1});
  square.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  Geom::Spline lineSpline, squareSpline;
  FromStoredSpline(line, lineSpline);
  FromStoredSpline(square, squareSpline);
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
  struct Case {
    const char* name;
    Geom::Spline spline;
    TPt3d start, end;
    double t0, t1;  // the range set after joining; t0 < 0: the range the joins give
    std::function<bool(const TPt3d&)> onCurve;
    double length, lengthTol;  // the samples cut the square's corners by up to 1.3e-3
    std::vector<TPt3d> through;  // control points the snapped spline keeps
  } cases[] = {
      {"a line, its end point just off it", lineSpline, {1, 0, 0}, {3, 0.00001, 0}, -1, 0,
       [](const TPt3d& p) { return std::fabs(p.y - 0.000005 * (p.x - 1)) < 1e-9 && p.x >= 1 - 1e-9 && p.x <= 3 + 1e-9; },
       std::hypot(2, 0.00001), 1e-5, {}},
      {"a quarter circle and a straight piece", TwoSegments(), {c30, s30, 0}, {-1, 1, 0}, -1, 0,
       [](const TPt3d& p) {
         return (p.x >= -1e-9 && std::fabs(std::hypot(p.x, p.y) - 1) < 1e-9) || (p.x <= 1e-9 && std::fabs(p.y - 1) < 1e-9);
       },
       M_PI / 3 + 1, 1e-5, {{0, 1, 0}, {-1, 1, 0}}},
      {"a closed square over its seam", squareSpline, {0.5, 1, 0}, {1, 0.5, 0}, 0.625, 0.375,
       [](const TPt3d& p) {
         const bool in = p.x >= -1e-9 && p.x <= 1 + 1e-9 && p.y >= -1e-9 && p.y <= 1 + 1e-9;
         return in && (std::fabs(p.x) < 1e-9 || std::fabs(p.y) < 1e-9 || std::fabs(p.y - 1) < 1e-9 ||
                       (std::fabs(p.x - 1) < 1e-9 && p.y <= 0.5 + 1e-9));
       },
       3, 2e-3, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GeoRef k = MakeGeoRef(CreateCurve(wg_, c.spline), kGeoCurve);
    ASSERT_GT(k.slot, 0);
    JoinEntityToPoint(Point(c.start.x, c.start.y), k, false);
    JoinEntityToPoint(Point(c.end.x, c.end.y), k, false);
    if (c.t0 >= 0) {
      // Joining turns a closed curve round when its start point lies beyond its end point: the
      // spline is put back as it was and given the range over its seam.
      ASSERT_TRUE(ReplaceCurveSpline(wg_, k.slot, c.spline));
      SetCurveParamRange(wg_, k.slot, c.t0, c.t1);
    }
    ASSERT_TRUE(SnapCurveEndsToPoints(wg_, k.slot));
    ASSERT_TRUE(UpdateCurveEnds(wg_, k.slot));
    double t0 = -1, t1 = -1;
    ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
    EXPECT_NEAR(t0, 0, 1e-9);
    EXPECT_NEAR(t1, 1, 1e-9);
    Geom::Spline stored;
    ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, stored));
    ExpectNear(stored.sp(), c.start);
    ExpectNear(stored.ep(), c.end);
    // Sampled finely, the stored spline stays on the curve and is as long as its piece.
    double length = 0;
    TPt3d last = stored.sp();
    const int n = 2000;
    for (int i = 0; i <= n; ++i) {
      TPt3d p;
      ASSERT_TRUE(stored.try_eval(double(i) / n, p));
      EXPECT_TRUE(c.onCurve(p)) << p.x << ", " << p.y;
      length += std::hypot(p.x - last.x, p.y - last.y);
      last = p;
    }
    EXPECT_NEAR(length, c.length, c.lengthTol);
    StoredSpline data;
    ASSERT_TRUE(LoadCurveData(wg_, k.slot, data));
    for (const TPt3d& q : c.through) {
      double best = HUGE_VAL;
      for (const Ctrl& p : data.ctrl) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
      EXPECT_LT(best, 1e-12) << q.x << ", " << q.y;
    }
    // The snapped curve read back trimmed is the stored spline itself.
    Geom::Spline trimmed;
    GetCurveSpline(wg_, k.slot, trimmed, 0, true);
    ExpectNear(trimmed.sp(), c.start);
    ExpectNear(trimmed.ep(), c.end);
  }
}

// A curve joined at neither end, or a slot that is no live curve, is left as it was.
TEST_F(CurveStore, SnappingLeavesCurvesWithoutPointsAsTheyWere) {
  const GeoRef k = MakeGeoRef(CreateCurve(wg_, TwoSegments()), kGeoCurve);
  ASSERT_GT(k.slot, 0);
  SetCurveParamRange(wg_, k.slot, 0.25, 0.75);
  EXPECT_FALSE(SnapCurveEndsToPoints(wg_, k.slot));
  Geom::Spline stored;
  ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, stored));
  EXPECT_EQ(stored.k_count(), 3);
  ExpectNear(stored.sp(), {1, 0, 0});
  ExpectNear(stored.ep(), {-2, 1, 0});
  double t0, t1;
  ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
  EXPECT_EQ(t0, 0.25);
  EXPECT_EQ(t1, 0.75);
  // Not joined, its range is the whole curve again.
  EXPECT_TRUE(UpdateCurveEnds(wg_, k.slot));
  ASSERT_TRUE(GetCurveParamRange(wg_, k.slot, &t0, &t1));
  EXPECT_EQ(t0, 0);
  EXPECT_EQ(t1, 1);
  EXPECT_FALSE(SnapCurveEndsToPoints(wg_, k.slot + 50));
  EXPECT_FALSE(UpdateCurveEnds(wg_, k.slot + 50));
}

TEST_F(CurveStore, TransformRewritesThePointsInPlace) {
  const Geom::Spline s = TwoSegments();
  const int32_t a = CreateCurve(wg_, s);
  const int32_t b = CreateCurve(wg_, s);
  const uint32_t offA = GetCurveDataOffset(wg_, a), offB = GetCurveDataOffset(wg_, b);
  trMatrix shift;
  shift.m[2][3] = 5;  // z + 5
  shift.cls = kMatTranslate;
  ASSERT_TRUE(TransformStoredCurve(wg_, a, 0, shift));
  EXPECT_EQ(GetCurveDataOffset(wg_, a), offA);
  EXPECT_EQ(GetCurveDataOffset(wg_, b), offB);
  Geom::Spline back;
  ASSERT_TRUE(LoadCurveSpline(wg_, a, back));
  EXPECT_EQ(back.ctrl(1).z, 5);
  EXPECT_EQ(back.ctrl(1).w, s.ctrl(1).w);
  trCurve rec;
  ASSERT_TRUE(ReadCurveRec(wg_, a, rec));
  EXPECT_EQ(double{rec.box[2]}, 5);  // max z
}

// A closed curve: the unit square traced by a degree-1 spline from (0,0) counter-clockwise.
StoredSpline SquareSpline() {
  StoredSpline s;
  s.degree = 1;
  s.flags = kCurveClosed;
  for (int i = 0; i <= 4; ++i) s.knots.push_back({double(i), 1});
  s.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
  return s;
}

TPt3d At(const StoredSpline& s, double t) {
  TPt3d p;
  EXPECT_TRUE(StoredSplinePoint(s, t, p));
  return p;
}

TEST_F(CurveStore, ReseatingAClosedCurveKeepsItsShape) {
  StoredSpline s = SquareSpline();
  ASSERT_TRUE(ReseatStoredSpline(s, 0.375));  // half way along the second side
  ASSERT_EQ(s.knots.size(), 6u);
  EXPECT_DOUBLE_EQ(s.ctrl.front().x, 1);
  EXPECT_DOUBLE_EQ(s.ctrl.front().y, 0.5);
  EXPECT_DOUBLE_EQ(s.ctrl.back().y, 0.5);
  const StoredSpline orig = SquareSpline();
  for (double u : {0.0, 0.1, 0.3, 0.5, 0.8}) {
    TPt3d a, b;
    ASSERT_TRUE(StoredSplinePoint(orig, std::fmod(u + 0.375, 1.0), a));
    ASSERT_TRUE(StoredSplinePoint(s, u, b));
    EXPECT_NEAR(a.x, b.x, 1e-12) << u;
    EXPECT_NEAR(a.y, b.y, 1e-12) << u;
  }
  StoredSpline notClosed = SquareSpline();
  notClosed.flags = 0;
  EXPECT_FALSE(ReseatStoredSpline(notClosed, 0.5));
}

TEST_F(CurveStore, FlippingTakesTheOtherPortion) {
  const GeoRef sq = MakeGeoRef(CreateCurve(wg_, SquareSpline()), kGeoCurve);
  const GeoRef a = Point(1, 0), b = Point(1, 1);
  trCurve rec;
  GetCurveRecord(sq.slot, rec);
  rec.join1 = a;
  rec.join2 = b;
  rec.joined = 1;
  rec.t0 = 0.25;
  rec.t1 = 0.5;
  PutCurveRecord(sq.slot, rec);
  ASSERT_TRUE(ToggleArcDirection(sq));
  GetCurveRecord(sq.slot, rec);
  EXPECT_EQ(GeoRef{rec.join1}, b);
  EXPECT_EQ(GeoRef{rec.join2}, a);
  EXPECT_NEAR(double{rec.t0}, 0, 1e-12);
  EXPECT_NEAR(double{rec.t1}, 0.75, 1e-12);
  double p[3];
  ASSERT_TRUE(CurvePointAt(wg_, sq.slot, 0, 0, p));
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], 1, 1e-12);
  ASSERT_TRUE(CurvePointAt(wg_, sq.slot, 0.75, 0, p));
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], 0, 1e-12);
}

}  // namespace

namespace {

class GeoSplines : public CurveStore {};

TEST_F(GeoSplines, LinesAndCirclesAsSplines) {
  trLine l{};
  l.start[0] = 1;
  l.end[0] = 2;
  l.end[1] = 1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const GeoRef line = MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  Geom::Spline s;
  GetGeoAsSpline(line, 0, false, s);
  ASSERT_EQ(s.c_count(), 2);
  ExpectNear(s.sp(), {1, 0, 0});
  ExpectNear(s.ep(), {2, 1, 0});
  GetGeoAsSpline(line, 0, true, s);
  // y = x - 1 inside +-100,000: it leaves through y = 100,000 and enters through y = -100,000.
  ExpectNear(s.sp(), {-99999, -100000, 0});
  ExpectNear(s.ep(), {100000, 99999, 0});

  trCircle c{};
  c.centre[0] = 5;
  c.radius = 2;
  c.dir = 1;
  const GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  GetGeoAsSpline(circle, 0, false, s);
  ASSERT_GT(s.c_count(), 2);
  ExpectNear(s.sp(), {7, 0, 0});
  ExpectNear(s.ep(), {7, 0, 0});
  for (double t : {0.1, 0.35, 0.8}) {
    TPt3d p;
    ASSERT_TRUE(s.try_eval(t, p));
    EXPECT_NEAR(std::hypot(p.x - 5, p.y), 2, 1e-3) << t;
  }
}

TEST_F(GeoSplines, AClosedCurveIsReseatedAtItsFirstJoinedPoint) {
  const GeoRef sq = MakeGeoRef(CreateCurve(wg_, SquareSpline()), kGeoCurve);
  JoinEntityToPoint(Point(1, 0.5), sq, false);
  StoredSpline back;
  ASSERT_TRUE(LoadCurveData(wg_, sq.slot, back));
  EXPECT_NEAR(back.ctrl.front().x, 1, 1e-12);
  EXPECT_NEAR(back.ctrl.front().y, 0.5, 1e-12);
  EXPECT_EQ(back.ctrl.size(), 6u);
  // Without the curve library's re-seating installed nothing moves.
  SetCurveSplineHooks({});
  const GeoRef other = MakeGeoRef(CreateCurve(wg_, SquareSpline()), kGeoCurve);
  JoinEntityToPoint(Point(1, 0.5), other, false);
  ASSERT_TRUE(LoadCurveData(wg_, other.slot, back));
  EXPECT_EQ(back.ctrl.front().x, 0);
}

}  // namespace

namespace {

class ToCurve : public CurveStore {};

TEST_F(ToCurve, AJoinedArcBecomesTheWholeCircleWithItsPortion) {
  trCircle c{};
  c.radius = 1;
  c.dir = 1;
  GeoRef arc = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  const GeoRef a = Point(1, 0), b = Point(0, 1);
  JoinEntityToPoint(a, arc, false);
  JoinEntityToPoint(b, arc, false);
  SetPointRefs(a, arc);
  SetPointRefs(b, arc);
  const GeoRef old = arc;
  ASSERT_TRUE(CircleToCurve(arc));
  EXPECT_EQ(arc.type, kGeoCurve);
  EXPECT_EQ(GetGeoStatus(wg_, old), kGeoFree);
  EXPECT_EQ(GetGeoConnect(a, 1), arc);
  EXPECT_EQ(GetGeoConnect(b, 2), arc);
  double t0, t1;
  ASSERT_TRUE(GetCurveParamRange(wg_, arc.slot, &t0, &t1));
  EXPECT_EQ(t0, 0);
  EXPECT_NEAR(t1, 0.25, 1e-12);
  EXPECT_TRUE(IsCurveClosed(wg_, arc.slot));
  Geom::Spline s;
  GetCurveSpline(wg_, arc.slot, s, 0, true);
  ExpectNear(s.sp(), {1, 0, 0});
  ExpectNear(s.ep(), {0, 1, 0});
  TPt3d mid;
  ASSERT_TRUE(s.try_eval(0.5, mid));
  EXPECT_NEAR(std::hypot(mid.x, mid.y), 1, 1e-3);
  EXPECT_GT(mid.x, 0.5);
}

TEST_F(ToCurve, UnjoinedCircleAndLine) {
  trCircle c{};
  c.centre[1] = 3;
  c.radius = 2;
  c.dir = 1;
  GeoRef circle = MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  ASSERT_TRUE(CircleToCurve(circle));
  double t0, t1;
  ASSERT_TRUE(GetCurveParamRange(wg_, circle.slot, &t0, &t1));
  EXPECT_EQ(t1, 1);
  EXPECT_TRUE(IsCurveClosed(wg_, circle.slot));
  double p[3];
  ASSERT_TRUE(CurvePointAt(wg_, circle.slot, 0, 0, p));
  EXPECT_NEAR(p[0], 2, 1e-12);
  EXPECT_NEAR(p[1], 3, 1e-12);

  trLine l{};
  l.end[0] = 5;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  GeoRef line = MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  ASSERT_TRUE(LineToCurve(line));
  ASSERT_TRUE(CurvePointAt(wg_, line.slot, 1, 0, p));
  EXPECT_NEAR(p[0], 5, 1e-12);
  GeoRef point = MakeGeoRef(1, kGeoPoint);
  EXPECT_FALSE(LineToCurve(point));
}

}  // namespace

namespace {

TEST_F(CurveStore, MidPointIsHalfTheArcLengthOfTheTrimmedCurve) {
  // The parabola x = 4t, y = 8t(1 - t) from (0,0) to (4,0): symmetric, so half its length lies at
  // its apex (2, 2).
  StoredSpline q;
  q.degree = 2;
  q.knots = {{0, 2}, {1, 2}};
  q.ctrl = {{0, 0, 0, 1}, {2, 4, 0, 1}, {4, 0, 0, 1}};
  Geom::Spline in;
  FromStoredSpline(q, in);
  const GeoRef k = MakeGeoRef(CreateCurve(wg_, in), kGeoCurve);
  ASSERT_GT(k.slot, 0);
  TPt3d mid{9, 9, 9};
  ASSERT_TRUE(CurveMidPoint(wg_, k.slot, 0, mid));
  EXPECT_NEAR(mid.x, 2.0, 1e-3);
  EXPECT_NEAR(mid.y, 2.0, 1e-3);
  CBox3d box;
  EXPECT_EQ(CurveStepBox(wg_, k.slot, box), 1);
  EXPECT_NEAR(box.min.x, 0.0, 1e-12);
  EXPECT_NEAR(box.max.x, 4.0, 1e-12);
  EXPECT_NEAR(box.min.y, 0.0, 1e-12);
  EXPECT_NEAR(box.max.y, 2.0, 0.01);

  // Trimmed at t = 0.25 (1, 1.5) and t = 1: the speed grows towards the end, so the middle by
  // length lies before the trimmed curve's parameter 0.5 (t = 0.625) but right of the apex.
  JoinEntityToPoint(Point(1, 1.5), k, false);
  JoinEntityToPoint(Point(4, 0), k, false);
  ASSERT_TRUE(CurveMidPoint(wg_, k.slot, 0, mid));
  // Independent measure: the arc length from the trimmed start to mid equals that from mid to
  // the end (fine sampling of the parabola).
  auto arc = [](double t0, double t1) {
    double len = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
      const double a = t0 + (t1 - t0) * i / n, b = t0 + (t1 - t0) * (i + 1) / n;
      len += std::hypot(4 * (b - a), 8 * (b * (1 - b) - a * (1 - a)));
    }
    return len;
  };
  const double tm = mid.x / 4;
  EXPECT_NEAR(mid.y, 8 * tm * (1 - tm), 1e-9);  // on the curve
  EXPECT_NEAR(arc(0.25, tm), arc(tm, 1.0), 0.01);
  EXPECT_GT(mid.x, 2.0);
  CurveStepBox(wg_, k.slot, box);
  EXPECT_NEAR(box.min.x, 1.0, 1e-9);
  EXPECT_NEAR(box.max.x, 4.0, 1e-9);
}

TEST_F(CurveStore, MidPointAndBoxOfAMissingCurve) {
  TPt3d mid{9, 9, 9};
  EXPECT_FALSE(CurveMidPoint(wg_, 77, 0, mid));
  EXPECT_EQ(mid.x, 9);
  CBox3d box = CBox3d::FromPoint({1, 1, 1});
  EXPECT_EQ(CurveStepBox(wg_, 77, box), 1);
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.max.x, -3.4e38);
  EXPECT_EQ(box.min.x, 3.4e38);
}

}  // namespace

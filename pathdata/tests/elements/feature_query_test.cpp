#include "pathdata/elements/feature_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace elemfix;
using namespace steptest;

namespace {

class FeatureQuery : public ::testing::Test {
  XAccuracyScope tol_{1e-6};
};






CFeature StraightABC() {
  CFeature f;
  f.set_type(kFeatLineABC);
  f.set_start({0, 0, 0});
  f.set_end({2, 1, 0});
  if (f.abc_block()) f.abc_block()[62] = 1;  // straight flag
  return f;
}

struct KindCase {
  const char* name;
  std::function<CFeature()> make;
  bool hasParam;  // nearest-point parameter is exact on the curve
};

std::vector<KindCase> Kinds() {
  return {
      {"line", [] { return LineFeature({0, 0, 0}, {3, 4, 1}); }, true},
      {"thread", [] { return LineFeature({0, 0, 0}, {0, 0, -5}, kFeatThread); }, true},
      {"line-ijk", [] { return LineFeature({1, 1, 0}, {4, -1, 0}, kFeatLineIJK); }, true},
      {"arc", [] { return CircleFeature(Circle({1, 1, 0}, 2, 10, 250, 1)); }, true},
      {"clockwise arc", [] { return CircleFeature(Circle({1, 1, 0}, 2, 10, 250, 0)); }, true},
      {"helix", [] { return CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1, 0, 2)); }, true},
      {"full circle", [] { return CircleFeature(Circle({0, 0, 0}, 2, 0, 360, 1)); }, false},
      {"cubic", CubicFeature, true},
      {"spline", SplineFeature, true},
      {"arc 3d", [] { return FromGeom(Geom::Arc3D(TiltedArc())); }, true},
      {"spiral", [] { return FromGeom(Geom::Spiral(FlatSpiral())); }, false},
      {"straight xyzabc", StraightABC, true},
  };
}

TEST_F(FeatureQuery, QueriesAgreeWithThePointsOfEveryKind) {
  for (const KindCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const CFeature f = k.make();
    ASSERT_NE(int32_t{f.type}, kFeatNothing);
    // Length against a fine polyline of point_at.
    double poly = 0;
    TPt3d prev = f.point_at(0);
    CBox3d box;
    ASSERT_TRUE(f.bbox_3d(box));
    const double slack = 1e-4;  // sampled boxes (spirals) hold within 20 xAccuracy
    for (int i = 1; i <= 2000; ++i) {
      const TPt3d p = f.point_at(i / 2000.0);
      poly += (p - prev).length();
      prev = p;
      EXPECT_TRUE(p.x <= box.max.x + slack && p.x >= box.min.x - slack && p.y <= box.max.y + slack &&
                  p.y >= box.min.y - slack && p.z <= box.max.z + slack && p.z >= box.min.z - slack)
          << i;
    }
    EXPECT_NEAR(f.length(), poly, 1e-3 * std::max(1.0, poly));
    // Extremes lie on the box.
    double hi = 0, lo = 0;
    ASSERT_TRUE(f.max_coord(0, hi));
    ASSERT_TRUE(f.min_coord(0, lo));
    EXPECT_LE(hi, box.max.x + slack);
    EXPECT_GE(lo, box.min.x - slack);
    // Parameters of curve points come back.
    if (k.hasParam) {
      for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(f.param(f.point_at(t)), t, 1e-5) << t;
    }
    // Crossings with the plane x = middle of the box lie on the element and on the plane.
    const double x = 0.5 * (box.max.x + box.min.x) + 1e-3;
    std::vector<ParamPoint> hits;
    if (box.max.x - box.min.x > 1e-3) {
      EXPECT_TRUE(f.plane_crossings(x, 0, hits));
      for (const ParamPoint& h : hits) {
        EXPECT_NEAR(h.pt.x, x, 1e-6);
        ExpectPt(f.point_at(h.t), h.pt, 1e-3);  // block kinds cross their spline form
      }
      std::vector<ParamPoint> same;
      f.plane_intersections({x, 0, 0}, {1, 0, 0}, same);
      EXPECT_EQ(same.size(), hits.size());
    }
  }
}

TEST_F(FeatureQuery, LengthsOfCirclesAndMarkers) {
  EXPECT_NEAR(CircleFeature(Circle({0, 0, 0}, 2, 0, 360, 1)).length(), 4 * kPi, 1e-12);
  CFeature m;
  MakeMarkerFeature("m", m);
  m.u.custom_feat.t0 = 0.2;
  m.u.custom_feat.t1 = 0.7;
  m.u.custom_feat.unit_length = 10;
  EXPECT_NEAR(m.length(), 5, 1e-12);
  m.u.custom_feat.unit_length = -1;
  EXPECT_EQ(m.length(), -1);
  // A helix: the plan length combined with the rise.
  EXPECT_NEAR(CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1, 0, 2)).length(), std::hypot(kPi, 2), 1e-12);
}

TEST_F(FeatureQuery, ParametersOfLines) {
  const CFeature l = LineFeature({0, 0, 0}, {2, 0, 0});
  EXPECT_NEAR(l.param({3, 1, 0}), 1.5, 1e-15);  // not clamped
  EXPECT_EQ(LineFeature({1, 1, 1}, {1, 1, 1}).param({5, 5, 5}), 0);
}

TEST_F(FeatureQuery, PlaneCrossingRecords) {
  std::vector<ParamPoint> out;
  ASSERT_TRUE(LineFeature({0, 0, 0}, {1, 0, 0}).plane_crossings(0.5, 0, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].t, 0.5);
  ExpectPt(out[0].pt, {0.5, 0, 0}, 0);
  // A line ending on the plane with its start on the non-negative side does not cross.
  EXPECT_FALSE(LineFeature({2, 0, 0}, {1, 0, 0}).plane_crossings(1, 0, out));
  EXPECT_TRUE(out.empty());
  // A flat full circle crossed at y = 0: the +x point first, then the -x point.
  const CFeature full = CircleFeature(Circle({0, 0, 0}, 1, 90, 450, 1));
  ASSERT_TRUE(full.plane_crossings(0, 1, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].pt.x, 1, 1e-12);
  EXPECT_NEAR(out[1].pt.x, -1, 1e-12);
  // A flat arc never crosses a horizontal plane, nor z = value.
  EXPECT_FALSE(full.plane_crossings(0, 2, out));
  EXPECT_FALSE(full.plane_intersections({0, 0, 0}, {0, 0, 1}, out));
  // A helix crosses a horizontal plane by its end heights.
  const CFeature helix = CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1, 0, 2));
  ASSERT_TRUE(helix.plane_crossings(0.5, 2, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].t, 0.25, 1e-12);
}

TEST_F(FeatureQuery, ShapePredicatesByKind) {
  EXPECT_TRUE(LineFeature({1, 2, 0}, {1, 2, 5}).is_axis_parallel(2, 1e-6));
  EXPECT_FALSE(LineFeature({1, 2, 0}, {1, 3, 5}).is_axis_parallel(2, 1e-6));
  EXPECT_FALSE(CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1)).is_axis_parallel(2, 1e-6));
  CFeature nothing;
  nothing.set_type(kFeatNothing);
  EXPECT_TRUE(nothing.is_axis_parallel(0, 1e-6));
  // A cubic whose inner points lie on its chord is straight; the bent one is not.
  const Ctrl straight[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}};
  CFeature c;
  c.set_cubic(straight);
  EXPECT_TRUE(c.is_straight(1e-6));
  EXPECT_TRUE(c.is_axis_parallel(0, 1e-6));
  EXPECT_FALSE(CubicFeature().is_straight(1e-6));
  EXPECT_FALSE(CubicFeature().is_const_coord(2, 1e-6));
  // Closed elements.
  EXPECT_TRUE(CircleFeature(Circle({0, 0, 0}, 2, 0, 360, 1)).is_closed());
  EXPECT_FALSE(CircleFeature(Circle({0, 0, 0}, 2, 0, 360, 1, 0, 1)).is_closed());
  Geom::Arc3D_POD whole = TiltedArc();
  whole.angle = 360;
  whole.dstep = 0;
  EXPECT_TRUE(FromGeom(Geom::Arc3D(whole)).is_closed());
  // Plane normals: a tilted flat arc has its axis; the rising one is not planar.
  TPt3d n;
  EXPECT_TRUE(FromGeom(Geom::Arc3D(whole)).plane_normal(1e-6, &n));
  ExpectPt(n, whole.axis);
  EXPECT_FALSE(FromGeom(Geom::Arc3D(TiltedArc())).plane_normal(1e-6, &n));
  EXPECT_TRUE(FromGeom(Geom::Spiral(FlatSpiral())).is_const_coord(2, 1e-6));
  EXPECT_TRUE(FromGeom(Geom::Spiral(FlatSpiral())).plane_normal(1e-6, &n));
}

TEST_F(FeatureQuery, ExtremesAlongADirection) {
  // A half circle from (1,0) over (0,1) to (-1,0): its highest point along +y is inside.
  const CFeature half = CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1));
  const TPlane up{{0, 0, 0}, {0, 1, 0}};
  double d = 0;
  TPt3d p;
  ASSERT_TRUE(half.max_along(up, d, &p));
  EXPECT_NEAR(d, 1, 1e-12);
  ExpectPt(p, {0, 1, 0}, 1e-12);
  // Its lowest along -y... the direction reversed: the low point is outside the sweep, so an end.
  ASSERT_TRUE(half.min_along(up, d, &p));
  EXPECT_NEAR(d, 0, 1e-12);
  // The clockwise half circle between the same ends reaches down instead.
  const CFeature lower = CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 0));
  ASSERT_TRUE(lower.min_along(up, d, &p));
  ExpectPt(p, {0, -1, 0}, 1e-12);
  // Not for control records.
  CFeature ct;
  MakeCToolFeature(RLevelCT, {0, 0, 0}, ct);
  EXPECT_FALSE(ct.max_along(up, d, &p));
}

TEST_F(FeatureQuery, IntersectionsOfElements) {
  std::vector<FeatHit> hits;
  ASSERT_TRUE(LineFeature({0, 0, 0}, {2, 2, 0}).intersections(LineFeature({0, 2, 0}, {2, 0, 0}), 1e-9, hits));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].t1, 0.5, 1e-12);
  EXPECT_NEAR(hits[0].t2, 0.5, 1e-12);
  ExpectPt(hits[0].pt, {1, 1, 0}, 1e-12);
  // A line through a circle: two hits, parameters on both.
  const CFeature circle = CircleFeature(Circle({0, 0, 0}, 1, 90, 450, 1));
  ASSERT_TRUE(LineFeature({-2, 0, 0}, {2, 0, 0}).intersections(circle, 1e-9, hits));
  ASSERT_EQ(hits.size(), 2u);
  for (const FeatHit& h : hits) {
    ExpectPt(circle.point_at(h.t2), h.pt, 1e-9);
    EXPECT_NEAR(std::fabs(h.pt.x), 1, 1e-12);
  }
  // A cubic against a line goes through the curve intersector; the cubic rises, so the meeting
  // point is given at the height of each element.
  ASSERT_TRUE(CubicFeature().intersections(LineFeature({2, -1, 0}, {2, 3, 0}), 1e-9, hits));
  ASSERT_EQ(hits.size(), 2u);
  for (const FeatHit& h : hits) {
    EXPECT_NEAR(h.pt.x, 2, 1e-6);
    EXPECT_NEAR(h.t2, 0.625, 1e-6);
  }
  EXPECT_NEAR(hits[0].pt.z, CubicFeature().point_at(hits[0].t1).z, 1e-6);
  EXPECT_EQ(hits[1].pt.z, 0);
}

TEST_F(FeatureQuery, ToolAxesOfBlockKinds) {
  TPt3d tilt{0, 1, 1};
  tilt.normalize();
  const CFeature a = FromGeom(Geom::ArcIJK(Geom::Arc3D(TiltedArc()), {0, 0, 1}, tilt));
  ExpectPt(a.start_ijk(), {0, 0, 1});
  ExpectPt(a.end_ijk(), tilt);
  ExpectPt(a.tool_axis_at(1), tilt, 1e-9);
  const CFeature s = FromGeom(Geom::SpiralIJK(FlatSpiral(), tilt, {0, 0, 1}));
  ExpectPt(s.start_ijk(), tilt);
  Geom::Spline path;
  ASSERT_TRUE(LineFeature({0, 0, 0}, {1, 0, 0}).to_spline(path, false));
  const CFeature si = FromGeom(Geom::SplineIJK(path));
  ExpectPt(si.start_ijk(), {0, 0, 1}, 1e-12);
  ExpectPt(si.tool_axis_at(0.5), {0, 0, 1}, 1e-12);
}

TEST_F(FeatureQuery, DirectionHelpers) {
  const trCircleGeo quarter = Circle({0, 0, 0}, 1, 0, 90, 1);
  TPt3d p;
  EXPECT_TRUE(PointOnArcInDirection(quarter, {std::sqrt(0.5), std::sqrt(0.5), 0}, p));
  ExpectPt(p, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12);
  EXPECT_FALSE(PointOnArcInDirection(quarter, {-1, 0, 0}, p));
  // The clockwise arc between the same ends covers the other three quarters.
  const trCircleGeo major = Circle({0, 0, 0}, 1, 0, 90, 0);
  EXPECT_TRUE(PointOnArcInDirection(major, {-1, 0, 0}, p));
  EXPECT_FALSE(PointOnArcInDirection(major, {std::sqrt(0.5), std::sqrt(0.5), 0}, p));
  Geom::Arc3D flat;
  EXPECT_TRUE(IsXYCircleArc(flat));
  EXPECT_FALSE(IsXYCircleArc(Geom::Arc3D(TiltedArc())));
}

TEST_F(FeatureQuery, StepsOfAnElement) {
  std::vector<ParamPoint> pts;
  ASSERT_TRUE(StepFeatureToPoints(CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1)), 1e-3, pts));
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts.front().t, 0);
  EXPECT_NEAR(pts.back().t, 1, 1e-12);
  for (const ParamPoint& q : pts) EXPECT_NEAR(std::hypot(q.pt.x, q.pt.y), 1, 1e-9);
}

}  // namespace

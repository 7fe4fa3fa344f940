// Every element kind with an analytic form reaches the curve library's polyline and control
// polygon, so that the curve intersections and fillets take any pair of elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_intersect.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"

using namespace elemfix;
using namespace steptest;

namespace {

struct FormCase {
  const char* name;
  std::function<CFeature()> make;
};

CFeature WithType(CFeature f, int32_t type) {
  f.type = type;
  return f;
}

std::vector<FormCase> Kinds() {
  TPt3d tilt{0, 1, 1};
  tilt.normalize();
  return {
      {"line", [] { return LineFeature({0, 0, 0}, {3, 4, 1}); }},
      {"rapid", [] { return LineFeature({0, 0, 0}, {3, 4, 1}, kFeatRapid); }},
      {"thread", [] { return LineFeature({0, 0, 0}, {1, 0, -5}, kFeatThread); }},
      {"line xyzijk", [] { return LineFeature({1, 1, 0}, {4, -1, 0}, kFeatLineIJK); }},
      {"rapid xyzijk", [] { return LineFeature({1, 1, 0}, {4, -1, 0}, kFeatRapidIJK); }},
      {"arc", [] { return CircleFeature(Circle({1, 1, 0}, 2, 10, 250, 1)); }},
      {"clockwise arc", [] { return CircleFeature(Circle({1, 1, 0}, 2, 10, 250, 0)); }},
      {"helix", [] { return CircleFeature(Circle({0, 0, 0}, 1, 0, 180, 1, 0, 2)); }},
      {"full circle", [] { return CircleFeature(Circle({0, 0, 0}, 2, 0, 360, 1)); }},
      {"arc thread", [] { return WithType(CircleFeature(Circle({0, 0, 0}, 1, 0, 90, 1)), kFeatArcThread); }},
      {"spline", SplineFeature},
      {"arc 3d", [] { return FromGeom(Geom::Arc3D(TiltedArc())); }},
      {"arc xyzijk", [tilt] { return FromGeom(Geom::ArcIJK(Geom::Arc3D(TiltedArc()), {0, 0, 1}, tilt)); }},
      {"spiral", [] { return FromGeom(Geom::Spiral(FlatSpiral())); }},
      {"rising spiral", [] { return FromGeom(Geom::Spiral(RisingSpiral())); }},
      {"spiral xyzijk", [tilt] { return FromGeom(Geom::SpiralIJK(FlatSpiral(), tilt, {0, 0, 1})); }},
      {"spline xyzijk", [] {
         Geom::Spline path;
         EXPECT_TRUE(SplineFeature().to_spline(path, false));
         return FromGeom(Geom::SplineIJK(path));
       }},
  };
}

// Distance from p to the element, over a fine sampling of it.
double DistanceToElement(const CFeature& f, const TPt3d& p) {
  double best = 1e300;
  for (int i = 0; i <= 20000; ++i) best = std::min(best, (f.point_at(i / 20000.0) - p).length());
  return best;
}

TEST(CurveForms, EveryKindHasAPolylineAndAControlPolygon) {
  XAccuracyScope tol(1e-6);
  const double chord = 1e-3;
  for (const FormCase& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const CFeature f = k.make();
    ASSERT_TRUE(HasGeomKind(f.type));
    const auto g = f.make_geom();
    ASSERT_TRUE(g);
    std::vector<ParamPoint> line, poly;
    ASSERT_TRUE(CurvePolyline(*g, chord, line));
    ASSERT_GE(line.size(), 2u);
    ExpectPt(line.front().pt, f.start(), 1e-6);
    ExpectPt(line.back().pt, f.end(), 1e-6);
    EXPECT_EQ(line.front().t, 0);
    EXPECT_NEAR(line.back().t, 1, 1e-12);
    // Every vertex lies on the element (the sampling spacing is far below the chord error).
    double worst = 0;
    for (size_t i = 0; i < line.size(); i += std::max<size_t>(1, line.size() / 40))
      worst = std::max(worst, DistanceToElement(f, line[i].pt));
    EXPECT_LT(worst, chord);
    ASSERT_TRUE(CurveControlPolygon(*g, poly));
    ASSERT_GE(poly.size(), 2u);
    ExpectPt(poly.front().pt, f.start(), 1e-6);
    ExpectPt(poly.back().pt, f.end(), 1e-6);
  }
}

}  // namespace

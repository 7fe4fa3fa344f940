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

// Distance from p to the element, over a fine sampling of it: 200 steps along the whole element,
// then 200 steps across two steps around each of the three nearest samples (a parameter step of
// 1/20,000, as one pass of 20,000 samples, at a twentieth of its cost under the sanitizers), then
// once more around the nearest of those.
double DistanceToElement(const CFeature& f, const TPt3d& p) {
  constexpr int kSteps = 200;
  auto sample = [&](double lo, double hi, std::vector<std::pair<double, double>>& out) {
    for (int i = 0; i <= kSteps; ++i) {
      const double t = lo + (hi - lo) * i / kSteps;
      out.push_back({(f.point_at(t) - p).length(), t});
    }
  };
  std::vector<std::pair<double, double>> coarse, fine, finest;
  sample(0, 1, coarse);
  std::partial_sort(coarse.begin(), coarse.begin() + 3, coarse.end());
  const double step = 1.0 / kSteps;
  for (int c = 0; c < 3; ++c)
    sample(std::max(0.0, coarse[size_t(c)].second - step), std::min(1.0, coarse[size_t(c)].second + step), fine);
  const auto near = *std::min_element(fine.begin(), fine.end());
  const double fineStep = 2 * step / kSteps;
  sample(std::max(0.0, near.second - fineStep), std::min(1.0, near.second + fineStep), finest);
  return std::min({coarse.front().first, near.first, std::min_element(finest.begin(), finest.end())->first});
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

// Path offsets, re-parameterisation by length, trimming feature objects, curve entities
// interpolated through points and neutral curves moved by a matrix, against answers worked out
// here: offset squares and steps by their boxes and end points, knots from span lengths, the
// parameters of the points a curve must pass through.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/store/path_tables.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/api_geo_edit.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/geo_edit_fixture.h"
#include "solids/bi/neutral.h"

namespace {

class PathCurves : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_EQ(qv_PathCreate(&src_), 0);
    ASSERT_EQ(qv_PathCreate(&dst_), 0);
  }
  void TearDown() override {
    qv_PathDelete(src_);
    qv_PathDelete(dst_);
  }
  void Polyline(std::vector<std::array<double, 3>> pts) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) ASSERT_EQ(qv_PathAddLine(src_, pts[i].data(), pts[i + 1].data(), 1), 0);
  }
  static int32_t Count(QvPathHandle p) {
    int32_t n = -1;
    qv_GetPathNumFeat(p, &n);
    return n;
  }
  static std::array<double, 6> Box(QvPathHandle p) {
    std::array<double, 6> b{};
    EXPECT_EQ(qv_GetPathBBox(p, b.data()), 0);
    return b;
  }
  QvPathHandle src_ = nullptr;
  QvPathHandle dst_ = nullptr;
};

// The counter-clockwise square 0..10 offset by 1: to the left of travel it shrinks to 1..9 with
// four lines; to the right it grows to -1..11 with an arc round each corner.
TEST_F(PathCurves, ClosedSquareOffsetsInsideAndOutside) {
  using Offset = int32_t (*)(QvPathHandle, QvPathHandle, double, int32_t, int32_t, int32_t, int32_t, double, double);
  for (Offset offset : {qv_OffsetPath, qv_OffsetPath2}) {
    qv_PathClear(src_);
    Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    struct Case {
      int32_t side;
      double lo, hi;
      int32_t features, arcs;
    } cases[] = {{0, 1, 9, 4, 0}, {1, -1, 11, 8, 4}};
    for (const Case& c : cases) {
      qv_PathClear(dst_);
      ASSERT_EQ(offset(src_, dst_, 1.0, c.side, 0, 1, 1, 0, 0), 0);
      const auto b = Box(dst_);
      EXPECT_NEAR(b[0], c.lo, 1e-9) << c.side;
      EXPECT_NEAR(b[1], c.lo, 1e-9) << c.side;
      EXPECT_NEAR(b[3], c.hi, 1e-9) << c.side;
      EXPECT_NEAR(b[4], c.hi, 1e-9) << c.side;
      ASSERT_EQ(Count(dst_), c.features) << c.side;
      int32_t arcs = 0;
      for (int32_t i = 0; i < c.features; ++i) {
        int32_t t = -1;
        qv_GetPathFeatType(dst_, i, &t);
        if (t == 3) {
          ++arcs;
          double centre[3], r = 0;
          ASSERT_EQ(qv_GetPathCircle(dst_, i, centre, &r), 0);
          EXPECT_NEAR(r, 1, 1e-9);
          // Each arc turns round a corner of the square.
          EXPECT_TRUE((std::fabs(centre[0]) < 1e-9 || std::fabs(centre[0] - 10) < 1e-9) &&
                      (std::fabs(centre[1]) < 1e-9 || std::fabs(centre[1] - 10) < 1e-9));
        }
      }
      EXPECT_EQ(arcs, c.arcs) << c.side;
      EXPECT_EQ(qv_IsPathClosed(dst_), 1) << c.side;
    }
  }
  EXPECT_EQ(qv_OffsetPath(nullptr, dst_, 1, 0, 0, 1, 1, 0, 0), -1);
  EXPECT_EQ(qv_OffsetPath(src_, nullptr, 1, 0, 0, 1, 1, 0, 0), -1);
  EXPECT_EQ(qv_OffsetPath2(nullptr, dst_, 1, 0, 0, 1, 1, 0, 0), -1);
  EXPECT_EQ(qv_OffsetPath2(src_, nullptr, 1, 0, 0, 1, 1, 0, 0), -1);
}

// A step up of 0.5 between two long lines, offset by 1 above it: the step's own offset lies
// inside the band and makes a loop. Without it the offset is the line y = 1 up to where it meets
// the arc of radius 1 round the step's top corner (10, 0.5), x = 10 - sqrt(0.75), the arc, and
// y = 1.5 on to x = 20; no point of it comes nearer than 1 to the step.
TEST_F(PathCurves, OpenOffsetLosesTheLoopOfAShortStep) {
  Polyline({{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {20, 0.5, 0}});
  using Offset = int32_t (*)(QvPathHandle, QvPathHandle, double, int32_t, int32_t, int32_t, int32_t, double, double);
  for (Offset offset : {qv_OffsetPath, qv_OffsetPath2}) {
    qv_PathClear(dst_);
    ASSERT_EQ(offset(src_, dst_, 1.0, 0, 0, 0, 1, 0, 0), 0);
    double s[3], e[3];
    ASSERT_EQ(qv_GetPathEndPts(dst_, s, e), 0);
    EXPECT_NEAR(s[0], 0, 1e-9);
    EXPECT_NEAR(s[1], 1, 1e-9);
    EXPECT_NEAR(e[0], 20, 1e-9);
    EXPECT_NEAR(e[1], 1.5, 1e-9);
    const auto b = Box(dst_);
    EXPECT_NEAR(b[1], 1, 1e-9) << "nothing of the loop is left below the band";
    EXPECT_NEAR(b[4], 1.5, 1e-9);
    // The first feature ends where y = 1 meets the corner arc.
    double a0[3], a1[3];
    ASSERT_EQ(qv_GetPathLine(dst_, 0, a0, a1), 0);
    EXPECT_NEAR(a1[0], 10 - std::sqrt(0.75), 1e-6);
    EXPECT_NEAR(a1[1], 1, 1e-9);
    // Every feature end lies at least 1 from the step's corner points.
    for (int32_t i = 0; i < Count(dst_); ++i) {
      API_Feature* f = nullptr;
      ASSERT_EQ(qv_GetPathFeat(dst_, i, &f), 0);
      double p[3], q[3];
      ASSERT_EQ(qv_GetFeatEnds(f, p, q), 0);
      for (const double* x : {p, q})
        for (const auto& c : {std::array<double, 2>{10, 0}, std::array<double, 2>{10, 0.5}})
          EXPECT_GE(std::hypot(x[0] - c[0], x[1] - c[1]), 1 - 1e-6) << i;
      qv_DeleteFeat(f);
    }
  }
}

TEST_F(PathCurves, SplinesAreReparameterisedBySpanLength) {
  // Degree 1 through (0,0), (3,4), (3,14): spans of length 5 and 10, knots 0, 1/3, 1.
  const int32_t mults[3] = {2, 1, 2};
  const double knots[3] = {0, 1, 2};
  const double pts[12] = {0, 0, 0, 1, 3, 4, 0, 1, 3, 14, 0, 1};
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  ASSERT_EQ(qv_PathAddLine(src_, a, b, 1), 0);
  ASSERT_EQ(qv_PathAddCurve(src_, 1, 3, 3, mults, knots, pts), 0);
  ASSERT_EQ(qv_PathLengthParameterize(src_), 0);
  int32_t d = 0, n = 0, m = 0;
  ASSERT_EQ(qv_GetPathCurve(src_, 1, &d, &n, &m), 0);
  ASSERT_EQ(n, 3);
  std::vector<int32_t> gm(3);
  std::vector<double> gk(3), gp(4 * size_t(m));
  ASSERT_EQ(qv_GetPathCurveData(src_, 1, gm.data(), gk.data(), gp.data()), 0);
  EXPECT_NEAR(gk[0], 0, 1e-12);
  EXPECT_NEAR(gk[1], 1.0 / 3, 1e-9);
  EXPECT_NEAR(gk[2], 1, 1e-12);
  EXPECT_NEAR(gp[4 * 2 + 1], 14, 1e-12) << "the shape stays";
  double s[3], e[3];
  ASSERT_EQ(qv_GetPathLine(src_, 0, s, e), 0);
  EXPECT_EQ(e[0], 1);
  EXPECT_EQ(qv_PathLengthParameterize(nullptr), -1);
}

TEST(PathCurveArrays, KnotsWrittenBackNeverPastTheCallersCount) {
  const int32_t mults[3] = {2, 1, 2};
  const double pts[12] = {0, 0, 0, 1, 3, 4, 0, 1, 3, 14, 0, 1};
  double knots[4] = {0, 1, 2, 99};  // one value past the count the call is given
  EXPECT_EQ(qv_LengthParametrizeCurve(1, 3, 3, mults, knots, pts), 0);
  EXPECT_NEAR(knots[0], 0, 1e-12);
  EXPECT_NEAR(knots[1], 1.0 / 3, 1e-9);
  EXPECT_NEAR(knots[2], 1, 1e-12);
  EXPECT_EQ(knots[3], 99);

  // A cubic of one span keeps its two knots, now 0 and 1.
  const int32_t m4[2] = {4, 4};
  double k2[3] = {2, 7, 99};
  const double cubic[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1};
  EXPECT_EQ(qv_LengthParametrizeCurve(3, 2, 4, m4, k2, cubic), 0);
  EXPECT_NEAR(k2[0], 0, 1e-12);
  EXPECT_NEAR(k2[1], 1, 1e-12);
  EXPECT_EQ(k2[2], 99);

  // Arrays that describe no curve, or a count of 0: nothing written.
  double k3[3] = {5, 6, 7};
  EXPECT_EQ(qv_LengthParametrizeCurve(1, 0, 3, mults, k3, pts), 0);
  EXPECT_EQ(qv_LengthParametrizeCurve(1, 3, 3, nullptr, k3, pts), 0);
  EXPECT_EQ(qv_LengthParametrizeCurve(1, 3, 3, mults, k3, nullptr), 0);
  EXPECT_EQ(qv_LengthParametrizeCurve(9, 3, 3, mults, k3, pts), 0);
  EXPECT_EQ(k3[0], 5);
  EXPECT_EQ(k3[1], 6);
  EXPECT_EQ(k3[2], 7);
}

TEST(PathTrimFeat, KeepsThePartTheFlagNames) {
  API_Feature* f = nullptr;
  ASSERT_EQ(qv_CreateEmptyFeat(&f), 0);
  const double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  double s[3], e[3];
  ASSERT_EQ(qv_SetFeatLine(f, a, b, 1), 0);
  ASSERT_EQ(qv_TrimFeat(f, 0.3, 1), 0);
  ASSERT_EQ(qv_GetFeatEnds(f, s, e), 0);
  EXPECT_NEAR(s[0], 0, 1e-12);
  EXPECT_NEAR(e[0], 3, 1e-12);
  ASSERT_EQ(qv_SetFeatLine(f, a, b, 1), 0);
  ASSERT_EQ(qv_TrimFeat(f, 0.3, 0), 0);
  ASSERT_EQ(qv_GetFeatEnds(f, s, e), 0);
  EXPECT_NEAR(s[0], 3, 1e-12);
  EXPECT_NEAR(e[0], 10, 1e-12);
  // A dwell keeps that share of its time.
  ASSERT_EQ(qv_SetFeatDwell(f, 0, 2.0), 0);
  ASSERT_EQ(qv_TrimFeat(f, 0.25, 1), 0);
  int32_t flag = 0;
  double time = 0;
  ASSERT_EQ(qv_GetFeatDwell(f, &flag, &time), 0);
  EXPECT_NEAR(time, 0.5, 1e-12);
  ASSERT_EQ(qv_TrimFeat(f, 0.5, 0), 0);
  ASSERT_EQ(qv_GetFeatDwell(f, &flag, &time), 0);
  EXPECT_NEAR(time, 0.25, 1e-12);
  EXPECT_EQ(qv_TrimFeat(nullptr, 0.5, 1), -1);
  qv_DeleteFeat(f);
}

TEST(PathTransformCurve, RigidMovesOnly) {
  SetModellerScale(true);
  const double p[3] = {1, 2, 3}, d[3] = {1, 0, 0};
  void* c = nullptr;
  ASSERT_EQ(qv_CreateCurveLine(p, d, &c), 0);
  auto* line = static_cast<CUiLine*>(static_cast<CUiCurve*>(c));
  const double k = ModellerToFactor();
  const double x0 = line->origin.x, y0 = line->origin.y;
  const double shift[12] = {1, 0, 0, 10, 0, 1, 0, -4, 0, 0, 1, 0};
  ASSERT_EQ(qv_TransformCurve(c, shift), 0);
  EXPECT_NEAR(line->origin.x, x0 + 10 * k, 1e-12);
  EXPECT_NEAR(line->origin.y, y0 - 4 * k, 1e-12);
  // A quarter turn about z turns the direction from +x to +y.
  const double turn[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(qv_TransformCurve(c, turn), 0);
  EXPECT_NEAR(line->vector.x, 0, 1e-12);
  EXPECT_NEAR(line->vector.y, 1, 1e-12);
  // A scale is refused and the identity changes nothing.
  const double before = line->origin.x;
  const double scale[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  EXPECT_EQ(qv_TransformCurve(c, scale), -2);
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(qv_TransformCurve(c, identity), 0);
  EXPECT_EQ(line->origin.x, before);
  EXPECT_EQ(qv_TransformCurve(c, nullptr), -2);
  EXPECT_EQ(qv_TransformCurve(nullptr, shift), -1);
  qv_DeleteCurve(c);
  ResetModellerScale();
}

class PathInterpolate : public geoedittest::GeoEditTest {
 protected:
  TPt3d At(const GeoRef& curve, double t) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(CurvePointAt(wg_, curve.slot, t, 0, p));
    return {p[0], p[1], p[2]};
  }
};

// Through (0,0), (3,1), (4,0) the middle point lies at the parameter its method gives: the
// share of the chord lengths (sqrt 10 and sqrt 2), of their square roots, or one half.
TEST_F(PathInterpolate, EachParameterisationPassesThroughItsMiddlePoint) {
  const double pts[9] = {0, 0, 0, 3, 1, 0, 4, 0, 0};
  const double c1 = std::sqrt(10.0), c2 = std::sqrt(2.0);
  const double chord = c1 / (c1 + c2), centripetal = std::sqrt(c1) / (std::sqrt(c1) + std::sqrt(c2));
  struct Case {
    int32_t method;
    double t;
  } cases[] = {{1, chord}, {2, centripetal}, {3, centripetal}, {0, 0.5}, {7, 0.5}};
  for (const Case& c : cases) {
    const int32_t id = qv_InterpolateCurve(3, pts, 0, c.method);
    const GeoRef ref = UnpackGeoId(id);
    ASSERT_EQ(ref.type, kGeoCurve) << c.method;
    ASSERT_GT(ref.slot, 0) << c.method;
    ASSERT_TRUE(IsValidGeo(ref)) << c.method;
    const TPt3d s = At(ref, 0), m = At(ref, c.t), e = At(ref, 1);
    EXPECT_NEAR(s.x, 0, 1e-9) << c.method;
    EXPECT_NEAR(m.x, 3, 1e-9) << c.method;
    EXPECT_NEAR(m.y, 1, 1e-9) << c.method;
    EXPECT_NEAR(e.x, 4, 1e-9) << c.method;
  }
  // Given parameters: the middle point at 0.2.
  const double params[3] = {0, 0.2, 1};
  const GeoRef given = UnpackGeoId(qv_InterpolateCurve2(3, pts, 0, params));
  ASSERT_EQ(given.type, kGeoCurve);
  ASSERT_GT(given.slot, 0);
  const TPt3d m = At(given, 0.2);
  EXPECT_NEAR(m.x, 3, 1e-9);
  EXPECT_NEAR(m.y, 1, 1e-9);

  // Nothing made: the curve type alone.
  const double twice[6] = {1, 1, 0, 1, 1, 0};
  EXPECT_EQ(qv_InterpolateCurve(2, twice, 0, 1), kGeoCurve);
  EXPECT_EQ(qv_InterpolateCurve(1, pts, 0, 1), kGeoCurve);
  EXPECT_EQ(qv_InterpolateCurve(3, nullptr, 0, 1), kGeoCurve);
  const double falling[3] = {0, 0.5, 0.4};
  EXPECT_EQ(qv_InterpolateCurve2(3, pts, 0, falling), kGeoCurve);
  EXPECT_EQ(qv_InterpolateCurve2(3, pts, 0, nullptr), kGeoCurve);
}

// Filled into the geometry editing's hook, the interpolation re-shapes a curve through new points
// and leaves no curve of its own behind.
TEST_F(PathInterpolate, ReInterpolationThroughTheHook) {
  const double first[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  const GeoRef k = UnpackGeoId(qv_InterpolateCurve(3, first, 0, 1));
  ASSERT_GT(k.slot, 0);
  GeoEditApiHooks h = GetGeoEditApiHooks();
  h.interpolateCurve = qv_InterpolateCurve;
  SetGeoEditApiHooks(h);
  const double pts[9] = {0, 0, 0, 3, 1, 0, 4, 0, 0};
  ASSERT_EQ(qv_CurveReInterpolate(PackGeoId(k), 3, pts, 0, 1), 0);
  const double c1 = std::sqrt(10.0), c2 = std::sqrt(2.0);
  const TPt3d m = At(k, c1 / (c1 + c2));
  EXPECT_NEAR(m.x, 3, 1e-9);
  EXPECT_NEAR(m.y, 1, 1e-9);
  EXPECT_FALSE(IsValidGeo(MakeGeoRef(k.slot + 1, kGeoCurve))) << "the temporary curve is gone";
}

}  // namespace

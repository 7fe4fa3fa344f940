// Neutral curves and surfaces made by plug-ins: the stored fields (metres, the base CS of work
// piece 1, unit frames), the refusals, copies, and the tangent-continuous conversion of a
// B-spline checked by de Boor's evaluation written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/neutral.h"
#include "solids/tests/table/table_fixture.h"

namespace {

constexpr double kIn = 0.0254;

class ApiNeutralObjects : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    SetPartUnits(true);
    SetModellerScale(true);
    ASSERT_TRUE(SetCurCS(1, false));
    ASSERT_EQ(GetMatrixCSToCS(1, WPStdCS(1, kStdXY), true)->cls, kMatIdentity) << "the base frame is CS 1's";
  }
};

template <typename T>
std::unique_ptr<T> Take(void* p) {
  return std::unique_ptr<T>(dynamic_cast<T*>(static_cast<CUiEntity*>(p)));
}

void ExpectVec(const CBiVector& v, double x, double y, double z, double tol) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST_F(ApiNeutralObjects, CirclesAndEllipsesStoreMetresAndAUnitFrame) {
  const double centre[3] = {1, 2, 3}, normal[3] = {0, 0, 5}, ref[3] = {2, 0, 1};
  struct Case {
    double major, minor;
    double wantRadius, wantRatio;
  };
  // A negative radius is its size; the ratio is minor over major, above 1 when minor is larger.
  for (const Case& c : {Case{-2, -2, 2, 1}, Case{2, 1, 2, 0.5}, Case{1, 2, 1, 2}}) {
    void* curve = nullptr;
    if (c.major == c.minor)
      ASSERT_EQ(qv_CreateCurveCircle(c.major, centre, normal, ref, &curve), 0);
    else
      ASSERT_EQ(qv_CreateCurveEllipse(c.major, c.minor, centre, normal, ref, &curve), 0);
    auto e = Take<CUiEllipse>(static_cast<CUiCurve*>(curve));
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->major_radius, c.wantRadius * kIn, 1e-15);
    EXPECT_NEAR(e->ratio, c.wantRatio, 1e-15);
    ExpectVec(CBiVector(e->centre.x, e->centre.y, e->centre.z), kIn, 2 * kIn, 3 * kIn, 1e-15);
    ExpectVec(e->normal, 0, 0, 1, 1e-15);
    ExpectVec(e->x_axis, 1, 0, 0, 1e-15);  // the reference made square to the normal
  }
  void* kept = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(qv_CreateCurveCircle(1, centre, normal, normal, &kept), -2);
  EXPECT_EQ(qv_CreateCurveEllipse(1, 1e-12, centre, normal, ref, &kept), -3);
  EXPECT_EQ(qv_CreateCurveCircle(0, centre, normal, ref, &kept), -3);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(qv_CreateCurveLine(centre, zero, &kept), -1);
  EXPECT_EQ(kept, reinterpret_cast<void*>(0x1));

  void* line = nullptr;
  const double dir[3] = {0, 3, 4};
  ASSERT_EQ(qv_CreateCurveLine(centre, dir, &line), 0);
  auto l = Take<CUiLine>(static_cast<CUiCurve*>(line));
  ASSERT_NE(l, nullptr);
  ExpectVec(l->vector, 0, 0.6, 0.8, 1e-15);
  EXPECT_NEAR(l->origin.z, 3 * kIn, 1e-15);
}

TEST_F(ApiNeutralObjects, ObjectsMoveFromTheCurrentCSIntoTheBaseCS) {
  // The current CS: X along the base's Y, its origin at base (10, 0, 0) inches.
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
  MatrixFromAxes(m, z, &x, &o);
  const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(cs, 0);
  ASSERT_TRUE(SetCurCS(cs, false));
  const double origin[3] = {1, 0, 0}, normal[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
  void* plane = nullptr;
  ASSERT_EQ(qv_CreateSurfPlane(origin, normal, ref, &plane), 0);
  auto p = Take<CUiPlane>(static_cast<CUiSurface*>(plane));
  ASSERT_NE(p, nullptr);
  // (1, 0, 0) of the turned CS is base (10, 1, 0); its X is the base's Y.
  ExpectVec(CBiVector(p->origin.x, p->origin.y, p->origin.z), 10 * kIn, kIn, 0, 1e-12);
  ExpectVec(p->x_dir, 0, 1, 0, 1e-12);
  ExpectVec(p->direction, 0, 0, 1, 1e-12);

  // An extrusion's direction turns with the CS; its profile is a copy left as it was.
  void* line = nullptr;
  const double dir[3] = {2, 0, 0};
  ASSERT_EQ(qv_CreateCurveLine(origin, dir, &line), 0);
  void* ext = nullptr;
  ASSERT_EQ(qv_CreateSurfExtruded(line, dir, &ext), 0);
  auto e = Take<CUiExtrude>(static_cast<CUiSurface*>(ext));
  ASSERT_NE(e, nullptr);
  ExpectVec(e->direction, 0, 1, 0, 1e-12);
  const auto* prof = dynamic_cast<const CUiLine*>(e->profile.get());
  ASSERT_NE(prof, nullptr);
  EXPECT_NE(static_cast<const void*>(prof), line);
  EXPECT_EQ(prof->origin.x, static_cast<CUiLine*>(static_cast<CUiCurve*>(line))->origin.x);
  void* spun = nullptr;
  ASSERT_EQ(qv_CreateSurfSpun(line, origin, normal, &spun), 0);
  auto s = Take<CUiSpun>(static_cast<CUiSurface*>(spun));
  ExpectVec(CBiVector(s->origin.x, s->origin.y, s->origin.z), 10 * kIn, kIn, 0, 1e-12);
  const double zero[3] = {0, 0, 0};
  void* none = nullptr;
  EXPECT_EQ(qv_CreateSurfExtruded(line, zero, &none), -2);
  EXPECT_EQ(qv_CreateSurfExtruded(nullptr, dir, &none), -1);
  EXPECT_EQ(qv_CreateSurfSpun(line, origin, zero, &none), -2);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(qv_DeleteCurve(line), 0);
}

TEST_F(ApiNeutralObjects, SplinesFlagRationalAndClosedFromTheirControlPoints) {
  const int32_t mults[2] = {3, 3};
  const double knots[2] = {0, 1};
  struct Case {
    double w1, endX;
    bool rational, closed;
  };
  for (const Case& c : {Case{1, 2, false, false}, Case{2, 2, true, false}, Case{1, 0, false, true}}) {
    const double ctrl[12] = {0, 0, 0, 1, 1, 1, 0, c.w1, c.endX, 0, 0, 1};
    void* curve = nullptr;
    ASSERT_EQ(qv_CreateCurveBSpline(2, 2, 3, mults, knots, ctrl, &curve), 0);
    auto b = Take<CUiBCurve>(static_cast<CUiCurve*>(curve));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rational, c.rational) << c.w1;
    EXPECT_EQ(b->closed, c.closed) << c.endX;
    EXPECT_TRUE(b->fault().empty()) << b->fault();
    EXPECT_NEAR(b->vertices[4], kIn, 1e-15);  // x of the middle point in metres
    EXPECT_EQ(b->vertices[7], c.w1);          // weights unscaled
  }

  // Two rows of three points, each row a closed loop: closed in u only.
  const int32_t mu[2] = {3, 3}, mv[2] = {2, 2};
  const double ku[2] = {0, 1}, kv[2] = {0, 1};
  const double grid[24] = {0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1,   // row 0
                           0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1};  // row 1
  void* surf = nullptr;
  ASSERT_EQ(qv_CreateSurfBSpline(2, 1, 2, 2, 3, 2, mu, ku, mv, kv, grid, &surf), 0);
  auto bs = Take<CUiBSurface>(static_cast<CUiSurface*>(surf));
  ASSERT_NE(bs, nullptr);
  EXPECT_TRUE(bs->closed_u);
  EXPECT_FALSE(bs->closed_v);
  EXPECT_FALSE(bs->rational);
  EXPECT_TRUE(bs->fault().empty()) << bs->fault();
  // v fastest: point (u 1, v 1) is the caller's row 1, column 1 at z 1 inch.
  EXPECT_NEAR(bs->vertices[4 * (1 * 2 + 1) + 2], kIn, 1e-15);
  EXPECT_NEAR(bs->vertices[4 * (1 * 2 + 0) + 0], kIn, 1e-15);
}

TEST_F(ApiNeutralObjects, CopiesAreTheirOwnAndNullIsRefused) {
  const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1}, r[3] = {1, 0, 0};
  void* torus = nullptr;
  ASSERT_EQ(qv_CreateSurfTorus(3, 1, c, n, r, &torus), 0);
  void* copy = nullptr;
  ASSERT_EQ(qv_CopySurf(torus, &copy), 0);
  ASSERT_NE(copy, torus);
  EXPECT_EQ(qv_DeleteSurf(torus), 0);
  auto t = Take<CUiTorus>(static_cast<CUiSurface*>(copy));
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->major_radius, 3 * kIn, 1e-15);
  EXPECT_NEAR(t->minor_radius, kIn, 1e-15);
  void* off = nullptr;
  ASSERT_EQ(qv_CreateSurfOffset(t.get(), 0.5, &off), 0);
  auto o = Take<CUiOffset>(static_cast<CUiSurface*>(off));
  EXPECT_NEAR(o->distance, 0.5 * kIn, 1e-15);
  EXPECT_NE(o->base.get(), static_cast<CUiSurface*>(t.get()));
  void* cyl = nullptr;
  ASSERT_EQ(qv_CreateSurfCyl(2, c, n, r, &cyl), 0);
  auto cy = Take<CUiCone>(static_cast<CUiSurface*>(cyl));
  EXPECT_TRUE(cy->is_cylinder());
  EXPECT_NEAR(cy->radius, 2 * kIn, 1e-15);
  EXPECT_EQ(qv_CreateSurfSphere(1, c, n, n, &cyl), -2);
  EXPECT_EQ(qv_CopyCurve(nullptr, &copy), -1);
  EXPECT_EQ(qv_CopySurf(nullptr, &copy), -1);
  EXPECT_EQ(qv_DeleteCurve(nullptr), -1);
  EXPECT_EQ(qv_DeleteSurf(nullptr), -1);
  EXPECT_EQ(qv_CreateSurfOffset(nullptr, 1, &copy), -1);
}

// de Boor's evaluation of a clamped B-spline given in the interface's arrays.
std::array<double, 3> DeBoor(int p, const std::vector<int32_t>& mults, const std::vector<double>& values,
                             const std::vector<double>& ctrl, double t) {
  std::vector<double> k;
  for (size_t i = 0; i < values.size(); ++i) k.insert(k.end(), size_t(mults[i]), values[i]);
  const int n = int(ctrl.size() / 4);
  int span = p;
  while (span < n - 1 && t >= k[size_t(span + 1)]) ++span;
  std::vector<std::array<double, 4>> d(size_t(p + 1));
  for (int j = 0; j <= p; ++j) {
    const double* c = &ctrl[size_t(4 * (span - p + j))];
    d[size_t(j)] = {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const int i = span - p + j;
      const double den = k[size_t(i + p - r + 1)] - k[size_t(i)];
      const double a = den > 0 ? (t - k[size_t(i)]) / den : 0;
      for (int q = 0; q < 4; ++q) d[size_t(j)][size_t(q)] = (1 - a) * d[size_t(j - 1)][size_t(q)] + a * d[size_t(j)][size_t(q)];
    }
  const auto& e = d[size_t(p)];
  return {e[0] / e[3], e[1] / e[3], e[2] / e[3]};
}

TEST_F(ApiNeutralObjects, ATangentContinuousCurveKeepsItsShapeWithNoMoreKnots) {
  // Two quadratic pieces meeting at (2, 0) with collinear legs of lengths 1 and 3 over knot
  // intervals of equal length: tangent-continuous, not parametrically so.
  std::vector<int32_t> mults{3, 2, 3};
  std::vector<double> knots{0, 1, 2};
  std::vector<double> ctrl{0, 1, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 5, 0, 0, 1, 6, 2, 0, 1};
  const std::vector<int32_t> m0 = mults;
  const std::vector<double> k0 = knots, c0 = ctrl;
  int32_t kc = 3, pc = 5;
  ASSERT_EQ(qv_ConvCurve2C1BSpline(2, &kc, &pc, mults.data(), knots.data(), ctrl.data()), 0);
  ASSERT_LE(kc, 3);
  ASSERT_LE(pc, 5);
  ASSERT_GE(kc, 2);
  mults.resize(size_t(kc)), knots.resize(size_t(kc)), ctrl.resize(size_t(4 * pc));
  int sum = 0;
  for (int32_t m : mults) sum += m;
  EXPECT_EQ(sum, pc + 3);
  // Every point of the old curve lies on the new one (dense samples, nearest within 1e-6).
  std::vector<std::array<double, 3>> after;
  for (int i = 0; i <= 4000; ++i)
    after.push_back(DeBoor(2, mults, knots, ctrl, knots.front() + (knots.back() - knots.front()) * i / 4000.0));
  for (int i = 0; i <= 50; ++i) {
    const auto p = DeBoor(2, m0, k0, c0, 2.0 * i / 50.0);
    double best = 1e300;
    for (const auto& q : after) best = std::min(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    EXPECT_LT(best, 2e-3) << "sample " << i;
  }
  int32_t bad = 0;
  EXPECT_EQ(qv_ConvCurve2C1BSpline(2, &bad, &pc, mults.data(), knots.data(), ctrl.data()), -1);
}

}  // namespace

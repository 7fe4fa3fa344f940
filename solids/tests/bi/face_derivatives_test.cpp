// Derivatives, grids, curvatures, the smallest radius and the parameter information of faces,
// over both implementations, on faces made alike in each: a plane, a cylinder, a torus and (with
// OpenCASCADE) a parabolic B-spline patch, and a sphere. Oracles are closed forms: the
// surfaces' own parametrisations differentiated by hand, 1 / r for cylinders and spheres, the
// torus's 1 / r and cos v / (R + r cos v), the parabola's 2 C / (1 + 4 C^2 x^2)^(3/2).
#include <cmath>
#include <string>
#include <vector>

#include "solids/bi/testkit/patch_body.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/bi/parabolic_patch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double mm = 0.001;
constexpr double Rc = 5 * mm, Rt = 20 * mm, rt = 5 * mm, Rs = 7 * mm;
// z = c u^2 over x = a u, y = b v as a bicubic Bezier patch.
constexpr double Sa = bitest::kParabolaA, Sb = bitest::kParabolaB, Sc = bitest::kParabolaC;

enum Surf { kPlane, kCylinder, kTorus, kSpline, kSphere };

struct Case {
  const char* name;
  Surf surface;
  double u0, u1, v0, v1;
};
const Case kCases[] = {
    {"plane", kPlane, 0, 20 * mm, 0, 10 * mm},
    {"cylinder", kCylinder, 0, kPi / 2, 0, 30 * mm},
    {"torus", kTorus, 0, kPi / 2, 0, kPi / 2},
    {"spline", kSpline, 0, 1, 0, 1},
    {"sphere", kSphere, 0.2, 1.5, -0.9, 1.2},
};

bi::NeutralSurface Parabolic() { return bitest::ParabolicPatch(); }

// The derivative d^(i+j) S / du^i dv^j of each surface, worked by hand.
CBiVector Derivative(Surf s, double u, double v, int i, int j) {
  auto cosd = [](double x, int k) { return std::cos(x + k * kPi / 2); };
  auto sind = [](double x, int k) { return std::sin(x + k * kPi / 2); };
  switch (s) {
    case kPlane:  // (u, v, 0)
      if (i == 0 && j == 0) return {u, v, 0};
      if (i == 1 && j == 0) return {1, 0, 0};
      if (i == 0 && j == 1) return {0, 1, 0};
      return {0, 0, 0};
    case kCylinder:  // (Rc cos u, Rc sin u, v)
      if (j == 0) return {Rc * cosd(u, i), Rc * sind(u, i), i == 0 ? v : 0};
      if (i == 0 && j == 1) return {0, 0, 1};
      return {0, 0, 0};
    case kTorus: {  // ((Rt + rt cos v) cos u, (Rt + rt cos v) sin u, rt sin v)
      const double f = (j == 0 ? Rt : 0) + rt * cosd(v, j);
      return {f * cosd(u, i), f * sind(u, i), i == 0 ? rt * sind(v, j) : 0};
    }
    case kSphere: {  // Rs (cos v cos u, cos v sin u, sin v)
      const double f = Rs * cosd(v, j);
      return {f * cosd(u, i), f * sind(u, i), i == 0 ? Rs * sind(v, j) : 0};
    }
    case kSpline:  // (Sa u, Sb v, Sc u^2)
      if (i == 0 && j == 0) return {Sa * u, Sb * v, Sc * u * u};
      if (i == 1 && j == 0) return {Sa, 0, 2 * Sc * u};
      if (i == 0 && j == 1) return {0, Sb, 0};
      if (i == 2 && j == 0) return {0, 0, 2 * Sc};
      return {0, 0, 0};
  }
  return {};
}

bool NearV(const CBiVector& a, const CBiVector& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

template <class Impl>
class FaceDerivatives : public BiTest<Impl> {
 protected:
  static constexpr bool occt = std::is_same_v<Impl, OcctImpl>;
  // The face of a one-face body made by the implementation under test; none for the spline
  // with the test kit, which evaluates splines by points only.
  static CBiFace MakeFace(const Case& c) {
    CBiId body{0};
    if (!occt) {
      if (c.surface == kSpline) return CBiFace();
      bi::PatchSpec p;
      p.surface = c.surface == kPlane      ? bi::kPatchPlane
                  : c.surface == kCylinder ? bi::kPatchCylinder
                  : c.surface == kSphere   ? bi::kPatchSphere
                                           : bi::kPatchTorus;
      p.r1 = c.surface == kTorus ? Rt : c.surface == kSphere ? Rs : Rc;
      p.r2 = rt;
      p.u0 = c.u0, p.u1 = c.u1, p.v0 = c.v0, p.v1 = c.v1;
      body = bi::MakePatchBody(p);
    } else {
      bi::NeutralSurface s;
      s.origin = {0, 0, 0};
      s.axis = {0, 0, 1};
      s.ref = {1, 0, 0};
      if (c.surface == kPlane) s.kind = bi::kPlaneSurface;
      if (c.surface == kCylinder) s.kind = bi::kConeSurface, s.r1 = Rc;
      if (c.surface == kTorus) s.kind = bi::kTorusSurface, s.r1 = Rt, s.r2 = rt;
      if (c.surface == kSphere) s.kind = bi::kSphereSurface, s.r1 = Rs;
      if (c.surface == kSpline) s = Parabolic();
      const double poly[8] = {c.u0, c.v0, c.u1, c.v0, c.u1, c.v1, c.u0, c.v1};
      std::vector<bi::Kernel::ParamCurve> loop;
      for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        bi::Kernel::ParamCurve pc;
        pc.degree = 1;
        pc.poles = {poly[2 * i], poly[2 * i + 1], 1, poly[2 * j], poly[2 * j + 1], 1};
        pc.knots = {0, 0, 1, 1};
        loop.push_back(pc);
      }
      body = bi::AddShapeBody(bi::CurrentKernel()->trimmedSplineSheet(s, {loop}));
    }
    if (!body) return CBiFace();
    return CBiBody(body).first_topology().first_face();
  }
};
using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(FaceDerivatives, Impls);

TYPED_TEST(FaceDerivatives, DerivativesOfEveryOrderMatchTheParametrisations) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CBiFace f = TestFixture::MakeFace(c);
    if (c.surface == kSpline && !TestFixture::occt) continue;
    ASSERT_TRUE(f.is());
    for (int order : {0, 1, 3}) {
      const int n = order + 1;
      for (double t : {0.2, 0.7}) {
        const double u = c.u0 + (c.u1 - c.u0) * t, v = c.v0 + (c.v1 - c.v0) * (1 - t);
        std::vector<CBiVector> d(size_t(n * n) + 1, CBiVector(9, 9, 9));
        ASSERT_EQ(f.eval_dervs(u, v, order, d.data()), 0) << BiError();
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            const CBiVector want = Derivative(c.surface, u, v, i, j);
            EXPECT_TRUE(NearV(d[size_t(i * n + j)], want, 1e-9))
                << "order " << order << " d" << i << "," << j << ": " << d[size_t(i * n + j)].x << " "
                << d[size_t(i * n + j)].y << " " << d[size_t(i * n + j)].z;
          }
        EXPECT_EQ(d[size_t(n * n)].x, 9) << "nothing written beyond (order + 1)^2 vectors";
        // Vector 0 is the point eval gives.
        CBiPoint p;
        ASSERT_TRUE(f.eval(u, v, &p));
        EXPECT_TRUE(Near(p, CBiPoint(d[0].x, d[0].y, d[0].z), 1e-12));
      }
    }
  }
}

TYPED_TEST(FaceDerivatives, AGridGivesEachPointsDerivativesInOrderOnTheSurface) {
  const Case& c = kCases[kTorus];
  const CBiFace f = TestFixture::MakeFace(c);
  ASSERT_TRUE(f.is());
  const double us[3] = {0.1, 0.5, 1.2}, vs[2] = {0.3, 1.0};
  constexpr int order = 1, group = 4;
  std::vector<CBiVector> grid(3 * 2 * group);
  ASSERT_EQ(f.eval_grid(3, us, 2, vs, order, grid.data()), 0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 2; ++b) {
      const CBiVector* g = &grid[size_t((a * 2 + b) * group)];
      // On the torus: (sqrt(x^2 + y^2) - R)^2 + z^2 = r^2.
      const double ring = std::hypot(g[0].x, g[0].y) - Rt;
      EXPECT_NEAR(ring * ring + g[0].z * g[0].z, rt * rt, 1e-12);
      for (int k = 0; k < group; ++k)
        EXPECT_TRUE(NearV(g[k], Derivative(kTorus, us[a], vs[b], k / 2, k % 2), 1e-9)) << a << " " << b << " " << k;
    }
}

// k1 >= k2, positive where the face is convex: with its normal out of the material.
struct CurvatureCase {
  Surf surface;
  double u, v;
  double k1, k2;
};

TYPED_TEST(FaceDerivatives, PrincipalCurvaturesAndDirectionsMatchTheClosedForms) {
  const double torusOuter = std::cos(0.4) / (Rt + rt * std::cos(0.4));
  const double C = Sc / (Sa * Sa), x = Sa * 0.6, parabola = 2 * C / std::pow(1 + 4 * C * C * x * x, 1.5);
  const CurvatureCase cases[] = {
      {kPlane, 5 * mm, 5 * mm, 0, 0},
      {kCylinder, 0.7, 10 * mm, 1 / Rc, 0},
      {kTorus, 0.5, 0.4, 1 / rt, torusOuter},
      {kSpline, 0.6, 0.5, 0, -parabola},  // bending towards its normal (z up): concave
      {kSphere, 0.5, 0.3, 1 / Rs, 1 / Rs},
  };
  for (const CurvatureCase& cc : cases) {
    SCOPED_TRACE(kCases[cc.surface].name);
    const CBiFace f = TestFixture::MakeFace(kCases[cc.surface]);
    if (cc.surface == kSpline && !TestFixture::occt) continue;
    ASSERT_TRUE(f.is());
    double k1 = 0, k2 = 0;
    CBiVector d1, d2, n;
    ASSERT_EQ(f.eval_curvature(cc.u, cc.v, &k1, &k2, &d1, &d2, &n), 0) << BiError();
    CBiUnitVector faceNormal;
    ASSERT_TRUE(f.normal(cc.u, cc.v, &faceNormal));
    // The sheets' normals may run either way: a curvature turns with the normal.
    const CBiVector su = Derivative(cc.surface, cc.u, cc.v, 1, 0), sv = Derivative(cc.surface, cc.u, cc.v, 0, 1);
    const CBiVector up = su * sv;
    const double sense = (up % faceNormal) > 0 ? 1 : -1;
    const double w1 = sense > 0 ? cc.k1 : -cc.k2, w2 = sense > 0 ? cc.k2 : -cc.k1;
    EXPECT_NEAR(k1, w1, 1e-6 * std::max(1.0, std::fabs(w1)));
    EXPECT_NEAR(k2, w2, 1e-6 * std::max(1.0, std::fabs(w2)));
    EXPECT_TRUE(NearV(n, faceNormal, 1e-12)) << "the face's own normal";
    EXPECT_NEAR(d1.length(), 1, 1e-12);
    EXPECT_NEAR(d2.length(), 1, 1e-12);
    EXPECT_NEAR(d1 % d2, 0, 1e-9);
    EXPECT_NEAR(d1 % n, 0, 1e-9);
    EXPECT_NEAR(d2 % n, 0, 1e-9);
    if (cc.surface == kCylinder || cc.surface == kTorus) {
      // The larger curvature turns about the axis on the cylinder (along u), about the tube's
      // circle on the torus (along v).
      const CBiVector along = cc.surface == kCylinder ? su : sv;
      const CBiVector& larger = sense > 0 ? d1 : d2;
      EXPECT_NEAR(std::fabs(larger % along) / along.length(), 1, 1e-9);
    }
  }
}

TYPED_TEST(FaceDerivatives, ASpheresCurvaturesAreOneOverItsRadiusAndItsPolesAreSingular) {
  const CBiId body = BiPrimitiveSphere({1 * mm, 2 * mm, 3 * mm}, Rs);
  ASSERT_NE(body, 0u);
  const CBiFace f = CBiBody(body).first_topology().first_face();
  ASSERT_TRUE(f.is());
  double k1 = 0, k2 = 0;
  CBiVector d1, d2, n;
  ASSERT_EQ(f.eval_curvature(0.3, 0.2, &k1, &k2, &d1, &d2, &n), 0);
  EXPECT_NEAR(k1, 1 / Rs, 1e-6);
  EXPECT_NEAR(k2, 1 / Rs, 1e-6);
  CBiPoint p;
  ASSERT_TRUE(f.eval(0.3, 0.2, &p));
  const CBiVector out = p - CBiPoint(1 * mm, 2 * mm, 3 * mm);
  EXPECT_NEAR(n % out / out.length(), 1, 1e-9) << "the normal points out of the solid";
  EXPECT_NEAR(f.SurfMinRadius(), Rs, 1e-9);
  double period[2] = {-1, -1};
  int up = -1, vp = -1, us = -1, vs = -1;
  ASSERT_EQ(f.get_param_info(period, &up, &vp, &us, &vs), 0);
  EXPECT_EQ(up, 1);
  EXPECT_NEAR(period[0], 2 * kPi, 1e-12);
  EXPECT_EQ(vp, 0);
  EXPECT_EQ(period[1], 0);
  EXPECT_EQ(us, 0);
  EXPECT_EQ(vs, 3) << "collapses at both ends of v";
}

TYPED_TEST(FaceDerivatives, SmallestRadiusAndParameterInformationPerSurface) {
  struct Want {
    Surf surface;
    double minRadius;
    int uPeriodic, vPeriodic;
    int vSingular = 0;
  };
  const Want wants[] = {
      {kPlane, 0, 0, 0},
      {kCylinder, Rc, 1, 0},
      {kTorus, rt, 1, 1},
      {kSpline, 1 / (2 * Sc / (Sa * Sa)), 0, 0},  // the parabola's vertex at u = 0
      {kSphere, Rs, 1, 0, 3},  // the surface's poles, also for a patch that stops short of them
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(kCases[w.surface].name);
    const CBiFace f = TestFixture::MakeFace(kCases[w.surface]);
    if (w.surface == kSpline && !TestFixture::occt) continue;
    ASSERT_TRUE(f.is());
    EXPECT_NEAR(f.SurfMinRadius(), w.minRadius, 1e-9);
    double period[2] = {-1, -1};
    int up = -1, vp = -1, us = -1, vs = -1;
    ASSERT_EQ(f.get_param_info(period, &up, &vp, &us, &vs), 0);
    EXPECT_EQ(up, w.uPeriodic);
    EXPECT_EQ(vp, w.vPeriodic);
    EXPECT_NEAR(period[0], w.uPeriodic ? 2 * kPi : 0, 1e-12);
    EXPECT_NEAR(period[1], w.vPeriodic ? 2 * kPi : 0, 1e-12);
    EXPECT_EQ(us, 0);
    EXPECT_EQ(vs, w.vSingular);
    EXPECT_EQ(f.get_param_info(nullptr, nullptr, nullptr, nullptr, nullptr), 0) << "every output may be null";
  }
}

TYPED_TEST(FaceDerivatives, BadInputAnswersItsStatusAndWritesNothing) {
  const CBiFace f = TestFixture::MakeFace(kCases[kCylinder]);
  ASSERT_TRUE(f.is());
  const CBiEdge edge = CBiBody(SixInchBlock()).first_topology().first_edge();
  const CBiFace notAFace(edge.entity());
  const double us[1] = {0.1}, vs[1] = {0.1};
  struct Bad {
    const char* what;
    int status;
    int (*call)(const CBiFace&, CBiVector*, const double*, const double*);
  };
  const Bad bad[] = {
      {"a negative order", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double*, const double*) { return g.eval_dervs(0.1, 0.1, -1, o); }},
      {"an order above the highest", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double*, const double*) { return g.eval_dervs(0.1, 0.1, kBiMaxDerivOrder + 1, o); }},
      {"no output", kBiErrBadArgument, [](const CBiFace& g, CBiVector*, const double*, const double*) { return g.eval_dervs(0.1, 0.1, 1, nullptr); }},
      {"a parameter that is no number", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double*, const double*) { return g.eval_dervs(std::nan(""), 0.1, 1, o); }},
      {"a grid without u values", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double* u, const double* v) { return g.eval_grid(0, u, 1, v, 1, o); }},
      {"a grid with a null v array", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double* u, const double*) { return g.eval_grid(1, u, 1, nullptr, 1, o); }},
      {"a grid of a negative order", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double* u, const double* v) { return g.eval_grid(1, u, 1, v, -1, o); }},
      {"curvature without outputs", kBiErrBadArgument, [](const CBiFace& g, CBiVector* o, const double*, const double*) { double k = 0; return g.eval_curvature(0.1, 0.1, &k, &k, o, o, nullptr); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    CBiVector out[4] = {CBiVector(5, 5, 5), CBiVector(5, 5, 5), CBiVector(5, 5, 5), CBiVector(5, 5, 5)};
    BiErrorSet(0);
    EXPECT_EQ(b.call(f, out, us, vs), b.status);
    EXPECT_EQ(BiError(), b.status);
    for (const CBiVector& o : out) EXPECT_EQ(o.x, 5);
  }
  // No face: the null tag, and an edge taken for a face.
  for (const CBiFace& none : {CBiFace(), notAFace}) {
    CBiVector out[4];
    double k1 = 3, k2 = 3;
    EXPECT_EQ(none.eval_dervs(0, 0, 1, out), kBiErrNoSuchEntity);
    EXPECT_EQ(none.eval_grid(1, us, 1, vs, 1, out), kBiErrNoSuchEntity);
    EXPECT_EQ(none.eval_curvature(0, 0, &k1, &k2, out, out + 1, out + 2), kBiErrNoSuchEntity);
    EXPECT_EQ(k1, 3);
    EXPECT_EQ(none.SurfMinRadius(), 0);
    EXPECT_EQ(BiError(), kBiErrNoSuchEntity);
    int p = 4;
    EXPECT_EQ(none.get_param_info(nullptr, &p, nullptr, nullptr, nullptr), kBiErrNoSuchEntity);
    EXPECT_EQ(p, 4);
  }
}

}  // namespace

// The calls that work along a face's parameter lines, on both implementations, over one table of
// faces made alike in each: a plane, a cylinder patch, a torus patch and a B-spline patch trimmed
// by a polygon. Oracles are closed forms: the sides of the parameter box or polygon, iso-curve
// lengths (arc lengths r * angle, the length of a parabola), points on the surfaces' own circles.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "solids/bi/testkit/patch_body.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/bi/parabolic_patch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double mm = 0.001;
constexpr double Rc = 5 * mm, Rt = 20 * mm, rt = 5 * mm;

// z = c u^2 over x = a u, y = b v.
constexpr double Sa = bitest::kParabolaA, Sb = bitest::kParabolaB, Sc = bitest::kParabolaC;
bi::NeutralSurface Parabolic() { return bitest::ParabolicPatch(); }
// The length of (a u, ., c u^2) from u0 to u1.
double ParabolaLength(double u0, double u1) {
  auto F = [](double u) {
    const double q = std::sqrt(Sa * Sa + 4 * Sc * Sc * u * u);
    return u / 2 * q + Sa * Sa / (4 * Sc) * std::log(2 * Sc * u + q);
  };
  return F(u1) - F(u0);
}

struct FaceCase {
  const char* name;
  int surface;
  double u0, u1, v0, v1;
  std::vector<double> trim;  // polygon (u, v); empty: the box
  bool box;                  // is_uv_box
  bool spline;               // has a spline description
  double uLength, vLength;   // SurfUMaxLength, SurfVMaxLength
};

const std::vector<FaceCase>& Cases() {
  static const std::vector<FaceCase> cases = {
      {"plane", bi::kPatchPlane, 0, 20 * mm, 0, 10 * mm, {}, true, false, 20 * mm, 10 * mm},
      {"cylinder", bi::kPatchCylinder, 0, kPi / 2, 0, 30 * mm, {}, true, true, Rc * kPi / 2, 30 * mm},
      {"torus", bi::kPatchTorus, 0, kPi / 2, 0, kPi / 2, {}, true, true, (Rt + rt) * kPi / 2, rt * kPi / 2},
      {"trimmed spline", bi::kPatchSpline, 0, 1, 0, 1, {0.2, 0.2, 0.8, 0.2, 0.8, 0.8, 0.2, 0.5}, false, true,
       ParabolaLength(0.2, 0.8), 0.6 * Sb},
  };
  return cases;
}

bi::NeutralSurface NeutralOf(const FaceCase& c) {
  bi::NeutralSurface s;
  s.origin = {0, 0, 0};
  s.axis = {0, 0, 1};
  s.ref = {1, 0, 0};
  switch (c.surface) {
    case bi::kPatchPlane: s.kind = bi::kPlaneSurface; break;
    case bi::kPatchCylinder: s.kind = bi::kConeSurface, s.r1 = Rc; break;
    case bi::kPatchTorus: s.kind = bi::kTorusSurface, s.r1 = Rt, s.r2 = rt; break;
    default: s = Parabolic(); break;
  }
  return s;
}

std::vector<double> Polygon(const FaceCase& c) {
  return c.trim.empty() ? std::vector<double>{c.u0, c.v0, c.u1, c.v0, c.u1, c.v1, c.u0, c.v1} : c.trim;
}

// The face of a one-face body made by the implementation under test.
CBiFace MakeFace(const FaceCase& c, bool occt) {
  CBiId body{0};
  if (!occt) {
    bi::PatchSpec p;
    p.surface = c.surface;
    p.r1 = c.surface == bi::kPatchTorus ? Rt : Rc;
    p.r2 = rt;
    if (c.surface == bi::kPatchSpline) p.spline = Parabolic();
    p.u0 = c.u0, p.u1 = c.u1, p.v0 = c.v0, p.v1 = c.v1;
    p.trim = c.trim;
    body = bi::MakePatchBody(p);
  } else {
    const std::vector<double> poly = Polygon(c);
    std::vector<bi::Kernel::ParamCurve> loop;
    const size_t n = poly.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      bi::Kernel::ParamCurve pc;
      pc.degree = 1;
      pc.poles = {poly[2 * i], poly[2 * i + 1], 1, poly[2 * j], poly[2 * j + 1], 1};
      pc.knots = {0, 0, 1, 1};
      loop.push_back(pc);
    }
    body = bi::AddShapeBody(bi::CurrentKernel()->trimmedSplineSheet(NeutralOf(c), {loop}));
  }
  if (!body) return CBiFace();
  return CBiBody(body).first_topology().first_face();
}

// On the segment a-b of the parameter plane within e.
bool OnSide(double u, double v, double ua, double va, double ub, double vb, double e) {
  const double du = ub - ua, dv = vb - va, l2 = du * du + dv * dv;
  const double t = std::clamp(((u - ua) * du + (v - va) * dv) / l2, 0.0, 1.0);
  return std::hypot(u - ua - t * du, v - va - t * dv) <= e;
}

template <class Impl>
class FaceParams : public BiTest<Impl> {
 protected:
  static constexpr bool occt = std::is_same_v<Impl, OcctImpl>;
};
using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(FaceParams, Impls);

TYPED_TEST(FaceParams, TrimLoopsAreTheSidesOfTheParameterBoxOrPolygonWithWZero) {
  for (const FaceCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CBiFace f = MakeFace(c, TestFixture::occt);
    ASSERT_TRUE(f.is());
    int32_t id = -1, count = -1;
    uint8_t flag = 9;
    stSpCurvePoints* loops = nullptr;
    ASSERT_EQ(f.OutputParamTrimLoops(1e-6, 0, 0, &id, &flag, &count, &loops), 1);
    EXPECT_GT(id, 0);
    EXPECT_EQ(flag, kBiEvalFaceNormal);
    const std::vector<double> poly = Polygon(c);
    const size_t n = poly.size() / 2;
    ASSERT_EQ(size_t(count), n);
    // Every point lies on a side of the polygon; each curve runs from one corner to the next.
    std::vector<bool> corner(n, false);
    for (int k = 0; k < count; ++k) {
      ASSERT_GE(loops[k].count, 2);
      for (int i = 0; i < loops[k].count; ++i) {
        const SBiUVW& q = loops[k].points[i];
        EXPECT_EQ(q.w, 0.0);
        bool on = false;
        for (size_t s = 0; s < n && !on; ++s)
          on = OnSide(q.u, q.v, poly[2 * s], poly[2 * s + 1], poly[2 * ((s + 1) % n)], poly[2 * ((s + 1) % n) + 1], 1e-9);
        EXPECT_TRUE(on) << q.u << " " << q.v;
      }
      for (size_t s = 0; s < n; ++s)
        if (std::hypot(loops[k].points[0].u - poly[2 * s], loops[k].points[0].v - poly[2 * s + 1]) < 1e-9) corner[s] = true;
    }
    for (size_t s = 0; s < n; ++s) EXPECT_TRUE(corner[s]) << "no side starts at corner " << s;
    for (int k = 0; k < count; ++k) delete[] loops[k].points;
    delete[] loops;
    EXPECT_EQ(f.DeleteTrimData(id), 1);
    EXPECT_EQ(f.DeleteTrimData(id), 0);  // released once
  }
}

TYPED_TEST(FaceParams, UVBoxSplineDescriptionAndIsoLengthsMatchTheClosedForms) {
  for (const FaceCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const CBiFace f = MakeFace(c, TestFixture::occt);
    ASSERT_TRUE(f.is());
    double b[4] = {};
    EXPECT_EQ(f.is_uv_box(&b[0], &b[1], &b[2], &b[3]) != 0, c.box);
    const std::vector<double> poly = Polygon(c);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (size_t i = 0; i < poly.size(); i += 2)
      for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], poly[i + k]), hi[k] = std::max(hi[k], poly[i + k]);
    EXPECT_NEAR(b[0], lo[0], 1e-9);
    EXPECT_NEAR(b[1], lo[1], 1e-9);
    EXPECT_NEAR(b[2], hi[0], 1e-9);
    EXPECT_NEAR(b[3], hi[1], 1e-9);
    EXPECT_NEAR(f.SurfUMaxLength(4), c.uLength, 1e-8);
    EXPECT_NEAR(f.SurfVMaxLength(4), c.vLength, 1e-8);

    std::unique_ptr<SBiSplineFace> s = f.spline_face();
    ASSERT_EQ(s != nullptr, c.spline);
    if (!s) continue;
    EXPECT_EQ(s->header[0], 1);
    EXPECT_EQ(size_t(s->header[3]), s->uKnots.size());
    EXPECT_EQ(size_t(s->header[4]), s->vKnots.size());
    EXPECT_EQ(s->header[3], s->header[5] + s->header[1] + 1);
    EXPECT_EQ(s->header[4], s->header[6] + s->header[2] + 1);
    EXPECT_EQ(s->controls.size(), size_t(4 * s->header[5] * s->header[6]));
    // The trim loop's corners, mapped into the spline's plane, evaluate on the spline to the
    // face's corners.
    bi::NeutralSurface ns;
    ns.kind = bi::kSplineSurface;
    ns.degU = s->header[1], ns.degV = s->header[2], ns.nU = s->header[5], ns.nV = s->header[6];
    ns.rational = (s->header[7] & 1) != 0;
    ns.knotsU = s->uKnots, ns.knotsV = s->vKnots;
    ns.multsU.assign(ns.knotsU.size(), 1), ns.multsV.assign(ns.knotsV.size(), 1);
    ns.poles = s->controls;
    ASSERT_EQ(s->loops.size(), 1u);
    ASSERT_EQ(s->loops[0].size(), poly.size() / 2);
    int matched = 0;
    for (const auto& curve : s->loops[0]) {
      ASSERT_GE(curve.size(), 4u);
      const CBiPoint q = bi::SplineSurfacePoint(ns, curve[0], curve[1]);
      for (size_t k = 0; k < poly.size(); k += 2) {
        CBiPoint p;
        f.eval(poly[k], poly[k + 1], &p);
        if (Near(p, q, 1e-7)) ++matched;
      }
    }
    EXPECT_EQ(matched, int(poly.size() / 2));
  }
}

TYPED_TEST(FaceParams, IsoCurvesKeepToTheirCircleWithinTheTolerance) {
  const FaceCase& torus = Cases()[2];
  const CBiFace f = MakeFace(torus, TestFixture::occt);
  ASSERT_TRUE(f.is());
  constexpr double tol = 1e-6;
  // v = 0: the outer equator of the tube, radius R + r about the axis, at z 0.
  int32_t n = 0;
  CBiPoint* pts = nullptr;
  double* ts = nullptr;
  ASSERT_EQ(f.OutputVIsoparamCurveVectors(-1, 0.0, 0.0, kPi / 2, tol, &n, &pts, &ts), 1);
  ASSERT_GE(n, 3);
  EXPECT_DOUBLE_EQ(ts[0], 0.0);
  EXPECT_DOUBLE_EQ(ts[n - 1], kPi / 2);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), Rt + rt, 1e-9);
    EXPECT_NEAR(pts[i].z, 0, 1e-9);
    if (i > 0) {
      EXPECT_GT(ts[i], ts[i - 1]);
      const double sag = (Rt + rt) - std::hypot(0.5 * (pts[i].x + pts[i - 1].x), 0.5 * (pts[i].y + pts[i - 1].y));
      EXPECT_LE(sag, tol * 1.01);
    }
  }
  delete[] pts;
  delete[] ts;
  // u = pi/4: the tube's circle of radius r about (R cos, R sin, 0).
  ASSERT_EQ(f.OutputUIsoparamCurveVectors(-1, kPi / 4, 0.0, kPi / 2, tol, &n, &pts, &ts), 1);
  ASSERT_GE(n, 3);
  const CBiPoint c(Rt * std::cos(kPi / 4), Rt * std::sin(kPi / 4), 0);
  for (int i = 0; i < n; ++i) EXPECT_NEAR((pts[i] - c).length(), rt, 1e-9);
  delete[] pts;
  delete[] ts;
  // A range of no length has no curve.
  pts = reinterpret_cast<CBiPoint*>(1);
  ASSERT_EQ(f.OutputUIsoparamCurveVectors(-1, kPi / 4, 0.3, 0.3, tol, &n, &pts, &ts), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pts, nullptr);
  // One length within a range: a quarter of the tube's circle is r pi / 4 long.
  EXPECT_NEAR(f.SurfVMaxLength(kPi / 4, 0.0, kPi / 4), rt * kPi / 4, 1e-9);
}

TYPED_TEST(FaceParams, EvaluationWithNormalsAndParamsRoundTrip) {
  const FaceCase& cyl = Cases()[1];
  const CBiFace f = MakeFace(cyl, TestFixture::occt);
  ASSERT_TRUE(f.is());
  CBiPoint p;
  CBiUnitVector n;
  ASSERT_EQ(f.eval_with_norm(-1, kBiEvalFaceNormal, 0.3, 0.01, &p, &n), 1);
  EXPECT_TRUE(Near(p, {Rc * std::cos(0.3), Rc * std::sin(0.3), 0.01}, 1e-12));
  // The face's normal is the surface's or its opposite, by the face's orientation.
  CBiUnitVector s;
  ASSERT_EQ(f.normal(-1, kBiEvalSurfaceNormal, 0.3, 0.01, &s), 1);
  EXPECT_NEAR(std::fabs(n % CBiVector(std::cos(0.3), std::sin(0.3), 0)), 1, 1e-9);
  EXPECT_NEAR(s % CBiVector(std::cos(0.3), std::sin(0.3), 0), 1, 1e-9);
  EXPECT_NEAR(n % s, f.orientation() ? 1 : -1, 1e-9);
  double u = 0, v = 0;
  ASSERT_EQ(f.params(p, &u, &v), 1);
  EXPECT_NEAR(u, 0.3, 1e-7);
  EXPECT_NEAR(v, 0.01, 1e-7);
}

TEST(FaceParamsKit, AReversedFaceTurnsItsNormalAgainstTheSurface) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  for (bool reversed : {false, true}) {
    bi::PatchSpec p;
    p.surface = bi::kPatchSphere;
    p.r1 = 0.01;
    p.u0 = 0, p.u1 = 1, p.v0 = -0.5, p.v1 = 0.5;
    p.reversed = reversed;
    const CBiFace f = CBiBody(bi::MakePatchBody(p)).first_topology().first_face();
    ASSERT_TRUE(f.is());
    EXPECT_EQ(f.orientation(), reversed ? 0 : 1);
    CBiUnitVector face, surf;
    ASSERT_EQ(f.normal(1, kBiEvalFaceNormal, 0.5, 0, &face), 1);
    ASSERT_EQ(f.normal(1, kBiEvalSurfaceNormal, 0.5, 0, &surf), 1);
    EXPECT_NEAR(surf % CBiVector(std::cos(0.5), std::sin(0.5), 0), 1, 1e-9);  // out of the sphere
    EXPECT_NEAR(face % surf, reversed ? -1 : 1, 1e-9);
    // A sheet's one face meets no neighbour: no blend, and its edges are not smooth.
    double r = -1;
    int32_t type = -1;
    EXPECT_EQ(f.IsBlend(&r, &type), kBiNotBlend);
    EXPECT_EQ(type, kBiNotBlend);
    EXPECT_EQ(f.edge_n(0).is_smooth(kBlendSmoothAngle), 0);
    // Patch bodies are not copied: a clear refusal.
    EXPECT_EQ(BiBodyDuplicate(f.body_id()), 0u);
    EXPECT_NE(BiError(), 0);
  }
  BiDatabaseClose();
}

}  // namespace

// The geometry of neutral surfaces through the exports: the kind of each surface class and the
// cylinder-or-cone split on the half angle, the values of each kind in part units of a turned
// current CS, the B-spline arrays in their order, the copies handed out, the rigid motion and its
// refusals, and the faces of revolved OpenCASCADE bodies. Oracles: surfaces built field by field
// in metres in the base CS, the turned CS's own formula world = (10 - y, x, z) and the bodies'
// construction radii.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_extract.h"

namespace {

using namespace solidpart;

void ExpectVec(const double* got, std::vector<double> want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[size_t(k)], 1e-9) << what << " coordinate " << k;
}

class ApiSurfaces : public OcctSolidPart {
 protected:
  // A CS turned a quarter turn about Z (its X along world Y), its origin at world (10, 0, 0):
  // world = (10 - y, x, z), so current = (world y, 10 - world x, world z).
  static int16_t TurnedCS() {
    trMatrix m;
    const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }
  static std::unique_ptr<CUiPlane> Plane() {
    auto p = std::make_unique<CUiPlane>();
    p->origin = {0.002, 0.003, 0.004};
    p->direction = {0, 0, 1};
    p->x_dir = {1, 0, 0};
    return p;
  }
  static std::unique_ptr<CUiCone> Cone(double halfAngle) {
    auto c = std::make_unique<CUiCone>();
    c->origin = {0.001, 0, 0};
    c->direction = {0, 0, 1};
    c->ref_dir = {1, 0, 0};
    c->radius = 0.004;
    c->half_angle = halfAngle;
    return c;
  }
};

TEST_F(ApiSurfaces, EachClassHasItsKindAndCylindersAreConesOfNoHalfAngle) {
  if (!started_) return;
  CUiSphere sphere;
  CUiTorus torus;
  CUiBSurface spline;
  CUiSpun spun;
  CUiExtrude extruded;
  CUiOffset offset;
  auto plane = Plane();
  auto cyl = Cone(0), cone = Cone(0.3), odd = Cone(std::numeric_limits<double>::quiet_NaN());
  struct Case {
    CUiSurface* surface;
    int32_t kind;
  } cases[] = {{plane.get(), 0}, {&sphere, 1},   {cyl.get(), 2},      {cone.get(), 3},  {odd.get(), 3},
               {&torus, 4},      {&spun, 5},     {&extruded, 6},      {&offset, 7},     {&spline, 8}};
  for (const Case& c : cases) {
    int32_t kind = -9;
    ASSERT_EQ(qv_GetSurfType(c.surface, &kind), 0) << c.kind;
    EXPECT_EQ(kind, c.kind);
  }
  int32_t kind = -9;
  EXPECT_EQ(qv_GetSurfType(nullptr, &kind), -1);
  EXPECT_EQ(kind, -9);

  // A query of another kind writes nothing.
  double r = -9, h = -9, o[3] = {-9, -9, -9}, a[3] = {-9, -9, -9}, d[3] = {-9, -9, -9};
  EXPECT_EQ(qv_GetSurfCyl(cyl.get(), &r, o, a, d), 0);
  EXPECT_NEAR(r, 4, 1e-9);
  r = -9;
  EXPECT_EQ(qv_GetSurfCone(cyl.get(), &r, &h, o, a, d), -2);
  EXPECT_EQ(r, -9);
  EXPECT_EQ(qv_GetSurfCyl(cone.get(), &r, o, a, d), -2);
  EXPECT_EQ(qv_GetSurfCone(cone.get(), &r, &h, o, a, d), 0);
  EXPECT_NEAR(r, 4, 1e-9);
  EXPECT_EQ(h, 0.3) << "the half angle passes unconverted";
  r = -9;
  EXPECT_EQ(qv_GetSurfSphere(plane.get(), &r, o, a, d), -2);
  EXPECT_EQ(qv_GetSurfTorus(cone.get(), &r, &h, o, a, d), -2);
  EXPECT_EQ(qv_GetSurfPlane(&sphere, o, a, d), -2);
  EXPECT_EQ(qv_GetSurfPlane(nullptr, o, a, d), -1);
  EXPECT_EQ(r, -9);
}

TEST_F(ApiSurfaces, ValuesComeInPartUnitsOfTheTurnedCurrentCS) {
  if (!started_) return;
  const int16_t turned = TurnedCS();
  ASSERT_GT(turned, 1);
  ASSERT_TRUE(SetCurCS(turned, false));
  auto plane = Plane();
  double o[3], n[3], x[3];
  ASSERT_EQ(qv_GetSurfPlane(plane.get(), o, n, x), 0);
  // World (2, 3, 4) mm is current (3, 8, 4); the world X reads as the current -Y.
  ExpectVec(o, {3, 8, 4}, "origin");
  ExpectVec(n, {0, 0, 1}, "normal");
  ExpectVec(x, {0, -1, 0}, "x direction");

  CUiTorus torus;
  torus.origin = {0.01, 0.001, 0};
  torus.direction = {1, 0, 0};
  torus.ref_dir = {0, 1, 0};
  torus.major_radius = 0.02;
  torus.minor_radius = 0.005;
  double major = 0, minor = 0, c[3], a[3], r[3];
  ASSERT_EQ(qv_GetSurfTorus(&torus, &major, &minor, c, a, r), 0);
  EXPECT_NEAR(major, 20, 1e-9);
  EXPECT_NEAR(minor, 5, 1e-9);
  ExpectVec(c, {1, 0, 0}, "centre");
  ExpectVec(a, {0, -1, 0}, "axis");
  ExpectVec(r, {1, 0, 0}, "reference");

  // An extrusion's direction turns but is not scaled.
  CUiExtrude extruded;
  auto line = std::make_unique<CUiLine>();
  line->origin = {0, 0, 0};
  line->vector = {0.001, 0, 0};
  extruded.profile = std::move(line);
  extruded.direction = {0, 1, 0};
  void* profile = nullptr;
  double dir[3];
  ASSERT_EQ(qv_GetSurfExtruded(&extruded, &profile, dir), 0);
  ExpectVec(dir, {1, 0, 0}, "extrusion");
  ASSERT_NE(profile, nullptr);
  EXPECT_NE(profile, static_cast<void*>(extruded.profile.get())) << "a copy, the caller's to free";
  EXPECT_NEAR(static_cast<CUiLine*>(profile)->vector.x, 0.001, 1e-12) << "kept in modeller units";
  EXPECT_EQ(qv_DeleteCurve(profile), 0);
  ASSERT_TRUE(SetCurCS(1, false));
}

TEST_F(ApiSurfaces, AnInchSphereReadsInInches) {
  if (!started_) return;
  Units(true);
  CUiSphere sphere;
  sphere.origin = {0.0254, 0, 0.0508};
  sphere.direction = {0, 0, 1};
  sphere.ref_dir = {1, 0, 0};
  sphere.radius = 0.0254;
  double r = 0, c[3], a[3], d[3];
  ASSERT_EQ(qv_GetSurfSphere(&sphere, &r, c, a, d), 0);
  EXPECT_NEAR(r, 1.0, 1e-12);
  ExpectVec(c, {1, 0, 2}, "centre");

  CUiOffset offset;
  offset.base = std::make_unique<CUiSphere>(sphere);
  offset.distance = 0.00254;
  void* base = nullptr;
  double distance = 0;
  ASSERT_EQ(qv_GetSurfOffset(&offset, &base, &distance), 0);
  EXPECT_NEAR(distance, 0.1, 1e-12);
  int32_t kind = -1;
  ASSERT_EQ(qv_GetSurfType(base, &kind), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(qv_DeleteSurf(base), 0);

  CUiSpun spun;
  void* profile = reinterpret_cast<void*>(1);
  double p[3], ax[3];
  EXPECT_EQ(qv_GetSurfSpun(&spun, &profile, p, ax), -1) << "a spun surface without its profile";
  EXPECT_EQ(profile, reinterpret_cast<void*>(1));
  Units(false);
}

TEST_F(ApiSurfaces, SplineArraysComeRowByRowAlongUWithTheirWeights) {
  if (!started_) return;
  // Three control points along u, two along v, kept v fastest: vertex (i, j) at i * 2 + j.
  CUiBSurface s;
  s.degree_u = 2, s.degree_v = 1, s.count_u = 3, s.count_v = 2, s.dimension = 4;
  s.knot_count_u = 2, s.knot_count_v = 2;
  s.knot_mults_u = {3, 3}, s.knot_values_u = {0, 1};
  s.knot_mults_v = {2, 2}, s.knot_values_v = {0, 2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) s.vertices.insert(s.vertices.end(), {0.001 * i, 0.01 * j, 0.0001 * (i + j), 1.0 + i});
  int32_t du, dv, ku, kv, nu, nv;
  ASSERT_EQ(qv_GetSurfBSpline(&s, &du, &dv, &ku, &kv, &nu, &nv), 0);
  EXPECT_EQ(std::vector<int32_t>({du, dv, ku, kv, nu, nv}), std::vector<int32_t>({2, 1, 2, 2, 3, 2}));
  std::vector<int32_t> um(2), vm(2);
  std::vector<double> uk(2), vk(2), pts(size_t(4 * nu * nv), -9);
  ASSERT_EQ(qv_GetSurfBSplineData(&s, um.data(), uk.data(), vm.data(), vk.data(), pts.data()), 0);
  EXPECT_EQ(um, std::vector<int32_t>({3, 3}));
  EXPECT_EQ(vk, std::vector<double>({0, 2}));
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      const double* p = &pts[size_t(4 * (j * 3 + i))];
      ExpectVec(p, {1.0 * i, 10.0 * j, 0.1 * (i + j)}, "control point as stored");
      EXPECT_EQ(p[3], 1.0 + i) << "the weight";
    }
  // Unweighted points read weight 1.
  s.dimension = 3;
  s.vertices.clear();
  for (int k = 0; k < 6; ++k) s.vertices.insert(s.vertices.end(), {0.001 * k, 0, 0});
  ASSERT_EQ(qv_GetSurfBSplineData(&s, um.data(), uk.data(), vm.data(), vk.data(), pts.data()), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pts[size_t(4 * k + 3)], 1.0) << k;
  EXPECT_NEAR(pts[4 * 1], 2.0, 1e-9) << "the second point along u is vertex (1, 0)";
  auto plane = Plane();
  EXPECT_EQ(qv_GetSurfBSpline(plane.get(), &du, &dv, &ku, &kv, &nu, &nv), -2);
  EXPECT_EQ(qv_GetSurfBSplineData(plane.get(), um.data(), uk.data(), vm.data(), vk.data(), pts.data()), -2);
}

TEST_F(ApiSurfaces, ASurfaceMovesRigidlyAndIsNeverScaled) {
  if (!started_) return;
  auto plane = Plane();
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double twice[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  // A quarter turn about Z, then 10 mm along X.
  const double turn[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(qv_TransformSurf(plane.get(), identity), 0);
  EXPECT_EQ(qv_TransformSurf(plane.get(), twice), -2);
  EXPECT_NEAR(plane->origin.x, 0.002, 1e-15);
  EXPECT_NEAR(plane->origin.y, 0.003, 1e-15);
  EXPECT_EQ(qv_TransformSurf(nullptr, turn), -1);
  EXPECT_EQ(qv_TransformSurf(plane.get(), nullptr), -1);
  ASSERT_EQ(qv_TransformSurf(plane.get(), turn), 0);
  // (2, 3, 4) turned is (-3, 2, 4), moved by 10 along X: (7, 2, 4) mm.
  EXPECT_NEAR(plane->origin.x, 0.007, 1e-12);
  EXPECT_NEAR(plane->origin.y, 0.002, 1e-12);
  EXPECT_NEAR(plane->origin.z, 0.004, 1e-12);
  EXPECT_NEAR(plane->x_dir.y, 1, 1e-12);
  EXPECT_NEAR(plane->normal().z, 1, 1e-12);
}

TEST_F(ApiSurfaces, RevolvedBodiesGiveCylindricalAndConicalFaces) {
  if (!started_) return;
  struct Case {
    std::vector<CBiPoint> profile;
    int32_t kind, cyl, cone;
    double slope;  // radius lost per millimetre up the axis
  } cases[] = {
      {{{0, 0, 0}, {0.005, 0, 0}, {0.005, 0, 0.01}, {0, 0, 0.01}, {0, 0, 0}}, 2, 0, -2, 0},
      {{{0, 0, 0}, {0.005, 0, 0}, {0.002, 0, 0.01}, {0, 0, 0.01}, {0, 0, 0}}, 3, -2, 0, 0.3},
  };
  for (const Case& c : cases) {
    const int32_t s = Add(Revolved(c.profile), "turned");
    const CBiId body = GetSolidBiId(s);
    const CBiFace side(UBiEntity(FaceNear(body, {0, 0, 0.005})));
    std::unique_ptr<CUiSurface> surface;
    ASSERT_EQ(ExtractFaceSurf(s, side.id(), &surface, nullptr), 0);
    ASSERT_TRUE(surface);
    int32_t kind = -1;
    ASSERT_EQ(qv_GetSurfType(surface.get(), &kind), 0);
    EXPECT_EQ(kind, c.kind);
    double r = 0, h = 0, o[3], a[3], d[3];
    EXPECT_EQ(qv_GetSurfCyl(surface.get(), &r, o, a, d), c.cyl);
    EXPECT_EQ(qv_GetSurfCone(surface.get(), &r, &h, o, a, d), c.cone);
    EXPECT_NEAR(std::fabs(a[2]), 1, 1e-9) << "the axis is the Z axis";
    // The radius at the axis point: 5 mm for the cylinder; on the cone's line from radius 5 at
    // z 0 to 2 at z 10.
    const double expected = 5 - c.slope * o[2];
    EXPECT_NEAR(r, expected, 1e-6);
  }
}

}  // namespace

// Face slicers over a table of surfaces: each row puts one analytic surface (with its sense) on
// a face of a test-kit mesh body and names the slicer its shape against the tool axis must give.
// The oracle is the geometry of each row: a floor, a wall, a 45-degree slope, a cylinder along,
// across or oblique to the axis, a sphere, a torus, revolved and extruded profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/modeller/face_slicers.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using solidtest::SolidTableTest;

constexpr double kR2 = 0.70710678118654752;

bi::NeutralCurve LineCurve(CBiPoint o, CBiVector v) {
  bi::NeutralCurve c;
  c.kind = bi::kLineCurve;
  c.origin = o;
  c.vec = v;
  return c;
}

bi::NeutralCurve CircleCurve(CBiPoint centre, CBiVector normal, CBiVector x, double r) {
  bi::NeutralCurve c;
  c.kind = bi::kEllipseCurve;
  c.origin = centre;
  c.normal = normal;
  c.vec = x;
  c.major = r;
  c.ratio = 1;
  return c;
}

bi::NeutralSurface Surf(int kind, CBiPoint origin, CBiVector axis) {
  bi::NeutralSurface s;
  s.kind = kind;
  s.origin = origin;
  s.axis = axis;
  s.ref = std::fabs(axis.x) < 0.9 ? CBiUnitVector(axis * CBiVector(1, 0, 0)) : CBiUnitVector(axis * CBiVector(0, 1, 0));
  return s;
}

bi::NeutralSurface Cone(CBiVector axis, double r, double angle) {
  bi::NeutralSurface s = Surf(bi::kConeSurface, {0, 0, 0.002}, axis);
  s.r1 = r;
  s.angle = angle;
  return s;
}

// The kinds of the family, told apart by class rather than by kind number alone.
enum Expect { kPlain, kHorizontal, kVertical, kLinear, kCircular };

struct Row {
  const char* name;
  bi::NeutralSurface surface;
  int sense;
  Expect expect;
  double s = 0;                  // linear: the factor
  int side = 0;                  // circular: the flag
  double z = 0, R = 0;           // circular: centre height and radius (metres)
};

Expect ClassOf(const CSlicer* s) {
  if (dynamic_cast<const CSlicerHorizontal*>(s)) return kHorizontal;
  if (dynamic_cast<const CSlicerVertical*>(s)) return kVertical;
  if (dynamic_cast<const CSlicerLinear*>(s)) return kLinear;
  if (dynamic_cast<const CSlicerCircular*>(s)) return kCircular;
  return kPlain;
}

int KindOf(Expect e) { return e == kPlain ? 2 : e == kHorizontal || e == kVertical ? 0 : 1; }

std::vector<Row> Rows() {
  const CBiVector up(0, 0, 1), x(1, 0, 0), y(0, 1, 0);
  std::vector<Row> rows;
  rows.push_back({"floor", Surf(bi::kPlaneSurface, {0, 0, 0}, up), 1, kHorizontal});
  rows.push_back({"underside", Surf(bi::kPlaneSurface, {0, 0, 0}, up * -1.0), 1, kHorizontal});
  rows.push_back({"wall", Surf(bi::kPlaneSurface, {0, 0, 0}, x), 1, kVertical});
  rows.push_back({"slope 45", Surf(bi::kPlaneSurface, {0, 0, 0}, CBiUnitVector(1, 0, 1)), 1, kLinear, -kR2});
  rows.push_back({"slope 45 reversed", Surf(bi::kPlaneSurface, {0, 0, 0}, CBiUnitVector(1, 0, 1)), 0, kLinear, kR2});
  rows.push_back({"cylinder along", Cone(up, 0.005, 0), 1, kVertical});
  rows.push_back({"cylinder across", Cone(x, 0.005, 0), 1, kCircular, 0, 0, 0.002, 0.005});
  rows.push_back({"cylinder across reversed", Cone(x, 0.005, 0), 0, kCircular, 0, 1, 0.002, 0.005});
  rows.push_back({"cylinder oblique", Cone(CBiUnitVector(1, 0, 1), 0.005, 0), 1, kPlain});
  rows.push_back({"cone up", Cone(up, 0.005, 0.3), 1, kLinear, -std::sin(0.3)});
  rows.push_back({"cone down", Cone(up * -1.0, 0.005, 0.3), 1, kLinear, std::sin(0.3)});
  rows.push_back({"cone down reversed", Cone(up * -1.0, 0.005, 0.3), 0, kLinear, -std::sin(0.3)});
  rows.push_back({"cone across", Cone(x, 0.005, 0.3), 1, kPlain});
  // A negative half-angle: the same cone about the reversed axis.
  rows.push_back({"cone down, negative angle", Cone(up, 0.005, -0.3), 1, kLinear, std::sin(0.3)});
  rows.push_back({"cylinder across, negative zero", Cone(x, 0.005, -1e-7), 1, kCircular, 0, 0, 0.002, 0.005});
  {
    bi::NeutralSurface s = Surf(bi::kSphereSurface, {0, 0, 0.004}, up);
    s.r1 = 0.003;
    rows.push_back({"sphere", s, 1, kCircular, 0, 0, 0.004, 0.003});
  }
  {
    bi::NeutralSurface s = Surf(bi::kTorusSurface, {0, 0, 0.001}, up);
    s.r1 = 0.01;
    s.r2 = 0.002;
    rows.push_back({"torus along", s, 0, kCircular, 0, 1, 0.001, 0.002});
    s.axis = x;
    rows.push_back({"torus across", s, 1, kPlain});
  }
  {
    bi::NeutralSurface s;
    s.kind = bi::kSplineSurface;
    rows.push_back({"b-spline", s, 1, kPlain});
  }
  {
    // Revolved about the tool axis: a line parallel to it (a cylinder), one square to it (an
    // annulus), one at 45 degrees in a plane through the axis (a cone).
    bi::NeutralSurface s = Surf(bi::kSpunSurface, {0, 0, 0}, up);
    s.profile = {LineCurve({0.004, 0, 0}, up)};
    rows.push_back({"spun line along", s, 1, kVertical});
    s.profile = {LineCurve({0.004, 0, 0}, x)};
    rows.push_back({"spun line across", s, 1, kHorizontal});
    s.profile = {LineCurve({0.004, 0, 0}, CBiUnitVector(1, 0, 1))};
    // W = y, L x W along (-1, 0, 1) / sqrt 2, D . that = -0.7071; not reversed: negated.
    rows.push_back({"spun line 45", s, 1, kLinear, kR2});
    s.profile = {LineCurve({0.004, 0, 0}, CBiUnitVector(1, 1, 1))};
    rows.push_back({"spun line skew", s, 1, kPlain});
    // Revolved about an axis across the tool axis: a line parallel to the axis is a cylinder.
    bi::NeutralSurface t = Surf(bi::kSpunSurface, {0, 0, 0.001}, x);
    t.profile = {LineCurve({0, 0.003, 0.001}, x)};
    rows.push_back({"spun line about x", t, 1, kCircular, 0, 1, 0.001, 0.003});
    t.profile = {LineCurve({0, 0.003, 0.001}, x * -1.0)};
    rows.push_back({"spun line about x backwards", t, 1, kCircular, 0, 0, 0.001, 0.003});
    // A circle in a plane through the tool axis revolved about it: a torus-like round.
    s.profile = {CircleCurve({0.006, 0, 0.0005}, y, x, 0.002)};
    // W = x, M = z x x = y, M . N = 1 > 0: the flag only for a reversed face.
    rows.push_back({"spun circle", s, 1, kCircular, 0, 0, 0, 0.002});
    rows.push_back({"spun circle reversed", s, 0, kCircular, 0, 1, 0, 0.002});
    s.profile = {CircleCurve({0.006, 0, 0.0005}, up, x, 0.002)};
    rows.push_back({"spun circle flat", s, 1, kPlain});
  }
  {
    // Extrusions: a line profile makes a plane; a circle square to the direction a cylinder.
    bi::NeutralSurface s = Surf(bi::kExtrudedSurface, {0, 0, 0}, up);
    s.profile = {LineCurve({0, 0, 0}, x)};  // n = x x z = -y: a wall
    rows.push_back({"extruded wall", s, 1, kVertical});
    s.axis = y;
    s.profile = {LineCurve({0, 0, 0}, x)};  // n = x x y = z: a floor
    rows.push_back({"extruded floor", s, 1, kHorizontal});
    s.profile = {LineCurve({0, 0, 0}, CBiUnitVector(1, 0, 1))};  // n = (-1, 0, 1) / sqrt 2
    rows.push_back({"extruded slope", s, 1, kLinear, kR2});
    s.profile = {LineCurve({0, 0, 0}, y)};  // along the direction: no plane
    rows.push_back({"extruded degenerate", s, 1, kPlain});
    bi::NeutralSurface c = Surf(bi::kExtrudedSurface, {0, 0, 0}, up);
    c.profile = {CircleCurve({0, 0, 0}, up, x, 0.004)};
    rows.push_back({"extruded cylinder along", c, 1, kVertical});
    c.axis = x;
    c.profile = {CircleCurve({0, 0, 0.003}, x, y, 0.004)};
    // V . N = 1, negated for a face that is not reversed: below 0, no flag.
    rows.push_back({"extruded cylinder across", c, 1, kCircular, 0, 0, 0.003, 0.004});
    rows.push_back({"extruded cylinder across reversed", c, 0, kCircular, 0, 1, 0.003, 0.004});
    c.profile = {CircleCurve({0, 0, 0.003}, up, y, 0.004)};
    rows.push_back({"extruded circle not square", c, 1, kPlain});
  }
  return rows;
}

// A body whose first face carries the row's surface and sense.
CBiFace FaceWith(const bi::NeutralSurface& surface, int sense) {
  bi::MeshBodySpec mesh = bi::MeshBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  mesh.faces[0].surface = surface;
  mesh.faces[0].sense = sense;
  std::string why;
  const CBiId id = bi::MakeMeshBody(mesh, &why);
  EXPECT_NE(uint64_t(id), 0u) << why;
  return CBiBody(id).face_n(0);
}

TEST_F(SolidTableTest, FacesGiveTheSlicersOfTheirShapeAgainstTheToolAxis) {
  const int16_t cs = 1;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    const CBiFace face = FaceWith(row.surface, row.sense);
    ASSERT_TRUE(face.is());
    std::unique_ptr<CSlicer> slicer;
    MakeFaceSlicer(&slicer, face, cs, cs, 0.003, 0.001);
    ASSERT_TRUE(slicer);
    EXPECT_EQ(ClassOf(slicer.get()), row.expect);
    EXPECT_EQ(SlicerKindOf(slicer), KindOf(row.expect));
    EXPECT_EQ(slicer->face().entity(), face.entity());
    double f[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(slicer->GetFactors(&f[0], &f[1], &f[2], &f[3], &f[4]), 0);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(f[i], 0);
    if (row.expect == kLinear) {
      const auto* l = static_cast<const CSlicerLinear*>(slicer.get());
      EXPECT_NEAR(l->s(), row.s, 1e-9);
      EXPECT_NEAR(l->c(), std::sqrt(1 - row.s * row.s), 1e-9);
      EXPECT_NEAR(f[0], row.s, 1e-9);
      EXPECT_NEAR(slicer->MapHeight(0.01), 0.01 + (1 - row.s) * 0.001, 1e-12);
    } else if (row.expect == kCircular) {
      const auto* c = static_cast<const CSlicerCircular*>(slicer.get());
      EXPECT_EQ(c->side(), row.side);
      EXPECT_NEAR(c->centreHeight(), row.z, 1e-12);
      EXPECT_NEAR(c->radius(), row.R, 1e-12);
      EXPECT_EQ(f[0], 0);
    } else if (row.expect == kHorizontal) {
      EXPECT_EQ(f[0], 1.0);
      EXPECT_EQ(slicer->MapHeight(0.01), 0.01);
    } else if (row.expect == kVertical) {
      EXPECT_EQ(f[0], 0);
      EXPECT_NEAR(slicer->MapHeight(0.01), 0.011, 1e-15);
    } else {
      EXPECT_EQ(f[0], 0);
      EXPECT_EQ(slicer->MapHeight(0.01), 0.01);
    }
    DeleteSlicer(&slicer);
    EXPECT_FALSE(slicer);
    EXPECT_EQ(SlicerKindOf(slicer), -1);
  }
}

// The tool CS turned a quarter about X: what was a floor is now a wall, a wall along X stays a
// wall, and the centre height of a sphere is read in the tool CS (its y in the solid's).
TEST_F(SolidTableTest, TheToolAxisAndHeightsAreThoseOfTheToolCS) {
  trMatrix m;
  // Columns: x -> x, y -> z, z -> -y (the tool's -Z looks along part +Y).
  m.m[0][0] = 1, m.m[1][0] = 0, m.m[2][0] = 0;
  m.m[0][1] = 0, m.m[1][1] = 0, m.m[2][1] = 1;
  m.m[0][2] = 0, m.m[1][2] = -1, m.m[2][2] = 0;
  ClassifyMatrix(m);
  const int16_t tool = NewCSFromMatrix(m, 1, "side");
  ASSERT_GT(tool, 1);
  std::unique_ptr<CSlicer> s;
  MakeFaceSlicer(&s, FaceWith(Surf(bi::kPlaneSurface, {0, 0, 0}, {0, 0, 1}), 1), 1, tool, 0.0, 0.0);
  EXPECT_EQ(ClassOf(s.get()), kVertical);
  MakeFaceSlicer(&s, FaceWith(Surf(bi::kPlaneSurface, {0, 0, 0}, {0, 1, 0}), 1), 1, tool, 0.0, 0.0);
  EXPECT_EQ(ClassOf(s.get()), kHorizontal);
  bi::NeutralSurface sphere = Surf(bi::kSphereSurface, {0.001, 0.004, 0.002}, {0, 0, 1});
  sphere.r1 = 0.003;
  MakeFaceSlicer(&s, FaceWith(sphere, 1), 1, tool, 0.0, 0.0);
  ASSERT_EQ(ClassOf(s.get()), kCircular);
  // The tool's z is minus the part's y.
  EXPECT_NEAR(static_cast<const CSlicerCircular*>(s.get())->centreHeight(), -0.004, 1e-12);
}

// A face with no neutral form (a mesh face without a surface) gives a plain slicer.
TEST_F(SolidTableTest, AFaceWithoutASurfaceGivesAPlainSlicer) {
  bi::MeshBodySpec mesh = bi::MeshBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  mesh.faces[0].surface = bi::NeutralSurface{};  // no surface
  const CBiFace face = CBiBody(bi::MakeMeshBody(mesh)).face_n(0);
  std::unique_ptr<CSlicer> s;
  MakeFaceSlicer(&s, face, 1, 1, 0.0, 0.0);
  ASSERT_TRUE(s);
  EXPECT_EQ(ClassOf(s.get()), kPlain);
  EXPECT_EQ(SlicerKindOf(s), 2);
  MakeFaceSlicer(&s, CBiFace(), 1, 1, 0.0, 0.0);
  EXPECT_EQ(ClassOf(s.get()), kPlain);
}

// The circular height map: x = z - r maps to z on either side; away from it the map scales the
// distance by R / (R + r) with the flag and R / (R - r) without (hand-worked values).
TEST(FaceSlicers, CircularHeightMap) {
  const double r = 0.001, z = 0.02, R = 0.005;
  for (int side : {0, 1}) {
    CSlicerCircular c(CBiFace(), 1, 1, 0.003, r, side, z, R);
    EXPECT_NEAR(c.MapHeight(z - r), z, 1e-15) << side;
  }
  CSlicerCircular with(CBiFace(), 1, 1, 0.003, r, 1, z, R), without(CBiFace(), 1, 1, 0.003, r, 0, z, R);
  // x - z + r = 0.006: 0.006 x 5 / 6 = 0.005 and 0.006 x 5 / 4 = 0.0075.
  EXPECT_NEAR(with.MapHeight(z + 0.005), z + 0.005, 1e-15);
  EXPECT_NEAR(without.MapHeight(z + 0.005), z + 0.0075, 1e-15);
}

// The radii come from the tool by number, converted to metres.
TEST_F(SolidTableTest, TheToolsRadiiAreReadByNumberInMetres) {
  OpServiceHooks hooks;
  hooks.getMTlRad = [](int32_t tool) { return tool == 7 ? 0.25 : 0.0; };
  hooks.getMTlCornerRad = [](int32_t tool) { return tool == 7 ? 0.125 : 0.0; };
  SetOpServiceHooks(hooks);
  std::unique_ptr<CSlicer> s;
  MakeFaceSlicer(&s, FaceWith(Surf(bi::kPlaneSurface, {0, 0, 0}, {1, 0, 0}), 1), 1, 1, int32_t(7));
  SetOpServiceHooks(OpServiceHooks{});
  ASSERT_EQ(ClassOf(s.get()), kVertical);
  EXPECT_NEAR(s->toolRadius(), 0.25 * ModellerToFactor(), 1e-15);
  EXPECT_NEAR(s->cornerRadius(), 0.125 * ModellerToFactor(), 1e-15);
  EXPECT_NEAR(s->MapHeight(0), 0.125 * ModellerToFactor(), 1e-15);
}

}  // namespace

// Face slicers of faces the real modeller makes: a block, cylinders along and across the tool
// axis and a cone of revolution. The oracle is how each body was built: which faces are the
// floors, walls and the round or slanted sides is known from its construction, each face told
// by its box.
#include <cmath>
#include <memory>

#include "solids/modeller/face_slicers.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class OcctFaceSlicers : public BiTest<OcctImpl> {
 protected:
  // Kinds of the faces of a body, told apart by class: counts of each.
  struct Counts {
    int plain = 0, horizontal = 0, vertical = 0, linear = 0, circular = 0;
    double s = 0;  // the last linear factor
    double R = 0, z = 0;
  };
  static Counts Of(CBiId body) {
    Counts c;
    const CBiBody b(body);
    for (int i = 0; i < b.n_faces(); ++i) {
      std::unique_ptr<CSlicer> s;
      MakeFaceSlicer(&s, b.face_n(i), 1, 1, 0.0, 0.0);
      if (dynamic_cast<CSlicerHorizontal*>(s.get())) ++c.horizontal;
      else if (dynamic_cast<CSlicerVertical*>(s.get())) ++c.vertical;
      else if (auto* l = dynamic_cast<CSlicerLinear*>(s.get())) ++c.linear, c.s = l->s();
      else if (auto* r = dynamic_cast<CSlicerCircular*>(s.get())) ++c.circular, c.R = r->radius(), c.z = r->centreHeight();
      else ++c.plain;
    }
    return c;
  }
  static void Circle(const CBiPoint& centre, const CBiUnitVector& n, const CBiVector& x, double r) {
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse(centre, n, x * r, 1, 0, 2 * M_PI), 0);  // the major axis at length r
    ASSERT_EQ(BiShapeEnd(), 0);
  }
};

TEST_F(OcctFaceSlicers, BlockFacesAreFloorsAndWalls) {
  const Counts c = Of(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}));
  EXPECT_EQ(c.horizontal, 2);
  EXPECT_EQ(c.vertical, 4);
  EXPECT_EQ(c.plain + c.linear + c.circular, 0);
}

TEST_F(OcctFaceSlicers, CylindersAlongAndAcrossTheToolAxis) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({0, 0, 0}, CBiUnitVector(0, 0, 1), {1, 0, 0}, 0.005);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId along = BiShapeExtrude(1, CBiVector(0, 0, 0.02), 0, 1);
  ASSERT_NE(uint64_t(along), 0u);
  Counts c = Of(along);
  EXPECT_EQ(c.horizontal, 2);
  EXPECT_EQ(c.vertical, 1);
  EXPECT_EQ(c.plain + c.linear + c.circular, 0);

  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({0, 0, 0.004}, CBiUnitVector(1, 0, 0), {0, 1, 0}, 0.003);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId across = BiShapeExtrude(1, CBiVector(0.02, 0, 0), 0, 1);
  ASSERT_NE(uint64_t(across), 0u);
  c = Of(across);
  EXPECT_EQ(c.vertical, 2);  // the round ends stand square to X
  ASSERT_EQ(c.circular, 1);
  EXPECT_NEAR(c.R, 0.003, 1e-9);
  EXPECT_NEAR(c.z, 0.004, 1e-9);

  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({0, 0, 0}, CBiUnitVector(1, 0, 1), {0, 1, 0}, 0.003);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId oblique = BiShapeExtrude(1, CBiVector(0.01, 0, 0.01), 0, 1);
  ASSERT_NE(uint64_t(oblique), 0u);
  c = Of(oblique);
  EXPECT_EQ(c.plain, 1);   // the side
  EXPECT_EQ(c.linear, 2);  // the ends slope at 45 degrees
  EXPECT_NEAR(std::fabs(c.s), std::sqrt(0.5), 1e-9);
}

// A right triangle in the X-Z plane revolved about Z: a cone of half-angle atan(r / h) standing
// on its base.
TEST_F(OcctFaceSlicers, AConeOfRevolutionIsLinearWithTheSineOfItsHalfAngle) {
  const double r = 0.01, h = 0.02;
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeLine({0, 0, 0}, {r, 0, 0}), 0);
  ASSERT_EQ(BiShapeEdgeLine({r, 0, 0}, {0, 0, h}), 0);
  ASSERT_EQ(BiShapeEdgeLine({0, 0, h}, {0, 0, 0}), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId cone = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * M_PI);
  ASSERT_NE(uint64_t(cone), 0u);
  const Counts c = Of(cone);
  EXPECT_EQ(c.horizontal, 1);
  ASSERT_EQ(c.linear, 1);
  EXPECT_NEAR(std::fabs(c.s), std::sin(std::atan(r / h)), 1e-9);
}

}  // namespace

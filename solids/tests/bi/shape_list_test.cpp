// Shape lists swept into bodies by the real modeller. Outside oracles: OpenCASCADE's own
// BRepCheck_Analyzer (CBiBody::check) and closed-form volumes (prism = area x height, the
// solid of revolution by Pappus).
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

void Polygon(std::initializer_list<CBiPoint> pts) {
  ASSERT_EQ(BiShapeBegin(), 0);
  const std::vector<CBiPoint> p(pts);
  for (size_t i = 0; i < p.size(); ++i) ASSERT_EQ(BiShapeEdgeLine(p[i], p[(i + 1) % p.size()]), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}
void Circle(const CBiPoint& c, double r) {
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse(c, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}
double Volume(CBiId b) {
  double area = 0, volume = 0;
  EXPECT_EQ(CBiBody(b).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  return volume;
}

class OcctShapeLists : public BiTest<OcctImpl> {};

TEST_F(OcctShapeLists, AUnitSquareAboveThePlaneExtrudesIntoABlockOfVolumeTwo) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 2), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 2.0, 1e-9);
  const CBiBBox box = CBiBody(b).precise_bbox();
  EXPECT_NEAR(box.minpnt.z, 1, 1e-7);
  EXPECT_NEAR(box.maxpnt.z, 3, 1e-7);
}

TEST_F(OcctShapeLists, ACircleInsideASquareBecomesAHole) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  Circle({2, 2, 0}, 1);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(2, CBiVector(0, 0, 0.5), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), (16 - M_PI) * 0.5, 1e-6);
}

TEST_F(OcctShapeLists, AClockwiseSquareExtrudesAsWell) {
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 6.0, 1e-9);
}

TEST_F(OcctShapeLists, AHalfDiscAboutItsStraightEdgeRevolvesIntoASphere) {
  const double r = 0.5;
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  // The half disc above the x axis: its diameter on the axis, its arc from (r, 0) to (-r, 0).
  ASSERT_EQ(BiShapeEdgeLine({-r, 0, 0}, {r, 0, 0}), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), 2 * M_PI);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 4.0 / 3.0 * M_PI * r * r * r, 1e-6);
}

TEST_F(OcctShapeLists, ASquareRevolvedAQuarterTurnFollowsPappus) {
  // A unit square from x 2 to 3 turned 90 degrees about the y axis: area 1, centroid at
  // radius 2.5, so the volume is 2.5 x pi / 2.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 1, 0), M_PI / 2);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 2.5 * M_PI / 2, 1e-6);
}

TEST_F(OcctShapeLists, CallsOutOfOrderAndBadArgumentsAreRefused) {
  // Failures are told through BiError, as for every call of the interface.
  BiShapeBegin();  // no list open
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeListBegin();
  BiShapeEdgeLine({0, 0, 0}, {1, 0, 0});  // no shape open
  EXPECT_EQ(BiError(), EBi_Error_);
  BiShapeBegin();
  BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(1, 0, 0), 1.5, 0, 1);
  EXPECT_EQ(BiError(), kBiErrBadArgument);  // a ratio above 1
  BiShapeEnd();
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);  // the list is empty
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 0), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), 0), 0u);
  EXPECT_NE(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);  // the list is still there
}

class KitShapeLists : public BiTest<TestKitImpl> {};

TEST_F(KitShapeLists, TheTestKitExtrudesAParallelogramAndNothingElse) {
  // A clockwise parallelogram of area 2 x 1 swept by 3: volume 6 by area times height.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 1}, {0.5, 1, 1}, {2.5, 1, 1}, {2, 0, 1}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId b = BiShapeExtrude(1, CBiVector(0, 0, 3), 0, 1);
  ASSERT_NE(b, 0u) << BiError();
  EXPECT_EQ(CBiBody(b).check(), 0);
  EXPECT_NEAR(Volume(b), 6.0, 1e-12);
  const CBiBBox box = CBiBody(b).precise_bbox();
  EXPECT_NEAR(box.minpnt.z, 1, 1e-12);
  EXPECT_NEAR(box.maxpnt.z, 4, 1e-12);
  EXPECT_NEAR(box.maxpnt.x, 2.5, 1e-12);
  // A triangle, a circle and a draft are beyond the kit.
  ASSERT_EQ(BiShapeListBegin(), 0);
  Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  ASSERT_EQ(BiShapeListBegin(), 0);
  Circle({0, 0, 0}, 1);
  ASSERT_EQ(BiShapeListEnd(), 0);
  EXPECT_EQ(BiShapeExtrude(1, CBiVector(0, 0, 1), 0, 1), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_EQ(BiShapeRevolve({0, 0, 0}, CBiUnitVector(1, 0, 0), M_PI), 0u);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
}

}  // namespace

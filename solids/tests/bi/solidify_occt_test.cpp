// Sheets made solids by a sweep and by two offsets, and bodies turned inside out, measured
// against their closed-form volumes and areas and OpenCASCADE's own check.
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

// Builds one-inch square sheets, a folded two-face sheet and blocks, then sweeps, offsets or
// inverts them and compares volume, area, bounding box and normals with values worked out by hand.
// Lengths go to the calls scaled by the inch constant, so expected volumes read as plain numbers
// of cubic inches. The OpenCASCADE tests measure results through the two mass-property helpers.
// The last test runs the same three calls on the test kit, where they must fail and leave the body
// count alone.
constexpr double kInch = 0.0254;
constexpr double kCubicInch = kInch * kInch * kInch;

class OcctSolidify : public BiTest<OcctImpl> {};

// The 1 x 1 inch square sheet in the plane z = 0, its normal along +z.
CBiId InchSheet() {
  // The vector is half an inch long for a side of one inch; the expected volumes and the area
  // check in the inversion test depend on this.
  return BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(kInch / 2, 0, 0), 1);
}

double Volume(CBiId body) {
  double v = 0;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a double. A failed call is recorded and the test goes on.
  EXPECT_EQ(CBiBody(body).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  return v;
}

double Area(CBiId body) {
  double a = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-8, &a, nullptr, nullptr, nullptr), 0);
  return a;
}

TEST_F(OcctSolidify, ASquareSheetSweptHalfAnInchIsHalfACubicInch) {
  const CBiId sheet = InchSheet();
  ASSERT_NE(sheet, 0u) << BiError();
  ASSERT_EQ(CBiBody(sheet).type(), 5);
  struct Case {
    const char* what;
    CBiVector v;
    double zLow, zHigh;
  };
  // Only the z component counts towards the volume: the slanted sweep moves 0.3 inch sideways but
  // still rises 0.5 inch over one square inch, giving 0.5 cubic inch.
  for (const Case& c : {Case{"along the normal", {0, 0, 0.5 * kInch}, 0, 0.5 * kInch},
                        Case{"against it", {0, 0, -0.5 * kInch}, -0.5 * kInch, 0},
                        Case{"slanted: the same height gives the same volume", {0.3 * kInch, 0, 0.5 * kInch}, 0,
                             0.5 * kInch}}) {
    SCOPED_TRACE(c.what);
    const CBiId solid = BiSolidifyExtrude(sheet, c.v);
    ASSERT_NE(solid, 0u) << BiError();
    EXPECT_EQ(CBiBody(solid).check(), 0);
    EXPECT_GE(CBiBody(solid).type(), 9);
    EXPECT_NEAR(Volume(solid), 0.5 * kCubicInch, 1e-9 * kCubicInch);
    const CBiBBox box = CBiBody(solid).precise_bbox();
    EXPECT_NEAR(box.minpnt.z, c.zLow, 1e-9);
    EXPECT_NEAR(box.maxpnt.z, c.zHigh, 1e-9);
  }
  EXPECT_EQ(CBiBody(sheet).type(), 5) << "the sheet stays";
}

TEST_F(OcctSolidify, AFoldedSheetSweptAcrossBothFacesIsTheirTwoPrisms) {
  // The floor and the front wall of a 1-inch cube as one sheet, swept by (0, a, a): each face
  // sweeps a prism of its area times the sweep's component along its normal, a, and the two
  // prisms meet only in a plane, so the solid holds 2 a.
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {kInch, kInch, kInch});
  ASSERT_NE(block, 0u);
  for (CBiFace f = CBiBody(block).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    // The floor reaches no higher than z = 0 and the front wall no further than y = 0, while the
    // other four faces reach one inch in both y and z and stay unselected.
    if (b.maxpnt.z < 1e-9 || b.maxpnt.y < 1e-9) f.select(0);
  }
  const CBiIds faces = BiBodyFacesToSheets(block, 1);
  ASSERT_EQ(faces.size(), 2u) << BiError();
  CBiIds knit;
  ASSERT_EQ(BiSheetKnit(1, faces, &knit, 0, 0, 1e-6), 1) << BiError();
  ASSERT_EQ(CBiBody(knit[0]).type(), 5);
  const double a = 0.5 * kInch;
  const CBiId swept = BiSolidifyExtrude(knit[0], CBiVector(0, a, a));
  ASSERT_NE(swept, 0u) << BiError();
  EXPECT_EQ(CBiBody(swept).check(), 0);
  // With a at half an inch this is one cubic inch. The floor's prism keeps y >= z and the wall's z
  // >= y, so they share only the plane y = z and no volume is counted twice.
  EXPECT_NEAR(Volume(swept), 2 * a * kInch * kInch, 1e-8 * kCubicInch);
}

TEST_F(OcctSolidify, ASheetOffsetToBothSidesIsTheSlabBetweenTheTwoOffsets) {
  const CBiId sheet = InchSheet();
  ASSERT_NE(sheet, 0u) << BiError();
  struct Case {
    double d1, d2;
  };
  // The pairs cover offsets on opposite sides in both orders, both on the same side, and one face
  // left in the sheet's own plane.
  for (const Case& c : {Case{0.1, -0.2}, Case{-0.2, 0.1}, Case{0.1, 0.3}, Case{0, -0.25}}) {
    SCOPED_TRACE(testing::Message() << c.d1 << ", " << c.d2);
    const CBiId slab = BiSolidifyOffset(sheet, c.d1 * kInch, c.d2 * kInch);
    ASSERT_NE(slab, 0u) << BiError();
    EXPECT_EQ(CBiBody(slab).check(), 0);
    // Over one square inch the thickness in inches is the volume in cubic inches: 0.1 and -0.2
    // give 0.3, while 0.1 and 0.3 give 0.2.
    EXPECT_NEAR(Volume(slab), std::fabs(c.d1 - c.d2) * kCubicInch, 1e-9 * kCubicInch);
    const CBiBBox box = CBiBody(slab).precise_bbox();
    EXPECT_NEAR(box.minpnt.z, std::min(c.d1, c.d2) * kInch, 1e-9);
    EXPECT_NEAR(box.maxpnt.z, std::max(c.d1, c.d2) * kInch, 1e-9);
  }
}

TEST_F(OcctSolidify, SolidsNoLengthAndEqualOffsetsAreRefusedWithoutABody) {
  const CBiId sheet = InchSheet();
  const CBiId block = SixInchBlock();
  // Counted after both inputs exist, so a body left behind by any refused call below would show in
  // the final comparison.
  const int before = BiDatabaseCount();
  EXPECT_EQ(BiSolidifyExtrude(block, CBiVector(0, 0, 1)), 0u);
  EXPECT_EQ(BiError(), kBiErrWrongKind);
  EXPECT_EQ(BiSolidifyOffset(block, 0.1, -0.1), 0u);
  EXPECT_EQ(BiError(), kBiErrWrongKind);
  EXPECT_EQ(BiSolidifyExtrude(sheet, CBiVector(0, 0, 0)), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSolidifyExtrude(sheet, CBiVector(kInch, 0, 0)), 0u) << "a sweep in the sheet's plane";
  EXPECT_NE(BiError(), 0);
  EXPECT_EQ(BiSolidifyOffset(sheet, 0.01, 0.01), 0u);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  EXPECT_EQ(BiSolidifyExtrude(CBiId{987654}, CBiVector(0, 0, 1)), 0u);
  EXPECT_EQ(BiError(), kBiErrNoSuchBody);
  EXPECT_EQ(BiDatabaseCount(), before);
}

TEST_F(OcctSolidify, AnInvertedSheetKeepsItsAreaAndIdsAndItsNormalTurnsRound) {
  const CBiId sheet = InchSheet();
  ASSERT_NE(sheet, 0u);
  const CBiFace face = CBiBody(sheet).first_topology().first_face();
  ASSERT_TRUE(face.is());
  const CBiId faceId = face.id();
  double u0, u1, v0, v1;
  ASSERT_EQ(face.param_bounds(&u0, &u1, &v0, &v1), 1);
  // A plane has the same normal everywhere, so the u, v found before the flip can be used again
  // after it.
  const double u = (u0 + u1) / 2, v = (v0 + v1) / 2;
  CBiUnitVector before, after;
  ASSERT_EQ(face.normal(u, v, &before), 1);
  ASSERT_EQ(CBiBody(sheet).facet(), 0) << "a tessellation made before the flip is dropped";
  const double area = Area(sheet);

  ASSERT_EQ(BiBodyInvert(sheet), 0) << BiError();
  // The face is fetched again from the body, so the id comparison tests what the inverted body now
  // holds.
  const CBiFace flipped = CBiBody(sheet).first_topology().first_face();
  ASSERT_TRUE(flipped.is());
  EXPECT_EQ(flipped.id(), faceId) << "the face keeps its id";
  ASSERT_EQ(flipped.normal(u, v, &after), 1);
  EXPECT_NEAR(after.x, -before.x, 1e-12);
  EXPECT_NEAR(after.y, -before.y, 1e-12);
  EXPECT_NEAR(after.z, -before.z, 1e-12);
  EXPECT_NEAR(std::fabs(before.z), 1, 1e-12);
  EXPECT_NEAR(Area(sheet), area, 1e-12);
  EXPECT_NEAR(area, kInch * kInch, 1e-12);
  // The offset follows the turned normal: the slab above now lies below.
  const CBiId slab = BiSolidifyOffset(sheet, 0.1 * kInch, 0.3 * kInch);
  ASSERT_NE(slab, 0u) << BiError();
  // With the normal turned to -z the slab spans -0.3 to -0.1 inch, so its top is at -0.1; an
  // unturned normal would put the top at 0.3.
  EXPECT_NEAR(CBiBody(slab).precise_bbox().maxpnt.z, -0.1 * kInch, 1e-9);
  EXPECT_EQ(BiBodyInvert(CBiId{987654}), kBiErrNoSuchBody);
}

// The test kit builds none of the three.
class KitSolidify : public BiTest<TestKitImpl> {};

TEST_F(KitSolidify, NoneOfTheThreeMakesOrChangesABody) {
  const CBiId block = SixInchBlock();
  // Inversion returns its error code directly, whereas the two solidify calls return id 0 and
  // leave the code in BiError.
  EXPECT_EQ(BiBodyInvert(block), kBiErrNotAvailable);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_EQ(BiSolidifyExtrude(block, CBiVector(0, 0, 1)), 0u);
  EXPECT_NE(BiError(), 0);
  EXPECT_EQ(BiSolidifyOffset(block, 0.1, -0.1), 0u);
  EXPECT_NE(BiError(), 0);
  EXPECT_EQ(BiDatabaseCount(), 1);
}

}  // namespace

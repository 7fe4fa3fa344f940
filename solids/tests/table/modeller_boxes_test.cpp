// The part's modeller scale, the matrices from a solid's modeller coordinates into coordinate
// systems, and the boxes of solids in other coordinate systems. Oracle: the corners of the
// block and the sphere's centre and radius transformed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/extents/geo_extents.h"
#include "solids/table/modeller_boxes.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

void ExpectBox(const CBox3d& b, const TPt3d& mn, const TPt3d& mx, double tol) {
  EXPECT_NEAR(b.min.x, mn.x, tol);
  EXPECT_NEAR(b.min.y, mn.y, tol);
  EXPECT_NEAR(b.min.z, mn.z, tol);
  EXPECT_NEAR(b.max.x, mx.x, tol);
  EXPECT_NEAR(b.max.y, mx.y, tol);
  EXPECT_NEAR(b.max.z, mx.z, tol);
}

// A CS turned by deg about part Z and moved by t.
int16_t TurnedCS(double deg, const TPt3d& t) {
  trMatrix m;
  const double a = deg * PI / 180;
  RotationMatrix(m, std::sin(a), std::cos(a));
  TranslateMatrix(m, t);
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "turned");
}

// Part point of p given in the turned CS (the hand-made oracle).
TPt3d Turned(double deg, const TPt3d& t, const TPt3d& p) {
  const double a = deg * PI / 180;
  return {std::cos(a) * p.x - std::sin(a) * p.y + t.x, std::sin(a) * p.x + std::cos(a) * p.y + t.y,
          p.z + t.z};
}

TEST_F(SolidTableTest, TheNewPartsScaleFollowsItsUnits) {
  EXPECT_DOUBLE_EQ(ModellerToFactor(), PartUnitsInches() ? 0.0254 : 0.001);
  EXPECT_FALSE(ModellerUnscaled());
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_DOUBLE_EQ(ModellerToFactor(), 1);  // reset at close
  EXPECT_DOUBLE_EQ(ModellerFromFactor(), 1);
}

TEST_F(SolidTableTest, InAnInchPartTheModellerInchIsOnePartUnit) {
  SetPartUnits(true);
  EXPECT_DOUBLE_EQ(SetModellerScale(true), 0.0254);
  trMatrix m;
  ModellerToCSMatrix(1, 1, m);
  TPt3d p{0.0254, 0, 0};
  TransformPos(p, m);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  // And back: part units of CS 1 to the modeller coordinates of a body in CS 1.
  CSToModellerMatrix(1, 1, m);
  TransformPos(p, m);
  EXPECT_NEAR(p.x, 0.0254, 1e-14);
  // A part transform made into a modeller transform keeps its turn and scales its move.
  trMatrix t;
  RotationMatrix(t, 1, 0);
  TranslateMatrix(t, {1, 2, 3});
  ClassifyMatrix(t);
  MatrixToModeller(t);
  EXPECT_NEAR(t.m[0][1], -1, 1e-12);
  EXPECT_NEAR(t.m[0][3], 0.0254, 1e-15);
  EXPECT_NEAR(t.m[2][3], 0.0762, 1e-15);
  SetPartUnits(false);
  EXPECT_DOUBLE_EQ(SetModellerScale(false), 0.001);
  EXPECT_DOUBLE_EQ(ModellerFromFactor(), 1000);
}

TEST_F(SolidTableTest, APartWithFixxIsUnscaledAndANoPartScaleNeverIs) {
  AddRes(refnums.docRefNum, FourCC("fixx"), 0, {0});
  EXPECT_DOUBLE_EQ(SetModellerScale(true), 1);
  EXPECT_TRUE(ModellerUnscaled());
  TPt3d p{1.5, -2, 3};
  Pt3dToModeller(p);
  VectorFromModeller(p);
  EXPECT_EQ(p.x, 1.5);
  EXPECT_EQ(p.y, -2);
  trMatrix m;
  TranslationMatrix(m, {4, 5, 6});
  const trMatrix before = m;
  MatrixToModeller(m);
  EXPECT_TRUE(EqualMatrix(m, before));
  EXPECT_EQ(m.m[0][3], 4);
  CBox3d b = CBox3d::FromPoint({1, 2, 3});
  BoxFromModeller(b);
  EXPECT_EQ(b.max.z, 3);

  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_LT(refnums.docRefNum, 0);
  EXPECT_DOUBLE_EQ(SetModellerScale(true), 0.0254);
  EXPECT_FALSE(ModellerUnscaled());
}

TEST_F(SolidTableTest, OpeningAPartWithFixxSetsItUnscaled) {
  AddRes(refnums.docRefNum, FourCC("fixx"), 0, {0});
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(ModellerUnscaled());
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_TRUE(ModellerUnscaled());
  EXPECT_DOUBLE_EQ(ModellerToFactor(), 1);
}

TEST_F(SolidTableTest, BoxesOfATurnedAndMovedSolidInAnotherCS) {
  SetPartUnits(true);
  SetModellerScale(true);
  const TPt3d move{10, 0, 2};
  const int16_t cs = TurnedCS(90, move);
  ASSERT_GT(cs, 1);
  const int32_t s = AddBlock("b", cs);  // 1 x 2 x 3 inches in its own CS
  CBox3d box;
  GetSolidBox(s, 1, box);
  // Corners (0,0,0) and (1,2,3) turned a quarter: x from 10 - 2 to 10, y from 0 to 1.
  ExpectBox(box, {8, 0, 2}, {10, 1, 5}, 1e-9);
  GetSolidBox(s, cs, box);  // in its own CS: the block as made
  ExpectBox(box, {0, 0, 0}, {1, 2, 3}, 1e-9);
  GetSolidPreciseBox(s, 1, box);
  ExpectBox(box, {8, 0, 2}, {10, 1, 5}, 1e-9);

  // The shrink wrap sees the same box through its hook.
  CBox3d hooked;
  ASSERT_TRUE(GetShrinkWrapHooks().solidBox(s, 1, &hooked));
  ExpectBox(hooked, {8, 0, 2}, {10, 1, 5}, 1e-9);

  CBiPoint mx, mn;
  GetFacetBoxInCS(s, CBiBody(GetSolidBiId(s)).first_topology().first_face().id(), 1, mx, mn);
  EXPECT_GE(mn.x, 8 - 1e-6);
  EXPECT_LE(mx.x, 10 + 1e-6);
  EXPECT_GE(mn.z, 2 - 1e-6);
  EXPECT_LE(mx.z, 5 + 1e-6);
}

TEST_F(SolidTableTest, AllSolidsBoxLeavesOutStashedAndDormantSolids) {
  SetPartUnits(true);
  SetModellerScale(true);
  const int32_t a = AddBlock("a");
  const int32_t b = AddBlock("b", 1, 0.0254 * 2);
  CBox3d all;
  ASSERT_TRUE(GetAllSolidsBox(all));
  ExpectBox(all, {0, 0, 0}, {2, 4, 6}, 1e-9);
  GetSolidRecPtr(b)->stashed = 1;
  ASSERT_TRUE(GetAllSolidsBox(all));
  ExpectBox(all, {0, 0, 0}, {1, 2, 3}, 1e-9);
  SetSolidStatus(a, 3);
  CBox3d untouched = CBox3d::FromPoint({7, 7, 7});
  EXPECT_FALSE(GetAllSolidsBox(untouched));
  EXPECT_EQ(untouched.max.x, 7);
  EXPECT_FALSE(GetShrinkWrapHooks().solidBox(a, 1, &untouched));
}

// The OpenCASCADE modeller gives the precise box of a turned body: a sphere's box about its
// moved centre, where the quick box of the turned axis box is wider.
class OcctSolidBoxes : public SolidTableTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
#ifdef KV_BI_MODULE
    if (BiLoadLibrary(KV_BI_MODULE) != 0) KV_SKIP_MISSING("the OpenCASCADE module does not load");
#else
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#endif
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(NewPart("occt.ekvx"));
  }
  void TearDown() override {
    SolidTableTest::TearDown();
    BiFreeLibrary();
  }
};

TEST_F(OcctSolidBoxes, PreciseBoxOfASphereInATurnedCS) {
  SetPartUnits(false);
  SetModellerScale(false);  // millimetres
  const TPt3d move{100, -20, 5};
  const int16_t cs = TurnedCS(30, move);
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0.010, 0.004, 0}, 0.003));  // centre (10, 4, 0) mm, r 3
  r.cs = cs;
  const int32_t s = AddSolidToList(r, "ball");
  ASSERT_GT(s, 0);
  const TPt3d c = Turned(30, move, {10, 4, 0});
  CBox3d precise;
  GetSolidPreciseBox(s, 1, precise);
  ExpectBox(precise, {c.x - 3, c.y - 3, c.z - 3}, {c.x + 3, c.y + 3, c.z + 3}, 1e-6);
  CBox3d quick;
  GetSolidBox(s, 1, quick);
  EXPECT_LE(quick.min.x, precise.min.x + 1e-9);
  EXPECT_GE(quick.max.y, precise.max.y - 1e-9);
  // The same body placed in CS 1 and asked in CS 1: no transform at all.
  GetSolidRecPtr(s)->cs = 1;
  GetSolidPreciseBox(s, 1, precise);
  ExpectBox(precise, {7, 1, -3}, {13, 7, 3}, 1e-6);
}

}  // namespace

TEST_F(SolidTableTest, TheFaceBlendToleranceIsKeptInMetresAndGivenInPartUnits) {
  const double before = GetBiFaceBlendTol();
  SetPartUnits(true);
  SetModellerScale(true);
  SetFaceBlendTolerance(0.001);  // a thousandth of an inch
  EXPECT_NEAR(GetBiFaceBlendTol(), 0.0000254, 1e-16);
  double v = -1;
  GetFaceBlendTolerance(&v);
  EXPECT_NEAR(v, 0.001, 1e-15);
  GetFaceBlendTolerance(nullptr);
  // A tolerance the modeller cannot work with is refused and the old one stays.
  SetFaceBlendTolerance(0);
  EXPECT_EQ(BiError(), kBiErrBadArgument);
  SetFaceBlendTolerance(-0.5);
  EXPECT_NEAR(GetBiFaceBlendTol(), 0.0000254, 1e-16);
  // The same metres read in a millimetre part.
  SetPartUnits(false);
  SetModellerScale(false);
  GetFaceBlendTolerance(&v);
  EXPECT_NEAR(v, 0.0254, 1e-13);
  SetBiFaceBlendTol(before);
}

}  // namespace solidtest

// The handle arrays of the sheet operations and the body transform in a solid's own CS, on the
// test kit's modeller. Oracles: the growth rule in numbers, and the block's corners moved by hand.
#include "solids/build/sheets.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "solids/tests/table/table_fixture.h"

namespace {

TEST(SolidHandleArrays, FaceIdsGrowBySixteenAndAreTrimmedToTheirCount) {
  SolidHandleArray ids(8);
  EXPECT_EQ(ids.Capacity(), 0);
  // After n ids: capacity 16 up to 16 ids, 32 up to 32, and so on.
  const struct {
    int n, capacity;
  } steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 48}};
  int stored = 0;
  for (const auto& s : steps) {
    while (stored < s.n) AppendFaceId(ids, CBiId(1000 + ++stored));
    EXPECT_EQ(ids.Count(), s.n);
    EXPECT_EQ(ids.Capacity(), s.capacity) << s.n;
    EXPECT_EQ(GetHandleSize(ids.Get()), Size(8 * s.capacity));
  }
  // Seventeen ids: 32 entries, trimmed to 17.
  SolidHandleArray seventeen(8);
  for (int i = 0; i < 17; ++i) AppendFaceId(seventeen, CBiId(1001 + i));
  EXPECT_EQ(seventeen.Capacity(), 32);
  TrimFaceIds(seventeen);
  EXPECT_EQ(seventeen.Capacity(), 17);
  EXPECT_EQ(seventeen.Count(), 17);
  for (int i = 0; i < 17; ++i) {
    uint64_t v = 0;
    std::memcpy(&v, seventeen.At(i), 8);
    EXPECT_EQ(v, uint64_t(1001 + i));
  }
}

TEST(SolidHandleArrays, AnAttachedHandleStaysItsOwners) {
  Handle h = NewHandleClear(5 * 4);
  {
    SolidHandleArray a(5);
    a.Attach(h, -1);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a.At(2), reinterpret_cast<uint8_t*>(*h) + 10);
  }
  EXPECT_EQ(GetHandleSize(h), Size(20)) << "not disposed with the record";
  DisposeHandle(h);
}

class BodyTransformTest : public solidtest::SolidTableTest {};

TEST_F(BodyTransformTest, AMatrixInTheSolidsOwnCSIsAppliedAsGivenInModellerUnits) {
  const int32_t s = AddBlock("b", 1, 0.0254);
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[0][0] = 2;  // a stretch along x, then a move of (1, 2, 3) part units
  m.m[0][3] = 1, m.m[1][3] = 2, m.m[2][3] = 3;
  ClassifyMatrix(m);
  const double k = ModellerToFactor();
  for (bool affine : {false, true}) {
    CBiId out{};
    const CBiId moved = TransformSolidBody(&out, s, 1, m, affine);
    if (affine) {
      // Orthonormalised, the stretch is gone: a pure move.
      ASSERT_NE(moved, 0u);
      const CBiBBox b = CBiBody(moved).precise_bbox();
      EXPECT_NEAR(b.minpnt.x, 1 * k, 1e-12);
      EXPECT_NEAR(b.maxpnt.x, 1 * k + 0.0254, 1e-12);
    } else {
      ASSERT_NE(moved, 0u);
      EXPECT_EQ(out, moved);
      const CBiBBox b = CBiBody(moved).precise_bbox();
      EXPECT_NEAR(b.minpnt.x, 1 * k, 1e-12);
      EXPECT_NEAR(b.maxpnt.x, 1 * k + 2 * 0.0254, 1e-12);
      EXPECT_NEAR(b.minpnt.y, 2 * k, 1e-12);
      EXPECT_NEAR(b.minpnt.z, 3 * k, 1e-12);
      EXPECT_NEAR(b.maxpnt.z, 3 * k + 3 * 0.0254, 1e-12);
    }
  }
  const CBiBBox own = CBiBody(GetSolidBiId(s)).precise_bbox();
  EXPECT_NEAR(own.minpnt.x, 0, 1e-12) << "the solid's own body does not move";
}

TEST_F(BodyTransformTest, AMatrixInAnotherCSIsCarriedIntoTheSolidsCS) {
  // CS 2 is the part turned a quarter about z; a move of (1, 0, 0) in it is (0, 1, 0) in CS 1.
  trMatrix turn;
  RotationMatrix(turn, 1.0, 0.0);
  ClassifyMatrix(turn);
  const int16_t cs = NewCSFromMatrix(turn, 1, "turned");
  const int32_t s = AddBlock("b", 1, 0.0254);
  trMatrix m;
  GetIdentityMatrix(m);
  m.m[0][3] = 1;
  ClassifyMatrix(m);
  const CBiId moved = TransformSolidBody(nullptr, s, cs, m, true);
  ASSERT_NE(moved, 0u);
  const double k = ModellerToFactor();
  const CBiBBox b = CBiBody(moved).precise_bbox();
  EXPECT_NEAR(b.minpnt.x, 0, 1e-12);
  EXPECT_NEAR(b.minpnt.y, 1 * k, 1e-12);
}

}  // namespace

// The hole features the hole recognition module and a part import make through the internal
// interface: a toolpath element turned into a reference to a hole feature, and the pending
// imported hole added and placed by the importing part's 3 x 4 matrix, with the refusals that
// add nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/georef.h"
#include "pathdata/elements/feature.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/api/hole/hole_test_support.h"

namespace {

using namespace holetest;

TEST(FeatureHoleReference, TheElementNamesTheEntityOfTheGeometryCode) {
  struct Case {
    int32_t code;
    GeoRef ref;  // code / 20, code mod 20, by hand
  };
  const Case cases[] = {{3 * 20 + kGeoPoint, {3, kGeoPoint}},
                        {7 * 20 + kGeoCircle, {7, kGeoCircle}},
                        {0, {0, 0}},
                        {139, {6, 19}}};
  for (const Case& c : cases) {
    CFeature f = MakeLineFeature({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(qvi_SetFeatHoleFeature(&f, c.code), 0) << c.code;
    EXPECT_EQ(int32_t(f.type), 6) << c.code;
    EXPECT_TRUE(GeoRef(f.u.std_feat.ref) == c.ref) << c.code;
    // Where it lies stays.
    EXPECT_EQ(f.start().x, 1);
    EXPECT_EQ(f.end().z, 6);
  }
  EXPECT_EQ(qvi_SetFeatHoleFeature(nullptr, 21), -1);
}

class ImportedHole : public HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    qv_SetHoleImportOptions(0);
  }
  void TearDown() override {
    qv_SetImportingHolesState(0);
    HoleApiTest::TearDown();
  }
  // An existing hole on a solid, in use.
  static void OnSolid(HoleFeatureRec& r, int32_t solid, int64_t face) {
    r.status = 1;
    r.importKind = 3;
    r.ownerKind = 2;
    r.solid = solid;
    r.workPiece = 1;
    r.bottomType = 2;
    r.faces = {{face, 0}};
    r.segments = {HoleSegment{1, 1, 0, 5, 5, 0, 5}};
  }
  // The import record composed with its top, bottom and axis.
  static void Compose(int32_t solid, int64_t face, TPt3d top, TPt3d bottom, TPt3d axis) {
    HoleFeatureInfoX x{};
    int32_t zero = -1;
    ASSERT_EQ(qv_InitImportedHole(&x, &zero), 0);
    HoleFeatureRec& in = HoleFeatureTable()[0];
    OnSolid(in, solid, face);
    const double t[3] = {top.x, top.y, top.z}, b[3] = {bottom.x, bottom.y, bottom.z}, a[3] = {axis.x, axis.y, axis.z};
    std::copy(t, t + 3, in.topPoint);
    std::copy(b, b + 3, in.bottomPoint);
    std::copy(a, a + 3, in.axis);
  }
};

// A quarter turn about Z, then (10, 20, 30), as twelve doubles in a block of exactly that size.
std::vector<double> QuarterTurn() { return {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30}; }

TEST_F(ImportedHole, ThePendingHoleIsAddedUnmatchedAndPlacedByTheMatrix) {
  const int32_t there = NewHoleFeatureSlot(false);
  OnSolid(*GetHoleRec(there), 4, 11);
  ASSERT_EQ(qv_StartHoleImport(3), 0);
  struct Case {
    TPt3d top, bottom, axis;
    TPt3d wantTop, wantBottom, wantAxis;  // by hand: (x, y, z) to (10 - y, 20 + x, 30 + z)
  };
  const Case cases[] = {
      {{2, 0, 0}, {-3, 0, 0}, {1, 0, 0}, {10, 22, 30}, {10, 17, 30}, {0, 1, 0}},
      {{0, 1, -2}, {0, 1, -7}, {0, 0, 1}, {9, 20, 28}, {9, 20, 23}, {0, 0, 1}},
  };
  const std::vector<double> m = QuarterTurn();
  for (const Case& c : cases) {
    Compose(4, 11, c.top, c.bottom, c.axis);  // the face of the hole already there
    const int32_t before = HoleCount();
    ASSERT_EQ(qvi_ImportKvxAddHole(m.data()), 0);
    ASSERT_EQ(HoleCount(), before + 1);
    const HoleFeatureRec& r = *GetHoleRec(HoleCount());
    EXPECT_EQ(r.importMark, 3);
    const struct {
      const double* got;
      TPt3d want;
    } moved[] = {{r.topPoint, c.wantTop}, {r.bottomPoint, c.wantBottom}, {r.axis, c.wantAxis}};
    for (const auto& v : moved) {
      EXPECT_NEAR(v.got[0], v.want.x, 1e-12);
      EXPECT_NEAR(v.got[1], v.want.y, 1e-12);
      EXPECT_NEAR(v.got[2], v.want.z, 1e-12);
    }
  }
  // The hole already there, on the same face, is left as it was.
  EXPECT_EQ(GetHoleRec(there)->faces.size(), 1u);
  EXPECT_EQ(GetHoleRec(there)->importMark, 1);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
}

TEST_F(ImportedHole, WithoutAnImportOrAMatrixNothingIsAdded) {
  const std::vector<double> m = QuarterTurn();
  const int32_t before = HoleCount();
  EXPECT_EQ(qvi_ImportKvxAddHole(m.data()), -1);  // no import runs
  EXPECT_EQ(HoleCount(), before);
  ASSERT_EQ(qv_StartHoleImport(3), 0);
  Compose(4, 11, {1, 1, 1}, {1, 1, 0}, {0, 0, 1});
  EXPECT_EQ(qvi_ImportKvxAddHole(nullptr), -1);
  EXPECT_EQ(HoleCount(), before);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_EQ(qvi_ImportKvxAddHole(m.data()), -1);  // finished
  EXPECT_EQ(HoleCount(), before);
}

}  // namespace

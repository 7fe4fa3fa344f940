// Hole features following a transform of what they lie on: a solid's in place or onto a copy,
// a point's or circle's, with the matrix given in the working coordinate system.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo/hole_undo_hooks.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_services.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/holes/hole_transforms.h"

namespace {

constexpr int32_t kSolid = 7, kOther = 8, kImage = 9;

int gReloads = 0;
int32_t gReloadedFirst = 0;

class HoleTransforms : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    LoadCSList();
    ClearCSMatrixCache();
    // The hole's CS: its (x, y, z) is the part's (10 - y, x, 5 + z).
    trMatrix m;
    m.m[0][0] = 0, m.m[0][1] = -1, m.m[0][3] = 10;
    m.m[1][0] = 1, m.m[1][1] = 0;
    m.m[2][3] = 5;
    ClassifyMatrix(m);
    cs_ = NewCSFromMatrix(m, 1, "Quarter");
    ASSERT_GT(cs_, 1);
    ASSERT_TRUE(IsValidCS(1));
    const trMatrix* one = GetCSMatrix(1);  // CS 1 is the part's own: the expectations use that
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) ASSERT_EQ(one->m[row][col], row == col ? 1.0 : 0.0);
    HoleFeatureHooks hooks;
    hooks.reloadBoreInfo = [](int32_t which) {
      ++gReloads;
      gReloadedFirst = which;
      return int32_t(0);
    };
    SetHoleFeatureHooks(hooks);
    gReloads = 0;
  }
  void TearDown() override {
    SetHoleFeatureHooks(HoleFeatureHooks{});
    ResetHoleTables();
    GeoTest::TearDown();
  }
  // A hole feature on solid s, its points stored in cs_: top (1, 0, 0), axis +x, 4 deep.
  int32_t SolidHole(int32_t s) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 2;
    r->solid = s;  // beyond the solid table: the cached CS is the hole's
    r->csNumber = cs_;
    r->axis[0] = 1, r->axis[2] = 0;
    r->topPoint[0] = 1;
    r->bottomType = 2;
    r->segments.push_back(HoleSegment{1, 1, 0, 2, 2, 0, 4});
    r->faces.push_back(HoleFaceRef{4242, 17});
    UpdateHoleBottomPoint(*r);  // (-3, 0, 0)
    return h;
  }
  // A quarter turn about the part's Z through its origin, in CS 1 (the part's own here).
  static trMatrix Turn() {
    trMatrix t;
    RotationMatrix(t, 1, 0);
    return t;
  }
  static void ExpectVec(const double* got, const double (&want)[3], const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " " << i;
  }
  int16_t wg_ = 0;
  int16_t cs_ = 0;
};

// The turn carries the part's (10, 1, 5) to (-1, 10, 5), which is (10, 11, 0) of the hole's CS;
// the hole's +x (the part's +y) becomes the part's -x, the hole's +y.
constexpr double kTop[3] = {10, 11, 0}, kBottom[3] = {10, 7, 0}, kAxis[3] = {0, 1, 0};

TEST_F(HoleTransforms, ASolidsHoleFeaturesTurnInPlace) {
  const int32_t a = SolidHole(kSolid);
  const int32_t gone = SolidHole(kSolid);
  const int32_t other = SolidHole(kOther);
  RemoveHoleFeature(gone);
  std::vector<int32_t> moved, made;
  EXPECT_EQ(TransformSolidHoles(kSolid, kSolid, Turn(), 1, &moved, &made, true, false), 1);
  EXPECT_EQ(moved, std::vector<int32_t>{a});
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(HoleCount(), 3);
  const HoleFeatureRec* r = GetHoleRec(a);
  ExpectVec(r->topPoint, kTop, "top");
  ExpectVec(r->bottomPoint, kBottom, "bottom");
  ExpectVec(r->axis, kAxis, "axis");
  EXPECT_EQ(r->faces[0].handle, 17);  // still the same body's face
  EXPECT_EQ(r->segments[0].endDiameter, 2);
  EXPECT_EQ(GetHoleRec(other)->topPoint[0], 1);
  EXPECT_EQ(gReloads, 1);
  EXPECT_EQ(gReloadedFirst, a);
}

TEST_F(HoleTransforms, ACopiedSolidGetsCopiesAfterTheLastEntryInTheSourcesGroups) {
  const int32_t a = SolidHole(kSolid);
  const int32_t b = SolidHole(kSolid);
  RemoveHoleFeature(SolidHole(kOther));  // a deleted entry the copies do not take
  int32_t group = 0;
  CreateHoleGroup("g", &group);
  AddHolesToGroup(group, &b, 1);
  std::vector<int32_t> moved, made;
  trMatrix twice;
  twice.m[0][0] = twice.m[1][1] = twice.m[2][2] = 2;
  ClassifyMatrix(twice);
  EXPECT_EQ(TransformSolidHoles(kSolid, kImage, twice, cs_, &moved, &made, false, true), 2);
  EXPECT_EQ(moved, (std::vector<int32_t>{a, b}));
  EXPECT_EQ(made, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(gReloads, 0);  // no reload asked
  // The sources stay as they were.
  EXPECT_EQ(GetHoleRec(a)->topPoint[0], 1);
  EXPECT_EQ(GetHoleRec(a)->segments[0].endDepth, 4);
  for (int32_t copy : made) {
    const HoleFeatureRec* r = GetHoleRec(copy);
    EXPECT_TRUE(IsHoleValid(copy));
    EXPECT_EQ(r->solid, kImage);
    ASSERT_EQ(r->faces.size(), 1u);
    EXPECT_EQ(r->faces[0].persistentId, 4242);
    EXPECT_EQ(r->faces[0].handle, 0);  // another body: found again when needed
    EXPECT_EQ(r->topPoint[0], 2);      // scaled about the hole CS's origin
    EXPECT_EQ(r->segments[0].endDiameter, 4);
    EXPECT_EQ(r->segments[0].endDepth, 8);
  }
  EXPECT_EQ(GroupsOfHole(5), std::vector<int32_t>{group});
  EXPECT_TRUE(GroupsOfHole(4).empty());
  EXPECT_EQ(TransformSolidHoles(kOther, kImage, twice, cs_, nullptr, nullptr, true, false), 0);
  ResetHoleTables();
  EXPECT_EQ(TransformSolidHoles(kSolid, kSolid, twice, cs_, nullptr, nullptr, true, false), 0);
}

TEST_F(HoleTransforms, AHoleOnACircleFollowsTheTransformsOfTheProgram) {
  InstallHoleFeatureTables();
  HoleFeatureHooks hooks = GetHoleFeatureHooks();
  hooks.reloadBoreInfo = [](int32_t which) {
    ++gReloads;
    gReloadedFirst = which;
    return int32_t(0);
  };
  SetHoleFeatureHooks(hooks);
  trCircle c{};
  c.radius = 1;
  c.start[0] = c.end[0] = 1;
  c.dir = 1;
  c.cs = cs_;
  const int32_t circle = CreateCircle(wg_, c, false);
  ASSERT_GT(circle, 0);
  SetGeoCS(GeoRef{circle, kGeoCircle}, cs_);
  const int32_t first = SolidHole(0);
  const int32_t second = SolidHole(0);
  for (int32_t h : {first, second}) {
    HoleFeatureRec* r = GetHoleRec(h);
    r->ownerKind = 1;
    r->geoKey = circle * 20 + kGeoCircle;
    r->workgroup = wg_;
  }
  ASSERT_TRUE(SetCurCS(1, false));
  EXPECT_TRUE(TransformEntityHoleFeature(GeoRef{circle, kGeoCircle}, Turn(), false));
  ExpectVec(GetHoleRec(first)->topPoint, kTop, "top");
  EXPECT_EQ(GetHoleRec(second)->topPoint[0], 1);  // only the first hole feature on it
  EXPECT_EQ(gReloadedFirst, first);
  EXPECT_FALSE(TransformEntityHoleFeature(GeoRef{circle + 1, kGeoCircle}, Turn(), false));
  // A solid's hole features through the program's transform of the solid.
  const int32_t onSolid = SolidHole(kSolid);
  EXPECT_EQ(TransformSolidHoleFeaturesRaw(kSolid, kSolid, Turn(), false), 1);
  ExpectVec(GetHoleRec(onSolid)->topPoint, kTop, "solid top");
  SetGeoServiceHooks(GeoServiceHooks{});
  SetGeoCommandHooks(GeoCommandHooks{});
  SetSolidTableHooks(SolidTableHooks{});
  SetHoleUndoHooks(HoleUndoHooks{});
}

TEST_F(HoleTransforms, AHoleWhoseSystemCannotBeReachedIsLeftAsItIs) {
  const int32_t h = SolidHole(kSolid);
  GetHoleRec(h)->csNumber = 200;  // no such CS
  EXPECT_EQ(TransformSolidHoles(kSolid, kSolid, Turn(), 1, nullptr, nullptr, true, false), 0);
  EXPECT_EQ(GetHoleRec(h)->topPoint[0], 1);
  HoleFeatureRec* r = GetHoleRec(h);
  r->ownerKind = 1;
  r->geoKey = 40 * 20 + kGeoCircle;  // no such circle: the hole's CS reads as 1
  r->workgroup = wg_;
  int32_t hole = 0;
  EXPECT_EQ(TransformEntityHole(wg_, 40 * 20 + kGeoCircle, Turn(), 200, false, &hole), -2);  // no CS 200
  EXPECT_EQ(TransformEntityHole(wg_, 41 * 20 + kGeoCircle, Turn(), 1, false, &hole), 0);
}

}  // namespace

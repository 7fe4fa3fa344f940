// Hole features on the faces of a block solid: validation from the solid's work piece and CS,
// lookup by face, the face highlight that follows the selection, and a solid put into the bag,
// whose holes stay listed but are no longer visible.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/api/hole/hole_data_api.h"
#include "plugins/internal/qvi.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_bag.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

class HoleOnSolid : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    SetHoleDisplayHooks(HoleDisplayHooks{[] { return true; }, [] { return true; }});
    GetSolidSelectList().Clear(false);
  }
  void TearDown() override {
    ClearBagRows();  // the bag's rows outlive the part: the next test's solids are not bagged
    GetSolidSelectList().Clear(false);
    SetHoleDisplayHooks(HoleDisplayHooks{});
    ResetHoleTables();
    SolidTableTest::TearDown();
  }
};

TEST_F(HoleOnSolid, AHoleOnABlocksFacesFollowsItsSolid) {
  const int32_t solid = AddBlock("block");
  ASSERT_GT(solid, 0);
  int32_t faces = 0;
  ASSERT_EQ(qv_GetSolNumFaces(solid, &faces), 0);
  ASSERT_EQ(faces, 6);
  std::vector<int64_t> ids(static_cast<size_t>(faces));
  ASSERT_EQ(qv_GetSolFaceListLM(solid, ids.data()), 0);

  int32_t h = 0;
  HoleFeatureInfoX x{};
  ASSERT_EQ(qv_CreateHoleFeature(&h, &x), 0);
  x.origin = 2;
  x.source = 2;
  x.solid = solid;
  x.endType = 2;
  ASSERT_EQ(qv_SetHoleFeatureInfoX(h, &x), 0);
  const HoleSegmentInfoX s{1, 1, 0, 0.25, 0.25, 0, 0.5};
  ASSERT_EQ(qv_AddHoleSegment(h, &s, nullptr), 0);
  const uint64_t mine[] = {uint64_t(ids[0]), uint64_t(ids[1])};
  ASSERT_EQ(qv_SetHoleFeatureListFaces(h, mine, 2), 0);
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  int32_t wp = -1, cs = -1, status = -1, got = -1;
  ASSERT_EQ(qvi_GetSolidWP(solid, &wp), 0);
  ASSERT_EQ(qv_GetSolCS(solid, &cs), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 10, &got), 0);
  EXPECT_EQ(got, wp);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 20, &got), 0);
  EXPECT_EQ(got, cs);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 0, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(qv_GetHoleNumberFromFaceRef(solid, mine[1]), h);
  EXPECT_EQ(qv_GetHoleNumberFromFaceRef(solid, uint64_t(ids[4])), -1);

  // Selecting the hole highlights its two faces; deselecting takes them away again.
  ASSERT_EQ(qv_SelectHoleFeature(h, 0), 0);
  EXPECT_EQ(GetSolidSelectList().Count(1), 2);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 6, &got), 0);
  EXPECT_EQ(got, 2);  // both faces found on the body
  ASSERT_EQ(qv_DeselectHoleFeature(h, 0), 0);
  EXPECT_EQ(GetSolidSelectList().Count(1), 0);

  // Put into the bag: still listed and counted, no longer visible; validation says so.
  EXPECT_TRUE(qv_IsHoleFeatureVisible(h));
  BagSolid(solid, false);
  ASSERT_EQ(qv_IsSolInBag(solid), 1);
  EXPECT_EQ(qv_NumHoleFeatures(), 1);
  EXPECT_FALSE(qv_IsHoleFeatureVisible(h));
  EXPECT_EQ(qv_NumVisibleHoleFeatures(), 0);
  ASSERT_EQ(qv_ValidateHoleFeature(h), 0);
  ASSERT_EQ(qv_GetHoleFeatureInfoI(h, 0, &status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(qv_DeleteHoleFeatureBySolid(solid, 0), 1);
  EXPECT_EQ(qv_NumHoleFeatures(), 0);
}

}  // namespace

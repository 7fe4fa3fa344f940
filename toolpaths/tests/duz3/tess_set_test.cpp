// The tessellation set and its level cutting over test-kit blocks: sizing, the "NOCUT" switch,
// which record hands back its groups, and the groups' Z against the getter's levels.
#include "toolpaths/duz3/tess_set.h"

#include <gtest/gtest.h>

#include "document/opcreate/debug_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region_table.h"
#include "solids/bi/testkit/mesh_body.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

constexpr double kTol = 0.01;

class TessSet : public ZCutFixture {
 protected:
  static SolidBodyRef Block(double x0, double x1) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(bi::MeshBlock({x0, 0, 0}, {x1, 10, 10}), &why);
    EXPECT_NE(uint64_t(b), 0u) << why;
    return SolidBodyRef::OfBody(b);
  }
  struct Set {
    CRgnContainer* c = nullptr;
    Set() { OpenRgnPath(&c, 2, -1, 1, true); }
    ~Set() { CloseRgnPath(&c); }
  };
  std::shared_ptr<NC_Tool> cutter_ = Cutter(0, 2, 0, 0);
};

TEST_F(TessSet, ResizingExactlyMakesAndDestroysRecordsAndGrowingDoublesFromTheBase) {
  NC_TessSet set;
  NC_TessSet_Resize(&set, 3, true);
  EXPECT_EQ(set.count, 3);
  EXPECT_EQ(set.capacity, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set[i].nodes, nullptr);
  // A record with its tessellation is moved, not copied, when the array grows; the one that is
  // destroyed on shrinking gives its data back (the sanitizers see any left behind).
  ASSERT_EQ(TessellateBodies({Block(0, 10), Block(20, 30), Block(40, 50)}, cutter_, -1, kTol, &set), 0);
  SBiTessNode* first = set[0].nodes;
  ASSERT_NE(first, nullptr);
  NC_TessSet_Resize(&set, 1, true);
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(set.capacity, 1);
  EXPECT_EQ(set[0].nodes, first);
  NC_TessSet_Resize(&set, 17, false);
  EXPECT_EQ(set.count, 17);
  EXPECT_EQ(set.capacity, 32);
  EXPECT_EQ(set[0].nodes, first);
  EXPECT_EQ(set[16].nodes, nullptr);
  NC_TessSet_Resize(&set, 5, false);
  EXPECT_EQ(set.capacity, 32);
  NC_TessSet_Resize(&set, 20, false);  // the slots past the count are taken back into use
  EXPECT_EQ(set.count, 20);
  EXPECT_EQ(set.capacity, 32);
  EXPECT_EQ(set[19].nodes, nullptr);
  NC_TessSet_Resize(&set, 0, true);
  EXPECT_EQ(set.items, nullptr);
  EXPECT_EQ(set.capacity, 0);
}

TEST_F(TessSet, EveryBodyGetsARecordAndTheAnyFaceFilterTakesEveryFace) {
  const SolidBodyRef a = Block(0, 10);
  std::vector<NC_TessFace> faces;
  TessellateFaces(a, CAnyFaceInfo(), faces);
  EXPECT_EQ(faces.size(), NC_TessFaces_OfBody(a.body(), 0).size());
  EXPECT_EQ(faces.size(), 6u);
  // A filter that refuses every face leaves the list empty; a reference without a body too.
  struct None final : CFaceInfo {
    int32_t FaceClass(const CBiEntity&) const override { return 0; }
    double FaceOffset(const CBiEntity&) const override { return 0; }
  };
  TessellateFaces(a, None(), faces);
  EXPECT_TRUE(faces.empty());
  TessellateFaces(SolidBodyRef(), CAnyFaceInfo(), faces);
  EXPECT_TRUE(faces.empty());
  NC_TessSet set;
  ASSERT_EQ(TessellateBodies({a, SolidBodyRef(), Block(20, 30)}, cutter_, -1, kTol, &set), 0);
  ASSERT_EQ(set.count, 3);
  EXPECT_TRUE(NC_Tess_Usable(&set[0]));
  EXPECT_FALSE(NC_Tess_Usable(&set[1]));  // no facets, still a record
  EXPECT_TRUE(NC_Tess_Usable(&set[2]));
}

// Two blocks: both records write their loops into the regions, only record 0 its groups.
TEST_F(TessSet, OnlyRecordZeroHandsBackItsGroupsAndTheRegionsGetEveryRecord) {
  NC_TessSet set;
  ASSERT_EQ(TessellateBodies({Block(0, 10), Block(20, 30)}, cutter_, -1, kTol, &set), 0);
  NC_TessSet_PrepareAll(&set);
  Set regions;
  NC_LoopGroups groups;
  auto getter = std::make_shared<CNonPartZGetter>(std::vector<double>{8, 4}, kTol);
  ASSERT_EQ(NC_TessSet_CutPart(&set, getter, 1, &regions.c, groups), 0);
  ASSERT_EQ(groups.size(), 2u);
  for (const auto& g : groups) {
    const auto loops = LiveLoops(g.get());
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_LT(loops[0]->box.xmax, 15);  // the first block's loop
  }
  ASSERT_EQ(RgnContainerCount(regions.c), 2);
  for (const auto& r : regions.c->regions) EXPECT_EQ(r->shape_count(), 2);
  // Each record's tessellation data are released once its loops are written.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(set[i].nodes, nullptr);
}

TEST_F(TessSet, UnderNocutEveryRecordIsReleasedAndNothingIsWritten) {
  Switches("/P/_VXQ_DEBUG/NOCUT/");
  NC_TessSet set;
  ASSERT_EQ(TessellateBodies({Block(0, 10), Block(20, 30)}, cutter_, -1, kTol, &set), 0);
  NC_TessSet_PrepareAll(&set);
  Set regions;
  ASSERT_EQ(NC_TessSet_CutStock(&set, {8, 4}, kTol, 1, &regions.c), 0);
  EXPECT_TRUE(RgnContainerIsEmpty(regions.c));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(set[i].nodes, nullptr);
}

// A group follows its level's Z (with its loops) only when the getter has as many levels as
// there are groups and the group is off by more than the unit tolerance x 0.0002.
TEST_F(TessSet, GroupsTakeTheirLevelsZOnlyBeyondTheSyncTolerance) {
  const double u = UnitTolerance() * 0.0002;
  auto group = [](double z) {
    auto g = std::make_shared<NC_LoopGroup>();
    NC_Loop l;
    NC_Loop_Init(&l);
    const double p[3][3] = {{0, 0, z}, {1, 0, z}, {0, 1, z}};
    for (int i = 0; i < 3; ++i) NC_Loop_AddLine(&l, p[i], p[(i + 1) % 3], 1, i);
    NC_LGroup_AddLoop(g.get(), &l);
    NC_Loop_Destroy(&l);
    g->z = z;
    return g;
  };
  auto zOf = [](const NC_LoopGroup& g) {
    const double z = g.z;
    return z;
  };
  const CNonPartZGetter getter({8, 4}, kTol);
  {
    NC_LoopGroups three = {group(8.5), group(4.5), group(1)};
    SyncLoopGroupZ(getter, three);
    EXPECT_EQ(zOf(*three[0]), 8.5);
    EXPECT_EQ(zOf(*three[1]), 4.5);
  }
  NC_LoopGroups two = {group(8 + 2 * u), group(4 + 0.5 * u)};
  SyncLoopGroupZ(getter, two);
  EXPECT_EQ(zOf(*two[0]), 8);
  EXPECT_EQ(NC_Feature_Start(&two[0]->loops[0].features[0]).z, 8);  // its loops moved along
  EXPECT_EQ(zOf(*two[1]), 4 + 0.5 * u);
  std::vector<double> zs;
  GetLevelZs(getter, zs);
  EXPECT_EQ(zs, (std::vector<double>{8, 4}));
}

}  // namespace

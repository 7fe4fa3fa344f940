// The region set of an operation read into a plug-in's container: the regions the operation keeps
// come back with their depth, loops and area (the shoelace formula over the loops' corners), and
// the refusals leave the container as it was.
#include <gtest/gtest.h>

#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiOpRegions : public opstest::OpsTest {
 protected:
  void TearDown() override {
    for (QvPathHandle p : paths_) qv_PathDelete(p);
    for (void* r : regions_) qv_DeleteRegion(r);
    for (void* c : containers_) qv_DeleteRegionContainer(c);
    opstest::OpsTest::TearDown();
  }
  // A region at z of one counter-clockwise square of side s from the origin.
  void* SquareRegion(double s, double z) {
    QvPathHandle p = nullptr;
    EXPECT_EQ(qv_PathCreate(&p), 0);
    paths_.push_back(p);
    const double c[4][3] = {{0, 0, z}, {s, 0, z}, {s, s, z}, {0, s, z}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(qv_PathAddLine(p, c[k], c[(k + 1) % 4], 1), 0);
    void* r = nullptr;
    EXPECT_EQ(qv_CreateEmptyRegionEx(&r, 1, z), 0);
    regions_.push_back(r);
    EXPECT_EQ(qv_AddRegionLoop(r, p, 1), 0);
    return r;
  }
  void* Container() {
    void* c = nullptr;
    EXPECT_EQ(qv_NewRegionContainer(&c), 0);
    containers_.push_back(c);
    return c;
  }
  static double Area(CPathRgn& r) {
    double a = 0;
    for (int32_t i = 0; i < r.shape_count(); ++i) {
      QvPathHandle p = nullptr;
      EXPECT_EQ(qv_GetRegionLoop(&r, i, &p), 0);
      for (int32_t k = 0; k < p->count(); ++k) {
        CFeature f;
        p->get(k, f);
        a += f.start().x * f.end().y - f.end().x * f.start().y;
      }
      qv_PathDelete(p);
    }
    return a / 2;
  }
  std::vector<QvPathHandle> paths_;
  std::vector<void*> regions_, containers_;
};

TEST_F(ApiOpRegions, TheOperationsRegionsComeBack) {
  MakeOp(3, Info(0, 2), 1);
  MakeOp(4, Info(0, 2), 1);                 // complete, keeps no region
  MakeOp(5, Info(0, 2), 1, -1, 0, 1);       // in use, not generated
  void* given = Container();
  ASSERT_EQ(qv_AddRegionToContainer(SquareRegion(2, -0.5), given), 0);
  ASSERT_EQ(qv_AddRegionToContainer(SquareRegion(3, -1.0), given), 0);
  ASSERT_EQ(qv_AddRegionContainerToOp(given, 3), 0);
  ASSERT_EQ(qv_AddRegionContainerToOp(given, 5), 0);

  void* got = Container();
  ASSERT_EQ(qv_GetOpRegionContainer(3, got), 0);
  auto* c = static_cast<CRgnContainer*>(got);
  ASSERT_EQ(c->regions.size(), 2u);
  // From the highest level down.
  EXPECT_EQ(c->regions[0]->z(), -0.5);
  EXPECT_EQ(c->regions[1]->z(), -1.0);
  EXPECT_NEAR(Area(*c->regions[0]), 4, 1e-9);
  EXPECT_NEAR(Area(*c->regions[1]), 9, 1e-9);

  struct Case {
    int32_t op;
    bool container;
    int32_t want;
  } cases[] = {{0, true, -1}, {-2, true, -1}, {5, true, -2}, {9, true, -2},
               {4, true, -4}, {3, false, -3}};
  for (const Case& k : cases) {
    void* target = Container();
    EXPECT_EQ(qv_GetOpRegionContainer(k.op, k.container ? target : nullptr), k.want) << k.op;
    EXPECT_TRUE(static_cast<CRgnContainer*>(target)->regions.empty()) << k.op;
  }
}

}  // namespace

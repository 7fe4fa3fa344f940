// The extended stock outline of the lathe clearances as plug-ins read it: a path of its first
// shape and the placement matrix, on the shipped lathe.
#include <gtest/gtest.h>

#include <cmath>

#include "machine/tests/shipped_machine.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "document/op_queries.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"

namespace {

class ApiLatheStock : public stocktest::StockTimelineTest {};

TEST_F(ApiLatheStock, TheExtendedOutlineAsAPathOfItsFirstShapeAndItsMatrix) {
  LatheOp(1, 1);
  Replay(ThreeOps());
  void* path = reinterpret_cast<void*>(this);
  double m[12];
  EXPECT_EQ(qv_GetLExtStockPath(0, 1, 1, &path, m), -1) << "no extended outline stored";
  EXPECT_EQ(path, nullptr);

  // Two rectangles: only the first shape is handed over.
  CPathRgn ext(1, 0);
  lathetest::AddRect(ext, -12, 0, 2, 7);
  lathetest::AddRect(ext, -30, 0, -20, 3);
  ASSERT_TRUE(StoreRegion(ext, 9, 0, 1));
  for (double& v : m) v = -99;
  ASSERT_EQ(qv_GetLExtStockPath(0, 1, 1, &path, m), 0);
  ASSERT_NE(path, nullptr);
  auto* p = static_cast<CPath*>(path);
  ASSERT_GT(p->count(), 0);
  double minX = 1e9, maxX = -1e9, maxY = -1e9;
  CFeature f;
  for (int32_t i = 0; i < p->count(); ++i) {
    ASSERT_TRUE(p->get(i, f));
    for (const TPt3d& q : {f.start(), f.end()}) {
      minX = std::min(minX, q.x);
      maxX = std::max(maxX, q.x);
      maxY = std::max(maxY, q.y);
    }
  }
  EXPECT_NEAR(minX, -12, 1e-9);
  EXPECT_NEAR(maxX, 2, 1e-9);
  EXPECT_NEAR(maxY, 7, 1e-9);
  // The work piece is its own stock source: the outline is placed by the identity.
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], identity[i]) << i;
  p->close();
  delete p;
  // The matrix is optional; the path is not.
  ASSERT_EQ(qv_GetLExtStockPath(0, 1, 1, &path, nullptr), 0);
  static_cast<CPath*>(path)->close();
  delete static_cast<CPath*>(path);
  EXPECT_EQ(qv_GetLExtStockPath(0, 1, 1, nullptr, m), -1);
}

}  // namespace

namespace {

class ApiLatheOpBox : public opstest::OpsTest {};

}  // namespace

TEST_F(ApiLatheOpBox, OnlyGeneratedLatheOperationsWithAToolHaveABox) {
  struct Case {
    int16_t op;
    int32_t machine, kind;
    int16_t tool;
    int32_t status;  // 0: no such operation
    int32_t answer;
  };
  const Case cases[] = {
      {1, 1, 1, 3, 2, 0},
      {2, 0, 1, 3, 2, -1},  // a mill operation
      {3, 1, 1, 0, 2, -1},  // no tool
      {4, 1, 1, 3, 1, -1},  // not generated
      {5, 1, 1, 3, 0, -1},  // no operation
      {6, 1, 4, 3, 2, -1},  // a lathe utility operation
  };
  for (const Case& c : cases)
    if (c.status != 0) MakeOp(c.op, BlankInfo(c.machine, c.kind), c.tool, -1, 0, c.status);
  ASSERT_TRUE(IsLUtilityOp(6));
  for (const Case& c : cases) {
    double box[6] = {-7, -7, -7, -7, -7, -7};
    EXPECT_EQ(qv_GetLatheOpToolBBox(c.op, 0, box), c.answer) << c.op;
    if (c.answer != 0) {
      for (double v : box) EXPECT_EQ(v, -7) << "nothing written for " << c.op;
      continue;
    }
    // The smallest corner first.
    for (int i = 0; i < 3; ++i) EXPECT_LE(box[i], box[i + 3]) << i;
  }
  double box[6];
  EXPECT_EQ(qv_GetLatheOpToolBBox(1, 0, nullptr), -2);
  for (int32_t op : {0, -1, 16001, 65537}) EXPECT_EQ(qv_GetLatheOpToolBBox(op, 0, box), -1) << op;
}

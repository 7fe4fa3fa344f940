// The material-removed operations and regions of an operation through the exported functions, on
// a part of mill and lathe operations of both statuses, some of them cut regions stored.
#include <gtest/gtest.h>

#include <vector>

#include "document/op_setters.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/oplist/op_lists_api.h"

namespace {

class MatRemovedApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    SetApiOnlyCompleteOps(true);
    MakeOp(1, BlankInfo(0, 2), 7, 5, 0);        // a complete pocket, tool 7
    MakeOp(2, BlankInfo(1, 0), 3, 5, 0);        // a lathe operation
    MakeOp(3, BlankInfo(0, 1), 8, 5, 0, 1);     // a contour not regenerated
    MakeOp(4, BlankInfo(0, 1), 9, 6, 2);        // made from the same item as operation 8
    MakeOp(8, BlankInfo(0, 2), 2, 6, 2);
    StoreCuts(1, {Box(0, 0, 2, 2, -1), Box(1, 1, 4, 3, -3)});
    StoreCuts(3, {Box(0, 0, 9, 9, -1)});
    StoreCuts(4, {Box(5, 5, 6, 6, -2)});
  }
  void TearDown() override {
    SetApiOnlyCompleteOps(true);
    rPart.open = 0;
    OpsTest::TearDown();
  }
  static CPathRgn Box(double x0, double y0, double x1, double y1, double z) {
    CPathRgn r(1, z);
    r.add_box_shape(CBox3d{{x1, y1, z}, {x0, y0, z}}, 0, true);
    return r;
  }
  static void StoreCuts(int16_t op, std::vector<CPathRgn> regions) {
    CRgnContainer* c = nullptr;
    OpenRgnPath(&c, 4, GetOpDataIndex(op), 1, false);
    ASSERT_NE(c, nullptr);
    for (CPathRgn& r : regions) RgnContainerAdd(c, r);
    CloseRgnPath(&c);
  }
};

struct Vecs {
  QV_OpNumberVec* ops = nullptr;
  QV_MatRemovedVec* regions = nullptr;
  Vecs() {
    EXPECT_EQ(qv_CreateMatRemovedOpVec(&ops), 0);
    EXPECT_EQ(qv_CreateMatRemovedVec(&regions), 0);
  }
  ~Vecs() {
    qv_DeleteMatRemovedOpVec(ops);
    qv_DeleteMatRemovedVec(regions);
  }
  std::vector<int16_t> Ops() const {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < qv_GetMatRemovedOpVecSize(ops); ++i) {
      int16_t op = 0;
      EXPECT_EQ(qv_GetMatRemovedOp(i, ops, &op), 0);
      out.push_back(op);
    }
    return out;
  }
};

TEST_F(MatRemovedApi, OperationsOfAnyStatusInTheSamePlanesAreAppended) {
  Vecs v;
  // Not the lathe operation 2 nor 8 itself; 3 counts unfinished, 4 although of 8's own item.
  ASSERT_EQ(qv_PopulateMatRemovedOpVec(8, v.ops), 0);
  EXPECT_EQ(v.Ops(), (std::vector<int16_t>{1, 3, 4}));
  ASSERT_EQ(qv_PopulateMatRemovedOpVec(4, v.ops), 0);  // appended, not emptied first
  EXPECT_EQ(v.Ops(), (std::vector<int16_t>{1, 3, 4, 1, 3}));
}

TEST_F(MatRemovedApi, RegionsOfCompleteEarlierOperationsReplaceTheVector) {
  Vecs v;
  ASSERT_EQ(qv_PopulateMatRemovedVec(4, v.regions), 0);  // operation 1 only: 3 is unfinished
  ASSERT_EQ(qv_GetMatRemovedVecSize(v.regions), 2);
  // Operation 4 is complete but made from 8's own process item (group 6, item 2): skipped.
  ASSERT_EQ(qv_PopulateMatRemovedVec(8, v.regions), 0);
  ASSERT_EQ(qv_GetMatRemovedVecSize(v.regions), 2);  // replaced, not appended
  const double want[][5] = {{0, 0, 2, 2, -1}, {1, 1, 4, 3, -3}};
  for (int32_t i = 0; i < 2; ++i) {
    int32_t tool = 0;
    ASSERT_EQ(qv_GetMatRemovedTool(i, v.regions, &tool), 0);
    EXPECT_EQ(tool, 7) << i;
    const CPathRgn& r = *v.regions->records[size_t(i)].region;
    ASSERT_EQ(const_cast<CPathRgn&>(r).shape_count(), 1) << i;
    const CBox3d box = const_cast<CPathRgn&>(r).bbox();
    EXPECT_NEAR(box.min.x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(box.min.y, want[i][1], 1e-9) << i;
    EXPECT_NEAR(box.max.x, want[i][2], 1e-9) << i;
    EXPECT_NEAR(box.max.y, want[i][3], 1e-9) << i;
    EXPECT_NEAR(const_cast<CPathRgn&>(r).z(), want[i][4], 1e-9) << i;
  }
  // The item rule holds only for a complete operation: with 8 unfinished, 4 counts.
  SetOpStatus(8, 1);
  SetApiOnlyCompleteOps(false);
  ASSERT_EQ(qv_PopulateMatRemovedVec(8, v.regions), 0);
  ASSERT_EQ(qv_GetMatRemovedVecSize(v.regions), 3);
  int32_t tool = 0;
  ASSERT_EQ(qv_GetMatRemovedTool(2, v.regions, &tool), 0);
  EXPECT_EQ(tool, 9);
}

TEST_F(MatRemovedApi, NothingEarlierLeavesAFilledVectorAsItWas) {
  Vecs v;
  ASSERT_EQ(qv_PopulateMatRemovedVec(4, v.regions), 0);
  ASSERT_EQ(qv_GetMatRemovedVecSize(v.regions), 2);
  const CPathRgn* first = v.regions->records[0].region;
  ASSERT_EQ(qv_PopulateMatRemovedVec(1, v.regions), 0);  // nothing before operation 1
  ASSERT_EQ(qv_GetMatRemovedVecSize(v.regions), 2);
  EXPECT_EQ(v.regions->records[0].region, first);
}

TEST_F(MatRemovedApi, BadOperationsAndNullVectors) {
  Vecs v;
  struct Case {
    int32_t op;
    bool null;
    int32_t want;
  } cases[] = {{8, true, -1}, {0, false, -3}, {5, false, -3}, {16001, false, -3},
               {-2, false, -3}, {2, false, -3} /* lathe */, {3, false, -3} /* unfinished, hidden */};
  for (const Case& c : cases) {
    EXPECT_EQ(qv_PopulateMatRemovedOpVec(c.op, c.null ? nullptr : v.ops), c.want) << c.op;
    EXPECT_EQ(qv_PopulateMatRemovedVec(c.op, c.null ? nullptr : v.regions), c.want) << c.op;
  }
  EXPECT_TRUE(v.Ops().empty());
  EXPECT_EQ(qv_GetMatRemovedVecSize(v.regions), 0);
}

}  // namespace

// The material-removed operations and regions through the exported functions, with the path layer
// reaching the operations' stored toolpaths as the program has it from its start: an earlier
// operation whose toolpath holds tool-axis moves, or which wraps with cylindrical interpolation,
// lends neither its number nor its regions; polar interpolation and plain lines do.
#include <gtest/gtest.h>

#include <vector>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/oplist/op_lists_api.h"

namespace {

// Which operation wraps, and where the work piece's rotary axis lies against every CS.
int16_t gWrappedOp = 0;
bool gAxisInPlane = false;
bool gAxisAlongZ = false;

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }
CFeature ToolAxisLine() {
  CFeature out;
  return CFeature::add_ijk(Line({0, 0, 0}, {1, 0, 0}), {0, 0, 1}, {0, 0.6, 0.8}, out);
}
CFeature ToolAxisArc() {
  Geom::ArcIJK_POD d;
  d.arc.cp = {0, 0, 0};
  d.arc.axis = {0, 0, 1};
  d.arc.rvec = {1, 0, 0};
  d.arc.angle = 90;
  CFeature f;
  f.set_geom(Geom::ArcIJK(d));
  return f;
}

class MatRemovedPaths : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();
    gWrappedOp = 0;
    gAxisInPlane = gAxisAlongZ = false;
    OpWrapQueryHooks w;
    w.getOpWrapInfo = [](int16_t op, OpWrapInfo& out) {
      out.enabled = op == gWrappedOp;
      return out.enabled;
    };
    w.isWPAxisAlongCSZ = [](int16_t) { return gAxisAlongZ; };
    w.isWPAxisInCSPlane = [](int16_t) { return gAxisInPlane; };
    SetOpWrapQueryHooks(w);
    rPart.open = 1;
    SetApiOnlyCompleteOps(true);
  }
  void TearDown() override {
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    SetOpAccessHooks(savedAccess_);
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
  OpAccessHooks savedAccess_;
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
  std::vector<int32_t> Tools() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < qv_GetMatRemovedVecSize(regions); ++i) {
      int32_t tool = 0;
      EXPECT_EQ(qv_GetMatRemovedTool(i, regions, &tool), 0);
      out.push_back(tool);
    }
    return out;
  }
};

// Operation 1 (tool 4, one region) is a plain contour every case keeps; operation 2 (tool 6, two
// regions) is the case's; operation 3 asks. The tools of the region records tell whose regions
// came.
TEST_F(MatRemovedPaths, ToolAxisMovesAndCylindricalInterpolationExcludeAnEarlierOperation) {
  struct Case {
    const char* what;
    std::vector<CFeature> path;  // operation 2's toolpath
    bool wrapped, axisInPlane, axisAlongZ;
    bool kept;
  } cases[] = {
      {"lines", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})}, false, false, false, true},
      {"a tool-axis line after a plain one", {Line({0, 0, 0}, {1, 0, 0}), ToolAxisLine()}, false, false, false, false},
      {"a tool-axis arc", {ToolAxisArc()}, false, false, false, false},
      {"wrapped, the axis in the CS plane: cylindrical", {Line({0, 0, 0}, {1, 0, 0})}, true, true, false, false},
      {"wrapped, the axis along CS Z: polar", {Line({0, 0, 0}, {1, 0, 0})}, true, false, true, true},
      {"not wrapped, the axis in the CS plane", {Line({0, 0, 0}, {1, 0, 0})}, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    MakeOp(1, BlankInfo(0, 1), 4, 5, 1);
    WriteOpPath(1, {Line({0, 0, 0}, {2, 0, 0})});
    StoreCuts(1, {Box(0, 0, 2, 2, -1)});
    MakeOp(2, BlankInfo(0, 1), 6, 5, 2);
    WriteOpPath(2, c.path);
    StoreCuts(2, {Box(0, 0, 1, 1, -2), Box(3, 3, 4, 4, -3)});
    MakeOp(3, BlankInfo(0, 2), 8, 6, 1);
    gWrappedOp = c.wrapped ? 2 : 0;
    gAxisInPlane = c.axisInPlane;
    gAxisAlongZ = c.axisAlongZ;

    Vecs v;
    ASSERT_EQ(qv_PopulateMatRemovedOpVec(3, v.ops), 0);
    ASSERT_EQ(qv_PopulateMatRemovedVec(3, v.regions), 0);
    if (c.kept) {
      EXPECT_EQ(v.Ops(), (std::vector<int16_t>{1, 2}));
      EXPECT_EQ(v.Tools(), (std::vector<int32_t>{4, 6, 6}));
    } else {
      EXPECT_EQ(v.Ops(), (std::vector<int16_t>{1}));
      EXPECT_EQ(v.Tools(), (std::vector<int32_t>{4}));
    }
  }
}

// The exclusion follows the toolpath as it now is: a regenerated toolpath without the tool-axis
// move lends its operation again.
TEST_F(MatRemovedPaths, AReplacedToolpathIsAskedAfresh) {
  MakeOp(1, BlankInfo(0, 1), 4, 5, 1);
  WriteOpPath(1, {ToolAxisLine()});
  StoreCuts(1, {Box(0, 0, 2, 2, -1)});
  MakeOp(2, BlankInfo(0, 2), 8, 6, 1);
  {
    Vecs v;
    ASSERT_EQ(qv_PopulateMatRemovedOpVec(2, v.ops), 0);
    EXPECT_TRUE(v.Ops().empty());
  }
  WriteOpPath(1, {Line({0, 0, 0}, {2, 0, 0})});
  Vecs v;
  ASSERT_EQ(qv_PopulateMatRemovedOpVec(2, v.ops), 0);
  EXPECT_EQ(v.Ops(), (std::vector<int16_t>{1}));
  ASSERT_EQ(qv_PopulateMatRemovedVec(2, v.regions), 0);
  EXPECT_EQ(v.Tools(), (std::vector<int32_t>{4}));
}

}  // namespace

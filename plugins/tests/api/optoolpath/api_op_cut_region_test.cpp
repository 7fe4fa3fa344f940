// The cut region of a lathe operation made from a plug-in's path, read back through the
// operation's region container: a 3 by 2 rectangle cut by a diamond insert with its reference
// point on the path gives a region that holds the rectangle (box and area, by the shoelace
// formula), counter-clockwise and of one area whichever way the path ran; the refusals store
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"
#include "toolpaths/tests/lathestock/test_insert.h"
#include "tools/tests/tool_test_support.h"

namespace {

// The operations' part with the lathe stock tests' diamond insert as tool 1.
class ApiOpCutRegion : public opstest::OpsTest {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    opstest::OpsTest::SetUp();
    lathetest::PlaceTestInsert(1);
  }
  void TearDown() override {
    for (QvPathHandle p : paths_) qv_PathDelete(p);
    for (void* c : containers_) qv_DeleteRegionContainer(c);
    opstest::OpsTest::TearDown();
    tooltest::EndToolEnv();
  }
  // The lathe-plane rectangle x -4..-1, y 0..2, counter-clockwise or not.
  QvPathHandle Rectangle(bool ccw) {
    QvPathHandle p = nullptr;
    EXPECT_EQ(qv_PathCreate(&p), 0);
    paths_.push_back(p);
    std::vector<std::array<double, 3>> c = {{-4, 0, 0}, {-1, 0, 0}, {-1, 2, 0}, {-4, 2, 0}};
    if (!ccw) std::reverse(c.begin(), c.end());
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(qv_PathAddLine(p, c[k].data(), c[(k + 1) % 4].data(), 1), 0);
    return p;
  }
  static trOpInfo LatheInfo() {
    trOpInfo info = Info(1, 2);
    info.set(OpInfoCommon::kToolSide, uint8_t(2));  // the reference point on the path
    return info;
  }
  // The regions the operation keeps, -4 when none.
  int32_t Stored(int32_t op, CRgnContainer** out) {
    void* c = nullptr;
    EXPECT_EQ(qv_NewRegionContainer(&c), 0);
    containers_.push_back(c);
    *out = static_cast<CRgnContainer*>(c);
    return qv_GetOpRegionContainer(op, c);
  }
  static double SignedArea(CPathRgn& r, int32_t shape) {
    CPathShapeReader loop(r, shape);
    CSegReader pieces(loop, 1e-4, 1);
    double a = 0;
    CFeature f;
    for (pieces.reset(); !pieces.at_end(); pieces.next()) {
      pieces.current(f);
      a += f.start().x * f.end().y - f.end().x * f.start().y;
    }
    return a / 2;
  }
  std::vector<QvPathHandle> paths_;
  std::vector<void*> containers_;
};

TEST_F(ApiOpCutRegion, TheRegionOfThePathIsKeptCounterClockwise) {
  const qv_LOpCutRgnCalcParams params{1};
  MakeOp(1, LatheInfo(), 1);
  double areas[2] = {0, 0};
  for (bool ccw : {true, false}) {
    ASSERT_EQ(qv_SetLOpCutRgnFromPath(1, Rectangle(ccw), &params), 0) << ccw;
    CRgnContainer* c = nullptr;
    ASSERT_EQ(Stored(1, &c), 0) << ccw;
    ASSERT_EQ(c->regions.size(), 1u) << "the new region replaces the one before";
    CPathRgn& r = *c->regions[0];
    ASSERT_GE(r.shape_count(), 1);
    // The insert's body sweeps round the rectangle: the region holds all of it, and more.
    areas[ccw ? 0 : 1] = SignedArea(r, 0);
    EXPECT_GT(areas[ccw ? 0 : 1], 6) << ccw;
    // Where the insert adds nothing the region's edge is the path's, within the tolerance.
    const CBox3d b = r.bbox();
    const double tol = 2 * xAccuracy;
    EXPECT_LE(b.min.x, -4 + tol) << ccw;
    EXPECT_GE(b.max.x, -1 - tol) << ccw;
    EXPECT_LE(b.min.y, 0 + tol) << ccw;
    EXPECT_GE(b.max.y, 2 - tol) << ccw;
  }
  // Counter-clockwise whichever way the path ran, and the same area.
  EXPECT_NEAR(areas[0], areas[1], 1e-2);
}

TEST_F(ApiOpCutRegion, RefusalsStoreNothing) {
  const qv_LOpCutRgnCalcParams good{1}, later{2};
  MakeOp(1, LatheInfo(), 1);
  MakeOp(2, Info(0, 2), 1);                  // milling
  MakeOp(3, LatheInfo(), 0);                 // no tool
  MakeOp(4, LatheInfo(), 1, -1, 0, 1);       // not generated
  QvPathHandle p = Rectangle(true);
  struct Case {
    int32_t op;
    QvPathHandle path;
    const qv_LOpCutRgnCalcParams* params;
    int32_t status;
  } cases[] = {
      {1, p, &later, -2}, {1, p, nullptr, -2}, {1, nullptr, &good, -1}, {0, p, &good, -1},
      {-3, p, &good, -1}, {2, p, &good, -1},    {3, p, &good, -1},     {4, p, &good, -1},
      {9, p, &good, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_SetLOpCutRgnFromPath(c.op, c.path, c.params), c.status) << c.op;
    CRgnContainer* got = nullptr;
    if (c.op == 1) EXPECT_EQ(Stored(1, &got), -4) << "nothing stored for op 1";
  }
}

}  // namespace

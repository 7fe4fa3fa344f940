// The attribute bits of operations' toolpaths, with the path layer reaching the operation table
// as the program has it from its start (the operations' fixture leaves those accessors unset, and
// without them no stored toolpath of an operation is found): each bit reads 1 exactly for the
// toolpaths holding what it names, and a replaced toolpath is asked afresh.
#include <gtest/gtest.h>

#include <vector>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiOpPathAttr : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    saved_ = GetOpAccessHooks();
    InstallOpAccessHooks();
  }
  void TearDown() override {
    SetOpAccessHooks(saved_);
    OpsTest::TearDown();
  }
  OpAccessHooks saved_;
};

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }
CFeature ToolAxisLine(const TPt3d& endAxis) {
  CFeature out;
  return CFeature::add_ijk(Line({0, 0, 0}, {1, 0, 0}), {0, 0, 1}, endAxis, out);
}
CFeature Curve() {
  Geom::Spline s;
  s.set_degree(3);
  s.resize_knots(2);
  s.knot(0) = Knot{0, 3};
  s.knot(1) = Knot{1, 3};
  s.resize_ctrl(4);
  s.ctrl(0) = Ctrl{0, 0, 0, 1};
  s.ctrl(1) = Ctrl{1, 1, 0, 1};
  s.ctrl(2) = Ctrl{2, 1, 0, 1};
  s.ctrl(3) = Ctrl{3, 0, 0, 1};
  CFeature f;
  f.set_geom(s);
  return f;
}
CFeature Control(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, {0, 0, 0}, f);
  return f;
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

TEST_F(ApiOpPathAttr, EachBitReadsWhatTheToolpathHolds) {
  struct Case {
    const char* what;
    std::vector<CFeature> path;
    int32_t b1, b2, b4, b16, b32;
  } cases[] = {
      {"lines", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})}, 0, 0, 0, 0, 0},
      {"a curve", {Line({0, 0, 0}, {1, 0, 0}), Curve()}, 0, 1, 0, 0, 0},
      {"a tool-axis line along +Z", {ToolAxisLine({0, 0, 1})}, 1, 0, 0, 0, 0},
      {"a tool-axis line tilted at its end", {ToolAxisLine({0, 0.6, 0.8})}, 1, 0, 0, 0, 1},
      {"a tool-axis line pointing down", {ToolAxisLine({0, 0, -1})}, 1, 0, 0, 0, 1},
      {"a tool-axis arc along +Z", {ToolAxisArc()}, 1, 0, 0, 0, 1},
      {"an R level", {Control(55), Line({0, 0, 0}, {1, 0, 0})}, 0, 0, 1, 0, 0},
      {"an intra-operation connection", {Control(6), Line({0, 0, 0}, {1, 0, 0})}, 0, 0, 0, 1, 0},
      {"another control", {Control(5)}, 0, 0, 0, 0, 0},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Info(0, 2), 1);
    WriteOpPath(op, c.path);
    const int32_t bits[5] = {1, 2, 4, 16, 32};
    const int32_t want[5] = {c.b1, c.b2, c.b4, c.b16, c.b32};
    for (int k = 0; k < 5; ++k) {
      int32_t has = 7;
      ASSERT_EQ(qv_GetOpPathAttr(op, bits[k], &has), 0) << c.what;
      EXPECT_EQ(has, want[k]) << c.what << ", bit " << bits[k];
      has = 7;
      ASSERT_EQ(qv_GetOpPathAttr(op, bits[k], &has), 0) << c.what;
      EXPECT_EQ(has, want[k]) << c.what << ", bit " << bits[k] << " asked again";
    }
    ++op;
  }
}

TEST_F(ApiOpPathAttr, CombinationsReadZeroAndAReplacedToolpathIsAskedAfresh) {
  MakeOp(1, Info(0, 2), 1);
  WriteOpPath(1, {Curve(), ToolAxisLine({0, 0.6, 0.8})});
  int32_t has = 7;
  for (int32_t bit : {3, 33, 6, 0, -1}) {
    ASSERT_EQ(qv_GetOpPathAttr(1, bit, &has), 0);
    EXPECT_EQ(has, 0) << bit;
  }
  ASSERT_EQ(qv_GetOpPathAttr(1, 2, &has), 0);
  EXPECT_EQ(has, 1);
  // The plug-in puts lines in its place: the curve is gone, and so is its bit.
  QvPathHandle h = nullptr;
  ASSERT_EQ(qv_PathCreate(&h), 0);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  ASSERT_EQ(qv_PathAddLine(h, a, b, 1), 0);
  ASSERT_EQ(qv_SetOpPath(1, h), 0);
  ASSERT_EQ(qv_GetOpPathAttr(1, 2, &has), 0);
  EXPECT_EQ(has, 0);
  ASSERT_EQ(qv_GetOpPathAttr(1, 1, &has), 0);
  EXPECT_EQ(has, 0);
  // And back: a curve stored by the plug-in reads 1 again.
  const int32_t mults[2] = {4, 4};
  const double knots[2] = {0, 1}, ctrl[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 1, 0, 1, 3, 0, 0, 1};
  ASSERT_EQ(qv_PathAddCurve(h, 3, 2, 4, mults, knots, ctrl), 0);
  ASSERT_EQ(qv_SetOpPath(1, h), 0);
  ASSERT_EQ(qv_GetOpPathAttr(1, 2, &has), 0);
  EXPECT_EQ(has, 1);
  qv_PathDelete(h);
}

}  // namespace

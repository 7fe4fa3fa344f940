// The operations whose toolpaths an engine run may build on (command 5).
#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/tests/ops_fixture.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "pathdata/store/op_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/store/stored_path.h"

namespace {

class CompatibleOps : public opstest::OpsTest {
 protected:
  // The path layer reads the operation table through these hooks, as the running program does.
  void SetUp() override {
    OpsTest::SetUp();
    InstallOpAccessHooks();
  }
  void TearDown() override {
    SetOpAccessHooks(OpAccessHooks{});
    OpsTest::TearDown();
  }
  static CFeature Line(const TPt3d& a, const TPt3d& b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  // A complete operation of the machine type whose stored toolpath is the one line, with the
  // tool axis tilted when asked.
  static void MakeWithPath(int16_t op, int32_t machine, bool tilted) {
    MakeOp(op, Info(machine, 0), 1);
    SetMOpType(op, 0);
    const CFeature line = Line({0, 0, 0}, {10, 0, 0});
    CFeature axis;
    if (tilted) CFeature::add_ijk(line, {0, 0.6, 0.8}, {0, 0.6, 0.8}, axis);
    WriteOpPath(op, {tilted ? axis : line});
  }
};

TEST_F(CompatibleOps, OnlyEarlierMillOperationsWithoutToolAxisMoves) {
  MakeWithPath(1, 0, false);  // mill
  MakeWithPath(2, 1, false);  // lathe
  MakeWithPath(3, 0, true);   // mill whose path tilts the tool
  MakeWithPath(4, 0, false);  // mill
  MakeWithPath(5, 0, false);  // the operation being generated is never its own
  ASSERT_TRUE(OpPathHasIJK(3));
  ASSERT_FALSE(OpPathHasIJK(4));

  const int16_t plane = GetOpCS(1);
  std::vector<int16_t> list{42};  // emptied first
  CollectCompatibleOps(plane, 5, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1, 4}));
  CollectCompatibleOps(plane, 4, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1}));
  CollectCompatibleOps(plane, 1, list);
  EXPECT_TRUE(list.empty());  // operation 1 has no compatible operations
}

TEST_F(CompatibleOps, FillCopiesStoredToolpathsAsLinePieces) {
  // Operation 1: a line, then a quarter circle of radius 10 about the origin from (10, 0).
  MakeWithPath(1, 0, false);
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.set_start({10, 0, 0});
  arc.set_end({0, 10, 0});
  FeatCircle& fc = arc.u.std_feat.feat_type.acircle;
  fc.radius = 10;
  fc.centre[0] = fc.centre[1] = fc.centre[2] = 0;
  fc.direction = 1;
  WriteOpPath(1, {Line({0, 0, 0}, {10, 0, 0}), arc});
  MakeOp(2, Info(0, 0), 1);  // no stored toolpath: skipped
  SetMOpType(2, 0);

  CAdv3DInputCompatibleOpsMgr mgr;
  mgr.ops_[1] = {nullptr, 7};  // an earlier entry is replaced
  FillCompatibleOps(mgr, {1, 2});
  ASSERT_EQ(mgr.ops_.size(), 1u);
  const CAdv3DInputCompatibleOpsMgr::Entry& e = mgr.ops_.at(1);
  ASSERT_TRUE(e.path);
  EXPECT_EQ(e.flag, 0);
  CPath& copy = *e.path;
  ASSERT_GT(copy.count(), 2);
  CFeature f;
  copy.get(0, f);
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
  EXPECT_NEAR(f.end().x, 10, 1e-12);
  // The arc as chords: each ends on the circle and the chord's middle stays within the
  // tolerance of it (sag r - sqrt(r^2 - (c/2)^2)).
  TPt3d last{10, 0, 0};
  for (int32_t i = 1; i < copy.count(); ++i) {
    copy.get(i, f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine)) << i;
    const TPt3d a = f.start(), b = f.end();
    EXPECT_NEAR(a.x, last.x, 1e-9) << i;
    EXPECT_NEAR(a.y, last.y, 1e-9) << i;
    EXPECT_NEAR(std::hypot(b.x, b.y), 10, 1e-9) << i;
    const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
    EXPECT_LE(10 - std::sqrt(100 - half * half), xAccuracy * (1 + 1e-9)) << i;
    last = b;
  }
  EXPECT_NEAR(last.x, 0, 1e-9);
  EXPECT_NEAR(last.y, 10, 1e-9);
}

}  // namespace

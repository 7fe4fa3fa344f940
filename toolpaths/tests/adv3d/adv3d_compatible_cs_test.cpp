// Compatible operations over a part that holds both coordinate systems and operations: which
// planes an engine run may build on, and how their toolpaths arrive in the current plane.
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/store/op_access.h"
#include "toolpaths/adv3d/adv3d_managers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The operation helpers of the operation fixture, reached without making its part.
struct Ops : opstest::OpsTest {
  using OpsTest::Info;
  using OpsTest::MakeOp;
  using OpsTest::WriteOpPath;
};

// Frames written out by hand (columns X, Y, Z, origin of the CS in the part):
//   A  Z up, X along part Y, origin (10, 0, 0):   part = (10 - y, x, z)
//   B  Z up, X along part X, origin (0, 0, 5):    part = (x, y, z + 5)
//   C  Z along part X                             (another Z axis)
//   D  Z down                                     (the reversed Z axis)
trMatrix Frame(const TPt3d& z, const TPt3d& x, const TPt3d& origin) {
  trMatrix m;
  MatrixFromAxes(m, z, &x, &origin);
  return m;
}

class CompatibleOpsPlanes : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    SetResLoad(true);
    SetOpServiceHooks(OpServiceHooks{});
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    InstallOpAccessHooks();
    LoadCSList();
    a_ = NewCSFromMatrix(Frame({0, 0, 1}, {0, 1, 0}, {10, 0, 0}), 1, "A");
    b_ = NewCSFromMatrix(Frame({0, 0, 1}, {1, 0, 0}, {0, 0, 5}), 1, "B");
    c_ = NewCSFromMatrix(Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 0}), 1, "C");
    d_ = NewCSFromMatrix(Frame({0, 0, -1}, {1, 0, 0}, {0, 0, 0}), 1, "D");
  }
  void TearDown() override {
    SetOpAccessHooks(OpAccessHooks{});
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    ResetPathTables();
    SetOpServiceHooks(OpServiceHooks{});
    CSTest::TearDown();
  }

  static CFeature Line(const TPt3d& a, const TPt3d& b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  // A complete mill operation in the CS whose stored toolpath is the one line.
  static void MillOpIn(int16_t op, int16_t cs, const CFeature& line) {
    Ops::MakeOp(op, Ops::Info(0, 0), 1);
    SetMOpType(op, 0);
    SetOpCS(op, cs);
    Ops::WriteOpPath(op, {line});
  }

  int16_t a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(CompatibleOpsPlanes, AnotherPlaneIsTakenOnlyWhenItSharesTheZAxis) {
  const CFeature line = Line({0, 0, 0}, {1, 0, 0});
  MillOpIn(1, a_, line);
  MillOpIn(2, b_, line);
  MillOpIn(3, c_, line);
  MillOpIn(4, d_, line);
  MillOpIn(5, a_, line);  // the operation being generated
  ASSERT_EQ(GetOpCS(1), a_);
  ASSERT_EQ(GetOpCS(4), d_);

  struct Case {
    int16_t plane;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {a_, {1, 2}},  // its own plane and B, whose Z axis points the same way
      {b_, {1, 2}},
      {c_, {3}},     // a Z axis along part X shares nothing with the others
      {d_, {4}},     // nor does the reversed axis
  };
  for (const Case& c : cases) {
    std::vector<int16_t> list{99};
    CollectCompatibleOps(c.plane, 5, list);
    EXPECT_EQ(list, c.want) << "plane " << c.plane;
  }
}

TEST_F(CompatibleOpsPlanes, StoredToolpathIsMovedIntoTheCurrentOperationCS) {
  // Written in A; the run's current operation CS is B. By hand, A to B is
  //   (x, y, z) -> part (10 - y, x, z) -> B (10 - y, x, z - 5).
  MillOpIn(1, a_, Line({1, 2, 3}, {4, 0, 0}));
  MillOpIn(2, b_, Line({1, 2, 3}, {4, 0, 0}));  // already in B: unchanged
  SetCurOpCS(uint16_t(b_));

  CAdv3DInputCompatibleOpsMgr mgr;
  FillCompatibleOps(mgr, {1, 2});
  ASSERT_EQ(mgr.ops_.size(), 2u);

  struct Case {
    int16_t op;
    TPt3d start, end;
  };
  const Case cases[] = {
      {1, {8, 1, -2}, {10, 4, -5}},
      {2, {1, 2, 3}, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(mgr.ops_.at(c.op).path) << c.op;
    CPath& path = *mgr.ops_.at(c.op).path;
    ASSERT_EQ(path.count(), 1) << c.op;
    CFeature f;
    path.get(0, f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine)) << c.op;
    const TPt3d s = f.start(), e = f.end();
    EXPECT_NEAR(s.x, c.start.x, 1e-9) << c.op;
    EXPECT_NEAR(s.y, c.start.y, 1e-9) << c.op;
    EXPECT_NEAR(s.z, c.start.z, 1e-9) << c.op;
    EXPECT_NEAR(e.x, c.end.x, 1e-9) << c.op;
    EXPECT_NEAR(e.y, c.end.y, 1e-9) << c.op;
    EXPECT_NEAR(e.z, c.end.z, 1e-9) << c.op;
  }
  // The operation's own stored toolpath is left in its CS.
  CPath stored;
  ASSERT_TRUE(stored.open_ex(0, GetOpDataIndex(1), false, 0, 0));
  CFeature f;
  stored.get(0, f);
  EXPECT_NEAR(f.start().x, 1, 1e-12);
  EXPECT_NEAR(f.start().y, 2, 1e-12);
  stored.close();
}

}  // namespace

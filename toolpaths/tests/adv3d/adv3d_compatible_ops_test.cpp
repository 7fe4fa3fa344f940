// The operations whose toolpaths an engine run may build on (command 5).
#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/tests/ops_fixture.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "pathdata/store/op_access.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace

// The tool-change shift of the addressed operation's tool, as the built-ins read it.
#include <gtest/gtest.h>

#include <memory>

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_queries.h"
#include "post/run/post_op_records.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/tests/tool_test_support.h"

namespace {

class ToolChangeShift : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    QVTools::RegisterToolKinds();
    PostOpRecords().clear();
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = 4;
    PostOpRecords()[OpInstID{1, 1}] = rec;
    CurWhichOp() = PostOpInstance{1, 1};
    PostOpActive = true;
  }
  void TearDown() override {
    PostOpRecords().clear();
    PostOpActive = false;
    ToolTest::TearDown();
  }
};

// Without a machine the work piece and the turret group stand square to the machine, so the
// shift comes out as the tool holds it.
TEST_F(ToolChangeShift, TheShiftOfTheOperationsToolByComponent) {
  ASSERT_EQ(QVTools::CreateMarskTool(4, QVTools::ToolType(1), "", nullptr), 0);
  const double shift[3] = {1.5, -2, 0.25};
  QVTools::GetTool(4)->SetTCShift(shift);
  const std::array<double, 3> v = GetCurToolTCShift();
  EXPECT_DOUBLE_EQ(v[0], 1.5);
  EXPECT_DOUBLE_EQ(v[1], -2);
  EXPECT_DOUBLE_EQ(v[2], 0.25);
  EXPECT_DOUBLE_EQ(GetCurToolTCShiftAt(1), -2);
  EXPECT_DOUBLE_EQ(GetCurToolTCShiftAt(2), 0.25);
  EXPECT_EQ(GetCurToolTCShiftAt(3), 0.0);
  // The operation's tool number without a tool behind it shifts nothing.
  PostOpRecords()[OpInstID{1, 1}]->postOp->tool = 5;
  EXPECT_EQ(GetCurToolTCShiftAt(0), 0.0);
}

}  // namespace

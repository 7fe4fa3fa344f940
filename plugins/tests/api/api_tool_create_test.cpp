// Tools a plug-in makes in one call, on an empty inch part's tool table.
#include "plugins/api/api_tool_create.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_requests.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

// Filled by the scroll hook in call order. It outlives a single test, so SetUp has to empty it
// before the lists are compared.
std::vector<int16_t> gScrolled;

class ToolCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    QVTools::RegisterToolKinds();
    tooltest::SetPart(true, true);
    gScrolled.clear();
    ToolRequestHooks hooks;
    // The list is at file level, so the lambda reaches it without a capture.
    hooks.scrollToolTileIntoView = [](int16_t tile) { gScrolled.push_back(tile); };
    SetToolRequestHooks(hooks);
  }
  void TearDown() override {
    // Default hooks replace the recording one, so later tests do not go on writing to the list.
    SetToolRequestHooks(ToolRequestHooks{});
    tooltest::EndToolEnv();
  }
};

TEST_F(ToolCreate, EqualRadiiMakeABallEndMillOthersAFinishEndMill) {
  // The second and third arguments choose the kind: 0.25 with 0.25 gives a ball end mill, 0.25
  // with 0.05 a finish end mill.
  ASSERT_EQ(qv_CreateMillTool(3, 0.25, 0.25, 100), 0);
  ASSERT_EQ(qv_CreateMillTool(4, 0.25, 0.05, 80), 0);
  EXPECT_NE(dynamic_cast<QVTools::QV_BallEndMill*>(QVTools::GetTool(3)), nullptr);
  auto* finish = dynamic_cast<QVTools::QV_FinishEndMill*>(QVTools::GetTool(4));
  ASSERT_NE(finish, nullptr);
  EXPECT_DOUBLE_EQ(QVTools::GetMillTool(4)->GetRad(false), 0.25);
  EXPECT_EQ(GetPartToolStatus(4), 2);
  EXPECT_EQ(gScrolled, (std::vector<int16_t>{3, 4}));
  // A number in use is refused and its tool stays.
  EXPECT_EQ(qv_CreateMillTool(4, 0.5, 0.5, 10), -1);
  // The refused call passed equal radii of 0.5, so a replacement would show up here as a ball end
  // mill and below as another radius.
  EXPECT_NE(dynamic_cast<QVTools::QV_FinishEndMill*>(QVTools::GetTool(4)), nullptr);
  EXPECT_DOUBLE_EQ(QVTools::GetMillTool(4)->GetRad(false), 0.25);
}

TEST_F(ToolCreate, ADrillAtAFreeNumber) {
  ASSERT_EQ(qv_CreateDrillTool(5, 0.125, 118), 0);
  EXPECT_NE(dynamic_cast<QVTools::QV_Drill*>(QVTools::GetMillTool(5)), nullptr);
  EXPECT_EQ(qv_CreateDrillTool(5, 0.125, 118), -1);
}

TEST_F(ToolCreate, LatheToolsOfTheMappedTypeAndRefusals) {
  EXPECT_EQ(qv_CreateLatheTool(6, 0, -0.01, 80, 0, 1), -1);
  EXPECT_EQ(GetPartToolStatus(6), 0);  // nothing made
  EXPECT_EQ(qv_CreateLatheTool(6, 17, 0.01, 80, 0, 1), -1);  // no such API type
  EXPECT_EQ(GetPartToolStatus(6), 0);
  // Both refusals left number 6 free, so the same number can be used now.
  ASSERT_EQ(qv_CreateLatheTool(6, 16, 0.01, 80, 0, 1), 0);
  ASSERT_NE(QVTools::GetLatheTool(6), nullptr);
  // The API has its own type numbers: 16 passed in is stored as tool type 217.
  EXPECT_EQ(int32_t(QVTools::GetTool(6)->GetType()), 217);
  EXPECT_EQ(gScrolled, std::vector<int16_t>{6});  // only the tool that was made
}

}  // namespace

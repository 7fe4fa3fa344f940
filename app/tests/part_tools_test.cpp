// The part's tools through the part flows as the program wires them: created, saved with the
// part, closed and opened again.
#include "app/part_document_wiring.h"
#include "document/op_services.h"
#include "document/tests/partio/partio_fixture.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_checks.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "app/startup_hooks.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"

namespace parttest {
namespace {

class PartTools : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    QVTools::RegisterToolKinds();
    WirePartDocument();
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    DisposeToolCellList();
  }
};

TEST_F(PartTools, AMillAndALatheToolSurviveSaveAndReopen) {
  ASSERT_TRUE(NewPart("tools.ekvx"));
  EXPECT_FALSE(ToolTableChanged());
  // The loaded table listens for changed tools (their profile cells go stale).
  EXPECT_EQ(CountToolCallBacks(7), 1);
  ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(1), "", nullptr), 0);
  QVTools::GetMillTool(3)->SetRad(0.3125);
  ASSERT_EQ(QVTools::CreateMarskTool(7, QVTools::ToolType(200), "", nullptr), 0);
  QVTools::GetTool(7)->SetComment(L"facing");
  const std::vector<uint16_t> table = CopyToolCellList();
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(QVTools::GetTool(3), nullptr);  // the store went with the part

  ASSERT_TRUE(Open("tools.ekvx"));
  EXPECT_FALSE(IsPartChanged());  // reading the tools back is no change
  EXPECT_EQ(CopyToolCellList(), table);
  ASSERT_NE(QVTools::GetMillTool(3), nullptr);
  EXPECT_DOUBLE_EQ(QVTools::GetMillTool(3)->GetRad(false), 0.3125);
  ASSERT_NE(QVTools::GetLatheTool(7), nullptr);
  EXPECT_EQ(QVTools::GetTool(7)->GetComment(), L"facing");
  EXPECT_FALSE(ToolTableChanged());
  EXPECT_EQ(GetToolStatus(3), 2);
  EXPECT_EQ(GetToolStatus(5), 0);
}

TEST_F(PartTools, TheToolboxSetUpRegistersTheToolListeners) {
  ResetPluginRegistries();
  const int32_t before = CountFileIOCallbacks(5);
  ASSERT_TRUE(RunAppStep("RegisterToolCallbacks"));
  EXPECT_EQ(CountFileIOCallbacks(5), before + 1);
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 1), 1);
  ASSERT_TRUE(RunAppStep("RegisterToolCallbacks"));  // once each
  EXPECT_EQ(CountFileIOCallbacks(5), before + 1);
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 1), 1);
  qv_ClearFileIOCallBack(5, &ToolsMachineChanged);
  ResetPluginRegistries();
}

}  // namespace
}  // namespace parttest

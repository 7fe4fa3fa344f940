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
#include "tools/keys/tool_info_keys.h"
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
    // Listeners a start-up in an earlier test registered (the compensated-path cache's) are not
    // the part's.
    ClearToolCallBacks();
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
  // Values written by key are saved with the tools.
  const int32_t flutes = 3, holderType = 3, material = 4;
  const double len = 2.75, tipRad = 0.0312;
  ASSERT_EQ(SetToolInfoI(3, 101, &flutes), 0);
  ASSERT_EQ(SetToolInfoI(3, 1, &material), 0);
  ASSERT_EQ(SetToolInfoD(3, 102, &len), 0);
  ASSERT_EQ(SetToolInfoI(7, 211, &holderType), 0);
  ASSERT_EQ(SetToolInfoD(7, 205, &tipRad), 0);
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
  // The reopened tools read by key: table rows of (tool, key, value).
  struct IntKey {
    int32_t tool, key, value;
  };
  for (const IntKey& k : {IntKey{3, 0, 0}, IntKey{7, 0, 1}, IntKey{3, 100, 1},
                          IntKey{7, 200, 0}, IntKey{3, 101, 3}, IntKey{3, 1, 4},
                          IntKey{7, 211, 3}, IntKey{7, 126, 9}}) {
    int32_t v = -99;
    ASSERT_EQ(GetToolInfoI(k.tool, k.key, &v), 0) << k.key;
    EXPECT_EQ(v, k.value) << "tool " << k.tool << " key " << k.key;
  }
  struct RealKey {
    int32_t tool, key;
    double value;
  };
  for (const RealKey& k : {RealKey{3, 104, 0.3125}, RealKey{3, 102, 2.75},
                           RealKey{7, 205, 0.0312}}) {
    double v = -99;
    ASSERT_EQ(GetToolInfoD(k.tool, k.key, &v), 0) << k.key;
    EXPECT_NEAR(v, k.value, 1e-9) << "tool " << k.tool << " key " << k.key;
  }
  char text[kToolInfoTextSize];
  ASSERT_EQ(GetToolInfoS(7, 2, text), 0);
  EXPECT_STREQ(text, "facing");
  int32_t none = 0;
  EXPECT_EQ(GetToolInfoI(5, 0, &none), -1);
  EXPECT_FALSE(ToolTableChanged());
  EXPECT_EQ(GetToolStatus(3), 2);
  EXPECT_EQ(GetToolStatus(5), 0);
}

TEST_F(PartTools, TheToolboxSetUpRegistersTheToolListeners) {
  ResetPluginRegistries();
  const int32_t before = CountFileIOCallbacks(5);
  // A machine change (event 5) reaches the tool frames' cache and the tools' own check.
  ASSERT_TRUE(RunAppStep("RegisterToolCallbacks"));
  EXPECT_EQ(CountFileIOCallbacks(5), before + 2);
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 1), 1);
  ASSERT_TRUE(RunAppStep("RegisterToolCallbacks"));  // once each
  EXPECT_EQ(CountFileIOCallbacks(5), before + 2);
  EXPECT_EQ(CountPluginCallbacks(PluginRegistry::kZurData, 1), 1);
  qv_ClearFileIOCallBack(5, &ToolsMachineChanged);
  ResetPluginRegistries();
}

}  // namespace
}  // namespace parttest

// The remembered tool orientations as the program wires them: the start-up step, the selected
// machine's key from the machine list, the part events, and the new tools that read them.
#include "app/machine_wiring.h"
#include "app/part_document_wiring.h"
#include "app/startup_hooks.h"
#include "document/tests/partio/partio_fixture.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "services/callback_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/session_holder_defs.h"
#include "tools/part/tool_table.h"

namespace parttest {
namespace {

class HolderDefsWiring : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    QVTools::RegisterToolKinds();
    WirePartDocument();
    WireMachineModule();
    ClearMachineList();
    GetSessionHolderDefs().Clear();
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    DisposeToolCellList();
    ClearMachineList();
    GetSessionHolderDefs().Clear();
    SetSessionHolderDefsHooks(SessionHolderDefsHooks{});
  }
  // A part made on the shipped machine `file` (made current first).
  void NewPartOn(const char* file, const char* part) {
    ASSERT_TRUE(AddAndSelectMachineFile((std::string(KV_MACHINES_DIR "/") + file).c_str()));
    ASSERT_TRUE(NewPart(part));
  }
};

TEST_F(HolderDefsWiring, NewToolsTakeTheOrientationsLastSetOnTheirMachineAndTurretGroup) {
  ASSERT_TRUE(IsAppStepRegistered("RegisterSessionHolderDefs"));
  ASSERT_TRUE(RunAppStep("RegisterSessionHolderDefs", false));

  NewPartOn("mill_3axis.mtk", "mill.ekvx");
  ASSERT_EQ(HasCurrentMachineDefs(), 0);
  // As the tool dialog host stores what the user set on a mill tool of turret group 1.
  SetMillOrientDefault(1, 1);
  ASSERT_EQ(NewToolFromLastUsed(4), 0);
  ASSERT_NE(QVTools::GetMillTool(4), nullptr);
  EXPECT_EQ(QVTools::GetMillTool(4)->GetOrientation(), 1);
  ASSERT_TRUE(ClosePart(true, false));

  // A lathe has its own store: its first part starts from the creation values.
  NewPartOn("lathe_2axis.mtk", "lathe.ekvx");
  EXPECT_EQ(GetMillOrientDefault(1), 3);
  ASSERT_EQ(NewToolFromLastUsed(2), 0);
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(2);
  ASSERT_NE(lathe, nullptr);
  SetHolderOrientDefault(1, lathe->GetHolderType(), 0, lathe);
  ASSERT_EQ(NewToolFromLastUsed(3), 0);
  ASSERT_NE(QVTools::GetLatheTool(3), nullptr);
  EXPECT_EQ(QVTools::GetLatheTool(3)->GetOrientation(), 0);
  ASSERT_TRUE(ClosePart(true, false));

  // Back on the mill, its orientation is still the one set there.
  NewPartOn("mill_3axis.mtk", "mill2.ekvx");
  EXPECT_EQ(GetMillOrientDefault(1), 1);
  ASSERT_EQ(NewToolFromLastUsed(5), 0);
  EXPECT_EQ(QVTools::GetMillTool(5)->GetOrientation(), 1);
}

}  // namespace
}  // namespace parttest

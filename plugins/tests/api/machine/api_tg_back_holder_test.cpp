// A turret group's back end set by a plug-in gives the mill tools on database holders their
// holder again: the holder offset is the holder's length from the test's own holder database
// plus the gauge length of the new back end.
#include <gtest/gtest.h>

#include "document/op_services.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "machine/tests/shipped_machine.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/holder_outlines.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

// One collet chuck 35 + 8 + 20 = 63 mm long, a second 80 mm long, and the back ends 8 and 0.
const char* kDb =
    "KVHOLDERDB 1\n"
    "mill 100 0 3 16 mm 22 32 42 0 0 35 8 20 0 0 Short chuck\n"
    "mill 101 0 3 16 mm 22 32 42 0 0 40 20 20 0 0 Long chuck\n"
    "backend 8 in 1.75 2.5 0 0 0 0.394 0.625 0 0 0 0 0 0 0\n"
    "backend 0 mm 44.45 63 0 0 0 10 15.9 0 0 0 0 0 0 0\n";

// Gauge lengths of the back ends, millimetres: kind 8 0.752 in, kind 0 22 mm.
constexpr double kGauge8 = 0.752 * 25.4;
constexpr double kGauge0 = 22.0;

class TurretBackHolderApi : public tooltest::HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    tooltest::RegisterToolKinds();
    InitBackendGaugeOffsets();
    tooltest::SetPart(true, false);
    OpenHolderDb("kv_back_holder", kDb);
    // The program's answers: the turret groups' back ends from the table, the tools' statuses
    // from the part's tool table.
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    InstallMachineTableServices();
    ResetToolTable();
    InstallToolTableServices();
  }
  void TearDown() override {
    ResetToolTable();
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    SetCurrentMachineDef(CMachDef{});
    HolderDbTest::TearDown();
  }
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  // A millimetre mill tool at turret group tg with a holder of a type and database id.
  static QVTools::QV_MillTool* Mill(int32_t n, int32_t tg, int32_t holderType, double id, int32_t status = 2) {
    EXPECT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::QV_MillTool* mill = QVTools::GetMillTool(n);
    EXPECT_NE(mill, nullptr);
    mill->SetUnits(QVTools::kToolMM);
    mill->SetTG(tg);
    mill->SetHolderType(QVTools::qv_teMHolderOpt(holderType));
    mill->SetHolderID(id);
    SetToolStatus(n, status);
    return mill;
  }
};

}  // namespace

TEST_F(TurretBackHolderApi, ANewBackEndGivesTheDatabaseHoldersOfMillToolsTheirNewOffset) {
  ASSERT_TRUE(IsHolderDBReady());
  UseShippedMachine("millturn_2flow.mtk");
  QVTools::QV_MillTool* upper = Mill(1, 1, 0, 100);
  QVTools::QV_MillTool* lower = Mill(2, 2, 0, 100);
  QVTools::QV_MillTool* own = Mill(3, 1, 2, 100);  // a holder of the tool's own, not the database's
  for (int32_t n : {1, 2}) UpdateToolHolderOutline(n);
  ASSERT_NEAR(upper->GetCustomHolderOffset(false), 63 + kGauge8, 1e-9);
  ASSERT_NEAR(lower->GetCustomHolderOffset(false), 63 + kGauge8, 1e-9);
  const double ownBefore = own->GetCustomHolderOffset(false);

  ASSERT_EQ(qv_SetTGBackHolder(1, 0), 0);
  EXPECT_NEAR(upper->GetCustomHolderOffset(false), 63 + kGauge0, 1e-9);
  EXPECT_NEAR(lower->GetCustomHolderOffset(false), 63 + kGauge8, 1e-9);  // the lower turret kept 8
  EXPECT_EQ(own->GetCustomHolderOffset(false), ownBefore);

  // The kind already stored: the tools are not touched, so a holder changed meanwhile keeps its
  // old outline and offset.
  upper->SetHolderID(101);
  ASSERT_EQ(qv_SetTGBackHolder(1, 0), 0);
  EXPECT_NEAR(upper->GetCustomHolderOffset(false), 63 + kGauge0, 1e-9);
  // A refused kind touches nothing either.
  EXPECT_EQ(qv_SetTGBackHolder(1, 33), -2);
  EXPECT_NEAR(upper->GetCustomHolderOffset(false), 63 + kGauge0, 1e-9);
  // Back to 8: the long chuck now, under back end 8.
  ASSERT_EQ(qv_SetTGBackHolder(1, 8), 0);
  EXPECT_NEAR(upper->GetCustomHolderOffset(false), 80 + kGauge8, 1e-9);
}

TEST_F(TurretBackHolderApi, ToolsNotInUseAreLeftAsTheyAre) {
  ASSERT_TRUE(IsHolderDBReady());
  UseShippedMachine("millturn_2flow.mtk");
  QVTools::QV_MillTool* idle = Mill(4, 1, 0, 100, 1);
  const double before = idle->GetCustomHolderOffset(false);
  ASSERT_EQ(qv_SetTGBackHolder(1, 0), 0);
  EXPECT_EQ(idle->GetCustomHolderOffset(false), before);
}

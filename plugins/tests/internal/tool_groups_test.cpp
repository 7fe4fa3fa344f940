// The turret-group settings the tool dialog's module reads and changes through the internal
// interface, on a machine of the test's own: two groups of their own flows, one locked with a
// shank size of its own, and a live position on either group or none.
#include <gtest/gtest.h>

#include <cmath>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"

namespace {

using namespace wp_test;

// The part-data notices of list 0 heard while a test runs.
int gNotices = 0;
void HearNotice() { ++gNotices; }

CMachDef Turrets(int32_t liveGroup) {
  CMachDef d;
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(WP(1, "X"));
  CTGDef t1 = TG(1, "Z", 2);
  t1.set_flow(1);
  t1.set_holder_lock(true);
  t1.set_shank_size(0.02);
  CTGDef t2 = TG(2, "Z", 3);
  t2.set_flow(2);
  CToolPos live;
  live.set_spins_tool(true);
  if (liveGroup == 1) t1.add_tool_pos(live);
  if (liveGroup == 2) t2.add_tool_pos(live);
  d.add_component(t1);
  d.add_component(t2);
  return d;
}

class ToolGroups : public MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    OpenPart();
    rPart.open = 1;
    Use(Turrets(0));
    ASSERT_GE(qv_AddZURDataCB(0, &HearNotice), 0);
  }
  void TearDown() override {
    RemovePluginCallback(PluginRegistry::kZurData, 0, reinterpret_cast<PluginProc>(&HearNotice));
    rPart.open = 0;
    MachineToolsTest::TearDown();
  }
};

TEST_F(ToolGroups, HolderLockAndFlowFollowTheGroups) {
  int32_t v = -5;
  ASSERT_EQ(qvi_GetTGHolderLocked(1, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(qvi_GetTGHolderLocked(2, &v), 0);
  EXPECT_EQ(v, 0);
  v = -5;
  for (int32_t tg : {0, 3, -1}) EXPECT_EQ(qvi_GetTGHolderLocked(tg, &v), -1) << tg;
  EXPECT_EQ(v, -5);
  EXPECT_EQ(qvi_GetTGHolderLocked(1, nullptr), -1);

  MakeMillTool(4, 2, 1);
  MakeMillTool(5, 1, 1);
  ASSERT_EQ(qvi_GetFlowFromTool(4, &v), 0);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(qvi_GetFlowFromTool(5, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(qvi_GetFlowFromTool(6, &v), 0);  // no such tool: no flow
  EXPECT_EQ(v, 0);
  EXPECT_EQ(qvi_GetFlowFromTool(4, nullptr), -1);
}

TEST_F(ToolGroups, AShankSizeIsInPartUnitsAndAChangeMarksThePart) {
  struct Case {
    bool inches;
    double perMetre;
  };
  for (const Case c : {Case{true, 39.37007874}, Case{false, 1000.0}}) {
    Use(Turrets(0));
    SetPartUnits(c.inches);
    double s = 0;
    ASSERT_EQ(qvi_GetTGShankSize(1, &s), 0);
    EXPECT_NEAR(s, 0.02 * c.perMetre, 1e-9) << c.inches;
    ASSERT_EQ(qvi_GetTGShankSize(7, &s), 0);  // no such group: an inch
    EXPECT_NEAR(s, 0.0254 * c.perMetre, 1e-9) << c.inches;

    SetPartChanged(false);
    gNotices = 0;
    // The same size within the tolerance: nothing is done.
    ASSERT_EQ(qvi_SetTGShankSize(1, 0.02 * c.perMetre + 1e-6), 0);
    EXPECT_FALSE(IsPartChanged());
    EXPECT_EQ(gNotices, 0);
    ASSERT_EQ(qvi_SetTGShankSize(1, 0.75), 0);
    ASSERT_EQ(qvi_GetTGShankSize(1, &s), 0);
    EXPECT_NEAR(s, 0.75, 1e-12);
    EXPECT_NEAR(GetTGDef(1)->get_shank_size(), 0.75 / c.perMetre, 1e-15);
    EXPECT_TRUE(IsPartChanged());
    EXPECT_EQ(gNotices, 1);
  }
  SetPartChanged(false);
  for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) EXPECT_EQ(qvi_SetTGShankSize(2, bad), -1) << bad;
  EXPECT_EQ(qvi_SetTGShankSize(3, 1.0), -1);
  EXPECT_FALSE(IsPartChanged());
  EXPECT_EQ(gNotices, 1);
  EXPECT_NEAR(GetTGDef(2)->get_shank_size(), 0.0254, 1e-15);
}

TEST_F(ToolGroups, ALiveToolIsOneOnAPositionThatSpinsIt) {
  EXPECT_FALSE(qvi_HasLiveTool());
  for (int32_t g : {1, 2}) {
    Use(Turrets(g));
    EXPECT_TRUE(qvi_HasLiveTool()) << g;
  }
}

}  // namespace

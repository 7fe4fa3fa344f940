// The ream page: the metric pre-drill default, the ream depth assist, the pre-drill found among
// the tools in use, and the tip group of its depth radios.
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/ream_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kReamPageWindow;

class ReamPageTest : public WizardTest {
 protected:
  CReam* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 10);
    auto* page = dynamic_cast<CReam*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
};

TEST_F(ReamPageTest, TheDefaultsInInchAndMetricParts) {
  ASSERT_NE(OpenPage(), nullptr);
  EXPECT_NEAR(GetItemReal(kW, 23), 0.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 19), 0.75, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 17), 0.7, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 25), 0.234, 1e-9);
  SwitchToMetric();
  ASSERT_NE(OpenPage(), nullptr);
  EXPECT_NEAR(GetItemReal(kW, 25), 6, 1e-9);  // 0.234 in is 5.9436 mm
  EXPECT_NEAR(GetItemReal(kW, 23), 6, 1e-9);
}

TEST_F(ReamPageTest, TheReamDepthDrillsThePreHoleDeeper) {
  ASSERT_NE(OpenPage(), nullptr);
  Type(17, 1.0);
  EXPECT_NEAR(GetItemReal(kW, 19), 1.1, 1e-9);  // the preference's default of 10 %
  EXPECT_NEAR(GetSecondDepth(), 1.0, 1e-9);
  EXPECT_NEAR(GetDepth(), 1.1, 1e-9);
}

TEST_F(ReamPageTest, ANewDiameterTakesTheDrillThatPassesThePreDrillLeast) {
  // 0.5 reamed: drills of radius within the preference's stock (0.001 to 0.01 a side).
  AddTool(1, holetest::ToolSpec{6, 0.49, 4.0, 118});  // fits, long
  AddTool(2, holetest::ToolSpec{6, 0.485, 2.0, 118}); // fits, shortest past the pre-drill
  AddTool(3, holetest::ToolSpec{6, 0.40, 1.5, 118});  // too small
  AddTool(4, holetest::ToolSpec{6, 0.49, 1.5, 135});  // another tip angle
  AddTool(5, holetest::ToolSpec{6, 0.49, 0.5, 118});  // too short
  ASSERT_NE(OpenPage(), nullptr);
  Type(23, 0.5);
  EXPECT_NEAR(GetItemReal(kW, 25), 0.485, 1e-9);
  EXPECT_NEAR(GetSecondDiameter(), 0.485, 1e-9);
  // No fitting drill: the pre-drill diameter stays.
  Type(23, 2.0);
  EXPECT_NEAR(GetItemReal(kW, 25), 0.485, 1e-9);
}

TEST_F(ReamPageTest, ThePointRadioSwitchesTheTipGroupOff) {
  CReam* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindItemPicture(36), 18455);
  Hit(kW, 35);
  for (int16_t item : {27, 28, 21}) EXPECT_FALSE(TKIsItemEnabled(kW, item)) << item;
  EXPECT_EQ(page->FindItemPicture(36), 18555);
  EXPECT_EQ(page->GetHelpIndex(34, 18434), 18228);
}

}  // namespace
}  // namespace wiztest

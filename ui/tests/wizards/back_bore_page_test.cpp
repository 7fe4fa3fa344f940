// The back-bore page: the stock's height as the through depth of a new hole, the preference's
// bottom clearance, what it writes into the hole, and a loaded hole's own steps and clearance.
#include <vector>

#include "machine/workpieces/wp_table.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/back_bore_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kBackBorePageWindow;

class BackBorePageTest : public WizardTest {
 protected:
  CBackBore* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 15);
    auto* page = dynamic_cast<CBackBore*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  static std::vector<int32_t> Checks() {
    std::vector<int32_t> out;
    for (int16_t item = 21; item <= 25; ++item) out.push_back(TKGetItemValue(kW, item));
    return out;
  }
};

TEST_F(BackBorePageTest, ANewBackBoreGoesThroughTheStock) {
  // The test part has no machine of its own: its work piece answers through the table's calls.
  const double height = GetWPStockMax(1, 2) - GetWPStockMin(1, 2);
  CBackBore* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 10), height, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 12), 1.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 8), 1.0, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 14), 0.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), HolePrefs::BackBoreClearance(), 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), 0.25, 1e-9);  // the preference's default
  EXPECT_EQ(TKGetPopUpValue(kW, 19), 1);
  EXPECT_EQ(page->FindItemPicture(18), 18824);
  EXPECT_NEAR(GetThroughDepth(), height, 1e-9);
  EXPECT_EQ(Checks(), (std::vector<int32_t>{GetStepWanted(0), GetStepWanted(1), GetStepWanted(15), GetStepWanted(16),
                                            GetStepWanted(17)}));
  TKSetPopUpValue(kW, 19, 3, false);
  Hit(kW, 8);  // a size event stores the page
  EXPECT_EQ(GetBorePasses(), 3);
  EXPECT_NEAR(GetSecondDiameter(), 1.0, 1e-9);
}

TEST_F(BackBorePageTest, ALoadedHoleKeepsItsStepsAndItsClearance) {
  SetHoleKind(kBackBoreHole);
  CWizHole& h = *CurrentWizHole();
  h.diameter = 0.9;
  h.depth = 0.2;
  for (int32_t s = 0; s < kHoleStepCount; ++s) h.stepWanted[s] = 0;
  h.stepWanted[16] = 1;
  SetBottomClearance(0.4);
  SetThroughDepth(1.5);
  h.fromRecord = 1;
  ASSERT_NE(OpenPage(), nullptr);
  EXPECT_NEAR(GetItemReal(kW, 12), 0.9, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 10), 1.5, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), 0.4, 1e-9);
  EXPECT_EQ(Checks(), (std::vector<int32_t>{0, 0, 0, 1, 0}));
  EXPECT_EQ(IsFromRecord(), 0);
}

}  // namespace
}  // namespace wiztest

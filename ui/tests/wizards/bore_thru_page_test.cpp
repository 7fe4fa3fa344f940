// The through-bore page: the stock's height as the through depth of a new hole, the preference's
// bottom clearance, the chamfer pair and what it writes into the hole.
#include "machine/workpieces/wp_table.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/bore_thru_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kBoreThruPageWindow;

class BoreThruPageTest : public WizardTest {
 protected:
  CBoreThru* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 14);
    auto* page = dynamic_cast<CBoreThru*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
};

TEST_F(BoreThruPageTest, ANewThroughBoreGoesThroughTheStockWithThePreferencesClearance) {
  const double height = GetWPStockMax(1, 2) - GetWPStockMin(1, 2);
  CBoreThru* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 16), 1.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 10), 0.03, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 8), 1.31, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 14), 1.218, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 12), height, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 18), 0.25, 1e-9);
  EXPECT_EQ(page->FindItemPicture(20), 18682);
  EXPECT_EQ(GetHoleKind(), kBoreThruHole);
  EXPECT_STREQ(page->Title(), "0:20");
}

TEST_F(BoreThruPageTest, TheChamferPairAndTheStoredHole) {
  ASSERT_NE(OpenPage(), nullptr);
  Type(8, 1.5);  // the outer diameter typed: the width follows
  EXPECT_NEAR(GetItemReal(kW, 10), 0.125, 1e-9);
  Type(16, 1.0);
  EXPECT_NEAR(GetItemReal(kW, 10), 0.25, 1e-9);
  Type(12, 2.0);
  TKSetPopUpValue(kW, 23, 2, false);
  Type(18, 0.1);
  EXPECT_NEAR(GetDiameter(), 1.0, 1e-9);
  EXPECT_NEAR(GetChamferSize(), 0.25, 1e-9);
  EXPECT_NEAR(GetThroughDepth(), 2.0, 1e-9);
  EXPECT_NEAR(GetBottomClearance(), 0.1, 1e-9);
  EXPECT_EQ(GetBorePasses(), 2);
  EXPECT_NEAR(GetSecondDiameter(), 1.218, 1e-9);
}

}  // namespace
}  // namespace wiztest

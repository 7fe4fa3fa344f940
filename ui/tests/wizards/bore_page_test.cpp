// The blind-bore page: its first values, the pre-drill's point below the pre-hole, the depth
// assist that drills the pre-hole the preference's percentage deeper, and the stored hole.
#include <cmath>

#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/bore_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kBorePageWindow;

// The point of a 118-degree drill of diameter d: half of it over the tangent of 59 degrees.
double Cone(double d) { return d / 2 / std::tan(59 * M_PI / 180); }

class BorePageTest : public WizardTest {
 protected:
  CBore* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 13);
    auto* page = dynamic_cast<CBore*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
};

TEST_F(BorePageTest, ANewBoreShowsItsDefaultsAndThePreDrillsPoint) {
  CBore* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 18), 1.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), 0.75, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 10), 0.03, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 8), 1.31, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 20), 1.218, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 14), 0.825, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 12), 0.825 + Cone(1.218), 1e-5);
  EXPECT_EQ(page->FindItemPicture(22), 18650);
  EXPECT_EQ(GetHoleKind(), kBoreHole);
  EXPECT_EQ(page->GetHelpIndex(27, 18727), 18221);
}

TEST_F(BorePageTest, TheBoreDepthDrillsThePreHoleDeeperByThePreferencesPercentage) {
  ASSERT_NE(OpenPage(), nullptr);
  Type(16, 1.0);
  EXPECT_NEAR(GetItemReal(kW, 14), 1.0 + 1.0 * HolePrefs::BorePreDrillPercent() / 100, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 14), 1.1, 1e-9);  // the preference's default of 10 %
  EXPECT_NEAR(GetItemReal(kW, 12), 1.1 + Cone(1.218), 1e-5);
  Type(20, 1.0);  // a new pre-hole: the point follows the full-diameter depth typed last
  EXPECT_NEAR(GetItemReal(kW, 12), 1.1 + Cone(1.0), 1e-5);
  EXPECT_NEAR(GetDepth(), 1.0, 1e-9);
  EXPECT_NEAR(GetSecondDepth(), 1.1, 1e-9);
  EXPECT_NEAR(GetSecondDiameter(), 1.0, 1e-9);
}

}  // namespace
}  // namespace wiztest

// The spot-face page: its first values, the chamfer pair, what it writes into the hole, its
// picture and help entries.
#include <vector>

#include "document/partio/dlog_defaults.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/spot_face_page.h"

namespace wiztest {
namespace {

// Opens the spot-face page through the wizard and checks what its items show, what reaches the
// hole and what is saved as defaults. Each test begins with OpenPage, because Type and the item
// reads address the page's own window. Type sets an item and then sends its event, so the page
// reacts as it does to a user's entry.
constexpr int16_t kW = kSpotFacePageWindow;

class SpotFacePageTest : public WizardTest {
 protected:
  CSpotFace* OpenPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 12);
    // The cast gives null when page 1 is of another class, so this also checks which page the
    // shape choice brought up.
    auto* page = dynamic_cast<CSpotFace*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    return page;
  }
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
};

TEST_F(SpotFacePageTest, ANewSpotFaceShowsTheDefaultsAndItsPicture) {
  CSpotFace* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 18), 0.266, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), 0.25, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 14), 0.139, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 12), 2 * 0.139 + 0.266, 1e-9);
  EXPECT_EQ(page->FindItemPicture(20), 18478);
  EXPECT_EQ(GetHoleKind(), kSpotFaceHole);
  const std::vector<int32_t> shown = {TKGetItemValue(kW, 8), TKGetItemValue(kW, 9), TKGetItemValue(kW, 10),
                                      TKGetItemValue(kW, 11)};
  EXPECT_EQ(shown, (std::vector<int32_t>{GetStepWanted(0), GetStepWanted(1), GetStepWanted(3), GetStepWanted(7)}));
  EXPECT_EQ(page->GetItemPictID(23, 1), 19150);
  EXPECT_EQ(page->GetItemPictID(21, 0), -1);
  EXPECT_STREQ(page->Title(), "0:18");
}

TEST_F(SpotFacePageTest, TheChamferPairAndTheStoredHole) {
  ASSERT_NE(OpenPage(), nullptr);
  Type(18, 0.5);
  Type(14, 0.1);
  EXPECT_NEAR(GetItemReal(kW, 12), 0.7, 1e-9);
  Type(18, 0.6);
  // The chamfer size typed into item 14 is held and the outer diameter follows: 0.6 + 2 x 0.1 =
  // 0.8.
  EXPECT_NEAR(GetItemReal(kW, 12), 0.8, 1e-9);
  Type(16, 0.125);
  EXPECT_NEAR(GetDiameter(), 0.6, 1e-9);
  EXPECT_NEAR(GetDepth(), 0.125, 1e-9);
  EXPECT_NEAR(GetChamferSize(), 0.1, 1e-9);
  SpotFacePageDefaults saved{};
  // The page is still open here, so typing alone must have stored the defaults.
  ASSERT_EQ(DlogDefaults(kW).Load(&saved, sizeof saved), 0);
  EXPECT_NEAR(saved.depth, 0.125, 1e-9);
  EXPECT_EQ(saved.lastChamferItem, 14);
}

TEST_F(SpotFacePageTest, AMetricPartsDefaultsAreRoundedMillimetres) {
  // The units change before the page opens, since the test reads its first values.
  SwitchToMetric();
  ASSERT_NE(OpenPage(), nullptr);
  EXPECT_NEAR(GetItemReal(kW, 18), 7, 1e-9);    // 6.7564
  EXPECT_NEAR(GetItemReal(kW, 16), 6, 1e-9);    // 6.35
  EXPECT_NEAR(GetItemReal(kW, 14), 4, 1e-9);    // 3.5306: above a millimetre, whole ones
}

}  // namespace
}  // namespace wiztest

// The pattern page: its clearance and top Z from the defaults, the saved defaults and a loaded
// hole, the point constructions it starts in the geometry palette, the picture of the hole kind,
// and the selection check when it is left.
#include <string>
#include <vector>

#include "geometry/select_list.h"
#include "machine/workpieces/wp_table.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/pattern_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kPatternWindow;

std::vector<std::string> gShell;

class PatternPageTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    gShell.clear();
    WizardShellHooks h;
    h.toggleActionsItem = [](int16_t item) { gShell.push_back("toggle " + std::to_string(item)); };
    h.startPointConstruction = [](int16_t n) { gShell.push_back("construction " + std::to_string(n)); };
    SetWizardShellHooks(h);
    GetGeoSelectList().Clear(false);
  }
  // Kind page, Drill, Next: the pattern page is current.
  void ToPatternPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 8);
    Hit(kDrillPageWindowNumber, kWizNextItem);
    ASSERT_EQ(GetWizardPageIndex(kHoleWizard), 2);
    ASSERT_NE(dynamic_cast<CPattern*>(GetWizardPage(kHoleWizard, 2)), nullptr);
  }
  static constexpr int16_t kDrillPageWindowNumber = 182;
};

TEST_F(PatternPageTest, TheDrillPagesNextShowsThePatternPageWithTheDefaults) {
  ToPatternPage();
  EXPECT_TRUE(Visible(kW));
  EXPECT_FALSE(Visible(182));
  EXPECT_NEAR(GetItemReal(kW, 18), 0.1, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 20), GetWPStockMax(1, 2), 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 16), GetWPPartOffsetCoord(1, 2) - GetWPStockMax(1, 2), 1e-9);
  EXPECT_FALSE(TKIsItemEnabled(kW, kWizFinishItem));
  CWizDlog* page = GetWizardPage(kHoleWizard, 2);
  EXPECT_EQ(page->FindItemPicture(22), 18267);
  EXPECT_EQ(page->FindItemPicture(23), 18903);  // a drill hole to the full diameter
  EXPECT_STREQ(page->Title(), "0:24");
}

TEST_F(PatternPageTest, AMetricPartsClearanceIsTheRoundedMillimetres) {
  SwitchToMetric();
  ToPatternPage();
  EXPECT_NEAR(GetItemReal(kW, 18), 3, 1e-9);  // 2.54 mm rounds to a whole millimetre
}

TEST_F(PatternPageTest, LeavingStoresTheHeightsAsTheHolesAndTheDefaults) {
  ToPatternPage();
  SetItemRealValue(kW, 18, 0.2);
  SetItemRealValue(kW, 20, -0.125);
  Hit(kW, 20);
  EXPECT_NEAR(GetItemReal(kW, 16), GetWPPartOffsetCoord(1, 2) + 0.125, 1e-9);
  Hit(kW, kWizNextItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 3);
  EXPECT_NEAR(GetClearance(), 0.2, 1e-9);
  EXPECT_NEAR(GetTopZ(), -0.125, 1e-9);
  // Nothing selected: the checker stays open, the selection note after what the drill page
  // left there (its steps without tools).
  ASSERT_NE(GetWindowOfNumber(kWizardCheckerWindow), nullptr);
  const int32_t count = GetCheckerLineCount(kWizardCheckerWindow);
  ASSERT_GE(count, 3);
  EXPECT_EQ(GetCheckerLine(kWizardCheckerWindow, count - 3), "0:91");
  EXPECT_EQ(GetCheckerLine(kWizardCheckerWindow, count - 2), "0:93");
  // The next run starts from the stored values.
  CloseHoleWizard();
  ToPatternPage();
  EXPECT_NEAR(GetItemReal(kW, 18), 0.2, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 20), -0.125, 1e-9);
}

TEST_F(PatternPageTest, AHoleFromAProcessShowsItsOwnHeights) {
  SetHoleKind(kDrillHole);
  CurrentWizHole()->fromRecord = 1;
  SetClearance(0.35);
  SetTopZ(0.5);
  DoWizardCommand(1);
  auto* page = dynamic_cast<CPattern*>(GetWizardPage(kHoleWizard, 2));
  ASSERT_NE(page, nullptr);
  EXPECT_NEAR(GetItemReal(kW, 18), 0.35, 1e-9);
  EXPECT_NEAR(GetItemReal(kW, 20), 0.5, 1e-9);
}

TEST_F(PatternPageTest, AConstructionButtonHidesThePageAndStartsThePaletteAfresh) {
  ToPatternPage();
  Hit(kW, 12);
  EXPECT_FALSE(Visible(kW));
  EXPECT_EQ(gShell, (std::vector<std::string>{"toggle 2", "construction 5"}));
  ShowPatternPage(false);
  EXPECT_TRUE(Visible(kW));
  CWizDlog* page = GetWizardPage(kHoleWizard, 2);
  EXPECT_EQ(page->GetItemPictID(8, 0), 29601);
  EXPECT_EQ(page->GetItemPictID(15, 1), 29708);
  EXPECT_EQ(page->GetItemPictID(23, 1), 18315);
  EXPECT_EQ(page->GetItemPictID(24, 0), -1);
}

TEST_F(PatternPageTest, TheHolePictureByKindAndDepth) {
  struct Case {
    int32_t kind;
    int32_t fullDiameter;
    int16_t picture;
  };
  const Case cases[] = {{1, 1, 18903}, {1, 0, 19003}, {2, 1, 18902}, {2, 0, 19002}, {3, 0, 19004},
                        {4, 1, 18905}, {4, 0, 19005}, {5, 0, 18906}, {6, 1, 18907}, {7, 0, 18908}, {8, 0, 18909}};
  EXPECT_EQ(PatternHolePicture(), 0);
  for (const Case& c : cases) {
    SetHoleKind(0);
    SetHoleKind(c.kind);
    SetDepthToFullDiameter(c.fullDiameter);
    EXPECT_EQ(PatternHolePicture(), c.picture) << c.kind << " " << c.fullDiameter;
  }
}

}  // namespace
}  // namespace wiztest

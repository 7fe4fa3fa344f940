// The drill page: its first values in inch and metric parts, the linked chamfer and depth items,
// the tip group that follows the depth radios, what it writes into the hole and its defaults, and
// a hole loaded from a process.
#include <cmath>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/partio/dlog_defaults.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/drill_page.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kDrillPageWindow;

class DrillPageTest : public WizardTest {
 protected:
  // The wizard opened and the Drill button clicked: the drill page is current.
  CDrill* OpenDrillPage() {
    DoWizardCommand(1);
    Hit(kHoleShapeWindow, 8);
    auto* page = dynamic_cast<CDrill*>(GetWizardPage(kHoleWizard, 1));
    EXPECT_NE(page, nullptr);
    EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 1);
    return page;
  }
  static double Value(int16_t item) { return GetItemReal(kW, item); }
  // A value typed into an item, then the item's event.
  static void Type(int16_t item, double value) {
    SetItemRealValue(kW, item, value);
    Hit(kW, item);
  }
  static std::vector<int32_t> Checks() {
    return {TKGetItemValue(kW, 8), TKGetItemValue(kW, 9), TKGetItemValue(kW, 10)};
  }
  static std::vector<int32_t> HoleSteps() { return {GetStepWanted(0), GetStepWanted(1), GetStepWanted(3)}; }
};

struct FirstValues {
  bool metric;
  double diameter, depth, chamfer, outer;
};

TEST_F(DrillPageTest, ANewHoleShowsThePagesDefaultsInInchAndMetricParts) {
  const FirstValues cases[] = {{false, 0.25, 1.0, 0.02, 0.29}, {true, 6, 25, 0.5, 7}};
  for (const FirstValues& c : cases) {
    if (c.metric) SwitchToMetric();
    ASSERT_NE(OpenDrillPage(), nullptr) << c.metric;
    EXPECT_NEAR(Value(19), c.diameter, 1e-9) << c.metric;
    EXPECT_NEAR(Value(15), c.depth, 1e-9) << c.metric;
    EXPECT_NEAR(Value(13), c.chamfer, 1e-9) << c.metric;
    EXPECT_NEAR(Value(11), c.outer, 1e-9) << c.metric;
    // The hole has the page's values and the steps its kind proposes for them.
    EXPECT_NEAR(GetDiameter(), c.diameter, 1e-9);
    EXPECT_NEAR(GetDepth(), c.depth, 1e-9);
    EXPECT_EQ(GetDepthToFullDiameter(), 1);
    EXPECT_EQ(Checks(), HoleSteps());
    EXPECT_NE(Checks(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(TKIsItemEnabled(kW, kWizNextItem));
    EXPECT_FALSE(TKIsItemEnabled(kW, kWizFinishItem));
    EXPECT_STREQ(GetWizardPage(kHoleWizard, 1)->Title(), "0:14");
    EXPECT_STREQ(GetWizardPage(kHoleWizard, 1)->PageNumberText(), "2");
  }
}

TEST_F(DrillPageTest, TheEmptyAngleListsGiveTheStandardAnglesAndThePointDepthFollows) {
  LoadAngleTables();  // the stored tables made, then emptied
  double v = 0;
  AngleTableAccess(0, 4, &v, 0);
  AngleTableAccess(1, 4, &v, 0);
  SaveAngleTables();
  ASSERT_NE(OpenDrillPage(), nullptr);
  char text[256] = {};
  TKGetPopUpEntryTextC(kW, 23, text);
  EXPECT_STREQ(text, "[ 45 ]");
  TKGetPopUpEntryTextC(kW, 21, text);
  EXPECT_STREQ(text, "[ 118 ]");
  // The point of a 118-degree drill of 0.25: half its diameter over the tangent of half the angle.
  const double cone = 0.125 / std::tan(59 * M_PI / 180);
  EXPECT_NEAR(Value(17), 1.0 + cone, 1e-5);
  Type(17, 1.5);  // the point depth typed: the full-diameter depth follows
  EXPECT_NEAR(Value(15), 1.5 - cone, 1e-5);
  Type(19, 0.5);  // a new diameter moves the older of the pair, the full-diameter depth
  EXPECT_NEAR(Value(17), 1.5, 1e-9);
  EXPECT_NEAR(Value(15), 1.5 - 0.25 / std::tan(59 * M_PI / 180), 1e-5);
  EXPECT_DOUBLE_EQ(GetTipAngle(), 118);
  EXPECT_DOUBLE_EQ(GetChamferAngle(), 45);
}

TEST_F(DrillPageTest, TheChamferFollowsTheItemTypedLast) {
  ASSERT_NE(OpenDrillPage(), nullptr);
  Type(19, 0.5);
  Type(13, 0.1);
  EXPECT_NEAR(Value(11), 0.7, 1e-9);
  Type(19, 0.6);
  EXPECT_NEAR(Value(13), 0.1, 1e-9);
  EXPECT_NEAR(Value(11), 0.8, 1e-9);
  Type(11, 1.0);  // the outer diameter typed: the width follows from now on
  EXPECT_NEAR(Value(13), 0.2, 1e-9);
  Type(19, 0.8);
  EXPECT_NEAR(Value(11), 1.0, 1e-9);
  EXPECT_NEAR(Value(13), 0.1, 1e-9);
  EXPECT_NEAR(GetChamferSize(), 0.1, 1e-9);
  EXPECT_NEAR(GetDiameter(), 0.8, 1e-9);
  // The page's defaults follow every stored change.
  DrillPageDefaults saved{};
  ASSERT_EQ(DlogDefaults(kW).Load(&saved, sizeof saved), 0);
  EXPECT_NEAR(saved.diameter, 0.8, 1e-9);
  EXPECT_NEAR(saved.chamferSize, 0.1, 1e-9);
  EXPECT_EQ(saved.lastChamferItem, 11);
}

TEST_F(DrillPageTest, ThePointRadioSwitchesTheTipGroupOff) {
  CDrill* page = OpenDrillPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindItemPicture(30), 18419);
  Hit(kW, 29);
  EXPECT_EQ(TKGetItemValue(kW, 28), 0);
  for (int16_t item : {21, 22, 17}) EXPECT_FALSE(TKIsItemEnabled(kW, item)) << item;
  EXPECT_EQ(page->FindItemPicture(30), 18519);
  EXPECT_EQ(page->LastEditedTipItem(), 15);
  Hit(kW, 8);  // a step toggled stores the page, the radio with it
  EXPECT_EQ(GetDepthToFullDiameter(), 0);
  Hit(kW, 28);
  for (int16_t item : {21, 22, 17}) EXPECT_TRUE(TKIsItemEnabled(kW, item)) << item;
  EXPECT_EQ(page->FindItemPicture(30), 18419);
}

TEST_F(DrillPageTest, ToggledStepsStayAndNoStepLeavesNextOff) {
  ASSERT_NE(OpenDrillPage(), nullptr);
  const std::vector<int32_t> proposed = Checks();
  for (int16_t item : {8, 9, 10})
    if (TKGetItemValue(kW, item)) Hit(kW, item);
  EXPECT_EQ(Checks(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(HoleSteps(), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_FALSE(TKIsItemEnabled(kW, kWizNextItem));
  Type(15, 0.75);  // a size change proposes the kind's steps again
  EXPECT_EQ(Checks(), proposed);
  EXPECT_TRUE(TKIsItemEnabled(kW, kWizNextItem));
}

TEST_F(DrillPageTest, AHoleFromAProcessKeepsItsValuesAndStepsAndAnUnlistedAngleIsReported) {
  SetHoleKind(kDrillHole);
  CWizHole& h = *CurrentWizHole();
  h.diameter = 0.375;
  h.depth = 0.6;
  h.chamferSize = 0.03;
  h.chamferAngle = 37;
  for (int32_t s = 0; s < kHoleStepCount; ++s) h.stepWanted[s] = 0;
  h.stepWanted[1] = 1;
  h.fromRecord = 1;
  ASSERT_NE(OpenDrillPage(), nullptr);
  EXPECT_NEAR(Value(19), 0.375, 1e-9);
  EXPECT_NEAR(Value(15), 0.6, 1e-9);
  EXPECT_NEAR(Value(13), 0.03, 1e-9);
  EXPECT_EQ(Checks(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(IsFromRecord(), 0);
  ASSERT_GE(GetCheckerLineCount(kWizardCheckerWindow), 2);
  EXPECT_EQ(GetCheckerLine(kWizardCheckerWindow, 0), "0:182");
  EXPECT_EQ(GetCheckerLine(kWizardCheckerWindow, 1), "[37] 0:183");
}

TEST_F(DrillPageTest, BackKeepsTheHoleAndNextGoesOnToThePatternPage) {
  ASSERT_NE(OpenDrillPage(), nullptr);
  Type(19, 0.3);
  Hit(kW, kWizBackItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 0);
  EXPECT_NEAR(GetDiameter(), 0.3, 1e-9);
  Hit(kHoleShapeWindow, 8);  // the same kind: a fresh page on the same hole
  EXPECT_NEAR(Value(19), 0.3, 1e-9);
  Alerts();
  Hit(kW, kWizNextItem);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 2);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(Visible(kW));
}

// The window's update as the program's dialog events run it: the page's phase before, the region
// erased and the items drawn over it, the phase after.
void RunWindowUpdate(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  CDlog* d = DialogObjectOf(window);
  ASSERT_TRUE(w && d);
  d->Slot23(1);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  RgnHandle update = NewRgn();
  GetWindowUpdateRgn(w, update);
  EraseRgn(update);
  DisposeRgn(update);
  BeginUpdate(w);
  DrawDialog(w);
  EndUpdate(w);
  SetPort(saved);
  d->Slot23(0);
}

// Whether the edit order's frame (the item's rectangle grown by 4, in the highlight colour) is
// drawn round the item: the middle of its top and bottom edges.
bool Framed(int16_t window, int16_t item) {
  WindowPtr w = GetWindowOfNumber(window);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, item, &type, &h, &box);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(w));
  const RGBColor c = ZmkColor(12);
  const uint32_t mark = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  const int32_t x = (box.left + box.right) / 2;
  return kvimage::PixelAt(img, x, box.top - 4) == mark && kvimage::PixelAt(img, x, box.bottom + 3) == mark;
}

TEST_F(DrillPageTest, TheFrameMarksTheItemOfEachPairTypedLastAndMovesWhenTheOtherIsTyped) {
  struct Pair {
    int16_t first, other;
    double typed;
  };
  // The chamfer by its outer diameter or width, the depth to the full diameter or to the point.
  const Pair pairs[] = {{11, 13, 0.05}, {15, 17, 0.6}};
  ASSERT_NE(OpenDrillPage(), nullptr);
  WindowPtr w = GetWindowOfNumber(kW);
  ASSERT_NE(w, nullptr);
  // The whole page drawn (as when it is first shown): each pair's most recent item is framed.
  InvalWindowRect(w, &w->portRect);
  RunWindowUpdate(kW);
  for (const Pair& p : pairs) {
    EXPECT_TRUE(Framed(kW, p.first)) << p.first;
    EXPECT_FALSE(Framed(kW, p.other)) << p.other;
  }
  for (const Pair& p : pairs) {
    Type(p.other, p.typed);
    RunWindowUpdate(kW);
    EXPECT_TRUE(Framed(kW, p.other)) << p.other;
    EXPECT_FALSE(Framed(kW, p.first)) << p.first;
  }
  // A later full redraw keeps the frames where the typing left them.
  InvalWindowRect(w, &w->portRect);
  RunWindowUpdate(kW);
  for (const Pair& p : pairs) {
    EXPECT_TRUE(Framed(kW, p.other)) << p.other;
    EXPECT_FALSE(Framed(kW, p.first)) << p.first;
  }
}

}  // namespace
}  // namespace wiztest

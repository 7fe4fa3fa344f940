// The hole kind page: its kind buttons' pictures, the click that makes the hole and moves on, and
// the page it starts on for a hole that exists already.
#include "toolkit/items/dlog_item_rec.h"
#include "ui/tests/wizards/wizard_fixture.h"

namespace wiztest {
namespace {

int16_t NormalPict(int16_t item) {
  DlogItemRec* r = TKItemRec(kHoleShapeWindow, item);
  return r ? r->data.textPictButton.normalPict : int16_t(0);
}

TEST_F(WizardTest, KindButtonsShowTheirLabelsAndPictures) {
  DoWizardCommand(1);
  auto* shape = dynamic_cast<CHoleShape*>(GetWizardPage(kHoleWizard, 0));
  ASSERT_NE(shape, nullptr);
  for (int16_t item = 8; item <= 15; ++item) {
    ASSERT_EQ(TKGetItemKind(kHoleShapeWindow, item), kTKTextPictButton) << item;
    const DlogItemRec* r = TKItemRec(kHoleShapeWindow, item);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->data.textPictButton.style.text + 1),
                          r->data.textPictButton.style.text[0]),
              "0:" + std::to_string(item - 2))
        << item;
    const int16_t normal = r->data.textPictButton.normalPict, pressed = r->data.textPictButton.pressedPict;
    EXPECT_EQ(normal, 18018 + item) << item;
    EXPECT_EQ(pressed, 18118 + item) << item;
  }
  EXPECT_EQ(shape->GetItemPictID(8, 0), 18026);
  EXPECT_EQ(shape->GetItemPictID(15, 1), 18133);
  shape->SelectHoleKind(3);
  EXPECT_EQ(NormalPict(10), 18063);
  shape->SelectHoleKind(6);
  EXPECT_EQ(NormalPict(10), 18028);
  EXPECT_EQ(NormalPict(13), 18066);
  EXPECT_EQ(shape->ChosenKind(), 6);
}

TEST_F(WizardTest, AKindWithoutItsPageMakesTheHoleAndAlertsThatThePageIsMissing) {
  // A maker that makes no page stands for a kind whose page is not there.
  SetHolePageMaker(kBoltHole, [] { return static_cast<CWizDlog*>(nullptr); });
  DoWizardCommand(1);
  Hit(kHoleShapeWindow, 11);
  EXPECT_EQ(GetHoleKind(), kBoltHole);
  ASSERT_NE(CurrentWizHole(), nullptr);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 0);
  EXPECT_TRUE(TKIsItemEnabled(kHoleShapeWindow, kWizNextItem));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:5"});
}

TEST_F(WizardTest, AClickOnAKindMovesOnAtOnceAndAnotherKindReplacesThePage) {
  SetHolePageMaker(1, [] { return static_cast<CWizDlog*>(new TestPage(182, 2)); });
  SetHolePageMaker(5, [] { return static_cast<CWizDlog*>(new TestPage(186, 2)); });
  DoWizardCommand(1);
  Hit(kHoleShapeWindow, 8);
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 1);
  EXPECT_TRUE(Visible(182));
  EXPECT_FALSE(Visible(kHoleShapeWindow));
  SetDiameter(0.4);
  Hit(182, kWizBackItem);
  // The same kind again keeps the hole; another kind starts a fresh one in a page of its own.
  Hit(kHoleShapeWindow, 8);
  EXPECT_DOUBLE_EQ(GetDiameter(), 0.4);
  Hit(182, kWizBackItem);
  Hit(kHoleShapeWindow, 12);  // Spot Face
  EXPECT_EQ(GetHoleKind(), 5);
  EXPECT_DOUBLE_EQ(GetDiameter(), -1.0);
  EXPECT_EQ(GetWindowOfNumber(182), nullptr);
  EXPECT_TRUE(Visible(186));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WizardTest, AnOpenedWizardShowsTheKindOfTheCurrentHole) {
  SetHoleKind(7);
  DoWizardCommand(1);
  auto* shape = dynamic_cast<CHoleShape*>(GetWizardPage(kHoleWizard, 0));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->ChosenKind(), 7);
  EXPECT_EQ(NormalPict(14), 18067);
  EXPECT_TRUE(TKIsItemEnabled(kHoleShapeWindow, kWizNextItem));
}

TEST_F(WizardTest, KindZeroMakesNoPage) {
  DoWizardCommand(1);
  CWizDlog* shape = GetWizardPage(kHoleWizard, 0);
  Hit(kHoleShapeWindow, kWizNextItem);  // reached only by a script: the button is off
  EXPECT_EQ(GetWizardPageIndex(kHoleWizard), 0);
  EXPECT_EQ(GetWizardPage(kHoleWizard, 1), nullptr);
  EXPECT_EQ(GetWizardPage(kHoleWizard, 0), shape);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"1:5"});
}

}  // namespace
}  // namespace wiztest

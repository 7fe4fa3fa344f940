// The hole-data preferences dialog: it shows the record, OK takes the edited items into it and
// Cancel leaves it, the angle tables are edited through their access function and put back on
// Cancel, and the wizard's menu entry runs it modally through the event queue.
#include <cstring>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/wizards/wizard_fixture.h"
#include "ui/wizards/hole/bore_info_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"

namespace wiztest {
namespace {

constexpr int16_t kW = kHoleWizardPrefsWindow;

std::vector<double> Table(int32_t t) {
  std::vector<double> out;
  for (int32_t i = 0; i < AngleTableAccess(t, 0, nullptr, 0); ++i) {
    double v = 0;
    AngleTableAccess(t, 1, &v, i);
    out.push_back(v);
  }
  return out;
}

std::vector<std::string> PopupTexts(int16_t item) {
  std::vector<std::string> out;
  MenuHandle m = TKGetPopUpMenu(kW, item);
  const int16_t was = TKGetPopUpValue(kW, item);
  for (int16_t e = 1; m && e <= CountMItems(m); ++e) {
    TKSetPopUpValue(kW, item, e, false);
    char text[256] = {};
    TKGetPopUpEntryTextC(kW, item, text);
    out.push_back(text);
  }
  TKSetPopUpValue(kW, item, was, false);
  return out;
}

class BoreInfoPrefsTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    LoadAngleTables();  // 45; 118 and 180
    record_ = DefaultHoleWizardPrefs(false);
    dialog_ = new CBoreInfoPrefs(record_);
    ASSERT_TRUE(OpenNewDialog(dialog_));
  }
  void TearDown() override {
    if (GetWindowOfNumber(kW)) CloseSlotWindow(kW);
    WizardTest::TearDown();
  }
  HoleWizardPrefs record_{};
  CBoreInfoPrefs* dialog_ = nullptr;
};

struct Shown {
  size_t offset;
  double value;
};

TEST_F(BoreInfoPrefsTest, EveryKindOfValueIsShownInItsItem) {
  const Shown cases[] = {{2, 0.05}, {18, 90}, {26, 2}, {142, 0.05}, {174, 0.025}, {214, 0.05}, {306, 1}, {338, 200}};
  for (const Shown& c : cases) {
    const int16_t item = CBoreInfoPrefs::ItemOfField(c.offset);
    ASSERT_GT(item, 0) << c.offset;
    EXPECT_EQ(TKGetItemKind(kW, item), kTKNumericEditText) << c.offset;
    EXPECT_NEAR(GetItemReal(kW, item), c.value, 1e-9) << c.offset;
  }
  for (size_t flag : {302u, 326u}) {
    const int16_t item = CBoreInfoPrefs::ItemOfField(flag);
    EXPECT_EQ(TKGetItemKind(kW, item), kTKCheck) << flag;
    EXPECT_EQ(TKGetItemValue(kW, item), 0) << flag;
  }
  EXPECT_EQ(CBoreInfoPrefs::ItemOfField(346), -1);  // the access function is no item
  EXPECT_EQ(PopupTexts(kChamferTablePopup), std::vector<std::string>{"45"});
  EXPECT_EQ(PopupTexts(kTipTablePopup), (std::vector<std::string>{"118", "180"}));
}

TEST_F(BoreInfoPrefsTest, OkTakesTheEditedItemsAndNothingElse) {
  SetItemRealValue(kW, CBoreInfoPrefs::ItemOfField(158), 0.07);  // small bore allowance C
  SetItemRealValue(kW, CBoreInfoPrefs::ItemOfField(68), 3);       // counterbore dwell
  Hit(kW, CBoreInfoPrefs::ItemOfField(326));  // the flag's check box turns on
  HoleWizardPrefs edited = record_;
  dialog_->Finish(true, &edited);
  // Copies of the packed fields: the record's doubles and counts lie at odd offsets.
  const double allowance = edited.smallBoreAllowances[2];
  const int16_t dwell = edited.counterboreDwellRevs;
  const int32_t peckKind = edited.peckKind;
  EXPECT_DOUBLE_EQ(allowance, 0.07);
  EXPECT_EQ(dwell, 3);
  EXPECT_EQ(peckKind, 1);
  // Every other byte as it was.
  HoleWizardPrefs expected = record_;
  expected.smallBoreAllowances[2] = 0.07;
  expected.counterboreDwellRevs = 3;
  expected.peckKind = 1;
  EXPECT_EQ(std::memcmp(&edited, &expected, offsetof(HoleWizardPrefs, angleTableAccess)), 0);
  // Cancel leaves the record alone.
  HoleWizardPrefs untouched = record_;
  dialog_->Finish(false, &untouched);
  EXPECT_EQ(std::memcmp(&untouched, &record_, sizeof untouched), 0);
}

TEST_F(BoreInfoPrefsTest, TheTablesAreEditedInPlaceAndCancelPutsThemBack) {
  SetItemRealValue(kW, kChamferTableValue, 30);
  Hit(kW, kChamferTableAdd);
  Hit(kW, kChamferTableAdd);  // already there: once
  EXPECT_EQ(Table(0), (std::vector<double>{45, 30}));
  EXPECT_EQ(PopupTexts(kChamferTablePopup), (std::vector<std::string>{"45", "30"}));
  TKSetPopUpValue(kW, kTipTablePopup, 2, false);
  Hit(kW, kTipTableRemove);
  EXPECT_EQ(Table(1), std::vector<double>{118});
  Hit(kW, kTipTableRemove);
  Hit(kW, kTipTableRemove);  // empty: nothing more
  EXPECT_TRUE(Table(1).empty());
  EXPECT_FALSE(TKIsItemEnabled(kW, kTipTableRemove));
  dialog_->Finish(false, &record_);
  EXPECT_EQ(Table(0), std::vector<double>{45});
  EXPECT_EQ(Table(1), (std::vector<double>{118, 180}));
}

TEST_F(BoreInfoPrefsTest, TheWizardsMenuEntryRunsItModallyAndEscapeCancels) {
  CloseSlotWindow(kW);
  HoleWizardHooks hooks = GetHoleWizardHooks();
  hooks.callBoreInfo = RunBoreInfoDialog;
  SetHoleWizardHooks(hooks);
  HoleWizardPrefs before{};
  GetHoleWizardPrefs(&before);
  PostEvent(EventKind(keyDown), 0x1B);
  DoHoleWizardMenu(1);
  EXPECT_EQ(GetWindowOfNumber(kW), nullptr);
  HoleWizardPrefs after{};
  GetHoleWizardPrefs(&after);
  EXPECT_EQ(std::memcmp(&before, &after, offsetof(HoleWizardPrefs, angleTableAccess)), 0);
  EXPECT_EQ(Table(1), (std::vector<double>{118, 180}));
}

}  // namespace
}  // namespace wiztest

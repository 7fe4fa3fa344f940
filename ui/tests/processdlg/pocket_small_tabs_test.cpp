// The pocket process dialog's DT tab (window 136) and tool-relative values tab (window 135) over
// the current pocket process: the DT tab's set-up, radios, presets, pop-up and check with their
// enable rules, and the tool tab's lengths against the record's fractions of the tool diameter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/processes.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/dt_tab.h"
#include "ui/processdlg/pocket_cam_tab.h"
#include "ui/tests/processdlg/palettes_fixture.h"

namespace {

using namespace OpInfoDT;

// Mode and choices are plain numbers in the record, and each radio stands for one value of one of
// them. The fixture works on process 1 with tool 1, an end mill of radius 0.25, and puts the
// toolkit hooks back for the test that replaces them.
class DTTabTest : public procdlgtest::PalettesTest {
 protected:
  void SetUp() override {
    PalettesTest::SetUp();
    saved_ = GetToolkitHooks();
    EndMill(1, 0.25, 0.0);
  }
  void TearDown() override {
    SetToolkitHooks(saved_);
    PalettesTest::TearDown();
  }
  // The choices need four entries, since the loop reads indexes 0 to 3. The switch byte is the
  // opposite of what check 26 shows, so the default of 0 opens the check on.
  static trOpInfo Pocket(int32_t mode, std::vector<int32_t> choices = {0, 0, 0, 0}, uint8_t sw = 0) {
    trOpInfo r = Mill(2);
    r.set(OpInfoCut::kPocketType, int32_t(1));
    r.set(kMode, mode);
    const OpInfoField<int32_t> f[] = {kChoice1, kChoice2, kChoice3, kChoice4};
    for (int i = 0; i < 4; ++i) r.set(f[i], choices[size_t(i)]);
    r.set(kSwitch, sw);
    return r;
  }
  // Returns null if the window is not a DT tab, which is why callers assert on the result before
  // using it.
  DTTab* Open(const trOpInfo& r) {
    MakeCurrent(1, r, 1);
    EXPECT_TRUE(OpenDTTab(kDTTabWindow));
    return dynamic_cast<DTTab*>(DialogObjectOf(kDTTabWindow));
  }
  // A click on an item as the shell routes it: the hit, then the commit.
  static void Click(DTTab* tab, int16_t item) {
    EventRecord e{};
    tab->ItemHit(item, e);
    tab->StoreItem(item);
  }
  // Read from the record, not from the radios, so it shows what was stored.
  static std::vector<int32_t> Choices() {
    const trOpInfo r = Now();
    return {r.get(kChoice1), r.get(kChoice2), r.get(kChoice3), r.get(kChoice4)};
  }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kDTTabWindow, item); }
  static int32_t Value(int16_t item) { return TKGetItemValue(kDTTabWindow, item); }
  ToolkitHooks saved_{};
};

TEST_F(DTTabTest, TheSetUpShowsTheRecord) {
  trOpInfo r = Pocket(3, {2, 0, 1, 0}, 1);
  r.set(kMenuChoice, int32_t(1));
  DTTab* tab = Open(r);
  ASSERT_NE(tab, nullptr);
  // Mode m lights radio 20 + m, here 23. Value v of choice n lights radio 4 + n + 4v: choice 1 at
  // 2 gives 4 + 1 + 8 = 13, and choice 3 at 1 gives 4 + 3 + 4 = 11.
  for (int16_t item : {23, 13, 6, 11, 8}) EXPECT_EQ(Value(item), 1) << item;
  for (int16_t item : {20, 21, 22, 5, 9, 10, 14, 7, 15, 12, 16}) EXPECT_EQ(Value(item), 0) << item;
  // Pop-up entries count from 1 and the stored choice from 0, so 1 shows as entry 2.
  EXPECT_EQ(TKGetPopUpValue(kDTTabWindow, 25), 2);
  EXPECT_TRUE(Enabled(25));  // choice 3 is 1
  EXPECT_EQ(Value(26), 0);   // the switch byte is 1
  // Disabled because choices 1 and 3 are not 0.
  EXPECT_FALSE(Enabled(26));
  for (int16_t item = 5; item <= 16; ++item) EXPECT_TRUE(Enabled(item)) << item;
}

// Pop-up 25 is free when choice 3 or 4 is 1, and check 26 when all four choices are 0. Item 9
// stands for the choice radios, which are free in mode 3 and locked in modes 0 to 2.
TEST_F(DTTabTest, ModesPresetTheChoices) {
  struct Case {
    int16_t radio;
    int32_t mode;
    std::vector<int32_t> choices;
    std::vector<int16_t> on;
    bool popUp, choicesFree, check;
  };
  const Case cases[] = {
      {21, 1, {0, 0, 1, 1}, {5, 6, 11, 12}, true, false, false},
      {22, 2, {2, 2, 0, 0}, {13, 14, 7, 8}, false, false, false},
      {20, 0, {0, 0, 0, 0}, {5, 6, 7, 8}, false, false, true},
      {23, 3, {0, 0, 0, 0}, {5, 6, 7, 8}, false, true, true},
  };
  // The rows run on one page, each starting from what the row before left. These first choices
  // differ from the first row's in all four places, so that preset has to write each of them.
  DTTab* tab = Open(Pocket(0, {1, 1, 2, 2}));
  ASSERT_NE(tab, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radio " << c.radio);
    Click(tab, c.radio);
    EXPECT_EQ(Now().get(kMode), c.mode);
    EXPECT_EQ(Choices(), c.choices);
    for (int16_t item : c.on) EXPECT_EQ(Value(item), 1) << item;
    EXPECT_EQ(Enabled(25), c.popUp);
    EXPECT_EQ(Enabled(9), c.choicesFree);
    EXPECT_EQ(Enabled(26), c.check);
  }
}

TEST_F(DTTabTest, InTheCustomModeAnyChoiceTurnsTheCheckOffAndDisablesIt) {
  DTTab* tab = Open(Pocket(3));
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(Enabled(26));
  EXPECT_EQ(Value(26), 1);
  EXPECT_EQ(Now().get(kSwitch), 0);
  Click(tab, 14);  // choice 2 = 2
  EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 2, 0, 0}));
  EXPECT_EQ(Value(26), 0);
  EXPECT_FALSE(Enabled(26));
  // The check went off without being clicked, and the switch byte has to follow it.
  EXPECT_EQ(Now().get(kSwitch), 1);
  EXPECT_FALSE(Enabled(25));
  Click(tab, 12);  // choice 4 = 1 frees the pop-up
  EXPECT_TRUE(Enabled(25));
  // Back to all 0: the check is free again, and stays off.
  Click(tab, 6);
  Click(tab, 8);
  EXPECT_TRUE(Enabled(26));
  EXPECT_EQ(Value(26), 0);
  Click(tab, 26);
  EXPECT_EQ(Value(26), 1);
  EXPECT_EQ(Now().get(kSwitch), 0);
}

TEST_F(DTTabTest, ThePopUpStoresItsEntryLessOneIn32Bits) {
  ToolkitHooks h = GetToolkitHooks();
  h.isScript = [] { return true; };
  h.scriptPopUpChoice = [](int16_t, int16_t* entry) {
    *entry = 3;
    return true;
  };
  SetToolkitHooks(h);
  // Choices 3 and 4 are 1, which leaves the pop-up enabled for the click.
  trOpInfo r = Pocket(1, {0, 0, 1, 1});
  r.bytes[3790] = 0x55;  // whatever was there, the choice's upper bytes are written as zero
  r.bytes[3791] = 0x55;
  DTTab* tab = Open(r);
  ASSERT_NE(tab, nullptr);
  Click(tab, 25);
  // Entry 3 is stored as 2. A store of only 16 bits would leave the filler in the upper half and
  // read back as 0x55550002.
  EXPECT_EQ(Now().get(kMenuChoice), 2);
  EXPECT_EQ(Now().bytes[3790], 0);
  EXPECT_EQ(Now().bytes[3791], 0);
}

// Mode 7 matches no radio. The choices are free as in mode 3, and the check is disabled because
// choice 2 is 1. Opening must not correct the record, so 7 is still there afterwards.
TEST_F(DTTabTest, AModeOutsideTheRangeShowsNoModeAndFollowsTheCustomRules) {
  DTTab* tab = Open(Pocket(7, {0, 1, 0, 0}, 0));
  ASSERT_NE(tab, nullptr);
  for (int16_t item : {20, 21, 22, 23}) EXPECT_EQ(Value(item), 0) << item;
  EXPECT_TRUE(Enabled(5));
  EXPECT_FALSE(Enabled(26));
  EXPECT_EQ(Now().get(kMode), 7);
  EXPECT_EQ(Choices(), (std::vector<int32_t>{0, 1, 0, 0}));
}

// Items below 100 give 31900 plus the item. From 100 on, the item less 100 is added and the sign
// is negative, so 100 gives -31900.
TEST_F(DTTabTest, HelpIndices) {
  DTTab* tab = Open(Pocket(0));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetHelpIndex(100, 0), -31900);
  EXPECT_EQ(tab->GetHelpIndex(20, 0), 31920);
  EXPECT_EQ(tab->GetHelpIndex(5, 0), 31905);
}

// ---- The tool-relative values tab --------------------------------------------------------------

constexpr OpInfoField<double> kShare{3350}, kStep{3366}, kSplit{3512};

class PktCamTabTest : public procdlgtest::PalettesTest {
 protected:
  CPktCamTab* Open(const trOpInfo& r, int16_t tool) {
    MakeCurrent(1, r, tool);
    EXPECT_TRUE(OpenPktCamTab(kPktCamTabWindow));
    return dynamic_cast<CPktCamTab*>(DialogObjectOf(kPktCamTabWindow));
  }
  static trOpInfo Pocket(double share, double step, double split) {
    trOpInfo r = Mill(2);
    r.set(kShare, share);
    r.set(kStep, step);
    r.set(kSplit, split);
    return r;
  }
  static double Shown(int16_t item) { return GetItemReal(kPktCamTabWindow, item); }
  // Sends the hit alone, with no StoreItem after it, because this tab stores its values while
  // handling the hit.
  static void Click(CPktCamTab* tab, int16_t item) {
    EventRecord e{};
    tab->ItemHit(item, e);
  }
};

TEST_F(PktCamTabTest, LengthsAreShownAndStoredAsFractionsOfTheDiameter) {
  struct Case {
    double rad, share, step, split;     // the tool radius and the stored fractions
    double shown2, shown5, shown8;      // what the tab shows
    double typed2, typed5, typed8;      // what is typed
    double stored2, stored5, stored8;   // the fractions stored
  };
  const Case cases[] = {
      // Diameter 0.5: 0.4 shows 0.2 and 0.25 stores 0.5; R - 0.2 * 0.5 = 0.15.
      {0.25, 0.4, 0.3, 0.2, 0.2, 0.15, 0.15, 0.25, 0.05, 0.1, 0.5, 0.4, 0.2},
      // A stored split above 0.5 shows 0; a negative entry stores as if 0 had been typed.
      {0.25, 0.4, 0.3, 0.7, 0.2, 0.0, 0.15, 0.2, -0.3, 0.15, 0.4, 0.5, 0.3},
      // Diameter 1.
      {0.5, 0.1, 0.6, 0.25, 0.1, 0.25, 0.6, 0.3, 0.5, 0.2, 0.3, 0.0, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.rad << " split " << c.split);
    EndMill(1, c.rad, 0.0);
    CPktCamTab* tab = Open(Pocket(c.share, c.step, c.split), 1);
    ASSERT_NE(tab, nullptr);
    EXPECT_NEAR(Shown(2), c.shown2, 1e-9);
    EXPECT_NEAR(Shown(5), c.shown5, 1e-9);
    EXPECT_NEAR(Shown(8), c.shown8, 1e-9);
    // Filling the items stores nothing yet; the three values are taken together at the click
    // below.
    SetItemReal(kPktCamTabWindow, 2, c.typed2);
    SetItemReal(kPktCamTabWindow, 5, c.typed5);
    SetItemReal(kPktCamTabWindow, 8, c.typed8);
    Click(tab, 1);  // a static text: the values are stored all the same
    EXPECT_NEAR(Now().get(kShare), c.stored2, 1e-12);
    EXPECT_NEAR(Now().get(kSplit), c.stored5, 1e-12);
    EXPECT_NEAR(Now().get(kStep), c.stored8, 1e-12);
    // The same hit also writes the pocket defaults.
    EXPECT_NEAR(Defaults(2, 2).get(kShare), c.stored2, 1e-12);
    // Closed so that the next row opens the tab on its own radius.
    CloseAllWindows();
  }
}

// With this tool, item 2 shows and stores the share as it is, without a diameter. Items 5 and 8
// show only -1 and 0, and what is typed there is not stored: the split stays 0.2 and the step 0.3.
TEST_F(PktCamTabTest, ALatheToolShowsMinusOneAndZeroAndStoresTheShareUnscaled) {
  ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(200), "", nullptr), 0);
  CPktCamTab* tab = Open(Pocket(0.4, 0.3, 0.2), 2);
  ASSERT_NE(tab, nullptr);
  EXPECT_NEAR(Shown(5), -1.0, 1e-12);
  EXPECT_NEAR(Shown(8), 0.0, 1e-12);
  EXPECT_NEAR(Shown(2), 0.4, 1e-12);
  SetItemReal(kPktCamTabWindow, 2, 0.6);
  SetItemReal(kPktCamTabWindow, 5, 0.1);
  SetItemReal(kPktCamTabWindow, 8, 0.1);
  Click(tab, 10);
  EXPECT_DOUBLE_EQ(Now().get(kShare), 0.6);
  EXPECT_DOUBLE_EQ(Now().get(kSplit), 0.2);
  EXPECT_DOUBLE_EQ(Now().get(kStep), 0.3);
}

TEST_F(PktCamTabTest, AProcessNotInUseShowsMinusOneAndStoresNothing) {
  EndMill(1, 0.25, 0.0);
  CPktCamTab* tab = Open(Pocket(0.4, 0.3, 0.2), 1);
  ASSERT_NE(tab, nullptr);
  // The tab stays open while the current process moves to one that was never made. LoadValues then
  // has no record to show, and the click after it must not write to process 1 either.
  SetCurrentProcess(5);
  tab->LoadValues();
  EXPECT_NEAR(Shown(5), -1.0, 1e-12);
  EXPECT_NEAR(Shown(8), -1.0, 1e-12);
  SetItemReal(kPktCamTabWindow, 2, 0.9);
  Click(tab, 2);
  // Process 1 is made current again before its record is compared with the fractions it was opened
  // with.
  SetCurrentProcess(1);
  EXPECT_DOUBLE_EQ(Now().get(kShare), 0.4);
  EXPECT_DOUBLE_EQ(Now().get(kSplit), 0.2);
}

// The base here is 28100: item 2 gives 28102, and item 100 starts the negative range at -28100.
TEST_F(PktCamTabTest, ChecksAreHiddenAndHelpIndicesFollowTheBases) {
  EndMill(1, 0.25, 0.0);
  CPktCamTab* tab = Open(Pocket(0.4, 0.3, 0.2), 1);
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(TKIsItemVisible(kPktCamTabWindow, 10));
  EXPECT_FALSE(TKIsItemVisible(kPktCamTabWindow, 11));
  EXPECT_EQ(tab->GetHelpIndex(2, 0), 28102);
  EXPECT_EQ(tab->GetHelpIndex(100, 0), -28100);
}

}  // namespace

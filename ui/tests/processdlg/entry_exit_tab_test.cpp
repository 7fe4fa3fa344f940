// The entry and exit tab of the contour dialog: its enable rules, the parameter columns that
// keep their own defaults, the own exit, the main tab's allowance radios and mirrors; and the
// helix, ramp and plunge point dialogs with their tool-relative value, slope and angle.
#include "ui/processdlg/entry_exit_tab.h"

#include "ui/processdlg/entry_dialogs.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/tests/processdlg/contour_tabs_fixture.h"

namespace {

using namespace contourtest;
namespace EF = EntryExitFields;

// The contour dialog's entry and exit tab is driven in window 136 and its main tab in window 132.
// The pocket test further down reuses kMain for the pocket main page but opens its entry and exit
// tab in window 369.
constexpr int16_t kTab = 136, kMain = 132;

class EntryExit : public ContourTabsTest {
 protected:
  // An advanced entry (kind 2) on column A, the exit its own.
  static trOpInfo Advanced() {
    // Both columns use the same record fields, so 3592, 3593 and 3610 hold whichever column is
    // active. The uneven values 0.11 and 0.33 let a test tell column A's numbers from column B's
    // after a switch.
    trOpInfo r = Contour();
    r.set(EF::entryKind, 2);
    r.set(EF::entryColumn, 1);
    r.set(EF::exitRepeatsEntry, uint8_t(0));
    r.set(F<uint8_t>(3592), uint8_t(1));
    r.set(F<double>(3593), 0.11);
    r.set(F<double>(3610), 0.33);
    return r;
  }
};

TEST_F(EntryExit, EnableRulesFollowTheKindTheColumnAndItsChecks) {
  struct Case {
    int32_t kind;
    int32_t column;
    // Zeros only pad the lists to four entries; the loops skip them, so item 0 is not asked about.
    int16_t enabled[4];
    int16_t disabled[4];
  };
  const Case cases[] = {
      {0, 1, {3, 5, 0, 0}, {7, 10, 41, 51}},
      {1, 1, {7, 0, 0, 0}, {3, 5, 10, 41}},
      {2, 1, {10, 41, 45, 12}, {51, 55, 43, 3}},  // check 12 on: 41; check 13 off: not 43
      {2, 0, {11, 55, 51, 18}, {41, 45, 53, 59}},  // check 18 on: 51; 19 and 22 off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.column);
    trOpInfo r = Advanced();
    r.set(EF::entryKind, c.kind);
    r.set(EF::entryColumn, c.column);
    OpenDialog(r);
    for (int16_t i : c.enabled)
      if (i) EXPECT_TRUE(Enabled(kTab, i)) << i;
    for (int16_t i : c.disabled)
      if (i) EXPECT_FALSE(Enabled(kTab, i)) << i;
  }
}

TEST_F(EntryExit, WithoutTheOwnExitEveryExitItemIsDisabled) {
  trOpInfo r = Advanced();
  // The exit gets kind 2 and column 1, with which its items can be enabled, so the disabled state
  // below comes from exitRepeatsEntry alone.
  r.set(EF::exitKind, 2);
  r.set(EF::exitColumn, 1);
  r.set(EF::exitRepeatsEntry, uint8_t(1));
  OpenDialog(r);
  ASSERT_FALSE(On(kTab, 90));
  for (int16_t i = 24; i <= 40; ++i) EXPECT_FALSE(Enabled(kTab, i)) << i;
  for (int16_t i = 61; i <= 85; i += 2) EXPECT_FALSE(Enabled(kTab, i)) << i;
  // Box 90 shows the inverse of the stored flag: it is off while exitRepeatsEntry is 1, and the
  // hit writes 0.
  Hit(kTab, 90);
  EXPECT_EQ(Now().get(EF::exitRepeatsEntry), 0);
  EXPECT_TRUE(Enabled(kTab, 24));
  EXPECT_TRUE(Enabled(kTab, 27));
  EXPECT_TRUE(Enabled(kTab, 71));
}

TEST_F(EntryExit, SwitchingTheColumnStoresItsValuesAndLoadsTheOthersDefaults) {
  // Column B's last values, stored as its section.
  trOpInfo b = Advanced();
  b.set(F<uint8_t>(3592), uint8_t(0));
  b.set(F<double>(3593), 0.77);
  b.set(F<double>(3610), 0.88);
  // The inactive column has no place in the record and survives only in its defaults section, 28
  // for B and 27 for A. The section must be filled before the dialog opens, because the tab shows
  // the inactive column from there. Saving answers 1 here, while loading answers 0.
  ASSERT_EQ(SaveProcessDefaults(b, 28), 1);
  OpenDialog(Advanced());
  // The inactive column shows its section's values.
  EXPECT_NEAR(Real(kTab, 55), 0.88, 1e-9);
  EXPECT_NEAR(Real(kTab, 45), 0.33, 1e-9);
  // Radio 11 chooses column B. Column A's values must reach section 27 before section 28 is loaded
  // over the same fields, or 0.11 and 0.33 would be lost.
  Hit(kTab, 11);
  const trOpInfo now = Now();
  EXPECT_EQ(now.get(EF::entryColumn), 0);
  EXPECT_DOUBLE_EQ(now.get(F<double>(3593)), 0.77);
  EXPECT_DOUBLE_EQ(now.get(F<double>(3610)), 0.88);
  trOpInfo a{};
  ASSERT_EQ(LoadProcessDefaults(a, 27), 0);
  EXPECT_DOUBLE_EQ(a.get(F<double>(3593)), 0.11);
  EXPECT_DOUBLE_EQ(a.get(F<double>(3610)), 0.33);
  EXPECT_EQ(a.get(F<uint8_t>(3592)), 1);
  // Each column shows its own values: B the record, A its stored defaults.
  EXPECT_NEAR(Real(kTab, 55), 0.88, 1e-9);
  EXPECT_NEAR(Real(kTab, 45), 0.33, 1e-9);
  EXPECT_FALSE(On(kTab, 18));
  EXPECT_TRUE(On(kTab, 12));
}

TEST_F(EntryExit, WhileTheExitRepeatsTheEntryTheEntryColumnAlsoBecomesTheExitsDefaults) {
  trOpInfo r = Advanced();
  r.set(EF::exitRepeatsEntry, uint8_t(1));
  OpenDialog(r);
  Hit(kTab, 11);  // stores column A first
  trOpInfo exit{};
  ASSERT_EQ(LoadProcessDefaults(exit, 29), 0);
  // The exit's fields lie 72 after the entry's: 3592 becomes 3664, 3593 becomes 3665 and 3610
  // becomes 3682. Section 29 therefore holds the entry's 1, 0.11 and 0.33 under the exit's
  // offsets.
  EXPECT_DOUBLE_EQ(exit.get(F<double>(3665)), 0.11);
  EXPECT_DOUBLE_EQ(exit.get(F<double>(3682)), 0.33);
  EXPECT_EQ(exit.get(F<uint8_t>(3664)), 1);
}

TEST_F(EntryExit, ColumnValuesAreStoredInTheRecordAndTheColumnsSection) {
  OpenDialog(Advanced());
  // One commit writes both places: 0.44 reaches field 3618 of the record and of section 27 without
  // a column switch or closing the dialog.
  Type(kTab, 47, 0.44);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3618)), 0.44);
  trOpInfo a{};
  ASSERT_EQ(LoadProcessDefaults(a, 27), 0);
  EXPECT_DOUBLE_EQ(a.get(F<double>(3618)), 0.44);
  Type(kTab, 5, 0.06);
  EXPECT_DOUBLE_EQ(Now().get(EF::entryValueB), 0.06);
}

TEST_F(EntryExit, TheEntryKindRadiosSetTheContourMainTabsAllowanceRadios) {
  struct Case {
    int16_t radio;
    bool repeats;
    bool r12, r18, r22;
  };
  // Main tab radio 12 answers entry kind 0 and radio 18 kind 1, but only while the exit repeats
  // the entry. With an exit of its own, or with kind 2, radio 22 is on.
  const Case cases[] = {{1, true, true, false, false},  {1, false, false, false, true},
                        {2, true, false, true, false},  {2, false, false, false, true},
                        {9, true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio * 10 + c.repeats);
    trOpInfo r = Contour();
    // Starting from kind 2 makes the hits on radios 1 and 2 real changes; radio 9 chooses the kind
    // that is already set.
    r.set(EF::entryKind, 2);
    r.set(EF::exitRepeatsEntry, uint8_t(c.repeats ? 1 : 0));
    OpenDialog(r);
    Hit(kTab, c.radio);
    EXPECT_EQ(Now().get(EF::entryKind), c.radio == 1 ? 0 : c.radio == 2 ? 1 : 2);
    EXPECT_EQ(On(kMain, 12), c.r12);
    EXPECT_EQ(On(kMain, 18), c.r18);
    EXPECT_EQ(On(kMain, 22), c.r22);
  }
}

TEST_F(EntryExit, MainTabAllowancesAreMirroredIntoTheTab) {
  OpenDialog(Contour());
  struct Case {
    int16_t mainItem;
    int16_t mirrors[2];
  };
  for (const Case c : {Case{13, {61, 3}}, Case{16, {63, 5}}, Case{19, {65, 7}}}) {
    TKEnableItem(kMain, c.mainItem, true);
    // The values differ by item (0.195, 0.24 and 0.285), so a mirror joined to the wrong main tab
    // item would show a wrong number.
    Type(kMain, c.mainItem, 0.015 * c.mainItem);
    for (int16_t m : c.mirrors) EXPECT_NEAR(Real(kTab, m), 0.015 * c.mainItem, 1e-9) << m;
  }
  // Item 41 gives 31800 + 41, while item 100 gives the bare base with a minus sign.
  EXPECT_EQ(DialogObjectOf(kTab)->GetHelpIndex(41, 0), 31841);
  EXPECT_EQ(DialogObjectOf(kTab)->GetHelpIndex(100, 0), -31800);
}

TEST_F(EntryExit, OnAPocketTheTabInWindow369SetsThePocketMainPagesRadiosAndValues) {
  trOpInfo r = Contour();
  r.setKind(2);
  // Field offsets mean different things by process kind: 3213 is an int32 here, but a double in a
  // drilling record. The template type has to match the record's kind.
  r.set(F<int32_t>(3213), 1);  // the offset style, which shows the allowances
  r.set(EF::exitRepeatsEntry, uint8_t(1));
  CloseAll();
  MakeCurrent(r, 1);
  ASSERT_TRUE(NewDlogWindow(124, 131)) << "the pocket dialog's window";
  ASSERT_TRUE(OpenPockMainTab(kMain));
  ASSERT_TRUE(OpenEntryExitTab(369)) << "dialog 158 in window 369";
  ASSERT_EQ(CurrentEntryExitTab(), EntryExitTabOf(369));
  Hit(369, 2);
  // Entry kind 1 turns on radio 152 here, as it turns on radio 18 on the contour main tab. Item 7
  // likewise feeds item 154, where the contour tab pairs it with main item 19.
  EXPECT_EQ(Now().get(EF::entryKind), 1);
  EXPECT_TRUE(On(kMain, 152));
  EXPECT_FALSE(On(kMain, 39));
  EXPECT_FALSE(On(kMain, 153));
  Type(369, 7, 0.07);
  EXPECT_NEAR(Real(kMain, 154), 0.07, 1e-9);
  // The pocket page's allowances reach the tab through the mirror.
  MirrorMainEntryValue(37, 0.04);
  EXPECT_NEAR(Real(369, 61), 0.04, 1e-9);
  EXPECT_NEAR(Real(369, 3), 0.04, 1e-9);
}

// ---- Helix, ramp and plunge point ----------------------------------------------------------

class EntryDialogs : public ContourTabsTest {
 protected:
  static CDlog* OpenEntry(int16_t window, const trOpInfo& r, int16_t tool) {
    CloseAll();
    MakeCurrent(r, tool);
    // The record and tool must be current before the dialog opens on them. False keeps the
    // record's own values; true loads the defaults of the chosen kind over them.
    OpenEntryDialog(window, false);
    return DialogObjectOf(window);
  }
  static trOpInfo Entry(double slope, double relative) {
    trOpInfo r = Contour();
    r.set(F<double>(3720), slope);
    r.set(F<double>(3728), relative);
    return r;
  }
};

TEST_F(EntryDialogs, HelixDiameterSlopeAndAngleKeepItem5InStep) {
  CDlog* d = OpenEntry(kHelixEntryWindow, Entry(0.1, 1.0), 1);
  ASSERT_NE(d, nullptr) << "dialog 69";
  // Item 5 shows the stored factor times the tool radius.
  EXPECT_NEAR(Real(kHelixEntryWindow, 5), 0.25, 1e-9);
  // Item 5 becomes pi * 0.1 * 10 = 3.14159, and the record keeps it as a multiple of the tool
  // radius: 3.14159 / 0.25 = 12.566.
  Type(kHelixEntryWindow, 12, 10);
  EXPECT_NEAR(Real(kHelixEntryWindow, 5), 3.14159, 1e-5);
  EXPECT_NEAR(Now().get(F<double>(3728)), 3.14159265358979 * 0.1 * 10 / 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3744)), 10);
  // A right angle has no finite tangent, so 90 degrees is stored as slope 0, which the dialog
  // treats as no slope at all.
  Type(kHelixEntryWindow, 19, 90);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3720)), 0);
  // Slope 0: the diameter is item 5 as it stands.
  EXPECT_NEAR(Now().get(F<double>(3744)), Real(kHelixEntryWindow, 5), 1e-5);
  trOpInfo d36{};
  ASSERT_EQ(LoadProcessDefaults(d36, 36), 0);
  EXPECT_DOUBLE_EQ(d36.get(F<double>(3720)), 0);
  EXPECT_EQ(d->GetHelpIndex(5, 0), 23505);
  // The picture follows the focused item.
  struct Case {
    int16_t focus, pict;
  };
  for (const Case c : {Case{5, 3202}, Case{8, 3205}, Case{12, 3204}, Case{19, 3203}, Case{2, 3201}}) {
    // Selecting 0 to 32767 takes the item's whole text and makes it the focused item. That has to
    // come before the hit, after which the picture is read.
    SelectDialogItemText(GetWindowOfNumber(kHelixEntryWindow), c.focus, 0, 32767);
    Hit(kHelixEntryWindow, 15);
    EXPECT_EQ(static_cast<CHelix*>(d)->Picture(), c.pict) << c.focus;
  }
  EXPECT_EQ(Now().get(F<int32_t>(3708)), 1);  // radio 15: direction 1
}

TEST_F(EntryDialogs, RampLengthFromItem5AndTheSlope) {
  OpenEntry(kRampEntryWindow, Entry(0.25, 0), 1);
  ASSERT_NE(DialogObjectOf(kRampEntryWindow), nullptr) << "dialog 68";
  Type(kRampEntryWindow, 5, 1);
  // The length is item 5 over twice the slope: 1 / (2 * 0.25) = 2. The other way round, a length
  // of 3 gives 2 * 0.25 * 3 = 1.5 in item 5.
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3736)), 2);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3728)), 4);  // 1 over the radius 0.25
  Type(kRampEntryWindow, 12, 3);
  EXPECT_NEAR(Real(kRampEntryWindow, 5), 1.5, 1e-9);
  // With no slope the length keeps its stored value.
  Type(kRampEntryWindow, 8, 0);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3736)), 3);
  EXPECT_NEAR(Real(kRampEntryWindow, 12), 3, 1e-9);
  EXPECT_FALSE(TKIsItemVisible(kRampEntryWindow, 20));
  Hit(kRampEntryWindow, 19);
  EXPECT_TRUE(TKIsItemVisible(kRampEntryWindow, 20));
  EXPECT_EQ(Now().get(F<int32_t>(3708)), 3);
}

TEST_F(EntryDialogs, WithoutAToolRadiusItem5IsStoredAndShownAsTyped) {
  for (int16_t window : {kRampEntryWindow, kHelixEntryWindow}) {
    SCOPED_TRACE(window);
    // Tool 0 leaves no radius to divide by. The typed 0.8 is stored unscaled, which keeps infinity
    // out of the record, and the reopened dialog must not multiply it by a radius of 0.
    OpenEntry(window, Entry(0.25, 0), 0);
    Type(window, 5, 0.8);
    EXPECT_DOUBLE_EQ(Now().get(F<double>(3728)), 0.8);
    EXPECT_TRUE(std::isfinite(Now().get(F<double>(3728))));
    CloseAll();
    OpenEntryDialog(window, false);
    EXPECT_NEAR(Real(window, 5), 0.8, 1e-9);
  }
}

TEST_F(EntryDialogs, AValueWithinTheRoundingOfTheStoredOneIsNotCommitted) {
  OpenEntry(kRampEntryWindow, Entry(0.25, 0), 1);
  trOpInfo r = Now();
  r.set(F<double>(3736), 2.0);
  SetProcessOpInfo(1, r);
  // The typed length differs from the stored one by less than 0.001 of the length tolerance.
  SetItemReal(kRampEntryWindow, 12, 2.0 + 0.0005 * xAccuracy);
  DialogObjectOf(kRampEntryWindow)->StoreItem(12);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3736)), 2.0);
  SetItemReal(kRampEntryWindow, 12, 2.0 + 0.01);
  DialogObjectOf(kRampEntryWindow)->StoreItem(12);
  EXPECT_NEAR(Now().get(F<double>(3736)), 2.01, 1e-5);
}

TEST_F(EntryDialogs, AChosenKindLoadsItsDefaultsAndThePlungePointIsStored) {
  trOpInfo defaults = Entry(0.5, 0);
  ASSERT_EQ(SaveProcessDefaults(defaults, 35), 1);
  MakeCurrent(Entry(0.1, 0), 1);
  // The record has slope 0.1 and section 35 has 0.5, so reading 0.5 afterwards shows that the
  // defaults were loaded.
  OpenEntryDialog(kRampEntryWindow, true);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3720)), 0.5);
  CloseAll();
  OpenEntry(kPlungeEntryWindow, Contour(), 1);
  ASSERT_NE(DialogObjectOf(kPlungeEntryWindow), nullptr) << "dialog 36";
  Type(kPlungeEntryWindow, 1, 1.5);
  Type(kPlungeEntryWindow, 2, -2.5);
  // The plunge point keeps a double at 3708, where the helix and ramp dialogs keep their int32
  // direction. Its defaults go to section 4.
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3708)), 1.5);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3716)), -2.5);
  trOpInfo d4{};
  ASSERT_EQ(LoadProcessDefaults(d4, 4), 0);
  EXPECT_DOUBLE_EQ(d4.get(F<double>(3716)), -2.5);
}

}  // namespace

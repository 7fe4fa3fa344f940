// The item rules of the mill process tabs on headless dialogs: the bore tab by cycle, allowance
// mode and pass style, the entry-options and walls windows, and the level check of Allow.
#include "ui/processdlg/mill_tab_item_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"
#include "services/run_mode.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

using Items = std::set<int16_t>;

// Each test opens one headless dialog with Open, writes process 1 with DrillProcess where the rule
// reads it, calls the rule and compares item sets. The window table, process list and level check
// outlive a test, so SetUp and TearDown reset them.
class MillTabItemRules : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    savedSilent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    SetCurrentGroupId(0);
    InitProcessList();
  }
  void TearDown() override {
    // A test may have installed its own level check; left in place it would go on deciding for the
    // tests after it.
    SetItemLevelCheck(nullptr);
    for (int16_t w : open_) {
      TKCloseDialog(w);
      // A record handle still in the table after the close is freed here, and the entry is cleared
      // so that the next test finds no stale handle.
      if (gWindowTable[w].itemRecords) DisposeHandle(gWindowTable[w].itemRecords);
      gWindowTable[w].itemRecords = nullptr;
    }
    SetCurrentProcess(0);
    DisposeProcessList();
    // The next test's process list is made afresh, as the first one's was.
    SetCurrentGroupId(0);
    qvi_SetSilent(savedSilent_);
    QDShutdown();
  }
  // A dialog of `count` items: the checks and radios (radio groups by the first of each pair)
  // set up as such, every other item a numeric field.
  void Open(int16_t window, int16_t count, const Items& checks, const std::vector<std::pair<int16_t, int16_t>>& radios) {
    DitlRecord ditl;
    for (int16_t i = 1; i <= count; ++i) {
      bool control = checks.count(i) != 0;
      for (auto [a, b] : radios) control = control || i == a || i == b;
      // The rectangles are empty because the tests look at item state, not at layout.
      ditl.items.push_back({0, {0, 0, 0, 0}, uint8_t(control ? ctrlItem + chkCtrl : editText), "0"});
    }
    const std::vector<uint8_t> bytes = EncodeDitl(ditl);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    Rect bounds{100, 100, 300, 400};
    WindowPtr d = NewDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                            kFirstWindowOfClass(), true, 0, h);
    ASSERT_NE(d, nullptr);
    // The toolkit calls below are given only the window number, so the dialog has to be in the
    // table before them.
    gWindowTable[window].window = d;
    gWindowTable[window].kindTag = 0x444C4F47;  // 'DLOG'
    TKInitItemRecords(window);
    // This pass makes every item numeric, so it must come before the check and radio set-up, which
    // it would otherwise overwrite.
    for (int16_t i = 1; i <= count; ++i)
      TKInitNumericEditText(true, window, i, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    for (int16_t i : checks) TKInitCheck(true, 0, window, i, 0);
    // Both radios get the first one's number as their group: the pair 25, 26 becomes group 25.
    for (auto [a, b] : radios) {
      TKInitRadio(true, a, false, window, a, 0);
      TKInitRadio(true, a, false, window, b, 0);
    }
    open_.push_back(window);
  }
  // The record starts from zeros on each call, so nothing carries over from an earlier cycle, and
  // `style` goes into the alternate allowance mode field.
  static void DrillProcess(int32_t cycle, int32_t mode, int32_t style, uint8_t flag1 = 0, uint8_t flag2 = 0) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(0);
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kAllowanceMode, mode);
    info.set(OpInfoDrill::kAltAllowanceMode, style);
    info.set(OpInfoField<uint8_t>{3364}, flag1);
    info.set(OpInfoField<uint8_t>{3365}, flag2);
    info.set(OpInfoDrill::kBoreZLevels, uint16_t(7));
    // The slot is made only on the first call; later calls replace its record, which lets a test
    // change cycles with the dialog still open.
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
  }
  // Only the candidates are looked at, so an expected set says nothing about items outside them.
  static Items Where(int16_t window, Items candidates, bool (*test)(int16_t, int16_t)) {
    Items out;
    for (int16_t i : candidates)
      if (test(window, i)) out.insert(i);
    return out;
  }
  static Items Enabled(int16_t window, Items candidates) { return Where(window, candidates, TKIsItemEnabled); }
  static Items Visible(int16_t window, Items candidates) { return Where(window, candidates, TKIsItemVisible); }
  static Items On(int16_t window, Items candidates) {
    return Where(window, candidates, [](int16_t w, int16_t i) { return TKGetItemValue(w, i) != 0; });
  }

  int32_t savedSilent_ = 0;
  std::vector<int16_t> open_;
};

// Items 42, 45 and 48 are not candidates, so the style tests make no statement about them.
const Items kStyleItems{37, 38, 39, 40, 41, 43, 44, 46, 47, 49};


TEST_F(MillTabItemRules, ABoreStyleOfThreeTurnsItsPassesOff) {
  Open(kBoreTabWindow, 68, {20, 21, 37}, {{25, 26}, {38, 39}});
  DrillProcess(13, 1, 3);
  SetBoreTabItems();
  EXPECT_EQ(On(kBoreTabWindow, {37, 38, 39}), Items{});
  // Check 37 is cleared but stays enabled, while the radios and fields that go with it are
  // disabled.
  EXPECT_EQ(Enabled(kBoreTabWindow, kStyleItems), (Items{37}));
}

TEST_F(MillTabItemRules, TheOtherBoreStylesPickPairedOrSingleValues) {
  Open(kBoreTabWindow, 68, {20, 21, 37}, {{25, 26}, {38, 39}});
  struct Case {
    int32_t style;
    Items on, enabled;
  };
  // Style 2 picks radio 38 and enables 41 and 44; styles 1 and 0 pick 39 and enable 47 instead.
  const Case cases[] = {
      {2, {37, 38}, {37, 38, 39, 40, 41, 43, 44, 46, 49}},
      {1, {37, 39}, {37, 38, 39, 40, 43, 46, 47, 49}},
      {0, {37, 39}, {37, 38, 39, 40, 43, 46, 47, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Starting from style 3 each time proves that the rule itself turns 37 back on, rather than
    // finding it left on by the previous case.
    DrillProcess(13, 1, 3);
    SetBoreTabItems();  // from the style without passes
    DrillProcess(13, 1, c.style);
    SetBoreTabItems();
    EXPECT_EQ(On(kBoreTabWindow, {37, 38, 39}), c.on);
    EXPECT_EQ(Enabled(kBoreTabWindow, kStyleItems), c.enabled);
  }
}

TEST_F(MillTabItemRules, TheBoreCycleDecidesWhatIsShownAndTheModeTheAllowances) {
  Open(kBoreTabWindow, 68, {20, 21, 37}, {{25, 26}, {38, 39}});
  // These are the items shown by cycle 15 or cycle 12. The same dialog serves all the cycles, so
  // each step also checks that the previous cycle's items get hidden: 11, 21 and 22 must go when
  // 15 gives way to 12.
  const Items shown{4, 5, 7, 8, 10, 11, 14, 15, 16, 17, 18, 20, 21, 22, 50, 51, 53, 54};
  // The helix bore: its own items, the second flag enabling 22; no passes.
  DrillProcess(15, 2, 1, 1, 0);
  SetBoreTabItems();
  // The first flag selects 20, and allowance mode 2 selects radio 25 with fields 28 and 31.
  EXPECT_EQ(On(kBoreTabWindow, {20, 21, 25, 26}), (Items{20, 25}));
  EXPECT_EQ(Enabled(kBoreTabWindow, {22, 28, 31, 34}), (Items{28, 31}));
  DrillProcess(15, 2, 1, 0, 1);
  SetBoreTabItems();
  EXPECT_EQ(Visible(kBoreTabWindow, shown), (Items{4, 5, 7, 8, 11, 20, 21, 22}));
  EXPECT_EQ(On(kBoreTabWindow, {20, 21}), (Items{21}));
  EXPECT_TRUE(TKIsItemEnabled(kBoreTabWindow, 22));
  // The rough mill bore: its step-over, the passes, a single allowance.
  DrillProcess(12, 1, 1);
  SetBoreTabItems();
  EXPECT_EQ(Visible(kBoreTabWindow, shown), (Items{4, 5, 7, 8, 10, 14, 15, 16, 17, 18, 20, 50, 51, 53, 54}));
  // Mode 1 moves the choice to radio 26 and swaps fields 28 and 31 for 34.
  EXPECT_EQ(On(kBoreTabWindow, {25, 26}), (Items{26}));
  EXPECT_EQ(Enabled(kBoreTabWindow, {28, 31, 34}), (Items{34}));
  // The 7 is the level count DrillProcess stored.
  EXPECT_EQ(GetItemReal(kBoreTabWindow, 18), 7);
  // The finish mill bore.
  DrillProcess(13, 2, 1);
  SetBoreTabItems();
  // Compared with cycle 12, only 50 and 51 drop out.
  EXPECT_EQ(Visible(kBoreTabWindow, shown), (Items{4, 5, 7, 8, 10, 14, 15, 16, 17, 18, 20, 53, 54}));
}

TEST_F(MillTabItemRules, EntryOptionsFollowTheModeAndTheirChecks) {
  Open(kEntryOptionsWindow, 31, {21, 22}, {});
  const Items all{12, 14, 17, 18, 23, 25, 26, 28, 29, 31};
  TKSetItemValue(kEntryOptionsWindow, 21, 1, false);
  SetTab63Mode(true);
  EXPECT_EQ(Enabled(kEntryOptionsWindow, all), (Items{17, 18, 23, 25, 26, 28}));
  // Check 22 adds just 29 and 31 to what was enabled before.
  TKSetItemValue(kEntryOptionsWindow, 22, 1, false);
  SetTab63Mode(true);
  EXPECT_EQ(Enabled(kEntryOptionsWindow, all), (Items{17, 18, 23, 25, 26, 28, 29, 31}));
  SetTab63Mode(false);  // the checks no longer count
  EXPECT_EQ(Enabled(kEntryOptionsWindow, all), (Items{12, 14}));
}

TEST_F(MillTabItemRules, TheWallsWindowHidesItsLastTwoItems) {
  Open(kWallsWindow, 23, {}, {});
  SetTab90Items(true);
  EXPECT_EQ(Enabled(kWallsWindow, {20, 21, 22, 23}), (Items{20, 21, 22, 23}));
  // Enabled and visible are separate states: 22 and 23 are enabled yet hidden.
  EXPECT_EQ(Visible(kWallsWindow, {20, 21, 22, 23}), (Items{20, 21}));
  SetTab90Items(false);
  EXPECT_EQ(Enabled(kWallsWindow, {20, 21, 22, 23}), Items{});
}

TEST_F(MillTabItemRules, AllowEnablesOnlyWhatTheLevelsPermit) {
  Open(kProcessMainTabWindow, 93, {}, {});
  // All four start disabled, so whatever is enabled later comes from the Allow calls.
  for (int16_t item : {53, 75, 79, 93}) TKEnableItem(kProcessMainTabWindow, item, false);
  AllowPocketMainItems();
  EXPECT_EQ(Enabled(kProcessMainTabWindow, {53, 75, 79, 93}), (Items{79, 93}));
  // The return value tells whether the dialog has a level table, and `permitted` carries the
  // answer for the item; here 75 alone is refused.
  SetItemLevelCheck([](int16_t, int16_t item, bool* permitted) {
    *permitted = item != 75;
    return true;
  });
  AllowContourMainItems();
  // 79 and 93 are still enabled from the pocket call, 53 is new, and 75 stays off.
  EXPECT_EQ(Enabled(kProcessMainTabWindow, {53, 75, 79, 93}), (Items{53, 79, 93}));
  // A dialog without a level table: nothing changes.
  SetItemLevelCheck([](int16_t, int16_t, bool*) { return false; });
  // With 79 off again, an Allow call that ignored the missing table would show up by enabling it.
  TKEnableItem(kProcessMainTabWindow, 79, false);
  AllowPocketMainItems();
  EXPECT_EQ(Enabled(kProcessMainTabWindow, {53, 75, 79, 93}), (Items{53, 93}));
}

}  // namespace

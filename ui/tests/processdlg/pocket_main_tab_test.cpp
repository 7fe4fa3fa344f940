// The pocket main page made headless from the program's dialog 125 over a pocket process: the
// commits of its items into the record, the entry modes a style cannot use, the depth-step rule,
// the checks that chain to others, the directional radios, the help indexes and the values that
// are not taken.
#include "ui/processdlg/pocket_main_tab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/material/material_callbacks.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/proc_popups.h"

namespace {

// The template argument decides the type and width with which the record is read or written at
// that byte offset, so every use of one offset has to name the same type.
template <class T>
OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}

// The page, the process list, the resource numbers and the silent flag are all program-wide state.
// SetUp builds them anew for each test and TearDown puts back what it saved, so tests do not see
// each other's processes or pages.
class PocketMainTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Taken before the first assertion, because gtest runs TearDown even when SetUp fails, and
    // TearDown copies this back over refnums.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    SetCurrentGroupId(0);
    InitProcessList();
  }
  void TearDown() override {
    // The page goes first, while the process list and the resource files it was opened on still
    // exist. A test that never opened it, or a derived TearDown that already deleted it, gets null
    // here and nothing is deleted.
    if (CDlog* d = DialogObjectOf(kPocketMainPage)) delete d;
    ClearWindowTable();
    SetCurrentProcess(0);
    DisposeProcessList();
    SetCurrentGroupId(0);
    qvi_SetSilent(silent_);
    QDShutdown();
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
  }
  // A pocket process of the given style with a top at 0, a bottom at -6 and one cut of 6.
  static trOpInfo PocketRecord(int32_t style) {
    // Value-initialised, so any field not set below is 0. The tests count on that for the entry
    // mode, the checks and the radios. The depth is 0 - (-6) = 6, and one cut over it gives a step
    // of 6 in both 3185 and 3177.
    trOpInfo r{};
    r.setKind(2);
    r.set(F<int32_t>(3213), style);
    r.set(F<double>(410), 0.0);
    r.set(F<double>(402), -6.0);
    r.set(F<double>(3185), 6.0);
    r.set(F<double>(3177), 6.0);
    r.set(F<int16_t>(3201), int16_t(1));
    r.set(F<uint8_t>(3563), uint8_t(1));
    return r;
  }
  // May be called repeatedly in one test. An open page is deleted first, so each call sets the
  // items up from the new record and carries nothing over from the page before.
  void Open(const trOpInfo& r) {
    if (CDlog* d = DialogObjectOf(kPocketMainPage)) delete d;
    // The slot is made only while process 1 has status 0. A later call keeps the slot and whatever
    // else is attached to it, such as a tool set beforehand.
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    // The record has to be in the process, and the process current, before the page opens, since
    // opening is when the items are filled from it.
    SetProcessOpInfo(1, r);
    SetCurrentProcess(1);
    ASSERT_TRUE(OpenPockMainTab(kPocketMainPage)) << "DLOG 125";
    tab_ = dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage));
    ASSERT_NE(tab_, nullptr);
  }
  // Reads the process's record anew at each call and returns a copy, so a result kept before a hit
  // can be compared with one taken after it.
  static trOpInfo Now() {
    trOpInfo r{};
    GetProcessOpInfo(&r, 1);
    return r;
  }
  // A hit as the dialog dispatch makes it: the hit, then the commit of the same item.
  void Hit(int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    tab_->ItemHit(item, e);
    tab_->StoreItem(item);
  }
  // Puts the text in the item without any key events and then commits it. No ItemHit runs here, so
  // what these tests see comes from StoreItem alone.
  void Type(int16_t item, const char* text) {
    TKSetItemText(kPocketMainPage, item, text);
    tab_->StoreItem(item);
  }
  static bool On(int16_t item) { return TKGetItemValue(kPocketMainPage, item) != 0; }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kPocketMainPage, item); }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  // Not owned: the page is deleted through DialogObjectOf, and this pointer is good only until the
  // next Open or TearDown.
  PockMainTab* tab_ = nullptr;
};

// The pop-up entries are not the style numbers: 1 and 2 both give style 1 and differ in the
// cleanup field 3384, 3 gives style 3 and 4 gives style 2. The first row, for instance, picks
// entry 3 with entry mode 1 and must end at style 3, cleanup 0 and mode 0.
TEST_F(PocketMainTabTest, TheStyleChoiceSetsTheStyleAndDropsEntryModesTheStyleCannotUse) {
  struct Case {
    int16_t entry;
    int32_t entryModeBefore;
    int32_t style, cleanup, entryModeAfter;
  };
  const Case cases[] = {
      {3, 1, 3, 0, 0}, {3, 3, 3, 0, 0}, {3, 2, 3, 0, 2},  // zig-zag: user points and helix become plunge
      {1, 4, 1, 0, 0}, {2, 4, 1, 1, 0}, {2, 3, 1, 1, 3},  // offset: periphery ramp becomes plunge
      {4, 4, 2, 0, 4}, {4, 1, 2, 0, 1},                   // directional keeps it
  };
  for (const Case& c : cases) {
    // Each row starts from style 2, which the last two rows show to keep modes 1 and 4. A mode
    // that falls to 0 was therefore dropped because of the newly chosen style.
    trOpInfo r = PocketRecord(2);
    r.set(F<int32_t>(3346), c.entryModeBefore);
    Open(r);
    // The entry is set directly in the pop-up, and the hit then runs the commit that turns it into
    // the style, the cleanup and the entry mode.
    TKSetPopUpValue(kPocketMainPage, 1, c.entry, false);
    Hit(1);
    const trOpInfo now = Now();
    const std::string label = "entry " + std::to_string(c.entry) + " from mode " + std::to_string(c.entryModeBefore);
    EXPECT_EQ(now.get(F<int32_t>(3213)), c.style) << label;
    EXPECT_EQ(now.get(F<int32_t>(3384)), c.cleanup) << label;
    EXPECT_EQ(now.get(F<int32_t>(3346)), c.entryModeAfter) << label;
    // The page's own idea of the style has to agree with the record after the commit.
    EXPECT_EQ(tab_->StyleMode(), c.style) << label;
  }
}

// Some fields are reached from two items: 43 and 122 both write 3119, and 46 and 125 both write
// 3334, so each item gets its own row. Item 12 drops the sign of its entry: "-2" is stored as 2.
TEST_F(PocketMainTabTest, ValueItemsCommitIntoTheirFields) {
  struct Case {
    int16_t item;
    const char* text;
    int32_t offset;
    double expected;
  };
  const Case cases[] = {
      {15, "1200", 65, 1200},  {17, "35.5", 3161, 35.5}, {19, "12", 3169, 12},   {40, "0.25", 3111, 0.25},
      {43, "0.1", 3119, 0.1},  {122, "0.2", 3119, 0.2},  {46, "0.3", 3334, 0.3}, {125, "0.4", 3334, 0.4},
      {76, "2", 3222, 2},      {97, "0.75", 3358, 0.75}, {118, "45", 3376, 45},  {132, "1.5", 3424, 1.5},
      {12, "-2", 3185, 2},     {7, "25", 57, 25},        {37, "0.02", 3572, 0.02}, {34, "0.03", 3580, 0.03},
  };
  for (const Case& c : cases) {
    // A new record for each row keeps one row's commit from satisfying the next. Apart from 3185,
    // which starts at 6, the fields in the table all start at 0, so each expected value can only
    // come from the commit.
    Open(PocketRecord(1));
    Type(c.item, c.text);
    EXPECT_DOUBLE_EQ(Now().get(F<double>(c.offset)), c.expected) << "item " << c.item;
  }
  // The depth step of 2 over a depth of 6 makes three cuts of 2.
  Open(PocketRecord(1));
  // 3185 takes the step as entered, 3201 the number of cuts and 3177 the step that results, here 6
  // / 3 = 2.
  Type(12, "2");
  EXPECT_EQ(Now().get(F<int16_t>(3201)), 3);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3177)), 2.0);
}

TEST_F(PocketMainTabTest, TopZResetsTheStepOfOneCutAndOnlyRecountsSeveral) {
  // One cut: the step follows the new depth.
  Open(PocketRecord(1));
  // The top moves from 0 to 2 over a bottom of -6, so the depth becomes 8 and the single cut has
  // to take all of it.
  Type(5, "2");
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 8.0);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3177)), 8.0);
  EXPECT_EQ(Now().get(F<int16_t>(3201)), 1);
  // The step item on the page has to be refreshed too, although only item 5 was committed.
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketMainPage, 12), 8.0);
  // Three cuts of 2: the step stays, the cuts are counted again.
  trOpInfo r = PocketRecord(1);
  r.set(F<double>(3185), 2.0);
  r.set(F<double>(3177), 2.0);
  r.set(F<int16_t>(3201), int16_t(3));
  Open(r);
  Type(5, "2");
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 2.0);
  // The depth of 8 divided by the kept step of 2 gives 4 cuts.
  EXPECT_EQ(Now().get(F<int16_t>(3201)), 4);
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3177)), 2.0);
  // A Z level given relative to the part: the cuts are counted even for one cut.
  r = PocketRecord(1);
  r.set(F<int32_t>(545), 2);
  Open(r);
  Type(9, "-4");
  // The step keeps its 6 here, where the single cut in the first part took over the new depth.
  EXPECT_DOUBLE_EQ(Now().get(F<double>(3185)), 6.0);
  EXPECT_EQ(Now().get(F<int16_t>(3201)), 1);
}

TEST_F(PocketMainTabTest, ChecksCommitTheirStateAndInvertedOnesTheirOpposite) {
  struct Case {
    int16_t item;
    int32_t offset;
    // In bytes: 4 is read as an int32_t, anything else as a single byte. Item 52 has two rows
    // because it writes both a four-byte field and a one-byte field.
    int width;
    int32_t afterHit;  // the field after one hit from a record with every field 0
  };
  const Case cases[] = {
      {114, 3392, 1, 1}, {128, 3388, 1, 1}, {136, 3212, 1, 1}, {58, 16, 1, 1}, {81, 418, 1, 1},
      {52, 3342, 4, 0},  {52, 15, 1, 0},    // 52 starts on (field 0), a hit turns it off: 1
      {79, 14, 1, 0},
  };
  for (const Case& c : cases) {
    Open(PocketRecord(1));
    // The state before the hit is read from the page, so the same comparison serves checks that
    // open off and checks that open on.
    const bool wasOn = On(c.item);
    Hit(c.item);
    EXPECT_NE(On(c.item), wasOn) << c.item;
    const trOpInfo now = Now();
    const int32_t v = c.width == 4 ? now.get(F<int32_t>(c.offset)) : now.get(F<uint8_t>(c.offset));
    // Each row ends at 1, for two different reasons: a plain check is turned on and stores its
    // state, while 52 and 79 store the opposite of what they show.
    const int32_t expected = (c.item == 52 || c.item == 79) ? 1 : c.afterHit;
    EXPECT_EQ(v, expected) << "item " << c.item << " at " << c.offset;
  }
}

// Item 113 governs 50, 112 and 178. One hit on it must turn them off, disable them and clear their
// fields, not just change their look.
TEST_F(PocketMainTabTest, TurningTheWallsCheckOffTurnsOffWhatHangsOnIt) {
  trOpInfo r = PocketRecord(1);
  r.set(F<uint8_t>(3522), uint8_t(1));  // 113
  r.set(F<uint8_t>(3203), uint8_t(1));  // 50
  r.set(F<uint8_t>(3204), uint8_t(1));  // 112
  r.set(F<uint8_t>(3796), uint8_t(1));  // 178
  Open(r);
  // The dependent checks have to start on, otherwise the expectations below would hold without the
  // hit having done anything.
  ASSERT_TRUE(On(50) && On(112) && On(178));
  Hit(113);
  for (int16_t item : {113, 50, 112, 178}) EXPECT_FALSE(On(item)) << item;
  for (int16_t item : {50, 112, 178}) EXPECT_FALSE(Enabled(item)) << item;
  const trOpInfo now = Now();
  // Only item 113 was hit and committed, so the zeros in the other three fields come from its
  // handling.
  for (int32_t at : {3522, 3203, 3204, 3796}) EXPECT_EQ(now.get(F<uint8_t>(at)), 0) << at;
}

// Byte 3211 decides which pair of radios counts: with 1 it is 66 and 67, stored in 3209, and with
// 0 it is 68 and 69, stored in 3210. Each of the four then lights its own combined radio from 71
// to 74.
TEST_F(PocketMainTabTest, TheAxisRadiosMoveTheCombinedRadio) {
  struct Case {
    uint8_t alongX;
    int16_t hit, combined;
  };
  const Case cases[] = {{1, 67, 71}, {1, 66, 72}, {0, 68, 74}, {0, 69, 73}};
  for (const Case& c : cases) {
    trOpInfo r = PocketRecord(2);
    r.set(F<uint8_t>(3211), c.alongX);
    // The direction starts opposite to what the hit selects. Hit 67 begins with 3209 at 1 and must
    // leave 0, and hit 66 begins with 0 and must leave 1, so a hit that stored nothing would be
    // noticed. The next line does the same for 3210.
    r.set(F<uint8_t>(3209), uint8_t(c.hit == 67 ? 1 : 0));
    r.set(F<uint8_t>(3210), uint8_t(c.hit == 69 ? 1 : 0));
    Open(r);
    Hit(c.hit);
    EXPECT_TRUE(On(c.combined)) << "hit " << c.hit;
    const trOpInfo now = Now();
    if (c.hit == 66 || c.hit == 67) EXPECT_EQ(now.get(F<uint8_t>(3209)), c.hit == 66 ? 1 : 0);
    if (c.hit == 68 || c.hit == 69) EXPECT_EQ(now.get(F<uint8_t>(3210)), c.hit == 68 ? 1 : 0);
  }
}

// Below 100 the index is 32300 plus the item, so 21 gives 32321. From 100 on, the item less 100 is
// added and the sign turns negative: 118 gives -(32300 + 18) = -32318.
TEST_F(PocketMainTabTest, HelpIndexesFollowTheItemNumberAndTheZRadio) {
  Open(PocketRecord(1));
  struct Case {
    int16_t item, index;
  };
  for (const Case& c : {Case{21, 32321}, Case{118, -32318}, Case{99, 32399}, Case{100, -32300}})
    EXPECT_EQ(tab_->GetHelpIndex(c.item, 0), c.index) << c.item;
  // With radio 156 off, item 174 keeps to the same rule: 174 - 100 = 74, hence -32374.
  EXPECT_EQ(tab_->GetHelpIndex(174, 0), -32374) << "radio 156 off";
}

TEST_F(PocketMainTabTest, ValuesThatDoNotFitAreNotTakenAndTheItemShowsTheRecordAgain) {
  trOpInfo r = PocketRecord(1);
  r.set(F<int16_t>(3374), int16_t(3));
  r.set(F<double>(3111), 0.5);
  Open(r);
  // Field 3374 is an int16_t, which ends at 32767. The entry is refused as a whole instead of
  // being clipped or wrapped, and the item goes back to showing the 3 in the record.
  Type(99, "40000");
  EXPECT_EQ(Now().get(F<int16_t>(3374)), 3);
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketMainPage, 99), 3.0);
  // The lower end, -32768, is guarded in the same way.
  Type(99, "-40000");
  EXPECT_EQ(Now().get(F<int16_t>(3374)), 3);
  // In range the entered real is truncated.
  Type(99, "7.9");
  EXPECT_EQ(Now().get(F<int16_t>(3374)), 7);
  // Truncation goes toward zero: -2.5 becomes -2, where rounding down would give -3.
  Type(99, "-2.5");
  EXPECT_EQ(Now().get(F<int16_t>(3374)), -2);
}

}  // namespace

namespace {

TEST_F(PocketMainTabTest, ValuesAreSavedAsThePocketDefaultsButTheStyleAndEntryAreNot) {
  ScratchResFile defaults("pocket_defaults.rsc");
  const int16_t savedDefaults = refnums.defaultRefNum;
  // From here on the page's saved defaults go to the scratch file.
  refnums.defaultRefNum = defaults.Ref();
  Open(PocketRecord(1));
  Type(15, "1500");
  // This record has 0 in field 65, so the 1500 found after loading must have come from the
  // defaults. The 2 passed to the load is the kind PocketRecord sets.
  trOpInfo d = PocketRecord(1);
  ASSERT_EQ(LoadProcessDefaults(d, 2), 0);
  EXPECT_DOUBLE_EQ(d.get(F<double>(65)), 1500.0);
  // The style is stored in the process only.
  TKSetPopUpValue(kPocketMainPage, 1, 3, false);
  Hit(1);
  EXPECT_EQ(Now().get(F<int32_t>(3213)), 3);
  ASSERT_EQ(LoadProcessDefaults(d, 2), 0);
  EXPECT_EQ(d.get(F<int32_t>(3213)), 1);
  // Put back while the scratch file object still exists, because TearDown deletes the page only
  // after the test's locals are gone. If an assertion above returns early, TearDown's copy of
  // refnums restores it.
  refnums.defaultRefNum = savedDefaults;
}

}  // namespace

namespace {

// What the page asked of the dialog host and of the material database.
struct HostLog {
  std::vector<std::pair<int16_t, bool>> opened;
  std::vector<std::pair<int16_t, double>> mirrored;
  std::vector<int16_t> modes;
  int stores = 0;
  int32_t dbAnswer = 0;
  std::vector<int32_t> dbCalls;
  int16_t scriptItem = 0, scriptEntry = 0;
};
// Global because the hook lambdas capture nothing. SetUp replaces it with an empty log before each
// test.
HostLog gHost;

class PocketMainTabHost : public PocketMainTabTest {
 protected:
  void SetUp() override {
    PocketMainTabTest::SetUp();
    gHost = HostLog{};
    PocketDialogHooks h;
    h.openPageWindow = [](int16_t w, bool changed) { gHost.opened.emplace_back(w, changed); };
    h.mirrorEntryExitValue = [](int16_t item, double v) { gHost.mirrored.emplace_back(item, v); };
    h.selectEntryExitMode = [](int16_t mode) { gHost.modes.push_back(mode); };
    h.storeEntryExitAllowances = [] { ++gHost.stores; };
    SetPocketDialogHooks(h);
    savedToolkit_ = GetToolkitHooks();
    // Starts from the installed hooks and changes two of them, so the rest of the toolkit's hooks
    // go on working.
    ToolkitHooks t = savedToolkit_;
    // A played script answers the pop-ups: the choice the test sets.
    t.isScript = [] { return true; };
    t.scriptPopUpChoice = [](int16_t item, int16_t* entry) {
      // Only the pop-up named by Choose gets an answer. For any other item the script reports that
      // it has no choice.
      if (item != gHost.scriptItem) return false;
      *entry = gHost.scriptEntry;
      return true;
    };
    SetToolkitHooks(t);
  }
  void TearDown() override {
    // The hooks come off before the base TearDown deletes the page, so nothing done while it
    // closes is written to the log.
    SetToolkitHooks(savedToolkit_);
    SetPocketDialogHooks({});
    SetMaterialUICallback(0, nullptr);
    SetMaterialUICallback(4, nullptr);
    PocketMainTabTest::TearDown();
  }
  // The answer must be in place before the hit, because the pop-up asks for it while the hit is
  // being handled.
  void Choose(int16_t item, int16_t entry) {
    gHost.scriptItem = item;
    gHost.scriptEntry = entry;
    Hit(item);
  }
  ToolkitHooks savedToolkit_{};
};

// The two pop-ups number their modes differently. In 53 the mode is the entry less one, so entry 4
// gives 3, while in 134 entries 2 and 3 give modes 2 and 4. The window is also told whether the
// mode differs from the one already in the record.
TEST_F(PocketMainTabHost, AnEntryChoiceOpensItsWindowAndTakesItsMode) {
  struct Case {
    int32_t style, modeBefore;
    int16_t popUp, entry;
    int16_t window;
    bool changed;
    int32_t modeAfter;
  };
  const Case cases[] = {
      {1, 0, 53, 2, 61, true, 1},   // user plunge points
      {1, 0, 53, 3, 62, true, 2},   // ramp
      {1, 0, 53, 4, 63, true, 3},   // helix
      {1, 1, 53, 2, 61, false, 1},  // the same entry again: told it is not new
      {3, 0, 134, 2, 62, true, 2},  // zig-zag: ramp
      {3, 0, 134, 3, 203, true, 4}, // zig-zag: periphery ramp
  };
  for (const Case& c : cases) {
    trOpInfo r = PocketRecord(c.style);
    r.set(F<int32_t>(3346), c.modeBefore);
    Open(r);
    // Cleared after opening, so the count of one below covers the choice alone.
    gHost.opened.clear();
    Choose(c.popUp, c.entry);
    const std::string label = std::to_string(c.popUp) + " entry " + std::to_string(c.entry);
    ASSERT_EQ(gHost.opened.size(), 1u) << label;
    EXPECT_EQ(gHost.opened[0].first, c.window) << label;
    EXPECT_EQ(gHost.opened[0].second, c.changed) << label;
    EXPECT_EQ(Now().get(F<int32_t>(3346)), c.modeAfter) << label;
  }
  // Plunging opens nothing.
  trOpInfo r = PocketRecord(1);
  // Starts at mode 2, so the 0 expected at the end shows that the choice was stored.
  r.set(F<int32_t>(3346), int32_t(2));
  Open(r);
  gHost.opened.clear();
  Choose(53, 1);
  EXPECT_TRUE(gHost.opened.empty());
  EXPECT_EQ(Now().get(F<int32_t>(3346)), 0);
}

// The value passed to callback 0 is 0 when the switch is being turned on and 1 when it is turned
// off. Turning on succeeds only if the callback answers with something other than 0.
TEST_F(PocketMainTabHost, TheMaterialSwitchFollowsTheDatabasesAnswer) {
  SetMaterialUICallback(0, [](int32_t, void*, int32_t value) {
    gHost.dbCalls.push_back(value);
    return gHost.dbAnswer;
  });
  // The order matters: the last round answers 1 and leaves the switch on, which is where the
  // switching-off part below begins.
  for (int32_t answer : {0, 1}) {
    Open(PocketRecord(1));
    gHost.dbCalls.clear();
    gHost.dbAnswer = answer;
    Hit(14);
    EXPECT_EQ(On(14), answer != 0) << answer;
    EXPECT_EQ(gHost.dbCalls, std::vector<int32_t>{0}) << answer;
  }
  // Switched off, the database is told.
  gHost.dbCalls.clear();
  // The answer is still 1 at this point, and it does not keep the switch on.
  Hit(14);
  EXPECT_FALSE(On(14));
  EXPECT_EQ(gHost.dbCalls, std::vector<int32_t>{1});
  // It opens on when the database says it is on.
  SetMaterialUICallback(4, [](int32_t, void*, int32_t) { return int32_t(1); });
  Open(PocketRecord(1));
  EXPECT_TRUE(On(14));
}

// Each allowance goes to two items of the other page: 34 to items 5 and 63, 154 to items 7 and 65.
// The list is compared in order, so the commits must arrive in the order they were typed.
TEST_F(PocketMainTabHost, AllowancesReachTheEntryAndExitPage) {
  Open(PocketRecord(1));
  Type(34, "0.02");
  Type(154, "0.03");
  const std::vector<std::pair<int16_t, double>> mirrored = {{5, 0.02}, {63, 0.02}, {7, 0.03}, {65, 0.03}};
  EXPECT_EQ(gHost.mirrored, mirrored);
  Hit(152);
  Hit(39);
  Hit(153);
  // The mode sent on is not always the number stored: the last hit, on 153, sends 9 while field
  // 3555 ends at 2. Each of the three radios also asks once for the allowances to be stored.
  EXPECT_EQ(gHost.modes, (std::vector<int16_t>{2, 1, 9}));
  EXPECT_EQ(gHost.stores, 3);
  EXPECT_EQ(Now().get(F<int32_t>(3555)), 2);
}

}  // namespace

namespace {

TEST_F(PocketMainTabHost, TheWorkgroupChoiceStoresTheWorkgroupOfItsPlace) {
  ASSERT_TRUE(LoadWorkgroupTable());
  const int16_t count = GetWGListCount();
  ASSERT_GE(count, 1);
  trOpInfo r = PocketRecord(1);
  // Field 418 belongs to check 81. It is set here so that pop-up 82 opens enabled.
  r.set(F<uint8_t>(418), uint8_t(1));
  r.set(OpInfoMill::WorkgroupField(r), uint16_t(GetWGListEntry(1)));
  Open(r);
  EXPECT_TRUE(Enabled(82));
  // Takes the last place in the list. The record has to receive the workgroup number found at that
  // place, not the place itself.
  Choose(82, count);
  EXPECT_EQ(Now().get(OpInfoMill::WorkgroupField(r)), uint16_t(GetWGListEntry(count)));
  // A workgroup the part no longer has gives way to the first, stored when the page opens.
  r.set(OpInfoMill::WorkgroupField(r), uint16_t(900));
  Open(r);
  EXPECT_EQ(Now().get(OpInfoMill::WorkgroupField(r)), uint16_t(GetWGListEntry(1)));
  EXPECT_EQ(TKGetPopUpValue(kPocketMainPage, 82), 1);
}

}  // namespace

namespace {

// The process dialog frame reaches the main page's CS pop-up through the tab interface.
TEST_F(PocketMainTabHost, TheFramesCSChoiceSelectsAndEnablesPopUp85ByTheCSMode) {
  // Loaded before any page opens, so that the pop-up has coordinate systems to list.
  LoadCSList();
  ASSERT_GE(GetCSListCount(), 1);
  for (int32_t csMode : {1, 0}) {
    trOpInfo r = PocketRecord(1);
    r.set(F<int32_t>(545), csMode);
    Open(r);
    ASSERT_NE(TKGetPopUpMenu(kPocketMainPage, 85), nullptr);
    SetCSPopUpOnTabs(1);
    // The selection is made in both modes; only the enabled state depends on field 545 being 1.
    EXPECT_EQ(TKGetPopUpValue(kPocketMainPage, 85), 1) << csMode;
    EXPECT_EQ(Enabled(85), csMode == 1) << csMode;
  }
  // The frame's rebuild sets the pop-up up again at the current operation CS.
  TKDisposePopUp(kPocketMainPage, 85);
  ASSERT_EQ(TKGetPopUpMenu(kPocketMainPage, 85), nullptr);
  RebuildCSPopUps();
  EXPECT_NE(TKGetPopUpMenu(kPocketMainPage, 85), nullptr);
  EXPECT_GE(TKGetPopUpValue(kPocketMainPage, 85), 1);
}

}  // namespace

namespace {

TEST_F(PocketMainTabTest, TheRotationSwitchOpensAndClosesTheAxisRotationWindow) {
  // This is the window number, which differs from the number of the dialog resource it is made
  // from.
  constexpr int16_t kAxisRotation = 173;
  Open(PocketRecord(1));
  EXPECT_FALSE(On(94));
  Hit(94);
  EXPECT_TRUE(On(94));
  ASSERT_NE(DialogObjectOf(kAxisRotation), nullptr) << "DLOG 156";
  Hit(94);
  EXPECT_FALSE(On(94));
  EXPECT_EQ(DialogObjectOf(kAxisRotation), nullptr);
}

}  // namespace

namespace {

// A copy of these counters serves as a mark: the tests compare the counts after a hit with a copy
// taken just before it, so calls made while the page opens do not matter.
struct WorkPieceLog {
  int tiles = 0, markers = 0;
};
WorkPieceLog gWorkPieces;

// The pocket page on a machine of work pieces 1 "Main" and 3 "Sub" whose turret group 2 reaches 3
// and then 1; the process's tool (3) belongs to group 2.
class PocketWorkPieceTest : public PocketMainTabTest {
 protected:
  void SetUp() override {
    PocketMainTabTest::SetUp();
    // Both sets of hooks are saved before the machine table services are installed, so TearDown
    // can return to the state from before this fixture.
    savedMachine_ = GetMachineDefHooks();
    savedServices_ = GetOpServiceHooks();
    InstallMachineTableServices();
    gWorkPieces = WorkPieceLog{};
    MachinePopUpHooks h;
    h.refreshProcessTiles = [] { ++gWorkPieces.tiles; };
    h.rebuildUtilMarkers = [] { ++gWorkPieces.markers; };
    SetMachinePopUpHooks(h);
    OpServiceHooks services = savedServices_;
    services.getToolTG = [](int32_t tool) { return tool == 3 ? 2 : 0; };
    SetOpServiceHooks(services);
  }
  void TearDown() override {
    // Deleted here, ahead of the base TearDown, so the page closes while the machine and the hooks
    // it was opened with are still in place.
    if (CDlog* d = DialogObjectOf(kPocketMainPage)) delete d;
    SetMachinePopUpHooks({});
    SetOpServiceHooks(savedServices_);
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(savedMachine_);
    PocketMainTabTest::TearDown();
  }
  static void Machine(bool twoWorkPieces) {
    CMachDef d;
    auto piece = [](int32_t id, const char* name) {
      CWPDef wp(id);
      wp.set_user_name(name);
      return wp;
    };
    d.add_component(piece(1, "Main"));
    if (twoWorkPieces) d.add_component(piece(3, "Sub"));
    CTGDef tg(2);
    tg.set_user_name("Upper");
    // The group lists 3 before 1, the reverse of the order in which the pieces are added to the
    // machine, so a list taken from the wrong source would show the wrong order.
    if (twoWorkPieces) tg.add_access_wp(CAccessWP(3, ""));
    tg.add_access_wp(CAccessWP(1, ""));
    d.add_component(tg);
    SetCurrentMachineDef(d);
  }
  void OpenOnTool(int32_t positioningMode) {
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    // The tool has to be set before Open, since the pop-up is built from the tool's group. The
    // status of 2 set above keeps Open from making the slot anew.
    SetProcessTool(1, 3);
    trOpInfo r = PocketRecord(1);
    r.set(F<int32_t>(545), positioningMode);
    Open(r);
  }
  // Reads the pop-up back as work piece numbers in menu order, with menu items counted from 1. No
  // menu gives an empty list.
  static std::vector<int32_t> Listed() {
    std::vector<int32_t> out;
    MenuHandle m = TKGetPopUpMenu(kPocketMainPage, 138);
    if (!m) return out;
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.push_back(WorkPieceNumberOfEntry(text));
    }
    return out;
  }
  static bool Shown(int16_t item) { return TKIsItemVisible(kPocketMainPage, item); }

  MachineDefHooks savedMachine_;
  OpServiceHooks savedServices_;
};

TEST_F(PocketWorkPieceTest, TheWorkPiecePopUpListsTheToolsGroupsWorkPiecesAndTracksTheChoice) {
  Machine(true);
  ASSERT_GT(GetWPCount(), 1);  // counted up to the highest number, 3
  OpenOnTool(0);
  ASSERT_TRUE(Shown(138));
  EXPECT_TRUE(Shown(139));
  // Only the group's work pieces, in its order: none of the menu's own entries.
  EXPECT_EQ(Listed(), (std::vector<int32_t>{3, 1}));
  EXPECT_TRUE(Enabled(138));
  EXPECT_TRUE(Enabled(139));
  const WorkPieceLog opened = gWorkPieces;
  const trOpInfo before = Now();
  // The choice through the dialog's dispatch: entry 2 is work piece 1.
  PostMenuChoice(327, 2);
  Hit(138);
  EXPECT_EQ(gWorkPieces.markers, opened.markers + 1);
  EXPECT_EQ(gWorkPieces.tiles, opened.tiles + 1);
  EXPECT_EQ(TKGetPopUpValue(kPocketMainPage, 138), 2);
  // The choice makes a CS current; the process record keeps what it had.
  EXPECT_EQ(std::memcmp(Now().bytes, before.bytes, sizeof before.bytes), 0);
}

TEST_F(PocketWorkPieceTest, PositioningModeTwoDisablesTheChoiceAndOneWorkPieceHidesIt) {
  struct Case {
    bool twoWorkPieces;
    int32_t positioningMode;
    bool shown, enabled;
  };
  const Case cases[] = {
      {true, 1, true, true},
      {true, 2, true, false},
      {false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "two work pieces " << c.twoWorkPieces << ", mode " << c.positioningMode);
    Machine(c.twoWorkPieces);
    OpenOnTool(c.positioningMode);
    EXPECT_EQ(Shown(138), c.shown);
    EXPECT_EQ(Shown(139), c.shown);
    if (c.shown) {
      EXPECT_EQ(Enabled(138), c.enabled);
      EXPECT_EQ(Enabled(139), c.enabled);
    }
  }
  // With one work piece a hit pops nothing up and nobody is told.
  const WorkPieceLog before = gWorkPieces;
  Hit(138);
  EXPECT_EQ(gWorkPieces.markers, before.markers);
  EXPECT_EQ(gWorkPieces.tiles, before.tiles);
}

}  // namespace

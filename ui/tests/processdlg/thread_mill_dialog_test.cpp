// The thread-milling process dialog made headless from the program's dialogs 310 and 311 over a
// thread-milling process of a test part: its tab bar by the machine, the page built from the
// record, the pitch shown two ways, the coolant switch, the derived direction byte, the rotary
// plane items, help indexes and pictures.
#include "ui/processdlg/thread_mill_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "document/defaults/dlog_records.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/axis_labels.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "tools/part/tool_table.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/plane_items.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

namespace TM = OpInfoThreadMill;
// The page's window number has a short alias because nearly all item reads and writes below go to
// the page, while the tab bar lives in the window kProcDlogWindow.
constexpr int16_t kPage = kThreadMillPageWindow;
// Open and TearDown close these windows by number. A test that opens a window not listed here,
// such as 11, has to close it itself.
constexpr int16_t kWindows[] = {173, 133, 132, 131, 34};

// Closes a window by whichever route fits it: a window with a CWind object goes by deleting the
// object, while a bare one is disposed and its table slot cleared by hand, so that the table keeps
// no stale pointer. A number with no window does nothing, so callers need not check first. It also
// serves as the toolkit's closeWindowByNumber hook during the tests.
void CloseByNumber(int16_t n) {
  if (CWind* object = WindowObjectOf(n)) {
    delete object;
    return;
  }
  if (WindowPtr w = GetWindowOfNumber(n)) {
    DisposeWindow(w);
    gWindowTable[n].window = nullptr;
  }
}

// The machine hooks installed in SetUp read these flags when they are called, so a test can change
// the machine by assignment without installing hooks again. SetUp clears them, as they outlive a
// single test.
bool gRotary = false;
bool gLathe = false;
bool gLive = false;

// Runs the dialog over process 1 of a test part. Open stores a record and builds the windows, Type
// and Hit act on the page's items as a user would, and Stored reads back what reached the process.
class ThreadMillDialog : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // The saved reference numbers must be taken before the assignments below overwrite them, as
    // TearDown puts them back.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    // Defaults go to a scratch file of the test's own, so neither the program's resource file nor
    // the language file serves as the defaults file.
    defaults_ = std::make_unique<ScratchResFile>("thread_mill_dialog_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    savedHooks_ = GetToolkitHooks();
    // The hooks are copied and a single member is replaced, which leaves the others as the base
    // fixture set them.
    ToolkitHooks tk = savedHooks_;
    tk.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(tk);
    gRotary = gLathe = gLive = false;
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return gRotary; };
    m.isLathePart = [] { return gLathe; };
    m.hasLiveTooling = [] { return gLive; };
    SetMachineDefHooks(m);
    SetPartUnits(true);
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    ASSERT_NE(MakeTool(1, 2, 0.25), nullptr);
    SetToolStatus(1, 2);
  }
  void TearDown() override {
    // Windows go first, while the close hook, the resource files and the reference numbers they
    // were opened with are still in place.
    for (int16_t w : kWindows) CloseByNumber(w);
    ClearWindowTable();
    SetToolkitHooks(savedHooks_);
    qvi_SetSilent(silent_);
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    // The scratch file goes only after refnums is restored, so defaultRefNum does not name a
    // closed file.
    defaults_.reset();
    SetPartUnits(true);
    ProcRulesTest::TearDown();
  }
  // A pitch of 0.05 in an inch part is 1 / 0.05 = 20 threads per inch, or 0.05 * 25.4 = 1.27 mm.
  // The expected values of the page test rest on this.
  static trOpInfo Threading() {
    trOpInfo r = Mill(3);
    r.set(TM::kCP1, 1.0);
    r.set(TM::kPitch, 0.05);
    return r;
  }
  void Open(const trOpInfo& r) {
    // Closing first lets a test call Open repeatedly, for instance once for each machine, and get
    // windows built afresh.
    for (int16_t w : kWindows) CloseByNumber(w);
    MakeCurrent(1, r, 1);
    OpenThreadMillProcessDialog(1, 3);
    // The cast checks the class of the window's object as well as its presence: a missing window
    // and one of another class both give null.
    ASSERT_NE(dynamic_cast<CMThread*>(DialogObjectOf(kProcDlogWindow)), nullptr) << "DLOG 310";
    page_ = dynamic_cast<CMTTab1*>(DialogObjectOf(kPage));
    ASSERT_NE(page_, nullptr) << "DLOG 311";
  }
  // Returns a copy, so a test has to call it again after each change to see the new record.
  static trOpInfo Stored() { return ProcessOpInfo(1); }
  // Setting the item alone changes only what the page shows; StoreItem is the step that carries
  // the value into the process.
  void Type(int16_t item, double v) {
    SetItemReal(kPage, item, v);
    page_->StoreItem(item);
  }
  void Hit(int16_t item) {
    // The event is zeroed apart from its kind, so the hit carries no position or modifier keys.
    EventRecord e{};
    e.what = mouseDown;
    page_->ItemHit(item, e);
    page_->StoreItem(item);
  }
  static bool Shown(int16_t item) { return TKIsItemVisible(kPage, item); }

  int16_t program_ = -1, language_ = -1;
  RefNums saved_{};
  std::unique_ptr<ScratchResFile> defaults_;
  ToolkitHooks savedHooks_{};
  int silent_ = 0;
  // Not owned here: the object belongs to its window, and Open fetches the pointer again after
  // rebuilding the page.
  CMTTab1* page_ = nullptr;
};

TEST_F(ThreadMillDialog, HasTabEntriesAndTheAxisTabOnlyWithARotaryAxis) {
  for (bool rotary : {false, true}) {
    SCOPED_TRACE(rotary ? "rotary" : "3-axis");
    gRotary = rotary;
    Open(Threading());
    const DlogItemRec* bar = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    ASSERT_NE(bar, nullptr);
    // Without a rotary axis the count is 0, not 1: the lone page gets no tab entry.
    EXPECT_EQ(bar->data.tabs.tabCount, rotary ? 2 : 0);
    EXPECT_EQ(GetWindowOfNumber(kThreadMillAxisWindow) != nullptr, rotary);
    EXPECT_EQ(Shown(49), !rotary) << "the CS popup only without a rotary axis";
    EXPECT_EQ(static_cast<CProcDlog*>(DialogObjectOf(kProcDlogWindow))->tabDefaultItem[1], 3);
  }
}

TEST_F(ThreadMillDialog, ThePageShowsTheRecordAndThePitchTwoWays) {
  trOpInfo r = Threading();
  r.set(TM::kDirection, 1);
  r.set(TM::kInternal, 1);
  r.set(TM::kCheck42, uint8_t(1));
  r.set(TM::kValue7, 0.75);
  Open(r);
  // A stored direction of 1 turns on radio 2 and leaves radio 1 off.
  EXPECT_EQ(TKGetItemValue(kPage, 2), 1);
  EXPECT_EQ(TKGetItemValue(kPage, 1), 0);
  EXPECT_EQ(TKGetItemValue(kPage, 44), 1);
  EXPECT_EQ(TKGetItemValue(kPage, 42), 1);
  EXPECT_EQ(TKGetItemValue(kPage, 28), 0);
  EXPECT_FALSE(TKIsItemEnabled(kPage, 27)) << "coolant off: its popup is off";
  EXPECT_NEAR(GetItemReal(kPage, 7), 0.75, 1e-9);
  EXPECT_NEAR(GetItemReal(kPage, 21), 20, 1e-9);
  EXPECT_NEAR(GetItemReal(kPage, 24), 1.27, 1e-9);
  EXPECT_FALSE(Shown(29));
  EXPECT_FALSE(Shown(58)) << "one work piece";
  // 20 threads per inch typed: an inch part keeps 0.05, a metric one 1.27.
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches ? "inch" : "metric");
    // The units change while the page stays open, so the conversion has to use the part's units at
    // the time of storing. Typing 20 stores 1 / 20 = 0.05 for inches and 25.4 / 20 = 1.27 for
    // metric, while item 24 reads millimetres in both.
    SetPartUnits(inches);
    Type(21, 20);
    EXPECT_NEAR(Stored().get(TM::kPitch), inches ? 0.05 : 1.27, 1e-12);
    EXPECT_NEAR(GetItemReal(kPage, 24), 1.27, 1e-9);
  }
  SetPartUnits(true);
  // A pitch of zero has no reciprocal; the threads-per-inch item must then show 0, not the result
  // of a division by zero.
  Type(24, 0);
  EXPECT_EQ(Stored().get(TM::kPitch), 0.0);
  EXPECT_EQ(GetItemReal(kPage, 21), 0.0);
  // Section 3 is the next thread milling's start.
  trOpInfo d = Mill(3);
  ASSERT_EQ(LoadProcessDefaults(d, 3), 0);
  EXPECT_EQ(d.get(TM::kPitch), 0.0);
}

TEST_F(ThreadMillDialog, TheCoolantSwitchStoresThePopUpsCodeAndTheRadiosTheDerivedByte) {
  Open(Threading());
  ASSERT_EQ(Stored().get(OpInfoCommon::kCoolant), 0);
  Hit(28);
  EXPECT_TRUE(TKIsItemEnabled(kPage, 27));
  // The record held coolant code 0, which has no entry to go back to, so switching on takes the
  // first one.
  EXPECT_EQ(Stored().get(OpInfoCommon::kCoolant), CoolMenuToCode(1)) << "the first entry's code";
  Hit(28);
  EXPECT_EQ(Stored().get(OpInfoCommon::kCoolant), 0);
  struct Case {
    int16_t direction, inside;
    // The byte is 1 when the two stored flags differ. Radio 2 stores direction 1 and radio 44
    // stores internal 1, so 2 with 43 gives 1 against 0 and derives 1, while 2 with 44 gives 1
    // against 1 and derives 0.
    uint8_t derived;
  };
  // +3114 from radios 1 / 2, +3118 from 43 / 44.
  const Case cases[] = {{1, 43, 0}, {1, 44, 1}, {2, 43, 1}, {2, 44, 0}};
  // The page is not reopened between cases, so the derived byte must also follow when a radio is
  // changed from an earlier choice.
  for (const Case& c : cases) {
    SCOPED_TRACE("radios " + std::to_string(c.direction) + " and " + std::to_string(c.inside));
    Hit(c.direction);
    Hit(c.inside);
    EXPECT_EQ(Stored().get(TM::kDirection), c.direction == 2 ? 1 : 0);
    EXPECT_EQ(Stored().get(TM::kInternal), c.inside == 44 ? 1 : 0);
    EXPECT_EQ(Stored().get(TM::kDirectionDiffers), c.derived);
  }
}

TEST_F(ThreadMillDialog, RadiosShowThePlaneItemsOfTheirSide) {
  Open(Threading());
  // A mill part: 13 and 14 follow the radios, 55 and 56 never show.
  Hit(1);
  EXPECT_TRUE(Shown(13));
  EXPECT_FALSE(Shown(14));
  Hit(2);
  EXPECT_FALSE(Shown(13));
  EXPECT_TRUE(Shown(14));
  EXPECT_FALSE(Shown(55));
  EXPECT_FALSE(Shown(56));
}

TEST_F(ThreadMillDialog, HelpIndexesAndPictures) {
  EXPECT_EQ(ThreadMillHelpIndex(24), 31724);
  EXPECT_EQ(ThreadMillHelpIndex(99), 31799);
  // Items up to 99 in these checks map to 31700 plus the item number, so 24 gives 31724. Item 100
  // leaves that run: it gives 33836, not 31800.
  EXPECT_EQ(ThreadMillHelpIndex(100), 33836);
  Open(Threading());
  EXPECT_EQ(page_->GetHelpIndex(3, 0), 31703);
  EXPECT_EQ(page_->GetItemPictID(35, 0), 3301);
  // The second argument selects the picture's state, and state 1 lies 100 above state 0, as 3301
  // and 3401 show. An item without a picture answers -1.
  EXPECT_EQ(page_->GetItemPictID(35, 1), 3401);
  EXPECT_EQ(page_->GetItemPictID(54, 0), 3303);
  EXPECT_EQ(page_->GetItemPictID(54, 1), 3403);
  EXPECT_EQ(page_->GetItemPictID(3, 0), -1);
}

// The kind of an item record (a packed field: read out by value).
int32_t Kind(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  // A missing window or item gives -1, so an expectation fails with a value instead of reading
  // through null.
  return r ? int32_t(r->kind) : -1;
}

std::string Title(int16_t window, int16_t item) {
  char text[256] = {};
  TKGetItemTextN(window, item, text, int32_t(sizeof text));
  return text;
}
// Expected titles are built from the resource strings themselves, so the tests check how a label
// is put together and not its wording in one language.
std::string Str(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

TEST_F(ThreadMillDialog, PlaneLabelsNameTheCSPlaneAndLiveToolingTextsFollowTheMachine) {
  Open(Threading());
  const std::string plane = Str(0, 18);  // a mill part's plane name
  SetPlaneLabel(1, kPage, 17);
  EXPECT_EQ(Title(kPage, 17), Str(0, 24) + " " + plane + " " + Str(0, 25));
  SetPlaneValueLabels(1, kPage, 20, 26);
  EXPECT_EQ(Title(kPage, 20), Str(5, 43) + " " + plane + " " + Str(5, 45));
  EXPECT_EQ(Title(kPage, 26), Str(5, 44) + " " + plane + " " + Str(5, 45));
  // Item numbers of 0 or less and closed windows are left alone.
  SetPlaneValueLabels(1, kPage, 0, -1);
  SetPlaneLabel(1, 150, 17);
  EXPECT_EQ(Title(kPage, 17), Str(0, 24) + " " + plane + " " + Str(0, 25));
  // A marker text makes it visible that the first call leaves the title alone.
  TKSetItemTitle(kPage, 45, "before");
  SetLiveToolingPlaneTexts();
  EXPECT_EQ(Title(kPage, 45), "before") << "no live tooling";
  gLive = true;
  SetLiveToolingPlaneTexts();
  EXPECT_EQ(Title(kPage, 45), Str(0, 21) + " " + plane);
  EXPECT_EQ(Title(kPage, 46), Str(0, 22) + " " + plane);
}

TEST_F(ThreadMillDialog, DiameterItemsTakeThePlainKindOffADiameterCSInALathePartOnly) {
  // Window 34 (the 2-D rotation) made from the page's items: its item 2 always plain, 4 by the CS.
  ASSERT_TRUE(NewDlogWindow(kThreadMillPageDlog, 34));
  // Both items start as the radius/diameter kind, so a change to the plain kind can be seen.
  for (int16_t item : {2, 4}) TKSetItemKind(34, item, kTKRadDiaNumericEditText);
  UpdateDiameterItems(34);
  EXPECT_EQ(Kind(34, 2), int32_t(kTKRadDiaNumericEditText)) << "a mill part keeps its kinds";
  gLathe = true;
  UpdateDiameterItems(33);
  EXPECT_EQ(Kind(34, 4), int32_t(kTKRadDiaNumericEditText)) << "another window's list";
  UpdateDiameterItems(375);
  EXPECT_EQ(Kind(34, 2), int32_t(kTKNumericEditText));
  EXPECT_EQ(Kind(34, 4), int32_t(kTKNumericEditText)) << "not a diameter CS";
  CloseByNumber(34);
}

// Window 11 (the construction window) hands out the mode it shows and byte 56 of its stored
// settings: in a lathe part on a diameter CS its items take the kinds the mode gives, and in mode
// 14 item 7 stays plain while the stored switch is set (the factory record has it set).
TEST_F(ThreadMillDialog, TheConstructionWindowsItemsFollowItsModeAndItsStoredSwitch) {
  gLathe = true;
  MachineDefHooks m;
  m.isLathePart = [] { return true; };
  m.isLatheWP = [](int32_t wp) { return wp == 1; };
  m.wpExists = [](int32_t wp) { return wp == 1; };
  m.wpCount = [] { return int32_t(1); };
  // This replaces the whole hook set from SetUp, so gRotary and gLive have no effect in the rest
  // of this test.
  SetMachineDefHooks(m);
  const uint16_t savedCS = GetCurOpCS();
  // A turning CS (the ZX plane's orientation) on the work piece that spins the part.
  const int16_t lathe = NewCSFromMatrix(*GetCSMatrix(-4), 1, "turning");
  // These checks establish the premise of the table: one CS that counts as a diameter CS, and CS 0
  // that does not. A faulty set-up then stops here instead of showing up as wrong kinds.
  ASSERT_GT(lathe, 0);
  ASSERT_EQ(GetCSWorkpiece(lathe), 1);
  ASSERT_TRUE(IsLatheMatrix(*GetCSMatrix(lathe)));
  ASSERT_TRUE(IsDiameterCS(lathe));
  ASSERT_FALSE(IsDiameterCS(0));
  ASSERT_TRUE(NewDlogWindow(14002, 11)) << "DLOG 14002";
  constexpr int32_t kUntouched = 9;  // a kind none of the rules sets
  struct Case {
    int32_t mode;
    int16_t cs;
    int storedSwitch;  // -1: no stored record (the factory value, 1)
    std::vector<std::pair<int16_t, int32_t>> kinds;  // item, kind afterwards
  };
  // Kinds 11 and 12 are the plain ones, and 17 and 18 take their place for chosen items on the
  // diameter CS. In mode 3 item 20 becomes 18 on the turning CS, but mode 15 on CS 0 gives it 12.
  // In mode 14 item 7 gets 11 with the switch at 1 or not stored, and 17 with it at 0. Mode 40 has
  // no rule, so its items keep 9.
  const Case cases[] = {
      {0, lathe, -1, {{5, 11}, {9, 11}, {31, 11}, {57, 11}, {7, 17}, {34, 17}, {54, 17}, {19, kUntouched}}},
      {0, 0, -1, {{5, 11}, {7, 11}, {34, 11}}},
      {3, lathe, -1, {{31, 11}, {19, 12}, {20, 18}, {34, 17}, {44, 17}, {5, kUntouched}, {7, kUntouched}}},
      {15, 0, -1, {{19, 12}, {20, 12}, {34, 11}}},
      {14, lathe, -1, {{7, 11}, {34, 17}, {31, 11}, {19, kUntouched}}},
      {14, lathe, 1, {{7, 11}, {54, 17}}},
      {14, lathe, 0, {{7, 17}, {54, 17}, {47, 11}}},
      {40, lathe, -1, {{5, kUntouched}, {7, kUntouched}, {34, kUntouched}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " cs " + std::to_string(c.cs) + " switch " +
                 std::to_string(c.storedSwitch));
    // A record left by the case before would decide this one. RemoveResource only detaches the
    // handle from its file, so the memory still has to be disposed of afterwards.
    if (Handle h = FindDlogRecord(11)) {
      RemoveResource(h);
      DisposeHandle(h);
    }
    if (c.storedSwitch >= 0) {
      std::vector<uint8_t> rec(129, 0);
      rec[56] = uint8_t(c.storedSwitch);
      ASSERT_TRUE(PutDlogRecord(11, rec, true));
      ASSERT_NE(FindDlogRecord(11), nullptr);
    }
    // Window 11 stays open through the loop, so kinds set by an earlier case could otherwise pass
    // for this one's result.
    for (const auto& [item, kind] : c.kinds) {
      ASSERT_NE(TKItemRec(11, item), nullptr) << item;
      TKSetItemKind(11, item, kUntouched);
    }
    // Mode and current CS are inputs of UpdateDiameterItems and must be in place before the call.
    SetPaletteState(c.mode);
    SetCurOpCS(uint16_t(c.cs));
    UpdateDiameterItems(11);
    for (const auto& [item, kind] : c.kinds) EXPECT_EQ(Kind(11, item), kind) << "item " << item;
    if (c.storedSwitch < 0) EXPECT_EQ(FindDlogRecord(11), nullptr) << "asking made no record";
  }
  SetPaletteState(kPaletteResting);
  // The last case leaves the turning CS current, so the saved one is restored before that CS is
  // deleted.
  SetCurOpCS(savedCS);
  DeleteCSRecord(lathe);  // the CS pop-ups of the tests after this one list the part's CSs
  CloseByNumber(11);
}

class ThreadMillDialogPicture : public ThreadMillDialog {
 protected:
  // Static because the imagesFile hook is a lambda without captures and has no fixture object to
  // read from.
  static inline int16_t images_ = -1;
  void SetUp() override {
    ThreadMillDialog::SetUp();
    const std::string lang = KV_LANGUAGE_FILE;
    // Takes images.rsc from the language file's folder: "a/b/lang.rsc" gives "a/b/images.rsc".
    // With no slash, rfind returns npos, adding 1 wraps to 0, and the bare file name is left.
    const std::string path = lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
    images_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(images_, 0) << path;
    // Read after the base SetUp, so the copy still holds its closeWindowByNumber hook.
    ToolkitHooks t = GetToolkitHooks();
    t.imagesFile = [] { return images_; };
    SetToolkitHooks(t);
    // Emptied so that no picture cached by an earlier test stands in for one from the images file.
    gPicCache.Clear();
  }
  void TearDown() override {
    // The base goes first: it closes the listed windows and restores the hooks, so the toolkit no
    // longer asks for images_ when the cache is emptied and the file closed.
    ThreadMillDialog::TearDown();
    gPicCache.Clear();
    if (images_ > 0) CloseResFile(images_);
    // A static outlives the fixture, so the closed number must not reach the next test.
    images_ = -1;
  }
};

TEST_F(ThreadMillDialogPicture, ThePageMatchesItsGolden) {
  Open(Threading());
  WindowPtr w = GetWindowOfNumber(kPage);
  ShowWindow(w);
  DrawDialog(w);
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 760, 400);
  // The comparison returns a text, and an empty one means that the page matches.
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "thread_mill_page.png", {}), "");
}

}  // namespace

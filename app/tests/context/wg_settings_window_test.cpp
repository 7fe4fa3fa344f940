// The workgroup settings palette (window 58, DLOG 72 of our resources) and the CS caption palette
// (window 59, DLOG 35): which item writes which field of the current workgroup, what follows,
// and the item rule that enables and shows the dependent items.
#include "app/context/wg_settings_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context/context_wiring.h"
#include "display/geowindow/display_options.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "geometry/machine_def_seam.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/tab_item_rules.h"

namespace {

constexpr int16_t W = kWGSettingsWindow;
std::vector<std::string> gTitles;
int16_t gSlicedCS = 0;

class WGSettingsWindow : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ClearWindowTable();
    ClearWindowItemHandlers();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(program_);
    LoadCSList();
    int16_t pos = 0;
    second_ = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 45, {1, 2, 3}), 1, "Turned");
    ASSERT_GT(second_, 0);
    ASSERT_TRUE(SetCurCS(1, false));
    wg_ = NewWorkgroup(&pos);
    ASSERT_TRUE(SetCurWG(wg_));
    InstallContextWindowHandlers();
    AxisLabelWindowHooks axis;
    axis.setWindowTitle = [](int16_t window, ConstStr255Param text) {
      gTitles.push_back(std::to_string(window) + ":" + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    };
    SetAxisLabelWindowHooks(axis);
    gTitles.clear();
  }
  void TearDown() override {
    for (int16_t w : {W, kCSCaptionWindow}) TKCloseDialog(w);
    ClearWindowTable();
    ClearWindowItemHandlers();
    SetAxisLabelWindowHooks(AxisLabelWindowHooks{});
    QDShutdown();
    const int16_t doc = refnums.docRefNum;
    const int16_t lang = saved_.lumStrRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.lumStrRefNum = lang;
    CSTest::TearDown();
  }
  // Opens a palette from our resources into its window number and makes its item records.
  void Open(int16_t dlogId, int16_t window) {
    UseResFile(program_);
    DialogPtr d = GetNewDialog(dlogId, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(d, nullptr) << "DLOG " << dlogId;
    gWindowTable[window].window = d;
    gWindowTable[window].resourceId = dlogId;
    TKInitItemRecords(window);
  }
  // Window 58 as its set-up leaves it for the current workgroup: the radios of the three groups,
  // the wrap check and the CS pop-up listing the part's CSs.
  void OpenWGSettings() {
    Open(72, W);
    ASSERT_EQ(CountDITL(GetWindowOfNumber(W)), 14);
    const WGRec* rec = GetWGRec(GetCurWG());
    TKInitRadio(true, 1, rec->role == 1, W, 4, 0);
    TKInitRadio(true, 1, rec->role == 0, W, 5, 0);
    TKInitRadio(true, 2, true, W, 6, 0);
    TKInitRadio(true, 2, false, W, 7, 0);
    TKInitRadio(true, 3, true, W, 8, 0);
    TKInitRadio(true, 3, false, W, 9, 0);
    TKInitRadio(true, 3, false, W, 10, 0);
    TKInitCheck(true, rec->info2, W, 11, 0);
    TKInitPopUp(true, 113, 1, W, 13, 0, true);
    ASSERT_NE(TKGetPopUpMenu(W, 13), nullptr);
    FillWorkPiecePopUp(W, 13, GetWGWorkpiece(GetCurWG()));
  }
  static bool Shown(int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(GetWindowOfNumber(W), item, &type, &h, &box);
    return box.left < 8192;
  }
  static WGRec Rec() { return *GetWGRec(GetCurWG()); }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
  int16_t second_ = 0, wg_ = -1;
};

TEST_F(WGSettingsWindow, EachItemWritesItsFieldAndTheChangeEndsWithThePartChanged) {
  // The workgroup lies on a lathe work piece of a rotary machine, so the wrap check is enabled
  // without the stock choice.
  GetWGRec(GetCurWG())->workpiece = 1;
  cstest::machine.lathe[0] = true;
  cstest::machine.rotary = true;
  OpenWGSettings();
  struct Case {
    int16_t item;
    int32_t role;
    uint8_t revolve, wrap;
    int32_t axis;
    bool changed;
  } cases[] = {
      {4, 1, 1, 0, 0, true},    // stock on
      {4, 1, 1, 0, 0, false},   // stock again: nothing changed, nothing finished
      {7, 1, 0, 0, 0, true},    // extrude: the revolve byte follows item 6, now off
      {6, 1, 1, 0, 0, true},
      {10, 1, 1, 0, 2, true},
      {9, 1, 1, 0, 1, true},
      {5, 0, 1, 0, 1, true},    // stock off
      {11, 0, 1, 1, 1, true},   // wrap on
      {11, 0, 1, 0, 1, true},
      {12, 0, 1, 0, 1, false},  // the hidden check does nothing
      {14, 0, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    rPart.changed = 0;
    StoreItemByWindow(W, c.item);
    const WGRec r = Rec();
    // By value: the packed record's fields cannot be bound to references.
    const int32_t role = r.role, axis = r.info1;
    const uint8_t revolve = r.info3, wrap = r.info2;
    EXPECT_EQ(role, c.role) << c.item;
    EXPECT_EQ(revolve, c.revolve) << c.item;
    EXPECT_EQ(wrap, c.wrap) << c.item;
    EXPECT_EQ(axis, c.axis) << c.item;
    EXPECT_EQ(rPart.changed != 0, c.changed) << c.item;
  }
  EXPECT_EQ(TKGetRadioGroupChoice(W, 3), 9);
  EXPECT_EQ(TKGetRadioGroupChoice(W, 1), 5);
}

TEST_F(WGSettingsWindow, TheStockChoiceEnablesAndShowsTheDependentItems) {
  GetWGRec(GetCurWG())->workpiece = 1;  // CS 1, on work piece 1
  OpenWGSettings();
  struct Case {
    int16_t item;      // 4 stock, 5 part geometry
    bool latheWP;
    bool rotary;
    bool dependents;   // 6, 7, 13, 14 and 8 to 10 enabled
    bool axesShown;    // 8 to 10
    bool wrap;         // 11 enabled
  } cases[] = {
      {4, false, false, true, true, false},
      {5, false, false, false, true, false},
      {5, true, true, false, false, true},   // a lathe work piece on a rotary machine may wrap
      {5, true, false, false, false, false},
      {4, true, true, true, false, false},   // never with the stock choice
  };
  for (const Case& c : cases) {
    cstest::machine.lathe[0] = c.latheWP;
    cstest::machine.rotary = c.rotary;
    GetWGRec(GetCurWG())->role = c.item == 4 ? 0 : 1;  // so that the choice changes
    StoreItemByWindow(W, c.item);
    for (int16_t item : {6, 7, 13, 14, 8, 9, 10})
      EXPECT_EQ(TKIsItemEnabled(W, item), c.dependents) << c.item << " item " << item;
    for (int16_t item : {8, 9, 10}) EXPECT_EQ(Shown(item), c.axesShown) << c.item << " item " << item;
    EXPECT_EQ(TKIsItemEnabled(W, 11), c.wrap) << c.item << " lathe " << c.latheWP;
  }
}

TEST_F(WGSettingsWindow, TheWorkPiecePopUpGivesTheWorkgroupACSOfTheChosenWorkPiece) {
  // The fixture's machine has three work pieces; the pop-up lists them in order. Work piece 1
  // holds the part's CSs of the fixture; 2 and 3 get one each.
  const int16_t onTwo = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {4, 5, 6}), 2, "On two");
  const int16_t onThree = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 60, {7, 8, 9}), 3, "On three");
  ASSERT_GT(onTwo, 0);
  ASSERT_GT(onThree, 0);
  OpenWGSettings();
  ASSERT_EQ(GetWPCount(), 3);
  for (int32_t wp : {2, 3, 1}) {
    ASSERT_TRUE(TKSetPopUpValue(W, 13, int16_t(wp), false));
    rPart.changed = 0;
    StoreItemByWindow(W, 13);
    const int16_t cs = Rec().workpiece;
    ASSERT_GT(cs, 0) << "work piece " << wp;
    EXPECT_EQ(GetCSWorkpiece(cs), wp);
    EXPECT_EQ(GetWGWorkpiece(GetCurWG()), wp);
    EXPECT_EQ(rPart.changed, 0) << "the choice does not finish";
  }
  // An entry beyond the machine's work pieces changes nothing.
  const int16_t before = Rec().workpiece;
  TKAppendPopUpItem(W, 13, "Stale");
  ASSERT_TRUE(TKSetPopUpValue(W, 13, 4, false));
  StoreItemByWindow(W, 13);
  const int16_t after = Rec().workpiece;
  EXPECT_EQ(after, before);
}

TEST_F(WGSettingsWindow, AWorkgroupsWorkPieceIsThatOfItsCSElseOfTheCSTheSlicingFinds) {
  const int16_t onTwo = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {4, 5, 6}), 2, "On two");
  ASSERT_GT(onTwo, 0);
  ASSERT_EQ(GetCSWorkpiece(onTwo), 2);
  GetWGRec(wg_)->workpiece = onTwo;
  EXPECT_EQ(GetWGWorkpiece(wg_), 2);
  GetWGRec(wg_)->workpiece = 0;
  EXPECT_EQ(GetWGWorkpiece(wg_), -1) << "no CS and no slicing";
  gSlicedCS = onTwo;
  MachinePopUpHooks h;
  h.slicingCS = [](int16_t) { return gSlicedCS; };
  SetMachinePopUpHooks(h);
  EXPECT_EQ(GetWGWorkpiece(wg_), 2);
  SetMachinePopUpHooks(MachinePopUpHooks{});
  EXPECT_EQ(GetWGWorkpiece(int16_t(wg_ + 100)), -1);
}

TEST_F(WGSettingsWindow, TheCaptionPaletteRewritesTheCSListCaptionFromItemTwoOnly) {
  Open(35, kCSCaptionWindow);
  ASSERT_EQ(CountDITL(GetWindowOfNumber(kCSCaptionWindow)), 3);
  for (int16_t item : {1, 3}) StoreItemByWindow(kCSCaptionWindow, item);
  EXPECT_TRUE(gTitles.empty());
  StoreItemByWindow(kCSCaptionWindow, 2);
  ASSERT_EQ(gTitles.size(), 1u);
  const std::string title = gTitles[0];
  EXPECT_EQ(title.substr(title.find(':') + 1), GetCSNameString(GetCurCS(), true));
}

}  // namespace

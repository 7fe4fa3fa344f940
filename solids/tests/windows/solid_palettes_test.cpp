// The solid, creation, advanced and surface palettes headless on the test kit, through their
// item hits: which dialogs open and close, what the palette state brings back after a close and
// a restart, the items' enabling, the unstitch options and the operation-type tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "geometry/select_list.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/dialogs/extend_surface_dialog.h"
#include "solids/dialogs/pal_state.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

bool IsUp(int16_t w) { return GetWindowOfNumber(w) != nullptr; }
bool On(int16_t w, int16_t i) { return TKGetItemValue(w, i) != 0; }

// The hooks append here in the order they are called, so comparing the whole list checks the
// sequence and also that nothing else was called.
std::vector<std::string> gCalls;
// The lathe hook reads this at each call, so a test can change the kind of part after SetUp has
// installed the hooks.
bool gLathe = false;

// The palettes and dialogs run for real, while the operations behind them are replaced by hooks
// that only write down their call. A test can thus hit the offset, unstitch or trim items without
// any solid being changed.
class SolidPalettes : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    gCalls.clear();
    gLathe = false;
    MachineDefHooks m;
    m.isLathePart = [] { return gLathe; };
    SetMachineDefHooks(m);
    SolidPaletteHooks p;
    p.stockBox = [](double lo[3], double hi[3]) {
      // All six numbers differ, so a value landing in the wrong field of the block dialog is
      // noticed.
      const double a[3] = {-1, -2, -3}, b[3] = {4, 5, 6};
      for (int i = 0; i < 3; ++i) lo[i] = a[i], hi[i] = b[i];
      return true;
    };
    p.markEditedOpItem = [](int16_t w) { gCalls.push_back("mark " + std::to_string(w)); };
    SetSolidPaletteHooks(p);
    AdvSolidsHooks a;
    a.openShellDialog = [](bool on) { gCalls.push_back(std::string("offset ") + (on ? "on" : "off")); };
    a.openDraftDialog = [](bool on) { gCalls.push_back(std::string("draft ") + (on ? "on" : "off")); };
    a.unstitchSolids = [](bool hide) { gCalls.push_back(std::string("unstitch ") + (hide ? "hide" : "keep")); };
    a.contextMenu = [](Point, int16_t w) { gCalls.push_back("menu " + std::to_string(w)); };
    a.trimSheets = [](bool, bool) { gCalls.push_back("trim"); };
    a.untrimSheets = [](bool) { gCalls.push_back("untrim"); };
    a.openExtendDialog = [] { gCalls.push_back("extend"); };
    SetAdvSolidsHooks(a);
    // The split options live outside the fixture, so each test starts with all of them off.
    BiSplitSetOptions(0);
  }
  void TearDown() override {
    // The base is torn down while this test's hooks are still installed; only then do the default
    // ones replace them.
    PaletteTest::TearDown();
    SetAdvSolidsHooks(AdvSolidsHooks{});
    SetSolidPaletteHooks(SolidPaletteHooks{});
    SetMachineDefHooks(MachineDefHooks{});
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
  }
  static EventRecord Click(EventModifiers mods = 0) {
    // Only the kind of event and the modifier keys are filled in; everything else, the position
    // included, stays zero.
    EventRecord e{};
    e.what = mouseDown;
    e.modifiers = mods;
    return e;
  }
};

TEST_F(SolidPalettes, TheCreationPaletteReopensTheDialogsThatWereOpenAlsoAfterARestart) {
  ToggleSolidModelingPalette(true);
  ASSERT_TRUE(IsUp(kSolidModelingWindow)) << "DLOG 15000";
  EXPECT_EQ(TKGetItemKind(kSolidModelingWindow, 1), kTKPictureCOCO);
  EXPECT_EQ(TKGetItemKind(kSolidModelingWindow, 3), kTKButton);
  SolidModelingItemHit(1, false);
  ASSERT_TRUE(IsUp(kSolidCreateWindow)) << "DLOG 15001";
  SolidCreateItemHit(2);
  SolidCreateItemHit(3);
  ASSERT_TRUE(IsUp(kBlockWindow)) << "DLOG 15013";
  ASSERT_TRUE(IsUp(kExtrudeWindow)) << "DLOG 15006";
  // The one hit on the modelling palette marks window 105, and the two hits on the creation
  // palette mark 106 each.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"mark 105", "mark 106", "mark 106"}));

  // Closed with its dialogs open, opened again: both come back, the others stay closed.
  ToggleSolidCreatePalette(false);
  EXPECT_FALSE(IsUp(kBlockWindow));
  EXPECT_FALSE(IsUp(kExtrudeWindow));
  // Nothing is hit between closing and reopening, so the dialogs and switches checked below can
  // come only from the remembered state.
  ToggleSolidCreatePalette(true);
  EXPECT_TRUE(IsUp(kBlockWindow));
  EXPECT_TRUE(IsUp(kExtrudeWindow));
  EXPECT_FALSE(IsUp(kSphereWindow));
  EXPECT_TRUE(On(kSolidCreateWindow, 2));
  EXPECT_FALSE(On(kSolidCreateWindow, 1));

  // Both palettes closed, the program started again: opening the palette opens them all again.
  ToggleSolidModelingPalette(false);
  // Closing the outer palette takes the creation palette along. Its state at that moment, with the
  // block and extrude dialogs open, is what must come back after the restart.
  EXPECT_FALSE(IsUp(kSolidCreateWindow));
  RestartDefaults();
  ToggleSolidModelingPalette(true);
  EXPECT_TRUE(IsUp(kSolidCreateWindow));
  EXPECT_TRUE(IsUp(kBlockWindow));
  EXPECT_TRUE(IsUp(kExtrudeWindow));
  EXPECT_TRUE(On(kSolidModelingWindow, 1));
}

TEST_F(SolidPalettes, TheBlockDialogsStockButtonFillsTheCornersButNotInALathePart) {
  // The dialog is closed and opened anew in each pass. The lathe pass comes second and expects
  // zeros, so it also shows that the corners filled in the first pass are not carried over.
  for (bool lathe : {false, true}) {
    gLathe = lathe;
    ToggleBlockDialog(true);
    ASSERT_TRUE(IsUp(kBlockWindow));
    EXPECT_EQ(TKIsItemEnabled(kBlockWindow, 22), !lathe);
    // The hit is sent directly even when the button is disabled, so the handler itself has to
    // ignore it in a lathe part.
    BlockItemHit(22);
    // First corner x, y, z, then second corner x, y, z, in the order of the values below.
    const int16_t items[] = {2, 8, 14, 5, 11, 17};
    const double want[] = {-1, -2, -3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
      EXPECT_DOUBLE_EQ(GetItemReal(kBlockWindow, items[i]), lathe ? 0 : want[i]) << lathe << " " << items[i];
    ToggleBlockDialog(false);
    EXPECT_FALSE(IsUp(kBlockWindow));
  }
}

TEST_F(SolidPalettes, TheExtrudeDraftBoxSwitchesBetweenTheStartAndTheAngle) {
  ToggleExtrudeDialog(true);
  ASSERT_TRUE(IsUp(kExtrudeWindow));
  EXPECT_FALSE(TKIsItemVisible(kExtrudeWindow, 8));
  EXPECT_TRUE(TKIsItemEnabled(kExtrudeWindow, 5));
  EXPECT_FALSE(TKIsItemEnabled(kExtrudeWindow, 9));
  // Hitting the box turns the start field 5 and item 7 off and the angle field 9 on, the reverse
  // of the state on opening.
  ExtrudeItemHit(11);
  EXPECT_TRUE(On(kExtrudeWindow, 11));
  EXPECT_FALSE(TKIsItemEnabled(kExtrudeWindow, 5));
  EXPECT_FALSE(TKIsItemEnabled(kExtrudeWindow, 7));
  EXPECT_TRUE(TKIsItemEnabled(kExtrudeWindow, 9));
}

TEST_F(SolidPalettes, APickOnTheRevolveOffsetTakesTheComponentAcrossTheAxis) {
  ToggleRevolveDialog(true);
  ASSERT_TRUE(IsUp(kRevolveWindow));
  ItemPick pick;
  pick.pointGiven = true;
  pick.x = 3;
  pick.y = 4;
  // About Y (button 3): the offset is the picked Y; about X (button 2): its X.
  ASSERT_TRUE(DeliverItemPick(kRevolveWindow, 4, pick));
  EXPECT_DOUBLE_EQ(GetItemReal(kRevolveWindow, 4), 4);
  // Choosing button 2 has to release button 3, and the same pick of (3, 4) then yields 3 instead
  // of 4.
  RevolveItemHit(2);
  EXPECT_FALSE(On(kRevolveWindow, 3));
  ASSERT_TRUE(DeliverItemPick(kRevolveWindow, 4, pick));
  EXPECT_DOUBLE_EQ(GetItemReal(kRevolveWindow, 4), 3);
  // A pick of something that is not a position leaves the field as it is.
  ItemPick line;
  // No point is given with this pick, only a reference, so it is refused and the 3 from the pick
  // before remains.
  line.refIndex = 2;
  line.refType = 1;
  EXPECT_FALSE(PickDistanceIntoItem(kRevolveWindow, 4, true, 1, line));
  EXPECT_DOUBLE_EQ(GetItemReal(kRevolveWindow, 4), 3);
  // The angle field takes no picks.
  EXPECT_FALSE(DeliverItemPick(kRevolveWindow, 7, pick));
}

TEST_F(SolidPalettes, ASecondSolidsMessageOnlyBeeps) {
  ShowSolidsMessage(true, 6);
  ASSERT_TRUE(IsUp(kSolidsMessageWindow)) << "DLOG 15015";
  // Kept to show that the second call neither replaces nor reopens the window.
  WindowPtr first = GetWindowOfNumber(kSolidsMessageWindow);
  const int32_t beeps = GetSysBeepCount();
  ShowSolidsMessage(true, 8);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(GetWindowOfNumber(kSolidsMessageWindow), first);
  ShowSolidsMessage(false, 0);
  EXPECT_FALSE(IsUp(kSolidsMessageWindow));
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
}

TEST_F(SolidPalettes, TheAdvancedPaletteReopensItsDialogsButNeverReRunsUnstitch) {
  ToggleSolidModelingPalette(true);
  SolidModelingItemHit(2, false);
  CAdvSolids* p = OpenAdvSolids();
  ASSERT_NE(p, nullptr) << "DLOG 15027";
  // Nothing is selected yet, and items 5 to 9 start disabled.
  for (int16_t i = 5; i <= 9; ++i) EXPECT_FALSE(TKIsItemEnabled(kAdvSolidsWindow, i)) << i;
  EventRecord e = Click();
  p->ItemHit(1, e);  // the offset dialog
  p->ItemHit(3, e);  // unstitch: a push button
  e = Click(optionKey);
  p->ItemHit(3, e);  // option-click: the sources stay
  e = Click(controlKey);
  p->ItemHit(3, e);  // control-click: the menu, no unstitch
  e = Click();
  p->ItemHit(7, e);  // disabled: nothing
  // The first mark comes from opening the palette. Four of the five hits then log their action
  // followed by a mark of window 152, the control-click included; the hit on disabled item 7
  // leaves no entry at all, not even a mark.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"mark 105", "offset on", "mark 152", "unstitch hide", "mark 152",
                                              "unstitch keep", "mark 152", "menu 152", "mark 152"}));
  // The two looks of an item are separate pictures, for item 4 with ids 100 apart.
  EXPECT_EQ(p->GetItemPictID(4, 0), 30034);
  EXPECT_EQ(p->GetItemPictID(4, 1), 30134);

  // Closed (from the Solid Modeling palette's item 2) and opened again: the offset dialog again.
  gCalls.clear();
  SolidModelingItemHit(2, false);
  EXPECT_EQ(OpenAdvSolids(), nullptr);
  EXPECT_FALSE(On(kSolidModelingWindow, 2));
  SolidModelingItemHit(2, false);
  ASSERT_NE(OpenAdvSolids(), nullptr);
  // The first mark belongs to the closing hit. The second hit reopens the palette, which starts
  // the offset dialog and marks 152 before the hit's own mark is written. No unstitch entry
  // appears, although item 3 was used before.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"mark 105", "offset on", "mark 152", "mark 105"}));
  EXPECT_TRUE(On(kAdvSolidsWindow, 1));
  EXPECT_FALSE(On(kAdvSolidsWindow, 3));

  // The blend dialog releases its item when it closes.
  TKSetItemValue(kAdvSolidsWindow, 2, 1, false);
  // Operation types are passed here, not item numbers: 9 and 31 both belong to item 2, as the
  // mapping test below lists.
  CAdvSolids::SetOpButton(9, false);
  EXPECT_FALSE(On(kAdvSolidsWindow, 2));
  CAdvSolids::SetOpButton(31, true);
  EXPECT_TRUE(On(kAdvSolidsWindow, 2));
}

TEST_F(SolidPalettes, EveryAdvancedPaletteItemHasItsTwoPicturesInTheImagesFile) {
  const int16_t keep = CurResFile();
  const int16_t images = openresfile(KV_IMAGES_FILE, fsRdPerm);
  ASSERT_GT(images, 0) << KV_IMAGES_FILE;
  ToggleSolidModelingPalette(true);
  SolidModelingItemHit(2, false);
  CAdvSolids* p = OpenAdvSolids();
  ASSERT_NE(p, nullptr);
  // Get1Resource searches only the current resource file, so a picture with the same id in another
  // open file cannot satisfy the check.
  UseResFile(images);
  for (int16_t item = 1; item <= 9; ++item)
    for (int16_t look : {0, 1}) {
      const int16_t id = p->ItemQuery(item, look);
      EXPECT_NE(Get1Resource(FourCC("PICT"), id), nullptr) << item << " " << look << ": " << id;
    }
  CloseResFile(images);
  // Closing the current file changes which one is current, so the earlier one is selected again
  // explicitly.
  UseResFile(keep);
}

TEST_F(SolidPalettes, OperationTypesMapOntoPaletteItems) {
  // Here -1 means that the palette has no item for the type. Several types may share an item, as
  // 9, 10 and 31 do, but no listed type belongs to both palettes; the last four belong to neither.
  const struct {
    int32_t type;
    int16_t adv, surface;
  } cases[] = {{9, 2, -1},  {10, 2, -1}, {31, 2, -1}, {29, 1, -1}, {30, 3, -1}, {33, 4, -1}, {21, -1, 1},
               {22, -1, 2}, {23, -1, 3}, {25, -1, 4}, {24, -1, 5}, {36, -1, 6}, {34, -1, 7}, {35, -1, 7},
               {27, -1, 8}, {37, -1, 9}, {0, -1, -1}, {32, -1, -1}, {-1, -1, -1}, {48, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(AdvSolidsItemForOpType(c.type), c.adv) << c.type;
    EXPECT_EQ(SurfaceItemForOpType(c.type), c.surface) << c.type;
  }
}

// The extend-surface dialog itself behind item 10: closed by its own box the palette's switch
// goes off with it, and item 10 hit while it is open closes it and leaves the switch off.
TEST_F(SolidPalettes, TheExtendDialogTurnsItsPaletteSwitchOffHoweverItCloses) {
  // This replaces the whole recording set, so the real extend dialog opens and the other hooks are
  // back at their defaults.
  AdvSolidsHooks a;
  a.openExtendDialog = [] { ToggleExtendSurfaceDialog(true); };
  SetAdvSolidsHooks(a);
  ToggleSurfacePalette(true);
  ASSERT_TRUE(IsUp(kSurfacePaletteWindow)) << "DLOG 15011";
  // Item 10 needs a listed solid; without one it only shows a message and stays off.
  GetSolidSelectList().AddBody(AddBlock("sheet"), false);
  SurfacePaletteItemHit(10, false);
  ASSERT_TRUE(IsUp(kExtendSurfaceSlot)) << "DLOG 15098";
  EXPECT_TRUE(On(kSurfacePaletteWindow, 10));
  // This close does not pass through the palette's item handler, so the switch can go off only if
  // closing the dialog reports back to the palette.
  solidtest::CloseForTest(kExtendSurfaceSlot);
  EXPECT_FALSE(IsUp(kExtendSurfaceSlot));
  EXPECT_FALSE(On(kSurfacePaletteWindow, 10)) << "closed by its box";
  SurfacePaletteItemHit(10, false);
  ASSERT_TRUE(IsUp(kExtendSurfaceSlot));
  EXPECT_TRUE(On(kSurfacePaletteWindow, 10));
  SurfacePaletteItemHit(10, false);
  EXPECT_FALSE(IsUp(kExtendSurfaceSlot));
  EXPECT_FALSE(On(kSurfacePaletteWindow, 10)) << "closed by the palette";
}

TEST_F(SolidPalettes, TheSurfacePalettesTrimAndExtendItemsFollowTheSelections) {
  ToggleSurfacePalette(true);
  ASSERT_TRUE(IsUp(kSurfacePaletteWindow)) << "DLOG 15011";
  // Sheets listed but no geometry selected: untrim.
  const int32_t sheet = AddBlock("sheet");
  // Item 7 chooses between trimming and untrimming by the geometry selection, which is empty here.
  GetSolidSelectList().AddBody(sheet, false);
  SurfacePaletteItemHit(7, false);
  // Item 10 with no solid listed: the message, and the item stays off.
  GetSolidSelectList().ClearQuiet();
  OSKClearMessageBoxLog();
  SurfacePaletteItemHit(10, false);
  char want[256];
  getlocalresstr(want, 56, 43);
  // Without this check, a text that failed to load could match an empty message and the comparison
  // below would prove nothing.
  EXPECT_FALSE(std::string(want).empty());
  EXPECT_EQ(LastBox(), want);
  EXPECT_FALSE(On(kSurfacePaletteWindow, 10));
  GetSolidSelectList().AddBody(sheet, false);
  SurfacePaletteItemHit(10, false);
  EXPECT_TRUE(On(kSurfacePaletteWindow, 10));
  // Three hits, three marks: the refused hit on item 10 leaves its mark alone, without an extend
  // entry before it.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"untrim", "mark 116", "mark 116", "extend", "mark 116"}));

  SurfacePaletteItemHit(2, false);
  ASSERT_TRUE(IsUp(kSheetRevolveWindow)) << "DLOG 15012";
  EXPECT_TRUE(On(kSheetRevolveWindow, 3));
  EXPECT_FALSE(On(kSheetRevolveWindow, 2));
  SurfacePaletteItemHit(3, false);
  ASSERT_TRUE(IsUp(kSheetLoftWindow)) << "DLOG 15022";
  // The palette owns the dialogs opened from it, so closing it must close both the revolve and the
  // loft dialog.
  ToggleSurfacePalette(false);
  EXPECT_FALSE(IsUp(kSheetRevolveWindow));
  EXPECT_FALSE(IsUp(kSheetLoftWindow));
}

TEST_F(SolidPalettes, UnstitchOptionsEnableByTheFirstTwoAndSendAllFive) {
  // All five options on: option n is bit n - 1, so 0x1F checks items 1 to 5.
  BiSplitSetOptions(0x1F);
  OpenUnstitchOptions(2);  // only the first entry opens it
  EXPECT_EQ(OpenUnstitchPrefs(), nullptr);
  OpenUnstitchOptions(1);
  CUnstitchPrefs* d = OpenUnstitchPrefs();
  ASSERT_NE(d, nullptr) << "DLOG 15100";
  for (int16_t i = 1; i <= 5; ++i) EXPECT_TRUE(On(kUnstitchOptionsWindow, i)) << i;
  EventRecord e{};
  d->ItemHit(2, e);  // 2 off: 3 disabled
  EXPECT_FALSE(TKIsItemEnabled(kUnstitchOptionsWindow, 3));
  EXPECT_TRUE(TKIsItemEnabled(kUnstitchOptionsWindow, 4));
  // Clearing item 2 removes bit 0x02: 0x1F becomes 0x1D.
  EXPECT_EQ(BiSplitGetOptions(), 0x1D);
  d->ItemHit(1, e);  // 1 and 2 off: 4 and 5 too, their values still sent
  EXPECT_FALSE(TKIsItemEnabled(kUnstitchOptionsWindow, 4));
  EXPECT_FALSE(TKIsItemEnabled(kUnstitchOptionsWindow, 5));
  // Item 1 removes bit 0x01 as well. The 0x1C left over is items 3, 4 and 5, which are disabled
  // but keep their values.
  EXPECT_EQ(BiSplitGetOptions(), 0x1C);
  d->ItemHit(4, e);  // disabled: nothing
  EXPECT_EQ(BiSplitGetOptions(), 0x1C);
  // Closed and opened again with the modeller reset: the stored defaults win.
  solidtest::CloseForTest(kUnstitchOptionsWindow);
  // With the modeller at 0, items 3 and 5 can be on again only through the stored 0x1C, which also
  // leaves item 1 off.
  BiSplitSetOptions(0);
  OpenUnstitchOptions(1);
  ASSERT_NE(OpenUnstitchPrefs(), nullptr);
  EXPECT_FALSE(On(kUnstitchOptionsWindow, 1));
  EXPECT_TRUE(On(kUnstitchOptionsWindow, 3));
  EXPECT_TRUE(On(kUnstitchOptionsWindow, 5));
  EXPECT_FALSE(TKIsItemEnabled(kUnstitchOptionsWindow, 3));
}

TEST_F(SolidPalettes, APaletteItemIsFramedRedOrBlackJustOutsideIt) {
  ToggleSolidModelingPalette(true);
  ASSERT_TRUE(IsUp(kSolidModelingWindow));
  EXPECT_TRUE(FramePaletteItem(kSolidModelingWindow, 6, true));
  const Rect r = TKGetItemRecRect(kSolidModelingWindow, 6);
  // GetCPixel reads from the current port, so the palette's window is made current for the samples
  // and the earlier port is put back afterwards.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowOfNumber(kSolidModelingWindow));
  RGBColor c{};
  // Two pixels left of the item's rectangle lies on the frame, outside the item's own picture.
  GetCPixel(int16_t(r.left - 2), int16_t(r.top + 5), &c);
  EXPECT_EQ(c.red, 0xFFFF);
  // A white background would have full red too; zero green rules it out.
  EXPECT_EQ(c.green, 0);
  FramePaletteItem(kSolidModelingWindow, 6, false);
  GetCPixel(int16_t(r.left - 2), int16_t(r.top + 5), &c);
  EXPECT_EQ(c.red, 0);
  SetPort(saved);
  // Framing reports failure for item 10 of the open palette and for the creation palette, which
  // this test has not opened.
  EXPECT_FALSE(FramePaletteItem(kSolidModelingWindow, 10, true));
  EXPECT_FALSE(FramePaletteItem(kSolidCreateWindow, 1, true));
}

}  // namespace

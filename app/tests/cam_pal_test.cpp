// The CAM palette object over dialog 44 of the program's own resource file: its pictures by
// item and machine type, its help indexes, its relayout with custom tiles, its item hits and
// the machine-type switch.
#include "ui/dialogs/cam_pal.h"

#include <gtest/gtest.h>

#include "app/actions_palette.h"
#include "app/cam_palette.h"
#include "app/tests/cam_pal_drawing.h"
#include "app/tests/shell_window_fixture.h"
#include "document/opcreate/creation_ready.h"
#include "document/processes.h"
#include "document/process_groups.h"
#include "geometry/machine_def_seam.h"
#include "plugins/api/api_app_clearers.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/windows.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "document/op_services.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

std::vector<int16_t> gHits;
int gResets = 0;
bool gUtility = false;
std::vector<CamPalOrderKey> gKeys;
std::vector<Rect> gRects(8, Rect{0, 0, 0, 0});

class CamPalTest : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gHits.clear();
    gResets = 0;
    gUtility = false;
    gKeys.clear();
    gRects.assign(8, Rect{0, 0, 0, 0});
    UseProgramDialogs();
    ASSERT_FALSE(HasFatalFailure());
    CamPalHooks hooks;
    hooks.itemHit = [](int16_t item, const EventRecord*) { gHits.push_back(item); };
    hooks.supportsUtilityProcesses = [] { return gUtility; };
    hooks.resetProcesses = [] { ++gResets; };
    SetCamPalHooks(hooks);
    SetCamPalCustomTiles(CamPalCustomTiles{});
    // The processes made here use tool 1 of no tool table: a tool table that a whole program run
    // of this process left wired would find none and leave them incomplete.
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getToolStatus = nullptr;
    SetOpServiceHooks(ops);
  }
  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    SetCamPalHooks(CamPalHooks{});
    SetCamPalCustomTiles(CamPalCustomTiles{});
    // The window closer deletes the palette, as the shell's closer does.
    if (CurrentCAMPal()) CloseSlotWindow(kCamPalWindow);
    SetRememberedCamPalLathe(false);
    ShellWindowTest::TearDown();
    ReleaseProgramDialogs();
  }
  CCAMPal* Open() {
    auto* p = new CCAMPal(false);
    EXPECT_TRUE(OpenNewDialog(p));
    return CurrentCAMPal();
  }
  OpServiceHooks savedOps_;
};

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

TEST_F(CamPalTest, PicturesFollowItemMachineTypeAndUtilitySupport) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  struct Case { int16_t item; bool lathe; bool utility; int16_t pict; };
  const Case cases[] = {
      {1, false, false, 51},     {1, true, false, 51},      {2, true, false, 52},
      {3, false, false, 53},     {3, true, false, 29453},   {5, true, false, 29455},
      {6, false, false, 56},     {6, true, false, 29456},   {7, false, true, 57},
      {7, true, false, 29457},   {7, true, true, 29450},    {8, false, false, 29458},
      {9, true, false, 29459},   {10, false, false, 208},   {10, true, false, 208},
      {11, false, false, 205},   {12, false, false, 206},   {13, false, false, 207},
      {11, true, false, 29460},  {13, true, false, 29460},  {14, false, false, 52},
      {14, true, false, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "item " << c.item << (c.lathe ? " lathe" : " mill"));
    gUtility = c.utility;
    p->SetMachineType(c.lathe, false);
    EXPECT_EQ(p->GetItemPictID(c.item, 0), c.pict);
    EXPECT_EQ(p->GetItemPictID(c.item, 1), c.pict + 100);
  }
}

TEST_F(CamPalTest, InLatheModeTheTilesAndSolidModesAnswerTheirPictureAsHelp) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetHelpIndex(3, 1303), 1303);
  p->SetMachineType(true, false);
  EXPECT_EQ(p->GetHelpIndex(3, 1303), 29453);
  EXPECT_EQ(p->GetHelpIndex(7, 1307), 29457);
  EXPECT_EQ(p->GetHelpIndex(12, 1312), 29460);
  EXPECT_EQ(p->GetHelpIndex(1, 1301), 1301);
  EXPECT_EQ(p->GetHelpIndex(14, 1314), 1314);
  EXPECT_EQ(p->GetHelpIndex(8, 1308), 1308);
}

TEST_F(CamPalTest, ItemHitsAndCustomTileClicksReachTheShellsHandler) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  EventRecord e{};
  p->ItemHit(1, e);
  p->ItemHit(14, e);
  EXPECT_EQ(gHits, (std::vector<int16_t>{1, 14}));
  // A point inside item 4 is item 4; outside every item, none.
  const Rect r4 = CamPalItemRect(4);
  EXPECT_EQ(CamPalItemAtPoint(Point{int16_t((r4.top + r4.bottom) / 2), int16_t(r4.left + 3)}), 4);
  EXPECT_EQ(CamPalItemAtPoint(Point{-5, -5}), -1);
  EXPECT_EQ(CamPalItemRect(-100).right, 0);  // no custom tile
}

// Custom tiles of the fake table: index i at order place after the standard keys.
void InstallTiles(const std::vector<CamPalOrderKey>& customs) {
  gKeys.clear();
  for (int16_t item = 3; item <= 7; ++item) gKeys.push_back({false, item, -1, 1, true});
  for (const CamPalOrderKey& k : customs) gKeys.push_back(k);
  CamPalCustomTiles tiles;
  tiles.count = [](bool) { return int32_t(gKeys.size() - 5); };
  tiles.orderKeys = [](bool) { return gKeys; };
  tiles.setTileRect = [](bool, int32_t i, const Rect& r) { gRects[size_t(i)] = r; };
  tiles.tileRect = [](bool, int32_t i) { return gRects[size_t(i)]; };
  SetCamPalCustomTiles(tiles);
}

TEST_F(CamPalTest, OnlyVisibleCustomTilesTakePlaceAndWidenTheWindow) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  const int16_t w0 = Width(w->portRect);
  const int16_t t = Width(CamPalItemRect(3));
  ASSERT_GT(t, 0);
  struct Case { std::vector<CamPalOrderKey> customs; int visibleCount; };
  const Case cases[] = {
      {{}, 0},
      {{{true, 0, 0, 1, true}}, 1},
      {{{true, 0, 0, 0, false}, {true, 0, 1, 1, true}}, 1},           // field 0: no place
      {{{true, 0, 0, 1, false}, {true, 0, 1, 1, true}, {true, 0, 2, 2, true}}, 2},  // hidden by callback
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visibleCount);
    gRects.assign(8, Rect{0, 0, 0, 0});
    InstallTiles(c.customs);
    p->Relayout();
    EXPECT_EQ(Width(w->portRect), w0 + c.visibleCount * t);
    const int16_t wNow = Width(w->portRect);
    // Item 1 at the right edge, item 2 directly left of it.
    EXPECT_EQ(CamPalItemRect(1).right, wNow);
    EXPECT_EQ(CamPalItemRect(2).right, CamPalItemRect(1).left);
    // The visible custom tiles follow item 7, one tile width each; hidden ones get no place.
    int16_t x = CamPalItemRect(7).right;
    for (const CamPalOrderKey& k : c.customs) {
      const Rect r = gRects[size_t(k.index)];
      if (k.visibility == 0 || !k.visible) {
        EXPECT_EQ(Width(r), 0);
        continue;
      }
      EXPECT_EQ(r.left, x);
      EXPECT_EQ(Width(r), t);
      x = int16_t(x + t);
      // A click inside the tile is the custom item.
      EXPECT_EQ(CamPalItemAtPoint(Point{int16_t((r.top + r.bottom) / 2), int16_t(r.left + 2)}),
                -100 - k.index);
    }
    if (!c.customs.empty()) {
      const bool fits = Width(CamPalItemRect(14)) <
                        wNow - Width(CamPalItemRect(10)) * 4 - Width(CamPalItemRect(1)) -
                            Width(CamPalItemRect(2));
      EXPECT_EQ(TKIsItemVisible(kCamPalWindow, 14), fits);
      if (fits) EXPECT_EQ(CamPalItemRect(14).right, CamPalItemRect(2).left);
    }
  }
}

TEST_F(CamPalTest, SwitchingMachineTypeResetsOnceAndTheSameTypeChangesNothing) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->IsLathe());
  p->SetMachineType(false, true);
  EXPECT_EQ(gResets, 0);
  EXPECT_FALSE(p->IsLathe());
  SetCamPalMachineType(true, true);
  EXPECT_TRUE(CurTypeLathe());
  EXPECT_EQ(gResets, 1);
  // Lathe mode disables the solid modes and shows the lathe tile pictures.
  EXPECT_FALSE(TKIsItemEnabled(kCamPalWindow, 11));
  EXPECT_EQ(TKItemPictID(kCamPalWindow, 3, 0), 29453);
  SetCamPalMachineType(true, true);
  EXPECT_EQ(gResets, 1);
  SetCamPalMachineType(false, false);
  EXPECT_FALSE(CurTypeLathe());
  EXPECT_TRUE(TKIsItemEnabled(kCamPalWindow, 11));
  EXPECT_EQ(gResets, 1);
}

TEST_F(CamPalTest, WithoutAPaletteTheShellSeesItClosedAndMill) {
  EXPECT_FALSE(IsCAMPalOpen());
  EXPECT_FALSE(CurTypeLathe());
  EXPECT_EQ(CamPalItemAtPoint(Point{10, 10}), -1);
}

}  // namespace

namespace {

int32_t gModifierOpen = -1;  // what the "cbTptMgr" callback leaves; -1: none registered

void OpModifierQuery(int32_t what, int32_t* open) {
  if (what == 1 && open) *open = gModifierOpen;
}

// A complete process of machine type and kind (a lathe thread is ready without geometry).
void CompleteProcess(int16_t n, int32_t machine, int32_t kind) {
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(machine);
  info.setKind(kind);
  NewProcessSlot(n);
  SetProcessStatus(n, 2);
  SetProcessTool(n, 1);
  SetProcessOpInfo(n, info);
}

TEST_F(CamPalTest, TheDoItButtonsFollowTheGroupsCheckTheModifierDialogAndTheActionsItem) {
  ASSERT_TRUE(OpenActionsPaletteDialog());
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  // With the actions palette's item 4 off the shell leaves the buttons as they are.
  TKEnableItem(kCamPalWindow, 1, false);
  TKSetItemValue(2, 4, 0, false);
  UpdateCAMPaletteItems();
  EXPECT_FALSE(TKIsItemEnabled(kCamPalWindow, 1));
  EXPECT_TRUE(TKIsItemEnabled(kCamPalWindow, 2));
  TKSetItemValue(2, 4, 1, false);
  struct Case {
    const char* what;
    bool process;          // a complete lathe thread process in the list
    int32_t modifierOpen;  // the modifier dialog's answer; -1 no callback
    bool item1;
  };
  const Case cases[] = {
      {"no process: the group's check answers 1", false, -1, false},
      {"a ready group", true, -1, true},
      {"a ready group, the modifier dialog closed", true, 0, true},
      {"a ready group, the modifier dialog open", true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
    if (c.process) CompleteProcess(1, 1, 2);
    qv_RemoveNamedCallback("cbTptMgr");
    gModifierOpen = c.modifierOpen;
    if (c.modifierOpen >= 0)
      ASSERT_EQ(qv_AddNamedCallback("cbTptMgr", reinterpret_cast<NamedCallbackProc>(&OpModifierQuery)), 0);
    EXPECT_EQ(GetDoItBlockReason() == 0, c.process);
    EXPECT_EQ(qv_IsOpModifierDlogOpen(), c.modifierOpen == 1);
    UpdateCAMPaletteItems();
    EXPECT_EQ(TKIsItemEnabled(kCamPalWindow, 1), c.item1);
    // Item 2 also needs a selected operation, and there is none.
    EXPECT_FALSE(TKIsItemEnabled(kCamPalWindow, 2));
  }
  qv_RemoveNamedCallback("cbTptMgr");
  DisposeProcessList();
  DisposeProcessGroups();
}

}  // namespace

namespace {

// The palette drawn into its window's port, in both machine types and with two custom tiles,
// against golden PNGs (KV_UPDATE_GOLDENS=1 writes them again). Its pictures come from the
// program's picture file.
TEST_F(CamPalTest, ThePaletteDrawsItsTilesAndButtonsInBothMachineTypes) {
  static int16_t images = -1;
  images = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
  ASSERT_GT(images, 0);
  // The buttons' titles come from the language file.
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  const int16_t savedLanguage = refnums.lumStrRefNum;
  refnums.lumStrRefNum = language;
  const ToolkitHooks savedToolkit = GetToolkitHooks();
  ToolkitHooks toolkit = savedToolkit;
  toolkit.imagesFile = [] { return images; };
  SetToolkitHooks(toolkit);
  gPicCache.Clear();
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  InstallTiles({{true, 0, 0, 1, true}, {true, 0, 1, 1, true}});
  CamPalCustomTiles tiles = GetCamPalCustomTiles();
  tiles.drawTile = [](bool, int32_t i, const Rect& r, bool) {
    // A plain face for each custom tile: the owner's picture is the custom tiles' business.
    RGBColor c{uint16_t(i == 0 ? 0xC000 : 0x4000), 0x8000, uint16_t(i == 0 ? 0x4000 : 0xC000)};
    RGBForeColor(&c);
    Rect inner = r;
    InsetRect(&inner, 4, 4);
    PaintRect(&inner);
  };
  SetCamPalCustomTiles(tiles);
  p->Relayout();
  for (bool lathe : {false, true}) {
    SCOPED_TRACE(lathe ? "lathe" : "mill");
    p->SetMachineType(lathe, false);
    EXPECT_EQ(CamPalAgainstGolden(p, lathe ? "cam_pal_lathe" : "cam_pal_mill"), "");
  }
  gPicCache.Clear();
  SetToolkitHooks(savedToolkit);
  CloseResFile(images);
  refnums.lumStrRefNum = savedLanguage;
  CloseResFile(language);
}

}  // namespace

namespace {

std::vector<std::string> gDoIt;
int32_t gVetoCode = 0;
void BeforeDoIt(int32_t*) { gDoIt.push_back("before"); }
void AfterDoIt(int32_t*) { gDoIt.push_back("after"); }
int32_t Veto(int32_t code, int64_t) {
  gDoIt.push_back("asked " + std::to_string(code));
  return code == gVetoCode ? 1 : 0;
}

TEST_F(CamPalTest, TheDoItButtonsGoThroughTheVetoAndTheCallbacks) {
  CamPalHooks hooks = GetCamPalHooks();
  hooks.itemHit = [](int16_t item, const EventRecord* event) { HandleCAMPaletteItem(item, event, false); };
  SetCamPalHooks(hooks);
  CAMPaletteHooks cam;
  cam.trackDrawnButton = [](int16_t) { return true; };
  SetCAMPaletteHooks(cam);
  ASSERT_EQ(qv_SetDoItButtonCallBack(0, BeforeDoIt), 0);
  ASSERT_EQ(qv_SetDoItButtonCallBack(1, AfterDoIt), 0);
  ASSERT_TRUE(AddEventCallback(38, Veto));
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  struct Case { int16_t item; int32_t veto; std::vector<std::string> calls; };
  // The group's creation tells event 38 itself when it starts (102) and ends (202): it runs once,
  // between the two callback rows, and not at all after a veto.
  const Case cases[] = {
      {1, 103, {"asked 103"}},
      {2, 104, {"asked 104"}},
      {1, 0, {"asked 103", "before", "asked 102", "asked 202", "after"}},
      {2, 0, {"asked 104", "before", "asked 102", "asked 202", "after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "item " << c.item << " veto " << c.veto);
    gDoIt.clear();
    gVetoCode = c.veto;
    EventRecord e{};
    p->ItemHit(c.item, e);
    EXPECT_EQ(gDoIt, c.calls);
    EXPECT_FALSE(IsDoItBusy());
    EXPECT_EQ(GetDoItItem(), c.item);
  }
  RemoveEventCallback(38, Veto);
  qv_ClearDoItButtonCallBack(0, BeforeDoIt);
  qv_ClearDoItButtonCallBack(1, AfterDoIt);
  SetCAMPaletteHooks(CAMPaletteHooks{});
}

}  // namespace

namespace {

TEST_F(CamPalTest, AMouseDownOnAVisibleCustomTileIsItsItemAndOthersAreLeftToTheDialog) {
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  InstallTiles({{true, 0, 0, 0, false}, {true, 0, 1, 1, true}});
  p->Relayout();
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  auto clickAt = [&](Point local) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(w));
    LocalToGlobal(&local);
    SetPort(saved);
    EventRecord e{};
    e.what = mouseDown;
    e.where = local;
    return p->Click(e);
  };
  const Rect tile = gRects[1];
  ASSERT_GT(Width(tile), 0);
  EXPECT_TRUE(clickAt(Point{int16_t((tile.top + tile.bottom) / 2), int16_t(tile.left + 3)}));
  EXPECT_EQ(gHits, (std::vector<int16_t>{-101}));
  // A standard tile is the dialog's item hit, not the palette's click.
  const Rect r3 = CamPalItemRect(3);
  EXPECT_FALSE(clickAt(Point{int16_t((r3.top + r3.bottom) / 2), int16_t(r3.left + 3)}));
  EXPECT_EQ(gHits.size(), 1u);
}

}  // namespace

namespace {

TEST_F(CamPalTest, OnALiveToolingMachineTheSwitchSitsAtTheRightAndTheLatheFlagIsRemembered) {
  const MachineDefHooks saved = GetMachineDefHooks();
  MachineDefHooks m = saved;
  m.hasLiveTooling = [] { return true; };
  SetMachineDefHooks(m);
  CCAMPal* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasLiveToolingForm());
  EXPECT_FALSE(p->IsLathe());
  InstallTiles({{true, 0, 0, 1, true}});
  p->Relayout();
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  const int16_t width = Width(w->portRect);
  // The tiles start at the left edge; the switch and the first Do-It button end at the right.
  EXPECT_EQ(CamPalItemRect(3).left, 0);
  EXPECT_EQ(CamPalItemRect(9).right, width);
  EXPECT_EQ(CamPalItemRect(8).right, CamPalItemRect(9).left);
  EXPECT_EQ(CamPalItemRect(1).right, width);
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 8), 1);
  SetCamPalMachineType(true, false);
  EXPECT_TRUE(CurTypeLathe());
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 9), 1);
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 8), 0);
  // The next palette of this machine starts where the last one was left.
  CloseSlotWindow(kCamPalWindow);
  EXPECT_TRUE(RememberedCamPalLathe());
  p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsLathe());
  SetMachineDefHooks(saved);
}

}  // namespace

namespace {

std::vector<std::string> gPlaceCalls;

class CamPalPlaceTest : public CamPalTest {
 protected:
  void SetUp() override {
    CamPalTest::SetUp();
    gPlaceCalls.clear();
    CamPalHooks hooks = GetCamPalHooks();
    hooks.updateItems = [] { gPlaceCalls.push_back("items"); };
    hooks.toggleActionsItem = [](int16_t item) {
      gPlaceCalls.push_back("toggle " + std::to_string(item));
      TKSetItemValue(2, item, TKGetItemValue(2, item) ? 0 : 1, false);
    };
    hooks.closeWindow = [](int16_t n) {
      gPlaceCalls.push_back("close " + std::to_string(n));
      CloseSlotWindow(n);
    };
    hooks.activate = [] { gPlaceCalls.push_back("activate"); };
    SetCamPalHooks(hooks);
  }
  // The operation list 80 wide, the tool list 300 high and the process list, all hidden and
  // away from where the palette puts them.
  void OpenLists() {
    ShellWindowTest::Open(3, Rect{500, 500, 900, 580}, plainDBox, false);
    ShellWindowTest::Open(4, Rect{500, 600, 800, 680}, plainDBox, true);
    ShellWindowTest::Open(5, Rect{500, 700, 900, 780}, plainDBox, false);
  }
  static Point TopLeft(int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    return w ? w->globalOrigin : Point{-1, -1};
  }
};

TEST_F(CamPalPlaceTest, ThePaletteGoesWithTheOperationListAtTheRightAndTheProcessListAtTheLeft) {
  ASSERT_TRUE(OpenActionsPaletteDialog());
  OpenLists();
  ASSERT_NE(CamPalTest::Open(), nullptr);
  gPlaceCalls.clear();
  PlaceCamPalette();
  const Rect screen = (*GetMainDevice())->gdRect;
  const int16_t menuBar = int16_t(screen.top + GetMBarHeight());
  WindowPtr actions = GetWindowOfNumber(2);
  ASSERT_NE(actions, nullptr);
  const int16_t actionsHeight = int16_t(actions->portRect.bottom - actions->portRect.top);
  // The operation list: its width in from the right edge, 3 below the actions palette's height.
  EXPECT_EQ(TopLeft(3).h, screen.right - 80);
  EXPECT_EQ(TopLeft(3).v, menuBar + actionsHeight + 3);
  // The process list: at the left edge, the tool list's height below the menu bar.
  EXPECT_EQ(TopLeft(5).h, screen.left);
  EXPECT_EQ(TopLeft(5).v, menuBar + 300);
  for (int16_t n : {3, 5, 13}) EXPECT_TRUE(GetWindowOfNumber(n)->visible) << n;
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(13));
  EXPECT_EQ(gPlaceCalls, (std::vector<std::string>{"items", "activate"}));
}

TEST_F(CamPalPlaceTest, WithoutTheListsThePaletteAloneIsShown) {
  ASSERT_NE(CamPalTest::Open(), nullptr);
  gPlaceCalls.clear();
  PlaceCamPalette();
  EXPECT_TRUE(IsCAMPalOpen());
  EXPECT_EQ(gPlaceCalls, (std::vector<std::string>{"items", "activate"}));
}

TEST_F(CamPalPlaceTest, ReopeningRebuildsThePaletteAndPlacesItOnlyWhileTheActionsItemIsOn) {
  ReopenCAMPalette();  // no palette: nothing
  EXPECT_TRUE(gPlaceCalls.empty());
  ASSERT_TRUE(OpenActionsPaletteDialog());
  struct Case {
    int32_t item4;
    std::vector<std::string> calls;
    bool placed;
  };
  const Case cases[] = {
      {0, {"close 13"}, false},
      {1, {"toggle 4", "close 13", "items", "activate", "toggle 4"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item4);
    OpenLists();
    ASSERT_NE(CamPalTest::Open(), nullptr);
    TKSetItemValue(2, 4, c.item4, false);
    gPlaceCalls.clear();
    const Point before = TopLeft(3);
    ReopenCAMPalette();
    EXPECT_EQ(gPlaceCalls, c.calls);
    ASSERT_NE(CurrentCAMPal(), nullptr);
    EXPECT_EQ(TKGetItemValue(2, 4), c.item4);
    EXPECT_EQ(TopLeft(3).h != before.h, c.placed);
    CloseSlotWindow(kCamPalWindow);
    for (int16_t n : {3, 4, 5}) {
      DisposeWindow(GetWindowOfNumber(n));
      gWindowTable[n].window = nullptr;
    }
  }
}

}  // namespace

// The CAM palette over dialog 44 of the program's own resource file together with the real
// custom tile tables and custom solid modes: the layout of registered tiles, their clicks and
// drops through the shell's item handler, their pictures, and the solid-mode menu of item 10.
#include <gtest/gtest.h>

#include "app/cam_palette.h"
#include "app/tests/cam_pal_drawing.h"
#include "app/tests/shell_window_fixture.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "toolkit/draw/item_drawing.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/custom_op_registries.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cam_custom_solid_mode.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/dialogs/cam_pal_link.h"
#include "ui/framework/tile_plugin_api.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What each tile's owner was asked: "<tile> <event> <slot>" for drops, "<tile> <event>" else.
std::vector<std::string> gAsked;
int32_t gShown[2] = {-1, -1};  // the answers to event 4 of tiles "A" (0) and "B" (1)
int16_t gDragRow = 0;
std::vector<CGrafPtr> gPorts;  // the bitmaps' ports, kept until the test ends

int32_t Owner(int32_t event, void* data, void* user) {
  const int32_t tile = int32_t(reinterpret_cast<intptr_t>(user));
  if (event == kCamPalTileVisible) {
    *static_cast<int32_t*>(data) = gShown[tile];
    return 0;
  }
  std::string text = std::to_string(tile) + " " + std::to_string(event);
  if (event == kCamPalTileDrop) text += " " + std::to_string(int32_t(reinterpret_cast<intptr_t>(data)));
  gAsked.push_back(text);
  return 0;
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }

class CamPalLinkTest : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gAsked.clear();
    gShown[0] = gShown[1] = -1;
    gDragRow = 0;
    UseProgramDialogs();
    ASSERT_FALSE(HasFatalFailure());
    ResetCamPalCustomTables();
    GetCamCustomSolidMode().DeleteEntry(-1);
    LinkCamPalCustomTiles();
    CamPalHooks hooks;
    hooks.itemHit = [](int16_t item, const EventRecord* event) { HandleCAMPaletteItem(item, event, false); };
    SetCamPalHooks(hooks);
    CAMPaletteHooks cam;
    cam.trackTileDrag = [](int16_t, const EventRecord*, bool* insert) {
      *insert = false;
      return gDragRow;
    };
    cam.assignDroppedTile = AssignDroppedPaletteTile;
    SetCAMPaletteHooks(cam);
  }
  void TearDown() override {
    if (CurrentCAMPal()) CloseSlotWindow(kCamPalWindow);
    SetCAMPaletteHooks(CAMPaletteHooks{});
    SetCamPalHooks(CamPalHooks{});
    SetCamPalCustomTiles(CamPalCustomTiles{});
    SetCamPalWindowLink(CamPalWindowLink{});
    ResetCamPalCustomTables();
    GetCamCustomSolidMode().DeleteEntry(-1);
    GetCustomTileBitmaps().ClearAll();
    for (CGrafPtr port : gPorts) DisposeOffscreenPort(port);
    gPorts.clear();
    CustomOpEventCallbacks::ClearAll();
    for (int16_t n = 1; n <= kMaxProcesses; ++n) SetProcessFlag(n, 0);
    SetRememberedCamPalLathe(false);
    ShellWindowTest::TearDown();
    ReleaseProgramDialogs();
  }
  // The palette shown, as the actions palette's button leaves it.
  CCAMPal* OpenShown() {
    EXPECT_TRUE(OpenNewDialog(new CCAMPal(false)));
    ShowWindowSlot(kCamPalWindow, false);
    EXPECT_TRUE(IsCAMPalOpen());
    return CurrentCAMPal();
  }
  // Tiles "A" and "B" in both tables, in that order after the standard tiles.
  static void RegisterTwo() {
    ASSERT_EQ(qv_InsertCamPalCustomProcEx(0, -1, "A", Owner, reinterpret_cast<void*>(intptr_t(0))), 0);
    ASSERT_EQ(qv_InsertCamPalCustomProcEx(0, -1, "B", Owner, reinterpret_cast<void*>(intptr_t(1))), 1);
  }
  static bool ClickAt(CCAMPal* p, Point local, int16_t modifiers = 0) {
    WindowPtr w = GetWindowOfNumber(kCamPalWindow);
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(w));
    LocalToGlobal(&local);
    SetPort(saved);
    EventRecord e{};
    e.what = mouseDown;
    e.where = local;
    e.modifiers = modifiers;
    return p->Click(e);
  }
  static Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }
};

TEST_F(CamPalLinkTest, RegisteredTilesAreLaidOutAndTheTablesRelayoutTheOpenPalette) {
  CCAMPal* p = OpenShown();
  ASSERT_NE(p, nullptr);
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  const int16_t w0 = Width(w->portRect);
  const int16_t t = Width(CamPalItemRect(3));
  RegisterTwo();
  // Inserting relaid the palette out: two tiles after item 7, one tile width each.
  EXPECT_EQ(Width(w->portRect), w0 + 2 * t);
  EXPECT_EQ(CamPalCustomTileRect(0).left, CamPalItemRect(7).right);
  EXPECT_EQ(CamPalCustomTileRect(1).left, CamPalCustomTileRect(0).right);
  EXPECT_EQ(CamPalItemRect(1).right, Width(w->portRect));
  struct Case { int32_t fieldA; int32_t answerA; int32_t answerB; int tiles; };
  const Case cases[] = {
      {0, -1, -1, 1},  // field 0: no place
      {1, 0, -1, 1},   // hidden by its callback
      {1, -1, 0, 1},
      {1, 0, 0, 0},
      {1, -1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fieldA << " " << c.answerA << " " << c.answerB);
    gShown[0] = c.answerA;
    gShown[1] = c.answerB;
    // A change of the field relays out by itself; a callback's change waits for the next layout.
    ASSERT_EQ(CamPalSetCustomProcVisibility(1, 0, c.fieldA == 0 ? 1 : 0), 0);
    ASSERT_EQ(CamPalSetCustomProcVisibility(1, 0, c.fieldA), 0);
    EXPECT_EQ(Width(w->portRect), w0 + c.tiles * t);
    EXPECT_EQ(CamPalItemRect(1).right, Width(w->portRect));
  }
  // Deleting the tiles gives the palette its own width back.
  ASSERT_EQ(qv_DeleteCamPalCustomProc(0), 0);
  ASSERT_EQ(qv_DeleteCamPalCustomProc(0), 0);
  EXPECT_EQ(CamPalGetCustomProcCount(1), 0);
  p->Relayout();
  EXPECT_EQ(Width(w->portRect), w0);
}

TEST_F(CamPalLinkTest, ALathePaletteBeingBuiltLaysOutTheLatheTable) {
  // A live-tooling machine whose last palette was left in lathe mode: the new one starts in lathe
  // mode and lays out while it is built, before the shell can see it.
  const MachineDefHooks saved = GetMachineDefHooks();
  MachineDefHooks m = saved;
  m.hasLiveTooling = [] { return true; };
  SetMachineDefHooks(m);
  SetRememberedCamPalLathe(true);
  ASSERT_EQ(qv_InsertCamPalCustomProcEx(2, -1, "L", Owner, nullptr), 0);
  ASSERT_TRUE(OpenNewDialog(new CCAMPal(false)));
  CCAMPal* p = CurrentCAMPal();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsLathe());
  // The rectangle belongs to the lathe record, and the mill table gained nothing.
  EXPECT_EQ(Width(CamPalCustomTileRectIn(1, 0)), Width(CamPalItemRect(3)));
  EXPECT_EQ(CamPalCustomTileRectIn(1, 0).left, CamPalItemRect(7).right);
  EXPECT_EQ(CamPalGetCustomProcCount(1), 0);
  SetMachineDefHooks(saved);
}

TEST_F(CamPalLinkTest, AClickedTileDroppedOnTheListAsksItsOwnerForTheSlot) {
  CCAMPal* p = OpenShown();
  ASSERT_NE(p, nullptr);
  RegisterTwo();
  struct Case { int32_t tile; int16_t row; int16_t modifiers; std::vector<std::string> asked; };
  const Case cases[] = {
      {1, 4, 0, {"1 2 4"}},
      {0, 7, 0, {"0 2 7"}},
      {0, 0, 0, {}},                             // dropped on no row
      {1, 4, optionKey, {"1 2 9", "1 2 3"}},     // every selected slot, 99 down to 1
      {1, 4, optionKey | cmdKey, {"1 2 4"}},     // the command key: the one slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tile " << c.tile << " row " << c.row << " modifiers " << c.modifiers);
    // Slots 3 and 9 selected before each drop: a drop on one slot selects that slot alone.
    for (int16_t n = 1; n <= kMaxProcesses; ++n) SetProcessFlag(n, n == 3 || n == 9 ? 2 : 0);
    gAsked.clear();
    gDragRow = c.row;
    EXPECT_TRUE(ClickAt(p, Centre(CamPalCustomTileRect(c.tile)), c.modifiers));
    EXPECT_EQ(gAsked, c.asked);
  }
  // A tile hidden by its callback is no hit: the click is left to the dialog.
  gShown[1] = 0;
  p->Relayout();
  gAsked.clear();
  const Rect hidden = CamPalCustomTileRect(1);
  EXPECT_NE(CamPalItemAtPoint(Centre(hidden)), -101);
  EXPECT_FALSE(ClickAt(p, Centre(hidden)));
  EXPECT_TRUE(gAsked.empty());
}

TEST_F(CamPalLinkTest, ItemTenShowsTheCustomModesAndTheStandardModesUntickThem) {
  CCAMPal* p = OpenShown();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(TKIsItemEnabled(kCamPalWindow, 10));
  CCAMCustomSolidMode& modes = GetCamCustomSolidMode();
  ASSERT_EQ(modes.AddEntry(2, "Holes", nullptr, false), 0);
  ASSERT_EQ(modes.AddEntry(5, "Slots", nullptr, false), 0);
  p->UpdateItemStates();
  EXPECT_TRUE(TKIsItemEnabled(kCamPalWindow, 10));
  EventRecord e{};
  PostMenuChoice(kSolidModeMenuId, 2);  // the second entry in number order: 5
  p->ItemHit(10, e);
  EXPECT_EQ(GetSolidSelMode(), 9);
  bool ticked = false;
  modes.GetEntry(5, nullptr, nullptr, &ticked);
  EXPECT_TRUE(ticked);
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 10), 1);
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 11), 0);
  // A standard mode unticks every custom one.
  p->ItemHit(12, e);
  EXPECT_EQ(GetSolidSelMode(), 1);
  modes.GetEntry(5, nullptr, nullptr, &ticked);
  EXPECT_FALSE(ticked);
  EXPECT_EQ(TKGetItemValue(kCamPalWindow, 12), 1);
}

// A plain 32-bit bitmap of one colour; the port stays alive until the test ends.
PixMapHandle Bitmap(std::vector<CGrafPtr>& ports, int16_t w, int16_t h, const RGBColor& c) {
  const Rect r{0, 0, h, w};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  ports.push_back(port);
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBForeColor(&c);
  PaintRect(&r);
  SetPort(saved);
  return GetPortPixMap(port);
}

RGBColor gBlue{0, 0, 0xFFFF};
int32_t BitmapEvent(int32_t, int64_t b) {
  *reinterpret_cast<PixMapHandle*>(intptr_t(b)) = Bitmap(gPorts, 10, 10, gBlue);
  return 1;
}

TEST_F(CamPalLinkTest, ATileShowsItsOwnersBitmapCentredElseTheOneKeptForItsName) {
  CCAMPal* p = OpenShown();
  ASSERT_NE(p, nullptr);
  RegisterTwo();
  const RGBColor red{0xFFFF, 0, 0};
  ASSERT_EQ(qv_SetCustomTileBitmap("A", Bitmap(gPorts, 12, 12, red)), 0);
  ASSERT_EQ(qv_SetCustomTileBitmap("B", Bitmap(gPorts, 12, 12, red)), 0);
  ASSERT_EQ(qv_SetCustomOpEventCallBack("B", 15, BitmapEvent), 0);
  WindowPtr w = GetWindowOfNumber(kCamPalWindow);
  InvalWindowRect(w, &w->portRect);
  p->Update();
  auto pixel = [&](Point at) {
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(w));
    RGBColor c{};
    GetCPixel(at.h, at.v, &c);
    SetPort(saved);
    return c;
  };
  struct Case { int32_t tile; RGBColor centre; };
  for (const Case& c : {Case{0, red}, Case{1, gBlue}}) {
    SCOPED_TRACE(c.tile);
    const Rect r = CamPalCustomTileRect(c.tile);
    const Point mid = Centre(r);
    const RGBColor got = pixel(mid);
    EXPECT_EQ(got.red >> 8, c.centre.red >> 8);
    EXPECT_EQ(got.blue >> 8, c.centre.blue >> 8);
    // Outside the centred picture the tile's face shows.
    const RGBColor edge = pixel(Point{int16_t(r.top + 2), int16_t(r.left + 2)});
    EXPECT_FALSE(edge.red == c.centre.red && edge.blue == c.centre.blue && edge.green == c.centre.green);
  }
}

// A bitmap of a filled square of one colour on another, so that a picture drawn off its centre
// or scaled shows in the golden.
PixMapHandle Square(std::vector<CGrafPtr>& ports, int16_t size, const RGBColor& back, const RGBColor& front) {
  PixMapHandle bitmap = Bitmap(ports, size, size, back);
  GrafPtr saved = GetQDPort();
  SetPort(ports.back());
  RGBForeColor(&front);
  const Rect inner{int16_t(size / 4), int16_t(size / 4), int16_t(size / 2), int16_t(size * 3 / 4)};
  PaintRect(&inner);
  SetPort(saved);
  return bitmap;
}

int32_t SquareEvent(int32_t, int64_t b) {
  *reinterpret_cast<PixMapHandle*>(intptr_t(b)) = Square(gPorts, 16, RGBColor{0xFFFF, 0xFFFF, 0}, RGBColor{0, 0x8000, 0});
  return 1;
}

// The palette with two registered tiles, one pictured from the bitmap kept for its name and one
// from its owner's bitmap, the second highlighted, against golden PNGs in both machine types
// (KV_UPDATE_GOLDENS=1 writes them again).
TEST_F(CamPalLinkTest, ThePaletteDrawsTwoRegisteredTilesInBothMachineTypes) {
  static int16_t images = -1;
  images = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
  ASSERT_GT(images, 0);
  const ToolkitHooks savedToolkit = GetToolkitHooks();
  ToolkitHooks toolkit = savedToolkit;
  toolkit.imagesFile = [] { return images; };
  SetToolkitHooks(toolkit);
  gPicCache.Clear();
  CCAMPal* p = OpenShown();
  ASSERT_NE(p, nullptr);
  RegisterTwo();
  ASSERT_EQ(qv_SetCustomTileBitmap("A", Square(gPorts, 20, RGBColor{0x2000, 0x4000, 0xC000}, RGBColor{0xFFFF, 0xFFFF, 0xFFFF})), 0);
  ASSERT_EQ(qv_SetCustomOpEventCallBack("B", 15, SquareEvent), 0);
  for (bool lathe : {false, true}) {
    SCOPED_TRACE(lathe ? "lathe" : "mill");
    p->SetMachineType(lathe, false);
    CamPalSetHotCustomTile(-1);
    CamPalSetHotCustomTile(1);
    EXPECT_EQ(CamPalAgainstGolden(p, lathe ? "cam_pal_custom_lathe" : "cam_pal_custom_mill"), "");
  }
  gPicCache.Clear();
  SetToolkitHooks(savedToolkit);
  CloseResFile(images);
}

}  // namespace

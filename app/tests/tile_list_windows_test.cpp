// The tile-list windows: their items and background cut from the template picture, their
// arrangement on desks of several sizes with and without stored counts, the sizing edges and
// the drag that adds tiles and keeps the counts in "UIState.dat".
#include "app/tile_list_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/dialog_events.h"
#include "app/key_commands.h"
#include "app/pending_calls.h"
#include "app/process_tiles.h"
#include "app/tests/tile_click_support.h"
#include "app/window_clicks.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "pathdata/store/path_tables.h"
#include "tools/part/tool_list.h"
#include "app/event_pending.h"
#include "app/offscreen_ports.h"
#include "app/no_part_background.h"
#include "app/shell_window_creation.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tile_clicks.h"
#include "app/tile_drawing.h"
#include "app/tile_list_palettes.h"
#include "app/tile_lists.h"
#include "app/window_helpers.h"
#include "document/processes.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "platform/config_file.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/uistate/ui_state.h"

namespace {

using shelltest::ShellWindowTest;

int16_t gImages = -1;

// The picture's pixels (0x00RRGGBB, rows top to bottom) drawn into a port of its frame.
std::vector<uint32_t> PixelsOf(PicHandle pic, int16_t* width, int16_t* height) {
  const Rect f = (**pic).picFrame;
  const Rect frame{0, 0, int16_t(f.bottom - f.top), int16_t(f.right - f.left)};
  *width = frame.right;
  *height = frame.bottom;
  OffscreenPortRec port{true, nullptr};
  std::vector<uint32_t> out;
  if (OpenOffscreenPort(&port, &frame, true, true, false) != noErr) return out;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port.port));
  DrawPicture(pic, &frame);
  for (int16_t v = 0; v < frame.bottom; ++v)
    for (int16_t h = 0; h < frame.right; ++h) {
      RGBColor c{};
      GetCPixel(h, v, &c);
      out.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
    }
  SetPort(saved);
  CloseOffscreenPort(&port);
  return out;
}

class TileListWindows : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    UseProgramDialogs();
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks toolkit = savedToolkit_;
    toolkit.imagesFile = [] { return gImages; };
    toolkit.paletteItemPictId = GetPaletteItemPictID;  // the item-picture table, as the program wires it
    SetToolkitHooks(toolkit);
    // Pictures an earlier test asked for without the images file are not left missing.
    gPicCache.Clear();
    savedScreen_ = (**GetMainDevice()).gdRect;
    savedEvents_ = GetEventPendingHooks();
    UiTileListCounts() = TileListCounts{};
    ASSERT_TRUE(OpenMainBackgroundWindow());
    ASSERT_TRUE(CreateTileListPalettes());
  }
  void TearDown() override {
    ReleaseNoPartPicture();
    ClearQueuedMouseStates();
    ZMKXSetFindWindowPartHook(nullptr);
    SetEventPendingHooks(savedEvents_);
    for (int32_t w : {3, 4, 5}) GetTileListCtrl(w) = CTileListCtrl{};
    ReleaseTileListBackgrounds();
    (**GetMainDevice()).gdRect = savedScreen_;
    SetToolkitHooks(savedToolkit_);
    gPicCache.Clear();
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    ReleaseProgramDialogs();
    ShellWindowTest::TearDown();
    UiTileListCounts() = TileListCounts{};
  }
  // A desk of this height below the menu bar, 1200 pixels wide.
  static void SetDesk(int16_t height) {
    (**GetMainDevice()).gdRect = Rect{0, 0, int16_t(GetMBarHeight() + height), 1200};
  }
  static int16_t Height(int16_t window) {
    WindowPtr w = GetWindowOfNumber(window);
    return w ? int16_t(w->portRect.bottom - w->portRect.top) : int16_t(-1);
  }
  ToolkitHooks savedToolkit_;
  EventPendingHooks savedEvents_;
  Rect savedScreen_{};
};

TEST(TileListGeometry, HeightsAndCounts) {
  EXPECT_EQ(TileListHeight(5), 209);
  EXPECT_EQ(TileListHeight(0), 39);
  struct Case {
    int32_t height;
    int32_t tiles;
  };
  // A height below 39 gives a negative quotient, whose size is used.
  for (const Case& c : {Case{209, 5}, Case{208, 4}, Case{243, 6}, Case{39, 0}, Case{20, 0}, Case{0, 1},
                        Case{-40, 2}}) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(TileCountForHeight(c.height), c.tiles);
  }
}

TEST_F(TileListWindows, ItemsAndBackgroundFollowTheTileCount) {
  ASSERT_TRUE(BuildTileListItems(3, 7));
  WindowPtr w = GetWindowOfNumber(3);
  auto* d = reinterpret_cast<DialogPtr>(w);
  ASSERT_EQ(CountDITL(d), 7 + 3);
  EXPECT_EQ(w->portRect.right - w->portRect.left, 50);
  EXPECT_EQ(Height(3), 7 * 34 + 39);
  struct ItemCase {
    int16_t item;
    Rect box;  // top, left, bottom, right
  };
  const ItemCase items[] = {
      {1, {2, 13, 19, 48}},
      {2, {7 * 34 + 20, 13, 7 * 34 + 37, 48}},
      {3, {20, 13, 53, 48}},
      {9, {20 + 34 * 6, 13, 53 + 34 * 6, 48}},
      {10, {0, 0, 7 * 34 + 39, 50}},
  };
  for (const ItemCase& c : items) {
    SCOPED_TRACE(c.item);
    int16_t kind = -1;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, c.item, &kind, &h, &box);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.bottom, c.box.bottom);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(kind, c.item == 10 ? int16_t(picItem | itemDisable) : int16_t(userItem));
    if (c.item == 10) EXPECT_EQ(h, reinterpret_cast<Handle>(TileListBackground(3)));
  }

  // The background's rows against the template's: the top cap, one band per tile, the bottom cap.
  PicHandle tmpl = GetPictFromResFiles(10003);
  ASSERT_NE(tmpl, nullptr);
  int16_t tw = 0, th = 0, bw = 0, bh = 0;
  const std::vector<uint32_t> t = PixelsOf(tmpl, &tw, &th);
  const std::vector<uint32_t> b = PixelsOf(TileListBackground(3), &bw, &bh);
  ASSERT_EQ(tw, 50);
  ASSERT_EQ(bw, 50);
  ASSERT_EQ(bh, 7 * 34 + 39);
  auto row = [](const std::vector<uint32_t>& px, int16_t width, int32_t r) {
    return std::vector<uint32_t>(px.begin() + r * width, px.begin() + (r + 1) * width);
  };
  auto expectRow = [&](int32_t shown, int32_t from) {
    SCOPED_TRACE("background row " + std::to_string(shown) + " from template row " + std::to_string(from));
    EXPECT_EQ(row(b, bw, shown), row(t, tw, from));
  };
  for (int32_t r = 2; r < 20; ++r) expectRow(r, r);
  for (int32_t i = 0; i < 7; ++i)
    for (int32_t r = 0; r < 34; ++r) expectRow(20 + 34 * i + r, 20 + r);
  for (int32_t r = 0; r < 19; ++r) expectRow(20 + 34 * 7 + r, 224 + r);

  // Shown in the window: the dialog draws the background item.
  DrawDialog(w);
  SetPort(w);
  RGBColor c{};
  GetCPixel(25, 20 + 34 * 6 + 10, &c);
  EXPECT_EQ(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8), row(t, tw, 30)[25]);

  // A new count rebuilds the window, its list record and the background.
  PicHandle before = TileListBackground(3);
  SetOpsTileCount(3);
  EXPECT_EQ(CountDITL(d), 3 + 3);
  EXPECT_EQ(Height(3), 3 * 34 + 39);
  EXPECT_EQ(GetTileList(3).pageSize, 3);
  EXPECT_EQ(UiTileListCounts().ops, 3);
  EXPECT_NE(TileListBackground(3), nullptr);
  EXPECT_NE(TileListBackground(3), before);
}

struct ArrangeCase {
  const char* what;
  int16_t desk;
  int16_t actions;  // height of window 2, 0 for none
  int16_t trash;    // height of window 8, 0 for none
  bool stored;
  TileListCounts record;
  int16_t ops, tools, processes;
};

TEST_F(TileListWindows, ArrangingFitsTheCountsToTheDesk) {
  const ArrangeCase cases[] = {
      {"no record, a desk too low", 300, 60, 40, false, {}, 5, 5, 5},
      {"no record, a tall desk", 800, 100, 60, false, {}, (800 - 160 - 39) / 34, (800 - 248) / 34, 5},
      {"stored counts that fit", 900, 0, 0, true, {8, 6, 4}, 8, 6, 4},
      {"stored operations above the desk", 500, 100, 0, true, {30, 3, 3}, (500 - 100 - 39) / 34, 3, 3},
      {"tools and processes too tall, processes shrink", 650, 0, 0, true, {5, 10, 9}, 5, 10,
       (650 - (10 * 34 + 39) - 39) / 34},
      {"tools and processes too tall on 500 pixels", 500, 0, 0, true, {5, 10, 8}, 5, 7, 5},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(UiStateFilePath());
    if (c.stored) {
      UiTileListCounts() = c.record;
      ASSERT_TRUE(SyncTileListCounts(true));
    }
    UiTileListCounts() = TileListCounts{};
    for (int16_t n : {2, 8}) {
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
      gWindowTable[n].window = nullptr;
    }
    if (c.actions) Open(2, Rect{int16_t(GetMBarHeight()), 1000, int16_t(GetMBarHeight() + c.actions), 1100});
    if (c.trash) Open(8, Rect{500, 0, int16_t(500 + c.trash), 40});
    SetDesk(c.desk);
    ArrangeTileLists();
    EXPECT_EQ(UiTileListCounts().ops, c.ops);
    EXPECT_EQ(UiTileListCounts().tools, c.tools);
    EXPECT_EQ(UiTileListCounts().processes, c.processes);
    EXPECT_EQ(Height(3), TileListHeight(c.ops));
    EXPECT_EQ(Height(5), TileListHeight(c.processes));
    // The operations list at the desk's right edge below the actions palette, the processes
    // list at its left edge below the tools list.
    const Rect ops = GetWindowGlobalRect(3);
    EXPECT_EQ(ops.right, 1200);
    EXPECT_EQ(ops.top, GetMBarHeight() + c.actions);
    const Rect procs = GetWindowGlobalRect(5);
    EXPECT_EQ(procs.left, 0);
    EXPECT_EQ(procs.top, GetMBarHeight() + TileListHeight(c.tools));
    for (int32_t w : {3, 4, 5}) EXPECT_EQ(GetTileListCtrl(w).window, w);
  }
}

TEST_F(TileListWindows, RecordsOfAnotherVersionOrSizeLeaveTheDeskCounts) {
  SetDesk(200);
  for (int32_t version : {2, 1}) {
    SCOPED_TRACE(version);
    ConfigFileRef f = nullptr;
    ASSERT_EQ(qv_OpenConfigFile(UiStateFilePath().c_str(), &f), 0);
    const int32_t rec[4] = {version, 9, 9, 9};  // little-endian on this machine
    ASSERT_EQ(qv_PutConfigFileRecord(f, "TLCINFO", version == 2 ? 16 : 12, rec), 0);
    ASSERT_EQ(qv_CloseConfigFile(f, 1), 0);
    ArrangeTileLists();
    EXPECT_EQ(UiTileListCounts().ops, 5);
    EXPECT_EQ(UiTileListCounts().tools, 5);
    EXPECT_EQ(UiTileListCounts().processes, 5);
  }
}

TEST_F(TileListWindows, SizingEdgesAreTheBottomStripAndTheProcessesTopStrip) {
  SetDesk(900);
  ArrangeTileLists();
  for (int32_t w : {3, 4, 5}) {
    SCOPED_TRACE(w);
    const Rect r = GetWindowGlobalRect(int16_t(w));
    auto at = [](int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; };
    const CTileListCtrl& c = GetTileListCtrl(w);
    const int32_t mid = (r.left + r.right) / 2;
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.bottom - 1)), 2);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.bottom - 4)), 2);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.bottom - 5)), -1);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.bottom)), -1);
    EXPECT_EQ(c.HitSizingEdge(at(r.right, r.bottom - 1)), -1);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.top)), w == 5 ? 1 : -1);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.top + 3)), w == 5 ? 1 : -1);
    EXPECT_EQ(c.HitSizingEdge(at(mid, r.top + 4)), -1);
    // The toolbox's window finding, as the program wires it, answers the grow part on an edge
    // and the content inside.
    WireTileListWindows();
    ShowWindow(GetWindowOfNumber(int16_t(w)));
    SelectWindow(GetWindowOfNumber(int16_t(w)));
    WindowPtr found = nullptr;
    EXPECT_EQ(FindWindow(Point{int16_t(r.bottom - 2), int16_t(mid)}, &found), inGrow);
    EXPECT_EQ(found, GetWindowOfNumber(int16_t(w)));
    EXPECT_EQ(FindWindow(Point{int16_t(r.top + 40), int16_t(mid)}, &found), inContent);
  }
}

TEST_F(TileListWindows, DraggingAnEdgeAddsTilesAndKeepsTheCounts) {
  SetDesk(900);
  ArrangeTileLists();
  SetOpsTileCount(5);
  SetToolsTileCount(5);
  SetProcessTileCount(5);
  for (int32_t w : {3, 5}) {
    ShowWindow(GetWindowOfNumber(int16_t(w)));
    SelectWindow(GetWindowOfNumber(int16_t(w)));
  }
  // The operations list's bottom edge two tile heights down.
  Rect r = GetWindowGlobalRect(3);
  const int16_t x = int16_t((r.left + r.right) / 2);
  Point start{int16_t(r.bottom - 2), x};
  QueueMouseState(Point{int16_t(start.v + 30), x}, true);
  QueueMouseState(Point{int16_t(start.v + 68), x}, false);
  SetMouseState(start, true);
  // The press on the edge reaches the drag as the event loop's grow of the window.
  WireTileListWindows();
  DoGrowWindow(GetWindowOfNumber(3), 3, start);
  EXPECT_EQ(UiTileListCounts().ops, 7);
  EXPECT_EQ(Height(3), TileListHeight(7));
  EXPECT_EQ(GetWindowGlobalRect(3).top, r.top);

  // The processes list's top edge one tile height up: the bottom stays.
  r = GetWindowGlobalRect(5);
  start = Point{int16_t(r.top + 1), int16_t((r.left + r.right) / 2)};
  QueueMouseState(Point{int16_t(start.v - 34), start.h}, false);
  SetMouseState(start, true);
  ASSERT_TRUE(TrackTileListEdge(5, start));
  EXPECT_EQ(UiTileListCounts().processes, 6);
  EXPECT_EQ(GetWindowGlobalRect(5).bottom, r.bottom);
  EXPECT_EQ(GetWindowGlobalRect(5).top, r.top - 34);

  // A press inside the list is no drag.
  EXPECT_FALSE(TrackTileListEdge(3, Point{int16_t(GetWindowGlobalRect(3).top + 40), x}));

  // The counts are in "UIState.dat": the next arrangement shows them again.
  UiTileListCounts() = TileListCounts{};
  ASSERT_TRUE(SyncTileListCounts(false));
  EXPECT_EQ(UiTileListCounts().ops, 7);
  EXPECT_EQ(UiTileListCounts().processes, 6);
  SetOpsTileCount(5);
  SetProcessTileCount(5);
  ArrangeTileLists();
  EXPECT_EQ(Height(3), TileListHeight(7));
  EXPECT_EQ(Height(5), TileListHeight(6));
}

// The pixel of a port (0x00RRGGBB).
uint32_t PixelAt(GrafPtr port, int16_t h, int16_t v) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  RGBColor c{};
  GetCPixel(h, v, &c);
  SetPort(saved);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

// Colours the row pictures and the arrows are drawn in.
constexpr uint32_t kBandFace = 0xD4D4D4;    // beside a tile's well
constexpr uint32_t kArrowFace = 0xB0B8C4;   // an arrow at rest
constexpr uint32_t kPressedFace = 0x969EAA;  // an arrow held
constexpr uint32_t kPageFace = 0xC8C8C8;    // the page picture
constexpr uint32_t kRed = 0xFF0000;

void RedFace(const Rect& r, int16_t) {
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&r);
}

TEST_F(TileListWindows, TheSetUpGivesEachListItsEdgeWindowsArrowsRowsAndCurrentIndex) {
  struct Case {
    int16_t window;
    int32_t edges[2];
  };
  const Case cases[] = {{3, {14, 15}}, {4, {16, 17}}, {5, {18, 19}}};
  PicHandle edgeFrame = GetPictFromResFiles(10004);
  ASSERT_NE(edgeFrame, nullptr);
  const Rect f = (**edgeFrame).picFrame;
  // The edge frame is one row of the window: its width and the row pitch.
  ASSERT_EQ(f.right - f.left, 50);
  ASSERT_EQ(f.bottom - f.top, kTileRowHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const TileList& l = GetTileList(c.window);
    for (int side = 0; side < 2; ++side) {
      EXPECT_EQ(l.edgePorts[side], c.edges[side]);
      CGrafPtr port = gPaletteOffscreenPorts[c.edges[side]].port;
      ASSERT_NE(port, nullptr);
      EXPECT_EQ(port->portRect.right - port->portRect.left, 50);
      EXPECT_EQ(port->portRect.bottom - port->portRect.top, kTileRowHeight);
    }
    // The arrows are picture buttons with the palette table's pictures, the rows generic items.
    for (int16_t arrow : {1, 2}) {
      const DlogItemRec* r = TKItemRec(c.window, arrow);
      ASSERT_NE(r, nullptr);
      // The record is packed: its fields are read by value.
      const int32_t kind = r->kind;
      const int16_t normal = r->data.pictButton.normalPict, pressed = r->data.pictButton.pressedPict;
      EXPECT_EQ(kind, kTKPictureButton);
      EXPECT_EQ(normal, 36 + arrow);
      EXPECT_EQ(pressed, 136 + arrow);
    }
    for (int16_t item = 3; item <= 7; ++item) {
      ASSERT_NE(TKItemRec(c.window, item), nullptr);
      const int32_t kind = TKItemRec(c.window, item)->kind;
      EXPECT_EQ(kind, kTKGeneric) << item;
    }
  }
  // The current index the set-up is given becomes the list's current process.
  InitProcessList();
  for (int16_t n : {1, 2, 3}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
  }
  SetupProcessList(5, 2);
  EXPECT_EQ(GetCurrentProcess(), 2);
  SetProcessTileCount(4);
  EXPECT_EQ(GetCurrentProcess(), 2);
  SetupProcessList(5, 3);
  EXPECT_EQ(GetCurrentProcess(), 3);
  DisposeProcessList();
}

TEST_F(TileListWindows, TheEdgeWindowsAndArrowsShowTheirPictures) {
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(0);
  SetTileListProcs(3, TileListProcs{RedFace, nullptr});
  SetOpsTileCount(5);  // the rows as the program lays them out
  TileList& l = GetTileList(3);
  l.firstVisible = 3;  // rows 3 to 7: tiles 2 and 8 are the edge tiles
  DrawTileListNeighbours(l);
  for (int32_t port : {14, 15}) {
    SCOPED_TRACE(port);
    GrafPtr edge = reinterpret_cast<GrafPtr>(gPaletteOffscreenPorts[port].port);
    ASSERT_NE(edge, nullptr);
    // Left of the tile the frame picture, on the tile its face.
    EXPECT_EQ(PixelAt(edge, 5, 10), kBandFace);
    EXPECT_EQ(PixelAt(edge, 25, 12), kRed);
  }
  SetTileListProcs(3, TileListProcs{});
  qvi_SetSilent(silent);

  // The list's drawing lays its background, then the arrows as the toolkit draws picture
  // buttons: their points in black on the cap's face.
  WindowPtr w = GetWindowOfNumber(3);
  DrawTileList(l, true);
  Rect up{}, down{};
  ASSERT_TRUE(TKGetItemRect(3, 1, &up));
  ASSERT_TRUE(TKGetItemRect(3, 2, &down));
  const int16_t mid = int16_t(up.left + (up.right - up.left) / 2);
  EXPECT_EQ(PixelAt(w, int16_t(up.left + 3), int16_t(up.top + 3)), kArrowFace);
  EXPECT_EQ(PixelAt(w, mid, int16_t(up.top + 9)), 0x000000u) << "the up arrow's point";
  EXPECT_EQ(PixelAt(w, mid, int16_t(up.top + 3)), kArrowFace);
  EXPECT_EQ(PixelAt(w, mid, int16_t(down.top + 7)), 0x000000u) << "the down arrow's point";
  EXPECT_EQ(PixelAt(w, mid, int16_t(down.top + 13)), kArrowFace);
}

// A list scrolled by one tile shows the tile that came into view in the row the others uncovered:
// the strip is filled from the edge window's image of that tile as the rows slide, in the
// image's own colours.
TEST_F(TileListWindows, ATileScrolledIntoViewIsDrawnInTheRowItUncovers) {
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(0);
  SetTileListProcs(3, TileListProcs{RedFace, nullptr});
  SetOpsTileCount(5);
  struct Case {
    const char* what;
    bool down;
    int16_t first, firstAfter;
    int16_t row;  // the item the new tile shows in
  };
  const Case cases[] = {{"down: the bottom row", true, 1, 2, 7}, {"up: the top row", false, 3, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileList& l = GetTileList(3);
    l.firstVisible = c.first;
    DrawTileList(l, true);
    DrawTileListNeighbours(l);
    WindowPtr w = GetWindowOfNumber(3);
    Rect r{};
    ASSERT_TRUE(TKGetItemRect(3, c.row, &r));
    const int16_t h = int16_t((r.left + r.right) / 2), v = int16_t((r.top + r.bottom) / 2);
    ASSERT_EQ(PixelAt(w, h, v), kRed) << "the row shows a tile before";
    ScrollTileListBy(3, false, c.down);
    EXPECT_EQ(l.firstVisible, c.firstAfter);
    EXPECT_EQ(PixelAt(w, h, v), kRed) << "the tile that came in";
  }
  SetTileListProcs(3, TileListProcs{});
  qvi_SetSilent(silent);
}

// The arrow held: pressed while the mouse is on it, the page picture beyond it, at rest after.
uint32_t gTick = 0, gReleaseAt = 0;
Point gHeld{};
std::vector<uint32_t> gSeen;
uint32_t TickNow() { return gTick; }
void HoldAndLook(bool) {
  ++gTick;
  Rect r{};
  if (TKGetItemRect(3, 2, &r)) gSeen.push_back(PixelAt(GetWindowOfNumber(3), int16_t(r.left + 3), int16_t(r.top + 3)));
  SetMouseState(gHeld, gTick < gReleaseAt);
}

TEST_F(TileListWindows, AHeldArrowShowsItsPressedAndPagePictures) {
  SetOpsTileCount(5);  // the rows as the program lays them out
  SetTickSource(TickNow);
  SetEventSourcePump(HoldAndLook);
  const Rect down = GetItemGlobalRect(3, 2);
  struct Case {
    const char* what;
    Point at;
    uint32_t held;  // the look while the button is down
    int16_t firstAfter;
  };
  const Case cases[] = {
      {"on the arrow: pressed, one tile", Point{int16_t(down.top + 5), int16_t(down.left + 5)}, kPressedFace, 2},
      {"below the arrow: the page picture, a page", Point{int16_t(down.bottom + 4), int16_t(down.left + 5)}, kPageFace, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileList& l = GetTileList(3);
    l.firstVisible = 1;
    gTick = 1000;
    gReleaseAt = gTick + 3;
    gHeld = c.at;
    gSeen.clear();
    SetMouseState(c.at, true);
    TrackScrollArrow(l, 2);
    EXPECT_EQ(l.firstVisible, c.firstAfter);
    EXPECT_NE(std::find(gSeen.begin(), gSeen.end(), c.held), gSeen.end()) << "the look while held";
    Rect r{};
    ASSERT_TRUE(TKGetItemRect(3, 2, &r));
    EXPECT_EQ(PixelAt(GetWindowOfNumber(3), int16_t(r.left + 3), int16_t(r.top + 3)), kArrowFace) << "at rest after";
  }
  SetEventSourcePump(nullptr);
  SetTickSource(nullptr);
  SetMouseState(Point{0, 0}, false);
}

// The lists as the program makes them, with the control-click posted to the event queue: the
// dialog layer reports the row or the arrow as an item hit, and the list's own item handler
// selects the row and runs the window's context menu; an arrow's control-click runs the menu
// instead of scrolling.
std::vector<std::pair<int16_t, bool>> gMenus;  // window, selection flag

class TileListItemHits : public TileListWindows {
 protected:
  void SetUp() override {
    TileListWindows::SetUp();
    if (HasFatalFailure()) return;
    const std::string part = root_ + "item-hits.kvx";
    createresfile(part.c_str());
    refnums.docRefNum = openresfile(part.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    ResetOpTileModel();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    OpServiceHooks tools;
    tools.getToolStatus = [](int32_t tool) { return tool >= 1 && tool <= 3 ? 2 : 0; };
    SetOpServiceHooks(tools);
    gMenus.clear();
    ProcessTileHooks menus;
    menus.contextMenu = [](Point, int16_t window, bool selection) { gMenus.emplace_back(window, selection); };
    SetProcessTileHooks(menus);
    savedPending_ = GetPendingCallHooks();
    savedClicks_ = GetWindowClickHooks();
    WireDialogEvents();
    WireWindowClicks();
    SetOpsTileCount(5);
    SetToolsTileCount(5);
    SetProcessTileCount(5);
    // Shown, as the program shows them once it has started.
    for (int16_t n : {int16_t(3), int16_t(4), int16_t(5)}) ShowWindow(GetWindowOfNumber(n));
  }
  void TearDown() override {
    ClearDialogItemHitHandlers();
    for (int16_t n = 3; n <= 5; ++n) RegisterWindowKeyHandler(n, KeyStage::kKeySlot, nullptr);
    ClearWindowClickRegistries();
    SetWindowClickHooks(savedClicks_);
    SetPendingCallHooks(savedPending_);
    SetProcessTileHooks(ProcessTileHooks{});
    SetOpServiceHooks(OpServiceHooks{});
    for (int16_t t = 1; t <= 20; ++t) SetToolListFlags(t, 0);
    SetCurrentProcess(0);
    DisposeProcessList();
    DisposeOpList();
    ResetPathTables();
    ResetOpTileModel();
    if (refnums.docRefNum > 0) CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
    TileListWindows::TearDown();
  }
  static std::set<int16_t> Selected(int16_t window) {
    const TileList& l = GetTileList(window);
    std::set<int16_t> s;
    for (int16_t i = 1; i <= 20; ++i)
      if (GetTileFlags(l, i) & kTileSelected) s.insert(i);
    return s;
  }
  PendingCallHooks savedPending_;
  WindowClickHooks savedClicks_;
};

TEST_F(TileListItemHits, AControlClickOnARowOrAnArrowReachesItsListThroughTheDialogLayer) {
  tiletest::MakeOps({{1, 1}, {2, 2}, {3, 3}});
  for (int16_t n : {int16_t(1), int16_t(2), int16_t(3)}) {
    NewProcessSlot(n);
    SetProcessStatus(n, 1);
    SetProcessMachineType(n, 0);
    SetProcessType(n, 0, true);
    SetProcessTool(n, 1);
  }
  struct Case {
    const char* what;
    int16_t window, item;
    int16_t first;  // the first index shown, before and after
    std::set<int16_t> selected;
  };
  const Case cases[] = {
      {"an operation's row", 3, 4, 1, {2}},
      {"a tool's row", 4, 5, 1, {3}},
      {"a process's row", 5, 3, 1, {1}},
      {"the operations' down arrow", 3, 2, 1, {}},
      {"the processes' up arrow", 5, 1, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t w : {int16_t(3), int16_t(4), int16_t(5)}) {
      DeselectAllTiles(GetTileList(w));
      GetTileList(w).firstVisible = 1;
    }
    GetTileList(c.window).firstVisible = c.first;
    gMenus.clear();
    ForgetLastClick();
    tiletest::PostQuickClick(c.window, tiletest::ItemCentre(c.window, c.item), controlKey);
    EXPECT_EQ(Selected(c.window), c.selected);
    EXPECT_EQ(gMenus, (std::vector<std::pair<int16_t, bool>>{{c.window, false}}));
    EXPECT_EQ(GetTileList(c.window).firstVisible, c.first) << "a control-click scrolls nothing";
  }
}

}  // namespace

// The edges are answered by the list's native window: its handle, asked for WM_NCHITTEST as
// the toolbox's window finding asks it, tells the bottom and top edges apart and leaves the
// rest to the toolbox window's own answer; no find-part hook is needed for it.
TEST_F(TileListWindows, TheNativeWindowAnswersTheEdges) {
  SetDesk(900);
  WireTileListWindows();
  ArrangeTileLists();
  ZMKXSetFindWindowPartHook(nullptr);
  for (int32_t w : {3, 4, 5}) {
    SCOPED_TRACE(w);
    WindowPtr window = GetWindowOfNumber(int16_t(w));
    ASSERT_NE(window, nullptr);
    const HWND h = OSWinHandle(ZMKXGetNativeWindowHandle(window));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetTileListCtrl(w).GetSafeHwnd(), h);
    EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(h), &GetTileListCtrl(w));
    const Rect r = GetWindowGlobalRect(int16_t(w));
    const int16_t mid = int16_t((r.left + r.right) / 2);
    struct Case {
      int16_t y;
      LRESULT hit;
    };
    const Case cases[] = {{int16_t(r.bottom - 1), HTBOTTOM},
                          {int16_t(r.bottom - 4), HTBOTTOM},
                          {int16_t(r.top + 1), w == 5 ? HTTOP : HTCLIENT},
                          {int16_t(r.top + 40), HTCLIENT}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.y);
      EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(mid, c.y)), c.hit);
    }
    ShowWindow(window);
    SelectWindow(window);
    WindowPtr found = nullptr;
    EXPECT_EQ(FindWindow(Point{int16_t(r.bottom - 2), mid}, &found), inGrow);
    EXPECT_EQ(found, window);
    EXPECT_EQ(FindWindow(Point{int16_t(r.top + 40), mid}, &found), inContent);
  }
  // A detached wrapper gives the window its own procedure back: the edge is content again.
  WindowPtr ops = GetWindowOfNumber(3);
  const HWND h = OSWinHandle(ZMKXGetNativeWindowHandle(ops));
  const Rect r = GetWindowGlobalRect(3);
  GetTileListCtrl(3) = CTileListCtrl{};
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(h), nullptr);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, r.bottom - 1)), HTCLIENT);
  // Attaching again takes the handle once more.
  AttachTileListCtrl(3);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, r.bottom - 1)), HTBOTTOM);
}

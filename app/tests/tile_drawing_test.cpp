// The tile lists' drawing: item invalidation, where a tile is drawn (its item, an edge window or
// nowhere), the embossed numbers, the status marks, the XOR drag frames, the arrow hover and the
// bin of a drag, and the selection look a drag gives back. Checked through item rectangles,
// update regions and the pixels of offscreen ports and windows.
#include "app/tile_drawing.h"

#include "app/offscreen_ports.h"
#include "app/window_helpers.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/journal.h"
#include "app/tests/res_file_fixture.h"
#include "app/tests/shell_window_fixture.h"
#include "app/tests/tile_click_support.h"
#include "geometry/coord_systems.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "document/op_persist.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "pathdata/store/path_tables.h"
#include "services/res_access.h"
#include "machine/def/mach_queries.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "post/run/named_functions.h"
#include "services/run_mode.h"
#include "services/ticks.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using shelltest::ShellWindowTest;
using tiletest::ItemCentre;

constexpr uint32_t kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;

uint32_t gNow = 0;
uint32_t Now() { return gNow; }

struct FaceCall {
  GrafPtr port;
  Rect rect;
  int16_t index;
};
std::vector<FaceCall> gFaces;
int16_t gRefused = -1;

void Face(const Rect& r, int16_t index) {
  gFaces.push_back({GetQDPort(), r, index});
  const RGBColor grey{0x8080, 0x8080, 0x8080};
  RGBForeColor(&grey);
  PaintRect(&r);
}
bool Accept(int16_t index) { return index != gRefused; }

uint32_t Rgb(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}
uint32_t Px(GrafPtr port, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  RGBColor c;
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return Rgb(c);
}
void Fill(GrafPtr port, uint32_t rgb) {
  GrafPtr saved = GetQDPort();
  SetPort(port);
  const RGBColor c{uint16_t(((rgb >> 16) & 0xFF) * 0x101), uint16_t(((rgb >> 8) & 0xFF) * 0x101),
                   uint16_t((rgb & 0xFF) * 0x101)};
  RGBForeColor(&c);
  PenNormal();
  PaintRect(&port->portRect);
  SetPort(saved);
}
// The pixels of a colour within r.
std::set<std::pair<int, int>> Pixels(GrafPtr port, const Rect& r, uint32_t rgb) {
  std::set<std::pair<int, int>> out;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h)
      if (Px(port, h, v) == rgb) out.insert({h, v});
  return out;
}

class TileDrawing : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    ResetOpTileModel();
    ResetTileDropTracking();
    ClearDragFrames();
    SetDragFramePort(nullptr);
    gFaces.clear();
    gRefused = -1;
    gNow = 1000;
    SetTickSource(Now);
    SetTileListProcs(3, TileListProcs{Face, Accept});
    offscreen_ = NewOffscreenPort(&kPortRect, 32);
    ASSERT_NE(offscreen_, nullptr);
    Fill(offscreen_, kGrey);
  }
  void TearDown() override {
    SetTileListProcs(3, TileListProcs{});
    for (int i = 0; i < 2; ++i) CloseOffscreenPort(&gPaletteOffscreenPorts[i]);
    ClearDragFrames();
    SetDragFramePort(nullptr);
    SetTickSource(nullptr);
    SetPort(nullptr);
    if (offscreen_) DisposeOffscreenPort(offscreen_);
    ResetOpTileModel();
    ShellWindowTest::TearDown();
  }
  // The operation list in window 3 (content at (100, 100)): arrows as items 1 and 2, three
  // visible tiles from index first as items 3 to 5, 34 pixels apart; edge images in palette ports
  // 0 and 1.
  TileList& OpList(int16_t first) {
    window_ = OpenDialog(3, 8, Rect{100, 100, 300, 300});
    tiletest::LayOutTileRows(3, 3);
    TileList& l = GetTileList(3);
    l.firstVisible = first;
    kvtest::SetTestItemRect(3, 1, Rect{0, 0, 12, 60});
    kvtest::SetTestItemRect(3, 2, Rect{130, 0, 142, 60});
    const Rect edge{0, 0, 34, 64};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(OpenOffscreenPort(&gPaletteOffscreenPorts[i], &edge, true, false, false), noErr);
      l.edgePorts[i] = i;
    }
    return l;
  }
  static constexpr Rect kPortRect{0, 0, 60, 120};
  WindowPtr window_ = nullptr;
  CGrafPtr offscreen_ = nullptr;
};

TEST_F(TileDrawing, InvalAndValidTileRectWorkOnTheItemsRectangle) {
  OpList(1);
  struct Case {
    const char* name;
    const TileFrameInset* inset;
    Rect global;
  };
  const TileFrameInset two{2};
  const Case cases[] = {
      {"the item's rectangle", nullptr, Rect{153, 100, 185, 160}},
      {"inset by the frame width", &two, Rect{155, 102, 183, 158}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEmptyRgn(window_->updateRgn);
    InvalTileRect(3, 4, c.inset);
    EXPECT_TRUE(EqualRect(&(**window_->updateRgn).rgnBBox, &c.global))
        << (**window_->updateRgn).rgnBBox.top << "," << (**window_->updateRgn).rgnBBox.left << " "
        << (**window_->updateRgn).rgnBBox.bottom << "," << (**window_->updateRgn).rgnBBox.right;
    ValidTileRect(3, 4, c.inset);
    EXPECT_TRUE(EmptyRgn(window_->updateRgn));
  }
  InvalTileRect(3, 9, nullptr);  // an item without a rectangle
  EXPECT_TRUE(EmptyRgn(window_->updateRgn));
}

TEST_F(TileDrawing, ATileIsDrawnInItsItemOrTheEdgeWindowBesideTheRange) {
  TileList& l = OpList(5);  // tiles 5, 6, 7 show
  GrafPtr previous = gPaletteOffscreenPorts[0].port, next = gPaletteOffscreenPorts[1].port;
  struct Case {
    int16_t index;
    GrafPtr port;  // null: not drawn
    int16_t top;   // of the face's rectangle
  } cases[] = {
      {3, nullptr, 0}, {4, previous, 0}, {5, window_, 19}, {6, window_, 53},
      {7, window_, 87}, {8, next, 0}, {9, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    gFaces.clear();
    EXPECT_EQ(DrawTile(l, c.index), 8) << "first + count";
    if (!c.port) {
      EXPECT_TRUE(gFaces.empty());
      continue;
    }
    ASSERT_EQ(gFaces.size(), 1u);
    EXPECT_EQ(gFaces[0].port, c.port);
    EXPECT_EQ(gFaces[0].index, c.index);
    EXPECT_EQ(gFaces[0].rect.top, c.top);
  }
  // A tile the list refuses shows no face; the neighbours are the two edge tiles.
  gRefused = 6;
  gFaces.clear();
  DrawTile(l, 6);
  EXPECT_TRUE(gFaces.empty());
  EXPECT_EQ(DrawTileListNeighbours(l), 8);
  ASSERT_EQ(gFaces.size(), 2u);
  EXPECT_EQ(gFaces[0].index, 4);
  EXPECT_EQ(gFaces[1].index, 8);
  // Refreshing an outside tile draws it into its edge window; a visible one is invalidated.
  gFaces.clear();
  SetEmptyRgn(window_->updateRgn);
  RefreshTile(l, 8);
  ASSERT_EQ(gFaces.size(), 1u);
  EXPECT_EQ(gFaces[0].port, next);
  EXPECT_TRUE(EmptyRgn(window_->updateRgn));
  gFaces.clear();
  RefreshTile(l, 6);
  EXPECT_TRUE(gFaces.empty());
  const Rect item4{153, 100, 185, 160};
  EXPECT_TRUE(EqualRect(&(**window_->updateRgn).rgnBBox, &item4));
}

// A silent run draws a tile only while the test harness's post callback is registered; the
// answer is first + count either way.
int32_t TestInit(const char*) { return 0; }

TEST_F(TileDrawing, ASilentRunDrawsTilesOnlyForTheTestHarness) {
  TileList& l = OpList(5);
  qvi_SetSilent(1);
  struct Case {
    const char* what;
    bool harness;
    size_t faces;  // of tiles 4, 6 and 8: the previous edge, an item and the next edge
  } cases[] = {{"silent", false, 0}, {"silent with the harness", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.harness) ASSERT_TRUE(AddPostCommandFunction(kTileTestInitCallback, TestInit));
    gFaces.clear();
    for (int16_t index : {4, 6, 8}) EXPECT_EQ(DrawTile(l, index), 8);
    EXPECT_EQ(gFaces.size(), c.faces);
  }
  RemovePostCommandFunction(kTileTestInitCallback);
  qvi_SetSilent(0);
}

TEST_F(TileDrawing, TheEdgeImageShowsTheSeparatorTheNumberTheFaceAndTheSelection) {
  TileList& l = OpList(5);
  SetOpTileFlags(4, kTileSelected);
  CGrafPtr edge = gPaletteOffscreenPorts[0].port;
  Fill(edge, kWhite);
  DrawTile(l, 4);
  // The separator: the column one pixel inside the right edge, black top to bottom.
  for (int v = 0; v < 34; ++v) EXPECT_EQ(Px(edge, 62, v), kBlack) << v;
  // The face covers the first item's rectangle at the top; the selection frame is inset by 2.
  EXPECT_EQ(Px(edge, 30, 1), kGrey);
  EXPECT_EQ(Px(edge, 2, 2), kBlack) << "frame, dark corner";
  EXPECT_EQ(Px(edge, 57, 29), kWhite) << "frame, light corner";
  EXPECT_EQ(Px(edge, 30, 10), kGrey) << "inside the frame";
}

TEST_F(TileDrawing, NumbersAreEmbossedAndPlacedByTheirLength) {
  SetPort(offscreen_);
  const Rect box{0, 0, 60, 40};
  auto draw = [&](int32_t n) {
    Fill(offscreen_, kGrey);
    SetPort(offscreen_);
    DrawTileNumber(n, Point{0, 0});
    return std::make_pair(Pixels(offscreen_, box, kBlack), Pixels(offscreen_, box, kWhite));
  };
  auto left = [](const std::set<std::pair<int, int>>& s) {
    int m = 1000;
    for (auto& p : s) m = std::min(m, p.first);
    return m;
  };
  auto [black7, white7] = draw(7);
  ASSERT_FALSE(black7.empty());
  // Each white pixel lies one right and one down of a black one of the same glyph.
  for (auto& w : white7) EXPECT_TRUE(black7.count({w.first - 1, w.second - 1})) << w.first << "," << w.second;
  for (auto& b : black7)
    EXPECT_TRUE(white7.count({b.first + 1, b.second + 1}) || black7.count({b.first + 1, b.second + 1}));
  // Two characters start two pixels further left than one.
  auto [black77, white77] = draw(77);
  EXPECT_EQ(left(black77), left(black7) - 2);
  // Three characters are stacked, eight rows apart; four are cut to their last three.
  auto [black777, white777] = draw(777);
  int top = 1000, bottom = -1;
  for (auto& p : black777) {
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  int top7 = 1000, bottom7 = -1;
  for (auto& p : black7) {
    top7 = std::min(top7, p.second);
    bottom7 = std::max(bottom7, p.second);
  }
  EXPECT_EQ(top, top7 - 8);
  EXPECT_EQ(bottom, bottom7 + 8);
  EXPECT_EQ(left(black777), left(black7) + 1);
  auto [black1234, white1234] = draw(1234);
  auto [black234, white234] = draw(234);
  EXPECT_EQ(black1234, black234);
  EXPECT_EQ(white1234, white234);
  // Afterwards font 0, size 12 and the text mode as it was.
  SetPort(offscreen_);
  TextMode(srcCopy);
  DrawTileNumber(5, Point{0, 0});
  EXPECT_EQ(offscreen_->txFont, 0);
  EXPECT_EQ(offscreen_->txSize, 12);
  EXPECT_EQ(offscreen_->txMode, srcCopy);
}

TEST_F(TileDrawing, MarksLieWhereTheirTileSaysInTheirColours) {
  SetPort(offscreen_);
  const Rect tile{10, 20, 44, 80};  // centre (50, 27)
  DrawInvalidMark(tile);
  EXPECT_EQ(Px(offscreen_, 50, 27), 0xFF0000u);
  EXPECT_EQ(Px(offscreen_, 39, 21), 0xFF0000u) << "the upper-left end";
  EXPECT_EQ(Px(offscreen_, 62, 35), 0xFF0000u) << "the lower-right end, with the pen";
  EXPECT_EQ(Px(offscreen_, 39, 34), 0xFF0000u) << "the lower-left end";
  EXPECT_EQ(Px(offscreen_, 50, 20), kGrey);
  EXPECT_EQ(Px(offscreen_, 36, 27), kGrey);
  EXPECT_EQ(Pixels(offscreen_, Rect{0, 0, 60, 120}, 0xFF0000u).size(),
            Pixels(offscreen_, Rect{17, 36, 39, 65}, 0xFF0000u).size()) << "nothing outside the cross's reach";

  struct Case {
    bool upper;
    int16_t code;
    uint32_t fill;
  } cases[] = {
      {true, 2, 0xFF0000}, {true, 3, 0x00FF00}, {false, 4, 0x0000FF}, {false, 5, 0xDEDEDE}, {true, 0, 0xDEDEDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Fill(offscreen_, kGrey);
    SetPort(offscreen_);
    DrawCornerFlag(tile, c.upper, c.code);
    const int top = c.upper ? tile.top + 4 : tile.bottom - 7;
    const int left = tile.left + 4;
    for (int v = top; v < top + 3; ++v)
      for (int h = left; h < left + 3; ++h) EXPECT_EQ(Px(offscreen_, h, v), c.fill) << h << "," << v;
    EXPECT_EQ(Px(offscreen_, left - 1, top - 1), kWhite);
    EXPECT_EQ(Px(offscreen_, left + 3, top + 3), kBlack);
    EXPECT_EQ(Px(offscreen_, left + 4, top + 1), kGrey);
    EXPECT_EQ(Pixels(offscreen_, Rect{0, 0, 60, 120}, c.fill).size(), 9u);
  }
  Fill(offscreen_, kGrey);
  SetPort(offscreen_);
  const Rect notch{25, 23, 30, 29};  // (top + 15, left + 3, top + 20, left + 9)
  DrawNotchMark(notch);
  EXPECT_EQ(Pixels(offscreen_, Rect{0, 0, 60, 120}, kBlack).size(), 28u);
  EXPECT_EQ(Pixels(offscreen_, Rect{0, 0, 60, 120}, kWhite), (std::set<std::pair<int, int>>{{25, 25}, {26, 25}}));
}

TEST_F(TileDrawing, DragFramesDrawnTwiceLeaveThePixelsAsTheyWere) {
  SetDragFramePort(offscreen_);
  EXPECT_TRUE(AddDragFrame(Rect{5, 5, 20, 30}));
  EXPECT_TRUE(AddDragFrame(Rect{10, 10, 40, 60}));
  ToggleDragFrames();
  EXPECT_EQ(Px(offscreen_, 5, 5), 0x7F7F7Fu) << "XOR with black inverts";
  EXPECT_EQ(Px(offscreen_, 12, 12), kGrey) << "inside the frames";
  ToggleDragFrames();
  EXPECT_EQ(Pixels(offscreen_, Rect{0, 0, 60, 120}, kGrey).size(), 60u * 120u);
  for (int i = 2; i < kDragFrameSlots; ++i) EXPECT_TRUE(AddDragFrame(Rect{0, 0, 1, 1}));
  EXPECT_FALSE(AddDragFrame(Rect{0, 0, 1, 1})) << "64 slots";
  EXPECT_EQ(CountDragFrames(), kDragFrameSlots);
  ClearDragFrames();
  EXPECT_EQ(CountDragFrames(), 0);
}

TEST_F(TileDrawing, HoveringOnAnArrowScrollsAfterTwentyOneTicksThenEveryTenAtMost) {
  TileList& l = OpList(1);
  SetDragFramePort(offscreen_);
  const Point down = ItemCentre(3, 2);
  struct Step {
    uint32_t tick;
    bool onArrow;
    int16_t first;  // after the step
  } steps[] = {
      {1000, true, 1},  // the hover timer starts
      {1020, true, 1},  // 20 ticks: not yet
      {1021, true, 2},  // 21 ticks: one tile forward
      {1031, true, 2},  // 10 ticks since: not yet
      {1032, true, 3},  // 11 ticks: the next tile
      {1040, false, 3}, // off the arrows: the timer must start again
      {1041, true, 3},
      {1061, true, 3},
      {1062, true, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tick);
    gNow = s.tick;
    bool inRegion = true, inBin = true, onArrow = false;
    const Point at = s.onArrow ? down : Point{350, 150};
    const int32_t r = TrackTileDrop(at, l, 3, true, &inRegion, &inBin, &onArrow);
    EXPECT_EQ(r, s.onArrow ? 0 : -1);
    EXPECT_EQ(onArrow, s.onArrow);
    EXPECT_FALSE(inBin);
    EXPECT_FALSE(inRegion);
    EXPECT_EQ(l.firstVisible, s.first);
  }
  // Item 1 goes back one tile.
  gNow = 1100;
  TrackTileDrop(ItemCentre(3, 1), l, 3, true, nullptr, nullptr, nullptr);
  EXPECT_EQ(l.firstVisible, 3);
  EXPECT_EQ(l.arrowState, 1);
}

TEST_F(TileDrawing, ATileUnderTheMouseIsTheTargetAndOnlyOtherListsTestTheBin) {
  TileList& l = OpList(1);
  OpenDialog(8, 8, Rect{400, 100, 460, 200});
  kvtest::SetTestItemRect(8, 1, Rect{10, 10, 50, 50});
  const Point bin = ItemCentre(8, 1);
  bool inBin = false, onArrow = true;
  EXPECT_EQ(TrackTileDrop(ItemCentre(3, 4), l, 3, true, nullptr, &inBin, &onArrow), 4);
  EXPECT_EQ(l.hoveredTile, 4);
  EXPECT_FALSE(onArrow);
  EXPECT_EQ(TrackTileDrop(bin, l, 3, true, nullptr, &inBin, nullptr), -1);
  EXPECT_TRUE(inBin);
  EXPECT_EQ(l.hoveredTile, -1) << "leaving the tiles clears the target";
  // The list of window 13 never asks for the bin.
  Open(13, Rect{100, 400, 300, 500});
  TileList other = l;
  other.window = 13;
  inBin = true;
  EXPECT_EQ(TrackTileDrop(bin, other, 13, true, nullptr, &inBin, nullptr), -1);
  EXPECT_FALSE(inBin);
  // A drag over window 13 reports no tile, and its tiles' marks reach neither the operations'
  // nor the processes' selection bytes.
  SetOpTileFlags(1, 0);
  SetProcessFlag(1, 0);
  TileDragRecord drag;
  drag.list = &other;
  drag.tiles = {1};
  TrackTileDrag(kTileDragStart, bin, drag);
  TrackTileDrag(kTileDragMove, ItemCentre(13, 1), drag);
  EXPECT_EQ(drag.result, -1);
  TrackTileDrag(kTileDragEnd, ItemCentre(13, 1), drag);
  EXPECT_EQ(GetOpTileFlags(1), 0);
  EXPECT_EQ(GetProcessFlag(1), 0);
}

TEST_F(TileDrawing, ReleasingADragGivesEveryDraggedTileItsSelectionLookBack) {
  TileList& l = OpList(1);
  SetDragFramePort(offscreen_);
  SetOpTileFlags(1, kTileSelected);
  SetOpTileFlags(2, 0);
  for (int16_t event : {kTileDragEnd, kTileDragCancel}) {
    SCOPED_TRACE(event);
    TileDragRecord drag;
    drag.list = &l;
    drag.tiles = {1, 2};
    TrackTileDrag(kTileDragStart, ItemCentre(3, 3), drag);
    EXPECT_EQ(GetOpTileFlags(1), kTileSelected | kTileMarked);
    EXPECT_EQ(GetOpTileFlags(2), kTileMarked);
    EXPECT_TRUE(drag.framesShown);
    TrackTileDrag(kTileDragMove, ItemCentre(3, 5), drag);
    EXPECT_EQ(drag.result, 5) << "the tile under the mouse";
    TrackTileDrag(event, ItemCentre(3, 5), drag);
    EXPECT_EQ(GetOpTileFlags(1), kTileSelected);
    EXPECT_EQ(GetOpTileFlags(2), 0);
    // Item 3 (tile 1) has its selection frame, item 4 (tile 2) none.
    EXPECT_EQ(Px(window_, 2, 21), kBlack);
    EXPECT_EQ(Px(window_, 2, 55), kGrey);
  }
}


// Drop regions: the row regions of table B, here 2-pixel strips in the gaps of the list (the
// shape v 6..8 moved 11 down gives rows 17..19, 51..53, 85..87 and 119..121), of which the list
// takes regions 1 to 3. A point between two tiles is region i, answered as i + 2 with the region
// flag, painted blue while hovered and back in the palette's light grey when left.
class TileDropRegions : public TileDrawing {
 protected:
  void SetUp() override {
    TileDrawing::SetUp();
    RgnHandle strip = NewRgn();
    SetRectRgn(strip, 0, 6, 60, 8);
    SetTileShapes(nullptr, strip);
    DisposeRgn(strip);
    BuildTileRegionsB(true);
  }
  void TearDown() override {
    SetTileShapes(nullptr, nullptr);
    BuildTileRegionsB(true);
    TileDrawing::TearDown();
  }
  Point Global(int16_t v, int16_t h) const {
    SetPort(window_);
    Point p{v, h};
    LocalToGlobal(&p);
    return p;
  }
};

TEST_F(TileDropRegions, APointBetweenTwoTilesIsTheirDropRegion) {
  TileList& l = OpList(1);
  l.dropRegions = 4;
  SetDragFramePort(offscreen_);
  struct Case {
    const char* what;
    int16_t v;
    int32_t result;
    bool inRegion;
  } cases[] = {
      {"above the first tile: region 1", 18, 3, true},
      {"between tiles 1 and 2: region 2", 52, 4, true},
      {"between tiles 2 and 3: region 3", 86, 5, true},
      {"on tile 1: its item", 35, 3, false},
      {"the fourth region is not the list's: below the last tile", 120, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool tracking : {false, true}) {
      bool inRegion = !c.inRegion, inBin = true, onArrow = true;
      EXPECT_EQ(TrackTileDrop(Global(c.v, 30), l, 3, tracking, &inRegion, &inBin, &onArrow), c.result);
      EXPECT_EQ(inRegion, c.inRegion);
      EXPECT_FALSE(inBin);
      EXPECT_FALSE(onArrow);
    }
  }
  // Without regions the same point lies beside every target.
  l.dropRegions = 0;
  bool inRegion = true;
  EXPECT_EQ(TrackTileDrop(Global(52, 30), l, 3, false, &inRegion, nullptr, nullptr), -1);
  EXPECT_FALSE(inRegion);
}

TEST_F(TileDropRegions, AHoveredRegionIsBlueAndGoesBackToTheLightGreyWhenLeft) {
  TileList& l = OpList(1);
  l.dropRegions = 4;
  SetDragFramePort(offscreen_);
  SetPort(window_);
  ForeColor(whiteColor);
  PaintRect(&window_->portRect);
  const Rect gap2{51, 2, 53, 62}, gap3{85, 2, 87, 62};
  const size_t strip = 2 * 60;
  TrackTileDrop(Global(52, 30), l, 3, true, nullptr, nullptr, nullptr);
  EXPECT_EQ(l.hoveredRegion, 2);
  EXPECT_EQ(Pixels(window_, gap2, 0x0000FF).size(), strip);
  // Moving on to the next gap: the first is painted back, the second is blue.
  TrackTileDrop(Global(86, 30), l, 3, true, nullptr, nullptr, nullptr);
  EXPECT_EQ(l.hoveredRegion, 3);
  EXPECT_EQ(Pixels(window_, gap2, 0xDEDEDE).size(), strip);
  EXPECT_EQ(Pixels(window_, gap3, 0x0000FF).size(), strip);
  // Onto a tile: the tile is the target and no region is hovered any more.
  EXPECT_EQ(TrackTileDrop(Global(100, 30), l, 3, true, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(l.hoveredRegion, -1);
  EXPECT_EQ(Pixels(window_, gap3, 0xDEDEDE).size(), strip);
  EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, 0x0000FF).size(), 0u);
  // Painted back on its own, a region leaves black as the foreground.
  SetPort(window_);
  ForeColor(whiteColor);
  UnhiliteDropRegion(TileDropRegion(l, 1));
  EXPECT_EQ(Pixels(window_, Rect{17, 2, 19, 62}, 0xDEDEDE).size(), strip);
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(Rgb(fore), kBlack);
  EXPECT_EQ(TileDropRegion(l, 4), nullptr) << "beyond the list's regions";
  EXPECT_EQ(TileDropRegion(l, 0), nullptr);
}

// A scroll by the arrow moves the tiles under the regions: the regions are invalidated, so their
// looks are drawn again beside the tiles now there.
TEST_F(TileDropRegions, AnArrowsScrollInvalidatesTheRegions) {
  TileList& l = OpList(1);
  l.dropRegions = 3;
  SetDragFramePort(offscreen_);
  SetEmptyRgn(window_->updateRgn);
  gNow = 1000;
  TrackTileDrop(ItemCentre(3, 2), l, 3, true, nullptr, nullptr, nullptr);
  gNow = 1021;
  TrackTileDrop(ItemCentre(3, 2), l, 3, true, nullptr, nullptr, nullptr);
  ASSERT_EQ(l.firstVisible, 2);
  // Region 1 lies above the list's tiles and region 2 above the scroll's own redrawn last row.
  for (Point p : {Global(18, 30), Global(52, 30)}) EXPECT_TRUE(PtInRgn(p, window_->updateRgn)) << p.v;
}


// Mouse states the event pump hands out, one per read of the button: each a global point with
// the button down; after the last the button comes up there. The pump notes the marked tiles
// of the operation list it sees while the drag runs.
std::vector<Point> gMoves;
size_t gNextMove = 0;
std::set<int16_t> gMarkedDuringDrag;
void PlayMoves(bool) {
  if (gMoves.empty()) return;
  for (int16_t t = 1; t <= 5; ++t)
    if (GetOpTileFlags(t) & kTileMarked) gMarkedDuringDrag.insert(t);
  if (gNextMove < gMoves.size())
    SetMouseState(gMoves[gNextMove++], true);
  else
    SetMouseState(gMoves.back(), false);
}
std::vector<int32_t> gDeleted, gDrops;

class TileDrag : public TileDrawing {
 protected:
  void SetUp() override {
    TileDrawing::SetUp();
    gMoves.clear();
    gNextMove = 0;
    gMarkedDuringDrag.clear();
    gDeleted.clear();
    gDrops.clear();
    SetEventSourcePump(PlayMoves);
    TileDragHooks hooks;
    hooks.deleteSelected = [](int32_t window) { gDeleted.push_back(window); };
    hooks.notifyScripts = [](int32_t, int32_t target) { gDrops.push_back(target); };
    SetTileDragHooks(hooks);
  }
  void TearDown() override {
    SetTileDragHooks(TileDragHooks{});
    SetEventSourcePump(nullptr);
    SetMouseState(Point{0, 0}, false);
    TileDrawing::TearDown();
  }
  // Presses at `from`, moves through `moves` and releases at the last.
  static void Press(Point from, std::vector<Point> moves) {
    gMoves = moves;
    gNextMove = 0;
    SetMouseState(from, true);
  }
};

TEST_F(TileDrag, DraggingTwoSelectedTilesMarksBothAndReportsTheTileUnderTheRelease) {
  TileList& l = OpList(1);
  SetOpTileFlags(1, kTileSelected);
  SetOpTileFlags(2, kTileSelected);
  Press(ItemCentre(3, 3), {ItemCentre(3, 4), ItemCentre(3, 5), ItemCentre(3, 5)});
  bool moved = true, region = true;
  EXPECT_EQ(DragTiles(l, ItemCentre(3, 3), 1, &moved, &region), 5) << "item 5, tile 3";
  EXPECT_EQ(gMarkedDuringDrag, (std::set<int16_t>{1, 2}));
  EXPECT_FALSE(moved);
  EXPECT_FALSE(region);
  EXPECT_EQ(GetOpTileFlags(1), kTileSelected) << "the drag mark is gone again";
  EXPECT_EQ(GetOpTileFlags(2), kTileSelected);
  EXPECT_EQ(CountDragFrames(), 0);
  EXPECT_EQ(gDrops, (std::vector<int32_t>{5})) << "the scripts hear of the drop";
  EXPECT_TRUE(gDeleted.empty());
}

// While a journal records, the drag's release is written to it as a mouse-up and the drop goes
// to the journal's drop entry, not to the scripts.
TEST_F(TileDrag, AJournalRecordsTheReleaseAndTheDrop) {
  TileList& l = OpList(1);
  SetOpTileFlags(1, kTileSelected);
  std::filesystem::create_directories(program_ + "Scripts");
  SetAutoTraceModeForTest(1);
  SetJournalPath("Scripts/tiles.txt");
  ASSERT_EQ(StartJournal(true), 0);
  static std::vector<std::pair<int32_t, int32_t>> recorded;
  recorded.clear();
  TileDragHooks hooks;
  hooks.recordDrop = [](int32_t window, int32_t value) { recorded.push_back({window, value}); };
  hooks.notifyScripts = [](int32_t, int32_t target) { gDrops.push_back(target); };
  SetTileDragHooks(hooks);
  Press(ItemCentre(3, 3), {ItemCentre(3, 4), ItemCentre(3, 5)});
  bool moved = false;
  EXPECT_EQ(DragTiles(l, ItemCentre(3, 3), 1, &moved, nullptr), 5);
  StopJournal();
  SetAutoTraceModeForTest(-1);
  EXPECT_EQ(recorded, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}}));
  EXPECT_TRUE(gDrops.empty());
  std::ifstream in(program_ + "Scripts/tiles.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Window 3 and the point local to it: the middle of item 5, (30, 103).
  EXPECT_NE(text.find("MOUSE_UP\t3\t30\t103\t"), std::string::npos) << text;
}

TEST_F(TileDrag, DroppingTilesOnTheBinDeletesTheSelectedItems) {
  TileList& l = OpList(1);
  OpenDialog(8, 8, Rect{400, 100, 460, 200});
  kvtest::SetTestItemRect(8, 1, Rect{10, 10, 50, 50});
  SetOpTileFlags(2, kTileSelected);
  Press(ItemCentre(3, 4), {ItemCentre(8, 1), ItemCentre(8, 1)});
  bool moved = true;
  EXPECT_EQ(DragTiles(l, ItemCentre(3, 4), 2, &moved, nullptr), -1);
  EXPECT_EQ(gDeleted, (std::vector<int32_t>{3}));
  // A release beside the list and the bin deletes nothing.
  gDeleted.clear();
  Press(ItemCentre(3, 4), {Point{20, 20}});
  EXPECT_EQ(DragTiles(l, ItemCentre(3, 4), 2, &moved, nullptr), -1);
  EXPECT_TRUE(gDeleted.empty());
}

TEST_F(TileDrag, AToolDroppedBesideItsListGoesToTheProcessList) {
  OpList(1);
  // The tool list in window 4 and the process list in window 5, side by side.
  OpenDialog(4, 8, Rect{100, 320, 300, 400});
  TileList& tools = GetTileList(4);
  tools.firstVisible = 1;
  tools.pageSize = 1;
  tools.firstItem = 3;
  tools.lastItem = 3;
  kvtest::SetTestItemRect(4, 3, Rect{19, 0, 51, 60});
  OpenDialog(5, 8, Rect{100, 420, 300, 500});
  TileList& processes = GetTileList(5);
  processes.firstVisible = 1;
  processes.pageSize = 1;
  processes.firstItem = 3;
  processes.lastItem = 3;
  kvtest::SetTestItemRect(5, 3, Rect{19, 0, 51, 60});
  SetTileFlags(tools, 1, kTileSelected);
  Press(ItemCentre(4, 3), {ItemCentre(5, 3), ItemCentre(5, 3)});
  bool moved = false, region = true;
  int32_t other = -1;
  EXPECT_EQ(DragTiles(tools, ItemCentre(4, 3), 1, &moved, &region, &other), -1);
  EXPECT_TRUE(moved);
  EXPECT_EQ(other, 3) << "the process tile's item";
  EXPECT_FALSE(region);
}

// A resource file of the test's own for the pictures the tiles draw.
class TileDrawingPictures : public TileDrawing {
 protected:
  void SetUp() override {
    TileDrawing::SetUp();
    file_ = (std::filesystem::temp_directory_path() / ("kv-tiles-" + std::to_string(getpid()) + ".rsc")).string();
    createresfile(file_.c_str());
    ref_ = openresfile(file_.c_str());
    ASSERT_GT(ref_, 0);
  }
  void TearDown() override {
    SetCurrentMachineDef(CMachDef{});
    if (ref_ > 0) CloseResFile(ref_);
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    TileDrawing::TearDown();
  }
  // A picture of one colour.
  static void AddPicture(int16_t id, int16_t width, int16_t height, uint32_t rgb) {
    std::vector<uint32_t> px(size_t(width) * size_t(height), rgb);
    Rect frame{0, 0, height, width};
    PicHandle pic = NewPictureFromPixels(&frame, 32, px.data(), width * 4, false);
    ASSERT_NE(pic, nullptr);
    addresource(reinterpret_cast<Handle>(pic), FourCC("PICT"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  std::string file_;
  int16_t ref_ = -1;
};

TEST_F(TileDrawingPictures, AListDrawsItsVisibleTilesOnTheirBackgroundWithFacesFramesAndNumbers) {
  constexpr uint32_t kGreen = 0x00FF00;
  AddPicture(10004, 50, 34, kGreen);  // the tile background without tool position numbers
  TileList& l = OpList(2);            // tiles 2, 3 and 4 as items 3, 4 and 5
  Fill(window_, kWhite);
  SetOpTileFlags(2, kTileSelected);   // a face and its frame
  SetOpTileFlags(3, kTileSelected);   // refused: no face, the filled highlight
  gRefused = 3;
  l.drawingFlag = 1;  // a reset's pending redraw
  DrawTileList(l, true);
  EXPECT_EQ(l.drawingFlag, 0) << "the pending redraw is done";
  ASSERT_EQ(gFaces.size(), 2u);
  EXPECT_EQ(gFaces[0].index, 2);
  EXPECT_EQ(gFaces[1].index, 4);
  EXPECT_EQ(gFaces[1].rect.top, 87);
  // Tile 2 (rows 19 to 52): its face, the frame inset by 2, its number at the left.
  EXPECT_EQ(Px(window_, 30, 30), kGrey);
  EXPECT_EQ(Px(window_, 2, 21), kBlack);
  EXPECT_FALSE(Pixels(window_, Rect{29, 4, 42, 20}, kBlack).empty()) << "the number";
  EXPECT_FALSE(Pixels(window_, Rect{29, 4, 42, 20}, kWhite).empty()) << "its light copy";
  // Tile 3: no face, the background picture under the filled highlight.
  EXPECT_EQ(Px(window_, 30, 60), kTileHiliteRGB);
  EXPECT_EQ(Px(window_, 0, 53), kGreen) << "outside the highlight's inset";
  // The background covers the picture's width only.
  EXPECT_EQ(Px(window_, 55, 20), kGrey) << "the face is wider than the background";
  EXPECT_EQ(Px(window_, 62, 20), kWhite);
  EXPECT_EQ(Px(window_, 45, 125), kWhite) << "below the last tile";

  // Without a background picture the faces and frames still come, and nothing is erased.
  gFaces.clear();
  if (Handle h = Get1Resource(FourCC("PICT"), 10004)) {
    RemoveResource(h);
    DisposeHandle(h);
  }
  Fill(window_, kWhite);
  DrawTileList(l, true);
  EXPECT_EQ(gFaces.size(), 2u);
  EXPECT_EQ(Px(window_, 2, 21), kBlack);
  EXPECT_EQ(Px(window_, 0, 53), kWhite);
  EXPECT_FALSE(Pixels(window_, Rect{29, 4, 42, 20}, kBlack).empty()) << "the number still";
}

// Item 2 (the forward arrow) lies below the last tile with a gap: a drag that goes on past the
// arrow's hover into the gap keeps scrolling, a tile at most every 10 ticks, and shows the
// forward arrow's own picture 148 (147 for the back arrow).
TEST_F(TileDrawingPictures, BelowTheLastTileTheArrowsScrollingGoesOnWithItsOwnPictures) {
  constexpr uint32_t kUp = 0x00FF00, kDown = 0x0000FF;
  AddPicture(147, 60, 12, kUp);
  AddPicture(148, 60, 12, kDown);
  TileList& l = OpList(1);
  SetDragFramePort(offscreen_);
  const Point arrow = ItemCentre(3, 2);
  const Rect last = GetItemGlobalRect(3, 5);
  const Point gap{int16_t(last.bottom + 5), int16_t((last.left + last.right) / 2)};
  gNow = 1000;
  EXPECT_EQ(TrackTileDrop(arrow, l, 3, true, nullptr, nullptr, nullptr), 0);
  gNow = 1021;
  EXPECT_EQ(TrackTileDrop(arrow, l, 3, true, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(l.firstVisible, 2);
  ASSERT_EQ(l.arrowState, 2);
  struct Step {
    uint32_t tick;
    int16_t first;
  } steps[] = {{1031, 2}, {1032, 3}, {1040, 3}, {1043, 4}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.tick);
    gNow = st.tick;
    bool onArrow = true;
    EXPECT_EQ(TrackTileDrop(gap, l, 3, true, nullptr, nullptr, &onArrow), 0);
    EXPECT_FALSE(onArrow);
    EXPECT_EQ(l.firstVisible, st.first);
  }
  // The item's picture, which the arrow's item then reveals.
  ASSERT_NE(ItemPicturePort(), nullptr);
  EXPECT_EQ(Px(ItemPicturePort(), 30, 5), kDown) << "the forward arrow's own picture";
  // Without an arrow's scrolling the gap scrolls nothing.
  RestoreArrowPicture(l);
  gNow = 1100;
  EXPECT_EQ(TrackTileDrop(gap, l, 3, true, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(l.firstVisible, 4);
}

TEST_F(TileDrawingPictures, TileButtonItemsMakeRoomForTheirTexts) {
  AddPicture(4501, 20, 20, kGrey);  // a small tool picture
  AddPicture(71, 35, 33, kGrey);    // a full-size picture
  const Rect tile{19, 0, 51, 60};
  struct Case {
    const char* name;
    TileButtonKind kind;
    int16_t pict;
    bool posIds;
    Rect rect;
    int16_t shownPict;
  } cases[] = {
      {"tool", TileButtonKind::kTool, 4501, false, {31, 0, 51, 60}, 4501},
      {"process", TileButtonKind::kProcess, 4501, false, {34, 0, 51, 60}, 4501},
      {"process, full-size picture", TileButtonKind::kProcess, 71, false, {19, 0, 51, 60}, 71},
      {"tool, position numbers", TileButtonKind::kTool, 4501, true, {31, 0, 49, 60}, 4501},
      {"operation", TileButtonKind::kOperation, 71, false, {19, 0, 43, 60}, 71},
      {"operation, default picture", TileButtonKind::kOperation, -1, false, {19, 0, 43, 60}, 4501},
      {"operation, position numbers", TileButtonKind::kOperation, 71, true, {19, 0, 34, 60}, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachDef d;
    if (c.posIds) d.set_flows(2);
    SetCurrentMachineDef(d);
    ASSERT_EQ(NeedsToolPosIDs(), c.posIds);
    TileButtonItem item;
    InitTileButtonItem(c.kind, tile, c.pict, 12, &item, 4501);
    EXPECT_TRUE(EqualRect(&item.rect, &c.rect))
        << item.rect.top << "," << item.rect.left << "," << item.rect.bottom << "," << item.rect.right;
    EXPECT_EQ(item.pictId, c.shownPict);
    EXPECT_EQ(item.value, 12);
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.hilite);
    EXPECT_EQ(item.face.red, kPaletteLightGrey);
  }
}


TEST_F(TileDrawingPictures, ThePaletteLabelShowsTheSystemOrWorkgroupAtTheToolbarsRightEnd) {
  std::vector<std::string> items(15, "");
  items[13] = "W";
  items[14] = "C";
  const std::vector<uint8_t> bytes = kvtest::StrList(items);
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  addresource(h, FourCC("STR#"), 25, "");
  ASSERT_EQ(ResError(), noErr);
  WindowPtr bar = Open(121, Rect{50, 100, 90, 400});  // 300 wide, 40 high
  static bool partOpen = true;
  const EventPendingHooks saved = GetEventPendingHooks();
  EventPendingHooks events = saved;
  events.isPartOpen = [] { return partOpen; };
  SetEventPendingHooks(events);
  const Rect all{0, 0, 40, 300};
  struct Case {
    const char* name;
    bool workgroup, viewSet;
    Rect rect;  // with the label font's size 9 (no prompt file: font 0, size 9)
  } cases[] = {
      {"coordinate system", false, false, {3, 220, 14, 276}},
      {"workgroup", true, false, {15, 220, 26, 276}},
      {"view set", false, true, {3, 276, 14, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect r = CSWGLabelRect(c.workgroup, c.viewSet, 9);
    EXPECT_TRUE(EqualRect(&r, &c.rect)) << r.top << "," << r.left << "," << r.bottom << "," << r.right;
    Fill(bar, kGrey);
    partOpen = true;
    DrawCSWGLabel(c.workgroup, false, c.viewSet);
    const auto ink = Pixels(bar, all, kBlack);
    ASSERT_FALSE(ink.empty());
    for (const auto& p : ink) {
      EXPECT_GE(p.first, c.rect.left);
      EXPECT_LT(p.first, c.rect.right);
      EXPECT_GE(p.second, c.rect.top);
      EXPECT_LT(p.second, c.rect.bottom);
    }
    // Without a part the rectangle is only erased.
    Fill(bar, kGrey);
    partOpen = false;
    DrawCSWGLabel(c.workgroup, false, c.viewSet);
    EXPECT_TRUE(Pixels(bar, all, kBlack).empty());
    EXPECT_FALSE(Pixels(bar, c.rect, kWhite).empty()) << "erased";
    // Only when needed, with nothing to update: nothing drawn at all.
    Fill(bar, kGrey);
    partOpen = true;
    SetEmptyRgn(bar->updateRgn);
    DrawCSWGLabel(c.workgroup, true, c.viewSet);
    EXPECT_EQ(Pixels(bar, all, kGrey).size(), 40u * 300u);
  }
  // Another system number draws another text.
  Fill(bar, kGrey);
  DrawCSWGLabel(false, false, false);
  const auto first = Pixels(bar, all, kBlack);
  trMatrix m;
  const int16_t cs = NewCSFromMatrix(m, 1, "label");
  ASSERT_GT(cs, 0);
  const int16_t before = GetCurCS();
  ASSERT_TRUE(SetCurCS(cs, false));
  Fill(bar, kGrey);
  DrawCSWGLabel(false, false, false);
  EXPECT_NE(Pixels(bar, all, kBlack), first);
  SetCurCS(before, false);
  FreeCSRecord(cs);
  SetEventPendingHooks(saved);
}

}  // namespace

namespace {

// The operation list's insertion mark over a list whose row regions are 10 pixels tall, with the
// operations of a part of its own.
class OpListMark : public TileDrawing {
 protected:
  void SetUp() override {
    TileDrawing::SetUp();
    RgnHandle strip = NewRgn();
    SetRectRgn(strip, 0, 2, 60, 12);
    SetTileShapes(nullptr, strip);
    DisposeRgn(strip);
    BuildTileRegionsB(true);
    createresfile((root_ + "mark.kvx").c_str());
    refnums.docRefNum = openresfile((root_ + "mark.kvx").c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    OpListInsertionHooks hooks;
    hooks.erase = EraseOpListInsertion;
    hooks.invalidate = InvalOpListInsertion;
    SetOpListInsertionHooks(hooks);
  }
  void TearDown() override {
    SetOpListInsertionHooks(OpListInsertionHooks{});
    SetOpListInsertion(0, -1);
    DisposeOpList();
    SetTileShapes(nullptr, nullptr);
    BuildTileRegionsB(true);
    TileDrawing::TearDown();
  }
};

constexpr uint32_t kMarkYellow = 0xE6E600;

TEST_F(OpListMark, BetweenTilesTheRowRegionIsPaintedYellowAndFramedInBlack) {
  TileList& l = OpList(1);
  Fill(window_, kWhite);
  SetOpListInsertion(1, 2);  // before tile 2: the region of row 2
  DrawOpListInsertion(l);
  const Rect box = (**GetTileRegionB(1)).rgnBBox;
  const Rect inner{int16_t(box.top + 1), int16_t(box.left + 1), int16_t(box.bottom - 1), int16_t(box.right - 1)};
  const size_t area = size_t(inner.bottom - inner.top) * size_t(inner.right - inner.left);
  EXPECT_EQ(Pixels(window_, inner, kMarkYellow).size(), area);
  const size_t frame = size_t(box.bottom - box.top) * size_t(box.right - box.left) - area;
  EXPECT_EQ(Pixels(window_, box, kBlack).size(), frame);
  EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size(), area) << "nowhere else";
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(Rgb(fore), kBlack) << "the colours are put back";
  // Removing the mark gives its place the palette's grey back and redraws the list over it.
  SetOpListInsertion(0, -1);
  EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size(), 0u);
  // (where the region reaches into the tiles, their faces are drawn over it)
  EXPECT_EQ(Pixels(window_, inner, 0xDEDEDE).size() + Pixels(window_, inner, kGrey).size(), area);
  EXPECT_GT(Pixels(window_, inner, 0xDEDEDE).size(), 0u);
}

TEST_F(OpListMark, OnAnEmptySlotTheSlotIsPaintedInsetByOne) {
  TileList& l = OpList(1);
  Fill(window_, kWhite);
  SetOpListInsertion(2, 3);  // tile 3's item: {87, 0, 119, 60}
  DrawOpListInsertion(l);
  EXPECT_EQ(Pixels(window_, Rect{88, 1, 118, 59}, kMarkYellow).size(), size_t(30 * 58));
  EXPECT_EQ(Pixels(window_, Rect{87, 0, 88, 60}, kMarkYellow).size(), 0u);
  EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size(), size_t(30 * 58));
  // Out of view (the list shows tiles 1 to 3) nothing is drawn.
  Fill(window_, kWhite);
  SetOpListInsertion(2, 9);
  DrawOpListInsertion(l);
  EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size(), 0u);
  // The slot got an operation meanwhile: the mark goes instead of being drawn.
  SetOpListInsertion(2, 3);
  ASSERT_TRUE(NewOp(3));
  SetOpStatus(3, 2);
  Fill(window_, kWhite);
  DrawOpListInsertion(l);
  EXPECT_EQ(GetOpListInsertionMark().mode, 0);
  EXPECT_EQ(Pixels(window_, Rect{88, 1, 118, 59}, kMarkYellow).size(), 0u);
}

TEST_F(OpListMark, AHeldArrowErasesAMarkAtTheEdgeOfTheRowsBeforeItScrolls) {
  TileList& l = OpList(1);
  struct Case {
    int16_t position, arrow, first;
    bool erased;
  };
  const Case cases[] = {
      {1, 1, 1, false},  // before the first tile, and the list cannot scroll up
      {1, 2, 1, true},   // before the first tile, scrolling down
      {4, 2, 1, true},   // after the last visible tile (three rows)
      {2, 2, 1, false},  // between visible tiles: it stays
      {2, 1, 2, true},   // before the first tile of a scrolled list, scrolling up
  };
  for (const Case& c : cases) {
    l.firstVisible = c.first;
    SetOpListInsertion(1, c.position);
    Fill(window_, kWhite);
    DrawOpListInsertion(l);
    const size_t before = Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size();
    ASSERT_GT(before, 0u) << c.position;
    EraseInsertionBeforeScroll(c.arrow);
    EXPECT_EQ(Pixels(window_, Rect{0, 0, 200, 200}, kMarkYellow).size(), c.erased ? 0u : before)
        << c.position << " " << c.arrow;
    EXPECT_EQ(GetOpListInsertionMark().mode, 1) << "the mark itself stays";
  }
}

}  // namespace

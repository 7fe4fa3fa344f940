// The tile lists' selection rules over the three selection-byte stores, rows and indices,
// paging, select-all, the current operation and tool, the row regions and the active frame.
#include "app/globals.h"
#include "app/tests/shell_window_fixture.h"
#include "document/cur_op_refresh.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "pathdata/steppers/mach_tree.h"
#include "services/run_mode.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// Messages received by Listener since the last clear, in the order they were sent, so a comparison
// checks the order of notification as well as its content.
std::vector<std::tuple<int, int, int, int>> gTold;  // code, request, index, value
// Lines written by the hooks a test installs. One vector shared by several hooks is what lets a
// test check the order of calls between them.
std::vector<std::string> gCalls;
int16_t gDisabled = -1;

void Listener(int32_t code, int32_t request, int32_t index, int32_t value, void*) {
  gTold.emplace_back(code, request, index, value);
}

// Runs the tests on the real process-wide selection stores, so these are emptied both before and
// after a test. Otherwise a selection left by one test would change the anchor and range seen by
// the next.
class TileLists : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    ResetOpTileModel();
    ClearToolListFlags();
    // The bound is inclusive: slots 0 to kMaxProcesses are all cleared. The anchor is held apart
    // from the flags and needs its own reset to -1, the value for no anchor.
    for (int16_t n = 0; n <= kMaxProcesses; ++n) SetProcessFlag(n, 0);
    SetProcessAnchor(-1);
    gTold.clear();
    gCalls.clear();
    gDisabled = -1;
    AddSelectionListener(Listener, nullptr);
    // Drawing is turned on again here, so a test that switches to silent mode need not restore it.
    qvi_SetSilent(0);
  }
  void TearDown() override {
    ResetOpTileModel();
    ClearToolListFlags();
    for (int16_t n = 0; n <= kMaxProcesses; ++n) SetProcessFlag(n, 0);
    SetProcessAnchor(-1);
    // Drops the service hooks a test may have put in, such as the tool status and radius
    // functions. The base class is torn down last, after the state built on top of it.
    SetOpServiceHooks({});
    ShellWindowTest::TearDown();
  }
  // The flags of tiles 1 to 10.
  static std::vector<int> Flags(const TileList& l) {
    // Tiles are numbered from 1, so element 0 of the result is tile 1. In the values, 2 marks a
    // selected tile and 6 a selected tile that also belongs to the current anchor range.
    std::vector<int> f;
    for (int16_t i = 1; i <= 10; ++i) f.push_back(GetTileFlags(l, i));
    return f;
  }
};

// The arguments of one SelectTile call. With both switches false it is a plain click.
struct Step {
  int16_t index;
  bool toggle, extend;
};

// Runs the same click sequences against the three lists, which must behave alike although each
// keeps its bytes in a different store.
TEST_F(TileLists, ClickToggleAndExtendSequencesInEachList) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> flags;  // tiles 1..10 after the steps
    int16_t anchor;
    std::vector<std::pair<int, int>> lastStepTold;  // (index, selected) told by the last step
  };
  // In the toggle-outside case, click 2 and extend to 4 give 2 to 4 the value 6. Toggling 8 drops
  // those tiles to 2 and starts a new range at 8. Extending to 6 then makes 6 to 8 the range, and
  // only 6 and 7 are told, since 8 was already selected. Listeners hear of changes in selection,
  // not of a tile merely leaving the range.
  const std::vector<Case> cases = {
      {"click 3, extend to 7", {{3, false, false}, {7, false, true}},
       {0, 0, 6, 6, 6, 6, 6, 0, 0, 0}, 3, {{4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {"then extend back to 5", {{3, false, false}, {7, false, true}, {5, false, true}},
       {0, 0, 6, 6, 6, 0, 0, 0, 0, 0}, 3, {{6, 0}, {7, 0}}},
      {"extend below the anchor", {{5, false, false}, {2, false, true}},
       {0, 6, 6, 6, 6, 0, 0, 0, 0, 0}, 5, {{2, 1}, {3, 1}, {4, 1}}},
      {"the anchor toggled off gives way to the lowest range member",
       {{3, false, false}, {5, false, true}, {3, true, false}},
       {0, 0, 0, 6, 6, 0, 0, 0, 0, 0}, 4, {{3, 0}}},
      {"a plain click on a selected tile changes nothing",
       {{2, false, false}, {6, true, false}, {2, false, false}},
       {0, 2, 0, 0, 0, 6, 0, 0, 0, 0}, 6, {}},
      {"a plain click elsewhere starts again",
       {{2, false, false}, {6, true, false}, {8, false, false}},
       {0, 0, 0, 0, 0, 0, 0, 6, 0, 0}, 8, {{2, 0}, {6, 0}, {8, 1}}},
      {"a toggle outside the range keeps the old tiles selected",
       {{2, false, false}, {4, false, true}, {8, true, false}, {6, false, true}},
       {0, 2, 2, 2, 0, 6, 6, 6, 0, 0}, 8, {{6, 1}, {7, 1}}},
      {"an extension without an anchor is a first click", {{4, false, true}},
       {0, 0, 0, 6, 0, 0, 0, 0, 0, 0}, 4, {{4, 1}}},
      {"the only range member toggled off leaves no anchor", {{4, false, false}, {4, true, false}},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, {{4, 0}}},
  };
  for (int32_t window : {3, 4, 5}) {
    const int code = ListKindToNotifyCode(window);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in window " + std::to_string(window));
      TileList& l = GetTileList(window);
      // Each case must start from an empty list. Messages caused by this clearing are discarded by
      // the first gTold.clear() in the step loop.
      DeselectAllTiles(l);
      for (size_t k = 0; k < c.steps.size(); ++k) {
        // Clearing before every step leaves only the last step's messages for the comparison
        // below.
        gTold.clear();
        SelectTile(l, c.steps[k].index, c.steps[k].toggle, c.steps[k].extend);
      }
      EXPECT_EQ(Flags(l), c.flags);
      EXPECT_EQ(GetTileAnchor(l), c.anchor);
      std::vector<std::tuple<int, int, int, int>> expect;
      // A selection change is sent as request 0, with the tile number as index and 1 or 0 as the
      // new state.
      for (auto [index, on] : c.lastStepTold) expect.emplace_back(code, 0, index, on);
      EXPECT_EQ(gTold, expect);
    }
  }
  // The notification codes do not follow the window numbers: windows 3, 4 and 5 map to 2, 0 and 1.
  // Listeners have to compare with the code, not the window.
  EXPECT_EQ(ListKindToNotifyCode(3), 2);
  EXPECT_EQ(ListKindToNotifyCode(4), 0);
  EXPECT_EQ(ListKindToNotifyCode(5), 1);
}

TEST_F(TileLists, DisabledTilesInsideAnExtensionStayUnselected) {
  TileList& l = GetTileList(4);
  // Refuses tiles 4 and 5. The extension from 2 to 7 must pass over them and still reach 6 and 7,
  // rather than stop at the first refused tile.
  l.tileAllowed = [](int16_t i) { return int32_t(i == 4 || i == 5 ? 0 : 1); };
  SelectTile(l, 2, false, false);
  SelectTile(l, 7, false, true);
  EXPECT_EQ(Flags(l), (std::vector<int>{0, 6, 6, 0, 0, 6, 6, 0, 0, 0}));
  EXPECT_TRUE(IsTileDisabled(l, 4));
  EXPECT_FALSE(IsTileDisabled(l, 3));
}

TEST_F(TileLists, TheOperationStoreKeepsTheBytesAndTheMarkIsRemoved) {
  // An insertion mark is set first so that the test can see selecting an operation tile take it
  // away; mode 0 afterwards means there is no mark.
  SetOpListInsertion(1, 12);
  TileList& ops = GetTileList(3);
  SelectTile(ops, 3, false, false);
  SelectTile(ops, 5, false, true);
  EXPECT_EQ(GetOpListInsertionMark().mode, 0);
  // The selection was made through the generic tile list and is read back through the operation
  // functions, which shows both work on the same bytes. Tile 4 was never clicked; it is selected
  // as the middle of the range 3 to 5.
  EXPECT_TRUE(IsOpTileSelected(4));
  EXPECT_EQ(GetOpTileFlags(4), kOpTileSelected | kOpTileAnchor);
  EXPECT_EQ(GetOpTileAnchor(), 3);
  EXPECT_EQ(FindFirstSelectedOpTile(), 3);
  TileList& tools = GetTileList(4);
  SelectTile(tools, 9, false, false);
  EXPECT_TRUE(IsToolSelected(9));
  EXPECT_EQ(AnchorToolNumber(), 9);
  TileList& procs = GetTileList(5);
  SelectTile(procs, 7, false, false);
  EXPECT_EQ(GetProcessFlag(7), 6);
  EXPECT_EQ(GetProcessAnchor(), 7);
}

TEST_F(TileLists, RowsAndIndices) {
  TileList& l = GetTileList(3);
  // Rows can be counted in two ways. With true they count from 1, so row 3 is 10 + 3 - 1 = 12.
  // With false they are item numbers counted from firstItem, so item 7 is 10 + 7 - 5 = 12.
  l.firstVisible = 10;
  l.firstItem = 5;
  EXPECT_EQ(TileRowToIndex(l, 3, true), 12);
  EXPECT_EQ(TileRowToIndex(l, 7, false), 12);
  EXPECT_EQ(TileIndexToRow(l, 12, true), 3);
  EXPECT_EQ(TileIndexToRow(l, 12, false), 7);
  // The two conversions must be exact inverses in both ways of counting, or a clicked row and the
  // tile drawn there would differ.
  for (int16_t i = 10; i < 30; ++i) {
    EXPECT_EQ(TileRowToIndex(l, TileIndexToRow(l, i, true), true), i);
    EXPECT_EQ(TileRowToIndex(l, TileIndexToRow(l, i, false), false), i);
  }
}

TEST_F(TileLists, PagingStopsAtTheEnds) {
  TileList& l = GetTileList(5);
  // With 100 tiles and 10 to a page the last first row is 100 - 10 + 1 = 91. Paging down from 88
  // would give 98 and is held at 91, while a list already past the limit, at 95, stays put instead
  // of jumping back. Paging up from 5 would give -5 and is held at 1.
  l.count = 100;
  l.pageSize = 10;
  struct Case {
    int16_t first;
    bool down;
    int16_t after;
  };
  const Case cases[] = {{88, true, 91}, {91, true, 91}, {95, true, 95}, {1, true, 11},
                        {80, true, 90}, {5, false, 1},  {1, false, 1},  {25, false, 15}};
  for (const Case& c : cases) {
    l.firstVisible = c.first;
    if (c.down)
      PageTileListDown(l);
    else
      PageTileListUp(l);
    EXPECT_EQ(l.firstVisible, c.after) << c.first << (c.down ? " down" : " up");
  }
}

TEST_F(TileLists, ScrollingOneRowMovesTheTilesAndStopsAtTheEnd) {
  WindowPtr w = Open(4, Rect{100, 100, 400, 300});
  TileList& l = GetTileList(4);
  l.count = 20;
  l.pageSize = 5;
  l.firstVisible = 15;
  SetPort(w);
  // Rect is top, left, bottom, right: five rows of 34 pixels fill 20 to 190. The second row
  // therefore covers 54 to 88, which is the block painted below as a tracer for the scroll.
  const Rect list{20, 0, 190, 200};
  const Rect mark{54, 10, 88, 20};  // the second row
  PaintRect(&mark);
  ScrollTileListDown(l, list, Rect{0, 0, 20, 200}, Rect{190, 0, 210, 200});
  EXPECT_EQ(l.firstVisible, 16);
  // GetPixel reads the current port, so the port is set again before each look at the pixels
  // instead of relying on what the scroll call leaves behind.
  SetPort(w);
  EXPECT_TRUE(GetPixel(15, 20));   // the second row is now the first
  EXPECT_FALSE(GetPixel(15, 60));
  ScrollTileListDown(l, list, Rect{0, 0, 20, 200}, Rect{190, 0, 210, 200});
  EXPECT_EQ(l.firstVisible, 16);   // 20 - 5 + 1 is the last first row
  ScrollTileListUp(l, list, Rect{0, 0, 20, 200}, Rect{190, 0, 210, 200});
  EXPECT_EQ(l.firstVisible, 15);
  SetPort(w);
  EXPECT_TRUE(GetPixel(15, 54));
  l.firstVisible = 1;
  ScrollTileListUp(l, list, Rect{0, 0, 20, 200}, Rect{190, 0, 210, 200});
  EXPECT_EQ(l.firstVisible, 1);
}

TEST_F(TileLists, SelectAllToolsSkipsNumbersNotInUseAndKeepsTheFirstCurrent) {
  // The part's tool table is the process's: only the tools of this test are in use.
  for (int32_t t = 1; t <= 999; ++t) SetToolStatus(t, 0);
  // Status 2 puts a tool in use. With only 3, 5 and 9 so marked, the expected flags show that the
  // other numbers are skipped, that 3 alone gets the anchor range value 6, and that 5 and 9 get
  // plain 2.
  for (int32_t t : {3, 5, 9}) SetToolStatus(t, 2);
  SelectAllToolTiles();
  EXPECT_EQ(Flags(GetTileList(4)), (std::vector<int>{0, 0, 6, 0, 2, 0, 0, 0, 2, 0}));
  EXPECT_EQ(GetCurToolFromSel(), 3);
  EXPECT_EQ(AnchorToolNumber(), 3);
  EXPECT_EQ(gTold, (std::vector<std::tuple<int, int, int, int>>{{0, 0, 3, 1}, {0, 0, 5, 1}, {0, 0, 9, 1}}));
  // The tool table outlives the test, so the tools are taken out of use again.
  for (int32_t t : {3, 5, 9}) SetToolStatus(t, 0);
}

TEST_F(TileLists, TheCurrentToolsValuesForTheDisplay) {
  OpServiceHooks s;
  s.getToolStatus = [](int32_t t) { return t == 8 ? int32_t(1) : int32_t(2); };
  s.getMTlRad = [](int32_t t) { return t == 2 ? 0.25 : 0.5; };
  s.getMTlCornerRad = [](int32_t t) { return t == 2 ? 0.05 : (t == 3 ? 0.5 : 0.0); };
  SetOpServiceHooks(s);
  // The present services are copied and only GetToolType is replaced, so the other functions stay
  // usable. The fixture's TearDown does not put these back itself, hence the restore at the end of
  // the test.
  const StepperServices saved = GetStepperServices();
  StepperServices steps = saved;
  steps.GetToolType = [](int32_t t) { return t == 4 ? int32_t(1) : int32_t(0); };
  SetStepperServices(steps);
  // The flat radius is the tool radius less the corner radius. Tool 2 gives 0.25 - 0.05 = 0.2 and
  // is a bull nose; tool 3 gives 0.5 - 0.5 = 0, a ball; tool 5 has no corner radius and keeps 0.5.
  // Tool 4 is ruled out by its type and tool 8 by its status, so both report no mill and zero
  // values.
  struct Case {
    int16_t tool;
    bool mill;
    double flat;
    bool bull;
  };
  // A bull nose, a ball (corner radius = radius), a lathe tool, a tool not ready, a flat end mill.
  const Case cases[] = {{2, true, 0.2, true}, {3, true, 0.0, false}, {4, false, 0, false},
                        {8, false, 0, false}, {5, true, 0.5, false}};
  TileList& l = GetTileList(4);
  for (const Case& c : cases) {
    SelectTile(l, c.tool, false, false);
    // The current tool and its values are read after this call, which takes them over from the
    // selection just made.
    UpdateCurToolFromSel();
    EXPECT_EQ(GetCurToolFromSel(), c.tool);
    EXPECT_EQ(GetCurToolValues().mill, c.mill) << c.tool;
    EXPECT_NEAR(GetCurToolValues().flatRadius, c.flat, 1e-12) << c.tool;
    EXPECT_EQ(GetCurToolValues().bullNose, c.bull) << c.tool;
  }
  SetStepperServices(saved);
}

TEST_F(TileLists, SilentModeDrawsNothing) {
  Open(4);
  TileList& l = GetTileList(4);
  l.firstItem = 1;
  l.lastItem = 8;
  TileListHooks h;
  h.drawTile = [](int32_t w, int16_t index, int16_t item, bool selected, bool dimmed) {
    gCalls.push_back(std::to_string(index) + (selected ? " on" : " off") + " item " + std::to_string(item));
  };
  SetTileListHooks(h);
  SelectTile(l, 2, false, false);
  SelectTile(l, 12, true, false);  // not visible: not drawn
  // Toggling tile 12 takes tile 2 out of the anchor range, but tile 2 stays selected, so it is not
  // drawn a second time.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"2 on item 2"}));
  gCalls.clear();
  qvi_SetSilent(1);
  // This plain click also deselects the visible tile 2, so two tiles would normally be redrawn.
  // Silent mode suppresses drawing only: the selection byte is still written.
  SelectTile(l, 3, false, false);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetTileFlags(l, 3), 6);
}

TEST_F(TileLists, TheCurrentOperationRefreshesThePalettesInOrder) {
  InstallCurOpRefresh();
  TileListHooks h;
  h.updateCAMPaletteItems = [] { gCalls.push_back("CAM palette"); };
  h.tellPostDialogSelectedOpsChanged = [] { gCalls.push_back("posting dialog"); };
  h.refreshOpMenuItems = [] { gCalls.push_back("operation menu"); };
  SetTileListHooks(h);
  SelectTile(GetTileList(3), 6, false, false);
  UpdateCurOpFromSel();
  EXPECT_EQ(GetCurrentOp(), 6);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"CAM palette", "posting dialog", "operation menu"}));
  // The refresh callback is process-wide and is removed so that later tests do not run it.
  SetCurOpRefresh(nullptr);
}

TEST_F(TileLists, ClearingAllListsResetsThePaletteToolAndRefreshes) {
  SelectTile(GetTileList(3), 2, false, false);
  SelectTile(GetTileList(4), 3, false, false);
  SelectTile(GetTileList(5), 4, false, false);
  TileListHooks h;
  h.closeProcessDialogs = [] { gCalls.push_back("process dialogs"); };
  h.tellInteractionTool = [](bool keep) { gCalls.push_back(keep ? "tool keep" : "tool"); };
  SetTileListHooks(h);
  // With true the interaction tool is still told, but the lists keep their selection and the
  // process dialogs are not closed. That accounts for the lone "tool keep" ahead of the two calls
  // made by the second, clearing call.
  DeselectAllTileLists(true);  // kept: nothing cleared
  EXPECT_EQ(GetTileFlags(GetTileList(4), 3), 6);
  DeselectAllTileLists(false);
  for (int32_t w : {3, 4, 5}) EXPECT_EQ(Flags(GetTileList(w)), std::vector<int>(10, 0)) << w;
  EXPECT_EQ(GetTileAnchor(GetTileList(5)), -1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"tool keep", "process dialogs", "tool"}));
}

TEST_F(TileLists, RowRegionsAndMarkers) {
  RgnHandle row = NewRgn();
  SetRectRgn(row, 0, 0, 180, 32);
  SetTileShapes(row, row);
  // The regions are built while row still exists; it is disposed of only afterwards.
  BuildTileRegions();
  DisposeRgn(row);
  TileList& l = GetTileList(3);
  // Starts at a value no row has, so the check for row 2 cannot pass unless the hit test writes
  // its answer.
  int16_t out = -1;
  EXPECT_FALSE(HitTileRowRegion(l, Point{0, 0}, false, false, true, &out));
  // Row regions start at (2, 11), 34 pixels apart.
  EXPECT_TRUE(HitTileRowRegion(l, Point{int16_t(11 + 34 * 2 + 5), 50}, false, false, true, &out));
  // Point takes the vertical coordinate first. Row 2 starts at 11 + 34 * 2 = 79, so the tested 84
  // lies five pixels inside it.
  EXPECT_EQ(out, 2);
  SelectTile(l, 4, false, false);
  TileListHooks h;
  h.markOpListRow = [](int16_t r) { gCalls.push_back("mark " + std::to_string(r)); };
  SetTileListHooks(h);
  // With the last argument false the call looks for a gap instead of a tile. Vertical 11 + 34 * 5
  // + 1 = 182 gives 5, which is also the number passed to markOpListRow.
  EXPECT_TRUE(HitTileRowRegion(l, Point{int16_t(11 + 34 * 5 + 1), 50}, false, false, false, &out));
  EXPECT_EQ(GetTileFlags(l, 4), 0);  // a click between the tiles clears the selection
  EXPECT_EQ(gCalls, (std::vector<std::string>{"mark 5"}));
}

TEST_F(TileLists, TheMarkerAndTabShapes) {
  // The tab lies wholly left of its origin, ten pixels wide and 32 high, hence the negative
  // horizontal coordinates. The caller owns the region and disposes of it, as with the marker
  // below.
  RgnHandle tab = MakeTileTabRgn();
  const Rect box = (*tab)->rgnBBox;
  EXPECT_EQ(box.left, -10);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 32);
  EXPECT_TRUE(PtInRgn(Point{16, -2}, tab));
  EXPECT_FALSE(PtInRgn(Point{1, -9}, tab));  // the cut corner
  DisposeRgn(tab);
  RgnHandle marker = MakeTileMarkerRgn(2);
  const Rect m = (*marker)->rgnBBox;
  EXPECT_EQ(m.top, 34 * 2 - 14 + 1);  // the start point alone reaches row 0
  EXPECT_EQ(m.bottom, 34 * 2 - 14 + 31);
  EXPECT_EQ(m.right, 13);
  EXPECT_EQ(m.left, 3);
  DisposeRgn(marker);
  EXPECT_EQ(TileEdgePictID(), 10004);
}

TEST_F(TileLists, TheActiveListWindowIsFramed) {
  WindowPtr three = Open(3, Rect{100, 100, 200, 200});
  WindowPtr four = Open(4, Rect{100, 300, 200, 400});
  // Samples the left edge halfway down the window, where the frame is drawn. The blue component
  // alone is enough to tell the frame colours used here apart.
  auto framePixel = [](WindowPtr w) {
    SetPort(w);
    RGBColor c{};
    GetCPixel(0, 50, &c);
    return c.blue;
  };
  gFrontWorkWindow = 4;
  FrameActiveListWindow(false);
  EXPECT_EQ(FramedListWindow(), 4);
  EXPECT_EQ(framePixel(four), ZmkColor(12).blue);
  gFrontWorkWindow = 3;
  FrameActiveListWindow(false);
  EXPECT_EQ(framePixel(three), ZmkColor(12).blue);
  EXPECT_EQ(framePixel(four), ZmkColor(22).blue);  // the old one back to the normal colour
  SetPort(three);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  // Overwrites one frame pixel as a probe. If it is still white after the next call, nothing was
  // redrawn; the call with true must then paint over it even though the active window has not
  // changed.
  SetCPixel(0, 50, &white);
  FrameActiveListWindow(false);  // no change: nothing drawn
  EXPECT_EQ(framePixel(three), 0xFFFF);
  FrameActiveListWindow(true);
  EXPECT_EQ(framePixel(three), ZmkColor(12).blue);
  // The active window closed: the front work window takes its place.
  DisposeWindow(three);
  // The window was disposed of directly, so its table entry is cleared by hand before framing
  // looks for an open window to take over.
  gWindowTable[3].window = nullptr;
  FrameActiveListWindow(true);
  EXPECT_EQ(gFrontWorkWindow, 4);
  gFrontWorkWindow = kNoWindow;
}

}  // namespace

namespace {

// The colour is answered through the extra pointer (red in the low byte).
bool MarkerColour(int32_t code, int32_t request, int32_t index, void* extra, void*) {
  // Only request 7 for tile 5 under code 2, the operation list, gets a colour. For anything else
  // extra is left untouched, which is how tile 6 in the test below comes to have no marker.
  if (request == 7 && code == 2 && index == 5) *static_cast<int32_t*>(extra) = 0x0000FF;
  return true;
}

TEST_F(TileLists, AMarkerIsPaintedInTheColourTheListenersGive) {
  WindowPtr w = Open(3, Rect{100, 100, 400, 300});
  AddSelectionListener(MarkerColour, nullptr);
  TileListHooks h;
  h.drawTileText = [](int32_t, int16_t row, int16_t index) {
    gCalls.push_back("text " + std::to_string(row) + "/" + std::to_string(index));
  };
  SetTileListHooks(h);
  SetPort(w);
  TileList& l = GetTileList(3);
  DrawTileMarker(l, 2, 5, 0);
  RGBColor c{};
  // Vertical 34 * 2 - 14 + 15 = 69 and horizontal 8 fall in the middle of the marker, clear of its
  // edges.
  GetCPixel(8, 34 * 2 - 14 + 15, &c);  // inside the marker of row 2
  EXPECT_EQ(c.red >> 8, 0xFF);
  EXPECT_EQ(c.blue >> 8, 0);
  RGBColor fg{};
  GetForeColor(&fg);
  EXPECT_EQ(fg.red, 0);  // the foreground colour is back
  DrawTileMarker(l, 3, 6, 0);  // no colour: the text only
  GetCPixel(8, 34 * 3 - 14 + 15, &c);
  EXPECT_EQ(c.red >> 8, 0xFF);
  // Green must be high as well: red alone would also be high if the marker had wrongly been
  // painted, so this is what proves the background is still white.
  EXPECT_EQ(c.green >> 8, 0xFF);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"text 2/5", "text 3/6"}));
}

// The front work window decides what select-all acts on: rows in a dialog list, the chart, the
// geometry or a tile list.
TEST_F(TileLists, SelectAndDeselectAllGoToTheActiveListWindow) {
  TileListHooks h;
  h.selectAllDialogListRows = [](int32_t w, bool on) {
    gCalls.push_back((on ? "rows on " : "rows off ") + std::to_string(w));
  };
  h.syncWindowSelectAll = [] { gCalls.push_back("chart"); };
  h.selectAllGeometry = [] { gCalls.push_back("geometry"); };
  h.deselectAllGeometry = [](bool redraw) { gCalls.push_back(redraw ? "no geometry, redrawn" : "no geometry"); };
  h.updateTransformButton = [] { gCalls.push_back("transform button"); };
  SetTileListHooks(h);
  for (int16_t n : {52, 57, 201, 211, 9}) Open(n);
  struct Case {
    int16_t front;
    bool select;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {52, true, {"rows on 52"}},
      {211, true, {"rows on 211"}},
      {201, true, {"chart"}},
      {9, true, {"geometry"}},
      {57, false, {"rows off 57"}},
      {9, false, {"no geometry, redrawn"}},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    gFrontWorkWindow = c.front;
    if (c.select) {
      SelectAllInFrontList();
    } else {
      DeselectAllInFrontList();
      std::vector<std::string> expect = c.calls;
      // Deselecting ends by updating the transform button whichever window is in front, so this
      // call is added to the expected list instead of being repeated in the cases.
      expect.push_back("transform button");
      EXPECT_EQ(gCalls, expect) << c.front;
      continue;
    }
    EXPECT_EQ(gCalls, c.calls) << c.front;
  }
  // The tile lists keep their selection on a deselect-all of the menu.
  SelectTile(GetTileList(5), 3, false, false);
  gFrontWorkWindow = 5;
  DeselectAllInFrontList();
  EXPECT_EQ(GetTileFlags(GetTileList(5), 3), 6);
  gFrontWorkWindow = 4;
  for (int32_t t : {2, 6}) SetToolStatus(t, 2);
  SelectAllInFrontList();
  // Tool 2 comes first and takes the anchor, so tool 6 is selected with the plain value 2.
  EXPECT_EQ(GetTileFlags(GetTileList(4), 6), 2);
  for (int32_t t : {2, 6}) SetToolStatus(t, 0);
  gFrontWorkWindow = kNoWindow;
}

}  // namespace

// The window-table helpers over headless windows: window numbers, collapse, placement,
// alignment, the clip stack, palette picture ids and the item picture revealed from the top.
#include "app/tests/shell_window_fixture.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using shelltest::ShellWindowTest;

// Pressed choices keyed by (window, group). A pair missing from the map reads as choice 0, so a
// table row needs to list only the groups that matter to it.
std::map<std::pair<int, int>, int32_t> gRadio;
int32_t gEngravingKind = 0;
bool gEngravingFlag = false;
bool gToggleFlag = false;
std::vector<std::tuple<int, int, int, int>> gResized;

// The hooks installed here capture nothing and read the globals above at the time of the call. A
// test therefore changes an answer by assigning a global, without installing the hooks again. A
// test that needs another hook copies the current set, changes one member and sets it back, which
// keeps the rest.
class WindowHelpers : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    // The globals outlive a single test, so each run starts by putting them back to their
    // defaults.
    gRadio.clear();
    gEngravingKind = 0;
    gEngravingFlag = false;
    gToggleFlag = false;
    gResized.clear();
    WindowHelperHooks h;
    h.radioGroupChoice = [](int16_t w, int16_t g) {
      auto it = gRadio.find({w, g});
      return it == gRadio.end() ? int32_t(0) : it->second;
    };
    h.engravingFontKind = [] { return gEngravingKind; };
    h.engravingFlag = [] { return gEngravingFlag; };
    // This hook and the next read the same flag, so no row of the picture table can tell the two
    // conditions apart.
    h.alternateIconSet = [] { return gToggleFlag; };
    h.solidsFlag = [] { return gToggleFlag; };
    SetWindowHelperHooks(h);
  }
  void TearDown() override {
    // The current machine definition is shared by the process. Putting back a default one keeps
    // the two-flow machine of one test from changing the picture ids another test expects.
    SetCurrentMachineDef(CMachDef{});
    ShellWindowTest::TearDown();
  }
};

TEST_F(WindowHelpers, PaletteItemPictureIds) {
  struct Case {
    int16_t window, item, variant;
    int16_t id;
    std::map<std::pair<int, int>, int32_t> radio{};
    // One number feeds two sources, gEngravingKind and gPaletteToolKind; the window of the row
    // decides which of them matters.
    int32_t kind = 0;   // engraving font kind, palette tool kind
    bool flag = false;  // engraving flag, alternate icons, solids flag
  };
  // The four rows of window 69, item 23 show that its two groups add up independently. Going from
  // 89 to 90 in group 2 adds 81 (12230 to 12311), and going from 109 to 3 in group 3 takes off 125
  // (12230 to 12105). Both together give 12230 + 81 - 125 = 12186. An id of -1 means the item has
  // no picture in that state.
  const std::vector<Case> cases = {
      {43, 3, 1, 292},
      {43, 5, 0, -1},
      {8, 2, 0, -1},
      {8, 2, 1, 99},  // "no picture" pressed
      {8, 1, 0, 79},
      {3, 5, 0, 41},
      {5, 1, 1, 137},
      {11, 1, 0, 3061},
      {11, 2, 0, 3064, {}, 1},
      {11, 3, 0, 3067, {}, 2},
      {11, 2, 0, -1, {}, 3},
      {11, 6, 0, 3050},
      {11, 8, 0, 3054, {}, 0, true},
      {11, 24, 0, 29412},
      {11, 7, 0, 3053},
      {23, 19, 0, 3029},
      {23, 4, 0, 3024},
      {35, 4, 0, 171},
      {35, 3, 0, -1},
      {51, 13, 0, 195},
      {51, 2, 0, 196},
      {69, 23, 0, 12230, {{{69, 2}, 89}, {{69, 3}, 109}}},
      {69, 23, 0, 12311, {{{69, 2}, 90}, {{69, 3}, 109}}},
      {69, 23, 0, 12105, {{{69, 2}, 89}, {{69, 3}, 3}}},
      {69, 23, 0, 12186, {{{69, 2}, 90}, {{69, 3}, 3}}},
      {69, 50, 0, 3301},
      {70, 28, 0, 12219, {{{70, 2}, 2}}},
      {70, 93, 1, 12450},
      {82, 20, 0, 14001, {{{82, 1}, 2}, {{82, 2}, 5}, {{82, 3}, 14}}},
      {82, 20, 0, 14004, {{{82, 1}, 2}, {{82, 3}, 14}, {{82, 4}, 16}}},
      {82, 20, 0, 14011, {{{82, 1}, 3}}},
      {82, 20, 0, 14012, {{{82, 1}, 4}}},
      {82, 20, 0, -1, {{{82, 1}, 1}}},
      {82, 19, 0, -1, {{{82, 1}, 4}}},
      {96, 6, 0, 8019, {}, 2},
      {96, 9, 0, 8011, {}, 2},
      {96, 20, 0, 8031, {}, 2, true},
      {96, 20, 0, 8034, {}, 2, false},
      {96, 21, 0, 8024, {}, 1, true},
      {96, 22, 0, 8023, {}, 1, true},
      {96, 20, 0, -1, {}, 4, true},
      {96, 11, 0, -1},
      {99, 1, 0, 1304},
      {99, 3, 0, 1301},
      {110, 1, 0, 30081, {}, 0, true},
      {117, 2, 0, 31520},
      {125, 4, 0, 30080},
      {116, 9, 0, 30099},
      {116, 10, 0, 30120},
      {124, 14, 0, 31501},
      {124, 12, 0, -1},
      {200, 1, 0, -1},
  };
  for (const Case& c : cases) {
    // The whole map is replaced, not merged, so the choices of the row before cannot leak into
    // this one.
    gRadio = c.radio;
    gEngravingKind = c.kind;
    gPaletteToolKind = c.kind;
    gEngravingFlag = gToggleFlag = c.flag;
    // A failed expectation does not stop the loop; the window/item/variant text tells which row it
    // was.
    EXPECT_EQ(GetPaletteItemPictID(c.window, c.item, c.variant), c.id)
        << c.window << "/" << c.item << "/" << c.variant;
  }
}

TEST_F(WindowHelpers, TileListPicturesFollowTheMachinesToolPositionIds) {
  // The baseline under the default machine: the same call must give 45 once the machine has two
  // flows, so the id cannot be a constant of the window and item.
  EXPECT_EQ(GetPaletteItemPictID(3, 5, 0), 41);
  CMachDef twoFlows;
  twoFlows.set_flows(2);
  SetCurrentMachineDef(twoFlows);
  EXPECT_EQ(GetPaletteItemPictID(3, 5, 0), 45);
  EXPECT_EQ(GetPaletteItemPictID(4, 1, 1), 141);
}

TEST_F(WindowHelpers, ADialogObjectAnswersThroughItsItemPictureSlot) {
  Open(43);
  int object = 0;
  // Only the pointer being non-null matters here, so the address of a local int will do. It has to
  // be cleared before the test returns, or the table would keep a pointer to a dead local.
  gWindowTable[43].ownerObject = &object;
  EXPECT_EQ(GetPaletteItemPictID(43, 3, 0), -1);  // no slot: no picture
  WindowHelperHooks h = GetWindowHelperHooks();
  // The arguments are packed into one number, 43 * 100 + 3 * 10 + 1 = 4331, so swapped or dropped
  // arguments would show. The built-in answer for the same call is 292, which proves the slot
  // takes precedence.
  h.dialogItemPictID = [](int16_t w, int16_t i, int16_t v) { return int16_t(w * 100 + i * 10 + v); };
  SetWindowHelperHooks(h);
  EXPECT_EQ(GetPaletteItemPictID(43, 3, 1), 4331);
  gWindowTable[43].ownerObject = nullptr;
}

TEST_F(WindowHelpers, WindowNumbersOfPointers) {
  EXPECT_EQ(GetWindowNumber(nullptr), kNoWindow);
  WindowPtr w = Open(20);
  EXPECT_EQ(GetWindowNumber(w), 20);
  EXPECT_EQ(ZMKXGetWindowNumber(w), 20);  // cached in the window
  // With the table entry gone a search cannot find the window, so the 20 below can come only from
  // the number stored by the first lookup.
  gWindowTable[20].window = nullptr;
  EXPECT_EQ(GetWindowNumber(w), 20);      // the cache answers
  const Rect r{0, 0, 10, 10};
  // This window is made straight through the toolbox and never entered in the table. The test owns
  // it and must dispose of it itself.
  WindowPtr stray = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01s"), true,
                               documentProc, kFirstWindowOfClass(), false, 0);
  EXPECT_EQ(GetWindowNumber(stray), kNoWindow);
  DisposeWindow(stray);
  // The entry is put back so that the table knows its window again when the fixture tears down.
  gWindowTable[20].window = w;
}

TEST_F(WindowHelpers, AViewportSharingTheGeometryWindowReportsNine) {
  WindowPtr geo = Open(9);
  // Two entries now hold the same pointer, so a search by pointer alone is ambiguous.
  gWindowTable[340].window = geo;
  WindowHelperHooks h = GetWindowHelperHooks();
  h.viewportManagerActive = [] { return true; };
  SetWindowHelperHooks(h);
  EXPECT_EQ(GetWindowNumber(geo), 9);
  // The search went past 9 and cached the viewport's number; it still maps to 9.
  EXPECT_EQ(ZMKXGetWindowNumber(geo), 340);
  // Asked a second time on purpose: the first call searched the table, this one starts from the
  // cached 340 and must still answer 9.
  EXPECT_EQ(GetWindowNumber(geo), 9);
  EXPECT_EQ(GeoWindowNumber(), 9);
  // The second entry is dropped so that the window is listed under one number only at teardown.
  gWindowTable[340].window = nullptr;
}

TEST_F(WindowHelpers, ACollapsedWindowReportsItsSavedRectangle) {
  // A window that is not open counts as collapsed, so a true answer does not prove that the window
  // exists. Its full rectangle is empty in that case.
  EXPECT_TRUE(IsWindowCollapsed(30));  // not open
  EXPECT_TRUE(IsRectNonEmpty(GetWindowFullRect(30, false)) == false);
  WindowPtr w = Open(30, Rect{100, 200, 300, 500}, movableDBoxProc);
  EXPECT_FALSE(IsWindowCollapsed(30));
  ToggleCollapseWindow(30);
  EXPECT_TRUE(IsWindowCollapsed(30));
  // A title-bar window keeps 19 pixels of content; its full rectangle is the one it had.
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, kTitleBarHeight);
  // Rect is written top, left, bottom, right, so the window is 300 - 100 = 200 high and 500 - 200
  // = 300 wide. Those sizes must be reported although only the title-bar strip is left in the
  // port.
  const Rect full = GetWindowFullRect(30, false);
  EXPECT_EQ(full.bottom - full.top, 200);
  EXPECT_EQ(full.right - full.left, 300);
  const Rect global = GetWindowFullRect(30, true);
  EXPECT_EQ(global.top, 100);
  EXPECT_EQ(global.left, 200);
  EXPECT_EQ(global.bottom, 300);
  EXPECT_EQ(GetWindowGlobalOrigin(30).h, 200);
  ToggleCollapseWindow(30);
  EXPECT_FALSE(IsWindowCollapsed(30));
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 200);
}

TEST_F(WindowHelpers, CollapsingWindowElevenCollapsesTenToo) {
  WindowPtr ten = Open(10, Rect{50, 50, 250, 150});
  WindowPtr eleven = Open(11, Rect{50, 200, 150, 400});
  ToggleCollapseWindow(11, 120);
  EXPECT_TRUE(IsWindowCollapsed(10));
  EXPECT_TRUE(IsWindowCollapsed(11));
  // Not a title-bar window: no content height; the given width is taken.
  EXPECT_EQ(eleven->portRect.bottom - eleven->portRect.top, 0);
  EXPECT_EQ(eleven->portRect.right - eleven->portRect.left, 120);
  // Called for 11 alone, yet it must bring back both windows: 10 to its height of 250 - 50 = 200,
  // and 11 to its old width of 400 - 200 = 200 in place of the 120 it was given.
  UncollapseWindow(11);
  EXPECT_FALSE(IsWindowCollapsed(10));
  EXPECT_FALSE(IsWindowCollapsed(11));
  EXPECT_EQ(ten->portRect.bottom - ten->portRect.top, 200);
  EXPECT_EQ(eleven->portRect.right - eleven->portRect.left, 200);
}

TEST_F(WindowHelpers, WindowsThatCollapseOnlyNativelyOrWithTheViewBar) {
  WindowPtr sim = Open(17);
  std::vector<int> viewBar;
  // The hook reaches the local vector through a static pointer, so the lambda needs no capture.
  static std::vector<int>* seen = nullptr;
  seen = &viewBar;
  WindowHelperHooks h = GetWindowHelperHooks();
  h.viewBarCollapse = [](int16_t w) { seen->push_back(w); };
  SetWindowHelperHooks(h);
  // Outside native mode the toggle leaves window 17 as it is; the same call collapses it once
  // native mode is on.
  ToggleCollapseWindow(17);
  EXPECT_FALSE(IsWindowCollapsed(17));
  ToggleCollapseWindow(13);  // not open, no live tooling: nothing
  Open(12);
  ToggleCollapseWindow(12);
  // Window 178 is not open, but the call still goes to the view bar hook, whereas window 13 is
  // dropped without a trace.
  ToggleCollapseWindow(178);
  EXPECT_EQ(viewBar, (std::vector<int>{12, 178}));
  EXPECT_FALSE(IsWindowCollapsed(12));
  ZMKXSetNativeModeForTests(true);
  ToggleCollapseWindow(17);
  EXPECT_TRUE(IsWindowCollapsed(17));
  EXPECT_TRUE(ZMKXIsWindowCollapsed(sim));  // the toolbox collapsed it
  ToggleCollapseWindow(17);
  EXPECT_FALSE(ZMKXIsWindowCollapsed(sim));
  // The round trip through the toolbox must give back the full content height.
  EXPECT_EQ(sim->portRect.bottom - sim->portRect.top, 200);
}

TEST_F(WindowHelpers, RestoringFitsTheListsInside) {
  WindowTableHooks t;
  t.resizeItemList = [](int16_t w, int16_t item, int16_t width, int16_t height) {
    gResized.emplace_back(w, item, width, height);
  };
  SetWindowTableHooks(t);
  WindowHelperHooks h = GetWindowHelperHooks();
  h.spreadsheetHeaderHeight = [] { return int16_t(24); };
  SetWindowHelperHooks(h);
  Open(7, Rect{100, 100, 300, 400});
  Open(87, Rect{100, 100, 200, 300});
  ToggleCollapseWindow(7);
  ToggleCollapseWindow(87);
  // Collapsing must not touch the lists; the resize calls belong to the restore.
  EXPECT_TRUE(gResized.empty());
  ToggleCollapseWindow(7);
  ToggleCollapseWindow(87);
  // Window 7 is 300 wide and 200 high: its list gets 300 - 16 = 284 by 200 - 24 = 176, the 24
  // being the header height from the hook. Window 87 is 200 by 100 and loses 16 both ways, giving
  // 184 by 84.
  EXPECT_EQ(gResized, (std::vector<std::tuple<int, int, int, int>>{{7, 2, 284, 176}, {87, 1, 184, 84}}));
}

TEST_F(WindowHelpers, PlacingNewWindows) {
  Open(0, Rect{20, 0, 1020, 1600});
  struct Case {
    int16_t window;
    Rect bounds;
    int16_t left, top;
  };
  // Window 40 is centred across: (1600 - 400) / 2 = 600. Down, the middle of window 0 is 20 + 1000
  // / 2 = 520, and 520 + 20 - 160 = 380. Windows 10 and 13 keep the same left edge but land 450
  // lower.
  const Case cases[] = {
      {40, {0, 0, 300, 400}, 600, 380},
      {10, {0, 0, 300, 400}, 600, 830},
      {13, {0, 0, 300, 400}, 600, 830},
  };
  for (const Case& c : cases) {
    Open(c.window, c.bounds);
    PlaceNewWindow(c.window);
    const Rect g = GetWindowGlobalRect(c.window);
    EXPECT_EQ(g.left, c.left) << c.window;
    EXPECT_EQ(g.top, c.top) << c.window;
    EXPECT_EQ(g.bottom - g.top, 300);
  }
  // With the view toolbar shown its height is taken off the top.
  Open(121, Rect{20, 0, 60, 1600});
  WindowHelperHooks h = GetWindowHelperHooks();
  h.viewBarMode = [] { return int32_t(2); };
  SetWindowHelperHooks(h);
  Open(41, Rect{0, 0, 300, 400});
  PlaceNewWindow(41);
  EXPECT_EQ(GetWindowGlobalRect(41).top, 400);  // centre 60 + 960 / 2, top 540 + 20 - 160
}

TEST_F(WindowHelpers, TextListWindowsStayOnTheScreen) {
  // The main window is only 10 wide and 20 high, so centring a 400 wide window on it would give a
  // left edge of 5 - 200 = -195. The limits of 5 and 40 have to take over.
  Open(0, Rect{20, 0, 40, 10});
  Open(54, Rect{0, 0, 300, 400});
  PlaceNewWindow(54);
  const Rect g = GetWindowGlobalRect(54);
  EXPECT_EQ(g.left, 5);
  EXPECT_GE(g.top, 40);
}

TEST_F(WindowHelpers, WithoutAMainWindowTheWindowIsCentredOnTheDesktop) {
  Open(40, Rect{0, 0, 300, 400});
  PlaceNewWindow(40);
  const Rect desk = (*GetMainDevice())->gdRect;
  const Rect g = GetWindowGlobalRect(40);
  // Measured from the desktop's own origin, which need not be zero. The halves are plain centring,
  // without the 10 extra pixels down that placement over a main window adds.
  EXPECT_EQ(g.left - desk.left, (desk.right - desk.left - 400) / 2);
  EXPECT_EQ(g.top - desk.top, (desk.bottom - desk.top - 300) / 2);
}

TEST_F(WindowHelpers, AligningToAnotherWindow) {
  Open(12, Rect{60, 30, 100, 200});
  Open(178, Rect{300, 300, 320, 500});
  AlignWindowTo(12, 178, false);
  EXPECT_EQ(GetWindowGlobalRect(178).top, 60);
  EXPECT_EQ(GetWindowGlobalRect(178).left, 30);
  // With the flag set the window goes up by the height of a title bar, while its left edge is left
  // to the call before.
  AlignWindowTo(12, 178, true);
  EXPECT_EQ(GetWindowGlobalRect(178).top, 60 - kTitleBarHeight);
  ZMKXSetNativeModeForTests(true);
  AlignWindowTo(12, 178, true);  // the toolbox aligns: the title flag is its own business
  EXPECT_EQ(GetWindowGlobalRect(178).top, 60);
}

TEST_F(WindowHelpers, CentringAndSizingToAnItem) {
  OpenDialog(44, 12, Rect{100, 100, 300, 400});
  Rect r{0, 0, 20, 50};
  // The result is in the window's local coordinates: (300 - 50) / 2 = 125 across and (200 - 20) /
  // 2 = 90 down. The window's own position at 100, 100 plays no part, and the rectangle keeps its
  // size.
  CenterRectInWindow(&r, 44);
  EXPECT_EQ(r.left, 125);
  EXPECT_EQ(r.top, 90);
  EXPECT_EQ(r.right, 175);
  kvtest::SetTestItemRect(44, 9, Rect{10, 10, 150, 60});
  // Only the height follows the item: its bottom at 150 plus the margin of 8 makes 158. The width
  // stays 300.
  SizeWindowToItem(44, 9, 8);
  EXPECT_EQ(GetWindowOfNumber(44)->portRect.bottom, 158);
  EXPECT_EQ(GetWindowOfNumber(44)->portRect.right, 300);
  const Rect item = GetItemGlobalRect(44, 9);
  EXPECT_EQ(item.top, 110);
  EXPECT_EQ(item.left, 110);
}

TEST_F(WindowHelpers, TheClipStackNestsAndAnUnpairedPopChangesNothing) {
  WindowPtr w = Open(40);
  SetPort(w);
  const Rect all{0, 0, 200, 300};
  ClipRect(&all);
  RgnHandle clip = NewRgn(), expect = NewRgn();
  // A pop with nothing pushed: the clip stays.
  SetClipNested(false, nullptr);
  GetClip(clip);
  RectRgn(expect, &all);
  EXPECT_TRUE(EqualRgn(clip, expect));

  const Rect a{10, 10, 100, 100}, b{50, 50, 150, 150};
  // Each push narrows the clip that is already set. After both, only the overlap of a and b
  // remains, so a nested drawer can never paint outside the outer one.
  SetClipNested(true, &a);
  SetClipNested(true, &b);
  EXPECT_EQ(ClipStackDepth(), 2);
  GetClip(clip);
  const Rect both{50, 50, 100, 100};
  RectRgn(expect, &both);
  EXPECT_TRUE(EqualRgn(clip, expect));
  // A pop takes no rectangle; it brings back the clip saved by the matching push, here a and then
  // the full port.
  SetClipNested(false, nullptr);
  GetClip(clip);
  RectRgn(expect, &a);
  EXPECT_TRUE(EqualRgn(clip, expect));
  SetClipNested(false, nullptr);
  GetClip(clip);
  RectRgn(expect, &all);
  EXPECT_TRUE(EqualRgn(clip, expect));
  SetClipNested(false, nullptr);  // one pop too many
  GetClip(clip);
  EXPECT_TRUE(EqualRgn(clip, expect));
  // The depth must stop at 0. Were it to fall below, the next push and pop would no longer match.
  EXPECT_EQ(ClipStackDepth(), 0);
  DisposeRgn(clip);
  DisposeRgn(expect);
}

TEST_F(WindowHelpers, FrontWorkAndKeyWindows) {
  EXPECT_EQ(FindFrontWorkWindow(), kNoWindow);
  // Front in the list is not enough: a hidden window is passed over, and so are the shown windows
  // 2 and 13.
  Open(40, Rect{0, 0, 10, 10}, documentProc, false);  // hidden
  Open(2);
  Open(13);
  EXPECT_EQ(FindFrontWorkWindow(), kNoWindow);
  Open(4);
  EXPECT_EQ(FindFrontWorkWindow(), 4);
  EXPECT_EQ(FindFrontKeyWindow(), kNoWindow);
  Open(23);
  Open(3);
  EXPECT_EQ(FindFrontWorkWindow(), 3);
  // The two searches skip different windows. Window 3 is in front and counts as a work window, but
  // the key search passes it and finds 23 behind it.
  EXPECT_EQ(FindFrontKeyWindow(), 23);
}

// A picture of w x h pixels, the top half red and the bottom half blue, as a 'PICT' resource.
class ItemPicture : public WindowHelpers {
 protected:
  void SetUp() override {
    WindowHelpers::SetUp();
    std::vector<uint32_t> px(10 * 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 10; ++x) px[size_t(y * 10 + x)] = y < 20 ? 0xFF0000u : 0x0000FFu;
    const Rect frame{0, 0, 40, 10};
    PicHandle pic = NewPictureFromPixels(&frame, 32, px.data(), 40, false);
    // A failed assertion leaves SetUp early with ref_ still -1, which is why TearDown tests it
    // before closing the file.
    ASSERT_NE(pic, nullptr);
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The bytes are copied while the handle is still valid; KillPicture then frees it, and the
    // resource file is built from the copy.
    std::memcpy(bytes.data(), *reinterpret_cast<Handle>(pic), size_t(size));
    KillPicture(pic);
    const std::string path = program_ + "pictures.rsc";
    kvtest::MakeResFile(path, {{FourCC("PICT"), 700, bytes}});
    ref_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(ref_, 0);
    w_ = OpenDialog(17, 12, Rect{100, 100, 200, 200});
    // The item has the size of the picture, so one picture row falls on one row of the item and a
    // fraction of the reveal turns directly into a row count out of 40.
    kvtest::SetTestItemRect(17, 6, Rect{20, 30, 60, 40});  // 40 rows of 10
  }
  void TearDown() override {
    // The prepared picture goes first, while its resource file and the window are still there.
    DisposeItemPicture();
    if (ref_ > 0) CloseResFile(ref_);
    WindowHelpers::TearDown();
  }
  uint32_t Pixel(int16_t h, int16_t v) {
    // GetCPixel reads the current port, so the window is made current each time. The colour parts
    // have 16 bits; keeping the high byte of each gives 0xRRGGBB, for example 0xFFFF to 0xFF.
    SetPort(w_);
    RGBColor c{};
    GetCPixel(h, v, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }
  // Rows of the item, top down, that are not white.
  int CountDrawnRows() {
    int rows = 0;
    for (int16_t v = 20; v < 60; ++v)
      if (Pixel(35, v) != 0xFFFFFF) ++rows;
    return rows;
  }
  int16_t ref_ = -1;
  WindowPtr w_ = nullptr;
};

TEST_F(ItemPicture, TheRevealCopiesTheTopRowsOnly) {
  RevealItemPicture(17, 6, 0.5);  // no picture drawn yet: nothing
  EXPECT_EQ(CountDrawnRows(), 0);
  SetPort(w_);
  const Rect item{20, 30, 60, 40};
  // The item is painted black first, so a count of 0 after the next call shows that the old
  // content was erased and that the picture itself is not visible yet.
  PaintRect(&item);  // the item is erased when the picture is drawn
  DrawPictureInItem(17, 6, 700);
  EXPECT_EQ(CountDrawnRows(), 0);
  EXPECT_EQ(ItemPictureRevealed(), 0);
  // A quarter of 40 rows is 10, so window rows 20 to 29 are drawn and row 30 is still white.
  RevealItemPicture(17, 6, 0.25);
  EXPECT_EQ(CountDrawnRows(), 10);
  EXPECT_EQ(Pixel(35, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(35, 30), 0xFFFFFFu);
  // A smaller fraction draws nothing: a mark on the first row stays.
  SetPort(w_);
  const RGBColor green{0, 0xFFFF, 0};
  SetCPixel(35, 20, &green);
  // A tenth would be 4 rows, fewer than the 10 already shown. If they were copied again, the green
  // mark would turn red.
  RevealItemPicture(17, 6, 0.1);
  EXPECT_EQ(Pixel(35, 20), 0x00FF00u);
  RevealItemPicture(17, 6, 0.75);
  EXPECT_EQ(CountDrawnRows(), 30);
  EXPECT_EQ(Pixel(35, 45), 0x0000FFu);  // picture row 25: the blue half
}

TEST_F(ItemPicture, FractionsOutsideZeroToOneAreClamped) {
  DrawPictureInItem(17, 6, 700);
  RevealItemPicture(17, 6, -0.5);
  EXPECT_EQ(CountDrawnRows(), 0);
  // 3.0 counts as 1, which is all 40 rows; the copy must not run on past the item.
  RevealItemPicture(17, 6, 3.0);
  EXPECT_EQ(CountDrawnRows(), 40);
  EXPECT_EQ(ItemPictureRevealed(), 40);
  EXPECT_EQ(Pixel(35, 60), 0xFFFFFFu);  // nothing below the item
  EXPECT_EQ(Pixel(35, 19), 0xFFFFFFu);
}

}  // namespace

namespace {

// One log for both the event callback and the module hook, so that the order between them can be
// compared, not just the fact that each was called.
std::vector<std::string> gSteps;

TEST_F(WindowHelpers, ClosingTheOperationWindowsTellsTheEditedOperationFirst) {
  gSteps.clear();
  AddEventCallback(30, [](int32_t op, int64_t) {
    gSteps.push_back("event 30 op " + std::to_string(op));
    return int32_t(0);
  });
  WindowHelperHooks h = GetWindowHelperHooks();
  h.callDlogModule = [](int32_t module, int32_t action, int32_t a, int32_t) {
    gSteps.push_back("module " + std::to_string(module) + " action " + std::to_string(action) +
                     " " + std::to_string(a));
    return true;
  };
  SetWindowHelperHooks(h);
  for (int16_t n : {131, 166, 167, 170, 69}) Open(n);
  // Operation 5 is the one being edited. The close must pass it to event 30 before the module call
  // and then reset it to -1.
  gLastOpenedOp = 5;
  CloseOperationWindows();
  EXPECT_EQ(gSteps, (std::vector<std::string>{"event 30 op 5", "module 3 action 2 -1"}));
  EXPECT_EQ(gLastOpenedOp, -1);
  for (int16_t n : {131, 166, 167, 170}) EXPECT_FALSE(IsOpen(n)) << n;
  EXPECT_TRUE(IsOpen(69));  // a lathe dialog stays open on a mill part
  gSteps.clear();
  // With gLastOpenedOp at -1 the event is left out, but the module call is made again even though
  // the four windows are already closed.
  CloseOperationWindows();  // nothing edited: no event
  EXPECT_EQ(gSteps, (std::vector<std::string>{"module 3 action 2 -1"}));
}

}  // namespace

namespace {

TEST_F(WindowHelpers, RegionsRectanglesAndStatesOfAWindow) {
  WindowPtr w = Open(40, Rect{100, 200, 300, 500});
  RgnHandle r = NewRgn();
  // SetRectRgn takes left, top, right, bottom, unlike the Rect initialisers. With the window's
  // origin at left 200 and top 100, the corner (210, 110) becomes (10, 10).
  SetRectRgn(r, 210, 110, 230, 130);  // global
  RgnToWindowLocal(40, r);
  EXPECT_EQ((*r)->rgnBBox.left, 10);
  EXPECT_EQ((*r)->rgnBBox.top, 10);
  EXPECT_TRUE(RgnShowsInWindow(40, r));
  SetRectRgn(r, 400, 10, 420, 30);  // local, beyond the content
  EXPECT_FALSE(RgnShowsInWindow(40, r));
  EXPECT_FALSE(RgnShowsInWindow(41, r));  // not open
  DisposeRgn(r);
  // The conversions below take no window and work from the current port, so this one must be
  // current: 5 + 100 = 105 for the top, 6 + 200 = 206 for the left.
  SetPort(w);
  const Rect local{5, 6, 15, 16};
  const Rect g = LocalRectToGlobal(local);
  EXPECT_EQ(g.top, 105);
  EXPECT_EQ(g.left, 206);
  Rect inPlace = local;
  RectLocalToGlobal(&inPlace);
  EXPECT_TRUE(EqualRect(&inPlace, &g));
  // The last argument picks the state: 1 writes defaultRect and 0 writes userState. The two
  // bottoms, 3 and 7, differ so that a mix-up would show.
  SetWindowStateRect(40, Rect{1, 2, 3, 4}, 1);
  SetWindowStateRect(40, Rect{5, 6, 7, 8}, 0);
  EXPECT_EQ(w->defaultRect.bottom, 3);
  EXPECT_EQ(w->userState.bottom, 7);
  // An update pass empties the update region, so the box checked below can come only from
  // InvalWindow. That region is global, hence a bottom of 300 and not 200.
  BeginUpdate(w);
  EndUpdate(w);
  InvalWindow(40);
  EXPECT_EQ((*w->updateRgn)->rgnBBox.bottom, 300);
  OffscreenPortRec rec{true, nullptr};
  OpenWindowOffscreen(40, &rec);
  ASSERT_NE(rec.port, nullptr);
  EXPECT_EQ(rec.port->portRect.bottom - rec.port->portRect.top, 200);
  EXPECT_EQ(rec.port->portRect.left, 200);  // the window's full rectangle, global
  CloseOffscreenPort(&rec);
  EXPECT_TRUE(EqualPoints(Point{1, 2}, Point{1, 2}));
  EXPECT_FALSE(EqualPoints(Point{1, 2}, Point{2, 1}));
  EXPECT_TRUE(IsRectNonEmpty(Rect{0, 0, 1, 1}));
  // No height means empty, even with a width of 1.
  EXPECT_FALSE(IsRectNonEmpty(Rect{0, 0, 0, 1}));
  EXPECT_FALSE(IsWGListOpen());
  Open(52);
  EXPECT_TRUE(IsWGListOpen());
  EXPECT_FALSE(IsWindow58Open());
  SetHiddenStart(true);
  EXPECT_TRUE(IsHiddenStart());
  // The flag is not tied to a window, so the test puts it back itself.
  SetHiddenStart(false);
}

TEST_F(WindowHelpers, NativePlacementKeepsTheWindowOnTheDesktop) {
  // The main window lies left of the desktop with its middle at -490, so centring a 400 wide
  // window on it gives a left edge of -490 - 200 = -690.
  Open(0, Rect{20, -500, 40, -480});
  Open(40, Rect{0, 0, 300, 400});
  PlaceNewWindow(40);
  EXPECT_LT(GetWindowGlobalRect(40).left, 0);
  ZMKXSetNativeModeForTests(true);
  // The same placement in native mode must move the window back to the desktop's left edge.
  PlaceNewWindow(40);
  EXPECT_EQ(GetWindowGlobalRect(40).left, (*GetMainDevice())->gdRect.left);
}

}  // namespace

// Dialogs and plain windows opened into their slots from layered test resource files, the
// front-slot rules of selecting and showing, the default places and the Tab rule of dialog
// events.
#include "toolkit/slots/window_slot_ops.h"

#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/tests/slots_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using slotstest::Dlog;
using slotstest::Ditl;
using slotstest::Res;
using slotstest::SlotsTest;
using slotstest::Wind;

// The values a slot's kindTag holds once NewDlogWindow or NewWindowSlot has filled it. An empty
// slot holds 0 there, so the tag also tells whether an opener succeeded.
constexpr int32_t kDlogTag = 0x444C4F47;
constexpr int32_t kWindTag = 0x57494E44;

// One line for each call of the usageStatistic hook, joined as "what text", for example "Open
// Dialog 200". It lives at namespace scope because the hook lambda captures nothing.
std::vector<std::string> gStats;

class SlotOps : public SlotsTest {
 protected:
  // The base fixture runs first. The hooks are then read, one member is replaced and the whole set
  // is written back, so the other hooks stay as they were.
  void SetUp() override {
    SlotsTest::SetUp();
    gStats.clear();
    ToolkitHooks h = GetToolkitHooks();
    h.usageStatistic = [](const char* what, const char* text) { gStats.push_back(std::string(what) + " " + text); };
    SetToolkitHooks(h);
    // DialogSelectTab carries a flag from one key to the next, so each test starts by resetting
    // it.
    ResetDialogSelectTab();
  }
  // Script and native mode are global settings that single tests change. They are put back here
  // rather than in the test bodies because a failing ASSERT leaves a body early. The places test
  // relies on this, as it ends with native mode still on.
  void TearDown() override {
    SetFontScript(smRoman);
    ZMKXSetNativeModeForTests(false);
    SlotsTest::TearDown();
  }
  static Res DlogRes(int16_t id, int16_t ditl, const std::string& title, bool visible = true) {
    return {FourCC("DLOG"), id, Dlog(ditl, title, visible)};
  }
  // The n plain items come before the edit items: with n = 1 and edits = 1 the edit item is number
  // 2.
  static Res DitlRes(int16_t id, int n, int edits = 0) { return {FourCC("DITL"), id, Ditl(n, edits)}; }
  // The title comes back as a Pascal string: t[0] is the length and the characters start at t + 1.
  static std::string Title(int16_t window) {
    Str255 t{};
    GetWTitle(GetWindowOfNumber(window), t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  // Opens a window without the slot openers and fills only the slot's window member; file, id and
  // tag keep their values. Rect lists top, left, bottom, right, so the default is 200 wide and 100
  // high.
  static WindowPtr OpenPlain(int16_t window, Rect r = Rect{100, 100, 200, 300}) {
    // The title is a Pascal string of length 1. The escape ends before the w because w is no hex
    // digit; a title starting with a to f would be swallowed into the length byte.
    WindowPtr w = NewCWindow(WindowStorageOf(window), &r, reinterpret_cast<ConstStr255Param>("\x01w"), true,
                             0, kFirstWindowOfClass(), false, 0);
    gWindowTable[window].window = w;
    return w;
  }
};

// Taken together the cases fix the search order: branches, flavour, language, wizard, app. Each
// title names the layer its 'DLOG' was put in, so the window's title shows which copy was used.
TEST_F(SlotOps, NewDlogWindowTakesTheDialogFromTheFirstLayerThatHoldsIt) {
  // Each case: the layers holding 'DLOG' 200 (by their own titles) and the file it must come
  // from. The 'DITL' lies in the application file only: it is found through the chain.
  struct Case {
    std::vector<std::string> holders;
    std::string from;
  };
  const Case cases[] = {
      {{"flavour", "language"}, "flavour"},
      {{"branches", "flavour", "language", "wizard"}, "branches"},
      {{"language", "wizard", "app"}, "language"},
      {{"wizard", "app"}, "wizard"},
      {{"app"}, "app"},
      {{"images", "option", "app"}, "app"},  // neither is a layer of dialogs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::map<std::string, std::vector<Res>> layers;
    // Every layer gets an entry in each case, even an empty one, so the cases differ only in who
    // holds the 'DLOG'.
    for (const char* l : {"app", "language", "images", "branches", "wizard", "option", "flavour"}) layers[l] = {};
    for (const std::string& l : c.holders) layers[l].push_back(DlogRes(200, 300, l));
    layers["app"].push_back(DitlRes(300, 3));
    MakeLayers(layers);
    const int16_t before = CurResFile();
    gStats.clear();
    ASSERT_TRUE(NewDlogWindow(200, 40));
    EXPECT_EQ(CurResFile(), before) << "the caller's file is current again";
    const WindowSlotRec& s = gWindowTable[40];
    ASSERT_NE(s.window, nullptr);
    EXPECT_TRUE(IsDialog(s.window));
    EXPECT_EQ(Title(40), c.from);
    EXPECT_EQ(s.resFile, Ref(c.from));
    EXPECT_EQ(s.resourceId, 200);
    EXPECT_EQ(s.kindTag, kDlogTag);
    EXPECT_EQ(s.ownerObject, nullptr);
    EXPECT_EQ(TKGetLastItem(40), 3);
    EXPECT_EQ(FrontWindow(), s.window) << "in front of all windows";
    EXPECT_EQ(gStats, std::vector<std::string>{"Open Dialog 200"});
    // s refers to the table entry itself, so the dialog must be disposed before the reset clears
    // s.window. Without both steps the next case would find slot 40 open and be refused.
    DisposeDialog(s.window);
    ResetWindowSlot(40);
    zmk_close_all_resfiles();
  }
}

TEST_F(SlotOps, TheCurrentFileFlagTakesTheDialogFromTheCurrentFile) {
  MakeLayers({{"app", {DitlRes(300, 2)}},
              {"language", {DlogRes(200, 300, "language")}},
              {"flavour", {DlogRes(200, 300, "flavour")}}});
  // Flavour comes before language in the normal search, so a "language" title can only come from
  // the flag. The item list is still found in the application file through the chain.
  UseResFile(Ref("language"));
  ASSERT_TRUE(NewDlogWindow(200, 41, true));
  EXPECT_EQ(Title(41), "language");
  EXPECT_EQ(gWindowTable[41].resFile, Ref("language"));
  EXPECT_EQ(CurResFile(), Ref("language"));
}

TEST_F(SlotOps, Window123OpensHiddenAndTheTemplateKeepsItsFlag) {
  MakeLayers({{"app", {DlogRes(210, 300, "attributes", true), DitlRes(300, 1)}}});
  ASSERT_TRUE(NewDlogWindow(210, kAttributeWindowNumber));
  EXPECT_FALSE(GetWindowOfNumber(kAttributeWindowNumber)->visible);
  ASSERT_TRUE(NewDlogWindow(210, 124));
  EXPECT_TRUE(GetWindowOfNumber(124)->visible) << "only window 123 opens hidden";
  // A 'DLOG' starts with 8 bytes of bounds and 2 of window kind, so byte 10 is the visible flag.
  // Were it cleared in the loaded resource to hide window 123, later windows from the same
  // template would open hidden too.
  Handle d = Get1Resource(FourCC("DLOG"), 210);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ((*d)[10], 1) << "the resource's own visible flag is left as it was";
}

TEST_F(SlotOps, ADialogThatCannotBeMadeLeavesTheSlotEmptyAndSaysWhy) {
  // A 'DITL' that says 5 items but holds the bytes of 2.
  std::vector<uint8_t> shortList = Ditl(2);
  // The list starts with its item count less one, low byte first here, so the bytes 4, 0 announce
  // 5 items.
  shortList[0] = 4;
  shortList[1] = 0;
  MakeLayers({{"app", {DlogRes(220, 301, "damaged"), {FourCC("DITL"), 301, shortList}, DlogRes(221, 399, "no items")}}});
  struct Case {
    int16_t dlog;
    const char* says;
  };
  const Case cases[] = {
      {777, "no 'DLOG' 777"},
      {220, "item count does not match its bytes"},
      {221, "no 'DITL' 399"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dlog);
    logged().clear();
    // Stale values are planted first, so the checks below prove that a failed open resets the slot
    // and does not merely leave it alone.
    gWindowTable[42].resFile = 3;
    gWindowTable[42].resourceId = 9;
    gWindowTable[42].kindTag = kDlogTag;
    EXPECT_FALSE(NewDlogWindow(c.dlog, 42));
    const WindowSlotRec& s = gWindowTable[42];
    EXPECT_EQ(s.window, nullptr);
    EXPECT_EQ(s.resFile, -1);
    EXPECT_EQ(s.resourceId, -1);
    EXPECT_EQ(s.kindTag, 0);
    EXPECT_TRUE(Logged(std::to_string(c.dlog))) << "the id is logged";
    EXPECT_TRUE(Logged(c.says));
    EXPECT_EQ(TKGetLastItem(42), 0) << "item calls answer as for an empty slot";
    EXPECT_EQ(TKItemRec(42, 0), nullptr);
  }
  EXPECT_TRUE(gStats.empty()) << "nothing opened, nothing counted";
}

TEST_F(SlotOps, AnOpenSlotOrANumberOutsideTheTableIsRefusedAndKept) {
  MakeLayers({{"app", {DlogRes(200, 300, "one"), DitlRes(300, 1)}}});
  ASSERT_TRUE(NewDlogWindow(200, 43));
  WindowPtr first = GetWindowOfNumber(43);
  EXPECT_FALSE(NewDlogWindow(200, 43));
  EXPECT_EQ(GetWindowOfNumber(43), first);
  EXPECT_EQ(gWindowTable[43].resourceId, 200);
  EXPECT_TRUE(Logged("already open"));
  // The number must be checked before it is used as an index: -1 would lie before the table and
  // kWindowCount just past its last entry.
  for (int16_t bad : {int16_t(-1), kNoWindow, kWindowCount}) EXPECT_FALSE(NewDlogWindow(200, bad)) << bad;
}

TEST_F(SlotOps, APlainWindowDropsTheItemHandleAndADialogLaterInItsSlotGetsANewOne) {
  MakeLayers({{"app", {{FourCC("WIND"), 500, Wind("plain")}}},
              {"flavour", {DlogRes(200, 300, "dialog"), DitlRes(300, 12)}}});
  WindowPtr w = NewWindowSlot(500, 50);
  ASSERT_NE(w, nullptr);
  // A reference to the entry, not a copy: the checks after the dialog opens see the same slot in
  // its new state.
  const WindowSlotRec& s = gWindowTable[50];
  EXPECT_EQ(s.window, w);
  EXPECT_EQ(s.resFile, Ref("app")) << "the 'WIND''s home file";
  EXPECT_EQ(s.resourceId, 500);
  EXPECT_EQ(s.kindTag, kWindTag);
  EXPECT_EQ(s.itemRecords, nullptr);
  EXPECT_FALSE(IsDialog(w));
  EXPECT_EQ(NewWindowSlot(500, 50), nullptr) << "an open slot is not opened again";

  // The plain window closes; a dialog of 12 items opens in the same slot.
  DisposeWindow(w);
  ResetWindowSlot(50);
  ASSERT_TRUE(NewDlogWindow(200, 50));
  ASSERT_NE(s.itemRecords, nullptr);
  // One record for each of the 12 items plus record 0, which makes 13. Index 12 is therefore the
  // last valid one and 13 answers null.
  EXPECT_EQ(GetHandleSize(s.itemRecords), Size(13 * sizeof(DlogItemRec)));
  EXPECT_EQ(TKGetLastItem(50), 12);
  for (int16_t i = 0; i <= 12; ++i) {
    const DlogItemRec* r = TKItemRec(50, i);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(int32_t(r->kind), int32_t(kTKGeneric)) << i;
    EXPECT_EQ(int(r->enabled), 0) << i;
  }
  EXPECT_EQ(TKItemRec(50, 13), nullptr);

  // A missing 'WIND' leaves its slot as it was.
  EXPECT_EQ(NewWindowSlot(501, 51), nullptr);
  EXPECT_EQ(gWindowTable[51].window, nullptr);
  // The item handle is given up only when a plain window really opens: slot 50 lost its handle
  // above, while slot 51 keeps its own after the failed open.
  EXPECT_NE(gWindowTable[51].itemRecords, nullptr);
  EXPECT_EQ(gWindowTable[51].kindTag, 0);
  // Hidden on request; behind a given window.
  WindowPtr hidden = NewWindowSlot(500, 52, false);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->visible);
  WindowPtr front = FrontWindow();
  WindowPtr behind = NewWindowSlotBehind(500, 53, front);
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(FrontWindow(), front);
  EXPECT_EQ(front->nextWindow, behind);
}

// Being the front slot and being the front window are separate. Selecting 9 moves the front slot
// but brings no window forward, selecting 12 does the reverse, selecting 40 does both and
// selecting 30 does neither.
TEST_F(SlotOps, SelectingAndShowingFollowTheFrontSlotRules) {
  for (int16_t n : {2, 9, 10, 12, 30, 40, 53, 178}) OpenPlain(n);
  struct Case {
    int16_t window;
    bool show;            // ShowWindowSlot, else SelectWindowSlot
    bool frontSlotMoves;  // the window becomes the front slot
    bool selected;        // it is the front window afterwards
  };
  const Case cases[] = {
      {9, false, true, false},   {12, false, false, true}, {10, true, false, false}, {10, false, true, true},
      {2, false, false, true},   {53, false, false, true}, {178, false, false, true}, {40, false, true, true},
      {40, true, true, false},   {12, true, false, false}, {2, true, false, false},  {30, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + (c.show ? " shown" : " selected"));
    // Each case starts from the same state: a new window 300 is the front window and the front
    // slot. Any change afterwards is then due to the one call under test.
    WindowPtr other = OpenPlain(300);
    SetFrontWindowSlot(300);
    ASSERT_EQ(FrontWindow(), other);
    if (c.show) {
      // Hidden first, so that the visible check proves the show call did something.
      HideWindow(GetWindowOfNumber(c.window));
      ShowWindowSlot(c.window, false);
      EXPECT_TRUE(GetWindowOfNumber(c.window)->visible);
    } else {
      SelectWindowSlot(c.window, 1);
    }
    EXPECT_EQ(GetFrontWindowSlot(), c.frontSlotMoves ? c.window : int16_t(300));
    if (c.selected) EXPECT_EQ(FrontWindow(), GetWindowOfNumber(c.window));
    // For shown windows the front window is not checked; false in the selected column is a claim
    // only for the select cases.
    if (!c.selected && !c.show) EXPECT_EQ(FrontWindow(), other);
    DisposeWindow(other);
    ResetWindowSlot(300);
  }
}

TEST_F(SlotOps, ThePromptWindowComesForwardOnlyWhenItsOptionAsksAndParkedWindowsComeBack) {
  OpenPlain(30);
  WindowPtr other = OpenPlain(40);
  // Static, so that the hook lambdas can reach them without a capture.
  static std::vector<int16_t> unparked;
  static bool option = false;
  unparked.clear();
  ToolkitHooks h = GetToolkitHooks();
  h.unparkIfParked = [](int16_t n) { unparked.push_back(n); };
  h.promptWindowSelectable = [] { return option; };
  SetToolkitHooks(h);
  SetFrontWindowSlot(40);
  SelectWindowSlot(30, 1);
  EXPECT_EQ(FrontWindow(), other);
  option = true;
  SelectWindowSlot(30, 1);
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(30));
  EXPECT_EQ(GetFrontWindowSlot(), 40) << "the prompt window never becomes the front slot";
  // Two entries for two selections: the window is brought back from the park area even on the
  // first call, when the option kept it from coming forward.
  EXPECT_EQ(unparked, (std::vector<int16_t>{30, 30}));
  // Showing: only a window already visible is brought back from the park area.
  unparked.clear();
  HideWindow(other);
  ShowWindowSlot(40, false);
  EXPECT_TRUE(unparked.empty());
  ShowWindowSlot(40, false);
  EXPECT_EQ(unparked, std::vector<int16_t>{40});
  // Empty slots, 0 and 374 do nothing.
  unparked.clear();
  SetFrontWindowSlot(40);
  for (int16_t n : {int16_t(0), int16_t(77), kNoWindow, int16_t(-3)}) {
    SelectWindowSlot(n, 1);
    ShowWindowSlot(n, true);
  }
  EXPECT_EQ(GetFrontWindowSlot(), 40);
  EXPECT_TRUE(unparked.empty());
}

TEST_F(SlotOps, TheFrontTileListGetsTheHighlightFrameAndThePreviousOneTheNormalFrame) {
  WindowPtr ops = OpenPlain(3, Rect{100, 10, 200, 110});
  WindowPtr tools = OpenPlain(4, Rect{100, 200, 200, 300});
  // Reads the top left pixel of the content, where the frame is drawn. GetCPixel works in the
  // current port's coordinates, so the window's port is set for the read and the former one put
  // back.
  auto corner = [](WindowPtr w) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    RGBColor c{};
    GetCPixel(w->portRect.left, w->portRect.top, &c);
    SetPort(saved);
    return c;
  };
  const RGBColor highlight = ZmkColor(12), normal = ZmkColor(22);
  SelectWindowSlot(3, 1);
  EXPECT_EQ(GetFramedFrontSlot(), 3);
  EXPECT_EQ(corner(ops).red, highlight.red);
  EXPECT_EQ(corner(ops).blue, highlight.blue);
  SelectWindowSlot(4, 1);
  EXPECT_EQ(GetFramedFrontSlot(), 4);
  EXPECT_EQ(corner(tools).blue, highlight.blue);
  EXPECT_EQ(corner(ops).red, normal.red);
  EXPECT_EQ(corner(ops).blue, normal.blue);
  // The front one closes: the front-most open window of the table takes its place.
  DisposeWindow(tools);
  // Slot 4 must be empty before SetFrontSlot looks through the table. SelectWindow below only
  // reorders the windows, so the change of front slot comes from SetFrontSlot.
  ResetWindowSlot(4);
  SelectWindow(ops);
  SetFrontSlot(false);
  EXPECT_EQ(GetFrontWindowSlot(), 3);
  EXPECT_EQ(GetFramedFrontSlot(), 3);
}

// The slots' openers put their windows in the layer of their number: a palette opened after a
// dialog still lies in front of it, a dialog opened after a palette behind it, window 0 behind
// both.
TEST_F(SlotOps, TheOpenersPutEachWindowInTheLayerOfItsNumber) {
  MakeLayers({{"app", {{FourCC("WIND"), 500, Wind("plain")}}},
              {"flavour", {DlogRes(200, 300, "dialog"), DitlRes(300, 2)}}});
  ASSERT_NE(NewWindowSlot(500, 0), nullptr);
  ASSERT_TRUE(NewDlogWindow(200, 23));
  ASSERT_TRUE(NewDlogWindow(200, 2));
  ASSERT_NE(NewWindowSlot(500, 12), nullptr);
  ASSERT_TRUE(NewDlogWindow(200, 46));
  std::vector<WindowPtr> screen;
  for (WindowPtr w = ZMKXFrontScreenWindow(); w; w = ZMKXNextScreenWindow(w)) screen.push_back(w);
  // Front to back: the floating windows 12 and 2, the documents 46 and 23, then the background
  // window 0. Inside a layer the later opened window is in front, but opening 46 last does not
  // lift it over the palettes.
  EXPECT_EQ(screen, (std::vector<WindowPtr>{GetWindowOfNumber(12), GetWindowOfNumber(2), GetWindowOfNumber(46),
                                            GetWindowOfNumber(23), GetWindowOfNumber(0)}));
  EXPECT_EQ(ZMKXGetWindowNumber(GetWindowOfNumber(2)), 2);
  EXPECT_EQ(ZMKXGetWindowLayer(GetWindowOfNumber(0)), kBackgroundWindowLayer);
  // FrontWindow passes over the floating layer: 12 heads the screen list, yet 46 is the answer.
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(46)) << "the dialog opened last is the front window";
}

TEST_F(SlotOps, WindowsGoToTheirDefaultPlaces) {
  // Top 40, left 0, bottom 600, right 800: a content 800 wide and 560 high, the numbers all the
  // expected places below are worked out from.
  OpenPlain(0, Rect{40, 0, 600, 800});  // the main window's content
  OpenPlain(10, Rect{300, 300, 400, 360});
  OpenPlain(60, Rect{300, 300, 400, 500});
  PlaceWindowDefault(10);
  // Placing moves the window and leaves its size alone: 360 - 300 = 60 wide.
  EXPECT_EQ(GetWindowOfNumber(10)->portRect.right - GetWindowOfNumber(10)->portRect.left, 60);
  auto globalTopLeft = [](int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    Point p{w->portRect.top, w->portRect.left};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  // The structure region is in global coordinates and includes title bar and borders, while
  // globalTopLeft gives the content's corner. Palettes are checked by frame, centred windows by
  // content.
  const auto frame = [](int16_t n) { return (**GetWindowOfNumber(n)->strucRgn).rgnBBox; };
  EXPECT_EQ(frame(10).right, 800) << "a palette's frame at the top right of the main content";
  EXPECT_EQ(frame(10).top, 40) << "its title bar under the menu bar";
  EXPECT_LT(frame(10).top, globalTopLeft(10).v);
  // Beside the shell's docked windows rather than over them: left of the actions palette at the
  // right edge and below the display toolbar under the menu bar; a toolbar that does not reach
  // the palette's column leaves it at the top.
  WindowPtr actions = OpenPlain(2, Rect{40, 770, 300, 800});
  struct Case {
    Rect toolbar;
    bool below;  // the palette below the toolbar's frame, else at the content's top
  };
  // Beside the actions palette, the 60 wide palette takes roughly the columns 710 to 770. A
  // toolbar reaching 770 covers them and pushes it down; one ending at 500 does not.
  const Case cases[] = {{Rect{40, 0, 64, 770}, true}, {Rect{40, 0, 64, 500}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toolbar.right);
    WindowPtr bar = OpenPlain(121, c.toolbar);
    PlaceWindowDefault(10);
    EXPECT_EQ(frame(10).right, frame(2).left);
    EXPECT_EQ(frame(10).top, c.below ? frame(121).bottom : 40);
    DisposeWindow(bar);
    gWindowTable[121].window = nullptr;
  }
  // A hidden actions palette leaves the right edge to the palette.
  HideWindow(actions);
  PlaceWindowDefault(10);
  EXPECT_EQ(frame(10).right, 800);
  PlaceWindowDefault(60);
  // The content is centred, not the frame: 300 across, and 40 + 230 = 270 down.
  EXPECT_EQ(globalTopLeft(60).h, (800 - 200) / 2) << "another window centred";
  EXPECT_EQ(globalTopLeft(60).v, 40 + (560 - 100) / 2);
  // In native mode a window the screen does not clip stays where it is.
  ZMKXSetNativeModeForTests(true);
  // 50, 100 differs from the default place 300, 270, so finding the window still there proves that
  // showing it did not place it again.
  MoveWindow(GetWindowOfNumber(60), 50, 100, false);
  ShowWindowSlot(60, true);
  EXPECT_EQ(globalTopLeft(60).h, 50);
  EXPECT_EQ(globalTopLeft(60).v, 100);
}

TEST_F(SlotOps, TabIsAHitOnTheCurrentEditItemUnlessItEndsADoubleByteCharacter) {
  MakeLayers({{"app", {DlogRes(200, 300, "fields"), DitlRes(300, 1, 2)}}});
  ASSERT_TRUE(NewDlogWindow(200, 44));
  WindowPtr d = GetWindowOfNumber(44);
  SelectWindow(d);
  auto key = [](uint8_t c) {
    EventRecord e{};
    e.what = keyDown;
    e.message = c;
    return e;
  };
  DialogPtr dialog = nullptr;
  int16_t item = 0;
  EventRecord tab = key('\t');
  EXPECT_TRUE(DialogSelectTab(&tab, &dialog, &item));
  EXPECT_EQ(dialog, d);
  // editField counts from 0 and item numbers from 1. Item 1 of this list is no edit item, so the
  // answer must be at least 2.
  EXPECT_EQ(item, int16_t(reinterpret_cast<DialogPeek>(d)->editField + 1));
  EXPECT_GE(item, 2);
  // In a double-byte script a lead byte makes the next key its second byte: no item hit.
  SetFontScript(smJapanese);
  // 0x81 is a lead byte in Shift-JIS, so the key after it completes a character even when its code
  // is that of Tab.
  EventRecord lead = key(0x81);
  DialogSelectTab(&lead, &dialog, &item);
  // Both results are cleared because the calls before may have filled them; item still 0
  // afterwards then means that no hit was reported.
  dialog = nullptr;
  item = 0;
  EXPECT_FALSE(DialogSelectTab(&tab, &dialog, &item));
  EXPECT_EQ(item, 0);
  // The flag is used up: the next Tab is a hit again.
  EXPECT_TRUE(DialogSelectTab(&tab, &dialog, &item));
  // A plain character is no hit of the Tab rule.
  SetFontScript(smRoman);
  EventRecord a = key('a');
  dialog = nullptr;
  item = 0;
  DialogSelectTab(&a, &dialog, &item);
  EXPECT_NE(item, 0) << "the dialog's own answer for a typed character stands";
}

TEST_F(SlotOps, TheWholeTextOfAnEditItemIsSelectedBySlot) {
  MakeLayers({{"app", {DlogRes(200, 300, "fields"), DitlRes(300, 1, 1)}}});
  ASSERT_TRUE(NewDlogWindow(200, 47));
  WindowPtr d = GetWindowOfNumber(47);
  Handle text = nullptr;
  int16_t type = 0;
  Rect box{};
  GetDialogItem(d, 2, &type, &text, &box);
  setdialogitemtext(text, "12.5");
  // Collapses the selection to a caret after the first character, so the range 0 to 4, all of
  // "12.5", can only come from the slot call.
  SelectDialogItemText(d, 2, 1, 1);
  SelectDialogItemTextSlot(47, 2);
  int16_t item = 0, start = -1, end = -1;
  GetDialogItemSelection(d, &item, &start, &end);
  EXPECT_EQ(item, 2);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  SelectDialogItemTextSlot(48, 2);  // an empty slot: nothing, no crash
}

TEST_F(SlotOps, PerSlotCallsWorkOnTheSlotsWindowAndKeepThePort) {
  OpenPlain(45, Rect{100, 200, 200, 300});
  GrafPtr before = nullptr;
  GetPort(&before);
  // Point lists v before h. The content starts at top 100, left 200, so 150 down and 250 across
  // become 50 and 50.
  Point p{150, 250};
  GlobalToLocalSlot(45, &p);
  EXPECT_EQ(p.h, 50);
  EXPECT_EQ(p.v, 50);
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, before);
  SetPortSlot(45);
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, GetWindowOfNumber(45));
  SetPortSlot(46);  // an empty slot leaves the port
  GetPort(&port);
  EXPECT_EQ(port, GetWindowOfNumber(45));
  SetPort(before);
  Point q{150, 250};
  GlobalToLocalSlot(46, &q);
  EXPECT_EQ(q.h, 250) << "an empty slot leaves the point";
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindowInDesk(Point{150, 250}, &hit), inContent);
  EXPECT_EQ(hit, GetWindowOfNumber(45));
}

}  // namespace

namespace {

TEST_F(SlotOps, TheLowerLayersSelectASlotThroughTheToolkitsRules) {
  // Connects SelectSlot, the call of the lower layers, to the toolkit's selection rules; the
  // checks below expect the same results as SelectWindowSlot gives.
  InstallWindowSlotAccess();
  OpenPlain(9);
  OpenPlain(57);
  WindowPtr other = OpenPlain(300);
  SetFrontWindowSlot(300);
  SelectSlot(57, 1);
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(57));
  EXPECT_EQ(GetFrontWindowSlot(), 57);
  // Brings window 300 forward without touching the front slot, which is still 57. The last two
  // checks then show slot 9 taking over as front slot while 300 stays the front window.
  SelectWindow(other);
  SelectSlot(9, 1);
  EXPECT_EQ(FrontWindow(), other) << "the geometry window is not selected";
  EXPECT_EQ(GetFrontWindowSlot(), 9);
}

}  // namespace

namespace {

// The layers the window table gives its numbers: the background, the palettes and the tile
// lists floating over the geometry window and the dialogs, and the rest.
TEST(SlotLayers, TheBackgroundThePalettesAndTheOtherWindowsHaveTheirLayers) {
  const struct {
    int16_t window;
    int16_t layer;
  } cases[] = {
      {0, kBackgroundWindowLayer},  {2, kFloatingWindowLayer},  {3, kFloatingWindowLayer},
      {4, kFloatingWindowLayer},    {5, kFloatingWindowLayer},  {8, kFloatingWindowLayer},
      {10, kFloatingWindowLayer},   {11, kFloatingWindowLayer}, {12, kFloatingWindowLayer},
      {13, kFloatingWindowLayer},   {15, kFloatingWindowLayer}, {121, kFloatingWindowLayer},
      {178, kFloatingWindowLayer},  {1, kDocumentWindowLayer},  {7, kDocumentWindowLayer},
      {9, kDocumentWindowLayer},    {20, kDocumentWindowLayer}, {23, kDocumentWindowLayer},
      {337, kDocumentWindowLayer},  {374, kDocumentWindowLayer},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowLayerOfNumber(c.window), c.layer) << "window " << c.window;
}

}  // namespace

/*
 * Checks what closing a numbered window sets off: which other windows go with it, which palette
 * buttons are released, which tool state is reset and which subsystems are told. A test puts
 * windows into gWindowTable with MakeWindow, marks buttons as on in gOn, calls the close, and then
 * compares the table with the logs that the recording hooks filled. Those logs are globals, so
 * WindowCloseTest resets them and installs its hooks before each test, and WindowCloseStepsTest
 * adds further hooks on top of that set. The LoadTimeObjects tests use no fixture; they look at
 * event hooks that an environment object copied before the first test ran.
 */
#include "app/tests/app_test_support.h"
#include "app/window_table.h"
#include "app/load_time_hooks.h"
#include "geometry/param_geo_context.h"
#include "platform/resource_records.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "ui/processdlg/entry_palettes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Item states of the dialog toolkit, and what the close did through its hooks.
std::set<std::pair<int, int>> gOn;
// Window, item and text flag of each toggleItem call, in call order, so a test can check the
// sequence as well as the calls.
std::vector<std::tuple<int, int, bool>> gToggled;
std::vector<int> gTornDown;
std::vector<int> gActionsToggled;
std::vector<int> gHostTold;
int gProtocolCloses = 0;
int gUtilCloses = 0;
int gReopen159 = 0;
bool gObjectMayClose = true;
std::vector<void*> gDeleted;
int32_t gMillKind = -1;

// Fills the table slot directly, without the program's own opening code, so gCurrentFrontWindow
// keeps its old value until something recomputes it. The slot must be empty beforehand, as a
// pointer already in it is overwritten; this is why the loops below close their windows before the
// next round. The values 3, 100 and 'DLOG' differ from those of a cleared slot (-1, -1 and 0),
// which makes the clearing visible.
WindowPtr MakeWindow(int16_t number, bool visible = true) {
  const Rect r{40, 40, 120, 160};
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), visible,
                           documentProc, kFirstWindowOfClass(), false, 0);
  gWindowTable[number].window = w;
  gWindowTable[number].resFile = 3;
  gWindowTable[number].resourceId = 100;
  gWindowTable[number].kindTag = 0x444C4F47;  // 'DLOG'
  return w;
}

bool ItemOn(int16_t w, int16_t item) { return gOn.count({w, item}) != 0; }
void ToggleItem(int16_t w, int16_t item, bool text) {
  gToggled.emplace_back(w, item, text);
  // erase returns how many entries it removed: 0 means the item was off, and it is switched on
  // instead. A toggle of an item that is off therefore leaves it on, which is how an unwanted call
  // shows up in gOn.
  if (!gOn.erase({w, item})) gOn.insert({w, item});
}
// The actions palette releases its button, then hides the palette the button shows.
void ToggleActions(int16_t item) {
  gActionsToggled.push_back(item);
  // The item must be off before the nested close below. That close looks at the same button, and
  // with item 4 still on it would be sent back here again.
  gOn.erase({2, item});
  if (item == 4) CloseWindowByNumber(13);
}
void TearDownSeen(int16_t w) {
  gTornDown.push_back(w);
}
// The toolkit's close; window 159 reopens itself while gReopen159 allows.
void CloseDialogReopening(int16_t w) {
  // The slot is emptied before the possible reopening, because MakeWindow writes its new window
  // into this same slot and clearing it afterwards would lose that window.
  WindowSlotRec& slot = gWindowTable[w];
  DisposeWindow(slot.window);
  slot.window = nullptr;
  slot.resFile = slot.resourceId = -1;
  slot.kindTag = 0;
  if (w == 159 && gReopen159 > 0) {
    --gReopen159;
    MakeWindow(159);
  }
}

// The run's global state (toolbox ports included) is reset around each test.
class WindowCloseTest : public apptest::AppTest {
 protected:
  // The base set-up runs first, then the table and the logs are emptied, and the hooks go in last,
  // so that every test starts with empty logs and the same answers from the hooks.
  void SetUp() override {
    apptest::AppTest::SetUp();
    ClearWindowTable();
    gOn.clear();
    gToggled.clear();
    gTornDown.clear();
    gActionsToggled.clear();
    gHostTold.clear();
    gDeleted.clear();
    gProtocolCloses = gUtilCloses = gReopen159 = 0;
    gObjectMayClose = true;
    gMillKind = -1;
    // 12 is the tool kind that closes fall back to, as ToolKindAndFlagsAreReset shows. Tests that
    // need another kind or state set it themselves before the close.
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
    WindowTableHooks hooks;
    hooks.itemOn = ItemOn;
    hooks.toggleItem = ToggleItem;
    hooks.toggleActionsItem = ToggleActions;
    hooks.tearDown = TearDownSeen;
    hooks.hostWindowGone = [](int16_t w) { gHostTold.push_back(w); };
    hooks.closeProtocolFile = [] { ++gProtocolCloses; };
    hooks.closeUtilDialog = [] { ++gUtilCloses; };
    // The answer is read from the global at each call, so a test can refuse a close first and
    // allow it later without installing hooks again.
    hooks.mayClose = [](void*, int16_t) { return gObjectMayClose; };
    hooks.deleteObject = [](void* object, int16_t) { gDeleted.push_back(object); };
    hooks.currentMillKind = [] { return gMillKind; };
    hooks.closeDialog = CloseDialogReopening;
    SetWindowTableHooks(hooks);
  }
  // Windows are disposed of directly and not through CloseWindowByNumber. That keeps the hooks out
  // of the clean-up, and it also frees windows such as 9 and 234, which a close merely hides. The
  // loop needs the pointers in the table, so it comes before ClearWindowTable. The part-dependent
  // marks are taken back for every number, since a test may have set one.
  void TearDown() override {
    for (int16_t n = 0; n < kWindowCount; ++n) {
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
      SetWindowPartDependent(n, false);
    }
    ClearWindowTable();
    SetWindowTableHooks({});
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
    apptest::AppTest::TearDown();
  }
  // Asks whether the slot holds a window, not whether the window can be seen: a hidden window
  // still counts as open.
  static bool Open(int16_t n) { return GetWindowOfNumber(n) != nullptr; }
};

TEST_F(WindowCloseTest, ClosingAWindowClosesItsDependentsAndClearsTheSlot) {
  struct Case {
    int16_t closed;
    std::vector<int16_t> alsoOpen;   // all of these close with it
    std::vector<int16_t> untouched;  // these stay open
  };
  const Case cases[] = {
      {131, {132, 134, 369, 89, 173, 231}, {130, 137}},
      {31, {37, 32, 82, 220, 221}, {38}},
      {116, {111, 99, 117, 18, 224}, {115}},
      {57, {59, 160}, {58}},
      {7, {85, 86, 87}, {88}},
      {106, {108, 118, 107, 126}, {105}},
      {17, {212}, {211}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    MakeWindow(c.closed);
    for (int16_t w : c.alsoOpen) MakeWindow(w);
    for (int16_t w : c.untouched) MakeWindow(w);
    CloseWindowByNumber(c.closed);
    EXPECT_FALSE(Open(c.closed));
    // CloseDialogReopening resets these three values, so they show that the close got as far as
    // the closeDialog hook and did not stop at hiding the window.
    EXPECT_EQ(gWindowTable[c.closed].resFile, -1);
    EXPECT_EQ(gWindowTable[c.closed].resourceId, -1);
    EXPECT_EQ(gWindowTable[c.closed].kindTag, 0);
    for (int16_t w : c.alsoOpen) EXPECT_FALSE(Open(w)) << w;
    for (int16_t w : c.untouched) {
      EXPECT_TRUE(Open(w)) << w;
      // The windows that had to survive are closed here, so that the next case starts without
      // them.
      CloseWindowByNumber(w);
    }
  }
}

TEST_F(WindowCloseTest, TabsOfTheMillProcessDialogCloseBeforeTheOtherWindows) {
  for (int16_t w : {131, 133, 371, 90, 203}) MakeWindow(w);
  CloseWindowByNumber(131);
  // Every open window's own steps ran once, tabs first; closed ones were skipped.
  EXPECT_EQ(gTornDown, (std::vector<int>{131, 133, 371, 90, 203}));
}

// The entry palettes and the two windows beside them close together, and nothing else does;
// the process dialog's close takes them with it.
TEST_F(WindowCloseTest, TheEntryPalettesCloseTogetherAndWithTheProcessDialog) {
  const std::vector<int16_t> palettes = {61, 62, 63, 373, 203};
  // 60, 64, 372 and 374 are the numbers right beside the palettes' own, so a close that ran over a
  // range one too wide would be caught.
  const std::vector<int16_t> others = {60, 64, 89, 132, 173, 225, 372, 374};
  for (int16_t w : palettes) MakeWindow(w);
  for (int16_t w : others) MakeWindow(w);
  MakeWindow(131);
  CloseEntryPalettes();
  for (int16_t w : palettes) EXPECT_FALSE(Open(w)) << w;
  for (int16_t w : others) EXPECT_TRUE(Open(w)) << w;
  EXPECT_TRUE(Open(131));
  CloseEntryPalettes();  // again, with all five closed: nothing happens
  for (int16_t w : others) EXPECT_TRUE(Open(w)) << w;
  for (int16_t w : palettes) MakeWindow(w);
  // The first CloseEntryPalettes has already logged its five windows. Without this the order
  // expected below would have those entries in front.
  gTornDown.clear();
  CloseWindowByNumber(131);
  for (int16_t w : palettes) EXPECT_FALSE(Open(w)) << w;
  // The dialog's own steps come first and the palettes keep the order 61, 62, 63, 373, 203 between
  // 89 and 173. Windows 60, 64, 372 and 374 are missing because they do not close with the dialog.
  EXPECT_EQ(gTornDown, (std::vector<int>{131, 132, 89, 61, 62, 63, 373, 203, 173, 225}));
}

TEST_F(WindowCloseTest, ClosingReleasesTheButtonThatShowedTheWindow) {
  struct Case {
    int16_t closed;
    int32_t toolState;
    int16_t window, item;
    bool text;
  };
  // One window can have several buttons, and the tool state decides between some of them. Window
  // 58 releases item 19 of window 10 in state 40, but item 25 of window 11 in state 15. For that
  // second row windows 11 and 58 are made, {11, 25} is put on, and closing 58 must log exactly
  // (11, 25, false).
  const Case cases[] = {
      {52, 40, 2, 8, false},   {211, 40, 2, 16, false}, {122, 40, 2, 10, false},
      {107, 40, 106, 9, false}, {125, 40, 106, 5, false}, {18, 40, 116, 3, false},
      {117, 40, 116, 2, false}, {59, 15, 11, 26, true},   {114, 40, 10, 10, false},
      {7, 40, 10, 9, false},
      // The workgroup switches of the CAD palette and of the prompt show their windows.
      {58, 40, 10, 19, false}, {58, 15, 11, 25, false}, {52, 40, 10, 20, false}, {52, 16, 11, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.closed << " state " << c.toolState);
    gPaletteToolState = c.toolState;
    gToggled.clear();
    MakeWindow(c.window);
    MakeWindow(c.closed);
    gOn = {{c.window, c.item}};
    CloseWindowByNumber(c.closed);
    // Stops the test when the count is wrong, since the next line reads element 0.
    ASSERT_EQ(gToggled.size(), 1u);
    EXPECT_EQ(gToggled[0], std::make_tuple(int(c.window), int(c.item), c.text));
    EXPECT_TRUE(gOn.empty());
    CloseWindowByNumber(c.window);
  }
}

// Toggling flips an item, so a release without looking first would switch an idle button on. Both
// conditions are tried separately: the button's window open with the item off, then the item on
// with its window closed.
TEST_F(WindowCloseTest, AButtonThatIsOffOrInAClosedWindowIsLeftAlone) {
  MakeWindow(52);
  MakeWindow(2);
  CloseWindowByNumber(52);  // item 8 of window 2 is off
  MakeWindow(211);
  CloseWindowByNumber(2);
  gOn = {{2, 16}};
  CloseWindowByNumber(211);  // item on, but the actions palette is closed
  EXPECT_TRUE(gToggled.empty());
}

// The CAD palette's item 19 belongs to the workgroup settings (58): the coordinate-system
// palette (59) going in the resting state leaves it on, as it leaves the list switch (20).
TEST_F(WindowCloseTest, TheCSPaletteLeavesTheWorkgroupSwitchesAlone) {
  MakeWindow(10);
  MakeWindow(11);
  MakeWindow(59);
  // These are the four workgroup switches from the last rows of the table in
  // ClosingReleasesTheButtonThatShowedTheWindow. All are on and both palettes are open, so a
  // release of any one of them would be logged.
  gOn = {{10, 19}, {10, 20}, {11, 24}, {11, 25}};
  CloseWindowByNumber(59);
  EXPECT_TRUE(gToggled.empty());
  EXPECT_EQ(gOn.size(), 4u);
}

TEST_F(WindowCloseTest, ConstructionDialogsReleaseTheirSubToolOnlyInToolKindFour) {
  struct Case {
    int16_t closed;
    int32_t kind;
    int16_t item;  // 0: nothing released
  };
  const Case cases[] = {{97, 4, 12}, {98, 4, 13}, {103, 4, 11}, {96, 4, 10}, {97, 3, 0}};
  MakeWindow(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    gPaletteToolKind = c.kind;
    gToggled.clear();
    // All four buttons are on in every round, so the logged item shows which one the close picked.
    // With kind 4, closing 97 must pick 12; with kind 3 the same close must leave all four alone.
    gOn = {{10, 10}, {10, 11}, {10, 12}, {10, 13}};
    MakeWindow(c.closed);
    CloseWindowByNumber(c.closed);
    if (c.item == 0) {
      EXPECT_TRUE(gToggled.empty());
    } else {
      ASSERT_EQ(gToggled.size(), 1u);
      EXPECT_EQ(std::get<1>(gToggled[0]), c.item);
    }
  }
}

TEST_F(WindowCloseTest, ClosingWindow96SwitchesEveryParameterContextOff) {
  // Nothing hands this context to the close, so it can be reached only if a context makes itself
  // known when it is built or switched on. TheEngravingContext alone would not show that others
  // are reached too.
  ParamGeoContext other(3, "other");
  other.SetActive(true);
  TheEngravingContext().SetActive(true);
  MakeWindow(96);
  CloseWindowByNumber(96);
  EXPECT_FALSE(other.active());
  EXPECT_FALSE(TheEngravingContext().active());
}

TEST_F(WindowCloseTest, ToolKindAndFlagsAreReset) {
  gPaletteToolKind = 3;
  MakeWindow(45);
  CloseWindowByNumber(45);
  EXPECT_EQ(gPaletteToolKind, 12);
  // The close of 45 has just put the kind back to 12, so a different value is needed before 99 can
  // show a reset of its own.
  gPaletteToolKind = 9;
  MakeWindow(99);
  CloseWindowByNumber(99);
  EXPECT_EQ(gPaletteToolKind, 12);

  gSpreadsheetActive = 1;
  MakeWindow(7);
  CloseWindowByNumber(7);
  EXPECT_EQ(gSpreadsheetActive, 0);
  gLatheThreadDlgFlag = 1;
  MakeWindow(70);
  CloseWindowByNumber(70);
  EXPECT_EQ(gLatheThreadDlgFlag, 0);
}

TEST_F(WindowCloseTest, TheCamPaletteGoesThroughTheActionsPaletteWhileItsButtonIsOn) {
  MakeWindow(2);
  MakeWindow(13);
  gOn = {{2, 4}};
  // The outer close finds item 4 on and calls ToggleActions(4). That switches the item off and
  // closes 13 again, and this inner close takes the usual way through tearDown and closeDialog.
  // The outer one must then add nothing, hence the single entry in each log.
  CloseWindowByNumber(13);
  EXPECT_EQ(gActionsToggled, std::vector<int>{4});
  EXPECT_FALSE(Open(13));
  EXPECT_EQ(gTornDown, std::vector<int>{13});  // its own steps ran once, from the inner close
}

TEST_F(WindowCloseTest, TheGeometryWindowIsOnlyHidden) {
  WindowPtr w = MakeWindow(9);
  CloseWindowByNumber(9);
  EXPECT_EQ(GetWindowOfNumber(9), w);
  EXPECT_FALSE(w->visible);
  // A close of the window while it is already hidden must leave it in its slot as well.
  CloseWindowByNumber(9);
  EXPECT_EQ(GetWindowOfNumber(9), w);
  EXPECT_TRUE(IsValidWindowPtr(w));
}

TEST_F(WindowCloseTest, ModuleWindowsAreHiddenAndKeepTheirSlot) {
  MakeWindow(50);
  // Sets gCurrentFrontWindow to a known value, as MakeWindow does not touch it.
  RecomputeFrontWindow();
  ASSERT_EQ(gCurrentFrontWindow, 50);
  // 234 and 333 are the two ends of the module window range and 300 lies inside it;
  // HostedWindowHookClosesOnlyModuleWindows tries the numbers just outside.
  for (int16_t n : {234, 300, 333}) {
    WindowPtr w = MakeWindow(n);
    CloseWindowByNumber(n);
    EXPECT_EQ(GetWindowOfNumber(n), w);
    EXPECT_FALSE(w->visible);
  }
  EXPECT_EQ(gHostTold, (std::vector<int>{234, 300, 333}));
  EXPECT_EQ(gCurrentFrontWindow, 50);  // not recomputed: 333 was the front window
}

TEST_F(WindowCloseTest, ADialogObjectCanRefuseTheClose) {
  // The tear-down before the close (the custom tab order's disposal) must not run for a close
  // the object refuses: the window stays open and its Tab key would lose its order.
  static std::vector<int16_t> beforeTearDown;
  // A static keeps its contents when the test is run again in the same process, so it is emptied
  // by hand; the fixture does not know of it.
  beforeTearDown.clear();
  // Starts from the hooks the fixture installed and adds one. Setting a fresh WindowTableHooks
  // here would drop mayClose and deleteObject, which this test depends on.
  WindowTableHooks hooks = GetWindowTableHooks();
  hooks.beforeTearDown = [](int16_t w) { beforeTearDown.push_back(w); };
  SetWindowTableHooks(hooks);
  // Serves only as an address to compare. The deleteObject hook records the pointer and frees
  // nothing, so a local variable will do.
  int object = 0;
  WindowPtr w = MakeWindow(60);
  gWindowTable[60].ownerObject = &object;
  gObjectMayClose = false;
  CloseWindowByNumber(60);
  EXPECT_EQ(GetWindowOfNumber(60), w);
  EXPECT_EQ(gWindowTable[60].ownerObject, &object);
  EXPECT_TRUE(gDeleted.empty());
  EXPECT_TRUE(beforeTearDown.empty());

  gObjectMayClose = true;
  CloseWindowByNumber(60);
  EXPECT_FALSE(Open(60));
  EXPECT_EQ(gWindowTable[60].ownerObject, nullptr);
  EXPECT_EQ(gDeleted, std::vector<void*>{&object});
  EXPECT_EQ(beforeTearDown, std::vector<int16_t>{60});
  EXPECT_TRUE(gTornDown.empty());  // deleting the object is the whole tear-down
}

TEST_F(WindowCloseTest, TheProtocolFileClosesWithTheLastCommunicationWindow) {
  MakeWindow(43);
  MakeWindow(44);
  CloseWindowByNumber(43);
  EXPECT_EQ(gProtocolCloses, 0);
  CloseWindowByNumber(44);
  EXPECT_EQ(gProtocolCloses, 1);
}

TEST_F(WindowCloseTest, AWindowThatReopensWhileClosingIsClosedOnceMore) {
  MakeWindow(122);
  MakeWindow(159);
  gReopen159 = 1;
  CloseWindowByNumber(122);
  EXPECT_FALSE(Open(159));
  // Reopening every time: two closes and no more, so the window stays.
  MakeWindow(122);
  MakeWindow(159);
  // More than the two closes that are tried, so the window comes back both times and the counter
  // ends at 5 - 2 = 3. With the value 1 above, the second close found the counter at 0 and the
  // window stayed closed.
  gReopen159 = 5;
  CloseWindowByNumber(122);
  EXPECT_TRUE(Open(159));
  EXPECT_EQ(gReopen159, 3);
}

TEST_F(WindowCloseTest, TheCalculatorReleasesTheButtonOfTheCurrentMillProcess) {
  for (int16_t w : {23, 131, 132, 173, 46}) MakeWindow(w);
  gMillKind = 2;  // pocket
  // Two items of window 132 are on, and mill kind 2 must select item 14. Item 17 stays on, which
  // shows that the kind decides and not merely which buttons are lit.
  gOn = {{132, 14}, {132, 17}};
  CloseWindowByNumber(23);
  EXPECT_EQ(gToggled, (std::vector<std::tuple<int, int, bool>>{{132, 14, false}}));
  EXPECT_FALSE(Open(173));
  EXPECT_FALSE(Open(46));
  EXPECT_TRUE(Open(131));
}

TEST_F(WindowCloseTest, EmptySlotsAndBadNumbersDoNothingButWindow208AsksTheModule) {
  CloseWindowByNumber(-1);
  CloseWindowByNumber(374);
  CloseWindowByNumber(1000);
  CloseWindowByNumber(52);
  EXPECT_TRUE(gTornDown.empty());
  // No window was made for 208, so this call is made for the number alone, where the empty slot of
  // 52 above led to nothing.
  CloseWindowByNumber(208);
  EXPECT_EQ(gUtilCloses, 1);
}

TEST_F(WindowCloseTest, TheFrontWindowSkipsPalettesAndHiddenWindows) {
  MakeWindow(40);
  MakeWindow(41, false);
  MakeWindow(10);  // the CAD palette in front
  EXPECT_EQ(RecomputeFrontWindow(), 40);
  MakeWindow(42);
  CloseWindowByNumber(42);
  EXPECT_EQ(gCurrentFrontWindow, 40);
  CloseWindowByNumber(40);
  // Windows 41 and 10 are still in the table, but one is hidden and the other is a palette, so
  // neither counts as the front window.
  EXPECT_EQ(gCurrentFrontWindow, kNoWindow);
}

TEST_F(WindowCloseTest, CloseWorkWindowsClosesPartWindowsAndReleasesActionsButtons) {
  for (int16_t w : {2, 31, 37, 131, 132, 53, 55, 102, 150, 40}) MakeWindow(w);
  // The mark is kept apart from gWindowTable's window entry, and it is what makes 150 close with
  // the part windows here; 40 has no mark and stays open.
  SetWindowPartDependent(150, true);
  gOn = {{2, 1}, {2, 3}, {2, 14}, {2, 15}};
  CloseWorkWindows(false);
  for (int16_t w : {31, 37, 131, 132, 53, 55, 150}) EXPECT_FALSE(Open(w)) << w;
  EXPECT_TRUE(Open(102));  // a preference window
  EXPECT_TRUE(Open(40));
  // Items 1 and 15 were on as well and are not released by this call. Item 1 waits for a call that
  // also closes the preference windows.
  EXPECT_EQ(gActionsToggled, (std::vector<int>{3, 14}));
  CloseWorkWindows(true);
  EXPECT_FALSE(Open(102));
}

}  // namespace

namespace {
// The event hooks as they stand when the tests begin: after every load-time object is built and
// before any test has run a start-up or reset the toolbox.
struct HooksAtEntry : ::testing::Environment {
  // GoogleTest runs the set-up of global environments before the first test, which is the last
  // moment at which the hooks still have their load-time values. The kind is used as the array
  // index, so the arrays need 9 elements to hold kind 8.
  void SetUp() override {
    for (int16_t kind : {5, 6, 8}) {
      hook[kind] = ZMKXGetEventHook(kind);
      data[kind] = ZMKXGetEventHookUserData(kind);
    }
  }
  static inline decltype(ZMKXGetEventHook(0)) hook[9] = {};
  static inline decltype(ZMKXGetEventHookUserData(0)) data[9] = {};
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const gHooksAtEntry =
    ::testing::AddGlobalTestEnvironment(new HooksAtEntry);
}  // namespace

TEST(LoadTimeObjects, DialogToolkitHooksAndPlacementsAreSetBeforeEntry) {
  EXPECT_EQ(HooksAtEntry::hook[5], TKEventHook);
  EXPECT_EQ(HooksAtEntry::hook[6], TKEventHook);
  EXPECT_EQ(HooksAtEntry::data[5], &gDlogTKInit);
  EXPECT_EQ(HooksAtEntry::data[6], &gDlogTKInit);
  // Every value is first set to the opposite of what the reset must give; otherwise the checks
  // could pass on a table that was never touched.
  gWindowPlacements[17].flag1 = false;
  gWindowPlacements[17].placed = true;
  gWindowsLaidOut = true;
  ResetWindowPlacements();
  for (const WindowPlacementRec& p : gWindowPlacements) {
    EXPECT_TRUE(p.flag1);
    EXPECT_FALSE(p.flag2);
    EXPECT_FALSE(p.placed);
    EXPECT_TRUE(EmptyRect(&p.rect));
    EXPECT_EQ(p.size, 0);
  }
  EXPECT_FALSE(gWindowsLaidOut);
}

namespace {
int16_t FindItem7(Point, WindowPtr* w, int16_t* nativeId) {
  *nativeId = 42;
  (void)w;
  return -3;  // sign-extended into the record
}
// The vertical coordinate comes first in a Point, so item 2 gives v = 20 and h = 5, and the caller
// can tell from v which item was asked for.
Point AnchorAt(int16_t, int16_t item) { return Point{int16_t(item * 10), 5}; }
// Writes a Pascal string: the length byte 1, then one letter derived from the item, so item 2
// gives 'c'.
void TextOf(WindowPtr, int16_t item, uint8_t* text, int32_t* placement, Point*) {
  text[0] = 1;
  text[1] = uint8_t('a' + item);
  *placement = 7;
}
}  // namespace

TEST(LoadTimeObjects, BalloonRequestsFillWhatTheirFlagsAsk) {
  EXPECT_EQ(HooksAtEntry::hook[8], BalloonHelpRequestHook);
  BalloonHelpHooks hooks;
  hooks.findHelpItemAt = FindItem7;
  hooks.getHelpItemAnchor = AnchorAt;
  hooks.getHelpItemText = TextOf;
  SetBalloonHelpHooks(hooks);
  EventRecord e{};
  e.message = 0;
  EXPECT_EQ(BalloonHelpRequestHook(8, &e), 0);  // no request

  BalloonHelpRequest r{};
  r.item = 2;
  // A marker that none of the hooks returns. It must survive the call with flags 0 and be replaced
  // by 7 once the text is asked for.
  r.placement = 99;
  e.message = reinterpret_cast<intptr_t>(&r);
  r.flags = 0;
  BalloonHelpRequestHook(8, &e);
  EXPECT_EQ(int32_t{r.item}, 2);
  EXPECT_EQ(int32_t{r.placement}, 99);
  EXPECT_EQ(int16_t{r.anchor.v}, 0);

  r.flags = 2;  // text only: for the item already in the record
  BalloonHelpRequestHook(8, &e);
  EXPECT_EQ(int32_t{r.item}, 2);
  EXPECT_EQ(int16_t{r.anchor.v}, 20);
  EXPECT_EQ(int{r.helpText[1]}, int{'c'});
  EXPECT_EQ(int32_t{r.placement}, 7);

  // This step has to follow the text step, because finding the item overwrites r.item: the 2 that
  // gave v = 20 and 'c' becomes -3.
  r.flags = 1;
  BalloonHelpRequestHook(8, &e);
  EXPECT_EQ(int32_t{r.item}, -3);
  EXPECT_EQ(int16_t{r.nativeId}, 42);
  EXPECT_EQ(BalloonHelpRequestHook(3, &e), 0);
  // There is no fixture here to undo the hooks, so they are removed by hand before other tests
  // run.
  SetBalloonHelpHooks({});
}

TEST_F(WindowCloseTest, HostedWindowHookClosesOnlyModuleWindows) {
  for (int16_t n : {233, 234, 333, 334}) MakeWindow(n);
  for (int16_t n : {233, 234, 333, 334}) {
    EventRecord e{};
    e.message = reinterpret_cast<intptr_t>(GetWindowOfNumber(n));
    // The hook answers 0 whether or not it closed the window, so the result says nothing about it
    // and the slots have to be looked at.
    EXPECT_EQ(HostedWindowCloseHook(3, &e), 0);
  }
  EXPECT_TRUE(Open(233));
  // This hook empties the slot, whereas CloseWindowByNumber on the same number hides the window
  // and keeps it.
  EXPECT_FALSE(Open(234));
  EXPECT_FALSE(Open(333));
  EXPECT_TRUE(Open(334));
  EventRecord e{};
  e.message = 0;
  EXPECT_EQ(HostedWindowCloseHook(3, &e), 0);
}

namespace {

// What the palettes, dialogs and later subsystems are told after a close.
struct Told {
  std::vector<int> redraws;      // CAD palette tool kinds
  int paletteRefreshes = 0;
  std::vector<std::pair<int, int>> clicks;
  std::vector<std::pair<int, int>> invalidated;
  std::vector<int> highlighted;
  int materialRefreshes = 0;
  int deleteButtons = 0;
  std::vector<int> latheActions;
  std::vector<int> hostMessages;
  std::vector<std::pair<int, int>> opened;
};
// Reset by assigning a fresh Told, so a field added to the struct is cleared along with the rest.
Told gTold;
bool gOptionText = false;
bool gMaterialInstalled = false;
bool gLatheContour = false;

class WindowCloseStepsTest : public WindowCloseTest {
 protected:
  void SetUp() override {
    WindowCloseTest::SetUp();
    gTold = Told{};
    gOptionText = gMaterialInstalled = gLatheContour = false;
    gLatheKind = -1;
    // The base set-up has just installed its hooks; they are read back and extended, so the
    // recorders of WindowCloseTest keep working in these tests. Calling the base later would
    // replace the additions.
    WindowTableHooks hooks = GetWindowTableHooks();
    hooks.redrawCadPalette = [](int32_t kind) { gTold.redraws.push_back(kind); };
    hooks.refreshCadPalette = [] { ++gTold.paletteRefreshes; };
    hooks.clickItem = [](int16_t w, int16_t item) { gTold.clicks.emplace_back(w, item); };
    hooks.processOptionItemsAreText = [] { return gOptionText; };
    hooks.invalidateItem = [](int16_t w, int16_t i) { gTold.invalidated.emplace_back(w, i); };
    hooks.highlightWindow = [](int16_t w) { gTold.highlighted.push_back(w); };
    hooks.customMaterialInstalled = [] { return gMaterialInstalled; };
    hooks.refreshMaterialDisplay = [] { ++gTold.materialRefreshes; };
    hooks.updateDeleteButton = [] { ++gTold.deleteButtons; };
    hooks.currentIsLatheContour = [] { return gLatheContour; };
    hooks.latheContourModule = [](int32_t a) { gTold.latheActions.push_back(a); };
    hooks.toolHostMessage = [](int32_t m) { gTold.hostMessages.push_back(m); };
    hooks.currentLatheKind = [] { return gLatheKind; };
    // Records the request and then really fills the slot, so that a following ShowCommunication
    // finds window 43 open and closes it.
    hooks.openDialogWindow = [](int16_t dlog, int16_t w) {
      gTold.opened.emplace_back(dlog, w);
      MakeWindow(w);
      return true;
    };
    SetWindowTableHooks(hooks);
  }
  static int32_t gLatheKind;
};
int32_t WindowCloseStepsTest::gLatheKind = -1;

using Toggles = std::vector<std::tuple<int, int, bool>>;

TEST_F(WindowCloseStepsTest, TheProcessOptionButtonsFlipTogether) {
  struct Case {
    const char* what;
    std::set<std::pair<int, int>> on;
    bool text;
    bool tab134Open;
    Toggles toggled;
  };
  // One button being on is enough to flip both. In the first row only {132, 177} is on, yet {134,
  // 109} is toggled too and so ends up on. With both off nothing is toggled, and with 134 closed
  // only the button in 132 is.
  const Case cases[] = {
      {"first on", {{132, 177}}, false, true, {{132, 177, false}, {134, 109, false}}},
      {"second on, text items", {{134, 109}}, true, true, {{132, 177, true}, {134, 109, true}}},
      {"both off", {}, false, true, {}},
      {"second tab closed", {{132, 177}}, false, false, {{132, 177, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWindow(89);
    MakeWindow(132);
    if (c.tab134Open) MakeWindow(134);
    gOn = c.on;
    gOptionText = c.text;
    gToggled.clear();
    CloseWindowByNumber(89);
    EXPECT_EQ(gToggled, c.toggled);
    CloseWindowByNumber(132);
    CloseWindowByNumber(134);
  }
}

TEST_F(WindowCloseStepsTest, OptionDialogsReleaseTheirButtonAsAClick) {
  for (int16_t n : {90, 94}) {
    SCOPED_TRACE(n);
    gTold.clicks.clear();
    MakeWindow(n);
    MakeWindow(132);
    gOn = {{132, 115}};
    CloseWindowByNumber(n);
    EXPECT_EQ(gTold.clicks, (std::vector<std::pair<int, int>>{{132, 115}}));
    // The clickItem hook records the click without changing gOn, so the button has to be switched
    // off by hand for the second half.
    gOn.clear();
    MakeWindow(n);
    CloseWindowByNumber(n);
    EXPECT_EQ(gTold.clicks.size(), 1u) << "a button that is off is not clicked";
    CloseWindowByNumber(132);
  }
}

TEST_F(WindowCloseStepsTest, TheCadPaletteIsRedrawnOnlyWhenItsButtonWasReleased) {
  struct Case {
    int16_t closed;
    int32_t toolKind;
    std::set<std::pair<int, int>> on;
    std::vector<int> redraws;
    int refreshes;
  };
  // The redrawn kind need not be the current one: closing 114 redraws kind 4 while the tool kind
  // is 12. Closing 7 redraws kind 12 and is the one case that also refreshes the palette. The rows
  // with no button on show that neither happens without a release.
  const Case cases[] = {
      {97, 4, {{10, 12}}, {4}, 0},
      {103, 4, {{10, 11}}, {4}, 0},
      {97, 3, {{10, 12}}, {}, 0},  // another tool kind: the button stays on
      {114, 12, {{10, 10}}, {4}, 0},
      {114, 12, {}, {}, 0},
      {7, 12, {{10, 9}}, {12}, 1},
      {7, 12, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    MakeWindow(10);
    MakeWindow(c.closed);
    gPaletteToolKind = c.toolKind;
    gOn = c.on;
    gTold = Told{};
    CloseWindowByNumber(c.closed);
    EXPECT_EQ(gTold.redraws, c.redraws);
    EXPECT_EQ(gTold.paletteRefreshes, c.refreshes);
    // Only the row with tool kind 3 keeps its button. In the others the set ends empty, either
    // through the release or because nothing was on.
    EXPECT_EQ(gOn.empty(), c.toolKind != 3);
    CloseWindowByNumber(10);
  }
}

TEST_F(WindowCloseStepsTest, TheCalculatorInvalidatesTheReleasedLatheButton) {
  for (int16_t w : {23, 70}) MakeWindow(w);
  // The mill kind is still -1 from the set-up, so the lathe kind alone leads to a button here.
  gLatheKind = 2;  // thread
  gOn = {{70, 76}};
  CloseWindowByNumber(23);
  EXPECT_EQ(gToggled, (Toggles{{70, 76, false}}));
  EXPECT_EQ(gTold.invalidated, (std::vector<std::pair<int, int>>{{70, 76}}));
  EXPECT_EQ(gTold.deleteButtons, 1);
  EXPECT_TRUE(gTold.latheActions.empty()) << "no lathe contour process is current";
}

TEST_F(WindowCloseStepsTest, AfterACloseTheModulesAndDisplaysAreTold) {
  struct Case {
    int16_t closed;
    bool materialInstalled;
    bool latheContour;
    int materialRefreshes;
    int deleteButtons;
    std::vector<int> latheActions;
    std::vector<int> hostMessages;
  };
  // Each message depends on the window as well as on the state. The contour flag is also set in
  // the rows for 80 and 40, yet action 4 is sent for 23 alone. Message 4109 goes out for 80 and 81
  // whatever the flags are, while the material refresh for 23 and 81 needs the installed material.
  const Case cases[] = {
      {23, true, true, 1, 1, {4}, {}},
      {23, false, false, 0, 1, {}, {}},
      {80, false, true, 0, 0, {}, {4109}},
      {81, true, false, 1, 0, {}, {4109}},
      {40, false, true, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    MakeWindow(c.closed);
    gMaterialInstalled = c.materialInstalled;
    gLatheContour = c.latheContour;
    // Cleared after the window is made and just before the close, so the counts belong to this
    // close alone.
    gTold = Told{};
    CloseWindowByNumber(c.closed);
    EXPECT_EQ(gTold.materialRefreshes, c.materialRefreshes);
    EXPECT_EQ(gTold.deleteButtons, c.deleteButtons);
    EXPECT_EQ(gTold.latheActions, c.latheActions);
    EXPECT_EQ(gTold.hostMessages, c.hostMessages);
  }
}

TEST_F(WindowCloseStepsTest, AMillProcessTabInFrontHighlightsItsDialog) {
  MakeWindow(131);
  MakeWindow(133);
  // Made last and therefore in front; closing it brings tab 133 forward, and the highlight must go
  // to its dialog 131, not to the tab's own number.
  MakeWindow(40);
  CloseWindowByNumber(40);  // the tab is in front now
  EXPECT_EQ(gTold.highlighted, (std::vector<int>{131}));
  MakeWindow(41);
  MakeWindow(42);
  gTold = Told{};
  CloseWindowByNumber(42);  // 41 in front
  EXPECT_TRUE(gTold.highlighted.empty());
}

TEST_F(WindowCloseStepsTest, ThePostingDialogsCloseReleasesItsButton) {
  MakeWindow(2);
  MakeWindow(131);
  MakeWindow(369);
  // Item 8 is on beside item 7 to show that only the posting button is released.
  gOn = {{2, 7}, {2, 8}};
  gMaterialInstalled = true;
  PostDialogClosed();
  EXPECT_EQ(gToggled, (Toggles{{2, 7, false}}));
  EXPECT_EQ(gCurrentFrontWindow, 369);
  EXPECT_EQ(gTold.highlighted, (std::vector<int>{131}));
  EXPECT_EQ(gTold.materialRefreshes, 1);
  // Nothing open: the notice is harmless.
  for (int16_t n : {2, 131, 369}) CloseWindowByNumber(n);
  // Closing the three windows has written to these logs, so they are emptied before the second
  // notice is judged.
  gTold = Told{};
  gToggled.clear();
  PostDialogClosed();
  EXPECT_TRUE(gToggled.empty());
  EXPECT_EQ(gCurrentFrontWindow, kNoWindow);
  EXPECT_TRUE(gTold.highlighted.empty());
}

TEST_F(WindowCloseStepsTest, ShowCommunicationTogglesWindow43) {
  ShowCommunication();
  EXPECT_TRUE(Open(43));
  EXPECT_EQ(gTold.opened, (std::vector<std::pair<int, int>>{{24, 43}}));
  ShowCommunication();
  EXPECT_FALSE(Open(43));
  // Window 44 is not open, so 43 is the last communication window and its close also closes the
  // protocol file.
  EXPECT_EQ(gProtocolCloses, 1);
  EXPECT_EQ(gTold.opened.size(), 1u);
  // Without the window framework's open nothing opens.
  WindowTableHooks hooks = GetWindowTableHooks();
  hooks.openDialogWindow = nullptr;
  SetWindowTableHooks(hooks);
  ShowCommunication();
  EXPECT_FALSE(Open(43));
}

TEST_F(WindowCloseStepsTest, SolidWindowsStoreTheirBoundsAsTheyClose) {
  const std::string path = root_ + "solids.rsc";
  DlogRecord rec;
  // Placeholder bounds that neither window has, so finding other values in the file later proves
  // that the close wrote them.
  rec.bounds = RecRect{1, 2, 3, 4};
  rec.itemsID = 15010;
  kvtest::MakeResFile(path, {{FourCC("DLOG"), 15010, EncodeDlog(rec)},
                     {FourCC("DLOG"), 15019, EncodeDlog(rec)}});
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  MakeWindow(2);
  MakeWindow(115);
  MakeWindow(127);
  // The window is 80 high and 120 wide. Moved to h = 300 and v = 200, its bounds in the order top,
  // left, bottom, right become 200, 300, 280, 420, which is what resource 15019 must hold
  // afterwards.
  MoveWindow(GetWindowOfNumber(127), 300, 200, false);
  // The bounds go to the file named in the slot, so the 3 that MakeWindow put there is replaced.
  // The resourceId stays 100, so the close cannot be taking 15010 and 15019 from the slot.
  gWindowTable[115].resFile = gWindowTable[127].resFile = ref;
  gOn = {{2, 13}};
  CloseWindowByNumber(115);
  CloseWindowByNumber(127);
  EXPECT_EQ(gToggled, (Toggles{{2, 13, false}}));
  // The file is closed first, since the check below reads it again by its path and needs the
  // changes on disk.
  CloseResFile(ref);
  for (auto [id, expected] : {std::pair<int16_t, RecRect>{15010, {40, 40, 120, 160}},
                              std::pair<int16_t, RecRect>{15019, {200, 300, 280, 420}}}) {
    const std::vector<uint8_t> bytes = apptest::ReadResource(path, FourCC("DLOG"), id);
    DlogRecord stored;
    ASSERT_EQ(DecodeDlog(bytes.data(), bytes.size(), &stored), noErr);
    EXPECT_EQ(stored.bounds, expected) << id;
  }
}

TEST_F(WindowCloseStepsTest, PicturesModulesAndPreSelectionAreReleased) {
  static std::vector<std::pair<int, int>> pictures;
  static bool kind25 = true;
  static int finished = 0;
  static std::vector<int> plunge;
  WindowTableHooks hooks = GetWindowTableHooks();
  // The returned value tells the close whether the item held a picture of the expected kind; false
  // must lead to a beep.
  hooks.disposeItemPicture = [](int16_t w, int16_t item) {
    pictures.emplace_back(w, item);
    return kind25;
  };
  hooks.finishPreSelection = [] { ++finished; };
  hooks.latheRoughPlungeModule = [](int32_t action) { plunge.push_back(action); };
  SetWindowTableHooks(hooks);
  struct Case {
    int16_t closed;
    bool kind25;
    int32_t toolState;
    std::vector<std::pair<int, int>> pictures;
    int beeps;
    int finished;
    std::vector<int> plunge;
  };
  const Case cases[] = {
      {17, true, 40, {{17, 6}}, 0, 0, {}},
      {17, false, 40, {{17, 6}}, 1, 0, {}},  // not an offscreen picture item: a beep only
      {102, true, 40, {{102, 12}, {102, 33}}, 0, 0, {}},
      {124, false, 40, {{124, 12}}, 1, 0, {}},
      {11, true, 15, {}, 0, 1, {}},
      {11, true, 3, {}, 0, 1, {}},
      {11, true, 40, {}, 0, 0, {}},
      {69, true, 40, {}, 0, 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    pictures.clear();
    plunge.clear();
    finished = 0;
    kind25 = c.kind25;
    gPaletteToolState = c.toolState;
    MakeWindow(c.closed);
    // The beep counter runs on from case to case, so the difference across the close is compared
    // and not the total.
    const int32_t beeps = GetSysBeepCount();
    CloseWindowByNumber(c.closed);
    EXPECT_EQ(pictures, c.pictures);
    EXPECT_EQ(GetSysBeepCount() - beeps, c.beeps);
    EXPECT_EQ(finished, c.finished);
    EXPECT_EQ(plunge, c.plunge);
  }
}

TEST_F(WindowCloseStepsTest, WorkWindowsCloseTransformDialogsAndWithPreferencesTheirButton) {
  // Transform dialogs open without their main dialog 31 still close.
  for (int16_t w : {2, 32, 220, 67}) MakeWindow(w);
  gOn = {{2, 1}};
  CloseWorkWindows(false);
  EXPECT_FALSE(Open(32));
  EXPECT_FALSE(Open(220));
  EXPECT_TRUE(Open(67));
  EXPECT_TRUE(gActionsToggled.empty()) << "the preferences button is only released with them";
  // The second call finds item 1 still on and window 2 still open, so the preference window and
  // its button go together.
  CloseWorkWindows(true);
  EXPECT_FALSE(Open(67));
  EXPECT_EQ(gActionsToggled, (std::vector<int>{1}));
}

}  // namespace

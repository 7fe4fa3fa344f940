// The display-options toolbar over dialog 13098 of the program's own file: its placement and
// two-row layout by the widths the palettes leave, each item's action with the display options
// and the stored defaults, the selection kept while geometry is hidden, the pictures, and the
// status line, progress strip and STOP button under a stepped tick clock. Drawn against goldens
// in one and in two rows.
#include "ui/framework/display_toolbar.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dlog_defaults_wiring.h"
#include "app/tests/cam_pal_drawing.h"
#include "app/tests/shell_window_fixture.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/toolkit_wiring.h"
#include "platform/png_codec.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/draw/tk_event_hook.h"
#include "display/geowindow/display_options.h"
#include "geometry/select_list.h"
#include "solids/selection/solid_list.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "services/progress.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "services/scoped_timing.h"
#include "services/ticks.h"
#include "toolkit/draw/control_def_proc.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace {

using shelltest::ShellWindowTest;

// The hook lambdas of the fixture append here through Note, so a test can compare which hooks ran
// and in what order. Tests clear it just before the action they look at, because opening the
// toolbar may also have run hooks.
std::vector<std::string> gCalls;
bool gPartOpen = true;
// The toolbar's clock in ticks, 60 to the second: 90 ticks are shown as 1.5 secs. It stands still
// unless a test or the delayTicks hook moves it, which makes run lengths exact.
uint32_t gNow = 0;
std::vector<int32_t> gDelays;
// The picture the STOP button had while it was held down. The delayTicks hook samples it, since
// the button is already released when CheckToolbarStop returns.
int16_t gStopPictDuringPress = 0;

// Where a switch lives in the toolbar's 20-byte record: a byte, or a 16-bit little-endian
// number for the second states of items 7 and 9 and for item 18. Items 16, 21 and 22 are not
// kept.
struct RecordField { int16_t item; size_t offset; bool wide; };
// A wide field takes two bytes, so item 7 covers offsets 3 and 4, item 9 covers 6 and 7, and item
// 18 covers 16 and 17. Offsets 12 to 14 belong to no item of this table; the tests compare them
// only as part of a whole record.
constexpr RecordField kRecordFields[] = {{5, 0, false},   {6, 1, false},   {4, 2, false},   {7, 3, true},
                                         {8, 5, false},   {9, 6, true},    {11, 8, false},  {12, 9, false},
                                         {14, 10, false}, {15, 11, false}, {19, 15, false}, {18, 16, true},
                                         {20, 18, false}, {23, 19, false}};
// Gives null for an item without a field in the record, such as 16, 21 or 22. A caller that loops
// over such items has to test the result before it reads a value.
const RecordField* FieldOf(int16_t item) {
  for (const RecordField& f : kRecordFields)
    if (f.item == item) return &f;
  return nullptr;
}
// The low byte comes first: bytes 3, 0 at offset 6 give 3 for item 9. The cast to int16_t keeps
// the sign of a wide field. A record that is too short makes at() throw instead of reading past
// its end.
int32_t FieldValue(const std::vector<uint8_t>& rec, const RecordField& f) {
  return f.wide ? int16_t(rec.at(f.offset) | (rec.at(f.offset + 1) << 8)) : rec.at(f.offset);
}
// Kept at file scope because the imagesFile hook is a lambda without captures and could not reach
// a member of the fixture.
int16_t gImages = -1;

void Note(const std::string& s) { gCalls.push_back(s); }

// The STOP button's picture as the button-picture table holds it.
int16_t StopPicture() {
  // The entry is looked up again at each call, so the result follows a press and a release. -1
  // stands for a button with no entry, which differs from both pictures the STOP test expects.
  const ButtonPictEntry* e = TKButtonPictAt(TKFindButtonPict(kToolbarWindow, kToolbarStopItem));
  return e ? e->normalPict : int16_t(-1);
}

// Opens the toolbar on the program's own resource files, with its surroundings replaced by hooks
// that log their calls and with a private defaults file. Tests then drive the toolbar's functions
// directly and read back three places that must agree: the window's items, the published display
// options and the stored record.
class DisplayToolbarTest : public ShellWindowTest {
 protected:
  // The order matters: the resource files have to be open and their numbers in refnums before the
  // hooks and the stored record that use them are set up. No window is opened here, so a test can
  // still change gPartOpen or the record before it opens the toolbar.
  void SetUp() override {
    ShellWindowTest::SetUp();
    gCalls.clear();
    gDelays.clear();
    gPartOpen = true;
    gNow = 5000;
    gStopPictDuringPress = 0;
    SetTickSource([] { return gNow; });
    ResetDisplayOptions();
    ResetToolbarState();
    // Both numbers are saved before the first assertion can leave SetUp, because TearDown runs
    // even then and writes them back.
    savedApp_ = refnums.appRefNum;
    savedDefaults_ = refnums.defaultRefNum;
    main_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(main_, 0);
    refnums.appRefNum = main_;
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    // One file per process: the shards of this executable run side by side.
    defaultsPath_ = ::testing::TempDir() + "kv-toolbar-defaults-" + std::to_string(getpid()) + ".rsc";
    // Process ids are reused, so a file of an earlier process may lie at this path. Its record
    // would otherwise be taken for this test's start state.
    std::filesystem::remove(defaultsPath_);
    createresfile(defaultsPath_.c_str());
    refnums.defaultRefNum = openresfile(defaultsPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    // Makes the program's file the current resource file once more, after the images and defaults
    // files have been opened.
    UseResFile(main_);
    WindowTableHooks t;
    t.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(t);
    savedTk_ = GetToolkitHooks();
    // A copy of the installed hooks with one entry changed, so the toolkit's other hooks go on
    // working. TearDown puts savedTk_ back.
    ToolkitHooks tk = savedTk_;
    tk.imagesFile = [] { return gImages; };
    SetToolkitHooks(tk);
    // The cache outlives a test, so pictures loaded earlier from another images file must not be
    // found in it.
    gPicCache.Clear();
    globals_ = TKGlobalsBlock{};
    globals_.imagesRef = gImages;
    // The toolkit is given the address of a member, so TearDown must take it back before the
    // fixture is destroyed.
    TKSetGlobalsBlock(&globals_);
    DisplayToolbarHooks h;
    h.partOpen = [] { return gPartOpen; };
    h.refreshDoItButtons = [] { Note("do-it"); };
    h.refreshDeleteButton = [] { Note("delete"); };
    h.redrawGeoWindow = [] { Note("redraw"); };
    h.solidsShownChanged = [] { Note("solids"); };
    h.setSimSolidStyle = [](int32_t s) { Note("sim " + std::to_string(s)); };
    h.checkViewCommand = [](int32_t c, bool on) { Note("check " + std::to_string(c) + (on ? " on" : " off")); };
    h.updateViewMenu = [] { Note("menu"); };
    h.clearFaceEdgeSelection = [] { Note("faces"); };
    h.endAnnotationEditing = [] { Note("end edit"); };
    h.updateAxisLabels = [] { Note("axes"); };
    h.useMachineAxisOption = [] { return true; };
    h.switchProfiler = [](bool on) { Note(on ? "profiler on" : "profiler off"); };
    h.setPreSelection = [](bool on) { Note(on ? "preselect on" : "preselect off"); };
    h.preSelectionPossible = [] { return true; };
    h.switchViewports = [](bool on) { Note(on ? "viewports on" : "viewports off"); };
    h.switchAttributeColours = [](bool on) { Note(on ? "colours on" : "colours off"); };
    h.contextHelpAvailable = [] { return true; };
    h.startContextHelp = [] { Note("help"); };
    h.toggleItem23 = [] { Note("holes"); };
    h.openGLInUse = [] { return true; };
    h.stopEvent = [] { Note("event 38"); };
    // No real time passes: the wait is logged and the clock is moved on by the same amount. The
    // 5-tick wait is the one during which STOP is held down, which is the moment to sample its
    // picture.
    h.delayTicks = [](int32_t ticks) {
      gDelays.push_back(ticks);
      if (ticks == 5) gStopPictDuringPress = StopPicture();
      gNow += uint32_t(ticks);
    };
    SetDisplayToolbarHooks(h);
    // Connects window 121 with the code that reads its record into the items and writes it back.
    // The tests of stored values depend on this pair.
    RegisterDlogDefaults(kToolbarWindow, {ShowDlogRecord, StoreDlogRecord});
    // The switches' behaviours below start from a stored record with annotations shown and
    // items 8 and 18 off; the record's factory values have their own test.
    const std::vector<uint8_t> start = {1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    Handle rec = nullptr;
    ASSERT_EQ(PtrToHand(start.data(), &rec, Size(start.size())), noErr);
    ASSERT_EQ(AddResToFile(rec, refnums.defaultRefNum, FourCC("EngV"), kToolbarWindow, "Toolbar.Eng"), noErr);
  }
  // A defaults file without the toolbar's record.
  void DropStoredRecord() { DeleteResFromFile(refnums.defaultRefNum, FourCC("EngV"), kToolbarWindow, true); }
  // The toolbar is closed first, while its hooks, its defaults handlers and its resource files are
  // still there. The defaults file is closed before the files' numbers are restored, as refnums
  // still holds its number up to that point.
  void TearDown() override {
    if (IsToolbarOpen()) CloseSlotWindow(kToolbarWindow);
    SetDisplayToolbarHooks({});
    UnregisterDlogDefaults(kToolbarWindow);
    SetToolkitHooks(savedTk_);
    TKSetGlobalsBlock(nullptr);
    TKClearButtonPicts();
    gPicCache.Clear();
    ResetToolbarState();
    ResetDisplayOptions();
    SetTickSource(nullptr);
    GetGeoSelectList().Reset();
    ShellWindowTest::TearDown();
    CloseResFile(refnums.defaultRefNum);
    std::filesystem::remove(defaultsPath_);
    CloseResFile(gImages);
    CloseResFile(main_);
    refnums.appRefNum = savedApp_;
    refnums.defaultRefNum = savedDefaults_;
  }
  // Windows 4 and 2 of the given widths (0: not open), then the toolbar.
  void OpenWithPalettes(int16_t width4, int16_t width2) {
    // A Rect lists top, left, bottom, right, so with left at 0 the last number is the width. Both
    // palettes are visible, and the toolbar is opened after them because its placement depends on
    // their widths.
    if (width4 > 0) Open(4, Rect{60, 0, 300, width4}, documentProc, true);
    if (width2 > 0) Open(2, Rect{60, 0, 300, width2}, documentProc, true);
    ASSERT_TRUE(OpenToolbar());
  }
  static bool On(int16_t item) { return TKGetItemValue(kToolbarWindow, item) != 0; }
  static int32_t Value(int16_t item) { return TKGetItemValue(kToolbarWindow, item); }
  // The rectangle is in the toolbar's local coordinates; a test that needs a screen point passes
  // it on through Global.
  static Rect Box(int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(GetWindowOfNumber(kToolbarWindow), item, &type, &h, &r);
    return r;
  }
  static Rect Port() { return GetWindowOfNumber(kToolbarWindow)->portRect; }
  // LocalToGlobal converts by the origin of the current port. The toolbar therefore has to be the
  // current port for the call, and the earlier port is put back so that the caller's drawing does
  // not move.
  static Point Global(Point local) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowOfNumber(kToolbarWindow));
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }
  // Returns a copy of the bytes, so a block taken before a click can be compared with one taken
  // after it. An empty vector means that the file holds no record.
  static std::vector<uint8_t> StoredBlock() {
    Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("EngV"), kToolbarWindow, true);
    if (!h) return {};
    std::vector<uint8_t> v(size_t(GetHandleSize(h)));
    std::memcpy(v.data(), *h, v.size());
    return v;
  }
  int16_t main_ = -1, savedApp_ = -1, savedDefaults_ = -1;
  std::string defaultsPath_;
  ToolkitHooks savedTk_;
  TKGlobalsBlock globals_{};
};

TEST_F(DisplayToolbarTest, OpensBetweenThePalettesWithTheStatusItemsPlacedFromTheRightEdge) {
  OpenWithPalettes(120, 30);
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  EXPECT_TRUE(w->toolbarMode);
  Rect screen{};
  GetMainDeviceBounds(&screen);
  // Window 4 takes 120 pixels at the left and window 2 takes 30 at the right, and the toolbar
  // fills what remains. The next check, a left edge at 120, shows that the two widths are not
  // mixed up.
  EXPECT_EQ(Port().right - Port().left, screen.right - screen.left - 120 - 30);
  EXPECT_EQ(Global(Point{0, 0}).h, 120);
  EXPECT_EQ(Global(Point{0, 0}).v, screen.top + GetMBarHeight()) << "docked under the menu bar";
  EXPECT_EQ(Port().bottom - Port().top, 26) << "one row: the dialog's height";
  // The status strip, item 1, hangs on the right edge and the STOP button hangs on the strip. With
  // a strip 160 wide in a toolbar 700 wide, the strip spans 478 to 638 and STOP ends at 476.
  EXPECT_EQ(Box(1).right, Port().right - 62);
  EXPECT_EQ(Box(2).left, Box(1).left + 1);
  EXPECT_EQ(Box(3).left, Box(1).left + 1);
  EXPECT_EQ(Box(10).right, Box(1).left - 2);
  EXPECT_EQ(TKGetItemKind(kToolbarWindow, 10), kTKButton);
  EXPECT_EQ(TKGetItemKind(kToolbarWindow, 7), kTKGenButton);
  EXPECT_EQ(TKGetItemKind(kToolbarWindow, 5), kTKPictureCOCO);
  // The stored values, published to the drawing code.
  struct Start { int16_t item; int32_t value; };
  const Start starts[] = {{4, 0}, {5, 1}, {6, 1}, {7, 1}, {9, 1}, {11, 0}, {12, 0}, {14, 1}, {15, 0}, {16, 0},
                          {19, 0}, {23, 1}};
  for (const Start& s : starts) EXPECT_EQ(GetDisplayBarItem(s.item), s.value) << s.item;
}

TEST_F(DisplayToolbarTest, ANarrowToolbarPutsTheSwitchesPastTheStopButtonOnASecondRow) {
  Rect screen{};
  GetMainDeviceBounds(&screen);
  const int16_t screenWidth = int16_t(screen.right - screen.left);
  // At 645 the strip starts at 423 and STOP at 381, so the switches' end of 376 passes 371, yet
  // one row is kept because 645 is not below 640. At 600 STOP starts at 336 and the limit is 326:
  // the fourteenth switch ends at 310 and stays, the fifteenth would end at 332 and moves down.
  struct Case { int16_t width; bool twoRows; };
  // Item 1 is 160 wide and STOP 40: the switches end at 4 + 17 x 22 - 2 = 376 and reach past
  // STOP - 10 below a width of 650; only a toolbar narrower than 640 takes a second row.
  const Case cases[] = {{700, false}, {645, false}, {600, true}, {500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Window 4 is made as wide as the screen without the wanted width, which leaves exactly
    // c.width for the toolbar.
    OpenWithPalettes(int16_t(screenWidth - c.width), 0);
    const Rect stop = Box(10);
    int16_t moved = 0, firstMovedLeft = INT16_MAX;
    for (int16_t item : {4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 16, 18, 19, 20, 21, 22, 23}) {
      const Rect b = Box(item);
      // The first row's tops are at 3 and the second row's at 25, so 20 separates them.
      if (b.top > 20) {
        ++moved;
        firstMovedLeft = std::min(firstMovedLeft, b.left);
        EXPECT_EQ(b.top, 3 + 20 + 2) << item << ": below the tallest staying switch + 2";
      } else if (c.twoRows) {
        EXPECT_LE(b.right, stop.left - 10) << item << ": what stays fits before STOP";
      }
    }
    // Without this check a layout that moved nothing would pass, since the checks inside the loop
    // apply only to what each switch happens to do.
    EXPECT_EQ(moved > 0, c.twoRows);
    EXPECT_EQ(Port().bottom - Port().top, c.twoRows ? 26 + 20 + 2 : 26);
    if (c.twoRows) {
      EXPECT_EQ(firstMovedLeft, Box(4).left) << "lined up with the leftmost switch";
    }
    // Both windows must go before the next width: the palette's width decides the toolbar's, and
    // the layout is made when the toolbar opens.
    CloseSlotWindow(kToolbarWindow);
    CloseSlotWindow(4);
  }
}

TEST_F(DisplayToolbarTest, EachSwitchRunsItsActionPublishesItsValueAndStoresTheDefaults) {
  OpenWithPalettes(0, 30);
  struct Case {
    int16_t item;
    int32_t after;  // the value after one click
    std::vector<std::string> calls;
  };
  // The cases run in order on one open toolbar, so each starts from what the one before left. Item
  // 5 goes 1 to 0 and back to 1, and item 11 runs the faces hook only on its way off. Items 20 and
  // 21 read 0 after their click although their hooks were told to switch on, because the hooks
  // here just log the call.
  const Case cases[] = {
      {4, 1, {}},
      {5, 0, {"do-it", "delete", "redraw"}},
      {5, 1, {"do-it", "delete", "redraw"}},
      {6, 0, {"solids", "redraw"}},
      {8, 1, {"check 51 on", "redraw"}},
      {11, 1, {"redraw"}},
      {11, 0, {"faces", "redraw"}},
      {12, 1, {"redraw"}},
      {14, 0, {"end edit", "menu", "redraw"}},
      {15, 1, {"axes", "redraw"}},
      {16, 0, {"profiler on", "redraw"}},  // the profiler sets the switch, not the click
      {18, 1, {"redraw"}},
      {19, 1, {"preselect on"}},
      {20, 0, {"viewports on"}},
      {21, 0, {"colours on"}},
      {22, 0, {"help"}},
      {23, 0, {"holes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    gCalls.clear();
    // Runs the same action as a click but without a mouse event, so no window position is
    // involved.
    HandleDisplayBarItem(c.item);
    EXPECT_EQ(TKGetItemValue(kToolbarWindow, c.item), c.after);
    EXPECT_EQ(GetDisplayBarItem(c.item), c.after);
    EXPECT_EQ(gCalls, c.calls);
    const std::vector<uint8_t> stored = StoredBlock();
    ASSERT_EQ(stored.size(), 20u);
    // For items 16, 21 and 22 there is no field to compare, and only the record's size is checked.
    if (const RecordField* f = FieldOf(c.item)) {
      EXPECT_EQ(FieldValue(stored, *f), c.after);
    }
  }
}

TEST_F(DisplayToolbarTest, TheFourStateButtonsStepAndTellTheirNeighbours) {
  OpenWithPalettes(0, 30);
  // Item 7: 1 -> 2 -> 3 -> 0 (the solid selection hidden) -> 1.
  const int32_t states7[] = {2, 3, 0, 1};
  for (int32_t s : states7) {
    // The solid style is handed on with the new state, and the log is cleared at each step so that
    // it holds the calls of one click.
    gCalls.clear();
    HandleDisplayBarItem(7);
    EXPECT_EQ(GetDisplayBarItem7(), s);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"delete", "sim " + std::to_string(s), "redraw"}));
  }
  EXPECT_FALSE(IsDisplayBarItem6And7On() && GetDisplayBarItem7() == 0);
  // Item 9 steps from 1 to 2, 3, 0 and 1 again, remembering each state (1 for 0).
  const int32_t states9[] = {2, 3, 0, 1, 2, 3};
  // Stepping to 0 stores 1 as the remembered state, which is why the click after 0 gives 1. The
  // list ends at 3 so that the remembered state differs from 1 when the next check uses it.
  for (int32_t s : states9) {
    HandleDisplayBarItem(9);
    EXPECT_EQ(GetDisplayBarItem9(), s);
  }
  // Set to 0 from outside (the preview code), a click brings back the remembered state.
  TKSetGenButtonAux(kToolbarWindow, 9, 0);
  // The state is 0 again, as in the cycle above, but this 0 did not come from a click. The
  // remembered state is still 3, so the click gives 3 and not 1.
  HandleDisplayBarItem(9);
  EXPECT_EQ(GetDisplayBarItem9(), 3);
}

TEST_F(DisplayToolbarTest, AClickOnADisabledSwitchChangesAndStoresNothing) {
  // Set before the toolbar opens, so that these items are already disabled in the freshly opened
  // window.
  gPartOpen = false;
  OpenWithPalettes(0, 30);
  for (int16_t item : {14, 15, 16, 20, 21, 23}) {
    SCOPED_TRACE(item);
    EXPECT_FALSE(TKIsItemEnabled(kToolbarWindow, item));
    const int32_t before = TKGetItemValue(kToolbarWindow, item);
    // The whole record is compared, not just the item's own field, since items 16 and 21 have
    // none.
    const std::vector<uint8_t> storedBefore = StoredBlock();
    gCalls.clear();
    HandleDisplayBarItem(item);
    EXPECT_EQ(TKGetItemValue(kToolbarWindow, item), before);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(StoredBlock(), storedBefore);
    EXPECT_EQ(GetToolbarItemPict(item), kToolbarPictBase) << "a disabled item shows the plain face";
  }
  // Without a part, items 5 and 6 only flip and store.
  gCalls.clear();
  // Item 5 stays enabled without a part: its value goes from 1 to 0 and is stored at offset 0, but
  // no redraw or button hook is called.
  HandleDisplayBarItem(5);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(StoredBlock().at(0), 0);
}

TEST_F(DisplayToolbarTest, HidingGeometryAndShowingItAgainGivesBackTheSameSelection) {
  OpenWithPalettes(0, 30);
  CSelectList& live = GetGeoSelectList();
  // The slots 3, 1, 7 are out of order on purpose for the comparison: a restore that sorted the
  // entities would give 1, 3, 7 and fail.
  const GeoRef refs[] = {GeoRef{3, 1}, GeoRef{1, 2}, GeoRef{7, 0}};  // (slot, type)
  for (const GeoRef& r : refs) live.Add(r, false);
  ASSERT_EQ(live.Count(), 3);
  std::vector<GeoRef> before;
  live.CollectAll(before);
  HandleDisplayBarItem(5);
  EXPECT_FALSE(IsDisplayBarItem5On());
  EXPECT_EQ(live.Count(), 0) << "hidden geometry has no live selection";
  EXPECT_TRUE(HasSavedGeometrySelection());
  HandleDisplayBarItem(5);
  std::vector<GeoRef> after;
  live.CollectAll(after);
  EXPECT_EQ(after, before) << "the same entities in the same selection order";
  EXPECT_FALSE(HasSavedGeometrySelection());
  // A selection made while geometry is hidden turns geometry on again.
  HandleDisplayBarItem(5);
  // The click above hid and saved the three restored entities. The new one goes straight into the
  // live list, and SyncToolbarWithSelection finds a selection with geometry off and switches item
  // 5 on.
  live.Add(GeoRef{9, 1}, false);
  SyncToolbarWithSelection();
  EXPECT_TRUE(IsDisplayBarItem5On());
}

TEST_F(DisplayToolbarTest, HidingSolidsOrTheirStyleZeroKeepsTheFaceSelectionForTheirReturn) {
  OpenWithPalettes(0, 30);
  CreateSolidSelectList();
  CSolidList& live = GetSolidSelectList();
  live.ClearHighlightFlag();  // no part on screen: the list is only data here
  live.Add(3, UBiEntity(77), kSolidListFace, false);
  live.Add(5, UBiEntity(12), kSolidListEdge, false);
  ASSERT_EQ(live.Count(kSolidListAny), 2);
  // The list is fetched again at each call instead of through the reference above, so the check
  // holds whichever list object is current. It compares the contents, not their order.
  const auto same = [&] {
    return GetSolidSelectList().Count(kSolidListAny) == 2 && GetSolidSelectList().Contains(3, UBiEntity(77)) &&
           GetSolidSelectList().Contains(5, UBiEntity(12));
  };
  HandleDisplayBarItem(6);  // solids hidden
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  EXPECT_TRUE(HasSavedSolidSelection());
  HandleDisplayBarItem(6);  // shown again
  EXPECT_TRUE(same());
  EXPECT_FALSE(HasSavedSolidSelection());
  // Item 7 at state 0 hides them as well; the next state shows them again.
  for (int i = 0; i < 3; ++i) HandleDisplayBarItem(7);  // 1 -> 2 -> 3 -> 0
  ASSERT_EQ(GetDisplayBarItem7(), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  HandleDisplayBarItem(7);
  EXPECT_TRUE(same());
  // A selection made while solids are hidden turns them on and drops the saved one.
  HandleDisplayBarItem(6);
  GetSolidSelectList().ClearHighlightFlag();
  GetSolidSelectList().Add(9, UBiEntity(4), kSolidListFace, false);
  SyncToolbarWithSelection();
  EXPECT_TRUE(IsDisplayBarItem6On());
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 1);
  EXPECT_TRUE(GetSolidSelectList().Contains(9, UBiEntity(4)));
  // TearDown resets the geometry selection but not this list, so the test empties it itself.
  GetSolidSelectList().ClearQuiet();
}

TEST_F(DisplayToolbarTest, ClosingThePartWithTheProfilerOnSwitchesItOff) {
  OpenWithPalettes(0, 30);
  // Sets the value directly, without the click action, so the log stays free of a profiler call.
  TKSetItemValue(kToolbarWindow, 16, 1, false);  // as the profiler sets it when it starts
  gCalls.clear();
  gPartOpen = false;
  RefreshToolbarItems();
  // Counted instead of comparing the whole log, because a refresh may call other hooks too.
  // Exactly one call is wanted: two would switch the profiler twice.
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "profiler off"), 1);
  EXPECT_FALSE(TKIsItemEnabled(kToolbarWindow, 16));
}

TEST_F(DisplayToolbarTest, PicturesFollowTheItemAndItsState) {
  OpenWithPalettes(0, 30);
  struct Case { int16_t item; int16_t pict; };
  // The numbers have to be listed: items 4 to 11 here show 31300 plus their own number, but item
  // 18 shows 31321 and item 16 shows 31428. The pressed picture is 100 higher throughout, so item
  // 5 gives 31405.
  const Case cases[] = {{4, 31304}, {5, 31305}, {10, 31310}, {11, 31311}, {16, 31428}, {18, 31321},
                        {19, 31322}, {20, 31323}, {21, 31325}, {22, 31320}, {23, 31329}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetToolbarItemPict(c.item), c.pict) << c.item;
    EXPECT_EQ(TKItemPictID(kToolbarWindow, c.item, 1), c.pict + 100) << c.item << " pressed";
  }
  TKEnableItem(kToolbarWindow, 5, false);
  EXPECT_EQ(GetToolbarItemPict(5), 31300);
}

TEST_F(DisplayToolbarTest, TheChoicesComeBackInTheNextRunFromTheStoredDefaults) {
  OpenWithPalettes(0, 30);
  HandleDisplayBarItem(5);
  HandleDisplayBarItem(4);
  HandleDisplayBarItem(7);
  CloseSlotWindow(kToolbarWindow);
  // Both resets wipe what the first opening left in memory, so the values found after the second
  // opening can come only from the defaults file. Item 5 went from 1 to 0, item 4 from 0 to 1 and
  // item 7 from 1 to 2.
  ResetDisplayOptions();
  ResetToolbarState();
  ASSERT_TRUE(OpenToolbar());
  EXPECT_FALSE(On(5));
  EXPECT_TRUE(On(4));
  EXPECT_EQ(TKGetGenButtonAux(kToolbarWindow, 7), 2);
  EXPECT_FALSE(IsDisplayBarItem5On());
  EXPECT_TRUE(IsDisplayBarItem4On());
}

// The first opening makes 'EngV' 121 "Toolbar.Eng" from its factory values and shows them; the
// second states of items 7 and 9 are stored as 16-bit numbers and come back.
TEST_F(DisplayToolbarTest, TheFirstOpeningMakesTheRecordAndTheStatesRoundTrip) {
  DropStoredRecord();
  ASSERT_TRUE(StoredBlock().empty());
  OpenWithPalettes(0, 30);
  // Differs from the fixture's start record in three places: item 8 is on at offset 5, item 14 is
  // off at offset 10 and item 18 is on at offset 16. Finding these bytes shows that the record was
  // made anew.
  const std::vector<uint8_t> factory = {1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1};
  EXPECT_EQ(StoredBlock(), factory);
  Str255 name{};
  int16_t id = 0;
  ResType type = 0;
  Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("EngV"), kToolbarWindow, true);
  ASSERT_NE(h, nullptr);
  GetResInfo(h, &id, &type, name);
  // A Str255 begins with its length byte and has no terminating zero to rely on, so the text is
  // taken from name + 1 with name[0] characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Toolbar.Eng");
  for (const RecordField& f : kRecordFields) {
    // Items 7 and 9 keep their state from 0 to 3 in the button's second value; the other items are
    // read through their plain value.
    const int32_t shown = f.item == 7 || f.item == 9 ? TKGetGenButtonAux(kToolbarWindow, f.item) : Value(f.item);
    EXPECT_EQ(shown, FieldValue(factory, f)) << f.item;
  }
  HandleDisplayBarItem(7);  // 2
  HandleDisplayBarItem(7);  // 3
  HandleDisplayBarItem(9);  // 2
  std::vector<uint8_t> stored = StoredBlock();
  EXPECT_EQ(FieldValue(stored, *FieldOf(7)), 3);
  EXPECT_EQ(FieldValue(stored, *FieldOf(9)), 2);
  CloseSlotWindow(kToolbarWindow);
  ResetToolbarState();
  ASSERT_TRUE(OpenToolbar());
  EXPECT_EQ(TKGetGenButtonAux(kToolbarWindow, 7), 3);
  EXPECT_EQ(TKGetGenButtonAux(kToolbarWindow, 9), 2);
}

// A toolbar block of an earlier run (one byte per item 1 to 23, then item 9's remembered state)
// is read into the record's layout: each kept switch takes its item's byte, the rest their
// factory values, and the record is the table's 20 bytes from then on.
TEST_F(DisplayToolbarTest, ABlockOfAnEarlierRunIsReadIntoTheRecordsLayout) {
  std::vector<uint8_t> earlier(24, 0);
  // The earlier layout is indexed by item number, so item n lies at n - 1, while the new record
  // follows kRecordFields.
  auto item = [&](int16_t n, uint8_t v) { earlier[size_t(n - 1)] = v; };
  item(4, 1), item(5, 0), item(6, 1), item(7, 2), item(8, 0), item(9, 3), item(11, 1), item(14, 1), item(18, 1),
      item(19, 1), item(20, 1), item(23, 0);
  // The remembered state is 2 while item 9 itself is 3, so the two cannot be confused: offset 6 of
  // the new record must hold 3.
  earlier[23] = 2;
  DropStoredRecord();
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(earlier.data(), &h, Size(earlier.size())), noErr);
  AddResToFile(h, refnums.defaultRefNum, FourCC("EngV"), kToolbarWindow, "Toolbar.Eng");
  OpenWithPalettes(0, 30);
  // Item 4's byte moves to offset 2, item 7's 2 to offset 3, item 9's 3 to offset 6 and item 19's
  // 1 to offset 15. Offsets 12 to 14 have no source in the old block and take the factory values
  // 1, 0, 0.
  const std::vector<uint8_t> want = {0, 1, 1, 2, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0};
  EXPECT_EQ(StoredBlock(), want);
  EXPECT_FALSE(On(5));
  EXPECT_TRUE(On(4));
  EXPECT_TRUE(On(11));
  EXPECT_TRUE(On(14));
  // The stored byte at offset 18 is 1, taken over from the old block, so here the shown value and
  // the record differ.
  EXPECT_FALSE(On(20)) << "item 20 is always shown off";
  EXPECT_FALSE(On(23));
  EXPECT_EQ(TKGetGenButtonAux(kToolbarWindow, 7), 2);
  EXPECT_EQ(TKGetGenButtonAux(kToolbarWindow, 9), 3);
  EXPECT_FALSE(IsDisplayBarItem5On());
}

TEST_F(DisplayToolbarTest, AClickInTheWindowRunsTheEnabledItemUnderIt) {
  gPartOpen = false;  // item 14 disabled
  OpenWithPalettes(0, 30);
  CToolbar* bar = dynamic_cast<CToolbar*>(DialogObjectOf(kToolbarWindow));
  ASSERT_NE(bar, nullptr);
  // Builds the event by hand with a global position, as the system would deliver it. The result
  // tells whether an enabled item took the click.
  auto clickAt = [&](Point local) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = Global(local);
    return bar->Click(e);
  };
  const Rect b5 = Box(5), b14 = Box(14);
  EXPECT_TRUE(clickAt(Point{int16_t((b5.top + b5.bottom) / 2), int16_t((b5.left + b5.right) / 2)}));
  EXPECT_FALSE(On(5));
  // Neighbouring switches are 2 pixels apart, so one pixel past the right edge is in the gap. Item
  // 5 was just turned off, and the last check shows that this click did not turn it on again.
  EXPECT_FALSE(clickAt(Point{int16_t((b5.top + b5.bottom) / 2), int16_t(b5.right + 1)})) << "between two items";
  EXPECT_FALSE(clickAt(Point{int16_t((b14.top + b14.bottom) / 2), int16_t((b14.left + b14.right) / 2)}));
  EXPECT_TRUE(On(14)) << "a disabled item takes no click";
  EXPECT_FALSE(On(5));
}

TEST_F(DisplayToolbarTest, TheSettersOfOtherSubsystemsTurnItemsOnWithoutTheirClickActions) {
  OpenWithPalettes(0, 30);
  // These clicks put items 5, 6 and 15 opposite to what their setters want, so the first call of
  // each setter has something to change.
  HandleDisplayBarItem(5);   // geometry off
  HandleDisplayBarItem(6);   // solids off
  HandleDisplayBarItem(15);  // machine axis letters on
  struct Case {
    const char* name;
    void (*set)();
    int16_t item;
    int32_t after;
    std::vector<std::string> calls;
  };
  // The calls differ from those of a click: item 5 redraws before it refreshes the buttons and
  // leaves the delete button alone, and item 6 does not report a change of the solids.
  const Case cases[] = {
      {"ToggleDisplayBarItem5", ToggleDisplayBarItem5, 5, 1, {"redraw", "do-it"}},
      {"TurnOnDisplayBarItem4", TurnOnDisplayBarItem4, 4, 1, {}},
      {"TurnOnDisplayBarItem6", TurnOnDisplayBarItem6, 6, 1, {"redraw"}},
      {"TurnOnDisplayBarItem11", TurnOnDisplayBarItem11, 11, 1, {"redraw"}},
      {"TurnOffDisplayBarItem15", TurnOffDisplayBarItem15, 15, 0, {"axes", "redraw"}},
      {"SetDisplayBarItem19", [] { SetDisplayBarItem19(true); }, 19, 1, {}},
      {"SetDisplayBarItem22", [] { SetDisplayBarItem22(true); }, 22, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    c.set();
    EXPECT_EQ(Value(c.item), c.after);
    EXPECT_EQ(GetDisplayBarItem(c.item), c.after);
    EXPECT_EQ(gCalls, c.calls);
    gCalls.clear();
    c.set();  // a second call finds the item as it wants it and does nothing more
    EXPECT_EQ(Value(c.item), c.after);
    EXPECT_TRUE(gCalls.empty());
  }
  EXPECT_EQ(StoredBlock().at(0), 1) << "ToggleDisplayBarItem5 stores the defaults";
  // The click on item 6 stored 0 here, and item 5's setter ran while item 6 was still off. The 1
  // was therefore written by a setter that ran later.
  EXPECT_EQ(StoredBlock().at(1), 1);
}

TEST_F(DisplayToolbarTest, TheViewMenusCommandsReachTheirItems) {
  OpenWithPalettes(0, 30);
  const int16_t savedLang = refnums.lumStrRefNum;
  // The language file must be open before the command tables are loaded, and its number is put
  // back at the end because the fixture does not save it.
  refnums.lumStrRefNum = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(refnums.lumStrRefNum, 0);
  LoadMenuCommandTables();
  struct Case { int32_t command; int16_t item; int32_t after; };
  // 51 the geometry window's flag (item 8), 118 annotations (14), 152 hole features (23); 79
  // only turns geometry (5) on.
  const Case cases[] = {{51, 8, 1}, {118, 14, 0}, {152, 23, 0}, {51, 8, 0}, {79, 5, 1}};
  HandleDisplayBarItem(5);  // geometry off, for 79
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const int16_t menuItem = CommandToMenuItem(4, c.command);
    ASSERT_GT(menuItem, 0);
    // The menu number goes in the high 16 bits and the item in the low 16 bits, the form in which
    // a menu choice is reported.
    DoMenuCommand((4 << 16) | menuItem, false, false, false);
    EXPECT_EQ(Value(c.item), c.after);
    EXPECT_EQ(GetDisplayBarItem(c.item), c.after);
  }
  DoMenuCommand((4 << 16) | CommandToMenuItem(4, 79), false, false, false);
  EXPECT_EQ(Value(5), 1) << "79 never turns geometry off";
  CloseResFile(refnums.lumStrRefNum);
  refnums.lumStrRefNum = savedLang;
}

// ---- status line, progress and STOP

std::string Status() {
  // Room for 255 characters and the terminating zero, which is just enough for the longest text
  // the status line keeps.
  char text[256] = {};
  TKGetItemTextN(kToolbarWindow, kToolbarStatusItem, text, sizeof text);
  return text;
}

TEST_F(DisplayToolbarTest, TheStatusLineDropsTrailingColonsAndCutsLongTexts) {
  OpenWithPalettes(0, 30);
  struct Case { std::string in, shown; };
  // Only colons at the end are dropped, so the one inside "a: b:" stays. The 300-character text is
  // cut to 255, and a text of nothing but colons leaves the line empty.
  const Case cases[] = {{"Slicing::", "Slicing"}, {"a: b:", "a: b"}, {"plain", "plain"},
                        {std::string(300, 'x'), std::string(255, 'x')}, {":::", ""}};
  for (const Case& c : cases) {
    SetToolbarMessage(c.in.c_str());
    EXPECT_EQ(Status(), c.shown) << c.in;
  }
  SetToolbarMessage(nullptr);
  EXPECT_EQ(Status(), "");
  // The line was emptied just before, so an empty status afterwards proves that the text was not
  // taken.
  qvi_SetSilent(1);
  SetToolbarMessage("quiet");
  qvi_SetSilent(0);
  EXPECT_EQ(Status(), "") << "nothing in silent mode";
  // The timed scopes report here once the services are installed; the stop poll sees the
  // toolbar's mode.
  const StopPollHooks savedStop = GetStopPollHooks();
  InstallToolbarServices();
  {
    // The inner block matters: the time is reported when t is destroyed, and the status is read
    // after that. The 90 ticks make 1.5 seconds.
    ScopedTiming t("Boundary Calc Time");
    gNow += 90;
  }
  EXPECT_EQ(Status(), "Boundary Calc Time: 1.5 secs");
  ASSERT_NE(GetStopPollHooks().viewBarMode, nullptr);
  EXPECT_EQ(GetStopPollHooks().viewBarMode(), 2);
  // The services were installed for the whole process, and TearDown does not remove them. Left in
  // place, they would report to the toolbar from later tests.
  SetStatusMessageHook(nullptr);
  SetStopPollHooks(savedStop);
  SetProgressDisplayHooks({});
}

TEST_F(DisplayToolbarTest, ProgressGrowsTheStripAndEndsSilentlyOrWithABeep) {
  OpenWithPalettes(0, 30);
  const Rect strip = Box(1);
  const int16_t width = int16_t(strip.right - strip.left);
  // A fraction of 0 begins a run and notes the current tick as its start, from which the length of
  // the run is measured at the end.
  ShowToolbarProgress("Cutting", 0, false, false);
  EXPECT_EQ(ToolbarProgressStart(), int32_t(gNow));
  ShowToolbarProgress("Cutting", 0.5, false, false);
  EXPECT_EQ(ToolbarProgressWidth(), width / 2);
  // A quarter would be narrower than the half already drawn. For a strip 160 wide the width stays
  // at 80 and does not go back to 40.
  ShowToolbarProgress("Cutting", 0.25, false, false);
  EXPECT_EQ(ToolbarProgressWidth(), width / 2) << "the strip never shrinks";
  // The strip's picture is in the port's pixels up to the drawn width.
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  RGBColor in{}, out{};
  {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // GetCPixel reads from the current port. The two points lie 2 pixels on either side of the
    // drawn edge, at 78 and 82 for a strip 160 wide.
    SetPort(w);
    // The last row of the strip, below the status text.
    GetCPixel(int16_t(strip.left + width / 2 - 2), int16_t(strip.bottom - 1), &in);
    GetCPixel(int16_t(strip.left + width / 2 + 2), int16_t(strip.bottom - 1), &out);
    SetPort(saved);
  }
  EXPECT_GT(in.blue, 0xB000) << "drawn";
  EXPECT_LT(in.red, 0x4000);
  EXPECT_FALSE(out.blue > 0xB000 && out.red < 0x4000) << "not yet drawn";
  struct Case { uint32_t ticks; bool noDelay; int beeps; std::vector<int32_t> delays; int32_t start; };
  // A run of 120 ticks ends without a beep and pauses for 15 ticks, unless noDelay is set. Runs of
  // 600 and 900 ticks beep, do not pause and set the start to -1. In the table, 0 for start means
  // that it keeps the value it had.
  const Case cases[] = {{120, false, 0, {15}, 0}, {120, true, 0, {}, 0}, {600, false, 1, {}, -1}, {900, true, 1, {}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    ShowToolbarProgress("Run", 0, false, false);
    const int32_t started = ToolbarProgressStart();
    gNow += c.ticks;
    gDelays.clear();
    const int32_t beeps = GetSysBeepCount();
    // Done at 1.0 with the third argument set, which also clears the status text.
    ShowToolbarProgress("Run", 1.0, true, c.noDelay);
    EXPECT_EQ(GetSysBeepCount() - beeps, c.beeps);
    EXPECT_EQ(gDelays, c.delays);
    EXPECT_EQ(ToolbarProgressStart(), c.start == -1 ? -1 : started);
    EXPECT_EQ(Status(), "") << "cleared at the end when asked";
  }
  // A progress whose range is used up reports done at every step: the strip ends once, and the
  // repeats neither pause nor beep until a run begins or moves again.
  ShowToolbarProgress("Run", 0, false, false);
  gNow += 120;
  gDelays.clear();
  const int32_t beeps = GetSysBeepCount();
  // Five reports that the run is done must give a single pause. The pause itself moves the clock,
  // so repeated pauses would also make the run seem longer.
  for (int i = 0; i < 5; ++i) ShowToolbarProgress("Run", 1.0, false, false);
  EXPECT_EQ(gDelays, std::vector<int32_t>{15});
  ShowToolbarProgress("Run", 0.5, false, false);
  ShowToolbarProgress("Run", 1.0, true, false);
  EXPECT_EQ(gDelays, (std::vector<int32_t>{15, 15})) << "a run that moved again ends again";
  EXPECT_EQ(Status(), "");
  // The strip has already ended, so even 900 more ticks must not make the next reports count as
  // the end of a long run and beep.
  gNow += 900;
  for (int i = 0; i < 3; ++i) ShowToolbarProgress("Run", 1.0, false, false);
  EXPECT_EQ(GetSysBeepCount(), beeps);
}

TEST_F(DisplayToolbarTest, StopIsTakenOnlyOnTheButtonAndPressesBeepsAndSendsItsEvent) {
  OpenWithPalettes(0, 30);
  const Rect stop = Box(10);
  const Point centre = Global(Point{int16_t((stop.top + stop.bottom) / 2), int16_t((stop.left + stop.right) / 2)});
  // Three pixels to the right of STOP is already on the status strip, which starts 2 pixels after
  // the button.
  const Point beside = Global(Point{int16_t((stop.top + stop.bottom) / 2), int16_t(stop.right + 3)});
  const int32_t beeps = GetSysBeepCount();
  EXPECT_FALSE(CheckToolbarStop(beside));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(GetSysBeepCount(), beeps);
  // One call does the whole press: it shows the pressed picture, waits 5 ticks, releases the
  // button, beeps once and sends the stop event.
  EXPECT_TRUE(CheckToolbarStop(centre));
  EXPECT_EQ(gStopPictDuringPress, 31410) << "pressed while the 5 ticks pass";
  EXPECT_EQ(gDelays, std::vector<int32_t>{5});
  EXPECT_EQ(StopPicture(), 31310) << "released again";
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(gCalls, std::vector<std::string>{"event 38"});
  EXPECT_EQ(ToolbarViewBarMode(), 2);
  const ButtonPictEntry* e = TKButtonPictAt(TKFindButtonPict(kToolbarWindow, kToolbarStopItem));
  ControlHandle c = TKGetItemControl(kToolbarWindow, kToolbarStopItem);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(c, nullptr);
  // The picture table and the control each hold a rectangle of their own. If the layout moved just
  // one of them, the button would be drawn in one place and react in another.
  EXPECT_TRUE(EqualRect(&e->rect, &(**c).contrlRect)) << "the button's control is where its picture is";
  EXPECT_TRUE(EqualRect(&e->rect, &stop));
}

TEST_F(DisplayToolbarTest, TheStopPollTakesAClickOnTheButtonAndLeavesOthersAlone) {
  OpenWithPalettes(0, 30);
  const StopPollHooks savedStop = GetStopPollHooks();
  // Makes the toolbar's check part of PollStopRequest. The earlier poll hooks are saved first,
  // since this replaces them.
  InstallToolbarServices();
  const Rect stop = Box(10);
  struct Case { Point local; bool stops; };
  const Case cases[] = {{Point{int16_t((stop.top + stop.bottom) / 2), int16_t(stop.left + 3)}, true},
                        {Point{int16_t((stop.top + stop.bottom) / 2), int16_t(stop.left - 5)}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stops ? "on STOP" : "beside it");
    // Clears events left by the opening or by the case before, so the poll meets just the click
    // posted below. The click beside STOP may still be in the queue, which is why the queue is
    // flushed after the loop too.
    FlushEvents(everyEvent, 0);
    EventRecord down{};
    down.what = mouseDown;
    down.where = Global(c.local);
    ASSERT_EQ(PostEventRecord(down), noErr);
    const int32_t beeps = GetSysBeepCount();
    EXPECT_EQ(PollStopRequest(), c.stops);
    EXPECT_EQ(GetSysBeepCount() - beeps, c.stops ? 1 : 0);
  }
  FlushEvents(everyEvent, 0);
  SetStatusMessageHook(nullptr);
  SetStopPollHooks(savedStop);
  SetProgressDisplayHooks({});
}

// ---- drawn

TEST_F(DisplayToolbarTest, TheToolbarDrawsInOneAndInTwoRows) {
  Rect screen{};
  GetMainDeviceBounds(&screen);
  // The program's own button look, which draws the STOP button's picture.
  SetCdefProc(0, ControlDefProc0);
  // A width of 800 keeps one row and 560, being below 640, gives two, so both layouts have a
  // golden of their own.
  for (const int16_t width : {int16_t(800), int16_t(560)}) {
    SCOPED_TRACE(width);
    OpenWithPalettes(int16_t(screen.right - screen.left - width), 0);
    // Item 4 goes on and item 5 off, so the golden shows both changed from the stored start state.
    HandleDisplayBarItem(4);
    HandleDisplayBarItem(5);
    SetToolbarMessage("Toolpath done:");
    WindowPtr w = GetWindowOfNumber(kToolbarWindow);
    InvalWindowRect(w, &w->portRect);
    DrawDialog(w);
    // The items are drawn before the progress strip, so that the strip is painted over a finished
    // toolbar and not erased by it.
    TKDrawVisibleItems(kToolbarWindow);
    ShowToolbarProgress("Toolpath done:", 0, false, false);
    // The run must begin at 0 before it moves to 0.4, or the width of an earlier run could remain.
    // With a strip 160 wide, 64 pixels are filled.
    ShowToolbarProgress("Toolpath done:", 0.4, false, false);
    const std::string name = width == 800 ? "display_toolbar_one_row" : "display_toolbar_two_rows";
    const std::string drawn = ::testing::TempDir() + name + ".png";
    ASSERT_TRUE(SavePortAsPNG(GetWindowPort(w), drawn.c_str()));
    DecodedPNG shown;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(drawn.c_str(), &shown, &error)) << error;
    // An empty result means that the images match; otherwise the text says what differs.
    EXPECT_EQ(kvtest::CompareImageWithGolden(shown, std::string(KV_APP_TEST_DATA) + "/" + name + ".png", name, drawn), "");
    CloseSlotWindow(kToolbarWindow);
    CloseSlotWindow(4);
  }
  // The button procedure is set for the whole process, so it is taken out again for the tests that
  // follow.
  SetCdefProc(0, nullptr);
}

// An update of the toolbar, routed as the event loop routes it, draws every switch and leaves no
// update behind (a drawing that invalidated again would be routed for ever). Each switch's part
// of the port is its picture file: on, the pressed picture (number + 100).
TEST_F(DisplayToolbarTest, AnUpdateDrawsTheSwitchesAndLeavesNoUpdatePending) {
  // The toolkit's draw hook as the program installs it at load time (another suite of this
  // process may have cleared the hook table).
  ZMKXSetEventHook(5, TKEventHook, &gDlogTKInit);
  OpenWithPalettes(0, 0);
  HandleDisplayBarItem(4);
  WindowPtr w = GetWindowOfNumber(kToolbarWindow);
  ASSERT_NE(w, nullptr);
  {
    CPortContext saved;
    SetPort(w);
    // Wipes what the opening and the click have drawn, so the pictures found later must come from
    // the update itself.
    EraseRect(&w->portRect);
  }
  // Marks the whole content for redrawing, since the erase alone does not ask for an update.
  InvalWindowRect(w, &w->portRect);
  RouteUpdate(w);
  RgnHandle left = NewRgn();
  GetWindowUpdateRgn(w, left);
  EXPECT_TRUE(EmptyRgn(left)) << "the update was not consumed";
  DisposeRgn(left);
  EventRecord e{};
  // The region check covers the window's own state; this one looks in the event queue with a mask
  // that lets through update events only.
  EXPECT_FALSE(GetNextEvent(updateMask, &e)) << "another update was posted by the drawing";

  const std::string drawn = ::testing::TempDir() + "toolbar_update.png";
  ASSERT_TRUE(SavePortAsPNG(GetWindowPort(w), drawn.c_str()));
  DecodedPNG port;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(drawn.c_str(), &port, &error)) << error;
  struct Case {
    int16_t item;
    int picture;
  };
  // Item 4 was switched on by the click above, item 5 is on from the stored record and item 8 is
  // off in it. So two switches must show the picture 100 higher and one the plain picture.
  for (const Case& c : {Case{4, 31404}, Case{5, 31405}, Case{8, 31308}}) {
    SCOPED_TRACE(c.item);
    DecodedPNG picture;
    const std::string file = std::string(KV_RESOURCES_SOURCE) + "/images/toolbar/p" + std::to_string(c.picture) + ".png";
    ASSERT_TRUE(ReadPNGFile(file.c_str(), &picture, &error)) << error;
    const Rect box = TKGetItemRecRect(kToolbarWindow, c.item);
    // The sizes are compared first, because the loops below run over the picture's width and
    // height and would read the wrong part of the port for an item of another size.
    ASSERT_EQ(box.right - box.left, picture.width);
    ASSERT_EQ(box.bottom - box.top, picture.height);
    // Counts differing colour values over the whole switch, three to a pixel, so a failure tells a
    // slight difference from a missing picture.
    int differ = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        for (int k = 0; k < 3; ++k)
          differ += port.rgb[size_t(((box.top + y) * port.width + box.left + x) * 3 + k)] !=
                    picture.rgb[size_t((y * picture.width + x) * 3 + k)];
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace

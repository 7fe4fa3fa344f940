/*
 * Checks what the program stores, resizes and answers for windows in the window table, using
 * headless windows: the bounds saved in DLOG and WIND records, the user state, the lists inside
 * list windows and the test for a held click. The fixture's hooks answer from globals that a test
 * sets and append what they are told to vectors. The file tests open a resource file, save by
 * window number and read the record back. The held-click tests run on a simulated clock that
 * advances with each reading and can release the mouse button at a chosen one.
 */
#include "app/tests/app_test_support.h"
#include "app/window_table.h"
#include "platform/resource_records.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr Rect kStart{40, 40, 120, 160};  // content 120 wide, 80 high

// The title and the item list id are there so that a test can show that a save replaces the bounds
// and keeps the rest of the record.
std::vector<uint8_t> DlogBytes(const Rect& r, int16_t items = 300) {
  DlogRecord rec;
  rec.bounds = RecRect{r.top, r.left, r.bottom, r.right};
  rec.procID = documentProc;
  rec.itemsID = items;
  rec.title = "Spreadsheet";
  return EncodeDlog(rec);
}

std::vector<uint8_t> WindBytes(const Rect& r) {
  WindRecord rec;
  rec.bounds = RecRect{r.top, r.left, r.bottom, r.right};
  rec.procID = zoomDocProc;
  rec.title = "List";
  return EncodeWind(rec);
}

// What the hooks saw and answer.
bool gCollapsed = false;
Rect gFullRect{};
// -1 stands for no known height: the hook then answers false and leaves the caller's value as it
// was.
int16_t gUnrolled = -1;
bool gSubclassed = false;
// Window, item, width and height of each list resize. The hooks only append, so a loop over cases
// has to clear these vectors before each call.
std::vector<std::tuple<int, int, int, int>> gResized;
std::vector<int> gRedrawn;
std::vector<std::pair<int, int>> gLaidOut;
uint32_t gTick = 0;
// The clock reading at which the button comes up. 0 means never, because the first reading already
// gives 1.
uint32_t gReleaseAt = 0;
Point gMouse{};
Rect gItem{10, 20, 50, 100};  // local: 80 wide, 40 high

// Time passes only by being read, so a loop that waits on the clock ends without real waiting. The
// button is released before the reading is returned, so a caller that sees tick 6 also finds the
// button up if gReleaseAt is 6.
uint32_t TestTicks() {
  ++gTick;
  if (gTick == gReleaseAt) SetMouseState(gMouse, false);
  return gTick;
}

class WindowBoundsTest : public apptest::AppTest {
 protected:
  void SetUp() override {
    apptest::AppTest::SetUp();
    ClearWindowTable();
    gCollapsed = false;
    gUnrolled = -1;
    gSubclassed = false;
    gResized.clear();
    gRedrawn.clear();
    gLaidOut.clear();
    gTick = gReleaseAt = 0;
    WindowTableHooks hooks;
    hooks.collapsedFullRect = [](int16_t, Rect* r) {
      if (gCollapsed) *r = gFullRect;
      return gCollapsed;
    };
    hooks.unrolledHeight = [](int16_t, int16_t* h) {
      if (gUnrolled >= 0) *h = gUnrolled;
      return gUnrolled >= 0;
    };
    hooks.resizeItemList = [](int16_t w, int16_t item, int16_t width, int16_t height) {
      gResized.emplace_back(w, item, width, height);
    };
    hooks.redrawListWindow = [](int16_t w) { gRedrawn.push_back(w); };
    hooks.layoutSolidList = [](int16_t w, int32_t layout) { gLaidOut.emplace_back(w, layout); };
    // The rectangle is filled in even for a negative item, so the caller has to go by the result
    // and not by the rectangle.
    hooks.itemRect = [](int16_t, int16_t item, Rect* r) {
      *r = gItem;
      return item >= 0;
    };
    hooks.tickCount = TestTicks;
    SetWindowTableHooks(hooks);
    EventPendingHooks pending;
    pending.isNativeSubclassedWindow = [](int16_t) { return gSubclassed; };
    SetEventPendingHooks(pending);
  }
  void TearDown() override {
    SetMouseState(Point{0, 0}, false);
    // The windows are reached through the table, so they are disposed before it is cleared. A test
    // that disposes one itself must empty its slot, or it would be disposed again here.
    for (int16_t n = 0; n < kWindowCount; ++n)
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
    ClearWindowTable();
    SetWindowTableHooks({});
    apptest::AppTest::TearDown();
  }

  // Makes the window at kStart and then moves its content to (h, v). With the defaults its global
  // bounds are top 100, left 200, bottom 180, right 320, the numbers the tests expect. A resFile
  // of -1 means that the window has no resource file.
  WindowPtr Open(int16_t number, int16_t resFile, int16_t h = 200, int16_t v = 100) {
    WindowPtr w = NewCWindow(nullptr, &kStart, reinterpret_cast<ConstStr255Param>("\x01w"), true,
                             documentProc, kFirstWindowOfClass(), true, 0);
    MoveWindow(w, h, v, false);
    gWindowTable[number].window = w;
    gWindowTable[number].resFile = resFile;
    return w;
  }

  // A resource file of its own holding the given records, opened for writing.
  int16_t OpenFile(const std::string& name, const std::vector<kvtest::Res>& resources) {
    path_ = root_ + name;
    kvtest::MakeResFile(path_, resources);
    const int16_t ref = openresfile(path_.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0);
    return ref;
  }

  // Reads the record from the file at the path, so the tests close the file first to have the
  // changes written. The two types have different layouts and need their own decoders, though both
  // begin with the bounds.
  static Rect Stored(const std::string& path, ResType type, int16_t id) {
    const std::vector<uint8_t> bytes = apptest::ReadResource(path, type, id);
    RecRect b;
    if (type == FourCC("DLOG")) {
      DlogRecord r;
      EXPECT_EQ(DecodeDlog(bytes.data(), bytes.size(), &r), noErr);
      b = r.bounds;
    } else {
      WindRecord r;
      EXPECT_EQ(DecodeWind(bytes.data(), bytes.size(), &r), noErr);
      b = r.bounds;
    }
    return Rect{b.top, b.left, b.bottom, b.right};
  }

  std::string path_;
};

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(WindowBoundsTest, DialogBoundsAreStoredInTheWindowsOwnFile) {
  struct Case {
    const char* what;
    bool collapsed;
    Rect full;
    bool rolledUp;
    int16_t unrolled;
    Rect expected;  // global
  };
  const Case cases[] = {
      {"open window", false, {}, false, -1, {100, 200, 180, 320}},
      // The full size of a collapsed window, from its own top-left corner.
      {"collapsed", true, {0, 0, 150, 90}, false, -1, {100, 200, 250, 290}},
      {"rolled up", false, {}, true, 130, {100, 200, 230, 320}},
      // A rolled-up window without an unrolled height keeps what it has.
      {"rolled up, no height known", false, {}, true, -1, {100, 200, 100, 320}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect old{10, 10, 20, 20};
    // Another file opened later holds a DLOG of the same id: it is not the window's.
    const int16_t ref = OpenFile("own.rsc", {{FourCC("DLOG"), 300, DlogBytes(old)}});
    kvtest::MakeResFile(root_ + "other.rsc", {{FourCC("DLOG"), 300, DlogBytes(old)}});
    // Opened last, this file is the current one, so a plain lookup of DLOG 300 would find its
    // record first. The save must go to the window's own file and then make this one current
    // again.
    const int16_t other = openresfile((root_ + "other.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(other, 0);
    WindowPtr w = Open(7, ref);
    gCollapsed = c.collapsed;
    gFullRect = c.full;
    gUnrolled = c.unrolled;
    const Rect port = w->portRect;
    if (c.rolledUp) w->portRect.bottom = w->portRect.top;  // as the window layout rolls it up

    SaveDialogBounds(300, 7);
    // The rolled-up rectangle is needed only during the save; the window gets its real one back
    // before it is disposed.
    w->portRect = port;

    EXPECT_EQ(CurResFile(), other) << "the current file is given back";
    CloseResFile(other);
    CloseResFile(ref);
    EXPECT_TRUE(Same(Stored(path_, FourCC("DLOG"), 300), c.expected));
    EXPECT_TRUE(Same(Stored(root_ + "other.rsc", FourCC("DLOG"), 300), old));
    // The rest of the record is kept.
    DlogRecord rec;
    const std::vector<uint8_t> bytes = apptest::ReadResource(path_, FourCC("DLOG"), 300);
    ASSERT_EQ(DecodeDlog(bytes.data(), bytes.size(), &rec), noErr);
    EXPECT_EQ(rec.title, "Spreadsheet");
    EXPECT_EQ(rec.itemsID, 300);
    DisposeWindow(w);
    gWindowTable[7].window = nullptr;
  }
}

TEST_F(WindowBoundsTest, NothingIsWrittenWithoutAWindowAFileOrAGoodRecord) {
  const Rect old{10, 10, 20, 20};
  std::vector<uint8_t> damaged = DlogBytes(old);
  damaged.resize(12);  // the bounds are there, the rest of the record is not
  const int16_t ref = OpenFile("own.rsc", {{FourCC("DLOG"), 300, DlogBytes(old)},
                                           {FourCC("DLOG"), 301, damaged}});
  // Copied after the cut to 12 bytes, so the comparison at the end shows that the damaged record
  // was not repaired, completed or partly overwritten.
  const std::vector<uint8_t> before301 = damaged;

  SaveDialogBounds(300, 7);  // empty slot
  WindowPtr w = Open(7, -1);
  SaveDialogBounds(300, 7);  // no resource file
  gWindowTable[7].resFile = ref;
  SaveDialogBounds(302, 7);  // no such resource
  SaveDialogBounds(301, 7);  // damaged record
  gSubclassed = true;
  SaveDialogBounds(302, 7);  // subclassed, but not in native mode: still nothing to write
  SaveDialogBounds(300, -3);
  SaveDialogBounds(300, kNoWindow);
  // A number whose slot holds a window already disposed.
  gWindowTable[8].window = w;
  // Slot 8 now holds the pointer alone, and the window is disposed behind its back, so the save
  // must notice a stale pointer. The slot is emptied after the call to keep the teardown from
  // disposing the window a second time.
  gWindowTable[7].window = nullptr;
  DisposeWindow(w);
  gWindowTable[8].resFile = ref;
  SaveDialogBounds(300, 8);
  gWindowTable[8].window = nullptr;

  CloseResFile(ref);
  EXPECT_TRUE(Same(Stored(path_, FourCC("DLOG"), 300), old));
  EXPECT_EQ(apptest::ReadResource(path_, FourCC("DLOG"), 301), before301);
  EXPECT_TRUE(apptest::ReadResource(path_, FourCC("DLOG"), 302).empty());
}

TEST_F(WindowBoundsTest, AReadOnlyFileKeepsItsRecordEvenInMemory) {
  const Rect old{10, 10, 20, 20};
  path_ = root_ + "ro.rsc";
  kvtest::MakeResFile(path_, {{FourCC("DLOG"), 300, DlogBytes(old)}});
  const int16_t ref = openresfile(path_.c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  Open(7, ref);
  SaveDialogBounds(300, 7);
  // Get1Resource looks in the current file only. It is asked while the file is still open, so a
  // record changed in memory and merely not written would show up here.
  UseResFile(ref);
  Handle h = Get1Resource(FourCC("DLOG"), 300);
  ASSERT_NE(h, nullptr);
  DlogRecord rec;
  ASSERT_EQ(DecodeDlog(*h, size_t(GetHandleSize(h)), &rec), noErr);
  EXPECT_EQ(rec.bounds, (RecRect{10, 10, 20, 20}));
  CloseResFile(ref);
}

TEST_F(WindowBoundsTest, TextListWindowsKeepThePreviousBoundsAsTheirUserState) {
  const Rect old{60, 70, 260, 370};
  const int16_t ref = OpenFile("lists.rsc", {{FourCC("WIND"), 129, WindBytes(old)},
                                             {FourCC("WIND"), 1000, WindBytes(old)}});
  WindowPtr list = Open(53, ref);
  WindowPtr other = Open(12, ref, 30, 50);
  const Rect otherState = other->userState;

  SaveWindowBounds(129, 53);
  SaveWindowBounds(1000, 12);

  // The user state receives the bounds the record held before the save, while the file receives
  // the window's present ones.
  EXPECT_TRUE(Same(list->userState, old));
  EXPECT_TRUE(Same(other->userState, otherState)) << "only windows 53 to 55 take it";
  CloseResFile(ref);
  EXPECT_TRUE(Same(Stored(path_, FourCC("WIND"), 129), Rect{100, 200, 180, 320}));
  EXPECT_TRUE(Same(Stored(path_, FourCC("WIND"), 1000), Rect{50, 30, 130, 150}));
}

TEST_F(WindowBoundsTest, TheUserStateTakesTheCurrentGlobalBounds) {
  WindowPtr w = Open(115, -1, 300, 90);
  SetWindowUserState(115);
  EXPECT_TRUE(Same(w->userState, Rect{90, 300, 170, 420}));
  gCollapsed = true;
  gFullRect = Rect{0, 0, 200, 100};
  SetWindowUserState(115);
  // The full size is added to the window's corner: 90 + 200 = 290 for the bottom and 300 + 100 =
  // 400 for the right side.
  EXPECT_TRUE(Same(w->userState, Rect{90, 300, 290, 400}));
  SetWindowUserState(116);  // empty slot: nothing happens
  SetWindowUserState(-1);
}

TEST_F(WindowBoundsTest, ListWindowsResizeTheirListToTheWindow) {
  struct Case {
    int16_t window;
    Rect rect;
    std::vector<std::tuple<int, int, int, int>> resized;
    std::vector<int> redrawn;
    std::vector<std::pair<int, int>> laidOut;
  };
  const Case cases[] = {
      // Whole rows of 20 pixels; the scroll bar takes 16 of the width.
      {7, {0, 0, 219, 300}, {{7, 2, 284, 200}}, {7}, {}},
      {86, {10, 10, 70, 110}, {{86, 2, 84, 60}}, {86}, {}},
      {87, {0, 0, 219, 300}, {{87, 1, 284, 203}}, {}, {}},
      {115, {0, 0, 100, 100}, {}, {}, {{115, 0}}},
      {127, {0, 0, 100, 100}, {}, {}, {{127, 1}}},
      {53, {0, 0, 100, 100}, {}, {}, {}},
      // Smaller than the scroll bar: an empty list, never a negative size.
      {87, {0, 0, 10, 10}, {{87, 1, 0, 0}}, {}, {}},
      {7, {0, 0, 0, 0}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gResized.clear();
    gRedrawn.clear();
    gLaidOut.clear();
    // For window 7 a rectangle 300 wide and 219 high gives a list of 300 - 16 = 284 by 200, ten
    // whole rows. Window 87 loses 16 of its height as well and is not rounded to rows: 219 - 16 =
    // 203. An empty rectangle for window 7 tells no hook anything.
    EXPECT_EQ(ListWindowGrowHook(0, &c.rect, &c.window), 0);
    EXPECT_EQ(gResized, c.resized);
    EXPECT_EQ(gRedrawn, c.redrawn);
    EXPECT_EQ(gLaidOut, c.laidOut);
  }
}

TEST_F(WindowBoundsTest, TheResizeHookIgnoresFlagsMissingRecordsAndNativeWindows) {
  const Rect r{0, 0, 219, 300};
  const int16_t seven = 7;
  EXPECT_EQ(ListWindowGrowHook(1, &r, &seven), 0);
  EXPECT_EQ(ListWindowGrowHook(0, nullptr, &seven), 0);
  EXPECT_EQ(ListWindowGrowHook(0, &r, nullptr), 0);
  gSubclassed = true;
  EXPECT_EQ(ListWindowGrowHook(0, &r, &seven), 0);
  EXPECT_TRUE(gResized.empty());
  EXPECT_TRUE(gRedrawn.empty());
}

TEST_F(WindowBoundsTest, AHeldClickIsToldFromAClick) {
  struct Case {
    const char* what;
    int16_t item;
    Point local;       // where the button is down
    bool down;
    uint32_t release;  // tick at which the button comes up, 0 never
    bool held;
    bool atOnce;       // answered before the clock was read
  };
  // Item 10..50 high, 20..100 wide: the corner zone is below v 40 and left of h 40.
  const Case cases[] = {
      {"lower-left corner", 3, {45, 25}, true, 0, true, true},
      {"on the three-quarter line", 3, {40, 25}, true, 0, true, false},
      {"on the quarter line", 3, {45, 40}, true, 0, true, false},
      {"outside the item", 3, {55, 25}, true, 0, true, false},
      {"upper part, held", 3, {15, 25}, true, 0, true, false},
      {"upper part, released in time", 3, {15, 25}, true, 6, false, false},
      {"released on the tenth tick", 3, {15, 25}, true, 11, false, false},
      {"corner, button already up", 3, {45, 25}, false, 0, false, false},
      {"no item, held", -1, {45, 25}, true, 0, true, false},
      {"no item, released", -1, {45, 25}, true, 4, false, false},
  };
  WindowPtr w = Open(13, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gTick = 0;
    gReleaseAt = c.release;
    // The window's content starts at v 100, h 200, so the local point (45, 25) is pressed at (145,
    // 225) on the screen.
    gMouse = Point{int16_t(c.local.v + 100), int16_t(c.local.h + 200)};
    SetMouseState(gMouse, c.down);
    EXPECT_EQ(IsClickHeld(13, c.item), c.held);
    if (c.atOnce) {
      EXPECT_EQ(gTick, 0u);
    } else if (c.held) {
      // The first reading is 1 and the wait ends once more than 10 ticks have passed: 11 - 1 is
      // not enough, 12 - 1 is. A release at reading 11 therefore still counts as a click.
      EXPECT_EQ(gTick, 12u) << "more than 10 ticks after the first";
    }
  }
  (void)w;
}

TEST_F(WindowBoundsTest, AQueuedReleaseEndsTheHold) {
  Open(13, -1);
  // Local (15, 25), in the upper part of the item, so the answer depends on waiting. The button
  // state stays down throughout; only the queued mouseUp can end the hold.
  gMouse = Point{115, 225};
  SetMouseState(gMouse, true);
  EventRecord up{};
  up.what = mouseUp;
  up.where = gMouse;
  ASSERT_EQ(PostEventRecord(up), noErr);
  EXPECT_FALSE(IsClickHeld(13, 3));
  FlushEvents(everyEvent, 0);
}

}  // namespace

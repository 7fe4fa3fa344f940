// The process dialog frame over headless windows: a test dialog of window 131 with its tab bar
// and tab windows of test DLOGs, built by the frame's protocol; what a tab show, a click in the
// tab bar and the dialog's end do to the windows, and the default-item table.
#include "ui/processdlg/proc_dlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "platform/resource_records.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/tests/wind_dlog_support.h"

namespace {

// The three numbers are resource ids that SetUp fills itself: two dialogs and the string list with
// the tab titles.
constexpr int16_t kFrameDlog = 3300, kTabDlog = 3301, kTitles = 3302;

// Window numbers in the order the close hook was asked for them, whether or not a window was
// there. It is a global because the hook is a lambda without captures.
std::vector<int16_t> gClosed;

// The answer 100 + tab shows that a result came through TabShown: ShowTab(4) gives 104, while a
// click that shows nothing gives 0.
class TestProcDlog : public CProcDlog {
 public:
  TestProcDlog() : CProcDlog(kFrameDlog, kProcDlogWindow) {}
  int16_t TabShown(int16_t tab) override {
    shown.push_back(tab);
    return int16_t(100 + tab);
  }
  std::vector<int16_t> shown;
};

// A snapshot taken while a tab is being made. The bar's selection moves on with each further tab,
// so it can't be checked afterwards.
struct Made {
  int16_t tab, window, currentThen;
  bool parentIs131;
};

class ProcDlogFrame : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    gClosed.clear();
    DitlRecord frame;
    frame.items.push_back({0, {4, 4, 40, 396}, userItem, ""});  // the tab bar
    AddDialog(kFrameDlog, Rect{60, 60, 360, 460}, frame);
    DitlRecord tab;
    // Twelve edit items, 20 apart and 16 high. Build gives tab n the default item n + 1, so seven
    // tabs need at least eight of them.
    for (int i = 0; i < 12; ++i) tab.items.push_back({0, {int16_t(10 + 20 * i), 10, int16_t(26 + 20 * i), 90}, editText, "1"});
    AddDialog(kTabDlog, Rect{100, 64, 340, 456}, tab);
    Add("STR#", kTitles, EncodeStrList({"Main", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"}));
    AddPicture(161, 6, 20, 0xff808080);
    AddPicture(162, 6, 20, 0xff808080);
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = file_;
    ToolkitHooks tk;
    // A window with an object is closed by deleting the object. The tab windows come from
    // NewDlogWindow and take the second way, where the window and the item records are disposed by
    // hand. The slot's pointers are cleared so that nothing later uses or disposes them again; a
    // slot that is already empty passes through unharmed.
    tk.closeWindowByNumber = [](int16_t n) {
      gClosed.push_back(n);
      if (CWind* object = WindowObjectOf(n)) {
        delete object;
        return;
      }
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window) DisposeWindow(slot->window);
      slot->window = nullptr;
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
      slot->itemRecords = nullptr;
    };
    SetToolkitHooks(tk);
    savedSilent_ = qvi_GetSilent();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    qvi_SetSilent(savedSilent_);
    OSKClearMessageBoxLog();
    refnums.lumStrRefNum = savedLang_;
    WindowObjectTest::TearDown();
  }
  // The dialog with `count` tabs built by the frame's protocol; made lists the tabs as made.
  TestProcDlog* Build(int16_t count) {
    // The caller owns the dialog and deletes it, which also closes the tab windows through the
    // hook. The checks in here are EXPECTs because gtest's ASSERT macros can't be used in a
    // function that returns a value.
    auto* d = new TestProcDlog;
    EXPECT_TRUE(d->HasWindow());
    BuildProcDlogTabs(
        d, count, kTitles,
        [](void* ctx, int16_t tab, int16_t window) -> int16_t {
          auto* made = static_cast<std::vector<Made>*>(ctx);
          // Read before the window is made, so it is the selection the frame had set before
          // calling back.
          const int16_t current = TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem);
          EXPECT_TRUE(NewDlogWindow(kTabDlog, window));
          made->push_back({tab, window, current,
                           ZMKXGetCreationParent(GetWindowOfNumber(window)) == GetWindowOfNumber(kProcDlogWindow)});
          // The returned number becomes the tab's default item. One more than the tab number keeps
          // the two from being mistaken for each other: tab 4 gets item 5.
          return int16_t(tab + 1);
        },
        &made_);
    // OnTab works from the tab width and height, which are -1 after construction, so the tabs have
    // to be measured before any click.
    TKMeasureTabs(kProcDlogWindow, kProcTabBarItem);
    return d;
  }
  // A global point on tab n of the bar (0: left of the bar; -1 below the strip).
  Point OnTab(int16_t n) {
    const DlogItemRec* r = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    // Tabs repeat every tabWidth + 6, and the point is the middle of that stride. With a width of
    // 50 the stride is 56, and tab 3 is hit at left + 112 + 28. The item's own rectangle stands in
    // while the strip's bottom is still 0.
    const int16_t stride = int16_t(r->data.tabs.tabWidth + 6);
    const Rect area = r->data.tabs.strip.bottom ? r->data.tabs.strip : r->rect;
    Point local{int16_t(area.top + 3), int16_t(area.left + stride * (n - 1) + stride / 2)};
    if (n == 0) local.h = int16_t(area.left - 2);
    if (n == -1) local = Point{int16_t(area.top + r->data.tabs.tabHeight + 4), int16_t(area.left + 3)};
    return Global(GetWindowOfNumber(kProcDlogWindow), local);
  }
  // Build appends to this list, so a test that builds twice clears it in between.
  std::vector<Made> made_;
  int16_t savedLang_ = 0;
  int32_t savedSilent_ = 0;
};

std::vector<std::string> Alerts() {
  std::vector<std::string> out;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) out.push_back(r.text);
  return out;
}

TEST_F(ProcDlogFrame, ConstructionLeavesTheTabBarUnset) {
  auto* d = new TestProcDlog;
  ASSERT_TRUE(d->HasWindow());
  const DlogItemRec* r = TKItemRec(kProcDlogWindow, kProcTabBarItem);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data.tabs.selected, -1);
  EXPECT_EQ(r->data.tabs.tabWidth, -1);
  EXPECT_EQ(r->data.tabs.tabHeight, -1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GetTABDefET(d, i), 0) << i;
  EXPECT_TRUE(Alerts().empty());
}

// With seven tabs the entries run 7, 6, down to 1. Tab 1 is made last and is therefore the one
// selected at the end.
TEST_F(ProcDlogFrame, TabsAreMadeFromTheLastToTheFirst) {
  for (int16_t count : {int16_t(2), int16_t(7)}) {
    made_.clear();
    TestProcDlog* d = Build(count);
    ASSERT_EQ(made_.size(), size_t(count));
    for (int16_t i = 0; i < count; ++i) {
      const Made& m = made_[size_t(i)];
      EXPECT_EQ(m.tab, count - i);
      EXPECT_EQ(m.window, ProcTabWindow(m.tab));
      EXPECT_EQ(m.currentThen, m.tab);  // the bar shows the tab being made
      EXPECT_TRUE(m.parentIs131) << m.tab;
      EXPECT_EQ(GetTABDefET(d, m.tab), m.tab + 1);
    }
    EXPECT_EQ(TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem), 1);
    delete d;
  }
  // The parent is remembered for the tab windows only.
  EXPECT_EQ(ZMKXGetCreationParent(GetWindowOfNumber(kProcDlogWindow)), nullptr);
}

TEST_F(ProcDlogFrame, ClosingTheDialogClosesEveryTabWindow) {
  TestProcDlog* d = Build(7);
  for (int16_t t = 1; t <= 7; ++t) ASSERT_NE(GetWindowOfNumber(ProcTabWindow(t)), nullptr);
  delete d;
  // The numbers for tabs 1 to 7 are not consecutive: after 136 come 369 and 371. The exact list
  // also shows that window 131 itself does not go through the hook.
  EXPECT_EQ(gClosed, (std::vector<int16_t>{132, 133, 134, 135, 136, 369, 371}));
  for (int16_t t = 1; t <= 7; ++t) EXPECT_EQ(GetWindowOfNumber(ProcTabWindow(t)), nullptr) << t;
}

TEST_F(ProcDlogFrame, DefaultItemTable) {
  TestProcDlog* d = Build(2);
  struct Case {
    int32_t index;
    int16_t item;
    int32_t answer;
    const char* alert;
  };
  // Indices 0 to 7 are valid. Items are kept as unsigned 16-bit values, so -1 is stored and comes
  // back as 65535, while an answer of -1 means a bad index.
  const Case cases[] = {
      {0, 9, 9, nullptr}, {7, 44, 44, nullptr}, {3, 65535 - 65536, 65535, nullptr},
      {8, 5, -1, "Index too large!"}, {-1, 5, -1, "Index too large!"}, {100, 5, -1, "Index too large!"},
  };
  for (const Case& c : cases) {
    // A copy of the whole table, to show that a refused index changes none of the eight entries.
    const uint16_t before[8] = {d->tabDefaultItem[0], d->tabDefaultItem[1], d->tabDefaultItem[2], d->tabDefaultItem[3],
                                d->tabDefaultItem[4], d->tabDefaultItem[5], d->tabDefaultItem[6], d->tabDefaultItem[7]};
    OSKClearMessageBoxLog();
    SetTABDefET(d, c.index, c.item);
    EXPECT_EQ(GetTABDefET(d, c.index), c.answer) << c.index;
    if (c.alert) {
      // One text comes from the set and one from the get, in call order.
      EXPECT_EQ(Alerts(), (std::vector<std::string>{"SetTABDefET: Index too large!", "GetTABDefET: Index too large!"}))
          << c.index;
      EXPECT_TRUE(std::equal(before, before + 8, d->tabDefaultItem)) << c.index;
    } else {
      EXPECT_TRUE(Alerts().empty()) << c.index;
    }
  }
  delete d;
}

TEST_F(ProcDlogFrame, ShowTabBringsItsWindowForward) {
  TestProcDlog* d = Build(7);
  // All tab windows are hidden first, so that a visible one can only be the work of ShowTab.
  for (int16_t t = 1; t <= 7; ++t) HideWindow(GetWindowOfNumber(ProcTabWindow(t)));
  EXPECT_EQ(d->ShowTab(4), 104);
  WindowPtr w = GetWindowOfNumber(135);
  EXPECT_TRUE(w->visible);
  EXPECT_EQ(FrontWindow(), w);
  EXPECT_EQ(GetCurEditItem(135), 5);  // its default item holds the text
  EXPECT_TRUE(EmptyRgn(w->updateRgn));  // drawn at once, nothing left to update
  EXPECT_FALSE(GetWindowOfNumber(132)->visible);
  // Out of range: no window, but the tab is still told.
  WindowPtr front = FrontWindow();
  EXPECT_EQ(d->ShowTab(9), 109);
  EXPECT_EQ(d->ShowTab(0), 100);
  EXPECT_EQ(FrontWindow(), front);
  EXPECT_EQ(d->shown, (std::vector<int16_t>{4, 9, 0}));
  delete d;
}

TEST_F(ProcDlogFrame, InNativeModeATabIsBroughtForwardWithoutDrawing) {
  TestProcDlog* d = Build(3);
  HideWindow(GetWindowOfNumber(133));
  // The mode outlasts the dialog, so it is put back below. The checks in between are EXPECTs,
  // which carry on after a failure and still reach that line.
  ZMKXSetNativeModeForTests(true);
  EXPECT_EQ(d->ShowTab(2), 102);
  WindowPtr w = GetWindowOfNumber(133);
  EXPECT_EQ(FrontWindow(), w);
  EXPECT_FALSE(EmptyRgn(w->updateRgn));  // left to the native window's own update
  ZMKXSetNativeModeForTests(false);
  delete d;
}

TEST_F(ProcDlogFrame, TabBarClicks) {
  TestProcDlog* d = Build(5);
  TKSetTabEnabled(kProcDlogWindow, kProcTabBarItem, 3, false);
  struct Case {
    const char* what;
    int16_t on;
    int32_t answer;
    int16_t current;
    bool materialClosed;
  };
  // The cases share one dialog and depend on their order: the first four leave tab 1 current, the
  // fifth moves to tab 4 and the last returns from there.
  const Case cases[] = {
      {"the current tab", 1, 0, 1, false},   {"a disabled tab", 3, 0, 1, false},
      {"left of every tab", 0, 0, 1, false}, {"below the strip", -1, 0, 1, false},
      {"another tab", 4, 104, 4, true},      {"back to the first", 1, 101, 1, true},
  };
  for (const Case& c : cases) {
    // A click that changes the tab closes this window, so each case starts with a new one. The log
    // is cleared after that, leaving only what the click closed.
    ASSERT_TRUE(NewDlogWindow(kTabDlog, kMaterialDBWindow)) << c.what;
    gClosed.clear();
    d->shown.clear();
    EXPECT_EQ(d->TrackTabClick(OnTab(c.on), false), c.answer) << c.what;
    EXPECT_EQ(TKGetSelectedTab(kProcDlogWindow, kProcTabBarItem), c.current) << c.what;
    EXPECT_EQ(gClosed == std::vector<int16_t>{kMaterialDBWindow}, c.materialClosed) << c.what;
    EXPECT_EQ(GetWindowOfNumber(kMaterialDBWindow) == nullptr, c.materialClosed) << c.what;
    EXPECT_EQ(d->shown.size(), c.answer ? size_t(1) : size_t(0)) << c.what;
    // A refused click leaves the window open. It is disposed here directly, without the hook, so
    // that the next case can make it again under the same number.
    if (WindowPtr m = GetWindowOfNumber(kMaterialDBWindow)) {
      DisposeWindow(m);
      WindowSlotOf(kMaterialDBWindow)->window = nullptr;
    }
  }
  // The re-show flag shows the current tab again wherever the point is.
  d->shown.clear();
  // The point is left of the bar, where a plain click answered 0 above. Tab 1 is still current
  // from the last case, hence 101.
  EXPECT_EQ(d->TrackTabClick(OnTab(0), true), 101);
  EXPECT_EQ(d->shown, (std::vector<int16_t>{1}));
  delete d;
}

TEST_F(ProcDlogFrame, TheTabBarAsItIsDrawn) {
  // Five tabs, the first and the fourth marked, the third disabled, the second current.
  TestProcDlog* d = Build(5);
  TKMarkTab(kProcDlogWindow, kProcTabBarItem, 1, true);
  TKMarkTab(kProcDlogWindow, kProcTabBarItem, 4, true);
  TKSetTabEnabled(kProcDlogWindow, kProcTabBarItem, 3, false);
  TKSetSelectedTab(kProcDlogWindow, kProcTabBarItem, 2);
  WindowPtr w = GetWindowOfNumber(kProcDlogWindow);
  DrawDialog(w);
  // The image takes the dialog's full width of 400 and its top 60 rows, which hold the bar at rows
  // 4 to 40. An empty string from the comparison means a match.
  const DecodedPNG img = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), 400, 60);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "process_dialog_tabs.png", {}), "");
  delete d;
}

}  // namespace

// The process dialog's tab group over headless windows in their window-table slots: membership,
// where the pages go, the order after a click, the drag, hiding, highlighting, closing and the
// hand-over of the tab strip to the open process dialog.
#include "ui/framework/process_tab_group.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "document/tests/opcreate/creation_fixture.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

int16_t gTab = 0, gStrip = 0, gInset = 0;
bool gHasObject = false;
std::vector<std::tuple<int, int, bool>> gShown;  // type, tab, flag
std::vector<std::tuple<int, int, int, bool>> gClicks;  // type, v, h, reselect
std::vector<std::tuple<int, int, int>> gJournal;  // window, h, v
std::vector<int> gClosed;

class TabGroup : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    // A list of our own, whatever an earlier test left of the process groups.
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gTab = 0;
    gStrip = 22;
    gInset = 4;
    gHasObject = true;
    gShown.clear();
    gClicks.clear();
    gJournal.clear();
    gClosed.clear();
    ProcessTabHooks h;
    h.hasDialogObject = [](int16_t) { return gHasObject; };
    h.currentTab = [](int16_t) { return gTab; };
    h.storedStripHeight = [](int16_t) { return gStrip; };
    h.pageInset = [](int16_t) { return gInset; };
    h.showTabPage = [](int32_t type, int16_t tab, bool flag) { gShown.emplace_back(type, tab, flag); };
    h.tabStripClick = [](int32_t type, Point p, bool re) { gClicks.emplace_back(type, p.v, p.h, re); };
    SetProcessTabHooks(h);
    savedTk_ = GetToolkitHooks();
    ToolkitHooks tk = savedTk_;
    tk.journalWindowMove = [](int16_t n, Point p) { gJournal.emplace_back(n, p.h, p.v); };
    tk.closeWindowByNumber = [](int16_t n) { gClosed.push_back(n); };
    tk.isWindowCollapsed = nullptr;
    SetToolkitHooks(tk);
  }
  void TearDown() override {
    TearDownWindows();
    SetToolkitHooks(savedTk_);
    SetProcessTabHooks(ProcessTabHooks{});
    ClearQueuedMouseStates();
    CreationTest::TearDown();
  }
  void TearDownWindows() {
    for (int16_t n : open_) {
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
      gWindowTable[n].window = nullptr;
    }
    open_.clear();
  }
  // A window in slot n with its content at (top, left), in front of the others.
  WindowPtr Open(int16_t n, int16_t top = 100, int16_t left = 200, int16_t height = 300, int16_t width = 400) {
    const Rect r{top, left, int16_t(top + height), int16_t(left + width)};
    WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\0"), true, 0, kFirstWindowOfClass(),
                             false, 0);
    gWindowTable[n].window = w;
    open_.push_back(n);
    return w;
  }
  static Point Origin(int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(w));
    Point p{w->portRect.top, w->portRect.left};
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  // The window numbers of the window list, front to back, of the slots this test opened.
  std::vector<int> Order() const {
    std::vector<int> out;
    for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w))
      for (int16_t n : open_)
        if (gWindowTable[n].window == w) out.push_back(n);
    return out;
  }
  static void Process(int16_t n, int32_t kind) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, Info(0, kind));
  }

  std::vector<int16_t> open_;
  ToolkitHooks savedTk_;
};

TEST_F(TabGroup, MembershipOfTheMainWindowAndItsPages) {
  struct Case {
    int16_t number;
    bool tab, main, strip;
    int16_t groupMain;
  };
  const Case cases[] = {
      {131, false, true, true, 131}, {132, true, false, false, 131}, {136, true, false, false, 131},
      {369, true, false, false, 131}, {371, true, false, false, 131}, {96, false, false, true, kNoWindow},
      {137, false, false, false, kNoWindow}, {370, false, false, false, kNoWindow},
      {228, false, false, false, kNoWindow}, {130, false, false, false, kNoWindow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTabWindow(c.number), c.tab) << c.number;
    EXPECT_EQ(IsTabGroupMain(c.number), c.main) << c.number;
    EXPECT_EQ(HasTabStrip(c.number), c.strip) << c.number;
    EXPECT_EQ(GetTabGroupMain(c.number), c.groupMain) << c.number;
  }
  int16_t count = 0;
  Handle pages = nullptr;
  ASSERT_TRUE(GetTabWindows(131, &count, &pages));
  ASSERT_EQ(count, 7);
  ASSERT_EQ(GetHandleSize(pages), 14);
  const auto* numbers = reinterpret_cast<const int16_t*>(*pages);
  EXPECT_EQ(std::vector<int16_t>(numbers, numbers + 7), (std::vector<int16_t>{132, 133, 134, 135, 136, 369, 371}));
  DisposeHandle(pages);
  EXPECT_FALSE(GetTabWindows(132, &count, &pages));
  EXPECT_FALSE(GetTabWindows(96, &count, &pages));

  gTab = 6;
  EXPECT_EQ(GetCurrentTabWindow(131), 369);
  EXPECT_EQ(GetCurrentTab(134), 6);  // a page answers for its group
  gTab = 0;
  EXPECT_EQ(GetCurrentTabWindow(131), 132);
  EXPECT_EQ(GetCurrentTabWindow(132), kNoWindow);
}

TEST_F(TabGroup, OpeningPlacesEveryPageBelowTheStripAndShowsTheCurrentTab) {
  Open(131, 100, 200);
  WindowPtr p1 = Open(132, 10, 10, 50, 50);
  WindowPtr p3 = Open(134, 20, 500, 50, 50);
  struct Case {
    int16_t tab, inset, strip, shownTab;
  };
  for (const Case c : {Case{0, 4, 22, 1}, Case{3, 0, 30, 3}, Case{7, 8, 0, 7}}) {
    gTab = c.tab;
    gInset = c.inset;
    gStrip = c.strip;
    gShown.clear();
    ShowWindow(p1);
    ShowWindow(p3);
    OpenTabGroup(131);
    const Point want{int16_t(100 + c.inset + c.strip + 3), int16_t(200 + c.inset)};
    EXPECT_EQ(TabPagePlace(131).v, want.v);
    EXPECT_EQ(TabPagePlace(131).h, want.h);
    for (int16_t n : {int16_t(132), int16_t(134)}) {
      EXPECT_EQ(Origin(n).v, want.v) << n << " tab " << c.tab;
      EXPECT_EQ(Origin(n).h, want.h) << n << " tab " << c.tab;
      EXPECT_FALSE(GetWindowOfNumber(n)->visible) << n;  // the dialog shows the page it makes current
    }
    EXPECT_EQ(gShown, (std::vector<std::tuple<int, int, bool>>{{0, c.shownTab, true}})) << c.tab;
  }
  EXPECT_TRUE(gJournal.empty());  // placing the pages is not a move of the user's
}

TEST_F(TabGroup, MovingTheMainWindowTakesItsPagesAlongAndJournalsEachMove) {
  Open(131, 100, 200);
  Open(133, 0, 0, 50, 50);
  Open(369, 0, 0, 50, 50);
  Open(50, 60, 60, 50, 50);  // not of the group
  MoveTabGroup(131, Point{150, 260});
  EXPECT_EQ(Origin(131).v, 150);
  EXPECT_EQ(Origin(131).h, 260);
  for (int16_t n : {int16_t(133), int16_t(369)}) {
    EXPECT_EQ(Origin(n).v, 150 + 4 + 22 + 3) << n;
    EXPECT_EQ(Origin(n).h, 264) << n;
  }
  EXPECT_EQ(Origin(50).v, 60);
  EXPECT_EQ(gJournal, (std::vector<std::tuple<int, int, int>>{{131, 260, 150}, {133, 264, 179}, {369, 264, 179}}));
  gJournal.clear();
  // The pages alone, after a change of the strip, without journal records.
  gStrip = 40;
  RepositionTabPages(131);
  EXPECT_EQ(Origin(133).v, 150 + 4 + 40 + 3);
  EXPECT_EQ(Origin(131).v, 150);
  EXPECT_TRUE(gJournal.empty());
}

TEST_F(TabGroup, ADragOfTwoPixelsOrLessMovesNothing) {
  struct Case {
    int16_t dv, dh;
    bool moves;
  };
  const Case cases[] = {{2, 2, false}, {-2, 0, false}, {0, 2, false}, {0, 3, true}, {-3, 0, true}, {40, -25, true}};
  for (const Case& c : cases) {
    Open(131, 100, 200);
    Open(135, 0, 0, 50, 50);
    gJournal.clear();
    const Point start{90, 300};  // in the caption
    QueueMouseState(start, true);
    QueueMouseState(Point{int16_t(start.v + c.dv / 2), int16_t(start.h + c.dh / 2)}, true);
    QueueMouseState(Point{int16_t(start.v + c.dv), int16_t(start.h + c.dh)}, true);
    QueueMouseState(Point{int16_t(start.v + c.dv), int16_t(start.h + c.dh)}, false);
    DragTabGroup(131, start, nullptr);
    ClearQueuedMouseStates();
    const int16_t v = c.moves ? int16_t(100 + c.dv) : int16_t(100), h = c.moves ? int16_t(200 + c.dh) : int16_t(200);
    EXPECT_EQ(Origin(131).v, v) << c.dv << "," << c.dh;
    EXPECT_EQ(Origin(131).h, h) << c.dv << "," << c.dh;
    // The page follows the main window only when the group moves.
    EXPECT_EQ(Origin(135).v, c.moves ? v + 29 : 0) << c.dv << "," << c.dh;
    EXPECT_EQ(Origin(135).h, c.moves ? h + 4 : 0) << c.dv << "," << c.dh;
    EXPECT_EQ(gJournal.size(), c.moves ? 2u : 0u);
    TearDownWindows();
  }
  // A drop above the menu bar cancels.
  Open(131, 100, 200);
  const Point start{90, 300};
  QueueMouseState(start, true);
  QueueMouseState(Point{int16_t(GetMBarHeight() - 5), 300}, false);
  DragTabGroup(131, start, nullptr);
  EXPECT_EQ(Origin(131).v, 100);
}

TEST_F(TabGroup, OrderingPutsTheOtherPagesAndThenTheMainWindowBehindTheClickedPage) {
  Open(131);
  Open(132);
  Open(136);
  Open(134);
  Open(60);  // another window in front of the group
  OrderTabGroup(134);
  // 136 then 132 go behind 134; the main window behind 132, the last page moved.
  EXPECT_EQ(Order(), (std::vector<int>{60, 134, 132, 131, 136}));
  OrderTabGroup(60);  // not a page: nothing
  EXPECT_EQ(Order(), (std::vector<int>{60, 134, 132, 131, 136}));

  // Only one page open: the main window goes right behind it.
  TearDownWindows();
  Open(131);
  Open(133);
  Open(61);
  OrderTabGroup(133);
  EXPECT_EQ(Order(), (std::vector<int>{61, 133, 131}));
}

TEST_F(TabGroup, BringingTheGroupForwardSendsTheWindowsInFrontBehindItAndHighlightsTheMain) {
  WindowPtr main = Open(131);
  Open(135);
  Open(60);
  Open(61);
  HiliteWindow(main, false);
  BringTabGroupToFront(131, 131);
  EXPECT_EQ(Order().front(), 135);
  EXPECT_TRUE(main->hilited);
  // A click on a page leaves the order to the page's own activation.
  Open(62);
  HiliteWindow(main, false);
  BringTabGroupToFront(135, 131);
  EXPECT_EQ(Order().front(), 62);
  EXPECT_FALSE(main->hilited);
  // Another window than the main one is not handled.
  BringTabGroupToFront(60, 60);
  EXPECT_EQ(Order().front(), 62);
}

TEST_F(TabGroup, HidingHighlightingAndClosingActOnTheGroupOnly) {
  WindowPtr main = Open(131);
  WindowPtr a = Open(132);
  WindowPtr b = Open(371);
  WindowPtr other = Open(96);
  HideTabGroup(131, false);
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(a->visible);
  EXPECT_FALSE(b->visible);
  EXPECT_TRUE(other->visible);
  HideTabGroup(131, true);
  EXPECT_FALSE(main->visible);
  HideTabGroup(96, true);
  EXPECT_TRUE(other->visible);

  struct Step {
    bool hilite;
    int16_t number;
    bool after;
  };
  HiliteWindow(main, false);
  for (const Step s : {Step{true, 96, false}, Step{true, 131, false}, Step{true, 371, true}, Step{false, 96, true},
                       Step{false, 132, false}, Step{true, 132, true}, Step{false, 131, false}}) {
    if (s.hilite)
      HiliteTabGroupMain(s.number);
    else
      UnhiliteTabGroupMain(s.number);
    EXPECT_EQ(main->hilited, s.after) << (s.hilite ? "hilite " : "unhilite ") << s.number;
  }

  CloseTabWindows(96);
  EXPECT_TRUE(gClosed.empty());
  CloseTabWindows(131);
  EXPECT_EQ(gClosed, (std::vector<int>{132, 371}));  // only the open pages
}

TEST_F(TabGroup, TheTabStripGoesToTheDialogOfTheOpenProcessType) {
  struct Case {
    int32_t kind;
    bool withObject;
    int expectedType;  // -1: nobody is told
  };
  const Case cases[] = {{1, false, 1}, {2, false, 2}, {4, false, 4}, {3, true, 3}, {3, false, -1}, {0, true, 0}, {5, true, -1}};
  for (const Case& c : cases) {
    gShown.clear();
    gClicks.clear();
    gHasObject = c.withObject;
    Process(1, c.kind);
    SetCurrentProcess(1);
    ASSERT_EQ(GetOpenProcessType(), c.kind);
    ShowProcessTabPage(5, false);
    ClickProcessTabStrip(Point{12, 34}, true);
    if (c.expectedType < 0) {
      EXPECT_TRUE(gShown.empty()) << c.kind;
      EXPECT_TRUE(gClicks.empty()) << c.kind;
    } else {
      EXPECT_EQ(gShown, (std::vector<std::tuple<int, int, bool>>{{c.expectedType, 5, false}})) << c.kind;
      EXPECT_EQ(gClicks, (std::vector<std::tuple<int, int, int, bool>>{{c.expectedType, 12, 34, true}})) << c.kind;
    }
  }
}

}  // namespace

// Plain window objects: the slot life of a window (open, replace, close, live flags), the
// scroll-bar arithmetic and the tracking of its bars through queued mouse input, drags and
// sizes reported to the shell, and the picture controls' tracking.
#include "toolkit/wind/cwind.h"

#include "platform/controls.h"
#include "platform/menus.h"
#include "services/port_utils.h"
#include "toolkit/tests/wind_dlog_support.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using tktest::WindowObjectTest;

// The template number and the window number must stay distinct in use: the first picks the 'WIND'
// record, the second the slot in the window table. The drag test packs both into one integer as id
// * 1000 + number, 700030 here, which stays readable only while the number is below 1000.
constexpr int16_t kWind = 700;
constexpr int16_t kNumber = 30;
// Content 300 wide and 200 high at (40, 40).
const Rect kBounds{40, 40, 240, 340};

// One (dh, dv) pair per Scroll call, oldest first, horizontal before vertical. Probe windows all
// write to this one list, so a test with two of them alive would see their scrolls mixed.
std::vector<std::pair<int, int>> gScrolls;
// Runs in step with gScrolls: entry i is the tracked window at the moment of scroll i, null when
// no action procedure was driving it.
std::vector<CWind*> gTrackingSeen;
// Raised by the destructor, so the deletes made by the previous test's TearDown count too; SetUp
// must zero it again before a test can compare it.
int gDestroyed = 0;

// Records each scroll and then passes it on, so the window under test still moves its content as a
// plain one would. Leaving out the call to the base would make the lists right while the window
// itself no longer scrolled.
class ProbeWindow : public CWind {
 public:
  // The two flags come horizontal first, then vertical, whereas GetScrollBar, PageSize and their
  // kin take one flag that is true for vertical. Construction already opens the window; a Scroll
  // made during it would run the base version and not be recorded, since the override is not
  // active until the base is built.
  ProbeWindow(int16_t n, bool h, bool v) : CWind(kWind, n, h, v) {}
  ~ProbeWindow() override { ++gDestroyed; }
  void Scroll(int16_t dh, int16_t dv, bool redraw) override {
    gScrolls.emplace_back(dh, dv);
    gTrackingSeen.push_back(GetTrackingWindow());
    CWind::Scroll(dh, dv, redraw);
  }
};

// Tests create windows with new and mostly leave them: the base TearDown finds each object through
// its slot and deletes it. An object no slot names has to be freed by the test itself.
class WindTest : public WindowObjectTest {
 protected:
  void SetUp() override {
    // Has to come first, because AddWind writes into the resource file that the base creates here.
    WindowObjectTest::SetUp();
    AddWind(kWind, kBounds);
    gScrolls.clear();
    gTrackingSeen.clear();
    gDestroyed = 0;
  }
  // Presses at a local point of the window, holds for `held` polls, releases there.
  static void QueueClick(WindowPtr w, Point local, int held) {
    // Converted once, before queueing, since mouse states are global. With held = 3 the queue gets
    // four states: three with the button down, then one up. The press that starts the click is not
    // among them; it reaches Click as the event from DownAt.
    const Point g = Global(w, local);
    for (int i = 0; i < held; ++i) QueueMouseState(g, true);
    QueueMouseState(g, false);
  }
  // Only the kind and the place are filled in; the rest, modifiers included, stays zero. Like
  // every Point here, the argument is vertical first: {175, 292} is 175 down and 292 across.
  static EventRecord DownAt(WindowPtr w, Point local) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = Global(w, local);
    return e;
  }
};

TEST_F(WindTest, AWindowOpensIntoItsSlotWithItsBarsPlaced) {
  auto* w = new ProbeWindow(kNumber, true, true);
  ASSERT_NE(w->GetWindow(), nullptr);
  const WindowSlotRec* slot = WindowSlotOf(kNumber);
  EXPECT_EQ(slot->window, w->GetWindow());
  EXPECT_EQ(slot->ownerObject, w);
  EXPECT_EQ(slot->kindTag, 0x57494E44);
  EXPECT_EQ(WindowObjectOf(kNumber), w);
  EXPECT_TRUE(GetLiveWindowFlag(kNumber));
  EXPECT_TRUE(EqualRect(&kBounds, &(const Rect&)w->GetBoundsRect()));
  EXPECT_FALSE(w->IsDialogObject());
  EXPECT_EQ(w->GetLineStep(true), 1);
  EXPECT_EQ(w->GetLineStep(false), 1);
  // Vertical bar: at the right edge less the width, from -1, height less the width plus 2.
  ControlHandle v = w->GetScrollBar(true);
  ControlHandle h = w->GetScrollBar(false);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  // Worked out for 300 x 200 content and bars 16 wide. Vertical: left 300 - 16 = 284, height 200 -
  // 16 + 2 = 186, so from -1 to 185. Horizontal: top 200 - 16 = 184, width 300 - 16 + 2 = 286, so
  // from -1 to 285. The outer edges lie on or beyond the window's frame, and the corner below and
  // beside the bars is left to the grow box.
  const Rect vr{-1, 284, 185, 300};
  const Rect hr{184, -1, 200, 285};
  EXPECT_TRUE(EqualRect(&(**v).contrlRect, &vr));
  EXPECT_TRUE(EqualRect(&(**h).contrlRect, &hr));
  EXPECT_EQ((**v).procID, scrollBarProc);
}

TEST_F(WindTest, AWindowWithoutBarsClicksNothing) {
  auto* w = new ProbeWindow(kNumber, false, false);
  EXPECT_EQ(w->GetScrollBar(true), nullptr);
  EXPECT_EQ(w->GetScrollBar(false), nullptr);
  // In the bottom right corner, where a window with bars has its grow box; without bars the click
  // is refused, so the caller still has to deal with it.
  EventRecord e = DownAt(w->GetWindow(), Point{195, 295});
  EXPECT_FALSE(w->Click(e));
}

TEST_F(WindTest, OpeningAtANumberInUseClosesTheWindowThere) {
  auto* first = new ProbeWindow(kNumber, false, false);
  // Copied now because the next constructor deletes `first`; from then on only this saved value
  // may be used, and only to ask whether it still names a window.
  WindowPtr firstWindow = first->GetWindow();
  // Without the shell's closer the toolkit deletes the object itself.
  auto* second = new ProbeWindow(kNumber, false, false);
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_NE(second->GetWindow(), nullptr);
  EXPECT_FALSE(IsValidWindowPtr(firstWindow));
  EXPECT_EQ(WindowObjectOf(kNumber), second);

  // With the shell's closer, it is asked.
  static std::vector<int16_t> closed;
  // Static so that the lambda, which captures nothing, can reach it. A static outlives the test,
  // hence the clear before use; the same pattern recurs in the hooks below.
  closed.clear();
  ToolkitHooks h;
  // The closer takes over the whole job, deletion included. The count of 2 afterwards shows that
  // the toolkit does not delete the object a second time.
  h.closeWindowByNumber = [](int16_t n) {
    closed.push_back(n);
    delete WindowObjectOf(n);
  };
  SetToolkitHooks(h);
  auto* third = new ProbeWindow(kNumber, false, false);
  EXPECT_EQ(closed, std::vector<int16_t>{kNumber});
  EXPECT_EQ(gDestroyed, 2);
  EXPECT_EQ(WindowObjectOf(kNumber), third);
}

TEST_F(WindTest, DestroyingClosesTheWindowAndKeepsTheLiveFlag) {
  static int uncollapsed = -1;
  ToolkitHooks h;
  h.uncollapseWindow = [](int16_t n) { uncollapsed = n; };
  SetToolkitHooks(h);
  auto* w = new ProbeWindow(kNumber, true, false);
  WindowPtr window = w->GetWindow();
  delete w;
  EXPECT_EQ(uncollapsed, kNumber);
  EXPECT_FALSE(IsValidWindowPtr(window));
  EXPECT_EQ(WindowSlotOf(kNumber)->window, nullptr);
  EXPECT_EQ(WindowSlotOf(kNumber)->ownerObject, nullptr);
  EXPECT_EQ(WindowSlotOf(kNumber)->resourceId, -1);
  // The live flag is separate from the slot and survives the window. CloseLiveWindows goes by the
  // flags, so a closer can be asked for a number whose slot is already empty.
  EXPECT_TRUE(GetLiveWindowFlag(kNumber));
}

TEST_F(WindTest, AMissingTemplateLeavesTheSlotEmpty) {
  // Number 999 was never added to the resource file. A local object is fine here because its slot
  // stays empty, so TearDown will not find it and delete it as well.
  CWind w(999, kNumber, true, true);
  EXPECT_EQ(w.GetWindow(), nullptr);
  EXPECT_EQ(WindowSlotOf(kNumber)->window, nullptr);
  EXPECT_EQ(WindowSlotOf(kNumber)->ownerObject, nullptr);
  EXPECT_EQ(w.GetScrollBar(true), nullptr);
  EventRecord e{};
  EXPECT_FALSE(w.Click(e));
}

TEST_F(WindTest, ContentWithinTheViewGivesAZeroRangeAndResetsTheDirection) {
  auto* w = new ProbeWindow(kNumber, true, true);
  // Gives ranges to leave behind: 1000 - 200 = 800 vertically and 1000 - 300 = 700 horizontally.
  // Value and offset are then set as a pair, the offset being the negative of the value;
  // SetScrollOffsets takes the horizontal one first.
  w->SetContentRect(Rect{0, 0, 1000, 1000});
  w->SetScrollValue(true, 50);
  w->SetScrollValue(false, 40);
  w->SetScrollOffsets(-40, -50);
  w->SetContentRect(Rect{0, 0, 150, 250});  // smaller than 200 x 300
  EXPECT_EQ(GetControlMaximum(w->GetScrollBar(true)), 0);
  EXPECT_EQ(GetControlMaximum(w->GetScrollBar(false)), 0);
  EXPECT_EQ(w->GetScrollValue(true), 0);
  EXPECT_EQ(w->GetScrollValue(false), 0);
  EXPECT_EQ(w->GetScrollOffset(true), 0);
  EXPECT_EQ(w->GetScrollOffset(false), 0);
}

TEST_F(WindTest, ShrinkingTheContentClampsTheValueAndMovesTheOffset) {
  auto* w = new ProbeWindow(kNumber, true, true);
  // The extent is the content less the whole window, with nothing taken off for the bars: 1000 -
  // 200 = 800 and 1300 - 300 = 1000.
  w->SetContentRect(Rect{0, 0, 1000, 1300});  // extents 800 and 1000
  EXPECT_EQ(w->ContentExtent(true), 800);
  EXPECT_EQ(w->ContentExtent(false), 1000);
  EXPECT_EQ(GetControlMaximum(w->GetScrollBar(true)), 800);
  w->SetScrollValue(true, 700);
  w->SetScrollOffsets(0, -700);
  // The range falls to 500 - 200 = 300, below the value of 700. Value, control and offset must all
  // follow, to 300, 300 and -300; if one lagged behind, the bar would no longer tell where the
  // content is drawn.
  w->SetContentRect(Rect{0, 0, 500, 1300});  // vertical extent 300
  EXPECT_EQ(w->GetScrollValue(true), 300);
  EXPECT_EQ(GetControlValue(w->GetScrollBar(true)), 300);
  EXPECT_EQ(GetControlMaximum(w->GetScrollBar(true)), 300);
  EXPECT_EQ(w->GetScrollOffset(true), -300);
  EXPECT_EQ(w->GetOrigin().v, -300);
  // The origin is the base plus the scroll offset on each axis: 9 - 300 = -291 vertically and 7 +
  // 0 = 7 horizontally. The base leaves the scroll offset as it was.
  w->SetBaseOffsets(7, 9);
  EXPECT_EQ(w->GetOrigin().v, -291);
  EXPECT_EQ(w->GetOrigin().h, 7);
}

TEST_F(WindTest, PageSizesFollowTheBarsAndTheScrollRectangle) {
  struct Case {
    bool h, v;
    int16_t vertical, horizontal;
  };
  // Window 300 x 200: vertical page = height - 10 (- 16 with a horizontal bar); horizontal
  // page = width - 16 (+ 16 without a vertical bar).
  const Case cases[] = {{true, true, 174, 284}, {false, true, 190, 284}, {true, false, 174, 300},
                        {false, false, 190, 300}};
  for (const Case& c : cases) {
    auto* w = new ProbeWindow(kNumber, c.h, c.v);
    EXPECT_EQ(w->PageSize(true), c.vertical) << c.h << c.v;
    EXPECT_EQ(w->PageSize(false), c.horizontal) << c.h << c.v;
    // Once set, the scroll rectangle replaces the window's size in the sum. It is 100 high and 50
    // wide, so the vertical page is 100 - 10 = 90, or 74 with a horizontal bar, and the horizontal
    // one 50, or 34 with a vertical bar.
    w->SetScrollRect(Rect{0, 0, 100, 50});
    EXPECT_EQ(w->PageSize(true), c.h ? 74 : 90);
    EXPECT_EQ(w->PageSize(false), c.v ? 34 : 50);
    delete w;
  }
}

// A click on a bar counts as handled even when nothing can move, so Click answers true while
// Scroll is not called at all, not even with a distance of zero.
TEST_F(WindTest, AnArrowAtTheEndOfItsRangeScrollsNothing) {
  auto* w = new ProbeWindow(kNumber, true, true);
  w->SetContentRect(Rect{0, 0, 260, 300});  // vertical extent 60
  WindowPtr win = w->GetWindow();
  // Up arrow at value 0.
  QueueClick(win, Point{5, 292}, 3);
  EventRecord e = DownAt(win, Point{5, 292});
  EXPECT_TRUE(w->Click(e));
  EXPECT_TRUE(gScrolls.empty());
  EXPECT_EQ(w->GetScrollValue(true), 0);
  // States the first click did not use up would otherwise be read by the next one.
  ClearQueuedMouseStates();
  // Down arrow at the maximum.
  w->SetScrollValue(true, 60);
  QueueClick(win, Point{175, 292}, 3);
  e = DownAt(win, Point{175, 292});
  EXPECT_TRUE(w->Click(e));
  EXPECT_TRUE(gScrolls.empty());
  EXPECT_EQ(w->GetScrollValue(true), 60);
}

TEST_F(WindTest, ArrowsAndPagesScrollByTheirStepWithinTheRange) {
  auto* w = new ProbeWindow(kNumber, true, true);
  w->SetContentRect(Rect{0, 0, 600, 300});  // vertical extent 400, page 174
  w->SetLineSteps(1, 7);
  WindowPtr win = w->GetWindow();
  QueueClick(win, Point{175, 292}, 4);  // down arrow, held
  EventRecord e = DownAt(win, Point{175, 292});
  ASSERT_TRUE(w->Click(e));
  ASSERT_FALSE(gScrolls.empty());
  // How many actions a hold produces depends on the polling, so the test fixes only the size of
  // each step and compares the sum. Three actions, for instance, give a total of -21, a value of
  // 21 and an offset of -21.
  int total = 0;
  for (auto [dh, dv] : gScrolls) {
    EXPECT_EQ(dh, 0);
    EXPECT_EQ(dv, -7);  // each action one line step down: the content moves up
    total += dv;
  }
  EXPECT_EQ(w->GetScrollValue(true), -total);
  EXPECT_EQ(GetControlValue(w->GetScrollBar(true)), -total);
  EXPECT_EQ(w->GetScrollOffset(true), total);
  // The action procedure found this window as the tracked one; none is left after.
  for (CWind* seen : gTrackingSeen) EXPECT_EQ(seen, w);
  EXPECT_EQ(GetTrackingWindow(), nullptr);
  ClearQueuedMouseStates();

  // Page down: one page per action.
  gScrolls.clear();
  const int16_t before = w->GetScrollValue(true);
  QueueClick(win, Point{150, 292}, 1);
  e = DownAt(win, Point{150, 292});
  ControlHandle found = nullptr;
  // Where the thumb sits depends on the value reached above, so the point is first checked to lie
  // below it. FindControl wants the local point, while the event carries the global one.
  ASSERT_EQ(FindControl(Point{150, 292}, win, &found), inPageDown);
  ASSERT_TRUE(w->Click(e));
  ASSERT_FALSE(gScrolls.empty());
  EXPECT_EQ(gScrolls[0], std::make_pair(0, -174));
  // At least one page, not exactly one, since tracking may repeat the action before it sees the
  // release.
  EXPECT_GE(w->GetScrollValue(true), before + 174);

  // Paged on to the end: the last step is what was left, then nothing scrolls.
  ControlHandle bar = w->GetScrollBar(true);
  // Calls the action directly, without tracking. Five pages of 174 make 870, more than the range
  // of 400, so the clamp must come into play: from 376, say, the last step would be 24.
  for (int i = 0; i < 5; ++i) w->ScrollAction(bar, inPageDown, true);
  EXPECT_EQ(w->GetScrollValue(true), 400);
  EXPECT_EQ(w->GetScrollOffset(true), -400);
  const size_t steps = gScrolls.size();
  w->ScrollAction(bar, inDownButton, true);
  // Part 0 is what an action procedure receives while the mouse is off the part that was pressed;
  // it must scroll nothing.
  w->ScrollAction(bar, 0, true);
  EXPECT_EQ(gScrolls.size(), steps);
  // Page up from the end: one page back.
  w->ScrollAction(bar, inPageUp, true);
  EXPECT_EQ(w->GetScrollValue(true), 400 - 174);
  EXPECT_EQ(gScrolls.back(), std::make_pair(0, 174));
}

// Unlike arrows and pages, the thumb moves the content only after the release, in one scroll for
// the whole change.
TEST_F(WindTest, DraggingTheThumbScrollsOnceByTheValuesChange) {
  auto* w = new ProbeWindow(kNumber, true, true);
  w->SetContentRect(Rect{0, 0, 600, 300});  // vertical extent 400
  WindowPtr win = w->GetWindow();
  ControlHandle found = nullptr;
  ASSERT_EQ(FindControl(Point{20, 292}, win, &found), inThumb);
  const Point from = Global(win, Point{20, 292});
  const Point to = Global(win, Point{89, 292});
  QueueMouseState(from, true);
  QueueMouseState(to, true);
  QueueMouseState(to, false);
  SetMouseState(from, true);
  EventRecord e = DownAt(win, Point{20, 292});
  ASSERT_TRUE(w->Click(e));
  // The value for this travel depends on the size of the thumb and its track, so it is read back
  // and everything else is compared with it.
  const int16_t now = GetControlValue(w->GetScrollBar(true));
  EXPECT_GT(now, 0);
  ASSERT_EQ(gScrolls.size(), 1u);
  EXPECT_EQ(gScrolls[0], std::make_pair(0, int(-now)));
  EXPECT_EQ(w->GetScrollValue(true), now);
  EXPECT_EQ(w->GetScrollOffset(true), -now);
  EXPECT_EQ(gTrackingSeen[0], nullptr);  // the thumb is tracked without an action
}

TEST_F(WindTest, SyncingToTheBarsScrollsByTheirChange) {
  auto* w = new ProbeWindow(kNumber, true, true);
  w->SetContentRect(Rect{0, 0, 600, 800});
  // Writes to the controls alone, so the window's own values are still 0. SyncToScrollBars takes
  // the difference on both axes and makes one scroll of it, (-12, -30), not one for each bar.
  SetControlValue(w->GetScrollBar(true), 30);
  SetControlValue(w->GetScrollBar(false), 12);
  w->SyncToScrollBars();
  ASSERT_EQ(gScrolls.size(), 1u);
  EXPECT_EQ(gScrolls[0], std::make_pair(-12, -30));
  EXPECT_EQ(w->GetScrollValue(true), 30);
  EXPECT_EQ(w->GetScrollValue(false), 12);
  EXPECT_EQ(w->GetOrigin().v, -30);
  EXPECT_EQ(w->GetOrigin().h, -12);
}

TEST_F(WindTest, OnlyAWindowWithBarsDrawsAGrowBox) {
  // Reads from the current port, so the window's port is set for the call and the old one put
  // back. GetCPixel takes horizontal before vertical, the reverse of a Point.
  auto corner = [](CWind* w) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w->GetWindow());
    RGBColor c{};
    GetCPixel(299, 192, &c);  // the grow box's right edge, below the vertical bar
    SetPort(saved);
    return c;
  };
  auto* plain = new ProbeWindow(kNumber, false, false);
  plain->Update();
  // A pixel keeps 8 bits of each colour component, and reading it back repeats that byte: 0xDC28
  // is stored as 0xDC and returns as 0xDCDC.
  EXPECT_EQ(corner(plain).red, 0xDC28 >> 8 << 8 | 0xDC28 >> 8) << "face grey, no box";
  delete plain;
  auto* barred = new ProbeWindow(kNumber, true, true);
  barred->Update();
  EXPECT_EQ(corner(barred).red, 0);
  // A collapsed window draws none.
  ToolkitHooks h;
  h.isWindowCollapsed = [](int16_t) { return true; };
  SetToolkitHooks(h);
  // The box drawn a moment ago left this pixel black, so the update has to paint over it as well
  // as draw no new one.
  barred->Update();
  EXPECT_NE(corner(barred).red, 0);
}

TEST_F(WindTest, GrowingResizesStoresAndReplacesTheBars) {
  static int saved = 0;
  saved = 0;
  ToolkitHooks h;
  h.saveWindowPosition = [](int16_t, int16_t) { ++saved; };
  SetToolkitHooks(h);
  auto* w = new ProbeWindow(kNumber, true, true);
  WindowPtr win = w->GetWindow();
  const Point corner = Global(win, Point{198, 298});
  // The mouse is 50 below and 40 to the right of where the grow began, so 200 x 300 becomes 250 x
  // 340. The bars have to be placed anew as well, at 340 - 16 = 324 and 250 - 16 = 234.
  SetMouseState(Point{int16_t(corner.v + 50), int16_t(corner.h + 40)}, true);
  EventRecord e{};
  e.what = mouseDown;
  e.where = corner;
  w->Grow(e);
  EXPECT_EQ(win->portRect.bottom - win->portRect.top, 250);
  EXPECT_EQ(win->portRect.right - win->portRect.left, 340);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ((**w->GetScrollBar(true)).contrlRect.left, 340 - 16);
  EXPECT_EQ((**w->GetScrollBar(false)).contrlRect.top, 250 - 16);
  // No change of size: nothing is stored.
  SetMouseState(e.where, true);
  // The event starts at the new corner and the mouse stays there, so the size comes out unchanged
  // and the position hook must not be called again.
  e.where = Global(win, Point{248, 338});
  SetMouseState(e.where, true);
  w->Grow(e);
  EXPECT_EQ(saved, 1);
}

TEST_F(WindTest, AClickInTheContentIsNotTheBars) {
  auto* w = new ProbeWindow(kNumber, true, true);
  w->SetContentRect(Rect{0, 0, 600, 600});
  EventRecord e = DownAt(w->GetWindow(), Point{50, 50});
  EXPECT_FALSE(w->Click(e));
}

TEST_F(WindTest, DraggingReportsTheMoveAndStoresThePosition) {
  // The hooks append to one list, which checks their order as well as their arguments: journal,
  // then the stored position, then the registry. The dialog hook is set only to show that a plain
  // window does not reach it.
  static std::vector<std::pair<const char*, int>> told;
  told.clear();
  ToolkitHooks h;
  h.journalWindowMove = [](int16_t n, Point) { told.emplace_back("journal", n); };
  h.saveWindowPosition = [](int16_t id, int16_t n) { told.emplace_back("window", id * 1000 + n); };
  h.saveDialogPosition = [](int16_t id, int16_t n) { told.emplace_back("dialog", id * 1000 + n); };
  h.noteParkedWindowMoved = [](int16_t n) { told.emplace_back("registry", n); };
  SetToolkitHooks(h);
  auto* w = new ProbeWindow(kNumber, false, false);
  const Point start = Global(w->GetWindow(), Point{-5, 50});  // in the title bar
  // The button is already up at the new place, so the drag gets its whole distance, 30 down and 20
  // right, from this one state.
  SetMouseState(Point{int16_t(start.v + 30), int16_t(start.h + 20)}, false);
  w->Drag(start);
  const Point now = Global(w->GetWindow(), Point{0, 0});
  EXPECT_EQ(now.v, kBounds.top + 30);
  EXPECT_EQ(now.h, kBounds.left + 20);
  const std::vector<std::pair<const char*, int>> want = {
      {"journal", kNumber}, {"window", kWind * 1000 + kNumber}, {"registry", kNumber}};
  ASSERT_EQ(told.size(), want.size());
  // Compared piece by piece because comparing the pairs would compare the addresses of the names,
  // not their text.
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_STREQ(told[i].first, want[i].first);
    EXPECT_EQ(told[i].second, want[i].second);
  }
}

TEST_F(WindTest, FittingToTheScreenShortensAWindowBelowItsBottom) {
  static int saved = 0;
  saved = 0;
  ToolkitHooks h;
  h.saveWindowPosition = [](int16_t, int16_t) { ++saved; };
  SetToolkitHooks(h);
  auto* w = new ProbeWindow(kNumber, false, false);
  Rect screen{};
  GetMainDeviceBounds(&screen);
  w->FitToScreen();  // well inside: nothing changes
  EXPECT_EQ(saved, 0);
  // Puts the top 50 above the screen's bottom. Fitting changes the height only and leaves the top
  // where it is, as the later move by (-10, -20) confirms: it ends at 100 - 10 = 90 across and at
  // the bottom less 70. The minimum height wins over the fit, so 120 is kept although only 46
  // would fit.
  MoveWindow(w->GetWindow(), 100, int16_t(screen.bottom - 50), false);
  w->FitToScreen();
  EXPECT_EQ(saved, 1);
  // The bottom goes to the screen's bottom less 4; the height then is 46, raised to 120.
  EXPECT_EQ(w->GetWindow()->portRect.bottom - w->GetWindow()->portRect.top, 120);
  EXPECT_EQ(w->GetWindow()->portRect.right - w->GetWindow()->portRect.left, 300);
  w->OffsetBy(-10, -20);
  const Point now = Global(w->GetWindow(), Point{0, 0});
  EXPECT_EQ(now.h, 90);
  EXPECT_EQ(now.v, screen.bottom - 70);
}

TEST_F(WindTest, LiveWindowsCloseInNumberOrder) {
  static std::vector<int16_t> closed;
  closed.clear();
  ToolkitHooks h;
  // Only records the number and closes nothing. None of the flagged numbers has a window, so the
  // calls follow from the flags alone, in rising order whatever the order they were set in.
  h.closeWindowByNumber = [](int16_t n) { closed.push_back(n); };
  SetToolkitHooks(h);
  SetLiveWindowFlag(200, true);
  SetLiveWindowFlag(3, true);
  SetLiveWindowFlag(374, true);
  SetLiveWindowFlag(375, true);  // outside: ignored
  SetLiveWindowFlag(-1, true);
  EXPECT_EQ(sizeof WindowLiveFlags, 375u);
  CloseLiveWindows();
  EXPECT_EQ(closed, (std::vector<int16_t>{3, 200, 374}));
  ClearLiveWindowFlags();
  closed.clear();
  CloseLiveWindows();
  EXPECT_TRUE(closed.empty());
}

// ---- picture controls ------------------------------------------------------------------

class PictControlTest : public WindTest {
 protected:
  void SetUp() override {
    // Stores the pictures and opens the window before a test makes its controls, which find the
    // window by number and take their size from the picture.
    WindTest::SetUp();
    AddPicture(900, 40, 20, 0x00FF0000);
    AddPicture(901, 40, 20, 0x0000FF00);
    window_ = new ProbeWindow(kNumber, false, false);
  }
  // Offset: 10 right, 20 down: the control covers (20, 10) to (40, 50).
  static constexpr int32_t kOffset = (10 << 16) | 20;
  // The slot owns this window and TearDown deletes it. The controls are locals of each test and so
  // are gone before it.
  ProbeWindow* window_ = nullptr;
  void Queue(std::initializer_list<std::pair<Point, bool>> states) {
    for (auto [p, down] : states) QueueMouseState(Global(window_->GetWindow(), p), down);
  }
};

TEST_F(PictControlTest, AControlTakesItsFrameFromItsPicture) {
  // The packed offset holds the horizontal part in its upper 16 bits and the vertical in its
  // lower. With a picture 40 wide and 20 high, the frame is top 20, left 10, bottom 20 + 20 = 40,
  // right 10 + 40 = 50. Of the three picture numbers the first is the normal look, the second the
  // pressed one, the third the disabled one, with -1 for none.
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, "Go");
  EXPECT_TRUE(b.IsPresent());
  const Rect want{20, 10, 40, 50};
  EXPECT_TRUE(EqualRect(&(const Rect&)b.GetRect(), &want));
  // A hit answers the control's own number and a miss 0, so a control numbered 0 could not be told
  // from a miss.
  EXPECT_EQ(b.HitTest(Point{30, 30}, false), 4);
  EXPECT_EQ(b.HitTest(Point{5, 5}, false), 0);
  b.SetEnabled(false, false);
  EXPECT_EQ(b.HitTest(Point{30, 30}, false), 0);
  CWinBT missing(5, kNumber, 950, -1, -1, 0, "");
  EXPECT_FALSE(missing.IsPresent());
  EXPECT_EQ(missing.HitTest(Point{1, 1}, false), 0);
}

TEST_F(PictControlTest, ATitleKeepsItsFirstFortyCharacters) {
  const std::string longTitle(41, 'x');
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, longTitle.c_str());
  EXPECT_EQ(std::string(b.GetTitle()), std::string(40, 'x'));
  b.SetTitle("short", false);
  EXPECT_STREQ(b.GetTitle(), "short");
}

TEST_F(PictControlTest, ACheckDraggedOutBeforeTheReleaseKeepsItsState) {
  CWinCK ck(6, kNumber, 900, 901, -1, kOffset, "Check");
  EXPECT_EQ(ck.GetStyle(), 1);
  Queue({{{30, 30}, true}, {{60, 80}, true}, {{60, 80}, false}});
  EXPECT_FALSE(ck.Track(Point{30, 30}));
  EXPECT_FALSE(ck.IsPressed());
  ClearQueuedMouseStates();
  // Released inside: the state flips and stays.
  Queue({{{30, 30}, true}, {{35, 40}, true}, {{35, 40}, false}});
  EXPECT_TRUE(ck.Track(Point{30, 30}));
  EXPECT_TRUE(ck.IsPressed());
  ClearQueuedMouseStates();
  // Out and back in before the release: flipped again, back off.
  Queue({{{30, 30}, true}, {{60, 80}, true}, {{30, 30}, true}, {{30, 30}, false}});
  // This run begins with the state left on by the one before, so one more flip turns it off. Track
  // tells only that the release was inside; the new state has to be read from IsPressed.
  EXPECT_TRUE(ck.Track(Point{30, 30}));
  EXPECT_FALSE(ck.IsPressed());
  // A disabled toggle is not tracked.
  ck.SetEnabled(false, false);
  ClearQueuedMouseStates();
  Queue({{{30, 30}, true}, {{30, 30}, false}});
  EXPECT_FALSE(ck.Track(Point{30, 30}));
  EXPECT_FALSE(ck.IsPressed());
}

TEST_F(PictControlTest, AButtonAnswersWhetherItWasReleasedOnIt) {
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, "Go");
  Queue({{{30, 30}, true}, {{30, 30}, false}});
  EXPECT_TRUE(b.Track(Point{30, 30}));
  EXPECT_FALSE(b.IsPressed());  // back to its normal look
  ClearQueuedMouseStates();
  Queue({{{30, 30}, true}, {{90, 90}, false}});
  EXPECT_FALSE(b.Track(Point{30, 30}));
  EXPECT_FALSE(b.Track(Point{1, 1}));  // a press beside it is not tracked
  CWinRD rd(7, kNumber, 2, 900, 901, -1, kOffset, "Radio");
  EXPECT_EQ(rd.GetGroup(), 2);
  ClearQueuedMouseStates();
  Queue({{{30, 30}, true}, {{30, 30}, false}});
  EXPECT_TRUE(rd.Track(Point{30, 30}));
  // Released in the same way as the button above, this control keeps its pressed state, while the
  // button returned to normal.
  EXPECT_TRUE(rd.IsPressed());
}

TEST_F(PictControlTest, TheLooksFollowThePressedAndEnabledStates) {
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, "");
  auto pixel = [&] {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(window_->GetWindow());
    RGBColor c{};
    GetCPixel(30, 30, &c);
    SetPort(saved);
    return c;
  };
  b.Draw();
  EXPECT_EQ(pixel().red, 0xFFFF);  // the normal picture: red
  EXPECT_EQ(pixel().green, 0);
  // The second argument asks for the redraw, so the pixel can be read straight away without a call
  // to Draw.
  b.SetPressed(true, true);
  EXPECT_EQ(pixel().red, 0);  // the pressed picture: green
  EXPECT_EQ(pixel().green, 0xFFFF);
  b.SetPressed(false, true);
  EXPECT_EQ(pixel().red, 0xFFFF);
  // Disabled without a disabled picture: nothing is drawn over it.
  b.SetEnabled(false, true);
  EXPECT_EQ(pixel().red, 0xFFFF);
  b.SetShown(false);
  EXPECT_EQ(b.HitTest(Point{30, 30}, false), 0);
}

TEST_F(PictControlTest, HelpShownForADisabledControlStillAnswersItsNumber) {
  static int helpCalls = 0;
  static bool helpShown = false;
  helpCalls = 0;
  ToolkitHooks h;
  h.showControlHelp = [](int16_t w, int16_t item, Point centre, const Rect*) {
    ++helpCalls;
    EXPECT_EQ(w, kNumber);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(centre.v, 30);
    EXPECT_EQ(centre.h, 30);
    return helpShown;
  };
  SetToolkitHooks(h);
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, "");
  b.SetEnabled(false, false);
  helpShown = false;
  // The hook is asked in both of the first two calls, and its answer decides: false leaves the
  // disabled control a miss, true makes it answer 4. The centre it receives is the middle of the
  // frame, (20 + 40) / 2 and (10 + 50) / 2, both 30.
  EXPECT_EQ(b.HitTest(Point{30, 30}, true), 0);
  helpShown = true;
  EXPECT_EQ(b.HitTest(Point{30, 30}, true), 4);
  EXPECT_EQ(b.HitTest(Point{30, 30}, false), 0);  // no help asked
  EXPECT_EQ(b.HitTest(Point{5, 5}, true), 0);     // outside: no help either
  EXPECT_EQ(helpCalls, 2);
}

TEST_F(PictControlTest, ARepeatingControlAnswersWhileHeldInside) {
  static std::vector<int32_t> delays;
  delays.clear();
  ToolkitHooks h;
  h.repeatDelay = [](int32_t repeat) {
    delays.push_back(repeat);
    return delays.size() >= 3;  // the third wait is interrupted
  };
  SetToolkitHooks(h);
  CWinBT b(4, kNumber, 900, 901, -1, kOffset, "");
  Queue({{{30, 30}, true}});
  // With the last argument true the hook is asked once, with -1 in place of the 7, and the control
  // answers although the hook said no interruption. The one queued press serves this call and the
  // next.
  EXPECT_TRUE(b.TrackRepeat(Point{30, 30}, 7, true));
  EXPECT_EQ(delays, std::vector<int32_t>{-1});
  EXPECT_TRUE(b.IsPressed());
  delays.clear();
  // With false, the wait handed over is the caller's 7, and the hook is asked again until it
  // answers true at its third call.
  EXPECT_TRUE(b.TrackRepeat(Point{30, 30}, 7, false));
  EXPECT_EQ(delays, (std::vector<int32_t>{7, 7, 7}));
  ClearQueuedMouseStates();
  Queue({{{30, 30}, false}});
  delays.clear();
  EXPECT_FALSE(b.TrackRepeat(Point{30, 30}, 7, true));
  // The control was still pressed from the calls above; finding the button up must also put it
  // back to normal.
  EXPECT_FALSE(b.IsPressed());
  ClearQueuedMouseStates();
  Queue({{{90, 90}, true}});
  EXPECT_FALSE(b.TrackRepeat(Point{30, 30}, 7, true));  // held, but the mouse has left
  EXPECT_FALSE(b.TrackRepeat(Point{90, 90}, 7, true));  // not on the control at all
}

TEST_F(WindTest, CentringPutsTheWindowInTheMiddleOfTheScreen) {
  auto* w = new ProbeWindow(kNumber, false, false);
  Rect screen{};
  GetMainDeviceBounds(&screen);
  w->CenterWindow(true);
  Point at = Global(w->GetWindow(), Point{0, 0});
  EXPECT_EQ(at.h, screen.left + (screen.right - screen.left - 300) / 2);
  EXPECT_EQ(at.v, screen.top + (screen.bottom - screen.top - 200) / 2);
  // The flag decides only about the menu bar: false lowers the window by the bar's full height,
  // not half of it. On a 640 x 480 screen at (0, 0) with a bar of 20, true gives 170 across and
  // 140 down, false 170 and 160.
  w->CenterWindow(false);
  const Point lower = Global(w->GetWindow(), Point{0, 0});
  EXPECT_EQ(lower.v, at.v + GetMBarHeight());
  EXPECT_EQ(lower.h, at.h);
}

}  // namespace

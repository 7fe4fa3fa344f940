/*
 * Runs the window layer without a real screen: tests make windows, feed in mouse states and
 * events, and read back regions, window order, events and composed pixels. Update events come from
 * a window's update region and repeat until BeginUpdate empties it, while activate events and hook
 * calls follow changes of the front window; tests therefore drain or validate first, then act,
 * then compare. Two orders exist side by side, the window list by activation and the screen order
 * by layer. For pixels, ComposeScreen builds the screen in an offscreen port, which must be made
 * current before it is read. Hooks, definition procs and the mouse are global, so the fixture
 * resets them.
 */
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"

namespace {

// Kind and message of the hook calls since the last clear, in the order they came. The message is
// the window concerned.
std::vector<std::pair<int32_t, intptr_t>> gHooks;

int32_t RecordHook(int32_t kind, EventRecord* e) {
  gHooks.push_back({kind, e->message});
  return 0;
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // QuickDraw has to be there before the window layer opens ports on it; TearDown goes the other
    // way round and calls QDShutdown last.
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    // As the tests below show, kind 3 reports a new front window and kind 9 a window that has been
    // shown.
    for (int32_t k : {3, 9}) ZMKXSetEventHook(k, RecordHook, nullptr);
    // With the button up, a drag or grow ends at once at the mouse position, so a button left down
    // by another test must not carry over.
    SetMouseState(Point{0, 0}, false);
    SetKeyModifiers(0);
  }
  void TearDown() override {
    InitWindows();
    ZMKXFlushWinEvents(everyEvent);
    for (int32_t k : {3, 9}) ZMKXSetEventHook(k, nullptr, nullptr);
    // A definition proc installed by one test would otherwise answer for the windows of the next
    // one.
    for (int16_t k = 0; k < 20; ++k) SetWdefProc(k, nullptr);
    gHooks.clear();
    QDShutdown();
  }

  // A document window whose content is (top, left) .. (top + h, left + w) in global coordinates.
  static WindowPtr Make(int16_t top, int16_t left, int16_t h, int16_t w, bool visible = true,
                        int16_t procID = documentProc, bool goAway = true) {
    Rect b{top, left, int16_t(top + h), int16_t(left + w)};
    // kFirstWindowOfClass() puts the new window in front of the others of its layer, so the window
    // made last is the front one. A nullptr in this place would put it at the back.
    return NewCWindow(nullptr, &b, nullptr, visible, procID, kFirstWindowOfClass(), goAway, 0);
  }

  // Takes every waiting event; returns the update and activate events in order.
  static std::vector<EventRecord> DrainWindowEvents() {
    // The mask lets through activate events alone. Update events must stay out of this loop: they
    // are reported again until the window is drawn, so the loop would not end.
    std::vector<EventRecord> out;
    EventRecord e;
    while (GetNextEvent(activMask, &e)) out.push_back(e);
    return out;
  }

  // An empty BeginUpdate and EndUpdate pair counts as drawing and clears the update region. What a
  // test finds there afterwards comes from its own calls.
  static void ValidateAll() {
    for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) {
      BeginUpdate(w);
      EndUpdate(w);
    }
  }
};

// BeginUpdate moves the update region into the visible region and empties it, and that is what
// stops the event. Taking the event with GetNextEvent does not.
TEST_F(WindowsTest, NewWindowNeedsDrawingUntilBeginUpdate) {
  WindowPtr w = Make(100, 100, 50, 80);
  ASSERT_NE(w, nullptr);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(e.what, updateEvt);
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), w);
  // Update events are not queued: it is reported again until the window is drawn.
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  BeginUpdate(w);
  // Drawing is limited to the old update region: here the whole port.
  Rect vis = (**w->visRgn).rgnBBox;
  EXPECT_TRUE(EqualRect(&vis, &w->portRect));
  EndUpdate(w);
  EXPECT_FALSE(GetNextEvent(updateMask, &e));
}

TEST_F(WindowsTest, InvalAndValidOnTheCurrentPort) {
  WindowPtr w = Make(100, 100, 50, 80);
  ValidateAll();
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  // InvalRect acts on the current port and takes local coordinates, so the window has to be made
  // the port first; the old port is put back at once.
  Rect r{10, 10, 20, 30};
  InvalRect(&r);
  SetPort(saved);
  RgnHandle local = NewRgn();
  GetWindowUpdateRgn(w, local);
  EXPECT_TRUE(EqualRect(&(**local).rgnBBox, &r));
  // Local top 10 plus the content's global top of 100.
  EXPECT_EQ((**w->updateRgn).rgnBBox.top, 110);  // kept in global coordinates
  EventRecord e;
  ASSERT_TRUE(EventAvail(updateMask, &e));
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), w);

  // Only the invalid part is open for drawing between BeginUpdate and EndUpdate.
  BeginUpdate(w);
  EXPECT_TRUE(EqualRect(&(**w->visRgn).rgnBBox, &r));
  EndUpdate(w);
  EXPECT_TRUE(EqualRect(&(**w->visRgn).rgnBBox, &w->portRect));

  SetPort(w);
  InvalRect(&r);
  ValidRect(&r);
  SetPort(saved);
  EXPECT_FALSE(EventAvail(updateMask, &e));

  // Outside the content nothing is kept; a port that is no window is ignored.
  InvalWindowRect(w, &w->portRect);
  // Lies wholly outside the content, so validating it takes nothing away from a window that has
  // just been made invalid throughout.
  Rect outside{-50, -50, -10, -10};
  ValidWindowRect(w, &outside);
  GetWindowUpdateRgn(w, local);
  EXPECT_TRUE(EqualRect(&(**local).rgnBBox, &w->portRect));
  DisposeRgn(local);
}

TEST_F(WindowsTest, UpdateEventsGoFrontToBackAndSkipHiddenWindows) {
  WindowPtr back = Make(100, 100, 50, 80);
  WindowPtr front = Make(120, 120, 50, 80);
  WindowPtr hidden = Make(140, 140, 50, 80, false);
  (void)hidden;
  EventRecord e;
  // The frontmost visible window that still needs drawing is reported, so the back window's event
  // shows up when the front one has been through BeginUpdate.
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), front);
  BeginUpdate(front);
  EndUpdate(front);
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), back);
  BeginUpdate(back);
  EndUpdate(back);
  EXPECT_FALSE(GetNextEvent(updateMask, &e));
  ShowWindow(hidden);  // shown for the first time: it still needs drawing
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_EQ(reinterpret_cast<WindowPtr>(e.message), hidden);
}

TEST_F(WindowsTest, SelectWindowDeactivatesThenActivates) {
  WindowPtr a = Make(100, 100, 50, 80);
  WindowPtr b = Make(120, 120, 50, 80);
  // Making the two windows has already produced activations and hook calls. They are cleared here
  // so that the counts below belong to SelectWindow alone.
  DrainWindowEvents();
  gHooks.clear();
  EXPECT_EQ(FrontWindow(), b);
  EXPECT_TRUE(b->hilited);
  EXPECT_FALSE(a->hilited);

  SelectWindow(a);
  EXPECT_EQ(FrontWindow(), a);
  EXPECT_TRUE(a->hilited);
  EXPECT_FALSE(b->hilited);
  std::vector<EventRecord> ev = DrainWindowEvents();
  // The old front window loses its highlight before the new one gains it. Both events have the
  // same code; activeFlag in the modifiers tells them apart.
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].what, activateEvt);
  EXPECT_EQ(reinterpret_cast<WindowPtr>(ev[0].message), b);
  EXPECT_EQ(ev[0].modifiers & activeFlag, 0);
  EXPECT_EQ(reinterpret_cast<WindowPtr>(ev[1].message), a);
  EXPECT_EQ(ev[1].modifiers & activeFlag, activeFlag);
  // Two events but a single hook call, which names the window that came to the front.
  ASSERT_EQ(gHooks.size(), 1u);
  EXPECT_EQ(gHooks[0].first, 3);
  EXPECT_EQ(gHooks[0].second, reinterpret_cast<intptr_t>(a));

  // Selecting the front window again changes nothing.
  SelectWindow(a);
  EXPECT_TRUE(DrainWindowEvents().empty());
  EXPECT_EQ(gHooks.size(), 1u);

  // Activate events come before queued input.
  ASSERT_EQ(PostEvent(keyDown, 'q'), noErr);
  SelectWindow(b);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, activateEvt);
}

TEST_F(WindowsTest, HidingTheFrontWindowActivatesTheNextAndDisposingForgetsItsEvents) {
  WindowPtr a = Make(100, 100, 50, 80);
  WindowPtr b = Make(120, 120, 50, 80);
  DrainWindowEvents();
  gHooks.clear();
  HideWindow(b);
  EXPECT_EQ(FrontWindow(), a);
  ASSERT_EQ(gHooks.size(), 1u);
  EXPECT_EQ(gHooks[0].second, reinterpret_cast<intptr_t>(a));
  ShowWindow(b);
  // Hiding b gave one call and showing it gives two more. It takes the front again because it
  // returns to its old place before a.
  ASSERT_EQ(gHooks.size(), 3u);
  EXPECT_EQ(gHooks[1].first, 9);  // shown, then the front change
  EXPECT_EQ(gHooks[1].second, reinterpret_cast<intptr_t>(b));
  EXPECT_EQ(gHooks[2].first, 3);
  // Activate events of b may still be waiting. They have to go with the window, because their
  // message would point to a record that no longer exists. The last event then activates a.
  DisposeWindow(b);
  std::vector<EventRecord> ev = DrainWindowEvents();
  for (const EventRecord& e : ev) EXPECT_NE(reinterpret_cast<WindowPtr>(e.message), b);
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(reinterpret_cast<WindowPtr>(ev.back().message), a);
  EXPECT_FALSE(IsValidWindowPtr(b));
}

TEST_F(WindowsTest, OrderFromBehindSendBehindAndBringToFront) {
  WindowPtr a = Make(10, 10, 20, 20);
  WindowPtr b = Make(10, 10, 20, 20);
  Rect r{10, 10, 30, 30};
  // The sixth argument is the window to be placed behind: nullptr means behind them all, and b
  // means directly after b, not at the front.
  WindowPtr atBack = NewCWindow(nullptr, &r, nullptr, true, documentProc, nullptr, false, 0);
  WindowPtr afterB = NewCWindow(nullptr, &r, nullptr, true, documentProc, b, false, 0);
  auto order = [] {
    std::vector<WindowPtr> v;
    for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) v.push_back(w);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<WindowPtr>{b, afterB, a, atBack}));
  // b leaves the front and is put in directly after a: b, afterB, a, atBack becomes afterB, a, b,
  // atBack. With nullptr the window goes to the end instead.
  SendBehind(b, a);
  EXPECT_EQ(order(), (std::vector<WindowPtr>{afterB, a, b, atBack}));
  EXPECT_EQ(FrontWindow(), afterB);
  SendBehind(afterB, nullptr);
  EXPECT_EQ(order(), (std::vector<WindowPtr>{a, b, atBack, afterB}));
  BringToFront(atBack);
  EXPECT_EQ(order(), (std::vector<WindowPtr>{atBack, a, b, afterB}));
  HideWindow(atBack);
  EXPECT_EQ(FrontWindow(), a);  // the first visible one
}

TEST_F(WindowsTest, FindWindowPartCodes) {
  // Content (100, 100) - (200, 300); title bar above it from 81.
  WindowPtr w = Make(100, 100, 100, 200, true, zoomDocProc, true);
  ASSERT_NE(w, nullptr);
  struct Case {
    Point pt;
    int16_t part;
    bool hitsWindow;
  };
  // Points give the vertical coordinate first. Row 199 is the last row of the content; row 200 is
  // already the frame, which drags the window. The close box is near the left end of the title
  // bar, the zoom box near the right, and the grow box in the lower right corner of the content.
  const Case cases[] = {
      {{5, 50}, inMenuBar, false},   {{400, 400}, inDesk, false},   {{150, 150}, inContent, true},
      {{90, 200}, inDrag, true},     {{90, 112}, inGoAway, true},   {{195, 295}, inGrow, true},
      {{90, 285}, inZoomOut, true},  {{199, 100}, inContent, true}, {{200, 200}, inDrag, true},
  };
  for (const Case& c : cases) {
    // Starts as a pointer that is not null, so a miss counts only if FindWindow really writes
    // nullptr.
    WindowPtr found = reinterpret_cast<WindowPtr>(1);
    EXPECT_EQ(FindWindow(c.pt, &found), c.part) << c.pt.v << "," << c.pt.h;
    EXPECT_EQ(found, c.hitsWindow ? w : nullptr) << c.pt.v << "," << c.pt.h;
  }
  // No close box without goAway, no grow box on a no-grow window.
  WindowPtr plain = Make(300, 300, 100, 100, true, noGrowDocProc, false);
  WindowPtr found;
  // In the title bar, about where a close box would be. Without goAway the place is ordinary title
  // bar and drags.
  EXPECT_EQ(ZMKFindWindow(Point{288, 312}, &found), inDrag);
  // Five pixels in from the corner, like the grow hit above, but this kind of window has no grow
  // box, so the point is content.
  EXPECT_EQ(FindWindow(Point{395, 395}, &found), inContent);
  EXPECT_EQ(found, plain);
  // The front window wins where windows overlap; hidden windows are not found.
  WindowPtr over = Make(150, 150, 100, 100);
  // (160, 160) lies in both over and w. The window in front gets it, and once that one is hidden
  // the same point finds w.
  EXPECT_EQ(FindWindow(Point{160, 160}, &found), inContent);
  EXPECT_EQ(found, over);
  HideWindow(over);
  EXPECT_EQ(FindWindow(Point{160, 160}, &found), inContent);
  EXPECT_EQ(found, w);
}

// What TestWdef answers to wHit; set before each FindWindow call that expects a certain part.
int32_t gHitAnswer = wInDrag;
std::vector<int16_t> gDefMessages;
int16_t gDefVariant = -1;
// Logs the messages and the last variant, and paints a 4 by 4 square at the origin for wDraw, so
// that pixel (1, 1) of the composed screen shows whether the drawing arrived there.
int32_t TestWdef(int16_t variant, WindowPtr, int16_t message, intptr_t param) {
  gDefMessages.push_back(message);
  gDefVariant = variant;
  if (message == wHit) return gHitAnswer;
  if (message == wDraw) {
    Rect r{0, 0, 4, 4};
    PaintRect(&r);  // the screen being composed is the current port
  }
  return 0;
}

TEST_F(WindowsTest, WindowDefinitionProcsAnswerHitsAndDraw) {
  gDefMessages.clear();
  // A procID is the definition id times 16 plus the variant: a movable dialog (5) is variant 5
  // of definition 0, never definition 5.
  SetWdefProc(5, TestWdef);
  // The proc is registered under 5, but this window belongs to definition 5 / 16 = 0 with variant
  // 5, so the proc must not be called.
  WindowPtr other = Make(10, 10, 20, 20, true, movableDBoxProc);
  EXPECT_TRUE(gDefMessages.empty());
  DisposeWindow(other);
  SetWdefProc(5, nullptr);
  SetWdefProc(0, TestWdef);
  EXPECT_EQ(GetWdefProc(0), TestWdef);
  WindowPtr w = Make(100, 100, 50, 50, true, movableDBoxProc);
  // wNew comes before wCalcRgns, so a definition can set up its own data before it is asked for
  // its regions.
  EXPECT_EQ(gDefMessages, (std::vector<int16_t>{wNew, wCalcRgns}));
  EXPECT_EQ(gDefVariant, movableDBoxProc);
  WindowPtr found;
  // The point lies in the middle of the content. The proc's answer decides all the same, and
  // wNoHit lets the search go on to the desk with no window found.
  gHitAnswer = wInGoAway;
  EXPECT_EQ(FindWindow(Point{120, 120}, &found), inGoAway);
  gHitAnswer = wNoHit;
  EXPECT_EQ(FindWindow(Point{120, 120}, &found), inDesk);
  EXPECT_EQ(found, nullptr);

  Rect screen = (**GetMainDevice()).gdRect;
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  ComposeScreen(out);
  EXPECT_EQ(gDefMessages.back(), wDraw);
  GrafPtr saved;
  GetPort(&saved);
  // GetPixel reads the current port, so the composed port has to be set before the check and the
  // old one put back before the port is disposed of.
  SetPort(out);
  EXPECT_TRUE(GetPixel(1, 1));
  SetPort(saved);
  DisposeOffscreenPort(out);
  DisposeWindow(w);
  EXPECT_EQ(gDefMessages.back(), wDispose);
  // Control definitions have a table of their own. The pointer is cast just to have something to
  // store; it is compared with null and not called here.
  SetCdefProc(0, reinterpret_cast<ControlDefProcPtr>(TestWdef));
  EXPECT_NE(GetCdefProc(0), nullptr);
  SetCdefProc(0, nullptr);
}

TEST_F(WindowsTest, ComposeScreenPaintsWindowsBackToFront) {
  WindowPtr back = Make(100, 100, 100, 100);
  WindowPtr front = Make(150, 150, 100, 100);
  WindowPtr hidden = Make(400, 400, 50, 50, false);
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, green{0, 0xFFFF, 0};
  GrafPtr saved;
  GetPort(&saved);
  // The windows are painted before the screen is composed, and each keeps its own pixels. The
  // hidden window is painted green as well, so its colour would show if it were drawn by mistake.
  auto paint = [](WindowPtr w, const RGBColor& c) {
    SetPort(w);
    RGBForeColor(&c);
    PaintRect(&w->portRect);
  };
  paint(back, red);
  paint(front, blue);
  paint(hidden, green);
  Rect screen = (**GetMainDevice()).gdRect;
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  ComposeScreen(out);
  SetPort(out);
  // Takes the vertical coordinate first, like Point, while GetCPixel takes the horizontal one
  // first. It reads the current port, so out must be set.
  auto at = [](int16_t v, int16_t h) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c;
  };
  EXPECT_EQ(at(120, 120).red, 0xFFFF);   // only the back window
  // (180, 180) lies in both windows: the back one reaches to 200 and the front one starts at 150.
  EXPECT_EQ(at(180, 180).blue, 0xFFFF);  // the front window covers the back one
  EXPECT_EQ(at(180, 180).red, 0);
  RGBColor desk = ZmkColor(23);
  RGBColor px = at(420, 420);            // a hidden window is not drawn: desktop
  EXPECT_EQ(px.green, desk.green);
  EXPECT_EQ(px.blue, desk.blue);
  SetPort(saved);
  DisposeOffscreenPort(out);
}

TEST_F(WindowsTest, CallerStorageHoldsThePointerUntilClose) {
  // The caller's storage does not become the window record. It receives a pointer to a record kept
  // elsewhere, through which WindowFromStorage finds the window again.
  alignas(8) unsigned char slots[2][kWindowStorageSize];
  // The fill shows which bytes were written, and makes slot 0 an example of storage that was never
  // given to a window.
  std::memset(slots, 0xAB, sizeof slots);
  Rect b{50, 50, 100, 100};
  WindowPtr w = NewCWindow(slots[1], &b, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(static_cast<void*>(w), static_cast<void*>(slots[1]));
  EXPECT_EQ(WindowFromStorage(slots[1]), w);
  EXPECT_EQ(GetWindowStorage(w), slots[1]);
  EXPECT_EQ(WindowFromStorage(slots[0]), nullptr);  // garbage is no window
  // Byte 8 is the first one behind an 8-byte pointer.
  EXPECT_EQ(slots[1][8], 0xAB);                     // only the pointer is written
  ZMKCloseWindow(w);
  EXPECT_EQ(WindowFromStorage(slots[1]), nullptr);
  // Starts as not null, so the null found afterwards must have come from the slot. The copy avoids
  // reading raw bytes through a pointer of another type.
  WindowPtr none = reinterpret_cast<WindowPtr>(1);
  std::memcpy(&none, slots[1], sizeof none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(WindowsTest, MoveAndSizeKeepCoordinatesAndUpdates) {
  WindowPtr w = Make(100, 100, 50, 80);
  ValidateAll();
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  Rect r{0, 0, 10, 10};
  InvalRect(&r);
  SetPort(saved);

  // Horizontal before vertical: the content goes to left 300, top 200. The last argument is false,
  // so the window is not to be brought to the front.
  ZMKMoveWindow(w, 300, 200, false);
  SetPort(w);
  Point p{0, 0};
  LocalToGlobal(&p);
  EXPECT_EQ(p.v, 200);
  EXPECT_EQ(p.h, 300);
  SetPort(saved);
  RgnHandle local = NewRgn();
  GetWindowUpdateRgn(w, local);
  EXPECT_TRUE(EqualRect(&(**local).rgnBBox, &r));  // the invalid part moved with the window
  EXPECT_EQ((**w->contRgn).rgnBBox.left, 300);

  BeginUpdate(w);
  EndUpdate(w);
  // Width before height: 80 by 50 becomes 100 by 60. True asks for the newly uncovered parts to be
  // added to the update region.
  SizeWindow(w, 100, 60, true);
  EXPECT_EQ(w->portRect.right, 100);
  EXPECT_EQ(w->portRect.bottom, 60);
  GetWindowUpdateRgn(w, local);
  Rect whole{0, 0, 60, 100};
  EXPECT_TRUE(EqualRect(&(**local).rgnBBox, &whole));  // the new strips on the right and bottom
  // The new strips form an L whose bounding box is the whole window, so the box alone cannot tell
  // them from a full invalidation. (5, 5) was there before and must stay valid.
  EXPECT_FALSE(PtInRgn(Point{5, 5}, local));
  EXPECT_TRUE(PtInRgn(Point{55, 5}, local));
  EXPECT_TRUE(PtInRgn(Point{5, 95}, local));
  DisposeRgn(local);
}

TEST_F(WindowsTest, DragAndGrowEndWhereTheMouseIs) {
  WindowPtr a = Make(100, 100, 50, 80);
  WindowPtr b = Make(300, 300, 50, 80);
  EXPECT_EQ(FrontWindow(), b);
  // The button is up, so the drag ends at this position. From (90, 150) to (130, 160) is 40 down
  // and 10 to the right: the content moves from (100, 100) to (140, 110).
  SetMouseState(Point{130, 160}, false);
  Rect limits{20, 0, 1024, 1280};
  DragWindow(a, Point{90, 150}, &limits);
  EXPECT_EQ((**a->contRgn).rgnBBox.top, 140);
  EXPECT_EQ((**a->contRgn).rgnBBox.left, 110);
  EXPECT_EQ(FrontWindow(), a);  // selected by the drag

  SetKeyModifiers(cmdKey);  // command-drag leaves the order alone
  SetMouseState(Point{330, 330}, false);
  DragWindow(b, Point{320, 320}, &limits);
  EXPECT_EQ(FrontWindow(), a);
  SetKeyModifiers(0);

  SetMouseState(Point{200, 200}, false);
  Rect sizes{30, 40, 70, 500};  // min height 30, min width 40, max 70 x 500
  // The mouse went from (180, 170) to (200, 200), 20 down and 30 to the right. The answer packs
  // the new height into the upper 16 bits and the new width into the lower ones; it does not
  // resize the window.
  int32_t grown = GrowWindow(a, Point{180, 170}, &sizes);
  EXPECT_EQ(grown >> 16, 70);       // 50 + 20, at its maximum
  EXPECT_EQ(grown & 0xFFFF, 110);   // 80 + 30
  SetMouseState(Point{180, 170}, false);
  // 0 stands for no change, so a caller must test for it before taking the number apart, or the
  // window would be given no size.
  EXPECT_EQ(GrowWindow(a, Point{180, 170}, &sizes), 0);  // unchanged
}

TEST_F(WindowsTest, ToolbarModeIsKeptAndNoWindowIsSubclassed) {
  WindowPtr w = Make(10, 10, 20, 20);
  // A second window shows that the mode is kept for each window and not as one global switch.
  WindowPtr other = Make(40, 40, 20, 20);
  EXPECT_FALSE(ZMKXGetToolbarMode(w));
  ZMKXSetToolbarMode(w, true);
  EXPECT_TRUE(ZMKXGetToolbarMode(w));
  EXPECT_FALSE(ZMKXGetToolbarMode(other));
  EXPECT_FALSE(ZMKXWinIsWindowSubclassed(w));
  ZMKXSetToolbarMode(w, false);
  EXPECT_FALSE(ZMKXGetToolbarMode(w));
  ZMKXSetToolbarMode(w, true);
  DisposeWindow(w);
  EXPECT_FALSE(ZMKXGetToolbarMode(w));  // a stale window reports nothing
  ZMKXSetToolbarMode(w, true);          // and keeps nothing
  EXPECT_FALSE(ZMKXGetToolbarMode(nullptr));
  EXPECT_FALSE(ZMKXWinIsWindowSubclassed(nullptr));
}

TEST_F(WindowsTest, FieldsTitlesAndResizeFlags) {
  // With no window given, the flags wait for the next window made. w takes them, and the window
  // after it starts with zeros again.
  ZMKXSetResizeFlags(nullptr, -3100, 7);
  WindowPtr w = Make(10, 10, 20, 20);
  WindowPtr next = Make(10, 10, 20, 20);
  int32_t f1, f2;
  ZMKXGetResizeFlags(w, &f1, &f2);
  EXPECT_EQ(f1, -3100);
  EXPECT_EQ(f2, 7);
  ZMKXGetResizeFlags(next, &f1, &f2);  // for one window only
  EXPECT_EQ(f1, 0);

  setwtitle(w, "Geometry");
  Str255 t;
  GetWTitle(w, t);
  // The first byte of a Pascal string is its length and the letters follow without a final zero,
  // so the length has to be passed on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t + 1), t[0]), "Geometry");
  char c[256];
  getwtitle(w, c);
  EXPECT_STREQ(c, "Geometry");
  // Wider than 32 bits, so storing the value in a 32-bit field would lose its upper part.
  SetWRefCon(w, intptr_t(0x1122334455LL));
  EXPECT_EQ(GetWRefCon(w), intptr_t(0x1122334455LL));
  // -1 means that no number has been given yet.
  EXPECT_EQ(ZMKXGetWindowNumber(w), -1);
  ZMKXSetWindowNumber(w, 121);
  EXPECT_EQ(ZMKXGetWindowNumber(w), 121);
  Rect d{1, 2, 3, 4}, got;
  // Until a default rectangle is set, the call answers false, and got may not be used.
  EXPECT_FALSE(ZMKXGetWindowDefaultRect(w, &got));
  ZMKXSetWindowDefaultRect(w, &d);
  ASSERT_TRUE(ZMKXGetWindowDefaultRect(w, &got));
  EXPECT_TRUE(EqualRect(&got, &d));
  // The handle is not null and differs between windows even while native mode is off, so it can
  // serve to tell windows apart.
  EXPECT_NE(ZMKXGetNativeWindowHandle(w), 0);
  EXPECT_NE(ZMKXGetNativeWindowHandle(w), ZMKXGetNativeWindowHandle(next));
  EXPECT_FALSE(ZMKXGetNativeMode());
  DisposeWindow(w);
  EXPECT_EQ(GetWRefCon(w), 0);  // a closed window is refused, not read
  EXPECT_EQ(ZMKXGetNativeWindowHandle(w), 0);
}

TEST_F(WindowsTest, GlobalInvalidationReachesEveryVisibleWindow) {
  WindowPtr a = Make(100, 100, 50, 50);
  WindowPtr b = Make(130, 130, 50, 50);
  WindowPtr hidden = Make(100, 100, 50, 50, false);
  ValidateAll();
  // In global coordinates. All of it lies in a, where 120 - 100 gives 20 to 40 locally. Window b
  // starts at 130, so only 130 to 140 falls into it, locally 0 to 10.
  Rect g{120, 120, 140, 140};
  zmk_inval_gbl_rect(&g);
  RgnHandle r = NewRgn();
  GetWindowUpdateRgn(a, r);
  Rect ea{20, 20, 40, 40};
  EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &ea));
  GetWindowUpdateRgn(b, r);
  Rect eb{0, 0, 10, 10};
  EXPECT_TRUE(EqualRect(&(**r).rgnBBox, &eb));
  // The hidden window lies exactly where a does, so its empty region is due to its being hidden
  // and not to its place.
  GetWindowUpdateRgn(hidden, r);
  EXPECT_TRUE(EmptyRgn(r));
  DisposeRgn(r);
}

TEST_F(WindowsTest, GetNewCWindowReadsTheCompiledRecord) {
  ScratchResFile file;
  WindRecord rec;
  // In the order top, left, bottom, right: a content 260 high and 500 - 2 = 498 wide. The port
  // starts at 0, so its right edge is 498.
  rec.bounds = {40, 2, 300, 500};
  rec.procID = zoomDocProc;
  rec.visible = false;
  rec.goAway = true;
  rec.refCon = 0x7A;
  rec.title = "Shape Spreadsheet";
  file.Add("WIND", 7, EncodeWind(rec));
  std::vector<uint8_t> cut = EncodeWind(rec);
  cut.resize(cut.size() - 5);  // title runs past the end
  file.Add("WIND", 8, cut);

  alignas(8) unsigned char slot[kWindowStorageSize];
  WindowPtr w = GetNewCWindow(7, slot, kFirstWindowOfClass());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ResRecordError(), noErr);
  EXPECT_EQ(WindowFromStorage(slot), w);
  EXPECT_FALSE(w->visible);
  EXPECT_TRUE(w->goAwayFlag);
  // Set because zoomDocProc has a zoom box; the record has no field of its own for it.
  EXPECT_TRUE(w->spareFlag);
  EXPECT_EQ(GetWRefCon(w), 0x7A);
  char t[256];
  getwtitle(w, t);
  EXPECT_STREQ(t, "Shape Spreadsheet");
  Rect content = (**w->contRgn).rgnBBox;
  Rect expected{40, 2, 300, 500};
  EXPECT_TRUE(EqualRect(&content, &expected));
  EXPECT_EQ(w->portRect.right, 498);

  // The two failures look the same in the result, which is null. ResRecordError tells a damaged
  // record (8) from one that is not there (9).
  EXPECT_EQ(GetNewCWindow(8, nullptr, nullptr), nullptr);
  EXPECT_EQ(ResRecordError(), badExtResource);
  EXPECT_EQ(GetNewCWindow(9, nullptr, nullptr), nullptr);
  EXPECT_EQ(ResRecordError(), resNotFound);
  EXPECT_EQ(GetNextWindow(w), nullptr);  // only the good one was made
}

}  // namespace

namespace {

TEST_F(WindowsTest, AWindowSizedToNoHeightKeepsItsPlaceAndComesBack) {
  WindowPtr w = Make(100, 50, 80, 120);
  SizeWindow(w, 120, 0, false);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 0);
  // An empty region has no useful position, so the window's place has to be kept elsewhere if it
  // is to return to the same spot.
  EXPECT_TRUE(EmptyRgn(w->contRgn));
  SizeWindow(w, 0, 0, false);  // no size at all is refused
  EXPECT_EQ(w->portRect.right - w->portRect.left, 120);
  SizeWindow(w, 120, 80, true);
  EXPECT_EQ(w->portRect.bottom - w->portRect.top, 80);
  Rect c = (*w->contRgn)->rgnBBox;
  EXPECT_EQ(c.top, 100);
  EXPECT_EQ(c.left, 50);
  // Top 100 plus the restored height of 80.
  EXPECT_EQ(c.bottom, 180);
}

TEST_F(WindowsTest, NativeCollapseAndAlignActOnOurRecords) {
  EXPECT_FALSE(ZMKXGetNativeMode());
  WindowPtr a = Make(40, 30, 50, 60);
  WindowPtr b = Make(200, 300, 90, 70);
  ZMKXCollapseWindow(b, 0, true);
  EXPECT_TRUE(ZMKXIsWindowCollapsed(b));
  // Collapsing takes the height away and keeps the width. The old rectangle is stored for the way
  // back, which is why a second collapse may not overwrite it with the flat one.
  EXPECT_EQ(b->portRect.bottom - b->portRect.top, 0);
  EXPECT_EQ(b->portRect.right - b->portRect.left, 70);
  ZMKXCollapseWindow(b, 0, true);  // already collapsed: the first rectangle is kept
  ZMKXCollapseWindow(b, 0, false);
  EXPECT_FALSE(ZMKXIsWindowCollapsed(b));
  EXPECT_EQ(b->portRect.bottom - b->portRect.top, 90);
  // The first window stays and the second moves: b takes over the top left corner of a, (40, 30).
  ZMKXAlignWindow(a, b);
  EXPECT_EQ((*b->contRgn)->rgnBBox.top, 40);
  EXPECT_EQ((*b->contRgn)->rgnBBox.left, 30);
  ZMKXCollapseWindow(a, 0, true);
  DisposeWindow(a);  // forgets its collapse
  ZMKXSetNativeModeForTests(true);
  EXPECT_TRUE(ZMKXGetNativeMode());
  // Switched back here because neither SetUp nor TearDown calls this function.
  ZMKXSetNativeModeForTests(false);
}

}  // namespace

namespace {

// The bar's strip shows the titles of the menus as last drawn: ink only where the titles lie,
// left to right, the disabled one in the disabled grey, nothing before DrawMenuBar.
TEST_F(WindowsTest, ComposeScreenWritesTheMenuTitlesInTheBar) {
  MenuHandle file = newmenu(2, "File");
  MenuHandle edit = newmenu(3, "Edit");
  // Item 0 stands for the menu as a whole, so the title itself turns grey.
  DisableItem(edit, 0);
  Rect screen = (**GetMainDevice()).gdRect;
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  GrafPtr saved;
  GetPort(&saved);
  // Counts the pixels that are not white between two columns of the bar, leaving out its last row.
  // If seen is given, it ends up with the colour of the last such pixel. Leaves the saved port
  // current.
  auto strip = [&](int16_t from, int16_t to, RGBColor* seen) {
    SetPort(out);
    int ink = 0;
    for (int16_t v = 0; v < GetMBarHeight() - 1; ++v)
      for (int16_t h = from; h < to; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        if (c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF) {
          ++ink;
          if (seen) *seen = c;
        }
      }
    SetPort(saved);
    return ink;
  };
  // Drawing the empty bar first fixes what was last drawn. The menus inserted afterwards must not
  // show until DrawMenuBar is called again.
  ClearMenuBar();
  DrawMenuBar();  // an empty bar drawn
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  ComposeScreen(out);
  SetPort(out);
  // stringwidth measures with the font and size of the current port, so both are set in out before
  // the titles are measured.
  TextFont(0);
  TextSize(12);
  const int16_t wFile = stringwidth("File"), wEdit = stringwidth("Edit");
  SetPort(saved);
  EXPECT_EQ(strip(0, 400, nullptr), 0);  // not drawn yet
  DrawMenuBar();
  ComposeScreen(out);
  RGBColor fileInk{}, editInk{};
  // The first title starts at column 10, and the next one 18 pixels behind its end. With a width
  // of 24, for example, Edit would start at 10 + 24 + 18 = 52.
  const int16_t editAt = int16_t(10 + wFile + 18);
  EXPECT_GT(strip(10, int16_t(10 + wFile), &fileInk), 20);
  EXPECT_GT(strip(editAt, int16_t(editAt + wEdit), &editInk), 20);
  EXPECT_EQ(strip(0, 10, nullptr), 0);
  // The gap between the titles must be blank. One pixel is spared on either side, so a letter
  // reaching slightly past its measured width does not fail the test.
  EXPECT_EQ(strip(int16_t(10 + wFile + 1), int16_t(editAt - 1), nullptr), 0);
  EXPECT_EQ(strip(int16_t(editAt + wEdit + 1), screen.right, nullptr), 0);
  EXPECT_EQ(fileInk.red, 0);
  EXPECT_EQ(editInk.red, ZmkColor(8).red);
  // The bar gives up the menus before they are disposed of, so it is not left holding handles to
  // freed menus.
  ClearMenuBar();
  DisposeMenu(file);
  DisposeMenu(edit);
  DisposeOffscreenPort(out);
}

}  // namespace

namespace {

// A titled window's title is written in its title bar, centred, in the highlight white; the
// same window without a title shows none.
TEST_F(WindowsTest, ComposeScreenWritesWindowTitlesCentredInTheirBars) {
  Rect screen = (**GetMainDevice()).gdRect;
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(out);
  TextFont(0);
  TextSize(12);
  // Measured in the same font and size as were set in out just above; the expected place of the
  // title depends on this width.
  const int16_t width = stringwidth("Geometry");
  SetPort(saved);
  for (bool titled : {true, false}) {
    SCOPED_TRACE(titled);
    Rect b{200, 100, 300, 400};
    // The leading byte is the Pascal length: Geometry has 8 letters.
    WindowPtr w = NewCWindow(nullptr, &b, titled ? reinterpret_cast<ConstStr255Param>("\x08" "Geometry") : nullptr,
                             true, documentProc, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    ComposeScreen(out);
    SetPort(out);
    const RGBColor white = ZmkColor(17);
    int inside = 0, outside = 0;
    // The window runs from 100 to 400. With a width of 60, for example, the title would start at
    // (500 - 60) / 2 = 220 and end at 280, equally far from both sides.
    const int16_t centreLeft = int16_t((100 + 400 - width) / 2);
    for (int16_t v = int16_t(200 - kTitleBarHeight); v < 200; ++v)
      for (int16_t h = 90; h < 410; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        // Pixels of other colours belong to the bar itself and are passed over, so the two
        // counters see the title's colour alone.
        if (c.red != white.red || c.green != white.green || c.blue != white.blue) continue;
        (h >= centreLeft && h < centreLeft + width ? inside : outside) += 1;
      }
    SetPort(saved);
    // One line checks both rounds: more than 20 pixels with a title, and not more than 20 without
    // one.
    EXPECT_EQ(inside > 20, titled);
    EXPECT_EQ(outside, 0);
    DisposeWindow(w);
  }
  DisposeOffscreenPort(out);
}

}  // namespace

namespace {

// A frame of a test: everything is content but a close box at the content's top-left 10 by 10
// and a zoom box beside it; each call is logged with its parameter (a grow rectangle's size).
struct DefCall {
  int16_t message;
  intptr_t param;
  // Lets whole vectors of calls be compared, so a missing, extra or misplaced call fails the test.
  bool operator==(const DefCall&) const = default;
};
// Leaves out wCalcRgns, which depends on how often regions are worked out and would blur the
// expected lists. Tests clear it after making their window, because wNew is logged.
std::vector<DefCall> gBoxCalls;
int32_t BoxWdef(int16_t, WindowPtr w, int16_t message, intptr_t param) {
  const Rect c = (**w->contRgn).rgnBBox;
  switch (message) {
    case wHit: {
      // A hit comes with its point packed into one number, the vertical part in the upper 16 bits
      // and the horizontal part in the lower ones.
      const Point p{int16_t(param >> 16), int16_t(param & 0xFFFF)};
      const Rect close{c.top, c.left, int16_t(c.top + 10), int16_t(c.left + 10)};
      const Rect zoom{c.top, int16_t(c.left + 10), int16_t(c.top + 10), int16_t(c.left + 20)};
      if (PtInRect(p, &close)) return wInGoAway;
      if (PtInRect(p, &zoom)) return wInZoomOut;
      // Tests the structure region and not the content, so a point on the frame also answers as
      // content here.
      return PtInRgn(p, w->strucRgn) ? wInContent : wNoHit;
    }
    case wGrow: {
      const Rect* r = reinterpret_cast<const Rect*>(param);
      // The parameter is a pointer to the caller's rectangle, which may change or go away after
      // the call. The size is logged instead, height in the upper part and width in the lower.
      gBoxCalls.push_back({message, intptr_t((r->bottom - r->top) << 16 | (r->right - r->left))});
      return 0;
    }
    case wNew:
      // Allocated here and freed nowhere in this proc, so the window layer has to release it when
      // the window goes. The case then falls through to be logged.
      w->dataHandle = NewHandleClear(8);
      [[fallthrough]];
    default:
      if (message != wCalcRgns) gBoxCalls.push_back({message, param});
      return 0;
  }
}

}  // namespace

// The press of a box follows the mouse in and out of it; released inside is a yes, outside a no.
TEST_F(WindowsTest, BoxTrackingFlipsThePressedLookAsTheMouseComesAndGoes) {
  SetWdefProc(0, BoxWdef);
  WindowPtr w = Make(100, 100, 60, 80, true, zoomDocProc);
  struct Case {
    const char* what;
    bool zoom;
    std::vector<Point> path;  // held, then released at the last point
    std::vector<DefCall> draws;
    bool released;
  };
  // Pressing and letting go send the same message: each wDraw with a part code flips the look of
  // that box. An even number of flips therefore leaves it as it was.
  const DefCall closeFlip{wDraw, wInGoAway}, zoomFlip{wDraw, wInZoomOut};
  // In the second case the press, leaving, coming back and the release each flip once, which makes
  // four. In the third the mouse is outside until it is let go, so there are the press and the
  // leaving alone; the return on release changes the answer to yes without another flip.
  const Case cases[] = {
      {"close kept", false, {{105, 105}, {106, 106}}, {closeFlip, closeFlip}, true},
      {"close left and back", false, {{105, 105}, {150, 150}, {105, 105}, {105, 105}},
       {closeFlip, closeFlip, closeFlip, closeFlip}, true},
      {"close left, released back inside", false, {{150, 150}, {105, 105}}, {closeFlip, closeFlip}, true},
      {"close let go outside", false, {{150, 150}, {150, 150}}, {closeFlip, closeFlip}, false},
      {"zoom kept", true, {{105, 115}, {105, 115}}, {zoomFlip, zoomFlip}, true},
  };
  for (const Case& c : cases) {
    gBoxCalls.clear();
    // The states are queued in advance, with the button down in all but the last. That last one
    // ends the tracking, and its place decides the result.
    for (size_t k = 0; k < c.path.size(); ++k) QueueMouseState(c.path[k], k + 1 < c.path.size());
    const Point start = c.zoom ? Point{105, 115} : Point{105, 105};
    const bool yes = c.zoom ? TrackBox(w, start, inZoomOut) : TrackGoAway(w, start);
    // States that were not used up would otherwise be read by the next case.
    ClearQueuedMouseStates();
    EXPECT_EQ(yes, c.released) << c.what;
    EXPECT_EQ(gBoxCalls, c.draws) << c.what;
  }
  // A headless mouse set without a queue: nothing to follow, the answer is where it is now.
  gBoxCalls.clear();
  SetMouseState(Point{105, 105}, true);
  EXPECT_TRUE(TrackGoAway(w, Point{105, 105}));
  EXPECT_EQ(gBoxCalls, (std::vector<DefCall>{closeFlip, closeFlip}));
  SetMouseState(Point{0, 0}, false);
}

TEST_F(WindowsTest, GrowingDrawsTheOutlineAtEverySizeItPasses) {
  SetWdefProc(0, BoxWdef);
  WindowPtr w = Make(100, 100, 60, 80, true, zoomDocProc);
  gBoxCalls.clear();
  QueueMouseState(Point{170, 190}, true);   // +10, +10
  QueueMouseState(Point{170, 190}, true);   // no change: no new outline
  QueueMouseState(Point{190, 200}, true);   // +30, +20
  QueueMouseState(Point{190, 200}, false);
  Rect sizes{20, 20, 500, 500};
  // The drag starts at the lower right corner of the content, (100 + 60, 100 + 80). The release at
  // (190, 200) adds 30 to the height and 20 to the width, which gives 90 by 100.
  const int32_t size = GrowWindow(w, Point{160, 180}, &sizes);
  ClearQueuedMouseStates();
  EXPECT_EQ(size, (90 << 16) | 100);
  auto grow = [](int h, int wd) { return DefCall{wGrow, intptr_t(h << 16 | wd)}; };
  // Each outline is drawn once to show it and once more (in XOR) to take it off.
  EXPECT_EQ(gBoxCalls, (std::vector<DefCall>{grow(60, 80), grow(60, 80), grow(70, 90), grow(70, 90),
                                             grow(90, 100), grow(90, 100)}));
}

TEST_F(WindowsTest, DraggingFollowsTheQueueToTheRelease) {
  WindowPtr w = Make(100, 100, 60, 80);
  QueueMouseState(Point{120, 120}, true);
  QueueMouseState(Point{140, 160}, true);
  QueueMouseState(Point{150, 170}, false);
  Rect limits{20, 0, 1024, 1280};
  // Only the release counts for the final place: from (110, 110) to (150, 170) is 40 down and 60
  // to the right, so the content goes from (100, 100) to (140, 160).
  DragWindow(w, Point{110, 110}, &limits);
  ClearQueuedMouseStates();
  EXPECT_EQ((**w->contRgn).rgnBBox.top, 140);
  EXPECT_EQ((**w->contRgn).rgnBBox.left, 160);
}

TEST_F(WindowsTest, TheGrowIconAndTheRecordBelongToTheDefinition) {
  SetWdefProc(0, BoxWdef);
  WindowPtr w = Make(100, 100, 60, 80, true, zoomDocProc);
  // The handle comes from BoxWdef's answer to wNew, which shows that the window layer leaves this
  // field to the definition.
  ASSERT_NE(w->dataHandle, nullptr);
  gBoxCalls.clear();
  DrawGrowIcon(w);
  EXPECT_EQ(gBoxCalls, (std::vector<DefCall>{{wDrawGIcon, 0}}));
  HideWindow(w);
  gBoxCalls.clear();
  DrawGrowIcon(w);  // a hidden window draws none
  EXPECT_TRUE(gBoxCalls.empty());
  // The definition never freed its record: the window layer does, so nothing leaks.
  DisposeWindow(w);
}

TEST_F(WindowsTest, IconStatesCaptionsAndTheDesktop) {
  WindowPtr doc = Make(100, 100, 60, 80, true, zoomDocProc);
  WindowPtr box = Make(300, 300, 60, 80, true, dBoxProc);
  // For selector 2 the answer is 0 without a zoom box, otherwise one more than the state that was
  // set: 0 reads back as 1, and 1 as 2. Selector 1 reads back the value as set.
  EXPECT_EQ(ZMKXGetIconState(doc, 2), 1);
  ZMKXSetIconState(doc, 2, 1);
  EXPECT_EQ(ZMKXGetIconState(doc, 2), 2);
  ZMKXSetIconState(doc, 2, 0);
  EXPECT_EQ(ZMKXGetIconState(doc, 2), 1);
  ZMKXSetIconState(box, 2, 1);  // no zoom box, no zoom state
  EXPECT_EQ(ZMKXGetIconState(box, 2), 0);
  EXPECT_EQ(ZMKXGetIconState(doc, 1), 0);
  ZMKXSetIconState(doc, 1, 1);
  EXPECT_EQ(ZMKXGetIconState(doc, 1), 1);
  EXPECT_EQ(ZMKXGetIconState(nullptr, 1), 0);

  EXPECT_TRUE(ZMKXWindowCaption(doc));
  EXPECT_FALSE(ZMKXWindowCaption(box));
  int16_t height = 0, width = 0;
  // Starts as true, so the successful call must clear it; the failing call with no window then has
  // to set it again.
  bool noWidth = true;
  EXPECT_TRUE(ZMKXGetCaptionSize(doc, &height, &width, &noWidth));
  EXPECT_EQ(height, kTitleBarHeight);
  // The caption is as wide as the whole structure with its frame, not just the content.
  EXPECT_EQ(width, (**doc->strucRgn).rgnBBox.right - (**doc->strucRgn).rgnBBox.left);
  EXPECT_FALSE(noWidth);
  EXPECT_FALSE(ZMKXGetCaptionSize(nullptr, &height, &width, &noWidth));
  EXPECT_TRUE(noWidth);

  const Rect d = (**GetMainDevice()).gdRect;
  Rect desk;
  ZMKXGetNativeDesktopRect(&desk);
  // The desktop is the screen without the menu bar, and the grey region has the same bounds.
  EXPECT_EQ(desk.top, d.top + GetMBarHeight());
  EXPECT_EQ(desk.bottom, d.bottom);
  EXPECT_TRUE(EqualRect(&(**GetGrayRgn()).rgnBBox, &desk));
  CGrafPtr port = nullptr;
  GetCWMgrPort(&port);
  EXPECT_EQ(static_cast<GrafPtr>(port), LMGetWMgrPort());
}

// The buttons' glyphs are ours: their ink against a white port, row by row.
TEST_F(WindowsTest, TitleButtonAndGrowGlyphsDrawTheirShapes) {
  const Rect r{0, 0, 16, 16};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  ASSERT_NE(port, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  // Clears the port, runs one drawing call and returns 13 rows of 14 characters, X for ink.
  // Clearing first keeps the glyph before it from showing through.
  auto rows = [&](void (*draw)()) {
    EraseRect(&r);
    draw();
    std::vector<std::string> out;
    for (int16_t v = 0; v < 13; ++v) {
      std::string row;
      for (int16_t h = 0; h < 14; ++h) row += GetPixel(h, v) ? 'X' : '.';
      out.push_back(row);
    }
    return out;
  };
  // Drawn at (1, 1), so row 0 and column 0 stay outside the glyph, and row n of the glyph is
  // string n + 1.
  const auto close = rows([] { OSKDrawTitleButton(1, 1, 'r'); });
  EXPECT_EQ(close[1], ".XX....XX.....");
  EXPECT_EQ(close[4], "....XX........");
  EXPECT_EQ(close[8], "..............");
  const auto zoom = rows([] { OSKDrawTitleButton(1, 1, '1'); });
  EXPECT_EQ(zoom[2], ".XXXXXXXX.....");
  EXPECT_EQ(zoom[4], ".X......X.....");
  // A letter without a glyph draws nothing and raises no error.
  const auto none = rows([] { OSKDrawTitleButton(1, 1, 'q'); });
  EXPECT_EQ(none[2], "..............");
  const auto grow = rows([] { OSKDrawGrowIcon(0, 0); });
  EXPECT_EQ(grow[0], "XXXXXXX.......");
  // Row 3 cuts the left side of the small square at column 0 and the top side of the larger one,
  // which starts at column 4. The larger square covers the small one where they overlap.
  EXPECT_EQ(grow[3], "X...XXXXXXXX..");
  // Compares the first 12 columns and leaves the last two open.
  EXPECT_EQ(grow[11].substr(0, 12), "....XXXXXXXX");
  SetPort(saved);
  DisposeOffscreenPort(port);
}

// The window list kept in layers: a floating window stays in front of every document window
// and the background window behind them all, whatever is selected, made or sent behind; the
// front window is the one activated last all the same.
TEST_F(WindowsTest, LayersKeepTheScreenOrderWhileTheFrontWindowFollowsActivation) {
  Rect r{40, 40, 80, 80};
  // A window is made as a document window first and then moved to its layer, where it goes to the
  // front. Of two palettes, the one made later therefore comes first.
  auto make = [&](int16_t layer, WindowPtr behind) {
    WindowPtr w = NewCWindow(nullptr, &r, nullptr, true, plainDBox, behind, false, 0);
    ZMKXSetWindowLayer(w, layer);
    return w;
  };
  WindowPtr back = make(kBackgroundWindowLayer, kFirstWindowOfClass());
  WindowPtr palette1 = make(kFloatingWindowLayer, kFirstWindowOfClass());
  WindowPtr palette2 = make(kFloatingWindowLayer, kFirstWindowOfClass());
  // A document window asked for in front of everything lands behind the palettes.
  WindowPtr doc1 = make(kDocumentWindowLayer, kFirstWindowOfClass());
  WindowPtr doc2 = make(kDocumentWindowLayer, kFirstWindowOfClass());
  // Walks the screen order, layer by layer, which decides what covers what. The lambda below walks
  // the window list instead, which decides who is active.
  auto order = [] {
    std::vector<WindowPtr> v;
    for (WindowPtr w = ZMKXFrontScreenWindow(); w; w = ZMKXNextScreenWindow(w)) v.push_back(w);
    return v;
  };
  auto list = [] {
    std::vector<WindowPtr> v;
    for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w)) v.push_back(w);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<WindowPtr>{palette2, palette1, doc2, doc1, back}));
  // The list keeps the order of activation, layers aside.
  EXPECT_EQ(list(), (std::vector<WindowPtr>{doc2, doc1, palette2, palette1, back}));
  EXPECT_EQ(FrontWindow(), doc2);
  EXPECT_EQ(ZMKXGetWindowLayer(palette1), kFloatingWindowLayer);
  EXPECT_EQ(ZMKXGetWindowLayer(nullptr), kDocumentWindowLayer);

  // The steps build on one another: each starts from the order the step before it left, so adding
  // or moving one changes what the later ones should expect. In the sixth, doc2 goes directly
  // behind back in the list, which is why hiding back activates doc2 although doc1 stands before
  // it on the screen.
  const struct {
    const char* what;
    std::function<void()> step;
    std::vector<WindowPtr> screen;
    WindowPtr front;
  } steps[] = {
      {"a selected document window comes first among the documents only",
       [&] { SelectWindow(doc1); }, {palette2, palette1, doc1, doc2, back}, doc1},
      {"the background window selected stays behind every other",
       [&] { SelectWindow(back); }, {palette2, palette1, doc1, doc2, back}, back},
      {"a selected palette comes first", [&] { SelectWindow(palette1); },
       {palette1, palette2, doc1, doc2, back}, palette1},
      {"a document window sent behind a palette goes to the front of the documents",
       [&] { SendBehind(doc2, palette2); }, {palette1, palette2, doc2, doc1, back}, palette1},
      {"a palette sent to the back goes to the back of the palettes",
       [&] { SendBehind(palette1, nullptr); }, {palette2, palette1, doc2, doc1, back}, back},
      {"a document window sent behind the background stays in front of it",
       [&] { SendBehind(doc2, back); }, {palette2, palette1, doc1, doc2, back}, back},
      {"hiding the front window activates the one activated before it",
       [&] { HideWindow(back); }, {palette2, palette1, doc1, doc2, back}, doc2},
  };
  for (const auto& s : steps) {
    s.step();
    EXPECT_EQ(order(), s.screen) << s.what;
    // No window may be lost or listed twice while the two orders are rearranged. A hidden window
    // still counts in both.
    EXPECT_EQ(list().size(), s.screen.size()) << s.what;
    EXPECT_EQ(FrontWindow(), s.front) << s.what;
    EXPECT_TRUE(s.front->hilited) << s.what;
  }
  // A window made at the back of all stays in front of the background.
  WindowPtr last = make(kDocumentWindowLayer, nullptr);
  EXPECT_EQ(order(), (std::vector<WindowPtr>{palette2, palette1, doc1, doc2, last, back}));
  // The new window was placed at the end of the list, so making it visible does not take the
  // activation from doc2.
  EXPECT_EQ(FrontWindow(), doc2);
  // A new layer takes the window to the front of that layer.
  ZMKXSetWindowLayer(doc1, kFloatingWindowLayer);
  EXPECT_EQ(order().front(), doc1);
  EXPECT_EQ(FrontWindow(), doc2);
}

// On the screen a palette covers the selected document window, and takes the clicks where it
// does; the background window is drawn behind both and is found only where neither lies.
TEST_F(WindowsTest, APaletteIsDrawnAndFoundOverTheSelectedDocumentWindow) {
  const Rect screen = (**GetMainDevice()).gdRect;
  const Rect desk{int16_t(screen.top + GetMBarHeight()), screen.left, screen.bottom, screen.right};
  // Covers the whole desk below the menu bar, so a click on the desk finds this window and not an
  // empty desk.
  WindowPtr back = NewCWindow(nullptr, &desk, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  ZMKXSetWindowLayer(back, kBackgroundWindowLayer);
  WindowPtr palette = Make(100, 100, 60, 60, true, plainDBox, false);
  ZMKXSetWindowLayer(palette, kFloatingWindowLayer);
  WindowPtr doc = Make(120, 120, 100, 100, true, plainDBox, false);
  SelectWindow(doc);
  SelectWindow(back);  // a click on the background raises nothing over the others
  SelectWindow(doc);
  ASSERT_EQ(FrontWindow(), doc);
  const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF}, green{0, 0xFFFF, 0};
  GrafPtr saved;
  GetPort(&saved);
  // The windows are painted in three plain colours, so the colour of a composed pixel tells which
  // window it came from.
  for (auto [w, c] : {std::pair{back, green}, std::pair{palette, red}, std::pair{doc, blue}}) {
    SetPort(w);
    RGBForeColor(&c);
    PaintRect(&w->portRect);
  }
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  ComposeScreen(out);
  SetPort(out);
  // The palette covers 100 to 160 and the document 120 to 220, both ways. At (140, 140) they
  // overlap, and the palette wins although the document is the active window.
  const struct {
    int16_t v, h;
    RGBColor colour;
    WindowPtr found;
  } points[] = {
      {140, 140, red, palette},  // where the two overlap
      {110, 110, red, palette},  // the palette alone
      {200, 200, blue, doc},     // the document alone
      {400, 400, green, back},   // the desk
  };
  for (const auto& p : points) {
    RGBColor c;
    GetCPixel(p.h, p.v, &c);
    EXPECT_EQ(c.red, p.colour.red) << p.v << "," << p.h;
    EXPECT_EQ(c.green, p.colour.green) << p.v << "," << p.h;
    EXPECT_EQ(c.blue, p.colour.blue) << p.v << "," << p.h;
    WindowPtr found = nullptr;
    EXPECT_EQ(FindWindow(Point{p.v, p.h}, &found), inContent);
    EXPECT_EQ(found, p.found) << p.v << "," << p.h;
  }
  SetPort(saved);
  DisposeOffscreenPort(out);
}

// A dialog that a modal loop runs rises over the palettes and stays there; a plain window in
// front when a loop starts stays in its layer.
TEST_F(WindowsTest, ADialogRunModallyRisesOverThePalettes) {
  WindowPtr palette = Make(100, 100, 60, 60, true, plainDBox, false);
  ZMKXSetWindowLayer(palette, kFloatingWindowLayer);
  WindowPtr plain = Make(120, 120, 60, 60, true, plainDBox, false);
  // The front window is not a dialog here, so entering the loop must not lift it out of the
  // document layer.
  EnterModalLoop();
  LeaveModalLoop();
  EXPECT_EQ(ZMKXGetWindowLayer(plain), kDocumentWindowLayer);
  // A dialog needs an item list; this one has a single OK button. It is encoded like the resource
  // and copied into a handle, the form in which NewColorDialog takes it.
  DitlRecord items;
  items.items.push_back({0, {10, 10, 30, 70}, uint8_t(ctrlItem + btnCtrl), "OK"});
  const std::vector<uint8_t> bytes = EncodeDitl(items);
  Handle list = NewHandle(Size(bytes.size()));
  std::memcpy(*list, bytes.data(), bytes.size());
  const Rect bounds{110, 110, 200, 200};
  DialogPtr dialog = NewColorDialog(nullptr, &bounds, nullptr, true, dBoxProc, kFirstWindowOfClass(), false, 0, list);
  ASSERT_NE(dialog, nullptr);
  // Before the loop starts, the dialog lies in the document layer like other new windows, so the
  // palette is still above it.
  EXPECT_EQ(ZMKXFrontScreenWindow(), palette);
  EnterModalLoop();
  EXPECT_EQ(ZMKXGetWindowLayer(dialog), kModalWindowLayer);
  EXPECT_EQ(ZMKXFrontScreenWindow(), dialog);
  // Leaving the loop does not put the dialog back into its old layer; the checks below depend on
  // that.
  LeaveModalLoop();
  SelectWindow(palette);
  EXPECT_EQ(ZMKXFrontScreenWindow(), dialog) << "a palette selected later stays under it";
  // The two orders part again: the palette is now the active window, while the dialog still covers
  // it on the screen.
  EXPECT_EQ(FrontWindow(), palette);
  DisposeDialog(dialog);
}

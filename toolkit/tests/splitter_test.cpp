// Splitter bars between headless pane windows: where the bar and its panes go when it is made
// and when panes are added, the snap to the panes' edges, the drag through the headless input
// queue (its steps, its outline inverted into the screen and taken away again, Escape, a drop
// at the start), two crossing bars dragged together under the four-way cursor, and the notices
// that put panes back beside every bar that holds them; the bars' colours read back from their
// ports, the crossing in the colour of the bar painted last, and a bar taken out of the registry.
#include "toolkit/splitter/splitter_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/splitter/splitter_bars.h"

namespace {

struct Box {
  int l, t, r, b;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.l << ", " << b.t << ", " << b.r << ", " << b.b << "}";
}
Rect R(int l, int t, int r, int b) { return Rect{int16_t(t), int16_t(l), int16_t(b), int16_t(r)}; }

Box Content(WindowPtr w) {
  Point tl{w->portRect.top, w->portRect.left};
  GrafPtr saved = GetQDPort();
  SetPort(w);
  LocalToGlobal(&tl);
  SetPort(saved);
  return {tl.h, tl.v, tl.h + w->portRect.right - w->portRect.left, tl.v + w->portRect.bottom - w->portRect.top};
}
Box B(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The parent: 300 by 200 below a strip of 20.
const Rect kParent = R(0, 20, 300, 220);

std::function<void(int)> gOnRead;
int gReads = 0;
void Pump(bool) {
  if (gOnRead) gOnRead(gReads);
  ++gReads;
}

class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    HandleSplitterNotices();
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    gOnRead = nullptr;
    gReads = 0;
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    gOnRead = nullptr;
    ClearQueuedMouseStates();
    for (CSplitterCtrl* s : bars_) s->Destroy();
    HandleSplitterNotices();
    FlushEvents(everyEvent, 0);
    InitWindows();
  }
  WindowPtr Pane(int l, int t, int r, int b) {
    const Rect bounds = R(l, t, r, b);
    return NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  }
  CSplitterCtrl& Bar() {
    bars_.push_back(new CSplitterCtrl);
    owned_.emplace_back(bars_.back());
    return *bars_.back();
  }
  // Four panes about a crossing at (150, 120), held by a vertical bar (101) and a horizontal one
  // (102). False when either bar could not be made.
  struct Crossing {
    WindowPtr tl = nullptr, tr = nullptr, bl = nullptr, br = nullptr;
    CSplitterCtrl* v = nullptr;
    CSplitterCtrl* h = nullptr;
  };
  bool MakeCrossing(Crossing* c) {
    c->tl = Pane(0, 20, 150, 120);
    c->tr = Pane(154, 20, 300, 120);
    c->bl = Pane(0, 124, 150, 220);
    c->br = Pane(154, 124, 300, 220);
    c->v = &Bar();
    c->h = &Bar();
    if (!c->v->Create(kParent, c->tl, c->tr, 4, 2, kSplitterVertical, 101)) return false;
    c->v->AddPane(c->bl, kSplitterBefore);
    c->v->AddPane(c->br, kSplitterAfter);
    if (!c->h->Create(kParent, c->tl, c->bl, 4, 2, kSplitterHorizontal, 102)) return false;
    c->h->AddPane(c->tr, kSplitterBefore);
    c->h->AddPane(c->br, kSplitterAfter);
    return true;
  }
  static std::vector<uint32_t> Screen(const Rect& r) {
    GrafPtr saved = GetQDPort();
    SetPort(LMGetWMgrPort());
    std::vector<uint32_t> out;
    for (int16_t y = r.top; y < r.bottom; ++y)
      for (int16_t x = r.left; x < r.right; ++x) {
        RGBColor c{};
        GetCPixel(x, y, &c);
        out.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8));
      }
    SetPort(saved);
    return out;
  }
  // A drag from the start point through the given points, released at the last one.
  static void QueueDrag(Point start, const std::vector<Point>& way) {
    QueueMouseState(start, true);
    for (size_t i = 0; i + 1 < way.size(); ++i) QueueMouseState(way[i], true);
    QueueMouseState(way.back(), false);
  }

  std::vector<CSplitterCtrl*> bars_;
  std::vector<std::unique_ptr<CSplitterCtrl>> owned_;
};

TEST_F(SplitterTest, CreatePutsTheBarAfterTheFirstPaneAndTheSecondPaneAfterTheBar) {
  struct Case {
    int32_t flags;
    Rect a, b;
    Box bar, second;
  };
  const Case cases[] = {
      // Vertical: the second pane starts at the first's right + 4 and keeps its right edge.
      {kSplitterVertical, R(0, 20, 100, 220), R(100, 30, 300, 200), {100, 20, 104, 220}, {104, 30, 300, 200}},
      // Horizontal: below the first pane, as wide as the wider pane.
      {kSplitterHorizontal, R(0, 20, 300, 100), R(10, 100, 200, 220), {0, 100, 300, 104}, {10, 104, 200, 220}},
      // A second pane that would be too narrow keeps one pixel
      // (then added after the bar, it keeps one pixel beside the bar)
      {kSplitterVertical, R(0, 20, 100, 220), R(100, 20, 102, 220), {100, 20, 104, 220}, {104, 20, 105, 220}},
  };
  for (const Case& c : cases) {
    WindowPtr a = Pane(c.a.left, c.a.top, c.a.right, c.a.bottom);
    WindowPtr b = Pane(c.b.left, c.b.top, c.b.right, c.b.bottom);
    CSplitterCtrl& s = Bar();
    ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, c.flags, 101));
    EXPECT_EQ(B(s.GetBarRect()), c.bar);
    EXPECT_EQ(Content(b), c.second);
    EXPECT_EQ(SplitterOfWindow(s.GetWindow()), &s);
    EXPECT_TRUE(s.HasPane(a));
    EXPECT_TRUE(s.HasPane(b));
  }
  // Without two panes there is no bar.
  WindowPtr lone = Pane(0, 20, 100, 220);
  CSplitterCtrl& none = Bar();
  EXPECT_FALSE(none.Create(kParent, lone, nullptr, 4, 2, kSplitterVertical, 101));
  EXPECT_EQ(none.GetWindow(), nullptr);
}

TEST_F(SplitterTest, APaneAddedOnTheWrongSideGetsOnePixelNextToTheBar) {
  struct Case {
    int32_t flags, side;
    Rect pane;
    Box want;
  };
  // The bar of a vertical pair lies at 100..104, of a horizontal pair at 100..104 down.
  const Case cases[] = {
      {kSplitterVertical, kSplitterBefore, R(150, 20, 250, 220), {99, 20, 100, 220}},
      {kSplitterVertical, kSplitterAfter, R(10, 20, 60, 220), {104, 20, 105, 220}},
      {kSplitterVertical, kSplitterBefore, R(20, 50, 90, 80), {20, 50, 100, 80}},  // the right side: fitted
      {kSplitterHorizontal, kSplitterBefore, R(0, 150, 300, 200), {0, 99, 300, 100}},
      {kSplitterHorizontal, kSplitterAfter, R(0, 30, 300, 60), {0, 104, 300, 105}},
  };
  for (const Case& c : cases) {
    const bool v = c.flags == kSplitterVertical;
    WindowPtr a = v ? Pane(0, 20, 100, 220) : Pane(0, 20, 300, 100);
    WindowPtr b = v ? Pane(104, 20, 300, 220) : Pane(0, 104, 300, 220);
    CSplitterCtrl& s = Bar();
    ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, c.flags, 101));
    WindowPtr p = Pane(c.pane.left, c.pane.top, c.pane.right, c.pane.bottom);
    s.AddPane(p, c.side);
    EXPECT_EQ(Content(p), c.want);
    // Added again on the other side, it is in one list only.
    s.AddPane(p, c.side == kSplitterBefore ? kSplitterAfter : kSplitterBefore);
    s.RemovePane(p);
    EXPECT_FALSE(s.HasPane(p));
  }
}

TEST_F(SplitterTest, ABarNearAnEdgeOfItsPanesSnapsToIt) {
  WindowPtr a = Pane(0, 20, 150, 220);
  WindowPtr b = Pane(154, 20, 300, 220);
  CSplitterCtrl& s = Bar();
  ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, kSplitterVertical, 101));
  struct Case {
    int to, left;
    bool aShown, bShown;
  };
  // The panes span 0..300: a bar closer than 4 to the left edge, or than 4 to 298 (the right
  // edge less half the bar), snaps to the edge and its pane there is left without extent.
  const Case cases[] = {
      {150, 150, true, true}, {4, 4, true, true},     {3, -2, false, true},  {-40, -2, false, true},
      {120, 120, true, true}, {294, 294, true, true}, {295, 298, true, false}, {150, 150, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    s.MoveBarTo(Point{50, int16_t(c.to)}, true);
    EXPECT_EQ(s.GetBarRect().left, c.left);
    EXPECT_EQ(s.GetBarRect().right - s.GetBarRect().left, 4);
    EXPECT_EQ(a->visible, c.aShown);
    EXPECT_EQ(b->visible, c.bShown);
    EXPECT_EQ(s.IsPaneHidden(a), !c.aShown);
    if (c.aShown) EXPECT_EQ(Content(a).r, c.left);
    if (c.bShown) EXPECT_EQ(Content(b).l, c.left + 4);
    // The panes' far edges stay.
    if (c.aShown) EXPECT_EQ(Content(a).l, 0);
    if (c.bShown) EXPECT_EQ(Content(b).r, 300);
  }
}

TEST_F(SplitterTest, TheDragMovesTheBarInWholeStepsByTheMouseWay) {
  struct Case {
    int dx;
    int moved;
  };
  // Step 2, the division truncating towards the start; a drag back to the start moves nothing.
  const Case cases[] = {{7, 6}, {-5, -4}, {40, 40}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    WindowPtr a = Pane(0, 20, 150, 220);
    WindowPtr b = Pane(154, 20, 300, 220);
    CSplitterCtrl& s = Bar();
    ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, kSplitterVertical, 101));
    const Point start{120, 151};
    const Point to{121, int16_t(151 + c.dx)};
    QueueDrag(start, {to, to});
    EXPECT_EQ(s.TrackDrag(start), c.moved != 0);
    EXPECT_EQ(s.GetBarRect().left, 150 + c.moved);
    EXPECT_EQ(Content(a).r, 150 + c.moved);
    EXPECT_EQ(Content(b).l, 154 + c.moved);
    ClearQueuedMouseStates();
    s.Destroy();
  }
}

TEST_F(SplitterTest, TheOutlineIsACheckerInvertedIntoTheScreenAndTakenAwayAfter) {
  WindowPtr a = Pane(0, 20, 150, 220);
  WindowPtr b = Pane(154, 20, 300, 220);
  CSplitterCtrl& s = Bar();
  ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, kSplitterVertical, 101));
  const Rect band = R(180, 60, 200, 61);  // one row across where the outline will be
  const std::vector<uint32_t> before = Screen(band);
  std::vector<uint32_t> during;
  const Point start{60, 150};
  // Read 1 moves the mouse to 190; by read 8 the outline there is drawn.
  gOnRead = [&](int read) {
    if (read == 1) SetMouseState(Point{60, 190}, true);
    if (read == 8) during = Screen(band);
    if (read == 10) SetMouseState(Point{60, 190}, false);
  };
  SetMouseState(start, true);
  SetEventSourcePump(Pump);
  EXPECT_TRUE(s.TrackDrag(start));
  SetEventSourcePump(nullptr);
  ASSERT_EQ(during.size(), before.size());
  // Inside the outline (190 - 3 .. 190 + 3) neighbouring pixels differ, as a checker's do;
  // outside it the screen is as it was.
  int changed = 0;
  for (int x = 180; x < 200; ++x) {
    const size_t i = size_t(x - 180);
    const bool inside = x >= 187 && x < 193;
    if (!inside) EXPECT_EQ(during[i], before[i]) << x;
    if (inside) changed += during[i] != before[i];
    if (inside && x + 1 < 193) EXPECT_NE(during[i], during[i + 1]) << x;
  }
  EXPECT_EQ(changed, 3);  // every other pixel of the six
  EXPECT_EQ(Screen(band), before);
  EXPECT_EQ(s.GetBarRect().left, 190);
}

TEST_F(SplitterTest, EscapeAndADropAtTheStartMoveNothing) {
  WindowPtr a = Pane(0, 20, 150, 220);
  WindowPtr b = Pane(154, 20, 300, 220);
  CSplitterCtrl& s = Bar();
  ASSERT_TRUE(s.Create(kParent, a, b, 4, 2, kSplitterVertical, 101));
  const std::vector<uint32_t> screen = Screen(kParent);
  const Point start{100, 151};
  // Escape during the drag: the mouse went far, but nothing moves and no outline is left.
  gOnRead = [&](int read) {
    if (read == 1) SetMouseState(Point{100, 230}, true);
    if (read == 8) PostEvent(keyDown, 0x1B);
    if (read == 20) SetMouseState(Point{100, 230}, false);
  };
  SetMouseState(start, true);
  SetEventSourcePump(Pump);
  EXPECT_FALSE(s.TrackDrag(start));
  SetEventSourcePump(nullptr);
  EXPECT_EQ(s.GetBarRect().left, 150);
  EXPECT_EQ(Content(b).l, 154);
  EXPECT_EQ(Screen(kParent), screen);
  // Another key is dropped and the drag goes on.
  gOnRead = nullptr;
  PostEvent(keyDown, 'x');
  QueueDrag(start, {Point{100, 200}, Point{100, 151}});  // back to the start
  EXPECT_FALSE(s.TrackDrag(start));
  EXPECT_EQ(s.GetBarRect().left, 150);
  EventRecord e{};
  EXPECT_FALSE(GetNextEvent(keyDownMask, &e));
}

TEST_F(SplitterTest, ADragAtACrossingMovesBothBarsUnderTheFourWayCursor) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  auto [tl, tr, bl, br, vBar, hBar] = c;
  CSplitterCtrl& v = *vBar;
  CSplitterCtrl& h = *hBar;
  h.SetBarRect(R(0, 120, 300, 124));
  v.SetBarRect(R(150, 20, 154, 220));
  EXPECT_EQ(v.FindCrossingBar(Point{121, 151}), &h);
  EXPECT_EQ(v.FindCrossingBar(Point{60, 151}), nullptr);
  Cursor seen{};
  const Point start{121, 151};
  gOnRead = [&](int read) {
    if (read == 1) SetMouseState(Point{161, 191}, true);
    if (read == 8) ZMKXGetCurrentCursor(&seen);
    if (read == 10) SetMouseState(Point{161, 191}, false);
  };
  SetMouseState(start, true);
  SetEventSourcePump(Pump);
  EXPECT_TRUE(v.TrackDrag(start));
  SetEventSourcePump(nullptr);
  EXPECT_EQ(std::memcmp(&seen, SplitterCursor(true, true), sizeof seen), 0);
  EXPECT_NE(std::memcmp(SplitterCursor(true, true), SplitterCursor(true, false), sizeof seen), 0);
  EXPECT_EQ(v.GetBarRect().left, 190);
  EXPECT_EQ(h.GetBarRect().top, 160);
  EXPECT_EQ(Content(tl), (Box{0, 20, 190, 160}));
  EXPECT_EQ(Content(br), (Box{194, 164, 300, 220}));
  // Away from the crossing the cursor is the bar's own arrow and only that bar moves.
  gOnRead = [&](int read) {
    if (read == 1) SetMouseState(Point{60, 171}, true);
    if (read == 8) ZMKXGetCurrentCursor(&seen);
    if (read == 10) SetMouseState(Point{60, 171}, false);
  };
  gReads = 0;
  SetMouseState(Point{60, 191}, true);
  SetEventSourcePump(Pump);
  EXPECT_TRUE(v.TrackDrag(Point{60, 191}));
  SetEventSourcePump(nullptr);
  EXPECT_EQ(std::memcmp(&seen, SplitterCursor(true, false), sizeof seen), 0);
  EXPECT_EQ(v.GetBarRect().left, 170);
  EXPECT_EQ(h.GetBarRect().top, 160);
}

TEST_F(SplitterTest, AMovedPaneIsAnnouncedToEveryBarHoldingItAndPutBackAtTheNextPass) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  auto [tl, tr, bl, br, vBar, hBar] = c;
  CSplitterCtrl& v = *vBar;
  HandleSplitterNotices();
  FlushEvents(everyEvent, 0);
  // The owner moved a pane itself (within the panes' union): the notice goes to both bars
  // through the event queue.
  MoveWindow(br, 170, 140, false);
  SizeWindow(br, 130, 80, false);
  NotifyPaneMoved(&v, br);
  ASSERT_TRUE(SplitterNoticesPending());
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e));
  EXPECT_EQ(e.what, kHighLevelEvent);
  EXPECT_EQ(e.message, intptr_t(kSplitterPaneMoved));
  EXPECT_EQ(Content(br).l, 170);  // nothing before the pass
  FlushEvents(everyEvent, 0);
  HandleSplitterNotices();
  // Each bar put the pane back beside itself, and moving it posted nothing further.
  EXPECT_EQ(Content(br), (Box{154, 124, 300, 220}));
  EXPECT_FALSE(SplitterNoticesPending());
  EXPECT_FALSE(GetNextEvent(highLevelEventMask, &e));
  // The bar is stretched over its panes' union.
  EXPECT_EQ(B(v.GetBarRect()).t, 20);
  EXPECT_EQ(B(v.GetBarRect()).b, 220);
  // A notice for a bar that has gone is passed over.
  MoveWindow(br, 170, 140, false);
  NotifyPaneMoved(&v, br);
  v.Destroy();
  EXPECT_EQ(SplitterOfWindow(nullptr), nullptr);
  HandleSplitterNotices();
  EXPECT_EQ(Content(br).t, 124);  // the horizontal bar still answered
}

TEST_F(SplitterTest, HoverMakesTheBarAndTheCrossingBarHotUntilTheMouseLeaves) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  auto [tl, tr, bl, br, vBar, hBar] = c;
  CSplitterCtrl& v = *vBar;
  CSplitterCtrl& h = *hBar;
  const auto at = [](int h, int v) { return intptr_t(uint32_t(v) << 16 | uint32_t(h)); };
  SplitterWndProc(v.GetWindow(), kSplitterMouseMove, 0, at(151, 121));
  EXPECT_TRUE(v.IsHot());
  EXPECT_TRUE(h.IsHot());
  Cursor now{};
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, SplitterCursor(true, true), sizeof now), 0);
  SplitterWndProc(v.GetWindow(), kSplitterMouseLeave, 0, 0);
  EXPECT_FALSE(v.IsHot());
  EXPECT_FALSE(h.IsHot());
  SplitterWndProc(h.GetWindow(), kSplitterMouseMove, 0, at(40, 121));
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, SplitterCursor(false, false), sizeof now), 0);
  EXPECT_TRUE(h.IsHot());
  EXPECT_FALSE(v.IsHot());
}

}  // namespace

namespace {

// The dialog-face grey (0xDC28 a component) and the hot-tracking blue, as the port holds them.
constexpr uint32_t kFace = 0xDCDCDCu, kLit = 0x0066CCu, kWhite = 0xFFFFFFu;

// A pixel of a bar window at a global point, as the bar's port holds it.
uint32_t BarPixel(const CSplitterCtrl& bar, int h, int v) {
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(bar.GetWindow()));
  Point p{int16_t(v), int16_t(h)};
  GlobalToLocal(&p);
  RGBColor c{};
  GetCPixel(p.h, p.v, &c);
  SetPort(saved);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

TEST_F(SplitterTest, TheCrossingTakesTheColourOfTheBarPaintedLast) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  HandleSplitterNotices();  // the vertical bar spans the lower panes too
  CSplitterCtrl& v = *c.v;
  CSplitterCtrl& h = *c.h;
  // The bars cross in the square 150..154 by 120..124; (152, 60) is on the vertical bar only,
  // (40, 122) on the horizontal one only.
  const Rect vr = v.GetBarRect(), hr = h.GetBarRect();
  ASSERT_EQ(B(vr), (Box{150, 20, 154, 220}));
  ASSERT_EQ(B(hr), (Box{0, 120, 300, 124}));
  struct Case {
    const char* step;
    std::function<void()> act;
    uint32_t vAlone, hAlone, crossInV, crossInH;
  } cases[] = {
      {"vertical bar lit, all repainted", [&] { v.SetHot(true); PaintSplitterBar(&v, true); }, kLit, kFace, kLit,
       kLit},
      {"horizontal bar painted alone", [&] { PaintSplitterBar(&h, false); }, kLit, kFace, kFace, kFace},
      {"vertical bar painted alone", [&] { PaintSplitterBar(&v, false); }, kLit, kFace, kLit, kLit},
      {"mouse leaves", [&] { SplitterWndProc(v.GetWindow(), kSplitterMouseLeave, 0, 0); }, kFace, kFace, kFace, kFace},
      {"horizontal bar lit", [&] { SetSplitterHot(&h, true); }, kFace, kLit, kLit, kLit},
      {"lit again: nothing repainted", [&] { PaintSplitterBar(&v, false); SetSplitterHot(&h, true); }, kFace, kLit,
       kFace, kFace},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    k.act();
    EXPECT_EQ(BarPixel(v, 152, 60), k.vAlone);
    EXPECT_EQ(BarPixel(h, 40, 122), k.hAlone);
    EXPECT_EQ(BarPixel(v, 152, 122), k.crossInV);
    EXPECT_EQ(BarPixel(h, 152, 122), k.crossInH);
  }
}

TEST_F(SplitterTest, ABarsFaceHasAWhiteLineAlongItsLitEdge) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  HandleSplitterNotices();
  CSplitterCtrl& v = *c.v;
  CSplitterCtrl& h = *c.h;
  // The vertical bar spans x 150..153, the horizontal one y 120..123; they cross at 150..153 by
  // 120..123.
  for (bool hot : {false, true}) {
    SCOPED_TRACE(hot ? "hot" : "face");
    v.SetHot(hot);
    h.SetHot(hot);
    PaintSplitterBar(&v, false);
    PaintSplitterBar(&h, false);
    const uint32_t body = hot ? kLit : kFace;
    struct Case {
      const char* where;
      const CSplitterCtrl* bar;
      int h, v;
      uint32_t want;
    } cases[] = {
        {"vertical bar, its right edge", &v, 153, 60, kWhite},
        {"vertical bar, its right edge at the bottom", &v, 153, 219, kWhite},
        {"vertical bar, inside", &v, 152, 60, body},
        {"vertical bar, its left edge", &v, 150, 60, body},
        {"horizontal bar, its top edge", &h, 40, 120, kWhite},
        {"horizontal bar, its top edge at the right end", &h, 299, 120, kWhite},
        {"horizontal bar, inside", &h, 40, 121, body},
        {"horizontal bar, its bottom edge", &h, 40, 123, body},
        // The horizontal bar was painted last: the crossing is its colour in both windows, without
        // a line.
        {"the crossing in the vertical bar", &v, 153, 122, body},
        {"the crossing in the horizontal bar", &h, 151, 120, body},
    };
    for (const Case& k : cases) EXPECT_EQ(BarPixel(*k.bar, k.h, k.v), k.want) << k.where;
  }
}

TEST_F(SplitterTest, AnUnregisteredBarIsNoLongerFoundAndASecondTimeAnswersMinusOne) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  WindowPtr w = c.v->GetWindow();
  ASSERT_EQ(SplitterOfWindow(w), c.v);
  EXPECT_EQ(UnregisterSplitterBar(c.v), 0);
  EXPECT_EQ(SplitterOfWindow(w), nullptr);
  EXPECT_EQ(UnregisterSplitterBar(c.v), -1);
  EXPECT_EQ(UnregisterSplitterBar(nullptr), -1);
  // The window's destroy message unregisters the other bar the same way.
  EXPECT_EQ(SplitterWndProc(c.h->GetWindow(), kSplitterDestroy, 0, 0), 0);
  EXPECT_EQ(SplitterOfWindow(c.h->GetWindow()), nullptr);
  EXPECT_EQ(UnregisterSplitterBar(c.h), -1);
  // A bar left unlisted no longer paints the other's crossing.
  EXPECT_EQ(c.v->FindCrossingBar(Point{122, 152}), nullptr);
}

TEST_F(SplitterTest, RemovingAPaneTakesItFromTheBarOnly) {
  Crossing c;
  ASSERT_TRUE(MakeCrossing(&c));
  RemoveSplitterPane(c.v, c.bl);
  EXPECT_FALSE(c.v->HasPane(c.bl));
  EXPECT_TRUE(c.v->HasPane(c.tl));
  EXPECT_TRUE(c.h->HasPane(c.bl));
  // The bar no longer lays it out: moved away, it stays where it was put.
  const Box before = Content(c.bl);
  c.v->MoveBarTo(Point{60, 100}, false);
  EXPECT_EQ(Content(c.bl), before);
  EXPECT_EQ(Content(c.tl).r, 100);
}

}  // namespace

// Throttle values with detents and a travel of 0 or less, the throttle followed under the mouse,
// the ScrollBar item stepping its control, and the TABS strip's sizes, hits and clicks, through
// the headless input queue on the twelve-item test dialog (content at global (100, 100)).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/scroll_items.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::ItemsTest;
using items_test::kWin;
using items_test::SameRect;
using items_test::Val;

// A picture of our format, w x h palette pixels.
std::vector<uint8_t> PictBytes(int16_t w, int16_t h) {
  std::vector<uint8_t> b(24 + size_t(w) * size_t(h), 0);
  Picture p{};
  p.picSize = int16_t(b.size());
  p.picFrame = Rect{0, 0, h, w};
  std::memcpy(&p.magic, "KVPC", 4);
  p.version = 1;
  p.depth = 8;
  p.width = w;
  p.height = h;
  std::memcpy(b.data(), &p, sizeof p);
  return b;
}

Point Global(int16_t v, int16_t h) { return Point{int16_t(v + 100), int16_t(h + 100)}; }

std::vector<double> gChanged;
void Changed(int16_t, int16_t, double value) { gChanged.push_back(value); }

class ThrottleScrollTabs : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // Throttle: margins 6 (left) and 4 (right), a 10 x 14 thumb; tabs: end piece 5 wide, body 16 high.
    file_.Add("PICT", 542, PictBytes(6, 16));
    file_.Add("PICT", 544, PictBytes(4, 16));
    file_.Add("PICT", 538, PictBytes(10, 14));
    file_.Add("PICT", 161, PictBytes(5, 16));
    file_.Add("PICT", 162, PictBytes(2, 16));
    file_.Add("STR#", 700, EncodeStrList({"A", "B", "C", "Spindle speed, feed and coolant override settings"}));
    refnums.lumStrRefNum = file_.Ref();
    gChanged.clear();
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    ItemsTest::TearDown();
  }
  // Item 10 ({100, 210, 120, 300}, 90 wide) as a throttle: travel 90 - 10 - 2 x 6 = 68.
  static void Throttle() { TKInitThrottle(true, kWin, 10, Changed, 0); }
  static int16_t ThumbLeft() { return TKGetThrottleThumbRect(kWin, 10).left; }
  static void PutThumbAt(int16_t fromMargin) {
    Rect t = TKGetThrottleThumbRect(kWin, 10);
    OffsetRect(&t, int16_t(210 + 6 + fromMargin - t.left), 0);
    TKSetThrottleThumbRect(kWin, 10, t);
  }
};

TEST_F(ThrottleScrollTabs, ThrottleJustSetUpReadsOneAndItsThumbIsAtTheRightEnd) {
  Throttle();
  EXPECT_DOUBLE_EQ(TKGetThrottleValue(kWin, 10), 1.0);
  EXPECT_EQ(ThumbLeft(), 210 + 6 + 68);
  EXPECT_EQ(TKGetThrottleThumbRect(kWin, 10).top, 100);
}

TEST_F(ThrottleScrollTabs, ThrottleValueSnapsToTheFirstDetentWithinAFiveHundredth) {
  struct Case {
    std::vector<int16_t> detents;
    int16_t offset;  // thumb left from the left margin, of 68
    double value;
  };
  const Case cases[] = {
      {{}, 32, 32.0 / 68},        // raw 0.47
      {{50}, 32, 0.5},            // 0.47 with a detent at 50
      {{50}, 24, 24.0 / 68},      // 0.353 is too far from 0.5
      {{20, 50}, 31, 0.5},        // 0.456: the second detent
      {{45, 50}, 32, 0.45},       // both near: the first one stored
      {{}, 0, 0.0},
      {{}, 68, 1.0},
      {{100}, 65, 1.0},           // 0.956
  };
  Throttle();
  for (const Case& c : cases) {
    TKClearThrottleDetents(kWin, 10, false);
    for (int16_t d : c.detents) TKAddThrottleDetent(kWin, 10, d, false);
    PutThumbAt(c.offset);
    EXPECT_NEAR(TKGetThrottleValue(kWin, 10), c.value, 1e-12) << "offset " << c.offset;
  }
}

TEST_F(ThrottleScrollTabs, ASixteenthDetentIsIgnored) {
  Throttle();
  for (int16_t d = 1; d <= 15; ++d) TKAddThrottleDetent(kWin, 10, d, false);
  TKAddThrottleDetent(kWin, 10, 90, true);
  EXPECT_EQ(TKThrottleDetentCount(kWin, 10), 15);
  PutThumbAt(61);  // raw 0.897: a detent at 90 would read 0.9
  EXPECT_NEAR(TKGetThrottleValue(kWin, 10), 61.0 / 68, 1e-12);
}

TEST_F(ThrottleScrollTabs, SettingAValueMovesTheThumbByTheTravelTruncated) {
  Throttle();
  const struct { double value; int16_t left; } cases[] = {
      {0.0, 216}, {0.5, 216 + 34}, {0.33, 216 + 22}, {1.0, 216 + 68}};
  for (const auto& c : cases) {
    TKSetThrottleValue(kWin, 10, c.value, false);
    const Rect t = TKGetThrottleThumbRect(kWin, 10);
    EXPECT_EQ(t.left, c.left) << c.value;
    EXPECT_EQ(t.right - t.left, 10);
    EXPECT_EQ(t.top, 100);
  }
}

TEST_F(ThrottleScrollTabs, NoTravelReadsZeroAndPutsTheThumbAtTheLeftMargin) {
  // Widths 22 (travel 0), 16 (-6) and 8 (narrower than the thumb).
  for (int16_t width : {22, 16, 8}) {
    Throttle();
    DlogItemRec* r = TKItemRec(kWin, 10);
    r->rect.right = int16_t(210 + width);
    TKSetupThrottle(kWin, 10);
    EXPECT_EQ(TKGetThrottleValue(kWin, 10), 0.0) << width;
    for (double v : {0.0, 0.5, 1.0}) {
      TKSetThrottleValue(kWin, 10, v, false);
      EXPECT_EQ(ThumbLeft(), 216) << width;
      EXPECT_EQ(TKGetThrottleValue(kWin, 10), 0.0) << width;
    }
  }
}

TEST_F(ThrottleScrollTabs, ThrottleFollowsTheMouseBetweenItsMargins) {
  struct Case {
    const char* what;
    Point press;                 // local
    std::vector<int16_t> drags;  // local h while held
    int16_t left;                // thumb left afterwards
    size_t calls;
  };
  // The thumb starts at 284 .. 294.
  const Case cases[] = {
      {"grip kept", {105, 287}, {257}, 254, 1},
      {"beside the thumb: its left edge jumps to the mouse", {105, 230}, {230, 240}, 240, 2},
      {"clamped at the left margin", {105, 287}, {150}, 216, 1},
      {"clamped at the right margin", {105, 230}, {299}, 286, 1},
      {"no move, no call", {105, 290}, {290}, 284, 0},
      {"outside the item", {90, 287}, {250}, 284, 0},
  };
  for (const Case& c : cases) {
    Throttle();
    gChanged.clear();
    for (int16_t h : c.drags) QueueMouseState(Global(105, h), true);
    QueueMouseState(Global(105, c.drags.back()), false);
    TKTrackThrottle(kWin, 10, c.press);
    EXPECT_EQ(ThumbLeft(), c.left) << c.what;
    ASSERT_EQ(gChanged.size(), c.calls) << c.what;
    if (c.calls) EXPECT_NEAR(gChanged.back(), double(c.left - 216) / 68, 1e-12) << c.what;
    ClearQueuedMouseStates();
  }
  // A disabled throttle does not move.
  Throttle();
  TKEnableItem(kWin, 10, false);
  QueueMouseState(Global(105, 240), true);
  QueueMouseState(Global(105, 240), false);
  TKTrackThrottle(kWin, 10, Point{105, 240});
  EXPECT_EQ(ThumbLeft(), 284);
  EXPECT_TRUE(gChanged.empty());
}

TEST_F(ThrottleScrollTabs, ThrottleThumbMovesWithItsHiddenItem) {
  Throttle();
  const Rect shown = TKGetThrottleThumbRect(kWin, 10);
  TKSetItemVisible(kWin, 10, false);
  Rect hidden = shown;
  OffsetRect(&hidden, 16384, 0);
  EXPECT_TRUE(SameRect(TKGetThrottleThumbRect(kWin, 10), hidden));
  EXPECT_DOUBLE_EQ(TKGetThrottleValue(kWin, 10), 1.0);
  TKSetThrottleValue(kWin, 10, 0.5, false);
  TKSetItemVisible(kWin, 10, true);
  EXPECT_EQ(ThumbLeft(), 216 + 34);
}

// ---- ScrollBar ------------------------------------------------------------------------------

// The first point down the bar (item 11, local h 308) where the control answers the part.
bool PointOfPart(ControlHandle c, int16_t part, Point* out) {
  for (int16_t v = 30; v < 130; ++v) {
    if (TestControl(c, Point{v, 308}) == part) {
      *out = Point{v, 308};
      return true;
    }
  }
  return false;
}

TEST_F(ThrottleScrollTabs, ScrollBarStepsByThePartReleasedIn) {
  TKInitScrollBar(true, 400, 11, kWin, 11, 0);  // 0 .. 10
  ControlHandle c = TKGetItemControl(kWin, 11);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(TKGetScrollBarMin(kWin, 11), 0);
  EXPECT_EQ(TKGetScrollBarMax(kWin, 11), 10);
  struct Case {
    int16_t start, part, after;
  };
  const Case cases[] = {
      {5, inUpButton, 4},   {0, inUpButton, 0},     {5, inDownButton, 6}, {10, inDownButton, 10},
      {5, inPageUp, 4},     {0, inPageUp, 0},       {5, inPageDown, 6},   {10, inPageDown, 10},
      {9, inPageDown, 10},
  };
  for (const Case& k : cases) {
    TKSetScrollBarValue(kWin, 11, k.start);
    Point p{};
    const bool found = PointOfPart(c, k.part, &p);
    if (!found) {
      // At an end the thumb covers the page part: the press lands on the thumb next to the arrow.
      ASSERT_TRUE(k.part == inPageUp || k.part == inPageDown) << k.part;
      p = Point{int16_t(k.part == inPageUp ? 46 : 113), 308};
    }
    QueueMouseState(Global(p.v, p.h), true);
    QueueMouseState(Global(p.v, p.h), false);
    const int16_t part = TKTrackScrollBar(kWin, 11, p);
    if (found) EXPECT_EQ(part, k.part);
    else EXPECT_EQ(part, inThumb);
    EXPECT_EQ(TKGetScrollBarValue(kWin, 11), k.after) << "part " << k.part << " from " << k.start;
    ClearQueuedMouseStates();
  }
  // Released outside the bar: no part, no step.
  TKSetScrollBarValue(kWin, 11, 5);
  Point p{};
  ASSERT_TRUE(PointOfPart(c, inDownButton, &p));
  QueueMouseState(Global(p.v, p.h), true);
  QueueMouseState(Global(p.v, 200), false);
  EXPECT_EQ(TKTrackScrollBar(kWin, 11, p), 0);
  EXPECT_EQ(TKGetScrollBarValue(kWin, 11), 5);
}

TEST_F(ThrottleScrollTabs, ScrollBarRangeIsTheControlsAndOtherItemsReadZero) {
  TKInitScrollBar(true, 400, 11, kWin, 11, 0);
  TKSetScrollBarMin(kWin, 11, 2);
  TKSetScrollBarMax(kWin, 11, 7);
  TKSetScrollBarValue(kWin, 11, 20);
  EXPECT_EQ(TKGetScrollBarValue(kWin, 11), 7);
  TKSetScrollBarValue(kWin, 11, -3);
  EXPECT_EQ(TKGetScrollBarValue(kWin, 11), 2);
  // A ScrollBar without a control ('CNTL' 401 is short) and an item of another kind.
  TKInitScrollBar(true, 401, 5, kWin, 11, 0);
  TKSetScrollBarValue(kWin, 11, 3);
  EXPECT_EQ(TKGetScrollBarValue(kWin, 11), 0);
  EXPECT_EQ(TKTrackScrollBar(kWin, 11, Point{40, 308}), 0);
  EXPECT_EQ(TKGetScrollBarMax(kWin, 3), 0);
}

// ---- TABS ---------------------------------------------------------------------------------

// Item 9 ({100, 10, 120, 200}, 190 wide) with three tabs from label first, tab 1 selected.
void Tabs(int16_t first) { TKInitTabs(true, kWin, 9, 3, 1, 700, first, 0); }

TEST_F(ThrottleScrollTabs, TabWidthIsTheWidestLabelButThirtyNarrowerThanTheArea) {
  Tabs(1);  // "A", "B", "C": at least 30, plus 4
  TKMeasureTabs(kWin, 9);
  EXPECT_EQ(Val(Rec(9).data.tabs.tabWidth), 34);
  EXPECT_EQ(Val(Rec(9).data.tabs.tabHeight), 16);
  EXPECT_TRUE(SameRect(Rec(9).data.tabs.strip, Box(9)));
  Tabs(2);  // "B", "C" and a label far wider than 160
  Str255 wide{};
  std::string s = "Spindle speed, feed and coolant override settings";
  wide[0] = uint8_t(s.size());
  std::memcpy(wide + 1, s.data(), s.size());
  ASSERT_GT(StringWidth(wide) + 4 + 30, 190);
  TKMeasureTabs(kWin, 9);
  EXPECT_EQ(Val(Rec(9).data.tabs.tabWidth), 190 - 30);
  // Measured once: a later measure keeps the sizes.
  TKItemRec(kWin, 9)->data.tabs.tabWidth = 50;
  TKMeasureTabs(kWin, 9);
  EXPECT_EQ(Val(Rec(9).data.tabs.tabWidth), 50);
}

TEST_F(ThrottleScrollTabs, TabClicksSelectAnEnabledTabAboveTheTabHeight) {
  // Tabs 39 wide (34 + the end piece 5) from local h 10; tab height 16 from local v 100.
  struct Case {
    const char* what;
    Point local;
    int16_t disabled;  // a tab disabled first, 0 for none
    int16_t chosen, selected, current;
  };
  const Case cases[] = {
      {"second tab", {105, 52}, 0, 2, 2, 1},
      {"third tab", {115, 10 + 78}, 0, 3, 3, 1},
      {"the selected tab", {105, 20}, 0, 0, 1, 1},
      {"at the tab height", {116, 52}, 0, 0, 1, -7},
      {"below the tab height", {119, 52}, 0, 0, 1, -7},
      {"a disabled tab", {105, 52}, 2, 0, 1, 1},
      {"past the last tab", {105, 10 + 117}, 0, 0, 1, 1},
      {"left of the strip", {105, 5}, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Tabs(1);
    if (c.disabled) TKSetTabEnabled(kWin, 9, c.disabled, false);
    int16_t current = -7, chosen = -7;
    TKTrackTabs(kWin, 9, Global(c.local.v, c.local.h), &current, &chosen);
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(TKGetSelectedTab(kWin, 9), c.selected) << c.what;
    EXPECT_EQ(current, c.current) << c.what;
    TKDisposeItemHandles(kWin, 9);
  }
}

TEST_F(ThrottleScrollTabs, TabHitsAndNativeClicksUseTheTabRectangles) {
  for (bool native : {false, true}) {
    ZMKXSetNativeModeForTests(native);
    Tabs(1);
    DlogItemRec* r = TKItemRec(kWin, 9);
    r->data.tabs.tabWidth = 40;
    r->data.tabs.tabHeight = 16;
    auto* rects = reinterpret_cast<Rect*>(*r->data.tabs.rects);
    for (int16_t i = 0; i < 3; ++i)
      rects[i] = Rect{100, int16_t(10 + 45 * i), 116, int16_t(10 + 45 * i + 45)};
    TKSetTabEnabled(kWin, 9, 3, false);
    EXPECT_EQ(TKHitTab(kWin, 9, Point{105, 60}), 2) << native;
    EXPECT_EQ(TKHitTab(kWin, 9, Point{105, 110}), -1) << "a disabled tab";
    EXPECT_EQ(TKHitTab(kWin, 9, Point{116, 60}), -1) << "at the tab height";
    EXPECT_EQ(TKHitTab(kWin, 9, Point{105, 190}), -1) << "on no rectangle";
    if (native) {
      int16_t current = 0, chosen = -1;
      TKTrackTabs(kWin, 9, Global(105, 60), &current, &chosen);
      EXPECT_EQ(chosen, 2);
      EXPECT_EQ(current, 1);
      TKTrackTabs(kWin, 9, Global(105, 110), &current, &chosen);
      EXPECT_EQ(chosen, 0) << "a disabled tab";
      EXPECT_EQ(TKGetSelectedTab(kWin, 9), 2);
    }
    TKDisposeItemHandles(kWin, 9);
  }
}

}  // namespace

// The throttle's look: the track image built once from its three pictures and the thumb drawn over
// it (golden PNGs in toolkit/tests/data/looks/), the images freed with the item or the dialog,
// and the native branch by the themed parts, states and detent ticks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/tests/looks_fixture.h"

namespace {

using namespace looks_test;

// The dialog's content lies at global (60, 60).
Point Global(int16_t v, int16_t h) { return Point{int16_t(v + 60), int16_t(h + 60)}; }

Rect Grown(Rect r, int16_t by) {
  InsetRect(&r, int16_t(-by), int16_t(-by));
  return r;
}

class ThrottleDrawingTest : public LooksTest {
 protected:
  void TearDown() override {
    ClearQueuedMouseStates();
    LooksTest::TearDown();
  }
  static void Throttle(bool enabled = true) { TKInitThrottle(enabled, kLooks, kThrottle, nullptr, 0); }
  static const DlogItemRec& ThrottleRec() { return Rec(kThrottle, kLooks); }
};

TEST_F(ThrottleDrawingTest, TrackAndThumbInTheClassicLook) {
  Throttle();
  // Margins from the end pictures (6 wide each), the thumb the size of picture 538.
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.leftMargin), 6);
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.rightMargin), 6);
  const Rect thumb = TKGetThrottleThumbRect(kLooks, kThrottle);
  EXPECT_EQ(thumb.right - thumb.left, 11);
  EXPECT_EQ(thumb.bottom - thumb.top, 16);
  // The track image is the item's size, made at set-up and kept across drawings.
  CGrafPtr track = items_test::Val(ThrottleRec().data.throttle.track);
  ASSERT_NE(track, nullptr);
  Rect bounds{};
  GetPortBounds(track, &bounds);
  const Rect I = LooksBox(kThrottle);
  EXPECT_EQ(bounds.right - bounds.left, I.right - I.left);
  EXPECT_EQ(bounds.bottom - bounds.top, I.bottom - I.top);
  const Rect r = Grown(I, 3);
  TKDrawThrottle(Looks(), kThrottle);
  EXPECT_EQ(CompareWithGolden(r, "throttle_full"), "");
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.track), track);
  Clear();
  TKSetThrottleValue(kLooks, kThrottle, 0.5, false);
  TKDrawThrottle(Looks(), kThrottle);
  EXPECT_EQ(CompareWithGolden(r, "throttle_half"), "");
  // The thumb alone over the face.
  Clear();
  TKDrawThrottleThumb(Looks(), kThrottle);
  const Rect t = TKGetThrottleThumbRect(kLooks, kThrottle);
  EXPECT_EQ(CountColour(I, 0x3C3C3C), CountColour(t, 0x3C3C3C));
  EXPECT_GT(CountColour(t, 0x3C3C3C), 10);
}

TEST_F(ThrottleDrawingTest, TheDialogDrawsItsThrottleAndTrackingRedrawsItWhole) {
  Throttle();
  DrawDialog(Looks());
  const Rect r = Grown(LooksBox(kThrottle), 3);
  EXPECT_EQ(CompareWithGolden(r, "throttle_full"), "");
  // A press on the track jumps the thumb's left edge to the mouse; the throttle is drawn again
  // there with no trace of the old thumb: the same pixels as a throttle set to that place.
  const int16_t v = int16_t(LooksBox(kThrottle).top + 8);
  // Half of the travel of 120 - 11 - 2 x 6 = 97, truncated: 48 from the left margin.
  const int16_t to = int16_t(LooksBox(kThrottle).left + 6 + 48);
  QueueMouseState(Global(v, to), true);
  QueueMouseState(Global(v, to), false);
  TKTrackThrottle(kLooks, kThrottle, Point{v, to});
  EXPECT_EQ(TKGetThrottleThumbRect(kLooks, kThrottle).left, to);
  EXPECT_EQ(CompareWithGolden(r, "throttle_half"), "");
}

TEST_F(ThrottleDrawingTest, TheThumbPictureIsKeptFromBeingPurged) {
  PicHandle thumb = GetPictFromResFiles(538);
  ASSERT_NE(thumb, nullptr);
  HPurge(reinterpret_cast<Handle>(thumb));
  ASSERT_NE(HGetState(reinterpret_cast<Handle>(thumb)) & kHandlePurgeableBit, 0);
  Throttle();
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.thumbPict), thumb);
  EXPECT_EQ(HGetState(reinterpret_cast<Handle>(thumb)) & kHandlePurgeableBit, 0);
}

TEST_F(ThrottleDrawingTest, DisposingForgetsTheThumbAndFreesTheTrack) {
  Throttle();
  // Set up again: the first track image is freed, not leaked (the sanitizer would say).
  TKSetupThrottle(kLooks, kThrottle);
  ASSERT_NE(items_test::Val(ThrottleRec().data.throttle.track), nullptr);
  TKDisposeThrottle(kLooks, kThrottle);
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.track), nullptr);
  EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.thumbPict), nullptr);
  // Nothing is drawn without them.
  Clear();
  TKDrawThrottle(Looks(), kThrottle);
  const Rect I = LooksBox(kThrottle);
  EXPECT_EQ(CountColour(I, kFace), (I.right - I.left) * (I.bottom - I.top));
  // Another kind of item: a beep, and the item is left alone.
  TKInitPopUp(true, 600, 1, kLooks, kPopUp, 0, true);
  const int32_t beeps = GetSysBeepCount();
  TKDisposeThrottle(kLooks, kPopUp);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_NE(items_test::Val(Rec(kPopUp, kLooks).data.popUp.menu), nullptr);
  // Closing the dialog frees a throttle's images with it.
  Throttle();
  ASSERT_NE(items_test::Val(ThrottleRec().data.throttle.track), nullptr);
  TKCloseDialog(kLooks);
  EXPECT_EQ(GetWindowOfNumber(kLooks), nullptr);
}

TEST_F(ThrottleDrawingTest, NativeThrottlesAreThemedPartsWithDetentTicks) {
  ZMKXSetNativeModeForTests(true);
  struct Case {
    bool enabled;
    uint16_t hot;
    int32_t state;
  };
  const Case cases[] = {{true, 0, 0}, {false, 0, 2}, {true, 0x100, 8}, {false, 0x300, 10}, {true, 0xFF, 0}};
  for (const Case& c : cases) {
    Throttle(c.enabled);
    ZMKXHotItem hot;
    hot.window = Looks();
    hot.item = kThrottle;
    hot.hot = c.hot;
    ZMKXSetHotItemForTests(&hot);
    std::vector<ZMKXThemedCall> log;
    ZMKXSetThemedDrawingLogForTests(&log);
    TKDrawThrottle(Looks(), kThrottle);
    ZMKXSetThemedDrawingLogForTests(nullptr);
    ASSERT_EQ(log.size(), 2u);
    const Rect I = LooksBox(kThrottle), T = TKGetThrottleThumbRect(kLooks, kThrottle);
    EXPECT_EQ(log[0].part, 35);
    EXPECT_EQ(log[0].state, c.state) << c.hot;
    EXPECT_TRUE(EqualRect(&log[0].rect, &I));
    EXPECT_EQ(log[1].part, 30);
    EXPECT_EQ(log[1].state, c.state);
    EXPECT_TRUE(EqualRect(&log[1].rect, &T));
    // Native: no margins, an 8 x 16 thumb at the right end, no images.
    EXPECT_EQ(T.right, I.right);
    EXPECT_EQ(T.right - T.left, 8);
    EXPECT_EQ(items_test::Val(ThrottleRec().data.throttle.track), nullptr);
  }
  // Ticks in black at each detent: up 3 from the bottom edge and 2 above the top edge.
  Throttle();
  TKAddThrottleDetent(kLooks, kThrottle, 25, false);
  TKAddThrottleDetent(kLooks, kThrottle, 50, false);
  Clear();
  TKDrawThrottle(Looks(), kThrottle);
  const Rect I = LooksBox(kThrottle);
  for (int16_t percent : {25, 50}) {
    const int16_t x = int16_t(I.left + (I.right - I.left) * percent / 100);
    for (int16_t v : {int16_t(I.top - 2), int16_t(I.top - 1), int16_t(I.bottom - 3), int16_t(I.bottom - 1),
                      I.bottom})
      EXPECT_EQ(Px(x, v), 0x000000u) << percent << " at " << v;
    EXPECT_EQ(Px(x, int16_t(I.top - 3)), kFace);
    EXPECT_NE(Px(int16_t(x + 1), int16_t(I.top - 1)), 0x000000u);
  }
}

}  // namespace

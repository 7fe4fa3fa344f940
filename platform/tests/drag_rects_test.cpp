// The modal outline drag: the positions the tracking procedure is told while queued mouse states
// play, the moved outlines at the release, the cancel by Escape and the full-drag switch.
#include "platform/drag_rects.h"

#include "platform/events.h"
#include "platform/port_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call {
  int16_t message;
  Point pt;
};

// The vector arrives through `user`, so a test passes its own `calls` beside this function. The
// metric is checked here and again after the drag returns, which shows both that the switch goes
// off and that it comes back.
void Record(int16_t message, Point pt, void* user) {
  static_cast<std::vector<Call>*>(user)->push_back({message, pt});
  // The switch is off for as long as the procedure runs.
  EXPECT_EQ(ZMKXGetUserMetric(0, -1), 0);
}

class DragRectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortServices();
    ClearAsyncKeys();
  }
  // Clears the queue because a cancelled drag can end before its queued states have played, and
  // the next drag would then play them.
  void TearDown() override {
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearAsyncKeys();
    ResetPortServices();
  }
};

TEST_F(DragRectsTest, FollowsTheMouseUntilReleaseAndMovesEveryOutline) {
  const Rect rects[2] = {{10, 20, 50, 60}, {100, 100, 140, 170}};
  const Point start{30, 40};  // v, h
  SetMouseState(start, true);
  QueueMouseState(Point{32, 45}, true);
  QueueMouseState(Point{40, 60}, true);
  QueueMouseState(Point{45, 70}, false);
  std::vector<Call> calls;
  ZMKXDragResult r;
  ASSERT_TRUE(ZMKXDragRectangles(rects, 2, start, Record, &calls, &r));
  // Start, two moves and end make four. It is a lower bound, so repeated moves are allowed, and it
  // guards the `calls[1]` access below.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front().message, kDragRectsStart);
  EXPECT_EQ(calls.front().pt.h, 40);
  EXPECT_EQ(calls[1].message, kDragRectsMove);
  EXPECT_EQ(calls[1].pt.h, 45);
  EXPECT_EQ(calls.back().message, kDragRectsEnd);
  EXPECT_EQ(calls.back().pt.v, 45);
  EXPECT_EQ(calls.back().pt.h, 70);
  // The offset is release minus start: 70 - 40 = 30 across and 45 - 30 = 15 down.
  EXPECT_EQ(r.dh, 30);
  EXPECT_EQ(r.dv, 15);
  EXPECT_FALSE(r.cancelled);
  ASSERT_EQ(r.moved.size(), 2u);
  // Rect lists top, left, bottom, right, so the first outline goes from 10, 20 to 25, 50, and the
  // second one's bottom and right from 140, 170 to 155, 200.
  EXPECT_EQ(r.moved[0].top, 25);
  EXPECT_EQ(r.moved[0].left, 50);
  EXPECT_EQ(r.moved[1].bottom, 155);
  EXPECT_EQ(r.moved[1].right, 200);
  EXPECT_EQ(ZMKXGetUserMetric(0, -1), 1);  // restored
}

TEST_F(DragRectsTest, EscapeCancelsAndNothingMoves) {
  const Rect rect{0, 0, 10, 10};
  SetMouseState(Point{5, 5}, true);
  QueueMouseState(Point{8, 9}, true);
  QueueMouseState(Point{20, 30}, true);
  QueueMouseState(Point{20, 30}, false);
  // Escape is down before the drag begins, so the cancel has to win although the queue ends in a
  // release.
  SetAsyncKeyDown(VK_ESCAPE, true);
  std::vector<Call> calls;
  ZMKXDragResult r;
  EXPECT_FALSE(ZMKXDragRectangles(&rect, 1, Point{5, 5}, Record, &calls, &r));
  EXPECT_TRUE(r.cancelled);
  EXPECT_TRUE(r.moved.empty());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().message, kDragRectsCancel);
  EXPECT_EQ(ZMKXGetUserMetric(0, -1), 1);
}

TEST_F(DragRectsTest, NothingToDragTracksNothingAndAButtonAlreadyUpEndsAtOnce) {
  const Rect rect{0, 0, 10, 10};
  std::vector<Call> calls;
  SetMouseState(Point{5, 5}, true);
  // The count of 0 decides, not the pointer or the button, which is down here. The result pointer
  // may be null.
  EXPECT_FALSE(ZMKXDragRectangles(&rect, 0, Point{5, 5}, Record, &calls, nullptr));
  EXPECT_TRUE(calls.empty());
  SetMouseState(Point{5, 5}, false);
  ZMKXDragResult r;
  EXPECT_TRUE(ZMKXDragRectangles(&rect, 1, Point{5, 5}, Record, &calls, &r));
  // No move is reported, yet the drag counts as completed with a zero offset, unlike a cancel.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].message, kDragRectsStart);
  EXPECT_EQ(calls[1].message, kDragRectsEnd);
  EXPECT_EQ(r.dh, 0);
  EXPECT_EQ(r.dv, 0);
}

}  // namespace

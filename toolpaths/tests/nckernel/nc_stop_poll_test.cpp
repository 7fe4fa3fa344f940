// The kernel's stop poll, driven through the event queue: an Escape key is the user's stop.
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/user_abort.h"
#include "toolpaths/nckernel/nc_stop_poll.h"

namespace {

EventRecord Escape() { return EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}; }

class StopPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    FlushEvents(everyEvent, 0);
    saved_ = SetInterruptMode(0);
    NC_ResetStopPoll();
  }
  void TearDown() override {
    FlushEvents(everyEvent, 0);
    SetInterruptMode(saved_);
    NC_ResetStopPoll();
    QDShutdown();
  }
  int32_t saved_ = 0;
};

TEST_F(StopPoll, WithTheFlagClearNoPollIsMade) {
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  const int64_t before = NC_StopPollCount();
  EXPECT_FALSE(NC_PollUserStop());
  EXPECT_EQ(NC_StopPollCount(), before);
  EventRecord ev{};
  EXPECT_TRUE(EventAvail(everyEvent, &ev));  // the key is still there
}

TEST_F(StopPoll, WithTheFlagSetAStopKeyEndsAndPollsAreTwentyTicksApart) {
  SetInterruptMode(1);
  const int64_t before = NC_StopPollCount();
  EXPECT_FALSE(NC_PollUserStop());  // nothing queued
  EXPECT_EQ(NC_StopPollCount(), before + 1);
  ASSERT_EQ(PostEventRecord(Escape()), noErr);
  // The next poll is not due for 20 ticks: a call at once does not look.
  EXPECT_FALSE(NC_PollUserStop());
  EXPECT_EQ(NC_StopPollCount(), before + 1);
  NC_ResetStopPoll();
  EXPECT_TRUE(NC_PollUserStop());
  EXPECT_EQ(NC_StopPollCount(), before + 2);
}

}  // namespace

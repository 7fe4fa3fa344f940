#include "pathdata/loops/loop_interrupt.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/ticks.h"

namespace {

uint32_t gNow = 1000;
int gClockReads = 0;

uint32_t FakeTicks() {
  ++gClockReads;
  return gNow;
}

void QueueStop() {
  FlushEvents(everyEvent, 0);
  ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t('.') | (0x2F << 8), 1, Point{0, 0}, cmdKey}),
            noErr);
}

class Interrupter : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTickSource(FakeTicks);
    gNow = 1000;
    gClockReads = 0;
    gPollAbort = 1;
    gNextAbortPollTick = 0;
    FlushEvents(everyEvent, 0);
  }
  void TearDown() override {
    QDShutdown();  // the event layer opened the main device
    SetTickSource(nullptr);
    gPollAbort = 1;
    gNextAbortPollTick = 0;
    FlushEvents(everyEvent, 0);
  }
};

TEST_F(Interrupter, PollingOffReadsNoClock) {
  CProcInterrupter a;
  gPollAbort = 0;
  QueueStop();
  EXPECT_FALSE(a.IsInterrupted());
  EXPECT_EQ(gClockReads, 0);
  gPollAbort = 1;
  EXPECT_TRUE(a.IsInterrupted());  // the stop request was still waiting
  gPollAbort = 0;
  EXPECT_TRUE(a.IsInterrupted());  // once seen, stays seen
}

TEST_F(Interrupter, OneAskPerTwentyTicksAcrossInterrupters) {
  CProcInterrupter a, b;
  EXPECT_FALSE(a.IsInterrupted());  // asks: nothing pending; next poll at 1020
  QueueStop();
  gNow = 1010;
  EXPECT_FALSE(b.IsInterrupted());  // within 20 ticks: not asked
  gNow = 1020;
  EXPECT_TRUE(b.IsInterrupted());
  EXPECT_FALSE(a.IsInterrupted());  // the stop was taken by b; a is within b's 20 ticks
  EXPECT_TRUE(b.IsInterrupted());
}

TEST_F(Interrupter, ShapeIdsOrderByRegionThenIndex) {
  alignas(8) char regions[2][8];
  auto* r1 = reinterpret_cast<CPathRgn*>(&regions[0]);
  auto* r2 = reinterpret_cast<CPathRgn*>(&regions[1]);
  EXPECT_FALSE(ShapeID{}.valid());
  EXPECT_FALSE((ShapeID{r1, -1}.valid()));
  EXPECT_TRUE((ShapeID{r1, 0}.valid()));
  EXPECT_TRUE((ShapeID{r1, 3} < ShapeID{r1, 4}));
  EXPECT_FALSE((ShapeID{r1, 4} < ShapeID{r1, 3}));
  EXPECT_TRUE((ShapeID{r1, 9} < ShapeID{r2, 0}));  // r1 has the lower address
  std::map<ShapeID, int> m{{{r2, 0}, 1}, {{r1, 5}, 2}, {{r1, 1}, 3}};
  EXPECT_EQ(m.begin()->second, 3);
  EXPECT_EQ(m.rbegin()->second, 1);
}

}  // namespace

#include "services/event_pacer.h"

#include "services/ticks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t gNow = 0;
uint32_t Now() { return gNow; }

class Pacer : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    SetTickSource(Now);
  }
  void TearDown() override { SetTickSource(nullptr); }

  // The ticks at which the pacer lets an event through, asked once per tick up to `until`.
  static std::vector<uint32_t> DueTicks(EventPacer& p, uint32_t until) {
    std::vector<uint32_t> due;
    for (; gNow <= until; ++gNow)
      if (p.IsDue()) due.push_back(gNow);
    return due;
  }
};

TEST_F(Pacer, TheBurstPassesAtOnceThenOneEventPerInterval) {
  EventPacer p;
  p.Init(30, 1);
  // The first event comes at once (the burst); every later one waits more than 30 ticks after
  // the one before it, the first among them too.
  EXPECT_EQ(DueTicks(p, 1070), (std::vector<uint32_t>{1000, 1031, 1062}));
}

TEST_F(Pacer, TheEventAfterADoubleClickBurstWaitsItsInterval) {
  EventPacer p;
  p.Init(30, 0);
  ASSERT_TRUE(p.IsDue());  // tick 1000
  gNow = 1040;
  p.SetBurst(4);
  EXPECT_EQ(DueTicks(p, 1080), (std::vector<uint32_t>{1040, 1041, 1042, 1043, 1074}));
}

TEST_F(Pacer, IntervalZeroLetsOneEventThroughPerTick) {
  EventPacer p;
  p.Init(30, 0);
  ASSERT_TRUE(p.IsDue());
  p.SetInterval(0);
  EXPECT_FALSE(p.IsDue());  // the same tick
  ++gNow;
  EXPECT_TRUE(p.IsDue());
  EXPECT_FALSE(p.IsDue());
}

TEST_F(Pacer, ABurstOfFourPassesWithoutWaiting) {
  EventPacer p;
  p.Init(30, 0);
  ASSERT_TRUE(p.IsDue());
  p.SetBurst(4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.IsDue()) << i;
  EXPECT_FALSE(p.IsDue());
  EXPECT_EQ(p.Burst(), 0);
}

TEST_F(Pacer, AWrappedTickCounterStillPaces) {
  gNow = 0xFFFFFFF0u;
  EventPacer p;
  p.Init(30, 0);
  ASSERT_TRUE(p.IsDue());
  gNow += 20;  // wrapped past 0
  EXPECT_FALSE(p.IsDue());
  gNow += 11;
  EXPECT_TRUE(p.IsDue());
}

}  // namespace

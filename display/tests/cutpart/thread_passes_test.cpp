#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "display/cutpart/render_switches.h"
#include "display/cutpart/thread_passes.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"

namespace {

CFeature Thread(double x0, double y0, double x1, double y1) {
  CFeature f;
  f.set_type(kFeatThread);
  f.init_attributes();
  f.set_start({x0, y0, 0});
  f.set_end({x1, y1, 0});
  return f;
}

class ThreadPassesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetThreadPasses(); }
  void TearDown() override {
    ResetThreadPasses();
    SlotThreadState(2) = ThreadState{};
  }
};

TEST_F(ThreadPassesTest, TheLastPartialTurnTakesItsShareOfThirtyTwoSectors) {
  struct Case {
    double x1, pitch;
  };
  // Lengths that are not whole pitches, either way along the axis, either sign of pitch.
  for (const Case& c : {Case{-1.3, 0.25}, Case{-1.3, -0.25}, Case{0.9, 0.2}, Case{-0.55, 0.1}, Case{2.0, 0.5}}) {
    ResetThreadPasses();
    const ThreadPlan p = PlanThreadMove(Thread(0, 1, c.x1, 1), c.pitch, 2, false);
    ASSERT_FALSE(p.asFeed);
    const double turns = std::fabs(c.x1) / std::fabs(c.pitch);  // the helix's length in turns
    EXPECT_NEAR(p.turns, turns, 1e-9) << c.x1;
    EXPECT_EQ(p.intervals, int32_t(std::ceil(turns - 1e-9))) << c.x1;
    ASSERT_EQ(int32_t(p.sectors.size()), p.intervals);
    for (size_t j = 0; j + 1 < p.sectors.size(); ++j) EXPECT_EQ(p.sectors[j], 32);
    const double frac = turns - (p.intervals - 1);
    EXPECT_EQ(p.sectors.back(), int32_t(std::trunc(frac * 32 + 0.5))) << c.x1;
    EXPECT_EQ(p.pitch > 0, c.x1 > 0);
  }
}

TEST_F(ThreadPassesTest, PassesKeepThePhaseUntilARapidStartsANewOne) {
  // The first pass starts the phase at x 0; a second move of the same pass from x -1.3 starts on
  // the grid at -1.25 (a turn and a fifth back), a quarter pitch of phase kept.
  PlanThreadMove(Thread(0, 1, -1.3, 1), 0.25, 2, false);
  EXPECT_EQ(SlotThreadState(2).phaseOrigin, 0);
  const ThreadPlan cont = PlanThreadMove(Thread(-1.3, 1, -2.0, 1), 0.25, 2, false);
  EXPECT_NEAR(cont.start, -1.25, 1e-12);
  EXPECT_EQ(cont.k0, 5);
  // After a rapid the next pass restarts its phase at its own start.
  SetThreadPassStart(2, true);
  const ThreadPlan fresh = PlanThreadMove(Thread(-0.1, 0.9, -1.35, 0.9), 0.25, 2, false);
  EXPECT_EQ(SlotThreadState(2).phaseOrigin, -0.1);
  EXPECT_NEAR(fresh.start, -0.1, 1e-12);
  EXPECT_EQ(fresh.k0, 0);
  EXPECT_FALSE(GetThreadPassStart(2));
}

TEST_F(ThreadPassesTest, ATaperKeepsItsRadialChangePerPitchAndAShortThreadIsAFeed) {
  // A taper falling 0.5 over 2 pitches of 0.5: 0.25 per pitch, and a mirrored slot cuts it below
  // the axis.
  const ThreadPlan p = PlanThreadMove(Thread(0, 1, -1, 0.5), 0.5, 2, true);
  EXPECT_NEAR(SlotThreadState(2).perPitch.y, -0.25, 1e-12);
  EXPECT_NEAR(SlotThreadState(2).perPitchMirrored.y, 0.25, 1e-12);
  EXPECT_NEAR(p.startPoint.y, -1, 1e-12);
  EXPECT_TRUE(PlanThreadMove(Thread(1, 1, 1 + xAccuracy / 2, 0.5), 0.5, 2, false).asFeed);
}

}  // namespace

/*
 * Checks that resets empty the run's counters, call stack and interpolation set, and that axis
 * names map to their slots. The accessors hand out objects shared between tests, so whatever a
 * test stores stays there until a reset removes it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "post/output/axis_output_info.h"
#include "post/run/post_run_objects.h"


namespace {

TEST(PostRunObjects, StartEmptyAndResetEmptiesThem) {
  // Clears what an earlier test in the same process may have left, so the checks below don't
  // depend on test order.
  ResetPostRunObjects();
  EXPECT_TRUE(PerformanceCounters().empty());
  EXPECT_TRUE(ProgCallstack().empty());
  for (int32_t s = 0; s < CPostInterpolationSet::kSlots; ++s)
    EXPECT_EQ(PostInterpolationSet().GetSlot(s), nullptr);

  PerformanceCounters()["LOOP"] = {5.0, -1.0};
  ProgCallstack().push_back("MAIN");
  PostInterpolationSet().SetSlot(4, std::make_shared<CPostAxisOutputInfo>());
  ResetPostRunObjects();
  EXPECT_TRUE(PerformanceCounters().empty());
  EXPECT_TRUE(ProgCallstack().empty());
  // Rotary axes come after the three linear ones: rotary 1 is slot 3 + 1 = 4, the one filled
  // above.
  EXPECT_FALSE(PostInterpolationSet().HasRotary(1));
}

TEST(PostRunObjects, AxisOutputResetEmptiesTheInterpolationSet) {
  CPostInterpolationSet& set = PostInterpolationSet();
  set.SetSlot(0, std::make_shared<CPostAxisOutputInfo>());
  set.SetSlot(5, std::make_shared<CPostAxisOutputInfo>());
  set.SetSlot(6, std::make_shared<CPostAxisOutputInfo>());  // no such slot: ignored
  EXPECT_TRUE(set.HasLinear(0));
  EXPECT_FALSE(set.HasLinear(1));
  EXPECT_TRUE(set.HasRotary(2));
  EXPECT_FALSE(set.HasRotary(3));
  EXPECT_EQ(set.GetSlot(6), nullptr);
  // The reference taken before this reset is read again after it, so the reset must empty the set
  // in place.
  ResetPostAxisOutputState();
  EXPECT_FALSE(set.HasLinear(0));
  EXPECT_FALSE(set.HasRotary(2));
}

TEST(PostInterpolationSetNames, LettersAndPlaneAxes) {
  const struct {
    const char* name;
    int32_t plane;
    // -1 means the name has no slot; letters match in upper case only.
    int32_t slot;
  } cases[] = {
      {"X", 1, 0},      {"B", 1, 4},      {"C", 3, 5},      {"x", 1, -1},
      {"PLANEH", 1, 0}, {"PLANEV", 1, 1}, {"PLANED", 1, 2},  // XY
      {"PLANEH", 2, 0}, {"PLANEV", 2, 2}, {"PLANED", 2, 1},  // XZ
      {"PLANEH", 3, 1}, {"PLANEV", 3, 2}, {"PLANED", 3, 0},  // YZ
      {"PLANED", 9, 2}, {"PLANEX", 1, -1},                   // other planes count as XY
  };
  for (const auto& c : cases)
    EXPECT_EQ(CPostInterpolationSet::SlotOfName(c.name, c.plane), c.slot) << c.name << " " << c.plane;
}

}  // namespace

// The timed scope's status messages under a stepped tick clock, and the busy-flag clear.
#include "services/scoped_timing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "services/ticks.h"

namespace {

// Tick count the stepped clock returns. It and gShown are file-level because the lambdas in SetUp
// capture nothing.
uint32_t gNow = 0;
std::vector<std::string> gShown;

class ScopedTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts away from zero, so a scope that showed the clock's absolute value and not the
    // difference would fail.
    gNow = 1000;
    gShown.clear();
    SetTickSource([] { return gNow; });
    // The setter hands back the hook it replaces, which TearDown reinstalls.
    saved_ = SetStatusMessageHook([](const char* t) { gShown.emplace_back(t); });
  }
  void TearDown() override {
    SetStatusMessageHook(saved_);
    SetTickSource(nullptr);
  }
  StatusMessageHook saved_ = nullptr;
};

TEST_F(ScopedTimingTest, ClearsTheMessageAtTheStartAndShowsTheTimeAtTheEnd) {
  {
    ScopedTiming t("Boundary Calc Time");
    EXPECT_EQ(gShown, std::vector<std::string>{""});
    // 90 ticks at 60 to the second are 1.5 secs.
    gNow += 90;
  }
  EXPECT_EQ(gShown, (std::vector<std::string>{"", "Boundary Calc Time: 1.5 secs"}));
}

TEST_F(ScopedTimingTest, AScopeLeftByAnExceptionStillShowsItsTime) {
  try {
    ScopedTiming t("Slice");
    // 6 / 60 = 0.1. Unwinding destroys the scope before the handler runs, so both messages are in
    // by then.
    gNow += 6;
    throw std::runtime_error("stopped");
  } catch (const std::runtime_error&) {
  }
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[1], "Slice: 0.1 secs");
}

TEST_F(ScopedTimingTest, TheLabelIsCopiedAndALongOneIsCutToTheStatusLine) {
  std::string label(400, 'x');
  {
    ScopedTiming t(label.c_str());
    label.assign(400, 'y');  // the scope keeps its own copy
    gNow += 120;
  }
  ASSERT_EQ(gShown.size(), 2u);
  // The label alone fills the 255 characters, so the time after it is cut off as well.
  EXPECT_EQ(gShown[1], std::string(255, 'x'));
}

TEST(ElapsedTime, FormatsTicksAsTenthsOfSeconds) {
  struct Case { int32_t ticks; const char* text; };
  // 3 ticks are 0.05 secs and come out as 0.1; a negative span keeps its sign.
  const Case cases[] = {{0, "T: 0.0 secs"}, {90, "T: 1.5 secs"}, {600, "T: 10.0 secs"}, {3, "T: 0.1 secs"},
                        {-60, "T: -1.0 secs"}};
  for (const Case& c : cases) EXPECT_EQ(FormatElapsedTime("T", c.ticks), c.text) << c.ticks;
}

TEST(BusyFlag, ClearedOnlyThroughAHolderOfAnObject) {
  uint8_t object[4] = {1, 7, 7, 7};
  uint8_t* p = object;
  ClearBusyFlag(&p);
  EXPECT_EQ(object[0], 0);
  EXPECT_EQ(object[1], 7);  // only the busy byte
  ClearBusyFlag(&p);        // already clear: stays clear
  EXPECT_EQ(object[0], 0);
  // Both a holder of null and a null holder must be accepted.
  uint8_t* none = nullptr;
  ClearBusyFlag(&none);
  ClearBusyFlag(nullptr);
}

}  // namespace

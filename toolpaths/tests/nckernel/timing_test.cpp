// The stopwatches of the Duz3 engine driven by a test clock: the report of a scripted run compared
// with a table written by hand from the counter rules, the debug-off run that counts nothing, the
// slots that never count, and the record copied whole.
#include "toolpaths/nckernel/timing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/kernel_clock.h"

namespace {

uint32_t gNow = 0;
uint32_t TestClock() { return gNow; }

// Debug mode on or off and the test clock for one test; everything put back after it.
class StopwatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFound_ = GetDebugSwitches().found;
    savedClock_ = NC_SetClockSource(TestClock);
    gNow = 0;
    ResetProfileCounters();
  }
  void TearDown() override {
    ResetProfileCounters();
    NC_SetClockSource(savedClock_);
    GetDebugSwitches().found = savedFound_;
  }
  static void Stage(int32_t i, uint32_t from, uint32_t to) {
    gNow = from;
    StartProfileCounter(i);
    gNow = to;
    StopProfileCounter(i);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  uint8_t savedFound_ = 0;
  NC_ClockSource savedClock_ = nullptr;
};

TEST_F(StopwatchTest, DebugOffLeavesEveryCounterAtZero) {
  GetDebugSwitches().found = 0;
  for (int32_t i = -1; i <= kProfileCounterCount; ++i) {
    Stage(i, 5, 900);
    NC_ScopedTimer t(i);
    gNow += 10;
  }
  const NC_Timing zero = {};
  EXPECT_EQ(std::memcmp(&ProfileTiming(), &zero, sizeof zero), 0);
  EXPECT_EQ(ProfileCounter(kProfileCounterCount), nullptr);
  EXPECT_EQ(ProfileCounter(-1), nullptr);
}

// A run of four stages with times chosen to give exact seconds and percents: the whole table,
// line by line, as the comparison run reads and prints it.
TEST_F(StopwatchTest, TheReportOfAScriptedRunMatchesTheTableLineByLine) {
  GetDebugSwitches().found = 1;
  Stage(kProfileTotal, 0, 2000);        // 2 s, the total
  Stage(kProfileSafetyNet, 100, 600);   // 0.5 s, 25 %
  gNow = 10;
  StartProfileCounter(16);
  gNow = 20;
  StartProfileCounter(16);              // started twice: only the last interval counts
  gNow = 270;
  StopProfileCounter(16);               // 0.25 s, 12.5 %, 2 starts
  Stage(1, 1000, 1300);                 // 0.3 s, 15 %, printed under both its spellings
  for (int32_t unused : {17, 21, 46}) {
    Stage(unused, 0, 5000);
    NC_ScopedTimer t(unused);
    gNow += 100;
  }
  std::ostringstream out;
  WriteProfileReport(&out);
  const char* const expected =
      "\n"
      "      ORIGIN                 TIME      PERCENT            COUNT \n"
      "     --------               ------    ---------          -------\n"
      "\n"
      "     DUZ3 TOTAL TIME            2         100                   1\n"
      "\n"
      "     PS_Tessellate              0           0                   0\n"
      "     Offset                     0           0                   0\n"
      "     CutFacets               0.25        12.5                   2\n"
      "     OrderPath                0.3          15                   1\n"
      "     SafetyNet                0.5          25                   1\n"
      "     ToolInterfer               0           0                   0\n"
      "     Smooth                     0           0                   0\n"
      "\n"
      "     ORDER PATH               0.3          15                   1\n"
      "     OP_SortLoop                0           0                   0\n"
      "     OP_AddFeature              0           0                   0\n"
      "     OP_CleanUp                 0           0                   0\n"
      "\n"
      "     SortLoop_Dumpster          0           0                   0\n"
      "     SortLoop_Connect           0           0                   0\n"
      "     SortLoop_LConnect          0           0                   0\n"
      "     SortLoop_Malloc            0           0                   0\n"
      "\n"
      "     Dumpster_FndCFeat          0           0                   0\n"
      "\n"
      "     CU_RemoveSelfInt           0           0                   0\n"
      "     RSI_smooth                 0           0                   0\n"
      "\n"
      "     eSquiggle                  0           0                   0\n"
      "     eSpike                     0           0                   0\n"
      "     eFitLine                   0           0                   0\n"
      "     eFitArc                    0           0                   0\n"
      "\n"
      "     CREATE ARCS                0           0                   0\n"
      "     CA_CutFacets               0           0                   0\n"
      "     CA_SortLoop                0           0                   0\n"
      "     CA_CreatePath              0           0                   0\n"
      "\n"
      "     OP_CLEAN UP                0           0                   0\n"
      "     CU_RemoveSelfInt           0           0                   0\n"
      "     CU_Merge                   0           0                   0\n"
      "     CU_OneGroup                0           0                   0\n"
      "     CU_InsertFeature           0           0                   0\n"
      "     CU_IntBuckets              0           0                   0\n"
      "     CU_IntFeature              0           0                   0\n"
      "     CU_GlobalParam             0           0                   0\n"
      "     CU_RemoveLoops             0           0                   0\n"
      "\n"
      "     eRL_CreateSegs             0           0                   0\n"
      "     eRL_ConnectSegs            0           0                   0\n"
      "     eCS_BuildTree              0           0                   0\n"
      "     eCS_TraverseTree           0           0                   0\n"
      "\n"
      "     SPLIT LOOPS                0           0                   0\n"
      "     SL_Split                   0           0                   0\n"
      "     SL_Self                    0           0                   0\n"
      "     SL_Others                  0           0                   0\n"
      "     SL_InsertSplits            0           0                   0\n"
      "\n"
      "     FindContainment            0           0                   0\n"
      "\n"
      "     Loop_MinDist               0           0                   0\n"
      "     Loop_MinDist_Feat          0           0                   0\n"
      "\n"
      "     Anything                   0           0                   0\n"
      "     Anything_1                 0           0                   0\n"
      "     Anything_2                 0           0                   0\n"
      "     Anything_3                 0           0                   0\n"
      "\n"
      ;
  const std::vector<std::string> want = Lines(expected), got = Lines(out.str());
  ASSERT_EQ(got.size(), want.size()) << out.str();
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << "line " << k;
  EXPECT_EQ(GetProfileSeconds(16), 0.25);
  EXPECT_EQ(int32_t{ProfileCounter(16)->count}, 2);
  EXPECT_DOUBLE_EQ(ProfileStageSeconds(), 0.5 + 0.25 + 0.3);
  for (int32_t unused : {17, 21, 46}) {
    EXPECT_EQ(int32_t{ProfileCounter(unused)->count}, 0) << unused;
    EXPECT_EQ(int32_t{ProfileCounter(unused)->totalTicks}, 0) << unused;
  }
}

// The unsigned difference of the two clock readings: a stage across the clock's wrap counts its
// real length.
TEST_F(StopwatchTest, AStageAcrossTheClockWrapCountsItsLength) {
  GetDebugSwitches().found = 1;
  Stage(5, 0xFFFFFF00u, 0x00000100u);
  EXPECT_EQ(int32_t{ProfileCounter(5)->totalTicks}, 0x200);
  EXPECT_EQ(GetProfileSeconds(5), 0.512);
}

// Copying the record keeps every field of every counter; the copy does not follow later changes.
TEST_F(StopwatchTest, ACopyOfTheRecordHoldsEveryField) {
  GetDebugSwitches().found = 1;
  Stage(0, 0, 1234);
  Stage(49, 7, 8);
  WriteProfileReport(nullptr);
  const NC_Timing copy = ProfileTiming();
  EXPECT_EQ(std::memcmp(&copy, &ProfileTiming(), sizeof copy), 0);
  EXPECT_EQ(int32_t{copy.counters[49].count}, 1);
  EXPECT_EQ(uint32_t{copy.counters[49].stopTick}, 8u);
  const double pct = copy.counters[49].percent;
  EXPECT_DOUBLE_EQ(pct, 100.0 / 1234);
  ResetProfileCounters();
  EXPECT_EQ(int32_t{copy.counters[0].totalTicks}, 1234);
  static_assert(sizeof(NC_Timing) == 50 * 32);
}

}  // namespace

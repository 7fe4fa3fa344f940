// The five-axis emulation: who answers the "5ax" functions of a run, what the run's end gives
// back, and the value rules of its options, with the expected values worked out by hand.
#include "post/flow/emulation/five_axis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "post/engine/post_variables.h"
#include "post/run/named_functions.h"
#include "post/run/post_run_services.h"
#include "services/log.h"

using namespace Korvanex::FiveAxis;

namespace {

// An outside extension: its answers and what its start-up does.
enum class Outside { kNone, kWorks, kReportsError, kRaises, kNotInstalled };
Outside g_outside = Outside::kNone;
int g_outsideInits = 0;
bool OutsideInstalled(const char*) { return g_outside != Outside::kNotInstalled; }
bool OutsideDone(const char*) { return true; }
int32_t OutsideInit(const char*) {
  ++g_outsideInits;
  if (g_outside == Outside::kReportsError) SetPostFlag("5axErr", true);
  if (g_outside == Outside::kRaises) throw 7;
  return 0;
}
int32_t OutsideStartOp(const char*) { return 0; }
bool UseEmu(const char*) { return true; }
bool DontUseEmu(const char*) { return false; }

std::vector<std::string> g_log;
void Capture(bool, const std::string& line) { g_log.push_back(line); }

class FiveAxis : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearNamedPostFunctions();
    ClearPostVariables();
    g_outsideInits = 0;
    g_log.clear();
    KvSetLogSink(Capture);
  }
  void TearDown() override {
    TearDown5ASEmulation();
    KvSetLogSink(nullptr);
    ClearNamedPostFunctions();
    ClearPostVariables();
  }
  static void InstallOutside(Outside how) {
    g_outside = how;
    AddPostBooleanFunction("5axInstalled", OutsideInstalled);
    AddPostBooleanFunction("5axDone", OutsideDone);
    AddPostCommandFunction("5axInit", OutsideInit);
    AddPostCommandFunction("5axStartOp", OutsideStartOp);
  }
};

TEST_F(FiveAxis, TheEmulationTakesOverUnlessAWorkingExtensionAnswers) {
  struct Case {
    Outside outside;
    int useEmu;  // 0 none, 1 answers true, 2 answers false
    bool active;
    int outsideInits;
    size_t logLines;
  };
  const Case cases[] = {
      {Outside::kNone, 0, true, 0, 0},          {Outside::kWorks, 0, false, 1, 0},
      {Outside::kReportsError, 0, true, 1, 0},  {Outside::kRaises, 0, true, 1, 1},
      {Outside::kNotInstalled, 0, true, 0, 0},  {Outside::kWorks, 1, true, 0, 0},
      {Outside::kWorks, 2, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.outside) * 10 + c.useEmu);
    ClearNamedPostFunctions();
    ClearPostVariables();
    g_outsideInits = 0;
    g_log.clear();
    if (c.outside != Outside::kNone) InstallOutside(c.outside);
    if (c.useEmu) AddPostBooleanFunction("UsePost5Emu", c.useEmu == 1 ? UseEmu : DontUseEmu);
    SetUp5ASEmulation();
    EXPECT_EQ(Active(), c.active);
    EXPECT_EQ(g_outsideInits, c.outsideInits);
    EXPECT_EQ(g_log.size(), c.logLines);
    for (const char* n : {"5axInstalled", "5axIs5axOp", "5axDone"}) {
      const PostBooleanFunction fn = FindPostBooleanFunction(n);
      if (c.active) {
        ASSERT_NE(fn, nullptr) << n;
        EXPECT_NE(fn, OutsideInstalled);
        EXPECT_NE(fn, OutsideDone);
      }
    }
    for (const char* n : {"5axInit", "5axStartOp", "5axNextFeat"}) {
      const PostCommandFunction fn = FindPostCallBacks(n);
      if (c.active) {
        ASSERT_NE(fn, nullptr) << n;
        EXPECT_NE(fn, OutsideInit);
      }
    }
    if (c.active) EXPECT_TRUE(FindPostBooleanFunction("5axInstalled")("5axInstalled"));
    if (!c.active && c.outside == Outside::kWorks) EXPECT_EQ(FindPostCallBacks("5axInit"), OutsideInit);
    TearDown5ASEmulation();
    EXPECT_FALSE(Active());
  }
}

TEST_F(FiveAxis, TheRunsEndGivesBackWhatWasRegisteredBefore) {
  InstallOutside(Outside::kReportsError);
  SetUp5ASEmulation();
  ASSERT_TRUE(Active());
  EXPECT_NE(FindPostCallBacks("5axInit"), OutsideInit);
  TearDown5ASEmulation();
  EXPECT_EQ(FindPostBooleanFunction("5axInstalled"), OutsideInstalled);
  EXPECT_EQ(FindPostBooleanFunction("5axDone"), OutsideDone);
  EXPECT_EQ(FindPostCallBacks("5axInit"), OutsideInit);
  EXPECT_EQ(FindPostCallBacks("5axStartOp"), OutsideStartOp);
  // Names the outside extension did not register stay unregistered.
  EXPECT_EQ(FindPostBooleanFunction("5axIs5axOp"), nullptr);
  EXPECT_EQ(FindPostCallBacks("5axNextFeat"), nullptr);
  // A second run takes over again and gives back the same.
  SetUp5ASEmulation();
  EXPECT_TRUE(Active());
  TearDown5ASEmulation();
  EXPECT_EQ(FindPostCallBacks("5axInit"), OutsideInit);
}

TEST_F(FiveAxis, InitSetsTheDefaultsAndClearsTheErrorFlag) {
  SetUp5ASEmulation();
  SetPostNumber("5axScaleA", 2);
  SetPostFlag("5axErr", true);
  FindPostCallBacks("5axInit")("5axInit");
  EXPECT_EQ(GetPostNumber("5axScaleA"), 1);
  EXPECT_EQ(GetPostNumber("5axShiftX"), 0);
  EXPECT_EQ(GetPostNumber("5axFeedMode"), 1);
  EXPECT_EQ(GetPostNumber("5axMaxFeed"), 999999.999);
  EXPECT_EQ(GetPostNumber("5axPostEngineVersion"), 9);
  EXPECT_FALSE(GetPostFlag("5axErr"));
  EXPECT_FALSE(GetPostFlag("5axDirCWB"));
  uint8_t missing = 0;
  GetPostFlag("5axDirChangeC", &missing);
  EXPECT_EQ(missing, 0);
  // Options the post did not set read as their defaults.
  ClearPostVariables();
  const Options o = ReadOptions();
  EXPECT_EQ(o.scale[3], 1.0);
  EXPECT_EQ(o.feedMode, 1);
  EXPECT_EQ(o.maxInvTime, 9999999.99);
  EXPECT_EQ(o.maxFeed, 999999.999);
  SetPostNumber("5axMaxInvTime", -3);
  SetPostNumber("5axScaleB", 0);
  SetPostFlag("5axReverseC", true);
  SetPostNumber("5axAngleModeB", 2);
  const Options p = ReadOptions();
  EXPECT_EQ(p.maxInvTime, 9999999.99);
  EXPECT_EQ(p.scale[4], 0.0);
  EXPECT_TRUE(p.reverse[2]);
  EXPECT_EQ(p.angleMode[1], 2);
}

TEST_F(FiveAxis, ValueRulesOfTheOptions) {
  // A step of 0 rounds to millionths.
  EXPECT_NEAR(RoundToStep(12.34567891, 0), 12.345679, 1e-12);
  EXPECT_NEAR(RoundToStep(-0.0000004, 0), 0.0, 1e-15);
  EXPECT_NEAR(RoundToStep(1.26, 0.25), 1.25, 1e-15);
  EXPECT_NEAR(RoundToStep(1.375, 0.25), 1.5, 1e-15);
  struct Case {
    double angle, shift, scale;
    bool reverse;
    int32_t mode;
    double out;
  };
  for (const Case& c : {Case{-90, 0, 1, false, 2, 270}, Case{720, 0, 1, false, 2, 0}, Case{-90, 0, 1, false, 0, -90},
                        Case{10, 5, 2, false, 0, 30}, Case{10, 5, 2, true, 0, -30}, Case{10, 5, 2, true, 2, 330},
                        Case{359.9999999, 0, 1, false, 2, 359.9999999}, Case{-360, 0, 1, false, 2, 0}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_NEAR(OutputAngle(c.angle, c.shift, c.scale, c.reverse, c.mode), c.out, 1e-9);
  }
  const double limits[3] = {0, 30, 20};
  EXPECT_EQ(MaxRotarySpeed(limits), 20);
  const double none[3] = {0, -5, 0};
  EXPECT_EQ(MaxRotarySpeed(none), 9999999999.0);
  const double huge[3] = {2e10, 0, 0};
  EXPECT_EQ(MaxRotarySpeed(huge), 9999999999.0);
}

}  // namespace

#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_exception.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "post/tests/post_error_of.h"

namespace {

// An operation's steps in a post with legacy output modes, on an operation without a toolpath: the two
// saved flags are cleared for the operation and back after its last feature.
class FiveAxisSteps : public op_program_test::OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    Contour(1, false, 0, 0);
    Posting(1, 0, 1);
    PostOpActive = true;
    ClearNamedPostFunctions();
    ClearPostVariables();
    SetUp5ASEmulation();
  }
  void TearDown() override {
    TearDown5ASEmulation();
    ClearNamedPostFunctions();
    ClearPostVariables();
    PostLoopKind = 0;
    PostOpActive = false;
    OpProgram::TearDown();
  }
};

TEST_F(FiveAxisSteps, APostWithoutLegacyModesEndsTheRunAtTheOperationStart) {
  ASSERT_TRUE(Active());
  EXPECT_EQ(PostErrorOf([] { FindPostCallBacks("5axStartOp")("5axStartOp"); }),
            "Post that supposedly doesn't use legacy modes used one");
}

}  // namespace

/*
 * Checks how a posting run is prepared, in two stages: SetUpAfterLoading takes the line end and
 * arc labels from the definition and starts the root segment, and InitProg copies settings and
 * definition values into the run and clears what the last run left. Almost everything involved is
 * global state, so the fixture installs a small definition and fresh settings before each test and
 * drops them afterwards. The tests change those globals, call one or both functions and read the
 * outcome back through PostRun, CodeState and the engine's accessors.
 */
#include "post/run/program_setup.h"

#include <gtest/gtest.h>

#include "geometry/plane_geom.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/interp/post_frames.h"
#include "post/engine/format_output.h"
#include "post/engine/post_variables.h"
#include "post/run/definition_lookups.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_objects.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

class ProgramSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    // Remembered because the unit test switches the part units; TearDown puts this value back.
    inches_ = PartUnitsInches();
    PostSettings = std::make_shared<PostingSettings>();
    auto def = std::make_shared<PostProcessor>();
    // Key 0 is the root segment, without which SetUpAfterLoading throws. Its name is empty here,
    // so the "Root" found on the call stack does not come from the segment.
    def->code[0] = ProgSub{0, "", 0, {}, {}};
    SpindleControl spindle;
    // The fraction tells truncation from rounding: rounding would give 2501.
    spindle.maxRPM = 2500.9;
    def->millSpindles = {spindle};
    PostFormPtr() = def;
  }
  void TearDown() override {
    // SetUpAfterLoading leaves the root entry on the call stack, so the stack is emptied here
    // before the definition goes.
    ClearCallStack();
    PostFormPtr().reset();
    PostSettings.reset();
    SetPartUnits(inches_);
    posttest::ResetPostToFreshState();
  }
  // Dereferences without a check, so it may be used only while the definition from SetUp is
  // installed.
  PostProcessor& Def() { return *PostFormPtr(); }
  bool inches_ = true;
};

TEST_F(ProgramSetup, TheSetUpAfterLoadingTakesTheDefinitionsLineEndAndStartsTheRoot) {
  // Carriage return, line feed, the end mark 0, then 65 ('A'). The letter shows that reading stops
  // at the 0: skipping it would give "\r\nA".
  Def().formInfo.aiLineTerm = {13, 10, 0, 65};
  Def().formInfo.arcFormat.XCntrLab = "I";
  Def().formInfo.arcFormat.YCntrLab = "J";
  Def().formInfo.arcFormat.ZCntrLab = "K";
  PostSettings->StartingProgramNumber = 1234;
  SetUpAfterLoading();
  EXPECT_EQ(PostRun().endOfBlock, "\r\n");  // up to the first 0 entry
  EXPECT_EQ(PostRun().status.programNumber, 1234);
  EXPECT_EQ(PostRun().status.machineKind, 1);
  EXPECT_EQ(PostRun().maxSpindleSpeed, 0);  // InitProg sets it
  EXPECT_EQ(PostRun().arcCentreLabels[2], (std::array<std::string, 3>{"I", "J", "K"}));
  ASSERT_EQ(GetCallDepth(), 1);
  EXPECT_EQ(ProgCallstack().back(), "Root");

  // Removing the root after a good set-up makes the second call throw. ADD_FAILURE catches a quiet
  // return, and the message is compared in full, so rewording it breaks this test.
  PostFormPtr()->code.erase(0);
  try {
    SetUpAfterLoading();
    ADD_FAILURE() << "a definition without a root segment was set up";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Prog does not contain root code segment");
  }
}

TEST_F(ProgramSetup, InitProgTakesTheSettingsAndTheDefinition) {
  PostSettings->StartingSequenceNumber = 10;
  PostSettings->SequenceIncrement = 5;
  PostSettings->MinimizeLineNumbers = false;
  PostSettings->StartingProgramNumber = 77;
  Def().formInfo.comments.openLab = "(";
  Def().formInfo.comments.closeLab = ")";
  Def().formInfo.sequenceLabel = "N";
  Def().formInfo.Syncs = {100, 200, 10};
  InitProg();
  const PostRunValues& run = PostRun();
  EXPECT_EQ(run.maxSpindleSpeed, 2500);  // 2500.9 truncated
  EXPECT_EQ(run.startingSequenceNumber, 10u);
  EXPECT_EQ(run.sequenceIncrement, 5u);
  EXPECT_FALSE(run.minimizeLineNumbers);
  EXPECT_EQ(run.sequenceCeiling, 2000000);
  EXPECT_EQ(run.commentOpen, "(");
  EXPECT_EQ(run.commentClose, ")");
  EXPECT_EQ(run.sequenceLabel, "N");
  EXPECT_EQ(run.syncStart, 100);
  EXPECT_EQ(run.syncEnd, 200);
  EXPECT_EQ(run.syncIncrement, 10);
  // InitProg puts the starting program number here, while SetUpAfterLoading puts the same setting
  // into status.programNumber.
  EXPECT_EQ(run.status.secondProgramNumber, 77);
  EXPECT_EQ(run.status.moveKind, 6);
  EXPECT_EQ(run.status.rememberedPositions[3], -999999.0);
  EXPECT_EQ(run.legacyOutputMode, 6);
  // Only this flag changes between the two calls, so the move from 6 to 0 shows that InitProg
  // works the mode out anew each time.
  Def().formInfo.useLegacyModeCommands = true;
  InitProg();
  EXPECT_EQ(PostRun().legacyOutputMode, 0);
}

TEST_F(ProgramSetup, ARunStartsWithoutThePostVariablesOfTheRunBefore) {
  // Values of several kinds are stored first; one that survived InitProg would show below as a
  // non-zero count, a map still found or spline output still on.
  SetPostNumber("count", 3);
  SetGlobalVariable("7", 1);
  SetPostSwitch("done", true);
  SetNumberMapValue("SPEEDS", 1, 1200);
  SetSplineOutput(true);
  InitProg();
  EXPECT_EQ(CountPostNumbers(), 0);
  EXPECT_EQ(CountPostFlags(), 0);
  EXPECT_EQ(FindNumberMap("SPEEDS"), nullptr);
  EXPECT_FALSE(GetSplineOutput());
}

TEST_F(ProgramSetup, ARunStartsWithoutTheFeedFormatsAndCycleSetOfTheRunBefore) {
  ModalFeedStoreKind(PostModalFeed(), 3, 250.0);
  SetOutputFeedRateType(2);
  SetDrillCycleSetName("Special");
  // With "0.000" the value 3.0 would be written as "3.000", so the "3" expected below can only
  // come from the restored format.
  SetFormattedNumberFormat(7, "0.000", "");
  // Both stages run before the checks, so the test fixes their joint result and not which of them
  // resets a given value.
  SetUpAfterLoading();
  InitProg();
  EXPECT_FALSE(PostModalFeed().valid);
  EXPECT_EQ(PostModalFeed().kind, 0);
  EXPECT_EQ(GetOutputFeedRateType(), 0);
  EXPECT_EQ(SelectedDrillCycleSetName(), "");
  EXPECT_EQ(FormatValue(*FormattedNumberFormat(7), 3.0).str(), "3");  // back to "########0"
}

TEST_F(ProgramSetup, LonghandRepeatsFollowTheSettingsAndTheDefinition) {
  struct Case {
    int32_t mode;
    bool noRotary, noPattern, noZ;
    bool z, pattern, rotary;
  };
  // Mode 1 turns on Z alone and mode 2 turns on Z and pattern without their definition flags. A
  // definition flag also works by itself: in the third row mode 0 with noPattern gives pattern
  // only. Rotary is on only in the first row, where mode 2 and noRotary meet.
  const Case cases[] = {
      {2, true, false, false, true, true, true},
      {1, false, false, false, true, false, false},
      {0, false, true, false, false, true, false},
      {3, false, false, true, true, false, false},
      {0, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    PostSettings->LonghandMode = c.mode;
    Def().formInfo.noRotaryRepeats = c.noRotary;
    Def().formInfo.noPaternSubs = c.noPattern;
    Def().formInfo.noZRepSubs = c.noZ;
    InitProg();
    EXPECT_EQ(PostRun().longhandZLevel, c.z) << c.mode;
    EXPECT_EQ(PostRun().longhandPattern, c.pattern) << c.mode;
    EXPECT_EQ(PostRun().longhandRotary, c.rotary) << c.mode;
  }
}

// A second run starts with no sync, partner, plain, stepped-move, operation or flow loop state
// of the first.
TEST_F(ProgramSetup, ARunStartsWithTheLoopStateOfTheLastRunCleared) {
  // Each field gets a value other than the one expected after InitProg, since a field already at
  // its start value would pass without being reset. That is why FirstFlowFile is set to false: it
  // starts a run as true.
  PostCodeState& c = CodeState();
  c.SyncEntries = {4, 5};
  c.SyncIndex = 1;
  c.SyncId = 7;
  c.SyncSubId = 3;
  c.SyncPartners = {1, 2};
  c.SyncPartnerIndex = 1;
  c.SyncPartnerCount = 2;
  c.StepFraction = 4;
  c.QuadrantStepping = true;
  c.MaxStepAngle = 30;
  c.FirstOp = {3, 1};
  c.LatestCompSide = c.FirstCompSide = 2;
  c.FirstCompSideSet = true;
  c.PreviousGearRange = 2;
  c.LastToolpathWorkpiece = 1;
  c.LookAheadFlag = true;
  c.FirstFlowFile = false;
  c.LastFlow = true;
  c.SavedRangeOp = c.SavedRangeNextOp = {5, 1};
  c.SavedRangeOpen = true;
  InitProg();
  EXPECT_TRUE(CodeState().SyncEntries.empty());
  EXPECT_EQ(CodeState().SyncIndex, 0);
  EXPECT_EQ(CodeState().SyncId, 0);
  EXPECT_EQ(CodeState().SyncSubId, 0);
  EXPECT_TRUE(CodeState().SyncPartners.empty());
  EXPECT_EQ(CodeState().SyncPartnerIndex, 0);
  EXPECT_EQ(CodeState().SyncPartnerCount, -1);  // no partner loop open
  EXPECT_EQ(CodeState().StepFraction, 0.0);
  EXPECT_FALSE(CodeState().QuadrantStepping);
  EXPECT_EQ(CodeState().MaxStepAngle, -1.0);
  EXPECT_EQ(CodeState().FirstOp.op, 0);
  EXPECT_EQ(CodeState().LatestCompSide, 0);
  EXPECT_EQ(CodeState().FirstCompSide, 0);
  EXPECT_FALSE(CodeState().FirstCompSideSet);
  EXPECT_EQ(CodeState().PreviousGearRange, 0);
  EXPECT_EQ(CodeState().LastToolpathWorkpiece, 0);
  EXPECT_FALSE(CodeState().LookAheadFlag);
  EXPECT_TRUE(CodeState().FirstFlowFile);
  EXPECT_FALSE(CodeState().LastFlow);
  EXPECT_EQ(CodeState().SavedRangeOp.op, 0);
  EXPECT_EQ(CodeState().SavedRangeNextOp.op, 0);
  EXPECT_FALSE(CodeState().SavedRangeOpen);
}

TEST_F(ProgramSetup, TheUnitFactorNeedsTheDefinitionToAllowMixedUnits) {
  struct Case {
    bool combo, partInches, outputMetric;
    double factor;
    bool metric;
  };
  // With mixed units allowed, the factor converts part units to output units: an inch part with
  // metric output gets 25.4, so 2 inches become 50.8 mm, and the reverse gets 1/25.4. Equal units
  // give 1. Without that permission the factor stays 1 and the output counts as not metric.
  const Case cases[] = {
      {false, true, true, 1.0, false},  // whatever the settings ask
      {false, false, false, 1.0, false},
      {true, true, true, 25.4, true},
      {true, false, false, 1.0 / 25.4, false},
      {true, true, false, 1.0, false},
      {true, false, true, 1.0, true},
  };
  for (const Case& c : cases) {
    Def().formInfo.allowInchMetricCombo = c.combo;
    SetPartUnits(c.partInches);
    PostSettings->OutputInMetric = c.outputMetric;
    InitProg();
    EXPECT_DOUBLE_EQ(PostRun().unitFactor, c.factor) << c.combo << c.partInches << c.outputMetric;
    EXPECT_EQ(PostOutputIsMetric(), c.metric);
    // The tolerance follows the part units, not the output units: the third row has metric output
    // but an inch part, and keeps 0.001.
    EXPECT_EQ(PostRun().smallTolerance, c.partInches ? 0.001 : 0.025);
  }
}

}  // namespace

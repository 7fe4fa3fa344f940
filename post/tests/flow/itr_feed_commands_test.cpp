// The commands that set the posting iterators' feed values, run through the record loop over a
// replayed part: what reaches the main and checkpoint iterators, and what a step's feed becomes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/progitr/prog_itr.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/flow/post_flow_fixture.h"

using namespace Korvanex::PostEngine;
using builtin_test::Cmd;
using builtin_test::Lit;

namespace {

class ItrFeedCommands : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    def_ = std::make_shared<PostProcessor>();
    PostFormPtr() = def_;
    PostCurrentFlow() = 1;
    ResetCodeOutputState();
    PostItrFeeds() = PostItrFeedValues{};
    PostRun().unitFactor = 1.0;
    PostRun().smallTolerance = 0.001;
    InitPostIterators();
  }
  void TearDown() override {
    ClearCallStack();
    ResetCodeOutputState();
    PostItrFeeds() = PostItrFeedValues{};
    PostRun().unitFactor = 1.0;
    PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  // Runs a root segment of one command with its literal; the post error's text, empty without.
  std::string RunCommand(int32_t id, const std::string& literal) {
    def_->code.clear();
    std::vector<ProgCommand> records = {Cmd(id)};
    if (!literal.empty()) records.push_back(Lit(1));
    def_->code[0] = ProgSub{0, "Root", 0, {}, records};
    def_->literals = {literal};
    StartRootSegment();
    bPostDone = false;
    try {
      for (int32_t steps = 0; !bPostDone && steps < 10; ++steps) ProcessFile();
    } catch (const CPostException& e) {
      ClearCallStack();
      return e.message;
    }
    ClearCallStack();
    return {};
  }
  static const ProgItrSettings& Settings(PostProgItr* p) { return p->Itr().get_impl().Settings; }
  // The step feeds of flow 1's cutting steps at the contour's feed (20), replayed on a copy of
  // the main iterator.
  static std::vector<double> ContourStepFeeds() {
    PostProgItr copy(*PostMainItr());
    ProgItr& itr = copy.Itr();
    std::vector<double> feeds;
    while (itr.Next()) {
      const FlowInfo* f = itr.flow_info(1);
      if (f && f->StepFeat.type == kFeatLine && f->ProgFeed == 20.0 && f->FeedFactor == 1.0)
        feeds.push_back(f->StepFeed);
    }
    return feeds;
  }
  void FillState28() {
    AxisStateRecord rec;
    rec.axisValues = {{"X", 1.0}};
    SetStepState(28, rec);
  }

  std::shared_ptr<PostProcessor> def_;
};

TEST_F(ItrFeedCommands, AFeedLimitSetByThePostClampsTheIteratorsSteps) {
  const std::vector<double> before = ContourStepFeeds();
  ASSERT_FALSE(before.empty());
  for (double f : before) EXPECT_DOUBLE_EQ(f, 20.0);

  FillState28();
  EXPECT_EQ(RunCommand(187, "5"), "");
  EXPECT_DOUBLE_EQ(CodeState().ToleranceValue187, 5.0);
  for (PostProgItr* p : {PostMainItr(), PostCheckpointItr()}) EXPECT_DOUBLE_EQ(Settings(p).MaxFeedRate, 5.0);
  EXPECT_FALSE(IsStepStateFilled(28));  // measured with the old limit
  const std::vector<double> clamped = ContourStepFeeds();
  ASSERT_EQ(clamped.size(), before.size());
  for (double f : clamped) EXPECT_DOUBLE_EQ(f, 5.0);

  // Within the posting tolerance the value is kept and nothing is measured again.
  FillState28();
  EXPECT_EQ(RunCommand(187, "5.0005"), "");
  EXPECT_DOUBLE_EQ(CodeState().ToleranceValue187, 5.0);
  EXPECT_TRUE(IsStepStateFilled(28));

  // A new unit scale reaches the iterators in the new unit, and so does the way back to 1.
  EXPECT_EQ(RunCommand(444, "2"), "");
  EXPECT_DOUBLE_EQ(PostRun().unitFactor, 2.0);
  EXPECT_DOUBLE_EQ(Settings(PostMainItr()).MaxFeedRate, 2.5);
  for (double f : ContourStepFeeds()) EXPECT_DOUBLE_EQ(f, 2.5);
  EXPECT_EQ(RunCommand(444, "1"), "");
  EXPECT_DOUBLE_EQ(Settings(PostMainItr()).MaxFeedRate, 5.0);
  EXPECT_DOUBLE_EQ(Settings(PostCheckpointItr()).MaxFeedRate, 5.0);
}

TEST_F(ItrFeedCommands, TheFastFeedReachesTheIteratorsOncePerChangeAndIsClearedWithoutThem) {
  struct Step {
    const char* literal;
    bool set;
    double iteratorFast;
    bool statesMeasuredAgain;
  };
  const Step steps[] = {
      {"800", true, 800.0, true},
      {"800", true, 800.0, false},        // the same value: handed on once
      {"800.00001", true, 800.0, false},  // within the geometry tolerance
      {"0", false, 800.0, false},         // cleared, and nothing handed on
      {"-3", false, 800.0, false},
      {"900", true, 900.0, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.literal);
    FillState28();
    EXPECT_EQ(RunCommand(601, s.literal), "");
    EXPECT_EQ(PostItrFeeds().secondSet, s.set);
    if (!s.set) {
      EXPECT_DOUBLE_EQ(PostItrFeeds().second, 1.0);
    }
    for (PostProgItr* p : {PostMainItr(), PostCheckpointItr()})
      EXPECT_DOUBLE_EQ(Settings(p).FastFeedRate, s.iteratorFast);
    EXPECT_EQ(IsStepStateFilled(28), !s.statesMeasuredAgain);
  }
}

TEST_F(ItrFeedCommands, AMissingOrUnreadableLiteralIsAPostError) {
  for (int32_t id : {187, 601, 444}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(RunCommand(id, ""), "Required literal not found");
    EXPECT_NE(RunCommand(id, "fast"), "");
  }
  EXPECT_DOUBLE_EQ(PostRun().unitFactor, 1.0);
  EXPECT_FALSE(PostItrFeeds().secondSet);
  EXPECT_DOUBLE_EQ(Settings(PostMainItr()).MaxFeedRate, 1e6);
}

}  // namespace

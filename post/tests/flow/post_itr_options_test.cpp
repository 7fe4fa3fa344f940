// What a posting run asks of its program iterator: the post's feed values and the answer to
// whether an element of the posted flow is to be divided into linear steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "document/op_queries.h"
#include "machine/progitr/prog_itr.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_prog_itr.h"
#include "post/flow/post_step_states.h"
#include "post/run/program_setup.h"
#include "post/tests/flow/post_flow_fixture.h"

using namespace Korvanex::PostEngine;

namespace {

class PostItrOptions : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    PostFormPtr() = std::make_shared<PostProcessor>();
    PostCurrentFlow() = 1;
    PostItrFeeds() = PostItrFeedValues{};
    ResetCodeOutputState();
    PostRun().unitFactor = 1.0;
    PostOriginRotates = false;
  }
  void TearDown() override {
    PostItrFeeds() = PostItrFeedValues{};
    ResetCodeOutputState();
    PostRun().unitFactor = 1.0;
    PostOriginRotates = false;
    PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
};

constexpr double kUntouched = -7.0;

TEST_F(PostItrOptions, TheElementsOfThePostedFlowAreSteppedByTheirKindAndThePostsSupport) {
  struct Case {
    const char* name;
    int32_t type;
    double abcTolMM;  // 0: no ABC toolpath support
    bool originRotates, wrapped, wrappedArcs, arcThreading;
    bool steps;
    bool linearWritten, angularIsAbc, angularIsStepTol;
  };
  const Case cases[] = {
      {"a line", kFeatLine, 0, false, false, false, false, false, false, false, false},
      {"a spline is written as it is", kFeatSpline, 0, false, false, false, false, false, false, false, false},
      {"a 3-D arc", kFeatArc3D, 0, false, false, false, false, true, true, false, false},
      {"a spiral", kFeatSpiral, 0, false, false, false, false, true, true, false, false},
      {"a tool-axis line without ABC tolerance", kFeatLineIJK, 0, false, false, false, false, false, false, false, false},
      {"a tool-axis line", kFeatLineIJK, 1, false, false, false, false, true, false, true, false},
      {"a tool-axis rapid while the origin turns", kFeatRapidIJK, 1, true, false, false, false, false, false, true, false},
      {"a tool-axis spline by the ABC tolerance", kFeatSplineIJK, 1, false, false, false, false, true, false, true, false},
      {"a tool-axis spline by the step tolerance", kFeatSplineIJK, 0, false, false, false, false, true, false, false, true},
      {"a tool-axis spiral while the origin turns", kFeatSpiralIJK, 1, true, false, false, false, true, true, false, false},
      {"a tool-axis arc of a mill operation", kFeatArcIJK, 1, false, false, false, false, true, false, true, false},
      {"an arc thread the post writes", kFeatArcThread, 0, false, false, false, true, false, false, false, false},
      {"an arc thread the post cannot write", kFeatArcThread, 0, false, false, false, false, true, true, false, false},
      {"a wrapped circle the post cannot write", kFeatCircle, 0, false, true, false, false, true, true, false, false},
      {"a wrapped circle the post writes", kFeatCircle, 0, false, true, true, false, false, true, false, false},
  };
  InitPostIterators();
  ProgItr& itr = PostMainItr()->Itr();
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  const double stepTol = GetPartMachiningTol();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormInfo& form = PostFormPtr()->formInfo;
    form.supportsABCToolpath = c.abcTolMM > 0;
    form.ABCTolerance = c.abcTolMM;
    form.supportWrappedArcs = c.wrappedArcs;
    form.supportArcThreading = c.arcThreading;
    PostOriginRotates = c.originRotates;
    f->CurFeat.set_type(c.type);
    f->FeatWrapped = c.wrapped ? 1 : 0;
    double linear = kUntouched, angular = kUntouched;
    EXPECT_EQ(PostFeatStepQuery(&itr, 1, &linear, &angular), c.steps);
    if (c.linearWritten)
      EXPECT_DOUBLE_EQ(linear, stepTol);
    else
      EXPECT_EQ(linear, kUntouched);
    if (c.angularIsAbc)
      EXPECT_NEAR(angular, c.abcTolMM / 25.4, 1e-12);  // an inch part
    else if (c.angularIsStepTol)
      EXPECT_DOUBLE_EQ(angular, stepTol);
    else if (c.type != kFeatLineIJK)
      EXPECT_EQ(angular, kUntouched);
  }
  // Another flow than the posted one is never stepped, and nothing is written.
  f->CurFeat.set_type(kFeatArc3D);
  double linear = kUntouched;
  EXPECT_FALSE(PostFeatStepQuery(&itr, 2, &linear, nullptr));
  EXPECT_EQ(linear, kUntouched);
  // The options hand the query to the iterator as its first client callback.
  ProgItrSettings options;
  BuildPostItrOptions(options);
  ASSERT_NE(options.ClientCallback1, nullptr);
  StepLimitRecord limits;
  EXPECT_TRUE(options.ClientCallback1(&itr, 1, &limits));
  EXPECT_DOUBLE_EQ(limits.linear, stepTol);
}

// With every support off that lets a kind go whole, exactly the kinds that can be divided are
// stepped; every other type code, known or not, goes whole and writes neither tolerance.
TEST_F(PostItrOptions, OnlyTheKindsThatCanBeDividedAreSteppedWhateverTheTypeCode) {
  const int32_t divisible[] = {kFeatCircle, kFeatLineIJK, kFeatRapidIJK, kFeatArc3D,     kFeatArcIJK,
                               kFeatSplineIJK, kFeatSpiral, kFeatSpiralIJK, kFeatArcThread};
  InitPostIterators();
  ProgItr& itr = PostMainItr()->Itr();
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  FormInfo& form = PostFormPtr()->formInfo;
  form.supportsABCToolpath = true;
  form.ABCTolerance = 1.0;
  form.supportWrappedArcs = false;
  form.supportArcThreading = false;
  f->FeatWrapped = 1;
  for (int32_t type = -3; type <= 140; ++type) {
    SCOPED_TRACE(type);
    const bool steps = std::find(std::begin(divisible), std::end(divisible), type) != std::end(divisible);
    f->CurFeat.set_type(type);
    double linear = kUntouched, angular = kUntouched;
    EXPECT_EQ(PostFeatStepQuery(&itr, 1, &linear, &angular), steps);
    if (!steps) {
      EXPECT_EQ(linear, kUntouched);
      EXPECT_EQ(angular, kUntouched);
    }
  }
}

// The iterator asks its step query from inside its own step. When the query needs the start
// state first (a wrapped circle of the entering operation asks for the machining plane, and
// before any operation that is measured on the start state), the iterator that asks must live
// on, and the feature states measured on it stay; outside a query the start state starts the
// run's iterators afresh, with empty feature states.
TEST_F(PostItrOptions, AStepQueryThatNeedsTheStartStateKeepsTheIteratorThatAsks) {
  StartPostWalk();
  ASSERT_FALSE(IsStepStateFilled(15));
  ProgItr& itr = PostMainItr()->Itr();
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  PostFormPtr()->formInfo.supportWrappedArcs = true;
  f->CurFeat.set_type(kFeatCircle);
  f->FeatWrapped = 1;
  PostEnteringOp() = f->CurOp.id.op > 0 ? f->CurOp.id : f->NextOp.id;
  AxisStateRecord feature;
  feature.axisValues = {{"X", 3.0}};
  SetStepState(16, feature);

  ProgItrSettings options;
  BuildPostItrOptions(options);
  StepLimitRecord limits;
  options.ClientCallback1(&itr, 1, &limits);  // stepped or not: decided by the plane, not here
  ASSERT_TRUE(IsStepStateFilled(15));  // the query did need the start state
  EXPECT_EQ(&PostMainItr()->Itr(), &itr);
  EXPECT_EQ(itr.flow_info(1), f);
  EXPECT_EQ(int32_t{f->CurFeat.type}, kFeatCircle);
  EXPECT_TRUE(IsStepStateFilled(16));
  const auto& start = GetStepState(15).axisValues;
  ASSERT_FALSE(start.empty());
  ASSERT_EQ(start.size(), PostStartState().axisValues.size());
  for (size_t i = 0; i < start.size(); ++i) {
    EXPECT_EQ(start[i].name, PostStartState().axisValues[i].name);
    EXPECT_EQ(start[i].value, PostStartState().axisValues[i].value);
  }

  // Outside a query the start state is measured on fresh iterators: the feature states go.
  ResetStepState(15);
  ASSERT_TRUE(IsStepStateFilled(16));
  GetStepState(15);
  EXPECT_FALSE(IsStepStateFilled(16));
  EXPECT_TRUE(IsStepStateFilled(15));
}

TEST_F(PostItrOptions, FeedValuesReachTheIteratorsInIteratorUnitsAndResetOnlyOnAChange) {
  InitPostIterators();  // started with the built-ins' start values: no limit to speak of
  EXPECT_DOUBLE_EQ(PostMainItr()->Itr().get_impl().Settings.MaxFeedRate, 1e6);
  EXPECT_DOUBLE_EQ(PostMainItr()->Itr().get_impl().Settings.FastFeedRate, 0.0);
  // Without a second value the fast feed is 0.
  CodeState().ToleranceValue187 = 500.0;
  PostItrFeeds() = PostItrFeedValues{800.0, false};
  PostRun().unitFactor = 25.4;
  ProgItrSettings options;
  BuildPostItrOptions(options);
  EXPECT_DOUBLE_EQ(options.MaxFeedRate, 500.0 / 25.4);
  EXPECT_DOUBLE_EQ(options.FastFeedRate, 0.0);
  PostItrFeeds().secondSet = true;
  BuildPostItrOptions(options);
  EXPECT_DOUBLE_EQ(options.FastFeedRate, 800.0 / 25.4);

  const auto settings = [](PostProgItr* p) -> const ProgItrSettings& { return p->Itr().get_impl().Settings; };
  AxisStateRecord rec;
  rec.axisValues = {{"X", 1.0}};
  SetStepState(28, rec);
  ASSERT_TRUE(IsStepStateFilled(28));
  SyncPostItrFeeds();
  for (PostProgItr* p : {PostMainItr(), PostCheckpointItr()}) {
    EXPECT_DOUBLE_EQ(settings(p).MaxFeedRate, 500.0 / 25.4);
    EXPECT_DOUBLE_EQ(settings(p).FastFeedRate, 800.0 / 25.4);
  }
  EXPECT_FALSE(IsStepStateFilled(28));  // measured with the old feeds
  // The same values again, within the system tolerance: nothing is reset.
  SetStepState(28, rec);
  CodeState().ToleranceValue187 = 500.0 + 1e-7;
  SyncPostItrFeeds();
  EXPECT_TRUE(IsStepStateFilled(28));
  EXPECT_DOUBLE_EQ(settings(PostMainItr()).MaxFeedRate, 500.0 / 25.4);
}

}  // namespace

// The five-axis emulation's steps over a replayed operation: a contour of two lines on the
// shipped 3-axis mill, walked feature by feature from 5axStartOp until 5axDone. The two saved
// flags are cleared for the operation and back after its last feature, and a rapid keeps the
// feed. (The axis output model is not set up here: the values themselves are not checked.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "post/builtins/builtin_dispatch.h"
#include "post/engine/post_variables.h"
#include "post/flow/emulation/five_axis.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_op_positions.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/flow/post_toolpath_iterators.h"
#include "post/output/axis_value_queries.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_services.h"
#include "post/tests/flow/post_flow_fixture.h"
#include "post/tests/output/output_fixture.h"

namespace {

class FiveAxisWalk : public PostFlowReplayTest {
 protected:
  void SetUp() override {
    PostFlowReplayTest::SetUp();
    auto def = output_test::XYZPost();
    def->formInfo.useLegacyModeCommands = true;
    output_test::PE::PostFormPtr() = def;
    ResetBuiltinState();
    ClearStepStates();
    ClearPostLoopState();
    InitPostIterators();
    PostOpActive = true;
    CurGlobalOp() = PostOpInstance{1, 1};
    PrevGlobalOp() = PostOpInstance{0, 0};
    CurWhichOp() = CurGlobalOp();
    SetPostOpPair({0, 1}, {1, 1});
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
    EndPostWalk();
    output_test::PE::PostFormPtr().reset();
    PostFlowReplayTest::TearDown();
  }
  static void Call(const char* name) {
    try {
      FindPostCallBacks(name)(name);
    } catch (const CPostException& e) {
      ADD_FAILURE() << name << ": " << e.message;
    }
  }
  static bool Done() { return FindPostBooleanFunction("5axDone")("5axDone"); }
};

struct Feat {
  double x, y, z, f;
  bool rapid, fchange;
};

TEST_F(FiveAxisWalk, TheStepsEndWithTheSavedFlagsBackAndRapidsKeepTheFeed) {
  ASSERT_TRUE(Korvanex::FiveAxis::Active());
  Call("5axInit");
  BuiltinState().reselectAxisSet = true;
  BuiltinState().axisSetChangePending = true;
  SetPostNumber("5axCurF", 77);
  Call("5axStartOp");
  EXPECT_FALSE(BuiltinState().reselectAxisSet);
  EXPECT_FALSE(BuiltinState().axisSetChangePending);
  EXPECT_EQ(PostLoopKind, 6);
  // At the operation start: a rapid, the feed changes, the feed kept.
  EXPECT_TRUE(GetPostFlag("5axRapid"));
  EXPECT_TRUE(GetPostFlag("5axFChange"));
  EXPECT_EQ(GetPostNumber("5axCurF"), 77);
  EXPECT_FALSE(Done());
  std::vector<Feat> feats;
  for (int n = 0; n < 100; ++n) {
    const double before = GetPostNumber("5axCurF");
    Call("5axNextFeat");
    if (Done()) break;
    Feat f{GetPostNumber("5axCurX"), GetPostNumber("5axCurY"), GetPostNumber("5axCurZ"), GetPostNumber("5axCurF"),
           GetPostFlag("5axRapid"), GetPostFlag("5axFChange")};
    if (f.rapid) {
      EXPECT_EQ(f.f, before) << n;
      EXPECT_FALSE(f.fchange) << n;
    } else {
      EXPECT_EQ(f.fchange, std::fabs(f.f - before) > 5e-5) << n;
    }
    feats.push_back(f);
  }
  ASSERT_TRUE(Done());
  EXPECT_TRUE(BuiltinState().reselectAxisSet);
  EXPECT_TRUE(BuiltinState().axisSetChangePending);
  EXPECT_EQ(PostLoopKind, 0);
  // The walk met the operation's features: its two lines at least, one value set each.
  EXPECT_GE(feats.size(), 2u);
  // A second operation start after the end clears the flags again.
  Call("5axStartOp");
  EXPECT_FALSE(BuiltinState().reselectAxisSet);
  EXPECT_FALSE(Done());
}

}  // namespace

// Canned drilling cycles of the shipped post: cycle codes by the operation's cycle, the missing
// cycle, parameters skipped at zero, the cancel, and the peck count.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/number_results.h"
#include "post/builtins/op_booleans.h"
#include "post/builtins/turret_commands.h"
#include "post/definition/post_loader.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/post_frames.h"
#include "post/interp/record_loop.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/run/program_setup.h"
#include "services/run_mode.h"

namespace {

using namespace Korvanex::PostEngine;

class PostDrillCycles : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    ResetPostingRunState();
    ResetBuiltinState();
    ResetPostFlowState();
    ClearNumberFormats();
    ResetDrillCycleState();
    ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
    SetUpAfterLoading();
    out_ = std::filesystem::path(dir_) / "nc";
    std::filesystem::create_directories(out_);
    PostFiles().Init(out_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
  }
  void TearDown() override {
    SetScriptRunning(false);
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    PostFormPtr().reset();
    ResetBuiltinState();
    ResetPostFlowState();
    OpsTest::TearDown();
  }
  static trOpInfo Drill(int32_t cycle, double dwell, double peck = 0.0) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoDrill::kDwell, dwell);
    info.set(OpInfoDrill::kPeckDepth, peck);
    info.set(OpInfoDrill::kPeckRetract, 0.0);
    return info;
  }
  // Makes op the operation of the loop and the working operation.
  static void Posting(int16_t op) {
    PostOpPair pair;
    pair.first = {op, 1};
    BuiltinState().iWhichOp = pair;
    BuiltinState().iGlobalOp = pair;
  }
  // Runs a command and answers the text it added to the pending line (which is then cleared).
  // The shipped post's words carry the blank that parts them from the word before.
  static std::string Run(int32_t command) {
    PostFiles().lineBuffer.clear();
    BuiltinCommandFn fn = CommandBuiltin(command);
    EXPECT_NE(fn, nullptr) << command;
    if (fn) fn();
    std::string text = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    return text;
  }
  static std::string ErrorOf(int32_t command) {
    try {
      Run(command);
    } catch (const CPostException& e) {
      return e.message;
    }
    return {};
  }
  // Command 339 with its literal: the drill depth adjustment.
  static void Load339(double adjust) {
    PostFormPtr()->literals = {std::to_string(adjust)};
    PostFormPtr()->code[0] = ProgSub{0, "Root", 0, {}, {ProgCommand{339, 0, kRecCommand, 0, 0}, ProgCommand{1, 0, kRecLiteral, 0, 0}}};
    StartRootSegment();
    bPostDone = false;
    ProcessFile();
  }
  std::filesystem::path out_;
};

TEST_F(PostDrillCycles, TheOwnCycleCodeFollowsTheOperationsCycle) {
  struct Case {
    int32_t cycle;
    double dwell;
    const char* code;
  };
  const Case cases[] = {
      {0, 0.0, " G81"},  // FI-RO
      {0, 1.5, " G82"},  // FI-RO with a dwell: type -1
      {4, 0.0, " G83"},  // peck full out
      {5, 0.0, " G73"},  // peck chip breaker
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    MakeOp(op, Drill(c.cycle, c.dwell), 3);
    Posting(op);
    DrillState().DrillCycleActive = false;
    EXPECT_EQ(Run(59), c.code) << c.cycle << " " << c.dwell;
    EXPECT_TRUE(DrillState().DrillCycleActive);
    ++op;
  }
}

TEST_F(PostDrillCycles, FixedTypeCommandsWriteThatTypesCode) {
  MakeOp(1, Drill(4, 0.0), 3);
  Posting(1);
  EXPECT_EQ(Run(20), " G81");
  EXPECT_EQ(Run(19), " G82");
  EXPECT_EQ(Run(28), " G83");
  EXPECT_EQ(Run(29), " G73");
  // A contour drills nothing: no cycle of any type.
  MakeOp(2, Info(0, 1), 3);
  Posting(2);
  EXPECT_EQ(ErrorOf(20), "Post processor does not support this drilling cycle");
}

TEST_F(PostDrillCycles, AMissingCycleIsAPostErrorOrAMarkedLineInAScript) {
  MakeOp(1, Drill(0, 0.0), 3);
  Posting(1);
  EXPECT_EQ(ErrorOf(3), "Post processor does not support this drilling cycle");  // no type 12
  MakeOp(2, Drill(1, 0.0), 3);  // feed in, feed out: the post has no cycle for it
  Posting(2);
  EXPECT_EQ(ErrorOf(59), "Post processor does not support this drilling cycle");
  EXPECT_FALSE(DrillState().DrillCycleActive);

  // In a script the message becomes a line of its own and the pending line goes on.
  SetScriptRunning(true);
  Posting(1);
  PostFiles().lineBuffer = "X1.";
  CommandBuiltin(3)();
  EXPECT_EQ(PostFiles().lineBuffer, "X1.");
  ASSERT_FALSE(PostFiles().Lines().empty());
  EXPECT_EQ(PostFiles().Lines().back(), "*** Post processor does not support this drilling cycle ***\n");
}

TEST_F(PostDrillCycles, ACycleForMillingOnlyIsMissingForALatheDrilling) {
  trOpInfo lathe = Info(1, 3);
  lathe.set(OpInfoLathe::kDrillCycle, int32_t(0));
  lathe.set(OpInfoLathe::kDwell, 0.0);
  MakeOp(1, lathe, 3);
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({0, 0, -1});
  WriteOpPath(1, {line});
  Posting(1);
  EXPECT_EQ(FindDrillingCycle(0, CurGlobalOp()), nullptr);
  EXPECT_EQ(FindOwnDrillingCycle(CurGlobalOp()), nullptr);
  MakeOp(2, Drill(0, 0.0), 3);
  EXPECT_NE(FindDrillingCycle(0, PostOpInstance{2, 1}), nullptr);
  // Boolean 174 asks the working operation's own cycle.
  Posting(2);
  EXPECT_TRUE(BooleanBuiltin(174)());
  // A turned operation reaches the cycle lookup only with its station's cycle option set.
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->latheOp = std::make_shared<trLatheOperation>();
  rec->latheOp->stationOption2 = 1;
  PostOpRecords()[OpInstID{1, 1}] = rec;
  Posting(1);
  EXPECT_FALSE(BooleanBuiltin(174)());
  PostOpRecords().clear();
}

// Boolean 174 answers a milling operation that drills no holes from its status and stored kind
// alone; across milled and turned, drilling and other, live and dropped operations it answers
// as the turned test and the cycle lookup together do.
TEST_F(PostDrillCycles, TheCycleBooleanAnswersAsTheTurnedTestAndTheCycleLookup) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({0, 0, -1});
  trOpInfo latheDrill = Info(1, 3);
  latheDrill.set(OpInfoLathe::kDrillCycle, int32_t(0));
  latheDrill.set(OpInfoLathe::kDwell, 0.0);
  MakeOp(1, Info(0, 1), 3);      // a contour
  MakeOp(2, Drill(0, 0.0), 3);   // a drilling with the post's cycle
  MakeOp(3, Drill(14, 0.0), 3);  // a custom cycle the post lacks
  MakeOp(4, latheDrill, 3);      // a turned drilling with a toolpath
  WriteOpPath(4, {line});
  MakeOp(5, Info(1, 0), 3);      // a turned roughing with a toolpath
  WriteOpPath(5, {line});
  MakeOp(6, latheDrill, 0);      // a turned drilling without a tool
  MakeOp(7, Info(0, 1), 0);      // a contour without a tool
  MakeOp(8, Drill(0, 0.0), 3);   // a drilling, then dropped
  SetOpStatus(8, 0);
  MakeOp(10, Info(0, 2), 3);     // another milling kind
  MakeOp(11, Drill(0, 0.0), 0);  // a drilling without a tool: its stored kind drills, its status is 0
  MakeOp(12, Info(0, 1), 3);     // a contour, then dropped
  SetOpStatus(12, 0);
  // 0 false, 1 true, 2 the post error of a turned operation without its station record.
  const auto outcome = [](const auto& ask) {
    try {
      return ask() ? 1 : 0;
    } catch (const CPostException&) {
      return 2;
    }
  };
  const struct {
    int16_t op;
    int32_t option;  // the station's cycle option of a turned operation; -1 no record
    int expected;
  } cases[] = {{1, -1, 0}, {2, -1, 1}, {3, -1, 0}, {4, 1, 0}, {4, 0, 0},  {4, -1, 2},
               {5, 1, 0},  {5, 0, 0},  {5, -1, 2}, {6, 1, 0}, {6, -1, 0}, {7, -1, 0},
               {8, -1, 0}, {9, -1, 0}, {10, -1, 0}, {0, -1, 0}, {2, 0, 1}, {2, 1, 1},
               {11, -1, 0}, {12, -1, 0}};
  for (const auto& c : cases) {
    PostOpRecords().clear();
    if (c.option >= 0) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->latheOp = std::make_shared<trLatheOperation>();
      rec->latheOp->stationOption2 = c.option;
      PostOpRecords()[OpInstID{c.op, 1}] = rec;
    }
    Posting(c.op);
    const int general = outcome([&] {
      return !(IsPostableLatheOp(c.op) && GetPostLatheOp(OpInstID{c.op, 1}).stationOption2 == 0) &&
             FindOwnDrillingCycle(PostOpInstance{c.op, 1}) != nullptr;
    });
    EXPECT_EQ(outcome([] { return BooleanBuiltin(174)(); }), general) << c.op << "/" << c.option;
    EXPECT_EQ(general, c.expected) << c.op << "/" << c.option;
  }
  PostOpRecords().clear();
}

TEST_F(PostDrillCycles, DwellPeckAndRetractAreLeftOutAtZero) {
  // G82 carries P (the dwell, as number 9 writes it); G83 carries Q.
  MakeOp(1, Drill(0, 1.5), 3);
  MakeOp(2, Drill(4, 0.0, 0.25), 3);
  MakeOp(3, Drill(4, 0.0, 0.0), 3);
  MakeOp(4, Drill(4, 0.0, 0.00004), 3);  // rounds to 0 in four decimals
  Posting(1);
  EXPECT_EQ(Run(62), " P1.5");
  Posting(2);
  EXPECT_EQ(Run(63), " Q.25");
  EXPECT_EQ(Run(62), "");  // G83 has no dwell label
  Posting(3);
  EXPECT_EQ(Run(63), "");
  Posting(4);
  EXPECT_EQ(Run(63), "");
  EXPECT_EQ(Run(64), "");  // no retract label

  // Dwell 0 on a cycle that has a dwell label writes nothing.
  auto g82 = FindDrillingCycle(-1, PostOpInstance{1, 1});
  ASSERT_NE(g82, nullptr);
  MakeOp(5, Drill(0, 0.0), 3);
  FindDrillingCycle(0, PostOpInstance{5, 1})->parameters = g82->parameters;
  Posting(5);
  EXPECT_EQ(Run(62), "");
}

TEST_F(PostDrillCycles, TheCancelWritesG80AndForgetsTheRLevel) {
  MakeOp(1, Drill(0, 0.0), 3);
  Posting(1);
  Run(59);
  DrillState().LastRLevel = 0.1;
  EXPECT_EQ(Run(14), " G80");
  EXPECT_FALSE(DrillState().DrillCycleActive);
  EXPECT_LT(DrillState().LastRLevel, -1e9);
}

// The cancel ends the modal motion too: no rapid stays in force, so a rapid after it writes its
// code again.
TEST_F(PostDrillCycles, TheCancelLeavesNoRapidInForce) {
  MakeOp(1, Drill(0, 0.0), 3);
  Posting(1);
  CodeState().MotionMode = 1;
  Run(59);
  Run(14);
  EXPECT_NE(CodeState().MotionMode, 1);
}

TEST_F(PostDrillCycles, DwellSecondsOfAnOperation) {
  MakeOp(1, Drill(0, 2.25), 3);
  Posting(1);
  PostFiles().lineBuffer.clear();
  DispatchPostNumber(9);
  EXPECT_EQ(PostFiles().lineBuffer, "2.25");
  PostFiles().lineBuffer.clear();
}

TEST(DrillPeckCount, WholePecksOfTheDepth) {
  struct Case {
    double depth, peck;
    int16_t count;
  };
  const Case cases[] = {
      {10, 3, 3}, {10, -3, 3}, {-10, 3, 3}, {9, 3, 3}, {2.9, 3, 0}, {10, 0, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PeckCount(c.depth, c.peck), c.count) << c.depth << " " << c.peck;
}

}  // namespace

namespace {

// The peck field command writes the peck's value alone in the field's format; a cycle without
// the field writes nothing. Command 339 takes the drill depth adjustment from its literal.
TEST_F(PostDrillCycles, ThePeckFieldIsWrittenAloneInItsFormat) {
  MakeOp(1, Drill(4, 0.0, 0.25), 3);  // G83: Z, R and Q
  MakeOp(2, Drill(0, 0.0, 0.25), 3);  // G81: no Q
  Posting(1);
  EXPECT_EQ(Run(398), ".25");
  Posting(2);
  EXPECT_EQ(Run(398), "");
  Load339(0.125);
  EXPECT_EQ(TurretState().drillDepthAdjust, 0.125);
}

}  // namespace

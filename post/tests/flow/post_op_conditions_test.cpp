// The lathe mode of an operation, alone and in the walk of its flow that the pre-load makes.
#include "post/flow/post_op_conditions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/op_persist.h"
#include "machine/progitr/flow_itr.h"
#include "pathdata/steppers/mach_tree.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/run/post_op_records.h"
#include "post/run/pre_load.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/custom_op_registries.h"
#include "services/run_mode.h"

namespace {

using namespace Korvanex::PostEngine;
namespace fs = std::filesystem;
using posttest::PostedPart;

const std::vector<TPt3d> kPath = {{0, 0, 2.5}, {1, 0, 2.5}, {1, 1, 0}};

class LatheModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_lathemode_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    qvi_SetSilent(1);
    part_.Open(dir_);
    auto def = std::make_shared<PostProcessor>();
    def->formInfo.millOps = def->formInfo.turnOps = def->formInfo.uOps = true;
    PostFormPtr() = def;
    CustomDataDescriptors::ClearAll();
    const char* names[] = {"LatheMode"};
    const int32_t types[] = {4}, offsets[] = {0}, lengths[] = {4};
    ASSERT_TRUE(CustomDataDescriptors::Set("LUtil", 1, names, types, offsets, lengths));
    savedSteps_ = GetStepperServices();
    StepperServices s = savedSteps_;
    s.GetToolType = [](int32_t tool) { return tool == 9 ? 1 : 0; };  // tool 9 is a lathe tool
    SetStepperServices(s);
    ResetPostFlowState();
    PostPrevOpMemory() = PrevOpMemory{};
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    CustomDataDescriptors::ClearAll();
    PostFormPtr().reset();
    PostSkippedOps().clear();
    PostOpRecords().clear();
    ClearFlowOpLists();
    KillExpOps();
    PostedPart::Flows() = 0;
    PreProcessOpList();  // no flows: the flow summaries are left empty for the next test
    PostPrevOpMemory() = PrevOpMemory{};
    ResetPostFlowState();
    qvi_SetSilent(0);
    part_.Close();
    fs::remove_all(dir_);
  }
  // An operation that is neither milling nor turning by its kind (a lathe utility, which has
  // no tool, or else one of machine type 2); a value other than kNone is stored as its
  // "LatheMode".
  static constexpr int32_t kNone = -99;
  static void Utility(int16_t op, int32_t mode, int16_t tool) {
    trOpInfo info = tool > 0 ? PostedPart::Info(2, 1) : PostedPart::Info(1, 4);
    info.setCustomName("LUtil");
    PostedPart::AddOp(op, info, tool, kPath);
    if (mode != kNone) SetOpCustomData(op, 4, &mode);
  }
  static int32_t Stored(int16_t op) { return GetPostOpRecord(OpInstID{op, 1}).latheMode; }
  // A run needs a toolpath that moves the tool: a milling operation in flow 2 (tool 2), out of
  // the way of flow 1's searches.
  static bool Run() {
    PostedPart::Flows() = 2;
    PostedPart::AddOp(20, PostedPart::Info(0, 1), 2, kPath);
    CreateExpOps();
    if (!PreLoadClfile()) return false;
    PreProcessOpList();
    return true;
  }

  fs::path dir_;
  PostedPart part_;
  StepperServices savedSteps_;
};

}  // namespace

TEST_F(LatheModeTest, TheModeOfAnOperationAlone) {
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, kPath);  // milling
  PostedPart::AddOp(2, PostedPart::Info(1, 1), 1, kPath);  // turning, with tool and toolpath
  PostedPart::AddOp(3, PostedPart::Info(1, 1), 0, kPath);  // turning without a tool
  struct Case {
    int16_t op;
    int32_t attribute;  // kNone: no "LatheMode" value
    int32_t mode;
  };
  const Case cases[] = {
      {1, kNone, 0}, {2, kNone, 1}, {3, kNone, 2},  // a lathe operation the post cannot turn
      {4, -1, 2},    {5, 1, 1},     {6, 5, 0},     {7, 0, 0}, {8, kNone, 2},
  };
  for (const Case& c : cases) {
    if (c.op > 3) Utility(c.op, c.attribute, c.op == 8 ? 1 : 0);
    EXPECT_EQ(LatheMode(OpInstID{c.op, 1}), c.mode) << c.op;
    EXPECT_EQ(HasDefinedMode().test(OpInstID{c.op, 1}), c.mode != 2) << c.op;
  }
  EXPECT_EQ(LatheMode(OpInstID{0, 1}), 2);
}

TEST_F(LatheModeTest, TheSearchForAKnownModeWrapsToTheFlowStartAndElseStaysPut) {
  Utility(1, -1, 1);
  Utility(2, kNone, 1);
  Utility(3, 1, 1);
  Utility(4, -1, 1);
  ASSERT_TRUE(Run());
  PostCurrentFlow() = 1;
  EXPECT_EQ(GetNextOpWithToolModeInFlow(OpInstID{1, 1}).op, 3);
  EXPECT_EQ(GetNextOpWithToolModeInFlow(OpInstID{4, 1}).op, 3);  // from the flow's start
  int32_t undetermined = -1;
  SetOpCustomData(3, 4, &undetermined);
  EXPECT_EQ(GetNextOpWithToolModeInFlow(OpInstID{2, 1}).op, 2);  // none known: itself
}

TEST_F(LatheModeTest, ThePreLoadSettlesUndeterminedModesFromTheirContext) {
  // Flow 1: an undetermined utility with tool 1 before a turning-mode utility with tool 1 takes
  // its mode; the next with the same tool follows the previous one; a lathe tool turns; one with
  // another tool before a known mode of other tool mills; a tool-less one follows the previous.
  Utility(1, -1, 1);
  Utility(2, 1, 1);
  Utility(3, -1, 1);
  Utility(4, -1, 9);
  Utility(5, -1, 4);
  Utility(6, -1, 0);
  Utility(7, 1, 1);
  ASSERT_TRUE(Run());
  EXPECT_EQ(Stored(1), 1);  // first of the flow: the next known mode with the same tool
  EXPECT_EQ(Stored(2), 1);
  EXPECT_EQ(Stored(3), 1);  // same tool as the one before: its stored mode
  EXPECT_EQ(Stored(4), 1);  // a lathe tool
  EXPECT_EQ(Stored(5), 0);  // a new tool whose next known-mode operation uses another tool
  EXPECT_EQ(Stored(6), 0);  // no tool: the previous operation's stored mode
  EXPECT_EQ(Stored(7), 1);
  // The walk leaves the operation loop's memory and the current flow as they were.
  EXPECT_EQ(PostPrevOpMemory().tool, 0);
  EXPECT_EQ(PostCurrentFlow(), 1);
}

TEST_F(LatheModeTest, AFlowStartWithoutToolTakesTheNextKnownModeOrMills) {
  struct Case {
    int32_t later;  // "LatheMode" of the operation after the tool-less first one
    int32_t want;
  };
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.later);
    Utility(1, -1, 0);
    Utility(2, c.later, 3);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Stored(1), c.want);
    PostOpRecords().clear();
    ClearFlowOpLists();
    KillExpOps();
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
  }
}

// The part-clearance condition between the working operation and the one before it: a table of
// the previous operation, its record's tool, the off-part switches of a custom operation and the
// finished flag; the pair lookup (no pair recorded here) decides inside an approach.
TEST_F(LatheModeTest, APartClearanceBelongsBetweenOperationsUnlessTheIteratorLinksThemDirectly) {
  // A custom operation that moves an axis and says whether it starts or ends off the part.
  const char* names[] = {"StartOffPart", "EndOffPart", "MovesAxis"};
  const int32_t types[] = {4, 4, 4}, offsets[] = {0, 1, 2}, lengths[] = {1, 1, 1};
  ASSERT_TRUE(CustomDataDescriptors::Set("OffPart", 3, names, types, offsets, lengths));
  struct Case {
    const char* what;
    int16_t prev;
    int16_t prevTool;  // -1: the previous operation has no record
    uint8_t startOff, endOff;
    bool done;
    bool expected;
  };
  const Case cases[] = {
      {"no previous operation", 0, 1, 0, 0, false, true},
      {"previous without record", 1, -1, 0, 0, false, true},
      {"previous without tool", 1, 0, 0, 0, false, true},
      {"approach between tooled operations, no pair recorded", 1, 1, 0, 0, false, false},
      {"the working operation's steps are done", 1, 1, 0, 0, true, true},
      {"the working operation starts off the part", 1, 1, 1, 0, false, true},
      {"the previous operation ends off the part", 1, 1, 0, 1, false, true},
  };
  trOpInfo info = PostedPart::Info(0, 1);
  info.setCustomName("OffPart");
  PostedPart::AddOp(1, info, 1, kPath);
  PostedPart::AddOp(2, info, 1, kPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PostOpRecords().clear();
    const uint8_t prevData[3] = {0, c.endOff, 1}, curData[3] = {c.startOff, 0, 1};
    SetOpCustomData(1, 3, prevData);
    SetOpCustomData(2, 3, curData);
    if (c.prevTool >= 0) {
      auto rec = std::make_shared<trPostOpRecord>();
      rec->postOp = std::make_shared<trPostOperation>();
      rec->postOp->tool = c.prevTool;
      PostOpRecords()[OpInstID{1, 1}] = rec;
    }
    PrevWhichOp() = {c.prev, 1};
    CurWhichOp() = {2, 1};
    PostOpDone = c.done;
    EXPECT_EQ(PartClearanceCondition(), c.expected);
  }
  PostOpDone = false;
}

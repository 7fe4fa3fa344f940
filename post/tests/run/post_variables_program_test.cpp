// A post program that keeps values across operations: the shipped post with records added that
// count the operations in a numbered variable, keep each tool's spindle speed in a named map,
// set the sequence prefix and write a comment with the count and a speed rounded to a format.
// Posted headless over a replayed inch part, its lines are compared byte for byte and read by
// LinuxCNC's interpreter (scripts/rs274.sh).
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/interop/interop_services.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/os.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/number_results.h"
#include "post/definition/post_tables.h"
#include "post/engine/context_operators.h"
#include "post/definition/post_file.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "platform/tests/support/test_skip.h"

using namespace replaytest;
using namespace nccheck;

namespace {

// Free number slots the test fills: the posted operation's tool and spindle speed (the number
// built-ins of tools and speeds are not part of this program's library yet).
constexpr int32_t kToolNumber = 503;
constexpr int32_t kSpindleSpeed = 504;

const trPostOperation* PostedOp() {
  const PostOpInstance& op = CurWhichOp();
  return op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
}
void N_TestToolNumber() { PushIntegerResult(PostedOp() ? PostedOp()->tool : 0); }
void N_TestSpindleSpeed() { PushNumericConstant(PostedOp() ? PostedOp()->rpm : 0); }

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// The shipped post with the added literals (after its own last one) and records. In the added
// records "@k" stands for the number of the k-th added literal.
std::string VariablesPostText() {
  std::ifstream in(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  const size_t code = text.find("\ncode 0\n");
  EXPECT_NE(code, std::string::npos);
  int own = 0;
  for (size_t p = text.find("\nliterals "); p < code; p = text.find("\nliterals ", p + 1)) ++own;
  auto numbered = [own](std::string records) {
    for (size_t p = records.find('@'); p != std::string::npos; p = records.find('@', p)) {
      const std::string number = std::to_string(own + (records[p + 1] - '0'));
      records.replace(p, 2, number);
      p += number.size();
    }
    return records;
  };
  text.insert(code + 1,
              "literals \"N10 \"\n"       // @1: the sequence prefix
              "literals \"speeds\"\n"     // @2: the map of spindle speeds by tool
              "literals \"##0.0\"\n"      // @3: the rounding format
              "literals \"(OPS \"\n"      // @4
              "literals \" RPM/7 \"\n"    // @5
              "literals \")\"\n"          // @6
              "literals \"##0\"\n"        // @7: the written format of the count
              "literals \"##0.000\"\n");  // @8: the written format of the rounded value
  // Before anything else: the formats numbers 205 and 472 are written in, and the prefix.
  Replace(text, "  name \"Root\"\n",
          "  name \"Root\"\n" +
              numbered("  command 722\n  number 205\n  literal @7\n  literal @7\n"
                       "  command 722\n  number 472\n  literal @8\n  literal @8\n"
                       "  command 605\n  literal @1\n"));
  // Each operation: variable 7 := variable 7 + 1; speeds[tool] := the spindle speed.
  Replace(text, "  command 143\n",
          "  command 143\n" +
              numbered("  number 204\n  numconst 0 = 7\n  number 174\n  number 205\n  numconst 0 = 7\n  numconst 0 = 1\n"
                       "  number 441\n  literal @2\n  number 503\n  number 504\n"));
  // Before the program end: "(OPS " count " RPM/7 " round(speeds[2] / 7, "##0.0") ")", after
  // the prefix.
  Replace(text, "  command 33\n",
          numbered("  command 166\n  literal @4\n  number 205\n  numconst 0 = 7\n  literal @5\n"
                   "  number 472\n  literal @3\n  number 177\n  number 442\n  literal @2\n  numconst 0 = 2\n  numconst 0 = 7\n"
                   "  literal @6\n  command 15\n"
                   "  command 33\n"));
  return text;
}

class PostVariablesProgram : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    settings_ = posttest::StartLinkedPostingRun(dir_ + "vars.post", dir_ + "PART.NC");
    savedTool_ = NumberBuiltin(kToolNumber);
    savedSpeed_ = NumberBuiltin(kSpindleSpeed);
    SetNumberBuiltin(kToolNumber, &N_TestToolNumber);
    SetNumberBuiltin(kSpindleSpeed, &N_TestSpindleSpeed);
  }
  void TearDown() override {
    posttest::EndPostingTest();
    SetNumberBuiltin(kToolNumber, savedTool_);
    SetNumberBuiltin(kSpindleSpeed, savedSpeed_);
    ClearPostVariables();
    ReplayTest::TearDown();
  }
  static trOpInfo Milling(double rpm) {
    trOpInfo info = Contour(1, 0);
    info.set(OpInfoCommon::kSpindleSpeed, rpm);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 10.0);
    return info;
  }
  // Two contours of the golden toolpath, tool 1 at 1200 rpm and tool 2 at 900 rpm.
  void MakePart() {
    SetPartUnits(true);
    MillTool(1, 1, 1);
    MillTool(2, 1, 2);
    const double z = -0.05;
    const std::vector<CFeature> path = {
        Move(kFeatRapid, {0, 0, 1}, {0, 0, 0.1}),   Move(kFeatLine, {0, 0, 0.1}, {0, 0, z}),
        Move(kFeatLine, {0, 0, z}, {2, 0, z}),      ArcAbout({2, 0, z}, {2, 1, z}, {2, 0.5, z}, 1),
        Move(kFeatLine, {2, 1, z}, {0, 1, z}),      Move(kFeatLine, {0, 1, z}, {0, 0, z}),
        Move(kFeatRapid, {0, 0, z}, {0, 0, 0.1})};
    OpWithPath(1, Milling(1200), 1, path);
    OpWithPath(2, Milling(900), 2, path);
  }
  std::vector<std::string> Post() {
    const std::string text = VariablesPostText();
    SetPostModelForRun(Korvanex::PostEngine::ReadPostDefinition(text.data(), text.size()));
    return posttest::PostHeadless(settings_);
  }
  std::string WriteToolTable() {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream out(path);
    for (int32_t t = 1; t <= 2; ++t) out << "T" << t << " P" << t << " D0.25 Z0\n";
    return path;
  }

  std::shared_ptr<PostingSettings> settings_;
  BuiltinNumberFn savedTool_ = nullptr, savedSpeed_ = nullptr;
};

TEST_F(PostVariablesProgram, CountsOperationsKeepsSpeedsByToolAndWritesTheseLines) {
  MakePart();
  const std::vector<std::string> lines = Post();
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  // The moves are the shipped post's. For the tool change the machine parks at its "Home": Z
  // alone up to the park height (X and Y are at the park's 0 already). The second operation
  // starts straight below: the tool comes down to its Z.1, then plunges (the feed is still in
  // force). Both operations use the work piece's offset.
  const std::vector<std::string> golden = {
      "%",           "(PROGRAM PART)",  "(PART )", "G17 G20 G40 G49 G80 G90 G94 G98", "(OP 1:  T1  D1.)", "T1 M6",  "G43 H1", "G54",
      "S1200 M3",    "G0 X0. Y0. Z.1",
      "G1 Z-.05 F10.", "X2.",           "G3 Y1. J.5", "G1 X0.", "Y0.",          "G0 Z.1",
      "Z5.9055",     "(OP 2:  T2  D1.)", "M5",      "T2 M6",  "G43 H2", "G54",   "S900 M3",            "Z.1",
      "G1 Z-.05",    "X2.",             "G3 Y1. J.5", "G1 X0.", "Y0.",          "G0 Z.1",
      "M5 M9",       "N10 (OPS 2 RPM/7 128.600)", "M30", "%",
  };

  EXPECT_EQ(lines, golden) << Joined(lines);
  // The values the program kept: the count in variable 7, a speed per tool.
  EXPECT_EQ(GetGlobalVariable("7"), 2.0);
  EXPECT_EQ(GetNumberMapValue("SPEEDS", 1), 1200.0);
  EXPECT_EQ(GetNumberMapValue("SPEEDS", 2), 900.0);

  // A second run starts from empty tables: the count is 2 again, not 4.
  const std::vector<std::string> again = Post();
  EXPECT_EQ(again, golden) << Joined(again);

  const Interpreted run = RunRs274(dir_ + "PART.NC", WriteToolTable());
  if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(run.status, 0) << Joined(run.lines) << Joined(lines);
  // The interpreter reads the comment as the program's and both tools' speeds as set.
  bool comment = false, fast = false, slow = false;
  for (const std::string& l : run.lines) {
    if (l.find("COMMENT(\"OPS 2 RPM/7 128.600\")") != std::string::npos) comment = true;
    if (l.find("SET_SPINDLE_SPEED(") != std::string::npos && l.find("1200.0000") != std::string::npos) fast = true;
    if (l.find("SET_SPINDLE_SPEED(") != std::string::npos && l.find("900.0000") != std::string::npos) slow = true;
  }
  EXPECT_TRUE(comment) << Joined(run.lines);
  EXPECT_TRUE(fast && slow) << Joined(run.lines);
}

// Scaling to tool units follows the units of the working operation's tool, in a part whose
// operations have toolpaths.
TEST_F(PostVariablesProgram, ScalingToToolUnitsFollowsTheWorkingOperationsTool) {
  MakePart();
  QVTools::GetTool(1)->SetUnits(QVTools::kToolMM);
  QVTools::GetTool(2)->SetUnits(QVTools::kToolInch);
  auto def = std::make_shared<Korvanex::PostEngine::PostProcessor>();
  def->formInfo.allowInchMetricCombo = true;
  Korvanex::PostEngine::PostFormPtr() = def;
  PostSettings = settings_;
  for (int16_t op : {1, 2}) {
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    rec->postOp->tool = op;
    PostOpRecords()[OpInstID{op, 1}] = rec;
  }
  struct Case {
    int16_t op;
    bool metricOutput;
    double in, out;
  };
  for (const Case& c : {Case{1, false, 1.0, 25.4}, Case{1, true, 2.5, 2.5}, Case{2, false, 2.5, 2.5},
                        Case{2, true, 25.4, 1.0}}) {
    BuiltinState().iGlobalOp.first = BuiltinState().iWhichOp.first = PostOpInstance{c.op, 1};
    settings_->OutputInMetric = c.metricOutput;
    EXPECT_NEAR(ScaleOperator(1).Evaluate({MathVal{c.in, nullptr}}).value, c.out, 1e-12) << c.op << c.metricOutput;
  }
  PostOpRecords().clear();
  PostSettings.reset();
  Korvanex::PostEngine::PostFormPtr().reset();
}

}  // namespace

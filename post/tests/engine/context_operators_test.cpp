/*
 * Evaluates the post's context-dependent math operators one at a time and checks the number, the
 * tied axis, the log lines or the exception that comes back. These operators read process-wide
 * state rather than only their arguments: the post definition, the part and output units, the
 * machine tree with the current step state, and the run's sync numbering. Each fixture therefore
 * fills that state before a test and undoes it afterwards. The plain fixture needs only a
 * definition and settings, the machine fixture adds a hand-built state on an axis model, and the
 * sync fixture adds an operation being posted.
 */
#include "post/engine/context_operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/post_itr_data.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "post/tests/output/output_fixture.h"
#include "services/log.h"
#include "post/tests/fresh_post_state.h"

namespace {

using namespace Korvanex::PostEngine;

// The null second member means the number is tied to no axis, which is the input the tracking
// tests start from.
MathVal V(double x) { return MathVal{x, nullptr}; }

// The log sink is a plain function without a context argument, so the lines have to live outside
// the fixture. They outlast a test, which is why SetUp clears them.
std::vector<std::string>& LoggedLines() {
  static std::vector<std::string> lines;
  return lines;
}
void CaptureLog(bool, const std::string& line) { LoggedLines().push_back(line); }

class ContextOperators : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the units are read, so TearDown puts back the units that hold after a
    // reset.
    posttest::ResetPostToFreshState();
    inches_ = PartUnitsInches();
    def_ = std::make_shared<PostProcessor>();
    // The global and the fixture share one definition object, so a format, table or flag a test
    // sets through def_ is what the operators see.
    PostFormPtr() = def_;
    PostSettings = std::make_shared<PostingSettings>();
    ClearContextOperatorNotices();
    LoggedLines().clear();
    // Installed last, after the list is cleared, so nothing logged during set-up counts towards a
    // test's lines.
    KvSetLogSink(&CaptureLog);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    ClearContextOperatorNotices();
    PostSettings.reset();
    PostFormPtr().reset();
    SetPartUnits(inches_);
    posttest::ResetPostToFreshState();
  }
  // A table whose first entry counts `count` items and which holds these speeds.
  void MakeTable(int32_t number, int32_t count, const std::vector<int32_t>& speeds) {
    Table t;
    t.index = number;
    // Entry 0 carries the count, so items are numbered from 1. The count is given apart from the
    // speeds so that a test can make the two disagree.
    t.table.push_back({count, ""});
    // The second item's text becomes "20.5x" and the lookups are expected to give 20.5: the
    // leading number counts and the trailing letter is dropped.
    for (size_t i = 0; i < speeds.size(); ++i) t.table.push_back({speeds[i], std::to_string(10 * (i + 1)) + ".5x"});
    def_->tables[number] = t;
  }
  static double Eval(const PostMathOperator& op, double x) { return op.Evaluate({V(x)}).value; }

  std::shared_ptr<PostProcessor> def_;
  bool inches_ = true;
};

TEST_F(ContextOperators, RoundingFollowsTheNamedFormatOrTheCompiledText) {
  auto f = std::make_shared<Format>();
  f->digitsAfter = 3;
  f->roundVal = 5;
  auto g = std::make_shared<Format>(*f);
  g->roundVal = 0;
  def_->formats["R5"] = LabelFormat{f, nullptr};
  def_->formats["R0"] = LabelFormat{g, nullptr};
  struct Case {
    const char* format;
    double in, out;
  };
  // With three decimals and a rounding value of 5 the step is 0.005: 1.2374 is 247.48 steps and
  // goes to 247, or 1.235, while 1.2376 is 247.52 steps and goes to 248, or 1.240. Labels match in
  // either case, a text that is no label serves as the pattern itself, and the tie at -2.5 goes to
  // -2, not -3.
  for (const Case& c : {Case{"R5", 1.2374, 1.235}, Case{"R5", 1.2376, 1.240}, Case{"r5", 1.2376, 1.240},
                        Case{"R0", 1.2374, 1.237}, Case{"##0.0", 1.26, 1.3}, Case{"##0", -2.5, -2.0}})
    EXPECT_NEAR(Eval(RoundOperator(c.format), c.in), c.out, 1e-12) << c.format << " " << c.in;
  EXPECT_THROW(Eval(RoundOperator("NOT A FORMAT"), 1.0), CPostException);
}

TEST_F(ContextOperators, ScalingBringsOutputUnitsIntoPartUnits) {
  def_->formInfo.allowInchMetricCombo = true;
  struct Case {
    bool inchPart, metricOutput;
    int32_t kind;
    double in, out;
  };
  // An inch part with metric output divides by 25.4, a metric part with inch output multiplies by
  // it, and equal units leave the value alone. Kind 7 is not scaled even where the units differ.
  const Case cases[] = {
      {true, true, 0, 25.4, 1.0},   {false, false, 0, 1.0, 25.4}, {true, false, 0, 3.0, 3.0},
      {false, true, 0, 3.0, 3.0},   {true, true, 7, 25.4, 25.4},
      // Without a toolpath on the posted operation the tool's units are not asked.
      {true, true, 1, 25.4, 25.4},
  };
  for (const Case& c : cases) {
    SetPartUnits(c.inchPart);
    PostSettings->OutputInMetric = c.metricOutput;
    EXPECT_NEAR(Eval(ScaleOperator(c.kind), c.in), c.out, 1e-12) << c.inchPart << c.metricOutput << c.kind;
  }
  def_->formInfo.allowInchMetricCombo = false;
  try {
    Eval(ScaleOperator(0), 1.0);
    ADD_FAILURE() << "scaled without output units";
  } catch (const CPostException& e) {
    EXPECT_EQ(e.message, "Scale function can not work if the post does not define output units");
  }
}

TEST_F(ContextOperators, TablesGiveTheNearestItemByIndexOrCode) {
  MakeTable(7, 3, {100, 200, 300});
  struct Case {
    double in;
    double index, code;
  };
  // The fraction is dropped before comparing: 250.9 is nearer to 300, but as 250 it lies 50 from
  // both neighbours, and a tie goes to the earlier item, 2. The same tie rule gives item 1 at 150.
  for (const Case& c : {Case{149.9, 1, 10.5}, Case{150, 1, 10.5}, Case{151, 2, 20.5}, Case{-5, 1, 10.5},
                        Case{1e6, 3, 30.5}, Case{250.9, 2, 20.5}})
  {
    EXPECT_EQ(Eval(TableOperator(true, 7), c.in), c.index) << c.in;
    EXPECT_EQ(Eval(TableOperator(false, 7), c.in), c.code) << c.in;
  }
}

TEST_F(ContextOperators, GearRangesAreTheFirstLimitAboveTheValue) {
  MakeTable(5000, 3, {500, 1500, 3000});
  struct Case {
    double in;
    double range, code;
  };
  // The limit must be strictly above the value, so 500 already belongs to range 2 while 499.9 is
  // still in range 1.
  for (const Case& c : {Case{500, 2, 20.5}, Case{499.9, 1, 10.5}, Case{-1, 1, 10.5}, Case{2999.9, 3, 30.5}})
  {
    EXPECT_EQ(Eval(GearRangeOperator(true, 5000), c.in), c.range) << c.in;
    EXPECT_EQ(Eval(GearRangeOperator(false, 5000), c.in), c.code) << c.in;
  }
  EXPECT_TRUE(LoggedLines().empty());
}

TEST_F(ContextOperators, LookupsNeverReadPastTheTableAndNoteEachGapOncePerRun) {
  // The count says 5 but two items are there; a value above every limit takes the last range.
  MakeTable(1, 5, {500, 1500});
  EXPECT_EQ(Eval(GearRangeOperator(true, 1), 9000), 2);
  EXPECT_EQ(Eval(GearRangeOperator(false, 1), 9000), 20.5);
  EXPECT_EQ(Eval(TableOperator(true, 1), 1400), 2);
  // No item within 32,766 of the value: the last item.
  MakeTable(2, 2, {100, 200});
  EXPECT_EQ(Eval(TableOperator(true, 2), 1e9), 2);
  // Far below the table the answer is still the last item, not the lowest one, unlike -5 in the
  // nearest-item test, which is within reach of item 1.
  EXPECT_EQ(Eval(TableOperator(false, 2), -1e9), 20.5);
  // A table without items, or none of that number: 0 for both flags.
  MakeTable(3, 0, {100});
  for (int32_t table : {3, 4})
    for (bool index : {true, false}) {
      EXPECT_EQ(Eval(TableOperator(index, table), 100), 0) << table;
      EXPECT_EQ(Eval(GearRangeOperator(index, table), 100), 0) << table;
    }
  // The repeats below hit gaps already noted, so they must return the same values without adding a
  // line. Clearing the notices makes the same gap count as new again.
  const size_t noted = LoggedLines().size();
  EXPECT_GE(noted, 5u);
  EXPECT_EQ(Eval(GearRangeOperator(true, 1), 9000), 2);
  EXPECT_EQ(Eval(TableOperator(true, 3), 100), 0);
  EXPECT_EQ(LoggedLines().size(), noted);  // once per run
  ClearContextOperatorNotices();
  Eval(TableOperator(true, 3), 100);
  EXPECT_EQ(LoggedLines().size(), noted + 1);
}

TEST_F(ContextOperators, TrackingAPlainNumberOnAnEmptySlotGivesTheNumber) {
  PostInterpolationSet().Reset();
  // With no axis in the slot there is no format to round to, so all four decimals come back.
  for (int32_t kind : {1, 2})
    for (int32_t slot : {0, 1, 2}) EXPECT_EQ(Eval(TrackingOperator(kind, slot), 1.2345), 1.2345);
}

// The machine of the output tests: X, Y, Z and the rotary table A carrying part 1.
class MachineOperators : public output_test::AxisModel {
 protected:
  void SetUp() override {
    AxisModel::SetUp();
    constexpr const char* kPart = "PostEngine.ROTATED.PART";
    def_->outputModes = {output_test::Mode(
        "OnPart", "Mill", 1,
        {output_test::AxisDef("X", 0, true, kPart), output_test::AxisDef("Y", 1, true, kPart),
         output_test::AxisDef("Z", 2, true, kPart), output_test::AxisDef("A", 0, false)})};
    ResetPostAxisOutputState();
    ClearStepStates();
    AxisStateRecord state = output_test::MillState();
    state.axisValues = {{"X", 0}, {"A", 0}, {"Z", 0}, {"Y", 0}};
    // The helper asserts inside itself, and a fatal failure there would only leave the helper; the
    // wrapper stops SetUp as well.
    ASSERT_NO_FATAL_FAILURE(
        output_test::EnterHandBuiltState28(state, output_test::MillAxisSet(), output_test::MillSetIDs(), machine_));
    PostPass2 = true;  // the current state is 28
    ResetAxisWordState();
  }
  void TearDown() override {
    // The pass flag and the step states are undone before the base fixture takes its model down,
    // the reverse of the order in which they were set.
    PostPass2 = false;
    ResetAxisWordState();
    BuiltinState().iGlobalOp = PostOpPair{};
    PostOpActive = false;
    PostOpRecords().clear();
    ClearStepStates();
    AxisModel::TearDown();
  }
  MachTree::AxisNode& Axis(const std::string& name) { return *MachTree::AsAxis(Node(name)); }
};

TEST_F(MachineOperators, NodeVectorsTurnADirectionByTheRotationBetweenTwoFrames) {
  // Between a frame and itself nothing turns, so component 1, counted from 0, is the second
  // operand unchanged.
  const NodeVectorOperator same("MARSK PART 1", "MARSK PART 1", 1);
  EXPECT_EQ(same.Evaluate({V(0.25), V(-3), V(7)}).value, -3);
  // The table turns the part a quarter turn about X at the current state; the tree is set from
  // the state, whatever it stood at.
  for (auto& v : GetStepState(28).axisValues)
    if (v.name == "A") v.value = 90;
  // The tree is deliberately left at 0 while the state says 90. Read from the stale tree, Y would
  // stay Y; turned by the state's 90 degrees, (0, 1, 0) becomes (0, 0, 1).
  Axis("A").set_state(0);
  struct Case {
    int32_t component;
    double out;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
    const NodeVectorOperator op(MachTree::kRootNodeName, "MARSK PART 1", c.component);
    EXPECT_NEAR(op.Evaluate({V(0), V(1), V(0)}).value, c.out, 1e-12) << c.component;
  }
  EXPECT_EQ(PostErrorOf([] { NodeVectorOperator("NOWHERE", "WP1", 0).Evaluate({V(1), V(0), V(0)}); }),
            "Machine tree node not found: NOWHERE");
}

TEST_F(MachineOperators, NodeDistancesAreTheTranslationBetweenTwoFramesInOutputUnits) {
  Axis("A").set_state(45);  // the state's own value (0) is taken
  // Part 1 sits 1 along X and 3 above its work piece, which stands 2 above the table.
  EXPECT_NEAR(NodeDistance(MachTree::kRootNodeName, "MARSK PART 1", 0), 1, 1e-12);
  // The heights add up along the chain of nodes: 2 to the work piece plus 3 to the part gives 5.
  EXPECT_NEAR(NodeDistance(MachTree::kRootNodeName, "MARSK PART 1", 2), 5, 1e-12);
  EXPECT_NEAR(NodeDistance("WP1", "MARSK PART 1", 2), 3, 1e-12);
  // The distance is multiplied by the run's unit factor, 3 * 25.4 = 76.2. The factor lives in the
  // shared run values, so it is set back to 1 afterwards.
  PostRun().unitFactor = 25.4;
  EXPECT_NEAR(NodeDistance("WP1", "MARSK PART 1", 2), 76.2, 1e-9);
  PostRun().unitFactor = 1.0;
}

TEST_F(MachineOperators, TrackingTiesAPlainNumberToTheSlotsAxisAndQueuesItRounded) {
  const auto x = PostInterpolationSet().GetLinear(0);
  ASSERT_TRUE(x);
  // Nothing may be pending beforehand, or the last check could not show that evaluating the
  // operator queued the axis.
  ASSERT_FALSE(OutputPending(x));
  const double expected = RoundToFormat(1.23456789, AxisOutputFormat(*x));
  const MathVal r = TrackingOperator(1, 0).Evaluate({V(1.23456789)});
  EXPECT_DOUBLE_EQ(r.value, expected);
  ASSERT_TRUE(r.axis);
  EXPECT_EQ(r.axis->axisName, "X");
  EXPECT_TRUE(OutputPending(x));
}

// Sync numbers of the working operation, numbered 10, 15, 20, ... by the run.
class SyncIndex : public op_program_test::OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ClearPostItrData();
    // The whole set of run values is copied before the numbering is changed, so TearDown can
    // restore it in one assignment.
    saved_ = PostRun();
    PostRun().syncStart = 10;
    PostRun().syncIncrement = 5;
    PostRun().syncEnd = 0;
  }
  void TearDown() override {
    ClearPostItrData();
    PostRun() = saved_;
    OpProgram::TearDown();
  }
  PostRunValues saved_;
};

TEST_F(SyncIndex, TheIndexChoosesTheSyncKindOrTheNthPointOfTheStart) {
  MakeOp(1, Info(0, 1), 3);
  SetOpSync(1, 5, 41);  // kind 7
  SetOpSync(1, 0, 42);  // kind 8
  // Orders count from 1, so the number is 10 + 5 * (order - 1): order 2 gives 15, order 3 gives 20
  // and order 6 gives 35.
  SetPostSyncOrder(41, 0, 2);
  SetPostSyncOrder(42, 0, 3);
  SetPostSyncOrder(41, 2, 6);
  Posting(1, 0, 1);
  struct Case {
    double in, out;
  };
  // The index is rounded down, not towards zero: 0.7 is 0, -0.5 is -1 and -1.01 is -2. Index 0
  // takes sync 41, -1 takes sync 42, and 2 takes the point of sync 41 ordered under 2. An index
  // with nothing behind it, such as -2 or 3, gives 0.
  for (const Case& c : {Case{0, 15}, Case{0.7, 15}, Case{-1, 20}, Case{-0.5, 20}, Case{2, 35}, Case{2.9, 35},
                        Case{-2, 0}, Case{-1.01, 0}, Case{3, 0}})
    EXPECT_EQ(SyncIndexOperator().Evaluate({V(c.in)}).value, c.out) << c.in;
  // Not-a-number has no whole index to round down to and also gives 0.
  EXPECT_EQ(SyncIndexOperator().Evaluate({V(std::nan(""))}).value, 0);
}

}  // namespace

// Numbers of the operation the post works on: its instance and workgroup, the values of its post
// record and of the record it reuses a subprogram of, its flow and work piece, sync numbers by
// literal index and the run's sync numbering, stopwatch times, the groove callback's values, the
// peck depth and the count of its marker elements.
#include <cstdint>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/post_itr_data.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "post/builtins/code_output.h"
#include "post/builtins/op_numbers.h"
#include "post/run/post_run_objects.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "services/plugin_registries.h"

namespace {

using namespace op_program_test;

class OpNumbers : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ClearPostItrData();
    savedRun_ = PostRun();
    PerformanceCounters().clear();
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbGroove7475");
    PerformanceCounters().clear();
    ClearPostItrData();
    PostRun() = savedRun_;
    OpProgram::TearDown();
  }
  // A number that reads a literal, delivered into an expression.
  double NumberValue(int32_t id, const std::string& literal) {
    def_->code.clear();
    def_->code[0] = Korvanex::PostEngine::ProgSub{0, "Root", 0, {}, {Num(id), Lit(1)}};
    def_->literals = {literal};
    StartRootSegment();
    bPostDone = false;
    return posttest::DeliverLoadedNumber(id);
  }
  using OpProgram::NumberValue;
  static trPostOperation& Record(int16_t op) { return *PostOpRecords()[OpInstID{op, 1}]->postOp; }
  PostRunValues savedRun_;
};

TEST_F(OpNumbers, ValuesOfThePostRecordAndOfTheOperation) {
  Contour(1, false, 0, 0);
  Contour(2, false, 0, 0);
  SetOpWorkgroup(1, 5);
  trPostOperation& r = Record(1);
  r.postState = 70000;
  r.rotaryRepeats = 6;
  r.rotaryStep = 22.5;
  r.flow = 2;
  // Operation 1 reuses the subprogram of operation 2, which carries subprogram number 9001.
  r.chainHead = 2;
  Record(2).chainSub = 9001;
  Record(2).chainHead = -2;
  Posting(1, 0, 1);
  PostOpActive = true;
  struct Case {
    int32_t id;
    double value;
  };
  const Case cases[] = {{489, 1}, {4, 5}, {244, 70000}, {279, 6}, {280, 22.5}, {293, 2}, {118, 9001}, {35, 1}, {129, 0}};
  for (const Case& c : cases) EXPECT_EQ(NumberValue(c.id), c.value) << c.id;
  // Outside the operation loop the flow is the run's current one.
  PostOpActive = false;
  PostCurrentFlow() = 3;
  EXPECT_EQ(NumberValue(293), 3);
  // No reuse: -1.
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(118), -1);
  // An operation without a post record.
  Posting(7, 0, 7);
  EXPECT_EQ(RunProgram({Num(244), Cmd(kEOL)}), (std::vector<std::string>{"error: Invalid Post Op"}));
}

TEST_F(OpNumbers, ProgramSequenceAndRepeatCounts) {
  ProgramNumber() = 1234;
  CodeState().RememberedProgramNumber = 77;
  CodeState().RepeatIndex = 3;
  PostRun().startingSequenceNumber = 10;
  PostRun().sequenceIncrement = 5;
  EXPECT_EQ(NumberValue(40), 1234);
  EXPECT_EQ(NumberValue(134), 77);
  EXPECT_EQ(NumberValue(203), 3);
  EXPECT_EQ(NumberValue(481), 10);
  EXPECT_EQ(NumberValue(482), 5);
}

// The sync loop's entry at its index (0 past the entries and for none), and the multi-part
// counter read unsigned.
TEST_F(OpNumbers, SyncLoopEntryAndMultiPartCounter) {
  struct Case {
    std::vector<int32_t> entries;
    int32_t index;
    double value;
  };
  const Case cases[] = {{{7, 9}, 0, 7}, {{7, 9}, 1, 9}, {{7, 9}, 2, 0}, {{}, 0, 0}};
  for (const Case& c : cases) {
    CodeState().SyncEntries = c.entries;
    CodeState().SyncIndex = c.index;
    EXPECT_EQ(NumberValue(301), c.value) << c.index;
  }
  CodeState().MultiPartCounter = 2;
  EXPECT_EQ(NumberValue(305), 2);
  CodeState().MultiPartCounter = -1;
  EXPECT_EQ(NumberValue(305), 4294967295.0);
  CodeState().MultiPartCounter = 0;
  CodeState().SyncEntries.clear();
}

// The sync point numbering of the run: start 100, increment 10, and an end number that wraps.
TEST_F(OpNumbers, SyncPointNumbersWrapIntoTheRangeUpToTheEndNumber) {
  struct Case {
    int32_t end, n, number;
  };
  const Case cases[] = {{0, 1, 100}, {0, 4, 130}, {0, 0, 0}, {0, -3, 0}, {120, 2, 110}, {120, 4, 109}};
  PostRun().syncStart = 100;
  PostRun().syncIncrement = 10;
  for (const Case& c : cases) {
    PostRun().syncEnd = c.end;
    EXPECT_EQ(SyncNumberFor(c.n), c.number) << c.end << " " << c.n;
  }
}

TEST_F(OpNumbers, SyncNumberAtALiteralIndex) {
  PostRun().syncStart = 100;
  PostRun().syncIncrement = 10;
  PostRun().syncEnd = 0;
  Contour(1, false, 0, 0);
  SetOpSync(1, 4, 41);  // user start
  SetOpSync(1, 1, 11);  // user end
  SetPostSyncOrder(41, 0, 2);
  SetPostSyncOrder(11, 0, 4);
  Posting(1, 0, 1);
  struct Case {
    const char* literal;
    double number;
  };
  for (const Case& c : {Case{"0", 110}, Case{"-1", 130}, Case{"-2", 0}, Case{"-30", 0}})
    EXPECT_EQ(NumberValue(303, std::string(c.literal)), c.number) << c.literal;
  EXPECT_EQ(RunProgram({Num(303), Cmd(kEOL)}), (std::vector<std::string>{"error: Required literal not found"}));
  EXPECT_EQ(RunProgram({Num(303), Lit(1), Cmd(kEOL)}, {"two"}),
            (std::vector<std::string>{"error: String not convertible to int: 'two'"}));
}

TEST_F(OpNumbers, StopwatchTimes) {
  PerformanceCounters()["LOOP"] = PerformceCounter{1000.0, 1250.0};
  EXPECT_EQ(NumberValue(505, std::string("LOOP")), 250.0);
  EXPECT_EQ(NumberValue(505, std::string("NONE")), 0.0);
  // A stopwatch still running counts up to now.
  PerformanceCounters()["RUN"] = PerformceCounter{0.0, -1.0};
  EXPECT_GT(NumberValue(505, std::string("RUN")), 0.0);
}

// The two named tables by upper-cased name; a name that is not there gives 0.
TEST_F(OpNumbers, NamedCountsOfTheTwoTables) {
  NamedCountTable(0)["HOLES"] = 12;
  NamedCountTable(1)["HOLES"] = -3;
  EXPECT_EQ(NumberValue(487, std::string("holes")), 12);
  EXPECT_EQ(NumberValue(488, std::string("Holes")), -3);
  EXPECT_EQ(NumberValue(487, std::string("SLOTS")), 0);
  ResetPostRunObjects();
  EXPECT_EQ(NumberValue(487, std::string("HOLES")), 0);
}

// The plug-in's record: six values, delivered by index with the last two exchanged.
GrooveCallbackRecord g_groove;
int32_t g_grooveAnswer = 1;
int32_t GrooveFill(int32_t, GrooveCallbackRecord* record) {
  *record = g_groove;
  return g_grooveAnswer;
}

TEST_F(OpNumbers, TheGrooveCallbacksValuesAndThePeckDepth) {
  for (int i = 0; i < 6; ++i) g_groove.values[i] = 10.0 * (i + 1);
  g_grooveAnswer = 1;
  ASSERT_EQ(qv_AddNamedCallback("cbGroove7475", reinterpret_cast<NamedCallbackProc>(&GrooveFill)), 0);
  Contour(1, false, 0, 0);
  SetOpCustomName(1, "marsk_GROOVE_7475");  // any case
  Posting(1, 0, 1);
  const double want[] = {10, 20, 30, 40, 60, 50, 0};
  for (int32_t i = 0; i <= 6; ++i) EXPECT_EQ(GetGrooveValue(i), want[i]) << i;
  // The peck depth of a groove operation is value 2, in output units.
  PostRun().unitFactor = 25.4;
  EXPECT_DOUBLE_EQ(NumberValue(10), 30 * 25.4);
  PostRun().unitFactor = 1.0;
  // A callback that does not answer 1, or another name, gives 0.
  g_grooveAnswer = 0;
  EXPECT_EQ(GetGrooveValue(2), 0.0);
  g_grooveAnswer = 1;
  SetOpCustomName(1, "Marsk_Groove_7476");
  EXPECT_EQ(GetGrooveValue(2), 0.0);
  // A drilling operation's own peck depth.
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
  drill.set(OpInfoDrill::kCycle, 4);
  drill.set(OpInfoDrill::kPeckDepth, 0.125);
  MakeOp(2, drill, 3);
  Posting(2, 0, 2);
  EXPECT_DOUBLE_EQ(NumberValue(10), 0.125);
}

// The operation's depth (number 11) by its kind, in output units: a contour's cut depth, a
// milled drilling cycle's Z step, another drilling's depth below its R level (R 0.1, holes to
// -0.5: 0.6), 0 for a drilling without holes; a groove operation's fifth callback value.
TEST_F(OpNumbers, TheOperationsDepthByItsCycleKind) {
  CFeature hole;
  hole.set_type(kFeatPoint);
  hole.set_start({1, 1, -0.5});
  hole.set_end({1, 1, -0.5});
  trOpInfo contour = Info(0, 1);
  contour.set(OpInfoCut::kCutDepth, 0.75);
  MakeOp(1, contour, 3);
  trOpInfo drill = Info(0, 0);
  drill.set(OpInfoCommon::kSpecialDrill, uint8_t(0));
  drill.set(OpInfoDrill::kCycle, 1);
  drill.set(OpInfoCommon::kClearance0, 0.1);
  MakeOp(2, drill, 3);
  WriteOpPath(2, {hole, hole});
  trOpInfo milled = drill;
  milled.set(OpInfoDrill::kCycle, 12);
  milled.set(OpInfoDrill::kBoreEqualZStep, 0.2);
  MakeOp(3, milled, 3);
  WriteOpPath(3, {hole});
  MakeOp(4, drill, 3);
  struct Case {
    int16_t op;
    double units, depth;
  };
  const Case cases[] = {{1, 1.0, 0.75}, {1, 25.4, 0.75 * 25.4}, {2, 1.0, 0.6}, {3, 1.0, 0.2}, {4, 1.0, 0.0}};
  for (const Case& c : cases) {
    Posting(c.op, 0, c.op);
    PostRun().unitFactor = c.units;
    EXPECT_NEAR(NumberValue(11), c.depth, 1e-12) << c.op << " " << c.units;
  }
  PostRun().unitFactor = 1.0;
  for (int i = 0; i < 6; ++i) g_groove.values[i] = 10.0 * (i + 1);
  g_grooveAnswer = 1;
  ASSERT_EQ(qv_AddNamedCallback("cbGroove7475", reinterpret_cast<NamedCallbackProc>(&GrooveFill)), 0);
  SetOpCustomName(1, "Marsk_Groove_7475");
  Posting(1, 0, 1);
  EXPECT_DOUBLE_EQ(NumberValue(11), 50);
}

// Number 1: the list number with its sub-number in the fourth decimal, or the operation number
// when the list has none for it. The list shows operations 1 to 16000 under their own numbers,
// without sub-numbers; an expanded operation above 16000 has no list number.
TEST_F(OpNumbers, TheOperationNumberOfTheList) {
  struct Case {
    int32_t a, b;
    int16_t op;
    double value;
  };
  const Case cases[] = {{12, 3, 5, 12.0003}, {12, 0, 5, 12.0}, {-1, -1, 16001, 16001.0}, {0, 0, 7, 7.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(OpListNumberValue(c.a, c.b, c.op), c.value) << c.a << " " << c.b;
  EXPECT_EQ(GetOpListNumber(16000), 16000);
  EXPECT_EQ(GetOpListSubNumber(16000), 0);
  EXPECT_EQ(GetOpListNumber(16001), -1);
  EXPECT_EQ(GetOpListSubNumber(16001), -1);
  Contour(2, false, 0, 0);
  Posting(2, 0, 2);
  EXPECT_DOUBLE_EQ(NumberValue(1), 2.0);
}

TEST_F(OpNumbers, MarkerElementsOfTheToolpathLessOne) {
  // A toolpath with two tool-control elements of code 52 between its moves.
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({0, 0, 0});
  line.set_end({1, 0, 0});
  CFeature marker, other;
  ctool::Make(52, 0, 0, 0.0, marker);
  ctool::Make(9, 0, 0, 0.0, other);
  MakeOp(1, Info(0, 1), 3);
  WriteOpPath(1, {line, marker, line, other, marker, line});
  Posting(1, 0, 1);
  EXPECT_EQ(NumberValue(219), 1);
  // An operation that is not computed: -1.
  MakeOp(2, Info(0, 1), 3);
  SetOpStatus(2, 1);
  Posting(2, 0, 2);
  EXPECT_EQ(NumberValue(219), -1);
}

}  // namespace

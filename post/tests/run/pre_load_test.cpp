// The pre-load of a posting run: which operations are left out, when a run is refused, what
// the post operation records hold after the fill and the marks of the posting order.
#include "post/flow/post_op_order.h"
#include "post/run/pre_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "geometry/machine_def_seam.h"
#include "machine/progitr/flow_itr.h"
#include "platform/os.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_op_queries.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/post_texts.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/folders.h"
#include "services/run_mode.h"

namespace {

using namespace Korvanex::PostEngine;
namespace fs = std::filesystem;
using posttest::PostedPart;

// The first point's Z of 2.5 is the number the drilling test expects back as drillStartZ, so
// changing this path means changing that expectation too.
const std::vector<TPt3d> kPath = {{0, 0, 2.5}, {1, 0, 2.5}, {1, 1, 0}};

// The pre-load works on state shared by the whole process: the definition, the skipped operations,
// the records, the flow lists, the hooks and the mode switches. SetUp gives each test a known
// start and TearDown empties these again, so a test must reset by itself whatever else it sets.
class PreLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name keep test programs running at the same time, and the
    // tests within one, out of each other's folders.
    dir_ = fs::temp_directory_path() / ("kv_preload_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Both modes suppress alerts, and many tests count alerts, so they start switched off.
    qvi_SetSilent(0);
    SetScriptRunning(false);
    part_.Open(dir_);
    auto def = std::make_shared<PostProcessor>();
    // Mill, turning and utility operations are accepted by default; a test switches off what it
    // wants refused. Back side support is not set here, so tests with ID/OD code 4 have to switch
    // it on.
    def->formInfo.millOps = true;
    def->formInfo.turnOps = true;
    def->formInfo.uOps = true;
    PostFormPtr() = def;
    // Cleared last, so that a message raised during the set-up is not counted by a test.
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    PostFormPtr().reset();
    PostSkippedOps().clear();
    PostOpRecords().clear();
    ClearFlowOpLists();
    KillExpOps();
    SetMachineDefHooks(MachineDefHooks{});
    qvi_SetSilent(0);
    SetScriptRunning(false);
    // The part was opened on dir_, so it is closed before that folder is deleted.
    part_.Close();
    fs::remove_all(dir_);
  }
  // Refers into the shared definition, so a change takes effect for the next call that reads it.
  // Valid only between SetUp and TearDown, which releases the definition.
  FormInfo& Form() { return PostFormPtr()->formInfo; }
  static trPostOperation& Rec(int16_t op) { return GetPostOpRecord(OpInstID{op, 1}); }
  // Runs the pre-load over the operations made so far.
  static bool Run() {
    // Called before each pre-load, so a test may add operations between two runs.
    CreateExpOps();
    return PreLoadClfile();
  }

  fs::path dir_;
  PostedPart part_;
};

}  // namespace

// Both operations have an empty path, so the run is refused in all three cases; the modes decide
// only whether the user sees an alert.
TEST_F(PreLoad, APartWithoutToolpathsIsRefusedWithTheAlertOnlyOutsideSilentAndScriptMode) {
  struct Case {
    bool silent, script;
    size_t alerts;
  };
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, {}, -1, 1);  // status 1: no toolpath
  PostedPart::AddOp(2, PostedPart::Info(0, 2), 1, {}, -1, 1);
  for (const Case c : {Case{false, false, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    OSKClearMessageBoxLog();
    qvi_SetSilent(c.silent ? 1 : 0);
    SetScriptRunning(c.script);
    EXPECT_FALSE(Run());
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alerts);
  }
}

TEST_F(PreLoad, SyncsTheDefinitionCannotTakeRefuseTheRun) {
  struct Case {
    std::vector<int> positions;
    bool interOp, duplicate, accepted;
  };
  // Positions 2 and 3 need supportInterOpSyncs; the pairs 0 with 1 and 4 with 5 need
  // supportDuplicateSyncs when both positions are set. Neither switch stands in for the other: {4,
  // 5} with only interOp on is still refused.
  const Case cases[] = {
      {{3}, false, true, false}, {{3}, true, false, true},     {{2}, false, true, false},
      {{4, 5}, true, false, false}, {{4, 5}, true, true, true}, {{0, 1}, true, false, false},
      {{4}, false, false, true},  // one sync of an end pair is neither kind
  };
  for (const Case& c : cases) {
    // Each case needs a part that holds just its own operation 1, so the part from SetUp or from
    // the previous case is closed and a new one opened in a subfolder.
    part_.Close();
    // The address difference gives the row index only because c is a reference into the array; a
    // loop by value would break it.
    const fs::path sub = dir_ / ("c" + std::to_string(&c - cases));
    fs::create_directories(sub);
    part_.Open(sub);
    trOpInfo info = PostedPart::Info(0, 1);
    for (int p : c.positions) info.setSyncNumber(p, 7);
    PostedPart::AddOp(1, info, 1, kPath);
    Form().supportInterOpSyncs = c.interOp;
    Form().supportDuplicateSyncs = c.duplicate;
    OSKClearMessageBoxLog();
    EXPECT_EQ(Run(), c.accepted) << (&c - cases);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.accepted ? 0u : 1u) << (&c - cases);
  }
}

TEST_F(PreLoad, UnsupportedReasonsOfMillAndLatheOperations) {
  struct Case {
    int32_t machine, kind, idod;
    void (*form)(FormInfo&);
    int32_t reason;
  };
  // Reason 0 means supported. The same lathe machine asks different switches by kind: kind 4 gives
  // reason 1 without uOps, while kind 1 gives reason 5 without turnOps.
  const Case cases[] = {
      {0, 1, 0, [](FormInfo&) {}, 0},
      {0, 1, 0, [](FormInfo& f) { f.millOps = false; }, 6},
      {1, 4, 0, [](FormInfo& f) { f.uOps = false; }, 1},
      {1, 1, 0, [](FormInfo& f) { f.turnOps = false; }, 5},
      {1, 4, 0, [](FormInfo& f) { f.turnOps = false; }, 0},  // utility needs only uOps
      {1, 1, 4, [](FormInfo&) {}, 3},                          // back side without backsideOps
      {1, 1, 4, [](FormInfo& f) { f.backsideOps = f.negSideOps = true; }, 0},
  };
  for (const Case& c : cases) {
    const int16_t op = int16_t(1 + (&c - cases));
    trOpInfo info = PostedPart::Info(c.machine, c.kind);
    WriteLE<int32_t>(info.bytes + 113, c.idod);
    PostedPart::AddOp(op, info, 1, kPath);
    // A copy, since auto drops the reference. It undoes the row's change, so that rows do not
    // build on each other.
    auto saved = Form();
    c.form(Form());
    EXPECT_EQ(UnsupportedReason(op), c.reason) << op;
    Form() = saved;
  }
}

// Operations 2 and 3 share a reason and 4 has its own, so three operations are left out but only
// two alerts appear.
TEST_F(PreLoad, UnsupportedOperationsAreLeftOutWithOneAlertPerReason) {
  trOpInfo utility = PostedPart::Info(1, 4);
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, kPath);
  PostedPart::AddOp(2, utility, 1, kPath);
  PostedPart::AddOp(3, utility, 1, kPath);
  PostedPart::AddOp(4, PostedPart::Info(1, 1), 1, kPath);
  Form().uOps = false;
  Form().turnOps = false;
  ASSERT_TRUE(Run());
  EXPECT_EQ(PostSkippedOps(), (std::set<int16_t>{2, 3, 4}));
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);  // reasons 1 and 5, once each
  // Only the posted operation has a record.
  EXPECT_NE(FindPostOpRecord(OpInstID{1, 1}), nullptr);
  EXPECT_EQ(FindPostOpRecord(OpInstID{2, 1}), nullptr);
  // In silent mode the operations are left out all the same, without alerts.
  OSKClearMessageBoxLog();
  qvi_SetSilent(1);
  ASSERT_TRUE(Run());
  EXPECT_EQ(PostSkippedOps().size(), 3u);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(PreLoad, TheFillOfMillAndDrillingOperations) {
  trOpInfo mill = PostedPart::Info(0, 1);
  // The fraction is cut off, not rounded: 1200.9 is expected as 1200 in both speed fields, where
  // rounding would give 1201.
  WriteLE<double>(mill.bytes + 65, 1200.9);
  WriteLE<double>(mill.bytes + 410, 0.75);
  trOpInfo drill = PostedPart::Info(0, 0);
  WriteLE<double>(drill.bytes + 65, 800);
  drill.set(OpInfoDrill::kCycle, int32_t(2));
  drill.bytes[3161] = 1;
  // Copied after the drill is complete, so the two differ only in the cycle. Operation 4 therefore
  // shows that the same process number alone does not make an operation linkable: its chainHead
  // stays -1.
  trOpInfo boring = drill;
  boring.set(OpInfoDrill::kCycle, int32_t(12));  // not a standard cycle
  PostedPart::AddOp(1, mill, 3, kPath);
  PostedPart::AddOp(2, drill, 1, kPath, 4);  // made by process 4
  PostedPart::AddOp(3, drill, 1, kPath);     // made by hand
  PostedPart::AddOp(4, boring, 1, kPath, 4);
  ASSERT_TRUE(Run());
  const trPostOperation& m = Rec(1);
  // The unary plus hands the test macro a plain value instead of a reference to the record's
  // field.
  EXPECT_EQ(+m.tool, 3);
  EXPECT_EQ(+m.turretGroup, 3);
  EXPECT_EQ(+m.flow, 1);
  EXPECT_EQ(+m.rpm, 1200);
  EXPECT_EQ(+m.rpm2, 1200);
  EXPECT_DOUBLE_EQ(+m.infoZ, 0.75);
  EXPECT_DOUBLE_EQ(+m.partZeroZ, 0.75);
  EXPECT_EQ(+m.cycleFlag, 0);
  EXPECT_DOUBLE_EQ(+m.drillStartZ, 0);
  EXPECT_EQ(+m.chainHead, -1);
  EXPECT_EQ(+m.chainSub, -1);
  EXPECT_EQ(+m.latheMode, 2);
  EXPECT_EQ(+m.postState, 0);
  // Standard drilling: the clearance value is the Z of the first point of the toolpath.
  const trPostOperation& d = Rec(2);
  EXPECT_EQ(+d.cycleFlag, 1);
  EXPECT_DOUBLE_EQ(+d.drillStartZ, 2.5);
  EXPECT_EQ(+d.chainHead, -2);  // a process operation without an earlier partner
  EXPECT_EQ(+Rec(3).chainHead, -1);  // not made by a process: not linked
  EXPECT_EQ(+Rec(4).cycleFlag, 0);
  EXPECT_DOUBLE_EQ(+Rec(4).drillStartZ, 0);
  EXPECT_EQ(+Rec(4).chainHead, -1);
}

TEST_F(PreLoad, TheRotaryIndexAngleAfterAnOperationCountsItsRepeats) {
  trOpInfo info = PostedPart::Info(0, 1);
  // The place of the rotary block is taken from the info itself. Within it the test writes a
  // double at 2, a 16-bit repeat count at 12 and a double at 14. With angle and step 90 and two
  // repeats the result is 90 + 2 * 90 = 270.
  const int32_t at = OpInfoMill::RotaryBlockOffset(info);
  WriteLE<double>(info.bytes + at + 2, 90);
  WriteLE<int16_t>(info.bytes + at + 12, 2);
  WriteLE<double>(info.bytes + at + 14, 90);
  PostedPart::AddOp(1, info, 1, kPath);
  ASSERT_TRUE(Run());
  EXPECT_DOUBLE_EQ(+Rec(1).rotaryAngle, 90);
  EXPECT_DOUBLE_EQ(+Rec(1).rotaryStep, 90);
  EXPECT_EQ(+Rec(1).rotaryRepeats, 2);
  EXPECT_DOUBLE_EQ(LastRotaryIndexAngle(), 270);
  // Every run starts again from 0.
  ASSERT_TRUE(Run());
  EXPECT_DOUBLE_EQ(LastRotaryIndexAngle(), 270);
}

// Operations 1 to 4 run in flow 1, the first three with tool 1 and the fourth with tool 3;
// operation 5 is alone in flow 2. The coolant goes flood, flood, mist, flood in flow 1, which
// gives the change marks 1, 0, 1, 1.
TEST_F(PreLoad, ThePostingOrderMarksFlowsToolsAndCoolant) {
  PostedPart::Flows() = 3;  // flow 3 has no operations
  trOpInfo flood = PostedPart::Info(0, 1);
  flood.set(OpInfoCommon::kCoolant, int32_t(1));
  trOpInfo mist = flood;
  mist.set(OpInfoCommon::kCoolant, int32_t(2));
  PostedPart::AddOp(1, flood, 1, kPath);
  PostedPart::AddOp(2, flood, 1, kPath);
  PostedPart::AddOp(3, mist, 1, kPath);
  PostedPart::AddOp(4, flood, 3, kPath);  // another tool of flow 1
  PostedPart::AddOp(5, mist, 2, kPath);   // flow 2
  ASSERT_TRUE(Run());
  // The marks go into the records made by the pre-load, so this pass comes after it.
  PreProcessOpList();
  EXPECT_EQ(+Rec(1).coolantChange, 1);  // the first of a flow always
  EXPECT_EQ(+Rec(2).coolantChange, 0);
  EXPECT_EQ(+Rec(3).coolantChange, 1);
  EXPECT_EQ(+Rec(4).coolantChange, 1);
  EXPECT_EQ(+Rec(5).coolantChange, 1);
  EXPECT_EQ(+Rec(1).firstOfFlow, 1);
  EXPECT_EQ(+Rec(1).firstToolOfFlow, 1);
  EXPECT_EQ(+Rec(1).toolChange, 1);
  EXPECT_EQ(+Rec(2).firstOfFlow, 0);
  // Operation 3 is the last one with tool 1, but the mark belongs to the last tool of the flow,
  // which is tool 3 of operation 4.
  EXPECT_EQ(+Rec(3).lastToolOfFlow, 0);
  EXPECT_EQ(+Rec(3).lastOfFlow, 0);
  EXPECT_EQ(+Rec(4).lastOfFlow, 1);
  EXPECT_EQ(+Rec(4).lastToolOfFlow, 1);
  EXPECT_EQ(+Rec(4).firstToolOfFlow, 0);
  EXPECT_EQ(+Rec(5).firstOfFlow, 1);
  EXPECT_EQ(+Rec(5).lastOfFlow, 1);
  ASSERT_EQ(FlowSummaries().size(), 3u);
  const FlowSummary& one = FlowSummaries()[0];
  EXPECT_EQ(one.firstOp.op, 1);
  EXPECT_EQ(one.lastOp.op, 4);
  EXPECT_EQ(one.firstToolOp.op, 1);
  EXPECT_EQ(one.lastToolOp.op, 4);
  EXPECT_EQ(one.firstTool, 1);
  EXPECT_EQ(one.lastTool, 3);
  // A flow without operations: four empty identifiers.
  const FlowSummary& three = FlowSummaries()[2];
  for (const OpInstID& id : {three.firstOp, three.firstToolOp, three.lastOp, three.lastToolOp}) {
    // An empty identifier is recognised by operation 0; its instance is still 1.
    EXPECT_EQ(id.op, 0);
    EXPECT_EQ(id.inst, 1);
  }
  EXPECT_EQ(PreLoadCurrentTool(), 0);
  // A second pass starts its lists again.
  PreProcessOpList();
  // Appending to the old lists would give 6 summaries here.
  EXPECT_EQ(FlowSummaries().size(), 3u);
}

TEST_F(PreLoad, LatheRecordsExistOnlyForLatheParts) {
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, kPath);
  ASSERT_TRUE(Run());
  try {
    GetPostLatheOp(OpInstID{1, 1});
    // Reached only when the call above does not throw; without it the test would pass silently in
    // that case.
    ADD_FAILURE() << "a mill part has no lathe records";
  } catch (const CPostException& e) {
    EXPECT_NE(std::string(e.message).find("possible mill part with lathe post"), std::string::npos);
  }
  MachineDefHooks h;
  // Set before the second run, because the fill decides by it whether lathe records are made.
  // TearDown puts the empty hooks back.
  h.isLathePart = [] { return true; };
  SetMachineDefHooks(h);
  struct Case {
    int32_t idod, side;
  };
  // Operation 1 is the mill operation of the first run. The checking loop below must start at the
  // same number and use the same list in the same order.
  int16_t op = 2;
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 2}, Case{4, 3}, Case{9, 4}}) {
    trOpInfo info = PostedPart::Info(1, 0);
    WriteLE<int32_t>(info.bytes + 113, c.idod);
    WriteLE<double>(info.bytes + 496, 950.5);
    PostedPart::AddOp(op++, info, 1, kPath);
  }
  // ID/OD code 4 is a back side operation; without this support it would be left out and have no
  // record to check.
  Form().backsideOps = true;
  Form().negSideOps = true;
  ASSERT_TRUE(Run());
  op = 2;
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 0}, Case{3, 2}, Case{4, 3}, Case{9, 4}}) {
    const trLatheOperation& l = GetPostLatheOp(OpInstID{op, 1});
    EXPECT_EQ(+l.stationKind, c.side) << c.idod;
    EXPECT_EQ(+l.spindleSpeed, 950);
    EXPECT_EQ(+l.spindleKind, 4);
    EXPECT_EQ(+Rec(op).rpm, 950);
    ++op;
  }
}

TEST_F(PreLoad, TheTurningCycleComesFromTheRoughingStyleAndTheCuttingSide) {
  struct Mapping {
    int32_t kind, side, style, code;
  };
  // Kind 2 gives 7 here. For kind 1 the style decides, and only style 1 looks at the side: sides 0
  // and 1 give 3, sides 2 and 3 give 4, side 4 gives 0. Styles 2 and 3 give 5 and 6, and the
  // remaining combinations listed give 0.
  for (const Mapping m : {Mapping{2, 4, 4, 7}, Mapping{1, 0, 1, 3}, Mapping{1, 1, 1, 3}, Mapping{1, 2, 1, 4},
                          Mapping{1, 3, 1, 4}, Mapping{1, 4, 1, 0}, Mapping{1, 0, 2, 5}, Mapping{1, 3, 3, 6},
                          Mapping{1, 0, 4, 0}, Mapping{0, 0, 1, 0}, Mapping{3, 0, 1, 0}, Mapping{4, 0, 1, 0}})
    EXPECT_EQ(TurnCycleCode(m.kind, m.side, m.style), m.code) << m.kind << " " << m.side << " " << m.style;

  // Filled by the pre-load: the roughing selector at info 483 gives the style (0 contour
  // cycle, 1 the third style, 2 pattern shift), the ID/OD code at info 113 the side.
  MachineDefHooks h;
  h.isLathePart = [] { return true; };
  SetMachineDefHooks(h);
  struct Case {
    int32_t machine, kind, idod, selector, code;
  };
  // Row two traced: ID/OD code 3 becomes side 2, selector 0 becomes style 1, and kind 1 with these
  // gives code 4. Selector 7 has no style with a cycle, so its code is 0.
  const Case cases[] = {
      {1, 1, 0, 0, 3}, {1, 1, 3, 0, 4}, {1, 1, 0, 2, 5}, {1, 1, 4, 1, 6}, {1, 1, 0, 7, 0},
      {1, 2, 0, 0, 7}, {1, 0, 0, 0, 0}, {1, 4, 0, 0, 0},
      {0, 1, 0, 0, 0},  // a mill operation on the lathe part
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    trOpInfo info = PostedPart::Info(c.machine, c.kind);
    WriteLE<int32_t>(info.bytes + 113, c.idod);
    WriteLE<int32_t>(info.bytes + 483, c.selector);
    PostedPart::AddOp(op++, info, 1, kPath);
  }
  Form().backsideOps = true;
  Form().negSideOps = true;
  ASSERT_TRUE(Run());
  op = 1;
  for (const Case& c : cases) {
    const OpInstID id{op++, 1};
    EXPECT_EQ(GetOpTurnCycleCode(id), c.code) << "operation " << id.op;
  }
}

TEST_F(PreLoad, TheDebugOptionsFileIsReadFromTheProgramFolder) {
  SetProgramFolder((dir_.string() + "/").c_str());
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the run reads it. Trace occurs twice and the later value, 3, wins.
  std::ofstream(dir_ / "PostDebug.opt") << "Trace\t1\nLevel\t2\nTrace\t3\n";
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, kPath);
  ASSERT_TRUE(Run());
  EXPECT_EQ(PostDebugOptions().Entries(),
            (std::map<std::string, std::string>{{"Level", "2"}, {"Trace", "3"}}));
  EXPECT_EQ(PostDebugOptions().GetInt("Trace"), 3);
  EXPECT_EQ(PostDebugOptions().WriteBack(), 0);
  // A missing file does not stop the run, and the entries of the previous run must not survive it.
  fs::remove(dir_ / "PostDebug.opt");
  ASSERT_TRUE(Run());
  EXPECT_EQ(PostDebugOptions().Count(), 0);
  // A file written on another system: blanks for tabs, CR LF line ends.
  std::ofstream(dir_ / "PostDebug.opt") << "Trace 1\r\nLevel 2\r\n";
  ASSERT_TRUE(Run());
  EXPECT_EQ(PostDebugOptions().Entries(),
            (std::map<std::string, std::string>{{"Level", "2"}, {"Trace", "1"}}));
  ClearPreLoadState();
  EXPECT_EQ(PostDebugOptions().Count(), 0);
  // TearDown does not reset the program folder, and the folder set above is about to be deleted.
  SetProgramFolder(nullptr);
}

TEST_F(PreLoad, TheWorkFixtureOffsetRangeOfTheFill) {
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 1, kPath);
  PostedPart::AddOp(7, PostedPart::Info(0, 1), 1, kPath);
  LowestWFO() = 5;  // left over from another run
  // Both values lie outside the expected range of 1 to 1, so a fill that only widened the old
  // range would be noticed.
  LowestCSNumber() = 0;
  HighestCSNumber() = 9;
  ASSERT_TRUE(Run());
  EXPECT_EQ(LowestWFO(), 1);
  EXPECT_EQ(HighestWFO(), 1);
  // Without a replay every instance is in coordinate system 1.
  EXPECT_EQ(LowestCSNumber(), 1);
  EXPECT_EQ(HighestCSNumber(), 1);
  // The multi-part scheme numbers the offsets by operation.
  SetOpInstanceScheme(
      [](int32_t flow, bool first, OpInst& out) {
        // The counter is static because the lambda captures nothing; the flag first restarts it
        // for each new walk. Flow 1 yields operation 1, then 7, then false ends the walk; other
        // flows yield nothing.
        static int n = 0;
        if (first) n = 0;
        if (flow != 1 || ++n > 2) return false;
        out = OpInstOf(n == 1 ? 1 : 7);
        return true;
      },
      "QV_MULTI_PART");
  ASSERT_TRUE(Run());
  // The scheme is shared state that TearDown leaves alone, so it is removed here.
  SetOpInstanceScheme(nullptr, "");
  EXPECT_EQ(LowestWFO(), 1);
  EXPECT_EQ(HighestWFO(), 7);
}

TEST_F(PreLoad, ExpandedDrillsAreNeededWhenThePostLacksTheDrillingSupport) {
  struct Case {
    bool rLevel, uphill, forRLevel, forUphill;
  };
  // Each answer is the opposite of its own switch and independent of the other one. The definition
  // is asked directly, so no run is needed.
  for (const Case c : {Case{false, false, true, true}, Case{true, false, false, true}, Case{false, true, true, false}}) {
    Form().supportRLevelChange = c.rLevel;
    Form().supportUphill = c.uphill;
    EXPECT_EQ(ExpandDrillsForRLevel(), c.forRLevel);
    EXPECT_EQ(ExpandDrillsForUphill(), c.forUphill);
  }
}

namespace {

TEST_F(PreLoad, EqualDrillingOperationsOfOneProcessFormAChainUnderTheFirst) {
  trOpInfo drill = PostedPart::Info(0, 0);
  drill.set(OpInfoDrill::kCycle, int32_t(2));
  // Same number of points and same start as kPath, so only the later X and Y values tell the two
  // paths apart.
  const std::vector<TPt3d> other = {{0, 0, 2.5}, {2, 0, 2.5}, {2, 2, 0}};
  PostedPart::AddOp(1, drill, 1, kPath, 4);
  PostedPart::AddOp(2, drill, 1, kPath, 4);
  PostedPart::AddOp(3, drill, 1, other, 4);  // another toolpath: no partner
  PostedPart::AddOp(4, drill, 1, kPath, 4);
  PostedPart::AddOp(5, drill, 1, kPath, 7);  // another process: no partner
  ASSERT_TRUE(Run());
  struct Case {
    int16_t op;
    int32_t chainHead;
    int isHead;
  };
  // The head carries its own number and the members carry the head's; -2 marks an operation that
  // could be linked but found no partner. Operation 4 joins operation 1 although 3 lies between
  // them.
  for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 0}, Case{3, -2, 0}, Case{4, 1, 0}, Case{5, -2, 0}}) {
    EXPECT_EQ(+Rec(c.op).chainHead, c.chainHead) << c.op;
    EXPECT_EQ(+Rec(c.op).isChainHead, c.isHead) << c.op;
    EXPECT_EQ(+Rec(c.op).chainSub, -1) << c.op;
  }
}

}  // namespace

TEST_F(PreLoad, TheFillStoresEachOperationsPostTexts) {
  PostedPart::AddOp(1, PostedPart::Info(0, 1), 3, kPath);
  PostedPart::AddOp(2, PostedPart::Info(0, 1), 3, kPath);
  // The flag selects the start text or the end text, which the lookup keys reflect as PSSTART and
  // PSEND, with the command name in capitals. The 12 comes from the text, not from the operation's
  // tool, which is 3.
  SetOpUtilText("@Tool(12) 'first line'", true, 1);
  SetOpUtilText("@Depth(3)", false, 1);
  ASSERT_TRUE(Run());
  EXPECT_EQ(LookupPostTextValue(OpInstID{1, 1}, "PSSTART:TOOL"), "12");
  EXPECT_EQ(LookupPostTextValue(OpInstID{1, 1}, "PSEND:DEPTH"), "3");
  SelectPostText(OpInstID{1, 1}, true);
  std::string out;
  EXPECT_TRUE(RunPostTextEntry(out));
  // Only the quoted text is output; the @Tool command before it leaves no trace in the line.
  EXPECT_EQ(out, "first line");
  // An operation without texts has none in the store.
  SelectPostText(OpInstID{2, 1}, true);
  EXPECT_FALSE(HasPostText());
  // The text store is not emptied by TearDown, so the test does it.
  ClearPostTexts();
}

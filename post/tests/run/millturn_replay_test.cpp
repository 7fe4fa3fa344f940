// What a posting run reads of a replayed part on the shipped mill-turn, whose main spindle is the
// C axis about Z: the work fixture offsets of milling operations of the upper turret in
// coordinate systems turned about the spindle or tilted, the rotary-operation test, and the
// look-ahead at another operation's recorded start; and, on the shipped 3-axis mill given a
// rotary table, the angles that tilted operations add to their offsets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "document/op_setters.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/offset_mode_commands.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_prog_itr.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/post_kinematic_tree.h"
#include "post/output/post_output.h"
#include "post/output/work_offsets.h"
#include "post/run/posting_run.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/scoped_post_definition.h"
#include "platform/vecmat.h"

using namespace replaytest;
using namespace Korvanex::PostEngine;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

WFORange Range(const std::string& letter, int32_t first, int32_t last) {
  WFORange r;
  r.code.letter = letter;
  r.code.useNumber = true;
  r.startNumber = first;
  r.endNumber = last;
  return r;
}

// The shipped 3-axis mill with a rotary table A about X between the X slide and the work piece,
// and A in its axis set.
void UseRotaryTableMill() {
  std::ifstream in(std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk");
  std::stringstream text;
  text << in.rdbuf();
  std::string mtk = text.str();
  const auto replace = [&mtk](const std::string& from, const std::string& to) {
    const size_t at = mtk.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    mtk.replace(at, from.size(), to);
  };
  ASSERT_NO_FATAL_FAILURE(replace("workpiece 1\n  user_name \"Table\"\n  parent \"X\"",
                                  "axis \"A\"\n  user_name \"A\"\n  parent \"X\"\n  type rotary\n  index 0\n"
                                  "  vector 1 0 0\n  pos 0 0 0\n  zero_vec 0 1 0\n  zero 0\n  limits 0 0 0\n"
                                  "  max_rapid 600\n  home 0\n  value 0\nend\n\n"
                                  "workpiece 1\n  user_name \"Table\"\n  parent \"A\""));
  ASSERT_NO_FATAL_FAILURE(replace("  axis \"Z\" 1\n  defines_interp_set", "  axis \"Z\" 1\n  axis \"A\" 1\n  defines_interp_set"));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kv_rotary_mill_" + std::to_string(::getpid()) + ".mtk")).string();
  std::ofstream(path) << mtk;
  CMachDef d;
  const bool read = d.read_from_file(path.c_str());
  std::filesystem::remove(path);
  ASSERT_TRUE(read) << d.last_error();
  SetCurrentMachineDef(d);
}

double AxisValue(const MachTree::NamedAxisVals& values, const std::string& name) {
  for (const MachTree::NamedAxisVal& v : values)
    if (v.name == name) return v.value;
  ADD_FAILURE() << "no axis " << name;
  return 0;
}

class MillTurnReplay : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("millturn_2flow.mtk");
    SetPartUnits(true);
    MillTool(1, 1, 1);  // the upper turret's live tool
    def_->formats["G"] = {CompileFormat("########0"), nullptr};
    WFOData& w = def_->formInfo.wfos;
    w.wfoRanges = {Range("G", 54, 59)};
    w.useWfoFor3AMilling = true;
  }
  void TearDown() override {
    SetFlowAngleMemoryAccessor(nullptr);
    DropCachedMachTree();
    PostOpActive = false;
    PostOpRecords().clear();
    ClearStepStates();
    ResetPostAxisOutputState();
    ResetBuiltinState();
    PostKinematicTree().SetRoot(nullptr);
    ReleasePostIterators();
    ClearWFOTables();
    AxisWFOShifts().clear();
    ResetOutputModeCommandState();
    ClearFlowOpLists();
    KillExpOps();
    ClearPostItrData();
    SetPostItrDataHooks(PostItrDataHooks{});
    ResetPostingRunState();
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) DeleteCSRecord(*it);
    ClearCSMatrixCache();
    ReplayTest::TearDown();
  }
  // Operation n: a short cut at radius 1 in the coordinate system turned by `turn` about Z
  // (0: the part's own), or tilted by `tilt` about X.
  void Op(int16_t n, double turn, double tilt = 0, const TPt3d& origin = TPt3d{0, 0, 0}) {
    OpWithPath(n, Contour(1, 0), 1, {Move(kFeatLine, {1, 0, -0.1}, {1.5, 0, -0.1})});
    trMatrix m, r;
    RotationMatrix(m, TPt3d{0, 0, 1}, std::sin(turn * kDeg), std::cos(turn * kDeg));
    RotationMatrix(r, TPt3d{1, 0, 0}, std::sin(tilt * kDeg), std::cos(tilt * kDeg));
    ConcatMatrices(m, r);
    m.m[0][3] = origin.x;
    m.m[1][3] = origin.y;
    m.m[2][3] = origin.z;
    const int16_t cs = NewCSFromMatrix(m, 1, ("CS" + std::to_string(n)).c_str());
    ASSERT_GT(cs, 0);
    made_.push_back(cs);
    SetOpCS(n, cs);
  }
  // Replays the part and starts the run's iterators, as a run does before it builds the offsets.
  static void Replay() {
    ResetPostingRunState();
    ResetPostFlowState();
    ClearFlowOpLists();
    PostItrDataHooks hooks;
    hooks.userBreak = [] { return false; };
    SetPostItrDataHooks(hooks);
    CreateExpOps();
    ASSERT_TRUE(InitPostItrData());
    InitPostIterators();
  }

  ScopedPostDefinition def_;
  std::vector<int16_t> made_;
};

TEST_F(MillTurnReplay, AnOperationsOffsetIsItsOriginAlongEachSlide) {
  // The upper turret's set is X1, Z1 and C: its linear axes are X and Z. Operation 2's
  // coordinate system stands at (2, 1, 3) of the part, turned 30 degrees about the spindle; the
  // offsets are that origin along X and along Z, whatever order the set lists its slides in.
  // The tool lies along the spindle in either system, so C reaches it at rest: angle 0.
  Op(1, 0);
  Op(2, 30, 0, TPt3d{2, 1, 3});
  ASSERT_NO_FATAL_FAILURE(Replay());
  for (int32_t use : {1, 2}) {
    SCOPED_TRACE(use);
    def_->formInfo.wfos.wfoUse = use;
    BuildWFOs();
    const WFOPtr first = GetOpWFO(OpInstID{1, 1}), second = GetOpWFO(OpInstID{2, 1});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(second->index, 1);
    const std::map<std::string, double> zero = {{"X1", 0.0}, {"Z1", 0.0}}, origin = {{"X1", 2.0}, {"Z1", 3.0}};
    EXPECT_EQ(first->offsets, zero);
    ASSERT_EQ(second->offsets.size(), 2u);
    EXPECT_NEAR(second->offsets.at("X1"), 2.0, 1e-9);
    EXPECT_NEAR(second->offsets.at("Z1"), 3.0, 1e-9);
    // Angles are part of an offset only under wfoUse 2; then C is the set's one rotary axis.
    if (use == 1) {
      EXPECT_TRUE(second->angles.empty());
    } else {
      ASSERT_EQ(second->angles.size(), 1u);
      EXPECT_NEAR(second->angles.at("C"), 0.0, 1e-9);
    }
  }
}

TEST_F(MillTurnReplay, ARotaryOperationIsKnownByItsSpindleAxisWhereverTheSetListsIt) {
  // 1: the part's own system; 2: turned about the spindle (still planar); 3: tilted 40 degrees
  // about X, which no planar system is.
  Op(1, 0);
  Op(2, 30);
  Op(3, 0, 40);
  ASSERT_NO_FATAL_FAILURE(Replay());
  // The set lists X1 and Z1, then C as its fifth id; the last two ids stay empty.
  PostOpStartState start;
  ASSERT_TRUE(GetOpStartState(OpInstID{3, 1}, start));
  const MachTree::NodePtr c = MachTree::FindNodeByName("C", PostMainItr()->Itr().GetTree());
  ASSERT_TRUE(c);
  EXPECT_EQ(start.interp.ids[4], c->id());
  EXPECT_EQ(start.interp.ids[5], MachTree::kNoneID);
  EXPECT_EQ(start.interp.ids[6], MachTree::kNoneID);
  // With the rotary-operation switch off (command 694) none of them lacks rotary CS data.
  OutputModeCommands().NoRotaryCSForRotaryOps = false;
  for (int16_t n : {1, 2, 3}) EXPECT_FALSE(OpHasNoRotaryCS(OpInstID{n, 1})) << n;
  OutputModeCommands().NoRotaryCSForRotaryOps = true;  // as a run starts
  // Outside a run the machine definition tells the axis kinds; in a run the run's tree does.
  for (bool inRun : {false, true}) {
    SCOPED_TRACE(inRun);
    if (inRun) TakePostKinematicTree(PostMainItr()->Itr().GetTree());
    EXPECT_FALSE(OpHasNoRotaryCS(OpInstID{1, 1}));
    EXPECT_FALSE(OpHasNoRotaryCS(OpInstID{2, 1}));
    EXPECT_TRUE(OpHasNoRotaryCS(OpInstID{3, 1}));
  }
  PostKinematicTree().SetRoot(nullptr);
}

// Operation 2 starts with the spindle at 90: its first move is an axis move at C 90. The post
// stands in operation 1 with C at 75; the look-ahead reads operation 2's recorded start.
TEST_F(MillTurnReplay, TheRotaryLookAheadReadsTheOtherOperationsRecordedStart) {
  Op(1, 0);
  {
    CFeature f;
    f.set_type(kFeatLineABC);
    f.set_start({1, 0, -0.1});
    f.set_end({1.5, 0, -0.1});
    uint8_t* b = f.custom();
    const double angles[6] = {0, 0, 90, 0, 0, 90};  // A, B, C at the start, then at the end
    std::memcpy(b, angles, sizeof angles);
    const int32_t wp = 1;
    const int16_t tool = 1;
    std::memcpy(b + 56, &wp, 4);
    std::memcpy(b + 60, &tool, 2);
    b[62] = 1;
    OpWithPath(2, Contour(1, 0), 1, {f});
  }
  ASSERT_NO_FATAL_FAILURE(Replay());
  PostOpStartState first, second;
  ASSERT_TRUE(GetOpStartState(OpInstID{1, 1}, first));
  ASSERT_TRUE(GetOpStartState(OpInstID{2, 1}, second));
  ASSERT_NEAR(AxisValue(second.axisValues, "C"), 90.0, 1e-9);
  // The post's output model of the upper turret's set, in operation 1 with C at 75.
  TakePostKinematicTree(PostMainItr()->Itr().GetTree());
  def_->outputModes.push_back(output_test::Mode(
      "OnPart", "Upper XZC", 1,
      {output_test::AxisDef("X1", 0, true, "PostEngine.ROTATED.PART"),
       output_test::AxisDef("Z1", 2, true, "PostEngine.ROTATED.PART"), output_test::AxisDef("C", 2, false)}));
  CFlowAxisSet set(FlowAxisSetID{MTKString("Upper XZC"), 1});
  for (const char* a : {"X1", "Z1", "C"}) set.add_axis(MTKString(a));
  AxisStateRecord r = output_test::MillState("Upper XZC");
  r.station = 1;
  r.interp = first.interp;
  r.axisValues = first.axisValues;
  for (MachTree::NamedAxisVal& v : r.axisValues)
    if (v.name == "C") v.value = 75.0;
  ASSERT_NO_FATAL_FAILURE(output_test::EnterHandBuiltState28(r, set, first.interp, PostKinematicTree().Root()));
  auto other = std::make_shared<trPostOpRecord>();
  other->postOp = std::make_shared<trPostOperation>();
  other->postOp->workpiece = 1;
  PostOpRecords()[OpInstID{2, 1}] = other;
  EXPECT_NEAR(OpStartRotaryValue(2, OpInstID{2, 1}).first.value, 90.0, 1e-9);
  EXPECT_NEAR(OpStartRotaryValue(2, OpInstID{1, 1}).first.value, 0.0, 1e-9);
  EXPECT_EQ(PostErrorOf([] { OpStartRotaryValue(0, OpInstID{2, 1}); }), "Rotary Axis Does not Exist");
  // 659 writes C of the move being written (75); while operation 2 is addressed, its start (90).
  const BuiltinCommandFn slot2 = CommandBuiltin(659);
  ASSERT_TRUE(slot2);
  auto word = [&slot2](PostOpInstance which) {
    BuiltinState().iGlobalOp.first = PostOpInstance{1, 1};
    BuiltinState().iWhichOp.first = which;
    PostFiles().lineBuffer.clear();
    slot2();
    std::string line = PostFiles().lineBuffer;
    PostFiles().lineBuffer.clear();
    return line;
  };
  EXPECT_EQ(word(PostOpInstance{1, 1}), "C75.");
  EXPECT_EQ(word(PostOpInstance{2, 1}), "C90.");
  BuiltinState().iWhichOp.first = PostOpInstance{1, 1};
  // Another work piece's operation is past a part-station change.
  other->postOp->workpiece = 2;
  EXPECT_EQ(PostErrorOf([] { OpStartRotaryValue(2, OpInstID{2, 1}); }),
            "Op start rotation lookahead past a Part Station change");
}

// On a rotary table A about X, an operation in a system tilted by t about X is reached by turning
// the part back by t: Rx(a) takes the system's Z, (0, -sin t, cos t), onto the tool's +Z for
// a = -t. Under wfoUse 2 the angle is part of the offset: with identical offsets combined,
// operations tilted alike share one offset and a different tilt gets its own.
TEST_F(MillTurnReplay, OnARotaryTableTheTiltIsTheOffsetsAngle) {
  ASSERT_NO_FATAL_FAILURE(UseRotaryTableMill());
  InstallMachRotServices();  // as the application does at start-up: the rotation solutions
  Op(1, 0);
  Op(2, 0, 30);
  Op(3, 0, 30);
  Op(4, 0, 45);
  ASSERT_NO_FATAL_FAILURE(Replay());
  def_->formInfo.wfos.combineIdenticalWfos = true;
  struct Case {
    int32_t use;
    std::vector<int32_t> indexes;
  };
  for (const Case& c : {Case{1, {0, 0, 0, 0}}, Case{2, {0, 1, 1, 2}}}) {
    SCOPED_TRACE(c.use);
    def_->formInfo.wfos.wfoUse = c.use;
    BuildWFOs();
    std::vector<int32_t> indexes;
    for (int16_t n : {1, 2, 3, 4}) indexes.push_back(GetOpWFOIndex(OpInstID{n, 1}));
    EXPECT_EQ(indexes, c.indexes);
    if (c.use != 2) continue;
    const std::pair<int16_t, double> tilts[] = {{2, -30.0}, {4, -45.0}};
    for (const auto& [n, a] : tilts) {
      const WFOPtr w = GetOpWFO(OpInstID{n, 1});
      ASSERT_TRUE(w && w->angles.count("A")) << n;
      EXPECT_NEAR(w->angles.at("A"), a, 1e-6) << n;
    }
  }
}

}  // namespace

#pragma once
// A small machine for the axis model tests: a rotary table A (about X) riding the X slide and
// carrying work piece 1 with its part; a Z slide carrying a Y slide, turret group 1 and the
// chain of tool 5 (holder, tool, touch-off); work piece 2 fixed to the base. The post's tree
// is a copy of it, and the interpolation set runs from tool 5 to part 1 over X, Y, Z and A.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/definition/post_tables.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_mode.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/tests/post_error_of.h"
#include "post/run/post_run_objects.h"
#include "post/tests/fresh_post_state.h"

namespace output_test {

using MachTree::NodeID;
using MachTree::NodePtr;
namespace PE = Korvanex::PostEngine;

inline trMatrix Shift(double x, double y, double z) {
  trMatrix m;
  TranslationMatrix(m, TPt3d{x, y, z});
  return m;
}

inline std::shared_ptr<MachTree::LinearAxisNode> Linear(const std::string& name, int32_t id, int32_t axis,
                                                        const TPt3d& dir) {
  auto n = std::make_shared<MachTree::LinearAxisNode>(name, "", NodeID{NodeID::Axis, id, 0});
  n->direction = dir;
  n->axis = axis;
  return n;
}

inline std::shared_ptr<MachTree::RotaryAxisNode> Rotary(const std::string& name, int32_t id, int32_t axis,
                                                        const TPt3d& dir) {
  auto n = std::make_shared<MachTree::RotaryAxisNode>(name, "", NodeID{NodeID::Axis, id, 0});
  n->direction = dir;
  n->axis = axis;
  return n;
}

inline NodePtr Datum(const std::string& name, const NodeID& id, const trMatrix& m) {
  return std::make_shared<MachTree::DatumNode>(name, "", id, m);
}

// The machine; rotaryIndex is the axis number the table reports (0 A, 1 B).
inline NodePtr MakeMachine(int32_t rotaryIndex = 0, const TPt3d& toolTilt = TPt3d{0, 0, 1}) {
  NodePtr root = std::make_shared<MachTree::Node>(MachTree::kRootNodeName, "", NodeID{});
  auto x = Linear("X", 0, 0, {1, 0, 0});
  auto y = Linear("Y", 1, 1, {0, 1, 0});
  auto z = Linear("Z", 2, 2, {0, 0, 1});
  auto a = Rotary(rotaryIndex == 1 ? "B" : "A", 3, rotaryIndex, {1, 0, 0});
  MachTree::AddChild(root, x);
  MachTree::AddChild(x, a);
  NodePtr wp1 = Datum("WP1", NodeID{NodeID::WorkPiece, 1, 0}, Shift(0, 0, 2));
  MachTree::AddChild(a, wp1);
  MachTree::AddChild(wp1, Datum("MARSK PART 1", NodeID{NodeID::Part, 1, 0}, Shift(1, 0, 3)));
  NodePtr wp2 = Datum("WP2", NodeID{NodeID::WorkPiece, 2, 0}, Shift(50, 0, 0));
  MachTree::AddChild(root, wp2);
  MachTree::AddChild(wp2, Datum("MARSK PART 2", NodeID{NodeID::Part, 2, 0}, Shift(0, 0, 1)));
  MachTree::AddChild(root, z);
  MachTree::AddChild(z, y);
  NodePtr tg = Datum("TG1", NodeID{NodeID::TurretGroup, 1, 0}, Shift(0, 0, 100));
  MachTree::AddChild(y, tg);
  NodePtr pos = Datum("MARSK TOOLPOS (1, 1)", NodeID{NodeID::ToolPos, 1, 1}, trMatrix{});
  MachTree::AddChild(tg, pos);
  NodePtr holder = Datum("MARSK HOLDER ATTACH 5", NodeID{NodeID::HolderAttach, 5, 0}, trMatrix{});
  MachTree::AddChild(pos, holder);
  // The tool's Z axis may lean (a tilted holder).
  trMatrix lean;
  const TPt3d origin{0, 0, 0};
  MatrixFromAxes(lean, toolTilt, nullptr, &origin);
  NodePtr tool = Datum("MARSK T5", NodeID{NodeID::Tool, 5, 0}, lean);
  MachTree::AddChild(holder, tool);
  MachTree::AddChild(tool, Datum("MARSK TOUCHOFF 5", NodeID{NodeID::TouchOff, 5, 0}, Shift(0, 0, -4)));
  return root;
}

inline TPt3d Origin(const MachTree::Node& n) {
  const trMatrix& m = n.matrix();
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

// The set from tool 5 to part 1 over the axes found by name in the tree.
// The flow axis set "Mill" of flow 1: X, Y, Z and A.
inline CFlowAxisSet MillAxisSet() {
  CFlowAxisSet s(FlowAxisSetID{MTKString("Mill"), 1});
  for (const char* a : {"X", "Y", "Z", "A"}) s.add_axis(MTKString(a));
  return s;
}

inline InterpSetInfo MillSetIDs(bool withRotary = true) {
  InterpSetInfo ids;
  ids.ids[0] = NodeID{NodeID::Tool, 5, 0};
  ids.ids[1] = NodeID{NodeID::Part, 1, 0};
  for (int32_t i = 0; i < 3; ++i) ids.ids[2 + i] = NodeID{NodeID::Axis, i, 0};
  if (withRotary) ids.ids[5] = NodeID{NodeID::Axis, 3, 0};
  return ids;
}

inline PE::AxisOutputInfo AxisDef(const std::string& name, int32_t component, bool linear = true,
                                  const std::string& origin = "PostEngine.ROOT",
                                  const std::string& reference = "PostEngine.ROTATED.TOOL.TIP") {
  PE::AxisOutputInfo a;
  a.name = name;
  a.component = component;
  a.linear = linear;
  a.origin = origin;
  a.reference = reference;
  a.label.feed = a.label.rapid = a.label.feedInc = a.label.rapidInc = name;
  return a;
}

inline PE::FlowAxisSetOutputInfo Mode(const std::string& modeName, const std::string& set, int32_t flow,
                                      std::vector<PE::AxisOutputInfo> axes) {
  PE::FlowAxisSetOutputInfo m;
  m.modeName = modeName;
  m.setName = set;
  m.flowAxisSets = {set};
  m.flow = flow;
  m.axes = std::move(axes);
  return m;
}

// A post definition that writes X, Y and Z of flow 1's "XYZ" axis set in its "OnPart" mode.
inline std::shared_ptr<PE::PostProcessor> XYZPost() {
  auto def = std::make_shared<PE::PostProcessor>();
  def->outputModes.push_back(Mode("OnPart", "XYZ", 1, {AxisDef("X", 0), AxisDef("Y", 1), AxisDef("Z", 2)}));
  return def;
}

inline std::vector<PE::AxisOutputInfo> MillAxes() {
  return {AxisDef("X", 0), AxisDef("Y", 1), AxisDef("Z", 2), AxisDef("A", 0, false)};
}


// The state record of a mill step on part 1 with tool 5 in turret group 1.
inline AxisStateRecord MillState(const std::string& axisSet = "Mill") {
  AxisStateRecord r;
  r.op = OpInstID{1, 1};
  r.turretGroup = 1;
  r.station = 5;
  r.partSpindle = 1;
  r.interp = MillSetIDs();
  r.axisSetName = axisSet;
  return r;
}

class AxisModel : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    def_ = std::make_shared<PE::PostProcessor>();
    def_->outputModes.push_back(Mode("OnPart", "Mill", 1, MillAxes()));
    PE::PostFormPtr() = def_;
    ResetPostAxisOutputState();
    machine_ = MakeMachine();
    PostKinematicTree().SetRoot(machine_);
  }
  void TearDown() override {
    PostKinematicTree().SetRoot(nullptr);
    ResetPostAxisOutputState();
    PE::PostFormPtr().reset();
    posttest::ResetPostToFreshState();
  }
  NodePtr Node(const std::string& name) const { return MachTree::FindNodeByName(name, machine_); }

  std::shared_ptr<PE::PostProcessor> def_;
  NodePtr machine_;
};

// Enters stepper state 28 with an axis model built by hand. The machine definition holds no axis
// sets here: the first entry takes the state's operation context and stops at the axis model,
// which is then built from the given set and interpolation ids before the state is entered for
// good. Operation instance (1, 1) on work piece 1 becomes the posted operation.
inline void EnterHandBuiltState28(const AxisStateRecord& state, const CFlowAxisSet& set,
                                  const InterpSetInfo& ids, const NodePtr& machine) {
  SetStepState(28, state);
  try {
    EnterStepStateNow(28);
  } catch (const CPostException&) {
  }
  try {
    PostOutputMode().Build(set, state);
    PostInterpolationSet().Set(MakeInterpSet(ids, machine), state);
    EnterStepStateNow(28);
  } catch (const CPostException& e) {
    FAIL() << e.message;
  }
  auto rec = std::make_shared<trPostOpRecord>();
  rec->postOp = std::make_shared<trPostOperation>();
  rec->postOp->workpiece = 1;
  PostOpRecords()[OpInstID{1, 1}] = rec;
  PostOpActive = true;
  BuiltinState().iGlobalOp.first = PostOpInstance{1, 1};
}

// A test in hand-built state 28 of a post whose one output mode, "OnPart" of the mill set, has
// the given axis outputs, over MakeMachine's rig standing at `pose`; all of it is taken down
// after the test.
class HandBuiltState28Test : public ::testing::Test {
 protected:
  void Enter(const std::vector<PE::AxisOutputInfo>& axes, const MachTree::NamedAxisVals& pose) {
    def_ = std::make_shared<PE::PostProcessor>();
    def_->outputModes.push_back(Mode("OnPart", "Mill", 1, axes));
    PE::PostFormPtr() = def_;
    ResetPostAxisOutputState();
    machine_ = MakeMachine();
    PostKinematicTree().SetRoot(machine_);
    ClearStepStates();
    state_ = MillState();
    state_.axisValues = pose;
    ASSERT_NO_FATAL_FAILURE(EnterHandBuiltState28(state_, MillAxisSet(), MillSetIDs(), machine_));
  }
  void TearDown() override {
    BuiltinState().iGlobalOp = PostOpPair{};
    PostOpActive = false;
    PostOpRecords().clear();
    ClearStepStates();
    PostKinematicTree().SetRoot(nullptr);
    ResetPostAxisOutputState();
    PE::PostFormPtr().reset();
  }
  // The tool tip in the part at the pose the tree stands at, read from the tree itself.
  TPt3d TipInPart() {
    const NodePtr tip = MachTree::FindNodeByName("MARSK TOUCHOFF 5", machine_);
    const NodePtr part = MachTree::FindNodeByName("MARSK PART 1", machine_);
    trMatrix m;
    MachTree::GetNodeTransform(*tip, *part, m);
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
  }
  std::shared_ptr<PE::PostProcessor> def_;
  NodePtr machine_;
  AxisStateRecord state_;
};

}  // namespace output_test

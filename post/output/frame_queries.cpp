/*
 * Measures one frame against another on the shared post kinematic tree and reads positions,
 * directions or yes/no answers from the resulting matrix. The queries at a state fetch its record,
 * set the tree to that record's axis values, mount its tool where the question needs it, and keep
 * just the translation or Z column. Setting the axis values changes the shared tree and is not
 * undone here, so the queries into the Z output's frame depend on what positioned the tree before
 * them. The rest pick the work piece's rotary axis and current state, and look ahead to an
 * operation's start through a scratch state.
 */
#include "post/output/frame_queries.h"

#include "geometry/machine_def_seam.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/op_booleans.h"
#include "post/definition/post_tables.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"
#include "post/run/program_setup.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodePtr;

namespace {

// The fourth column holds the origin of the first frame in coordinates of the second.
TPt3d Translation(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
// The third column is the direction of the first frame's Z axis in the second frame; the
// translation plays no part in it.
TPt3d ZColumn(const trMatrix& m) { return {m.m[0][2], m.m[1][2], m.m[2][2]}; }

// Measures the tree as it stands, so the caller has to set the axis values and mount a tool
// beforehand. The record supplies only the context by which the frame names are resolved.
trMatrix Between(const AxisStateRecord& r, const std::string& first, const std::string& second) {
  const CPostKinematicTree& tree = PostKinematicTree();
  const AxisStateContext c = StateContextOf(r);
  const NodePtr a = FindPostNode(tree, first, c);
  const NodePtr b = FindPostNode(tree, second, c);
  // Both nodes are dereferenced below, so a name that finds nothing in this context must stop
  // here.
  if (!a || !b) ThrowPostException("Invalid nodes");
  trMatrix m;
  MachTree::GetNodeTransform(*a, *b, m);
  return m;
}

// The frames of a state with its own axis values, its tool mounted or not.
trMatrix AtState(int32_t state, const std::string& first, const std::string& second, bool mount) {
  const AxisStateRecord& r = GetStepState(state);
  return mount ? StateFrameTransform(r, first, second, r.axisValues) : FrameTransform(r, first, second, r.axisValues);
}

// Unlike AtState, this sets no axis values: the state selects the Z output, its origin node and
// the lookup context, while the pose is whatever the tree holds at the call.
trMatrix ToZOrigin(int32_t state, const std::string& first) {
  const auto z = LinearOutputAt(2, state);
  const AxisStateRecord& r = GetStepState(state);
  const NodePtr a = FindPostNode(PostKinematicTree(), first, StateContextOf(r));
  const NodePtr b = z->OriginNode(r);
  if (!a || !b) ThrowPostException("Invalid nodes");
  trMatrix m;
  MachTree::GetNodeTransform(*a, *b, m);
  return m;
}

const char* const kToolTip = "PostEngine.STRAIGHT.TOOL.TIP";
const char* const kToolGroup = "PostEngine.STRAIGHT.TOOL.GROUP";
const char* const kPart = "PostEngine.STRAIGHT.PART";
const char* const kCenter = "PostEngine.ROTATED.TOOL.CENTER";
const char* const kWorkplane = "PostEngine.OPSTART.WORKPLANE";
const char* const kRotatedTip = "PostEngine.ROTATED.TOOL.TIP";

}  // namespace

trMatrix FrameTransform(const AxisStateRecord& r, const std::string& first, const std::string& second,
                        const MachTree::NamedAxisVals& values) {
  // The values go in before measuring and stay in the tree after the return, where a later query
  // that sets none will see them.
  SetAxisVals(values);
  return Between(r, first, second);
}

trMatrix StateFrameTransform(const AxisStateRecord& r, const std::string& first, const std::string& second,
                             const MachTree::NamedAxisVals& values) {
  // Declared outside the test so that the mount lasts until the transform has been computed;
  // inside the block it would end before the measurement.
  MachTree::TempLoadedTool mount;
  // A record without a positive station, or whose turret group is not in the tree, is measured
  // with nothing mounted by this call.
  if (r.station > 0) {
    const NodePtr g = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::TurretGroup, r.turretGroup, 0},
                                             PostKinematicTree().Root());
    if (g) mount.load(g, StationTool(r.station));
  }
  return FrameTransform(r, first, second, values);
}

TPt3d FrameOffset(const AxisStateRecord& r, const std::string& first, const std::string& second,
                  const MachTree::NamedAxisVals& values) {
  return Translation(FrameTransform(r, first, second, values));
}

TPt3d StateFrameOffset(const AxisStateRecord& r, const std::string& first, const std::string& second,
                       const MachTree::NamedAxisVals& values) {
  return Translation(StateFrameTransform(r, first, second, values));
}

TPt3d StateFrameZAxis(const AxisStateRecord& r, const std::string& first, const std::string& second,
                      const MachTree::NamedAxisVals& values) {
  return ZColumn(StateFrameTransform(r, first, second, values));
}

TPt3d ToolTipInPart(int32_t state) { return Translation(AtState(state, kToolTip, kPart, true)); }
TPt3d ToolGroupInPart(int32_t state) { return Translation(AtState(state, kToolGroup, kPart, false)); }
TPt3d ToolCenterInPart(int32_t state) { return Translation(AtState(state, kCenter, kPart, true)); }
TPt3d ToolCenterInWorkplane(int32_t state) { return Translation(AtState(state, kCenter, kWorkplane, true)); }
double ToolCenterDepthInWorkplane(int32_t state) { return ToolCenterInWorkplane(state).z; }
TPt3d RotatedToolTipInPart(int32_t state) { return Translation(AtState(state, kRotatedTip, kPart, true)); }
TPt3d ToolAxisIn(int32_t state, const std::string& frame) { return ZColumn(AtState(state, kRotatedTip, frame, true)); }
TPt3d ToolAxisInPart(int32_t state) { return ToolAxisIn(state, kPart); }

trMatrix RotatedOpToZOrigin(int32_t state) { return ToZOrigin(state, "PostEngine.ROTATED.OP"); }
trMatrix RotatedCuttingToZOrigin(int32_t state) { return ToZOrigin(state, "PostEngine.ROTATED.CUTTINGCS"); }
trMatrix OpStartToZOrigin(int32_t state) { return ToZOrigin(state, "PostEngine.OPSTART.OP"); }
trMatrix WorkplaneToZOrigin(int32_t state) { return ToZOrigin(state, kWorkplane); }

int32_t OpSpindleAxis(const OpInstID& op) { return GetWPLinAxisMap(GetPostOpRecord(op).workpiece); }

int32_t CurrentStepState() {
  const auto& def = PE::PostFormPtr();
  if (def && def->formInfo.useStepLoops) return GetCurStepStateID(PostOutput().stateBefore, true);
  return 28;
}

bool HasSpindleRotary() {
  const int32_t axis = OpSpindleAxis(GetPostCurOp());
  // A negative number means the work piece has no rotary axis, so it is turned away before it can
  // be used as an index.
  if (axis < 0) return false;
  return PostInterpolationSet().CheckRotary(axis, GetCurStepStateID(false, true));
}

AxisVal SpindleRotaryValue() {
  return RotaryValueAtIfPresent(OpSpindleAxis(GetPostCurOp()), CurrentStepState());
}

bool SpindleRotaryMoves() {
  const int32_t axis = OpSpindleAxis(GetPostCurOp());
  if (axis < 0) return false;
  const int32_t state = CurrentStepState();
  // GetRotary is reached only once the set has confirmed a rotary for this axis at this state.
  if (!PostInterpolationSet().CheckRotary(axis, state)) return false;
  return OutputMoves(PostInterpolationSet().GetRotary(axis), state, false);
}

bool PostRotationLookahead = false;

AxisValuePair OpStartRotaryValue(int32_t a, const OpInstID& o) {
  const PostOpInstance& cur = CurGlobalOp();
  if (GetPostOpRecord(OpInstID{cur.op, cur.inst}).workpiece != GetPostOpRecord(o).workpiece)
    ThrowPostException("Op start rotation lookahead past a Part Station change");
  PostOpStartState start;
  if (!GetOpStartState(o, start)) ThrowPostException("Unable to get requested op rotation information");
  // A copy, so replacing the axis values leaves the source state alone. State 2 is the model when
  // filled, otherwise 28; everything except the axis values carries over from it.
  AxisStateRecord scratch = GetStepState(IsStepStateFilled(2) ? 2 : 28);
  scratch.axisValues = start.axisValues;
  // State 20 must be stored before the next steps, since both the output lookup and the value
  // computation read it by number.
  SetStepState(20, scratch);
  // Raised only after both checks above have passed, so their errors cannot leave it set.
  PostRotationLookahead = true;
  AxisValuePair value = RotaryOutputValue(RotaryOutputAt(a, 20), 20, false);
  PostRotationLookahead = false;
  return value;
}

bool CRCSideReversed() {
  const auto& def = PE::PostFormPtr();
  if (!def || def->formInfo.useStepLoops || !def->formInfo.oldStyleMillOpXZPlane)
    ThrowPostException("CRC commands need implementation for stepper posts, one that doesn't map to TG");
  if (!PostRun().lathePart) return false;
  const OpInstID o = GetPostCurOp();
  const AxisStateRecord& r = GetStepState(28);
  // Element [1][1] is the Y component, in the tool group frame, of the cutting frame's Y axis.
  // With the two axes opposed it is -1 and the side is reversed; aligned, it is 1 and the side
  // stays.
  if (IsPostableLatheOp(o.op))
    return FrameTransform(r, "PostEngine.STRAIGHT.CUTTINGCS", kToolGroup, r.axisValues).m[1][1] < 0;
  if (!IsToolAxisRadial(o) && !IsToolAxisPlusZ(o)) return false;
  const trMatrix t = FrameTransform(r, kWorkplane, kToolGroup, r.axisValues);
  const int32_t i = GetOpToolAxisIndex(o);
  // The index selects a matrix row, so anything outside 0 to 2 has to be refused before the cast
  // to an unsigned type.
  if (i < 0 || i > 2) return false;
  // Tests the workplane's Z axis along tool group axis i. For example, with i = 0 and that Z axis
  // measured as (-1, 0, 0), element [0][2] is -1 and the answer is true.
  return t.m[static_cast<size_t>(i)][2] < 0;
}

/*
 * Builds an operation's frames as named datum nodes on the post kinematic tree, along with the
 * matrices behind them. MakeOpFrame picks a builder by kind; the builder finds the nodes it needs,
 * reads transforms between them and hangs the result under the part or a fixed ancestor.
 * Coordinate systems come from the program iterator, work and tool planes from a machine rotation
 * state. The tree's axis values are shared state that some builders move while measuring, so the
 * order of setting axes and reading transforms matters.
 */
#include "post/output/op_frames.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/post_itr_data.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_tables.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_op_cursor.h"
#include "post/output/axis_value_queries.h"
#include "post/output/frame_queries.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"
#include "tools/frames/tool_frames.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

const PE::PostProcessor* Def() { return PE::PostFormPtr().get(); }

// The legacy conventions count only while step loops are off; without a loaded definition the
// answer is false.
bool LegacyModeCommands() {
  const auto* d = Def();
  return d && d->formInfo.useLegacyModeCommands && !d->formInfo.useStepLoops;
}

// Operation and instance must both match: while instance 2 of operation 5 runs, instance 1 of
// operation 5 is not current.
bool IsCurrentOp(const OpInstID& op) {
  const PostOpInstance& cur = BuiltinState().iGlobalOp.first;
  return cur.op == op.op && cur.inst == op.inst;
}

std::vector<int16_t> ProgCSList(const OpInstID& op, int32_t rotation) {
  OpInst inst;
  OpInst::set(inst, op, false, trMatrix{}, 0, false, nullptr);
  return GetOpProgCSList(inst, rotation);
}

NodePtr FindByID(int32_t type, int32_t value, const NodePtr& root) {
  return MachTree::FindNodeByID(NodeID{type, value, 0}, root, MachTree::Down);
}

TPt3d Translation(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The class flag is raised together with the numbers, so code that goes by the flag does not take
// the matrix for one without a translation.
void SetTranslation(trMatrix& m, const TPt3d& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  m.cls |= kMatTranslate;
}


NodePtr MakeRotatedOp(const AxisStateContext& c, const std::string& name, const NodePtr& root) {
  const NodePtr part = FindByID(NodeID::Part, c.workPiece, root);
  if (!part) return nullptr;
  trMatrix m;
  return AddPostDatum(part, name, PostOpCSMatrix(m, c));
}

// Combines two poses: the origin is where the coordinate system's origin lay at the operation's
// start, while the axis directions are the part's with all axes at zero. The coordinate system's
// own rotation therefore does not reach the result.
NodePtr MakeOpStart(const AxisStateContext& c, const std::string& name, const NodePtr& root) {
  const NodePtr part = FindByID(NodeID::Part, c.workPiece, root);
  const NodePtr wp = FindByID(NodeID::WorkPiece, c.workPiece, root);
  if (!part || !wp) return nullptr;
  trMatrix cs;
  PostOpCSMatrix(cs, c);
  // Taken before the start state is loaded, so the caller's axis values come back when the
  // function ends.
  MachTree::AxisSaver keep(root, MachTree::Down, MachTree::AllAxes{});
  // The tree stands as the replay found it at the operation's start; without a recorded start
  // the frame is made at the current axis values.
  PostOpStartState start;
  if (GetOpStartState(c.op, start))
    MachTree::SetNamedAxisVals(root, MachTree::Down, MachTree::AllAxes{}, start.axisValues);
  const NodePtr a = FixedAncestor(wp);
  trMatrix t;
  MachTree::GetNodeTransform(*part, *a, t);
  // Carries the coordinate system through the part into a. With the part moved by (100, 0, 0)
  // without rotation and the coordinate system at (10, 5, 0) on it, the origin becomes (110, 5,
  // 0).
  ConcatMatrices(t, cs);
  const TPt3d origin = Translation(t);
  trMatrix m;
  {
    // The braces limit the zeroing to this one transform; the origin was read earlier because it
    // belongs to the start pose.
    MachTree::TempZeroer zero(root, MachTree::Down, MachTree::AllAxes{});
    MachTree::GetNodeTransform(*part, *a, m);
  }
  SetTranslation(m, origin);
  return AddPostDatum(a, name, m);
}

// Orientation and origin are chosen separately. An aligned work plane is oriented like the rotated
// operation frame, any other like the straight part frame turned by the work plane matrix. The
// origin is the straight frame's unless the settings place it at the operation.
NodePtr MakeWorkplane(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& tree) {
  const NodePtr root = tree.Root();
  const NodePtr part = FindByID(NodeID::Part, c.workPiece, root);
  const NodePtr s = FindPostNode(tree, "PostEngine.STRAIGHT.PART", c);
  const NodePtr q = FindPostNode(tree, "PostEngine.ROTATED.OP", c);
  if (!part || !s || !q) return nullptr;
  const NodePtr a = FixedAncestor(part);
  MachRot r;
  StepSvc::GetOpMachRot(c.op, r);
  // The set's rotary axes stand as the operation's rotation state has them (not put back).
  InterpSet set = PostInterpolationSet().Axes();
  // The transforms below depend on the rotary positions, so the angles go in before any of them is
  // read.
  SetInterpSetRotVals(set, 0, r.GetAxisAngles());
  const auto* d = Def();
  const bool aligned = d && d->workplaneInfo.alignType == 1;
  const bool originAtOp = WorkplaneOriginAtOp();
  trMatrix m, other;
  if (aligned) {
    MachTree::GetNodeTransform(*q, *a, m);
    if (!originAtOp) SetTranslation(m, Translation(MachTree::GetNodeTransform(*s, *a, other)));
  } else {
    MachTree::GetNodeTransform(*s, *a, m);
    trMatrix w;
    WorkplaneMatrix(r, w);
    // Only the rotation of w may act: a translation left in it would shift m off the straight
    // frame's origin, which is kept when originAtOp is false. Numbers and class flag are cleared
    // together.
    w.m[0][3] = w.m[1][3] = w.m[2][3] = 0;
    w.cls &= static_cast<int16_t>(~kMatTranslate);
    ConcatMatrices(m, w);
    if (originAtOp) SetTranslation(m, Translation(MachTree::GetNodeTransform(*q, *a, other)));
  }
  return AddPostDatum(a, name, m);
}

NodePtr MakeCuttingCS(bool straight, const AxisStateContext& c, const std::string& name, const NodePtr& root) {
  const NodePtr part = FindByID(NodeID::Part, c.workPiece, root);
  if (!part) return nullptr;
  // Without a station there is no tool to ask: the rotated frame then gets a default matrix, the
  // straight one a null pointer.
  const trMatrix cutting = c.station > 0 ? GetToolCuttingCSMatrix(StationTool(c.station), c.workPiece) : trMatrix{};
  if (!straight) return AddPostDatum(part, name, cutting);
  const NodePtr wp = FindByID(NodeID::WorkPiece, c.workPiece, root);
  if (!wp) return nullptr;
  return MakeStraightFrame(part, FixedAncestor(wp), name, root, c.station > 0 ? &cutting : nullptr);
}

// The polar start frame: the straight part frame seen from the part at the operation's start.
// Without a recorded start state of the operation the frame is the identity.
NodePtr MakePolarStart(const AxisStateContext& c, const std::string& name, const CPostKinematicTree& tree) {
  const NodePtr root = tree.Root();
  const NodePtr part = FindByID(NodeID::Part, c.workPiece, root);
  if (!part) return nullptr;
  trMatrix m;
  PostOpStartState start;
  // The start is looked up for instance 1 whichever instance c names, whereas MakeOpStart asks for
  // c.op itself.
  if (GetOpStartState(OpInstID{c.op.op, 1}, start)) {
    const auto* d = Def();
    const int32_t spindle = d && d->formInfo.oldStyleRotaryInterp ? OpSpindleAxis(GetPostCurOp()) : -1;
    PolarStartMatrixAt(start.axisValues, spindle, part, tree, c, m);
  }
  return AddPostDatum(part, name, m);
}

}  // namespace

// Both states must have the rotary output, and turn is written only on success. A first value of
// 0.5 and a pass value of 1.25 in internal form give a turn of 0.75.
bool OldStylePolarTurn(int32_t spindleAxis, double& turn) {
  const auto* d = Def();
  if (!d || !d->formInfo.oldStyleRotaryInterp) return false;
  CPostInterpolationSet& set = PostInterpolationSet();
  if (!set.CheckRotary(spindleAxis, 2) || !set.CheckRotary(spindleAxis, 28)) return false;
  MachTree::NamedAxisVals saved;
  GetPostAxisVals(saved);
  AxisVal first = OutputValueOfStateNumber(set.GetRotary(spindleAxis), 2);
  AxisVal pass = OutputValueOfStateNumber(set.GetRotary(spindleAxis), 28);
  SetAxisVals(saved);
  turn = pass.ToInternal().value - first.ToInternal().value;
  return true;
}

void PolarStartMatrixAt(const MachTree::NamedAxisVals& start, int32_t spindleAxis, const NodePtr& part,
                        const CPostKinematicTree& tree, const AxisStateContext& c, trMatrix& out) {
  // Reset first, so an early return or a missing straight frame leaves the default matrix.
  out = trMatrix{};
  const NodePtr root = tree.Root();
  if (!root || !part) return;
  MachTree::AxisSaver keep(root, MachTree::Down, MachTree::AllAxes{});
  double turn = 0;
  const bool turned = spindleAxis >= 0 && OldStylePolarTurn(spindleAxis, turn);
  MachTree::SetNamedAxisVals(root, MachTree::Down, MachTree::AllAxes{}, start);
  // Must follow the start values, which would otherwise overwrite it. The turn replaces the
  // recorded position of that axis and is not added to it.
  if (turned) {
    // An old-style polar post starts the pass with the table turned by what it turned since
    // the operation's first cut.
    if (const MachTree::AxisNodePtr& r = PostInterpolationSet().Axes().rotary[0].node) r->set_state(turn);
  }
  if (const NodePtr s = FindPostNode(tree, "PostEngine.STRAIGHT.PART", c)) MachTree::GetNodeTransform(*s, *part, out);
}

bool WorkplaneOriginAtOp() {
  if (LegacyModeCommands()) return PostOutput().csOffset;
  const auto* d = Def();
  return d && d->workplaneInfo.originType == 1;
}

// A rotation other than 0 needs the running instance, an active rotation loop and the definition's
// consent. An empty list falls back to coordinate system 0; of a longer one only the first entry
// counts.
trMatrix& PostOpCSMatrix(trMatrix& out, const AxisStateContext& c) {
  if (c.op.op < 1) ThrowPostException("Invalid Op for CS node");
  int32_t rotation = 0;
  const PostLoopState& loop = GetPostLoopState();
  const auto* d = Def();
  if (IsCurrentOp(c.op) && loop.inRotationLoop && d && d->workplaneInfo.useCurrentRotation)
    rotation = loop.rotationIndex;
  const std::vector<int16_t> list = ProgCSList(c.op, rotation);
  const int16_t cs = list.empty() ? 0 : list.front();
  out = *GetCSMatrix(cs);
  return out;
}

std::vector<int16_t> GetOpInstanceCSList(const OpInstID& op) {
  // Here the running index is passed for the current instance whatever the loop flag and the
  // definition say, unlike in PostOpCSMatrix.
  return ProgCSList(op, IsCurrentOp(op) ? GetPostLoopState().rotationIndex : 0);
}

int16_t GetOpInstanceCS(const OpInstID& op) {
  const std::vector<int16_t> list = GetOpInstanceCSList(op);
  return list.empty() ? 0 : list.front();
}

// The two conventions exclude each other: under legacy commands the half turn is not tried, and a
// part that is not a lathe part keeps matrix 7 unchanged.
trMatrix& ToolPlaneMatrix(MachRot& r, trMatrix& out) {
  out = r.UpdateMatrix(7);
  if (LegacyModeCommands()) {
    if (PostRun().lathePart && (r.tool <= 0 || StepSvc::GetToolType(r.tool) != 1)) {
      // Z is copied out before MatrixFromAxes overwrites the matrix; it is the only direction
      // handed on.
      const TPt3d z{out.m[0][2], out.m[1][2], out.m[2][2]};
      MatrixFromAxes(out, z, nullptr, nullptr);
    }
  } else if (out.m[1][1] < -0.99999974) {
    // A work plane whose Y points along -Y is turned half a revolution about Z.
    trMatrix half;
    const double a = 180.0 * M_PI / 180.0;
    // The limit on m[1][1] allows a tilt of about 0.04 degrees. Turning about the plane's own Z
    // takes a Y axis of (0, -1, 0) to (0, 1, 0), reverses X and leaves Z alone.
    RotationMatrix(half, TPt3d{0, 0, 1}, std::sin(a), std::cos(a));
    ConcatMatrices(out, half);
  }
  return out;
}

trMatrix& WorkplaneMatrix(MachRot& r, trMatrix& out) {
  out = r.UpdateMatrix(6);
  trMatrix tool;
  ToolPlaneMatrix(r, tool);
  return ConcatMatrices(out, tool);
}

NodePtr MakeOpFrame(OpFrameKind kind, const AxisStateContext& c, const std::string& name,
                    const CPostKinematicTree& tree) {
  const NodePtr root = tree.Root();
  if (!root) return nullptr;
  switch (kind) {
    case OpFrameKind::RotatedOp: return MakeRotatedOp(c, name, root);
    case OpFrameKind::RotatedCuttingCS: return MakeCuttingCS(false, c, name, root);
    case OpFrameKind::StraightCuttingCS: return MakeCuttingCS(true, c, name, root);
    case OpFrameKind::OpStartOp: return MakeOpStart(c, name, root);
    case OpFrameKind::OpStartOpPolar: return MakePolarStart(c, name, tree);
    case OpFrameKind::OpStartWorkplane: return MakeWorkplane(c, name, tree);
  }
  return nullptr;
}

trMatrix GetToolCuttingCSMatrix(int32_t tool, int32_t workPiece) {
  trMatrix m;
  GetToolDefToCuttingPlaneByNumber(tool, workPiece, m);
  return m;
}

// Works on its own copy, because ToolMatrix changes the angles of the state it holds.
LatheToolFrame::LatheToolFrame(const MachRot& rot) : rot_(std::make_unique<MachRot>(rot)) {}
LatheToolFrame::~LatheToolFrame() = default;

const trMatrix& LatheToolFrame::ToolMatrix() {
  if (!tool_) {
    MachRot& r = *rot_;
    r.angles[0].x = 0;
    r.angles[0].z = 0;
    // The angles have just changed, so matrices kept from the old ones must go before UpdateMatrix
    // is asked.
    r.DropMatrices();
    tool_ = std::make_unique<trMatrix>(GetToolCuttingCSMatrix(r.tool, r.workpiece));
    InvertMatrix(*tool_);
    ConcatMatrices(*tool_, r.UpdateMatrix(1));
  }
  return *tool_;
}

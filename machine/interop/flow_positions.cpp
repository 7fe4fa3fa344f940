/*
 * Finds where a flow's tool stands relative to its work piece around an operation, and writes the
 * moves that bring it there. A FlowState first settles the tool, turret group, work piece and
 * interpolation set of the current or the next operation. The position then comes either from the
 * machine tree, with the state's tool mounted, or from a toolpath point carried into the work
 * piece's reference system. Replays move the tree's axes, so the functions that read a position
 * from it work under a TreeSaver: save, mount, replay, read, and restore on return. Other code
 * reaches the main functions through the services table filled in at the end.
 */
#include "machine/interop/flow_positions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "document/op_link_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "machine/def/mach_def.h"
#include "machine/interop/axis_items.h"
#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_writers.h"
#include "machine/interop/link_params.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/interop/park_moves.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"

namespace {

const FlowInfo* Flow(ProgItr* itr, int32_t flow) { return itr ? itr->flow_info(flow) : nullptr; }

// Saves every axis value of the iterator's tree and puts them back when it goes.
struct TreeSaver {
  // A null iterator or one without a tree leaves the saver empty, and the object then does
  // nothing.
  explicit TreeSaver(ProgItr* itr) {
    if (itr && itr->GetTree()) saver = std::make_unique<MachTree::AxisSaver>(itr->GetTree(), MachTree::Down, all);
  }
  // Declared ahead of the saver that is made with it: members are destroyed in reverse order, so
  // the filter outlives the saver.
  MachTree::AllAxes all;
  std::unique_ptr<MachTree::AxisSaver> saver;
};

// Collects what a position needs from one side of the flow, with fallbacks. The tool is the
// operation's, then the one its turret group holds, then 0. The work piece is the flow's, then the
// group's, then 1. A flow without info gives a state with just the iterator and flow number filled
// in.
FlowState MakeState(ProgItr* itr, int32_t flow, bool next) {
  FlowState s;
  s.itr = itr;
  s.flow = flow;
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return s;
  const OpInst& inst = next ? f->NextOp : f->CurOp;
  s.turret_group = next ? f->NextTG : f->CurTG;
  // The turret group is settled before the tool and the work piece because both fall back on it. A
  // next side without a group keeps the current one.
  if (s.turret_group < 1) s.turret_group = f->CurTG;
  s.tool = inst.id.op >= 1 ? int16_t(GetOpTool(inst.id.op)) : 0;
  if (s.tool < 1) s.tool = int16_t(itr->GetTGToolNum(s.turret_group));
  if (s.tool < 1) s.tool = 0;
  s.workpiece = next ? f->NextWP : f->CurWP;
  if (s.workpiece < 1) s.workpiece = itr->GetTGCurWP(s.turret_group);
  if (s.workpiece < 1) s.workpiece = 1;
  s.axis_set = next ? f->NextAxisSet : f->CurAxisSet;
  // This points into the flow's own info and is no copy, so the state must not be used after that
  // info has gone or changed.
  s.interp = next ? &f->NextInterp : &f->CurInterp;
  return s;
}

// A state's position is measured at its own tool. Before a tool change the tree holds the tool
// going out, not the state's: the state's tool is mounted at its position for the length of the
// computation (its turret indexed to it), so that the entry moves written for the state hold that
// tool and the position read back is that tool's point, at its own mount below its holder.
void MountStateTool(const FlowState& s, MachTree::TempLoadedTool& mount) {
  // Nothing is mounted when the state has no tool, the group has no node or the tool is already
  // there. The mount object belongs to the caller and has to live until the position has been
  // read.
  TGState* tg = s.itr && s.tool >= 1 ? s.itr->tg_state(s.turret_group) : nullptr;
  if (!tg || !tg->Node) return;
  if (tg->Tool && tg->ToolValid && tg->tool_number() == s.tool) return;
  mount.load(tg->Node, s.tool);
}

// The node a state's position is measured at: the state's tool as the tree holds it, else (no
// tool, or one the group has no position for) the turret group.
MachTree::NodePtr StateToolNode(const FlowState& s) {
  TGState* tg = s.itr ? s.itr->tg_state(s.turret_group) : nullptr;
  if (!tg || !tg->Node) return nullptr;
  if (s.tool >= 1) {
    if (tg->Tool && tg->ToolValid && tg->tool_number() == s.tool) return tg->Tool;
    // The search stays below the group's node, so the same tool number under another group is not
    // taken.
    if (MachTree::NodePtr n = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::Tool, s.tool, 0}, tg->Node,
                                                     MachTree::Down))
      return n;
  }
  return tg->Node;
}

// The position of the state's tool (without one, its turret group) in its work piece's frame:
// the part datum's, where the replay places toolpath points and the operations' reference
// coordinate systems lie. The work-piece node itself stands off it by the part offset.
FlowMachinePos StatePos(const FlowState& s) {
  FlowMachinePos p;
  if (!s.itr) return p;
  // Lives to the end of the function, so the tool is still mounted when its matrix is read below.
  MachTree::TempLoadedTool mount;
  MountStateTool(s, mount);
  MachTree::NodePtr wp = FrameNodeFor(s.itr->GetWPNode(s.workpiece));
  MachTree::NodePtr tool = StateToolNode(s);
  if (wp && tool) {
    // The tool's origin goes through the tool's matrix and back through the inverse of the work
    // piece's frame. With no rotation, a tool at x 100 and a datum at x 30 give x 70. If either
    // node is missing the position keeps its default.
    TPt3d origin{0, 0, 0};
    TransformPos(origin, tool->matrix());
    TransformPos(origin, wp->GetInverseMatrix());
    p.pos = origin;
  }
  if (s.interp) {
    // The rotary and system values are read from the axes as they stand now, so a path that should
    // count must have been replayed before this.
    p.rot = GetInterpSetRotVals(*s.interp);
    if (s.interp->system) {
      double v[6];
      GetMachAxisPositions(v, *s.interp->system);
      p.extra.assign(v, v + 6);
    }
  }
  return FlowMachinePos::WithInterpSet(p, s.interp);
}

// Turns a toolpath point into a flow position under the given rotation. With carry set, the point
// first goes from cs to the reference system of that system's work piece; cs 0 leaves it alone.
// The mask is not set here: WriteMovesToFlowPos takes the axes to move as an argument of its own.
FlowMachinePos PosOfPoint(const TPt3d& point, int16_t cs, bool carry, MachRot& rot) {
  TPt3d p = point;
  if (carry && cs != 0) TransformPosCS(p, cs, GetWPRefCS(GetCSWorkpiece(cs)), true);
  const StepPoint sp = MakeStepPoint(p, rot);
  FlowMachinePos out;
  out.pos = sp.pos;
  out.rot = sp.rot;
  if (sp.axes) out.extra.assign(sp.axes->begin(), sp.axes->end());
  return out;
}

// Finds the first or last motion of the path and leaves out untouched when there is none.
bool MotionPos(CPath& path, bool last, bool isMill, int16_t cs, MachRot& rot, FlowMachinePos& out) {
  if (!path.is_open()) return false;
  const int32_t n = path.count();
  CFeature f;
  for (int32_t k = 0; k < n; ++k) {
    // Backwards for the last motion: with 5 elements, k = 0 looks at element 4.
    const int32_t i = last ? n - 1 - k : k;
    if (!path.get(i, f) || !IsPathMotionType(f.type)) continue;
    // A machine-axis move carries its own angles and mask, so its point is used without a change
    // of system and rot is not consulted. The start angles are at byte 0 of the block and the end
    // angles at byte 24.
    if (uint8_t* b = f.abc_block()) {
      FlowMachinePos p;
      p.pos = last ? f.end() : f.start();
      double r[3];
      std::memcpy(r, b + (last ? 24 : 0), 24);
      p.rot = {r[0], r[1], r[2]};
      int32_t mask;
      std::memcpy(&mask, b + (last ? kABCMaskEnd : kABCMaskStart), 4);
      p.mask = mask & 63;
      out = p;
      return true;
    }
    // Lathe points are carried from cs into the reference system, mill points are taken as they
    // stand.
    out = PosOfPoint(last ? f.end() : f.start(), cs, !isMill, rot);
    return true;
  }
  return false;
}

InstanceRef ExitRef(const FlowInfo& f) {
  InstanceRef r;
  // The reference points into the flow info, so it must not outlive it. The same holds for
  // EntryRef.
  r.inst = &f.CurOp;
  r.repeat_index = -1;
  // At least one pass, so a ZPasses of 0 still names one repeat.
  r.repeat_count = std::max<int32_t>(f.ZPasses, 1);
  r.pattern_index = -1;
  r.wrap_index = -1;
  r.feature_index = -1;
  r.reversed = true;  // read backwards from the end
  return r;
}

InstanceRef EntryRef(const FlowInfo& f) {
  InstanceRef r;
  r.inst = &f.NextOp;
  return r;
}

// Shared by the exit and the entry moves: next picks the entering operation and its entry point,
// otherwise the current operation and its exit point.
void OffPartMoves(ProgItr* itr, int32_t flow, bool next, MachRot& rot, CPath& path) {
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return;
  const OpInst& inst = next ? f->NextOp : f->CurOp;
  // The orientation comes first because the position below is worked out from the rotation. The
  // mask names the rotary axes it sets, and the moves are written for those alone.
  const int32_t mask = SetOffPartOrientation(rot, inst.id.op);
  const FlowState state = MakeState(itr, flow, next);
  FlowMachinePos pos;
  TPt3d ref;
  const bool hasRef = next ? OpPathEntryPoint(inst.id.op, ref) : OpPathExitPoint(inst.id.op, ref);
  if (hasRef) {
    pos = PosOfPoint(ref, GetOpCS(inst.id.op), true, rot);
  } else {
    // Park coordinates of the automatic park locations are not available: the axes stay where
    // they are and the state's position is taken.
    TreeSaver keep(itr);
    pos = StatePos(state);
  }
  // Both branches end with the angles chosen above. Without this line, the branch that reads the
  // tree would write the orientation the machine has now.
  pos.rot = rot.GetAngles();
  WriteMovesToFlowPos(pos, mask, state, path);
}

}  // namespace

FlowState FlowState::OfCurrent(ProgItr* itr, int32_t flow) { return MakeState(itr, flow, false); }
FlowState FlowState::OfNext(ProgItr* itr, int32_t flow) { return MakeState(itr, flow, true); }

FlowMachinePos FlowMachinePos::OfState(ProgItr* itr, int32_t flow, bool next) {
  // No path is played here, but mounting the state's tool can index its turret, and that has to be
  // undone as well.
  TreeSaver keep(itr);
  return StatePos(MakeState(itr, flow, next));
}

FlowMachinePos FlowMachinePos::AfterPath(CPath& path, ProgItr* itr, int32_t flow, bool next) {
  // Declared ahead of the mount and so destroyed after it: the tool comes off first, then the axis
  // values go back.
  TreeSaver keep(itr);
  const FlowState state = MakeState(itr, flow, next);
  // Mounted before the replay: the path's node positions hold the state's tool.
  MachTree::TempLoadedTool mount;
  MountStateTool(state, mount);
  ReplayPathAxes(path, itr);
  return StatePos(state);
}

FlowMachinePos FlowMachinePos::WithInterpSet(const FlowMachinePos& pos, const InterpSet* set) {
  FlowMachinePos out = pos;
  out.mask = InterpSetAxisMask(set);
  return out;
}

// Turns rot to the operation's off-part orientation and answers the rotary axes concerned as bits
// 8, 16 and 32 for A, B and C. An operation that gives no orientation answers 0 and leaves rot as
// it was.
int32_t SetOffPartOrientation(MachRot& rot, int16_t op) {
  if (OpUsesCSOrients(op)) {
    trRotHint hint;
    StepSvc::GetOpRotHint(op, hint);
    rot.SetFromCS(GetOpCS(op), hint, false);
    // Axis indexes of 2, 0 and -1 give 32 | 8 = 40; the unused place adds nothing.
    int32_t mask = 0;
    for (int i = 0; i < 3; ++i)
      if (rot.axis_index[i] >= 0 && rot.axis_index[i] <= 2) mask |= 8 << rot.axis_index[i];
    return mask;
  }
  double values[3] = {0, 0, 0};
  int32_t mask = 0;
  GetOpExplicitOrients(&mask, op, values);
  if (mask) {
    // Starts from the present angles, so an axis outside the mask keeps its value. With mask 16
    // just the B angle changes.
    TPt3d a = rot.GetAngles();
    if (mask & 8) a.x = values[0];
    if (mask & 16) a.y = values[1];
    if (mask & 32) a.z = values[2];
    rot.angles[0] = a;
    // Matrices kept in rot belong to the old angles and have to go whenever the angles are written
    // directly. The same call follows the other direct changes to the angles here.
    rot.DropMatrices();
  }
  return mask;
}

// Sets rot for a lathe operation in one of three ways: from the work piece's reference system,
// from the tool-axis vector of the first path feature, or by the tool axis's angle alone.
void SetLatheOpRotation(const OpInst& inst, MachRot& rot) {
  const int16_t op = inst.id.op;
  const int16_t tool = op >= 1 ? int16_t(GetOpTool(op)) : 0;
  const int32_t wp = op >= 1 ? StepSvc::GetOpWorkpiece(op) : 1;
  if (StepSvc::GetToolType(tool) != 1) {
    const int32_t toolAxis = rot.tool_axis;
    // Read before SetFromCS works on rot. The other angles are cleared afterwards and this one is
    // put back, so the tool axis alone keeps its turn.
    const double kept = toolAxis >= 0 && toolAxis <= 2 ? (&rot.angles[0].x)[toolAxis] : 0.0;
    trRotHint hint;
    rot.SetFromCS(GetWPRefCS(wp), hint, false);
    rot.angles[0] = {0, 0, 0};
    if (toolAxis >= 0 && toolAxis <= 2) (&rot.angles[0].x)[toolAxis] = kept;
    rot.DropMatrices();
    return;
  }
  if (OpPathHasIJK(op)) {
    InstanceRef ref;
    ref.inst = &inst;
    CFeature f;
    if (FirstPathFeature(ref, nullptr, f)) {
      TPt3d axis = f.start_ijk();
      // Y is mirrored here just as LatheOpStartPos mirrors the point, so that vector and point
      // stay in step for these operations.
      if (IsOpToolCutDirMatch(op)) axis.y = -axis.y;
      const int16_t ref_cs = GetWPRefCS(wp);
      // The vector is given in the operation's system. It is carried to the reference system, a
      // matrix is built about it there, and the reference system's own matrix is joined on before
      // the result becomes a temporary system.
      TransformVecCS(axis, GetOpCS(op), ref_cs);
      trMatrix m;
      MatrixFromAxes(m, axis, nullptr, nullptr);
      ConcatMatrices(m, *GetCSMatrix(ref_cs));
      trRotHint hint;
      rot.SetFromCS(AddTempCS(m, wp), hint, false);
      return;
    }
  }
  // Also reached when the path has tool-axis vectors but no first feature could be read. The other
  // two angles stay as they came.
  if (rot.tool_axis >= 0 && rot.tool_axis <= 2) {
    (&rot.angles[0].x)[rot.tool_axis] = MachRotToolAngle(rot);
    rot.DropMatrices();
  }
}

FlowMachinePos LatheOpStartPos(const OpInst& inst, int16_t cs, MachRot& rot, bool reversed) {
  // The rotation must be set before the point is converted, since PosOfPoint works with rot.
  SetLatheOpRotation(inst, rot);
  TPt3d p{0, 0, 0};
  if (reversed)
    OpPathExitPoint(inst.id.op, p);
  else
    OpPathEntryPoint(inst.id.op, p);
  if (IsOpToolCutDirMatch(inst.id.op)) p.y = -p.y;
  return PosOfPoint(p, cs, true, rot);
}

// Answers the coordinate systems in use where the current operation ends and leaves the rotation
// there in rot. A flow without info gives an empty list and does not touch rot.
std::vector<int16_t> ComputeExitState(ProgItr* itr, int32_t flow, MachRot& rot) {
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return {};
  const OpInst& cur = f->CurOp;
  StepSvc::GetOpMachRot(cur.id, rot);
  std::vector<int16_t> list;
  if (IsMillOp(cur.id.op)) {
    ScanData data;
    data.exit = true;
    data.reference = InterOpSvc::GetFlowValue(itr, flow);
    data.side = InterOpSvc::GetFlowStateFlag(itr, flow);
    TPt3d point;
    // The scan runs backwards from the operation's end, as ExitRef sets it up. The list and the
    // rotation go to the caller, the point does not.
    ScanOpInstance(ExitRef(*f), data, nullptr, list, &point, &rot);
    return list;
  }
  if (OpEndsOffPart(cur.id.op))
    SetOffPartOrientation(rot, cur.id.op);
  else
    SetLatheOpRotation(cur, rot);
  return GetOpProgCSList(cur, 0);
}

namespace {

// The entry's park axes: types 0, 1 and 5, no system axis, and none of the next interpolation
// set's own axes (the approach moves those).
bool EntryParkAxis(const MachTree::AxisNode& node, int32_t type, const InterpSet* set) {
  if (type != 0 && type != 1 && type != 5) return false;
  // Searching from position 0 alone makes this a test for names that begin with the prefix.
  if (node.name().rfind("SystemAxis:", 0) == 0) return false;
  if (!set) return true;
  const bool rotary = node.axis_type() == MachTree::AxisNode::Rotary;
  // Axes are matched by node address and not by name, so the set must come from the same tree as
  // the node.
  if (!rotary) {
    for (const InterpSetAxis& a : set->linear)
      if (a.node.get() == &node) return false;
  } else {
    for (const InterpSetAxis& a : set->rotary)
      if (a.node.get() == &node) return false;
  }
  return true;
}

// The park block an operation's own toolpath begins with, for the flow's axis set.
bool LeadingParkBlock(ProgItr* itr, int32_t flow, int16_t op, const std::string& axisSet, CPath& out) {
  if (op < 1) return false;
  CPath own = OpenOpToolpath(op, false);
  // The operation's path is local, so the block is passed on through out, which the callers open
  // beforehand.
  return own.is_open() && ReadLeadingParkLoc(own, itr, FlowAxisSetID{axisSet, flow}, out);
}

}  // namespace

// Writes the moves into the next operation and hands back its coordinate systems and rotation. The
// sources follow an order: automatic park moves, then the park block of a lathe operation's own
// toolpath, then its off-part entry, then the start point.
void BuildEntryPath(ProgItr* itr, int32_t flow, const TPt3d* rotVals, std::vector<int16_t>& cs, MachRot& rot,
                    CPath& path) {
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return;
  const OpInst& next = f->NextOp;
  const int16_t N = next.id.op;
  const FlowState state = MakeState(itr, flow, true);
  // 1. The moves to the entry's automatic park location, played on the tree while the entry is
  // worked out (then put back).
  CPath E;
  E.open(2, -1);
  // Declared at this level so that the parked pose lasts until the function returns, as the later
  // steps read the tree.
  std::unique_ptr<TreeSaver> keep;
  if (N >= 1) {
    // An operation without a toolpath counts as starting off the part and uses the off-part park
    // event.
    const bool offNext = !OpHasToolpath(N) || OpStartsOffPart(N);
    const FlowAxisSetID fas{f->NextAxisSet, flow};
    if (const CAutoParkInfo* a = itr->GetMachDef().auto_park_loc(CAutoParkID{offNext ? OffPartParkEvent : OnPartParkEvent, fas})) {
      const InterpSet* set = state.interp;
      WriteParkLocMoves(itr, ParkLocID{a->park_loc, fas},
                        [set](const MachTree::AxisNode& node, int32_t type) { return EntryParkAxis(node, type, set); },
                        E);
      if (E.count() > 0) {
        // Saved before the replay; the other way round, the parked pose itself would be saved and
        // later restored.
        keep = std::make_unique<TreeSaver>(itr);
        ReplayPathAxes(E, itr);
      }
    }
  }
  // 2. The rotation of the next operation.
  StepSvc::GetOpMachRot(next.id, rot);
  // Rotary values from the caller replace the angles found for the operation, so this has to
  // follow GetOpMachRot.
  if (rotVals) {
    rot.angles[0] = *rotVals;
    rot.DropMatrices();
  }
  if (!IsMillOp(N)) {
    // 3. A lathe operation or none: the park block its toolpath begins with (the rotation takes
    // the rotary values it reaches), else its off-part entry or its start.
    cs = GetOpProgCSList(next, 0);
    CPath lead;
    lead.open(2, -1);
    if (N >= 1 && LeadingParkBlock(itr, flow, N, f->NextAxisSet, lead)) {
      path.clear();
      lead.copy_to(path);
      if (state.interp) {
        // An inner saver for this block alone: the rotary values are read while the lead is
        // played, then the tree goes back to the parked pose and not to the one before it.
        const TreeSaver played(itr);
        ReplayPathAxes(lead, itr);
        rot.angles[0] = GetInterpSetRotVals(*state.interp);
        rot.DropMatrices();
      }
    } else if (N >= 1 && OpStartsOffPart(N)) {
      WriteOffPartEntryMoves(itr, flow, rot, path);
    } else if (N >= 1) {
      const FlowMachinePos p = LatheOpStartPos(next, cs.empty() ? 0 : cs.front(), rot);
      WriteMovesToFlowPos(p, kRotaryAxesMask, state, path);
    }
  } else {
    // 4. A mill operation.
    if (itr->GetMachDef().fixed_start_rotation) {
      rot.angles[0] = {0, 0, 0};
      rot.DropMatrices();
    }
    TPt3d start;
    ScanOpInstance(EntryRef(*f), ScanData{}, nullptr, cs, &start, &rot);
    const FlowMachinePos p = PosOfPoint(start, cs.empty() ? 0 : cs.front(), true, rot);
    WriteMovesToFlowPos(p, kRotaryAxesMask, state, path);
  }
  // 5. The park moves come first.
  if (E.count() > 0) {
    // copy_to adds to the end of its target, so putting the park moves in front takes a detour:
    // the path is set aside, cleared, and filled with the park moves and then its old contents.
    CPath rest;
    rest.open(2, -1);
    path.copy_to(rest);
    path.clear();
    E.copy_to(path);
    rest.copy_to(path);
  }
}

bool LastMotionPos(CPath& path, bool isMill, int16_t cs, MachRot& rot, FlowMachinePos& out) {
  return MotionPos(path, true, isMill, cs, rot, out);
}
bool FirstMotionPos(CPath& path, bool isMill, int16_t cs, MachRot& rot, FlowMachinePos& out) {
  return MotionPos(path, false, isMill, cs, rot, out);
}

// Replaces the path's contents with a node position for the tool and, when there is an
// interpolation set, one axis move for the set's axes.
void WriteMovesToFlowPos(const FlowMachinePos& pos, int32_t rotMask, const FlowState& state, CPath& path) {
  if (!path.is_open()) return;
  path.clear();
  NodePosition rec;
  rec.valid = true;
  rec.id = MachTree::NodeID{MachTree::NodeID::Tool, {state.tool, 0}};
  rec.pos = pos.pos;
  rec.mask = 63;
  rec.mode = kMoveEnterOp;
  if (state.interp) {
    const InterpSetInfo ids = MakeInterpSetIDs(*state.interp);
    for (int i = 0; i < 7; ++i) rec.related[i] = ids.ids[i];
  }
  // The node position has to come before the axis move. On replay it makes the tree hold the tool,
  // and the linear items after it are then read as the tool's coordinates in the work piece's
  // frame and not as machine values.
  WriteNodePosition(rec, kMoveEnterOp, path);
  if (!state.interp) return;
  AxisMoveList items;
  const double xyz[3] = {pos.pos.x, pos.pos.y, pos.pos.z};
  const double abc[3] = {pos.rot.x, pos.rot.y, pos.rot.z};
  for (const InterpSetAxis& a : state.interp->linear)
    if (a.node && a.node->axis_index() >= 0 && a.node->axis_index() <= 2)
      AddAxisItem(items, MakeAxisItem(a.node->name(), kAxisItemAbsolute, xyz[a.node->axis_index()]));
  for (const InterpSetAxis& a : state.interp->rotary) {
    const int32_t bit = RotaryAxisBit(a);
    // The mask decides which rotary axes are written: with 8 just an A axis gets an item. An empty
    // slot gives bit 0 and is passed over.
    if (bit && (rotMask & bit))
      AddAxisItem(items, MakeAxisItem(a.node->name(), kAxisItemShortWay, abc[a.node->axis_index()]));
  }
  if (state.interp->system)
    for (size_t i = 0; i < state.interp->system->size() && i < pos.extra.size(); ++i)
      if (const auto& n = (*state.interp->system)[i])
        AddAxisItem(items, MakeAxisItem(n->name(), kAxisItemAbsolute, pos.extra[i]));
  if (items.entries.empty()) return;
  CFeature f;
  if (!f.set_axis_move_list(kFeatAxisMove, items)) return;
  MarkAxisMoveClass(f, kMoveEnterOp);
  path.append(f);
}

void WriteOffPartExitMoves(ProgItr* itr, int32_t flow, MachRot& rot, CPath& path) {
  OffPartMoves(itr, flow, false, rot, path);
}
void WriteOffPartEntryMoves(ProgItr* itr, int32_t flow, MachRot& rot, CPath& path) {
  OffPartMoves(itr, flow, true, rot, path);
}

// Writes the moves to the current operation's position. The sources are tried in order: the park
// block its toolpath begins with, the off-part exit of a lathe operation, the lathe start point,
// and for a mill the point found by a scan from the start.
void WriteOpPositionMoves(ProgItr* itr, int32_t flow, CPath& path) {
  const FlowInfo* f = Flow(itr, flow);
  if (!f) return;
  const OpInst& cur = f->CurOp;
  MachRot rot;
  StepSvc::GetOpMachRot(cur.id, rot);
  const FlowState state = MakeState(itr, flow, false);
  // The park block the operation's toolpath begins with gives its position.
  CPath lead;
  lead.open(2, -1);
  // An open path is required before the block is copied; the writers below test it through
  // WriteMovesToFlowPos.
  if (path.is_open() && LeadingParkBlock(itr, flow, cur.id.op, f->CurAxisSet, lead)) {
    path.clear();
    lead.copy_to(path);
    return;
  }
  if (!IsMillOp(cur.id.op)) {
    if (OpEndsOffPart(cur.id.op)) {
      WriteOffPartExitMoves(itr, flow, rot, path);
      return;
    }
    const std::vector<int16_t> cs = GetOpProgCSList(cur, 0);
    WriteMovesToFlowPos(LatheOpStartPos(cur, cs.empty() ? 0 : cs.front(), rot), kRotaryAxesMask, state, path);
    return;
  }
  InstanceRef ref;
  ref.inst = &cur;
  std::vector<int16_t> cs;
  TPt3d p;
  ScanOpInstance(ref, ScanData{}, nullptr, cs, &p, &rot);
  WriteMovesToFlowPos(PosOfPoint(p, cs.empty() ? 0 : cs.front(), true, rot), kRotaryAxesMask, state, path);
}

// Moves the first tool position of the entry to the given point and stops there. Positions of
// other nodes and initial positions are passed over.
void SetEntryStart(CPath& entry, const FlowMachinePos& pos) {
  if (!entry.is_open()) return;
  CFeature f;
  for (int32_t i = 0; i < entry.count(); ++i) {
    if (!entry.get(i, f) || f.type != kFeatSetNodePos) continue;
    uint8_t* rec = f.node_pos_block();
    if (!rec) continue;
    NodePosition p = ReadNodePosRec(rec);
    if (p.id.type != MachTree::NodeID::Tool) continue;
    // Only the point changes. The related ids, mask and mode stay, so the element still belongs to
    // the same interpolation set.
    p.pos = pos.pos;
    WriteNodePosRec(p, rec);
    // f is a copy of the element, so the path changes only with this put.
    entry.put(i, f);
    return;
  }
}

void CarryEntryAxisMoves(CPath& entry, CPath& exitSide, ProgItr* itr) {
  if (!entry.is_open() || !itr) return;
  bool wanted = false;
  CFeature f;
  for (int32_t i = 0; i < entry.count() && !wanted; ++i) {
    if (!entry.get(i, f)) continue;
    if (const uint8_t* rec = f.node_pos_block()) {
      const NodePosition p = ReadNodePosRec(rec);
      wanted = p.id.type == MachTree::NodeID::Tool || p.id.type == MachTree::NodeID::TouchOff;
    }
  }
  if (!wanted) return;
  TreeSaver keep(itr);
  std::vector<NodePosition> collected;
  if (exitSide.is_open())
    for (int32_t i = 0; i < exitSide.count(); ++i)
      if (exitSide.get(i, f)) CollectNodePositions(collected, f);
  ReplayPathAxes(entry, itr);
  // The reconciliation of the entry's node positions with the collected ones belongs to the
  // iterator's replay and is not built yet: the paths are left as they are.
}

void ReplayPathAxes(CPath& path, ProgItr* itr) {
  if (itr) ReplayPathAxes(path, itr->GetTree());
}

void InstallFlowPositionServices() {
  // Starts from the services already installed, so that entries set elsewhere survive. A fresh
  // struct would wipe them.
  InterOpServices s = GetInterOpServices();
  s.ComputeExitState = ComputeExitState;
  s.BuildEntryPath = BuildEntryPath;
  s.FlowPosOfState = [](ProgItr* itr, int32_t flow, bool next, FlowMachinePos& out) {
    // OfState does not report a flow without info but answers a default position. Testing here
    // lets the caller tell the two apart, and out stays untouched on false.
    if (!itr || !itr->flow_info(flow)) return false;
    out = FlowMachinePos::OfState(itr, flow, next);
    return true;
  };
  s.FlowPosAfterPath = [](CPath& path, ProgItr* itr, int32_t flow, bool next, FlowMachinePos& out) {
    if (!itr || !itr->flow_info(flow)) return false;
    out = FlowMachinePos::AfterPath(path, itr, flow, next);
    return true;
  };
  s.LastMotionPos = LastMotionPos;
  s.FirstMotionPos = FirstMotionPos;
  s.SetEntryStart = SetEntryStart;
  s.CarryEntryAxisMoves = CarryEntryAxisMoves;
  // The changes were made on a copy and take effect together with this call.
  SetInterOpServices(s);
}

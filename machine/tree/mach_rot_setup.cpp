// Setting up a machine rotation state.
#include "machine/tree/mach_rot_setup.h"

#include <cmath>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/rot_solutions.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "services/callback_lists.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// The cached tree: one shared owner, never posed; every caller works on a deep copy.
NodePtr gCachedTree;
FlowAngleMemoryFn gFlowAngles = nullptr;

constexpr double kEps = kRotAngleTol;

double& AngleAt(TPt3d& t, int32_t k) { return k == 0 ? t.x : k == 1 ? t.y : t.z; }
double AngleOf(const TPt3d& t, int32_t k) { return k == 0 ? t.x : k == 1 ? t.y : t.z; }
TPt3d UnitAxis(int32_t k) { return k == 0 ? TPt3d{1, 0, 0} : k == 1 ? TPt3d{0, 1, 0} : TPt3d{0, 0, 1}; }
// Squared length, so the limits compared with it are squared too: 4e-10 stands for a length of
// 2e-5.
double Len2(const TPt3d& v) { return Dot(v, v); }

void SetLimits(MachAxis& a, bool limited, double mn, double mx) {
  a.data.limited = limited ? 1 : 0;
  a.data.min = mn;
  a.data.max = mx;
}

// A tool-side axis of index 0 or 1 without limits on a work piece that spins the part turns
// only half a turn each way.
void LatheDefault(MachAxis& a, int32_t w) {
  // Runs after the axis's own limits are stored, because a limited axis keeps them; index and side
  // have to be set by then as well.
  if (!a.part_side && (a.axis_index == 0 || a.axis_index == 1) && !a.data.limited && IsLatheWP(w))
    SetLimits(a, true, -180, 180);
}

// Direction from work piece 1's coordinates into work piece w's.
TPt3d WP1ToWP(TPt3d v, int32_t w) {
  // Goes through the frame both placements share: out of work piece 1, then into w by the inverse.
  // TransformNorm turns a direction without moving it, and a null matrix leaves that step out.
  if (w == 1) return v;
  if (const trMatrix* p = GetWPPlacementMatrix(1)) TransformNorm(v, *p);
  if (const trMatrix* q = GetWPPlacementInvMatrix(w)) TransformNorm(v, *q);
  return v;
}

// Makes an axis the machine doesn't have, marked by real = 0. On the tool side the direction is
// negated because turning the tool one way looks, from the part, like turning the part the other
// way; tool-side axes read from the machine are negated likewise.
MachAxis DefaultAxis(int32_t k, bool partSide, int32_t w) {
  MachAxis a;
  a.axis_index = k;
  a.real = 0;
  a.part_side = partSide ? 1 : 0;
  a.data.direction = UnitAxis(k);
  if (!partSide) {
    a.data.direction = WP1ToWP(UnitAxis(k) * -1.0, w);
    LatheDefault(a, w);
  }
  return a;
}

// Completes the list to two with default axes.
int AddDefaults(MachAxis out[3], int n, int32_t w) {
  // With no axis, a mill gets X and then Y on the part side; a lathe gets Z on the part side and
  // then Y on the tool side. With one axis already there, the second is Y, or X if the first is Y;
  // on a mill it takes the first one's side, on a lathe the tool side.
  const bool lathe = IsLatheWP(w);
  if (n == 0) out[n++] = DefaultAxis(lathe ? 2 : 0, true, w);
  if (n == 1) {
    const int32_t k0 = out[0].axis_index;
    if (lathe) out[n++] = DefaultAxis(k0 == 1 ? 0 : 1, false, w);
    else out[n++] = DefaultAxis(k0 == 1 ? 0 : 1, out[0].part_side != 0, w);
  }
  return n;
}

void ClearAxes(MachAxis out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = MachAxis{};
}

NodePtr WorkPieceAbove(const NodePtr& part) {
  return part ? MachTree::FindNodeByType(NodeID::WorkPiece, part, MachTree::Up) : nullptr;
}
NodePtr TurretGroupAbove(const NodePtr& tool) {
  return tool ? MachTree::FindNodeByType(NodeID::TurretGroup, tool, MachTree::Up) : nullptr;
}

// What every set-up ends with: numbers stored, machine axes from the set, matrices dropped.
void FinishSetUp(MachRot& r, int32_t w, int32_t g, int32_t t) {
  r.tool = int16_t(t);
  r.workpiece = w;
  r.turret_group = g;
  r.cs = 0;
  BuildMachAxesFromSet(WorkPieceAbove(r.nodes.workpiece), TurretGroupAbove(r.nodes.tool), r.nodes.set,
                       r.machine_axes);
  r.DropMatrices();
}

void InitForTool(MachRot& r, int32_t w, int32_t g, int32_t t) {
  // The tree comes first: MakeRotTree sets the tool and part nodes that the interpolation set is
  // then built between. The null list admits every axis between them.
  r.node = MakeRotTree(t, w, false, r.nodes.tool, r.nodes.workpiece);
  BuildFlowInterpSet(r.nodes.tool, r.nodes.workpiece, nullptr, r.nodes.set);
  r.interp_angles.clear();
  FinishSetUp(r, w, g, t);
}

void InitFromInfo(MachRot& r, int32_t w, int32_t g, int32_t t, const MachTree::NamedAxisVals& vals,
                  const InterpSetInfo& ids, const InterpAngleMap& memory) {
  r.node = MakeRotTree(t, w, ids.system_axes, r.nodes.tool, r.nodes.workpiece);
  ResolveInterpSetIDs(ids, r.node, r.nodes.set);
  MachTree::SetNamedAxisVals(r.node, MachTree::Down, MachTree::AllAxes(), vals);
  // The angles are read while the saved values are still in the tree. Zeroing comes after that and
  // before FinishSetUp, so the machine axes are built with the set's axes at zero.
  r.angles[0] = GetInterpSetPartRotVals(r.nodes.set);
  r.angles[1] = GetInterpSetToolRotVals(r.nodes.set);
  ZeroInterpSetAxes(r.nodes.set);
  if (&memory != &r.interp_angles) r.interp_angles = memory;
  FinishSetUp(r, w, g, t);
}

void InitFromFlow(MachRot& r, int32_t w, int32_t g, int32_t t, const NodePtr& tree, const InterpSet& set,
                  const InterpAngleMap& memory) {
  const InterpAngleMap keep = memory;  // memory may be the state's own
  r.angles[0] = GetInterpSetPartRotVals(set);
  r.angles[1] = GetInterpSetToolRotVals(set);
  r.node = tree;
  r.nodes.set = set;
  DetachInterpSet(r.node, r.nodes.set);
  // The part datum and turret group are looked up after DetachInterpSet, which is handed r.node,
  // so that they belong to the tree r ends up with. Each is null if the tree lacks it, and without
  // its group the tool stays null too.
  r.nodes.workpiece = r.node ? MachTree::FindNodeByID(NodeID{NodeID::Part, w, 0}, r.node, MachTree::Down) : nullptr;
  r.nodes.tool.reset();
  const NodePtr gn = r.node ? MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, g, 0}, r.node, MachTree::Down)
                            : nullptr;
  if (gn && t > 0) r.nodes.tool = LoadToolOnTG(gn, t, false);
  r.interp_angles = keep;
  FinishSetUp(r, w, g, t);
}

void InitFromFlowState(MachRot& r, const MachRotFlowState& st) {
  ProgItr* itr = st.itr;
  // A value given in st wins, then the iterator's, then 0. The group is settled before the work
  // piece since the iterator finds the current work piece by group.
  const int32_t g = st.tool > 0 ? GetToolTG(st.tool) : (itr ? itr->GetFlowTG(st.flow) : 0);
  const int32_t w = st.workpiece > 0 ? st.workpiece : (itr ? itr->GetTGCurWP(g) : 0);
  const InterpAngleMap* memory = st.angles ? st.angles : (gFlowAngles && itr ? gFlowAngles(itr, st.flow) : nullptr);
  const InterpSet* set = st.set ? st.set : (itr ? itr->GetFlowInterpSet(st.flow) : nullptr);
  const NodePtr tree = itr ? itr->GetTree() : GetMachTreeCopy();
  InitFromFlow(r, w, g, st.tool, tree, set ? *set : InterpSet{}, memory ? *memory : InterpAngleMap{});
}

// The flow's current operation sets up the state (the moves between operations ask this).
void InitForFlow(MachRot& r, ProgItr* itr, int32_t flow) {
  if (!itr || !itr->flow_info(flow)) return;
  MachRotFlowState st;
  st.tool = StepSvc::GetOpTool(itr->GetCurOp(flow));
  st.workpiece = itr->GetFlowWP(flow);
  st.flow = flow;
  st.itr = itr;
  InitFromFlowState(r, st);
}

void SetFromCS(MachRot& r, int16_t cs, const trRotHint& hint, bool flag) {
  const trMatrix* m = GetCSMatrix(cs);
  const TPt3d z = m ? TPt3d{m->m[0][2], m->m[1][2], m->m[2][2]} : TPt3d{0, 0, 1};
  SolveMachRot(r, z, cs, kSolvePositioning, hint, flag);
}

void SetFromToolAxis(MachRot& r, const TPt3d& d, const trRotHint& hint) {
  SolveMachRot(r, d, 0, kSolvePositioning, hint, true);
}

void OnFileEvent(const char*) { DropCachedMachTree(); }

}  // namespace

NodePtr GetMachTreeCopy() {
  // The cached tree has no part datums or mounted tools, which is why MakeRotTree adds them to its
  // copy.
  if (!gCachedTree) gCachedTree = MakeMachTree(the_machine_def, false, false, false);
  return MachTree::CopyTree(gCachedTree);
}

void GetOpMachRot(const OpInstID& op, MachRot& r) {
  const int32_t t = StepSvc::GetOpTool(op.op);
  const int32_t w = StepSvc::GetOpWorkpiece(op.op);
  const int32_t g = t > 0 ? GetToolTG(t) : 0;
  MachTree::NamedAxisVals vals;
  InterpSetInfo ids;
  // Saved axis values are used only if the operation has both a work piece and a tool; otherwise
  // the state starts from the tool's own set-up. The empty map means no remembered angles are
  // carried over.
  if (StepSvc::FindSavedOpState(op, vals, ids) && w > 0 && t > 0) InitFromInfo(r, w, g, t, vals, ids, {});
  else InitForTool(r, w, g, t);
}

void DropCachedMachTree() { gCachedTree.reset(); }
bool HasCachedMachTree() { return gCachedTree != nullptr; }

NodePtr MakeRotTree(int32_t tool, int32_t wp, bool systemAxes, NodePtr& toolNode, NodePtr& partNode) {
  // Cleared first so that a work piece or group not found in the tree leaves null, not the
  // caller's earlier node.
  toolNode.reset();
  partNode.reset();
  NodePtr root = GetMachTreeCopy();
  if (!root) return root;
  if (wp > 0) {
    if (const NodePtr w = MachTree::FindNodeByID(NodeID{NodeID::WorkPiece, wp, 0}, root, MachTree::Down))
      partNode = AddPartDatum(w);
  }
  if (tool > 0) {
    if (const NodePtr g = MachTree::FindNodeByID(NodeID{NodeID::TurretGroup, GetToolTG(tool), 0}, root, MachTree::Down))
      toolNode = LoadToolOnTG(g, tool, false);
  }
  // The six system axes come with the iterator's system-axis set-up, which adds none yet.
  (void)systemAxes;
  return root;
}

void SolveMachRot(MachRot& r, const TPt3d& d, int16_t c, int32_t mode, const trRotHint& hint, bool fromDirection) {
  if (!r.node) {
    r.cs = c;
    r.DropMatrices();
    return;
  }
  MachTree::AxisSaver keep(r.node, MachTree::Down, MachTree::AllAxes());
  InterpNodes& ctx = r.nodes;
  SetInterpSetRotVals(ctx.set, 0, r.GetAxisAngles());
  if (r.tool > 0 && GetToolType(r.tool) == 1) {
    SolveLatheToolRotation(ctx, mode, d);
  } else if (c == 0 || fromDirection || mode != kSolvePositioning) {
    // fromDirection solves for d and passes 0 for the coordinate system, though r.cs still records
    // c below. With c = 5, positioning mode and no fromDirection, the last branch runs instead: it
    // takes c and the remembered angles, and d isn't used.
    ApplyRotarySolution(ctx, mode, hint, d, fromDirection ? int16_t(0) : c);
  } else {
    SolveForCSRemembered(c, ctx, hint, r.interp_angles);
  }
  for (const InterpSetAxis& slot : ctx.set.rotary) {
    if (!slot.node) continue;
    const int32_t k = slot.node->axis_index();
    if (k < 0 || k > 2) continue;
    // angles[0] holds part-side and angles[1] tool-side values; a component whose axis has no slot
    // keeps its earlier value.
    AngleAt(r.angles[slot.side == 1 ? 0 : 1], k) = slot.node->state();
  }
  bool toolOnFirst = false;
  if (ctx.set.rotary[0].node && ctx.tool && ctx.workpiece) {
    trMatrix m;
    MachTree::GetNodeTransform(*ctx.tool, *ctx.workpiece, m);
    const TPt3d z{m.m[0][2], m.m[1][2], m.m[2][2]};
    // True when the tool's Z, seen from the part, lies along the first rotary axis in either
    // sense: the sine between them is at most 2e-5, about 0.001 degrees.
    toolOnFirst = Len2(Cross(z, AxisDirInFrame(ctx.set.rotary[0], *ctx.workpiece))) <= 4e-10;
  }
  r.cs = c;
  r.DropMatrices();
  r.matrices_flag = toolOnFirst ? 1 : 0;
}

int BuildMachAxesFromSet(const NodePtr& W, const NodePtr& G, const InterpSet& set, MachAxis out[3]) {
  ClearAxes(out);
  int n = 0;
  NodePtr F = W;
  if (W && W->id().type == NodeID::WorkPiece) {
    // Results are wanted in the part datum's frame; the work piece itself serves if it has no
    // datum below it.
    F = MachTree::FindNodeByID(NodeID{NodeID::Part, W->id().val.a, 0}, W, MachTree::Down);
    if (!F) F = W;
  }
  for (const InterpSetAxis& slot : set.rotary) {
    const auto* ax = dynamic_cast<const MachTree::RotaryAxisNode*>(slot.node.get());
    if (!ax || !F || n >= 2) continue;
    MachAxis& a = out[n++];
    a.axis_index = ax->axis_index();
    a.real = 1;
    a.part_side = slot.side == 1 ? 1 : 0;
    a.data.zero = ax->zero;
    SetLimits(a, ax->limits.limited, ax->limits.min, ax->limits.max);
    trMatrix toF;
    MachTree::GetNodeTransform(*ax, *F, toF);
    TPt3d dir = ax->direction, centre = ax->center;
    TransformNorm(dir, toF);
    if (a.part_side) {
      TransformPos(centre, toF);
    } else {
      // For a tool-side axis the centre becomes an offset: taken in the turret group's frame, then
      // only turned into the part's directions, with no shift. Without a group it's a position in
      // the part's frame.
      dir = dir * -1.0;
      if (G) {
        trMatrix toG, gToF;
        MachTree::GetNodeTransform(*ax, *G, toG);
        TransformPos(centre, toG);
        MachTree::GetNodeTransform(*G, *F, gToF);
        TransformNorm(centre, gToF);
      } else {
        TransformPos(centre, toF);
      }
    }
    a.data.direction = dir;
    a.data.centre = centre;
  }
  if (n < 2) n = AddDefaults(out, n, W ? W->id().val.a : 0);
  return n;
}

int BuildMachAxesFromDef(int32_t w, int32_t g, MachAxis out[3]) {
  ClearAxes(out);
  int32_t wa[3] = {-1, -1, -1}, ta[2] = {-1, -1};
  GetWPRotAxes(w, &wa[0], &wa[1], &wa[2], false);
  GetTGRotAxes(g, &ta[0], &ta[1]);
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    const int32_t k = wa[i];
    if (k < 0 || k > 2) continue;
    MachAxis& a = out[n++];
    a.axis_index = k;
    a.real = 1;
    a.part_side = 1;
    TPt3d dir = UnitAxis(k), pos{};
    GetWPRotAxisDir(w, k, dir);
    GetWPRotAxisPos(w, k, pos);
    bool limited = false;
    double lim[2] = {0, 0};
    GetWPRotAxisLimits(w, k, &limited, lim);
    SetLimits(a, limited, lim[0], lim[1]);
    a.data.direction = dir;
    a.data.centre = pos;
    a.data.zero = GetWPRotZeroAngle(w, k);
  }
  trMatrix tgToWp;
  GetTGToWPMatrix(g, w, tgToWp);
  // Tool axes are tried second first, and an index the work piece already has is passed over. With
  // wa starting {2, -1} and ta = {1, 2}, index 2 is skipped and 1 is taken, giving a part-side and
  // a tool-side axis.
  for (int i = 1; i >= 0 && n < 3; --i) {
    const int32_t k = ta[i];
    if (k < 0 || k > 2 || k == wa[0] || k == wa[1]) continue;
    MachAxis& a = out[n++];
    a.axis_index = k;
    a.real = 1;
    a.part_side = 0;
    TPt3d dir = UnitAxis(k), pos{};
    GetTGRotAxisDir(g, k, dir);
    GetTGRotAxisPos(g, k, pos);
    bool limited = false;
    double lim[2] = {0, 0};
    GetTGRotAxisLimits(g, k, &limited, lim);
    SetLimits(a, limited, lim[0], lim[1]);
    a.data.zero = GetTGRotAxisZero(g, k);
    dir = dir * -1.0;
    TransformNorm(dir, tgToWp);
    TransformNorm(pos, tgToWp);
    a.data.direction = dir;
    a.data.centre = pos;
    LatheDefault(a, w);
  }
  if (n == 3) {
    // A second axis parallel to the first adds no direction: the next one moves up.
    while (n > 1) {
      const TPt3d d0 = out[0].data.direction, d1 = out[1].data.direction;
      if (Len2(Cross(d0, d1)) > 4e-10) break;
      // With directions Z, Z, Y the third axis moves into the second place and the list shrinks to
      // two, which is tested again. If that one is parallel as well, one axis remains and
      // AddDefaults completes the pair below.
      for (int i = 1; i + 1 < n; ++i) out[i] = out[i + 1];
      out[--n] = MachAxis{};
    }
    if (n >= 2) return n;
  }
  if (n == 2) return 2;
  return AddDefaults(out, n, w);
}

// Compares just the angles of axes on the tool side. If C is on the work piece and B on the head,
// (0, 0, 0) and (0, 0, 90) don't differ, while (0, 0, 0) and (0, 90, 0) do.
bool HeadAnglesDiffer(int32_t w, int32_t tool, const TPt3d& a, const TPt3d& b) {
  if (std::fabs(a.x - b.x) <= kEps && std::fabs(a.y - b.y) <= kEps && std::fabs(a.z - b.z) <= kEps) return false;
  MachAxis axes[3];
  const int n = BuildMachAxesFromDef(w, tool > 0 ? GetToolTG(tool) : 0, axes);
  for (int i = 0; i < n; ++i) {
    const int32_t k = axes[i].axis_index;
    if (axes[i].part_side || k < 0 || k > 2) continue;
    if (std::fabs(AngleOf(a, k) - AngleOf(b, k)) > kEps) return true;
  }
  return false;
}

// Changes target in place and returns it; components of part-side axes keep target's values.
TPt3d& TakeToolSideAngles(const MachRot& r, TPt3d& target, const TPt3d& source) {
  for (int i = 0; i < 2; ++i) {
    const int32_t k = r.machine_axes[i].axis_index;
    if (r.machine_axes[i].part_side || k < 0 || k > 2) continue;
    AngleAt(target, k) = AngleOf(source, k);
  }
  return target;
}

void SetFlowAngleMemoryAccessor(FlowAngleMemoryFn fn) { gFlowAngles = fn; }

void InstallMachRotServices() {
  // Starts from the services now installed and replaces its own entries, so those set by others
  // stay.
  StepperServices s = GetStepperServices();
  s.MakeOpMachTree = MakeRotTree;
  s.MachRotInitForTool = InitForTool;
  s.MachRotInitFromInfo = InitFromInfo;
  s.MachRotInitFromFlow = InitFromFlow;
  s.MachRotInitFromFlowState = InitFromFlowState;
  s.MachRotSetFromToolAxis = SetFromToolAxis;
  s.MachRotSetFromCS = SetFromCS;
  s.GetOpMachRot = GetOpMachRot;
  SetStepperServices(s);

  // The flow's remembered angles are the solution map the iterator's operation sequence keeps.
  SetFlowAngleMemoryAccessor([](ProgItr* itr, int32_t flow) -> const InterpAngleMap* {
    return itr ? itr->GetFlowAngleMemory(flow) : nullptr;
  });

  InterOpServices io = GetInterOpServices();
  io.InitMachRotForFlow = InitForFlow;
  SetInterOpServices(io);

  // A part opened, closed, its machine changed or reverted: the next copy comes from the
  // definition then current. Setting the same procedure twice keeps one entry.
  for (int32_t event : {1, 2, 5, 10}) {
    qv_ClearFileIOCallBack(event, OnFileEvent);
    qv_SetFileIOCallBack(event, OnFileEvent);
  }
}

void RemoveMachRotFileEvents() {
  // The same four events as in InstallMachRotServices; the service entries stay installed.
  for (int32_t event : {1, 2, 5, 10}) qv_ClearFileIOCallBack(event, OnFileEvent);
}

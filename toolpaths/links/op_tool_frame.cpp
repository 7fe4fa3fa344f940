#include "toolpaths/links/op_tool_frame.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "machine/interop/flow_positions.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/links/axis_keepers.h"
#include "toolpaths/links/interop_calc.h"
#include "machine/interop/interop_buffer.h"

namespace {

constexpr double kNormTol = 1e-15;
const TPt3d kSpindleZ{0, 0, 1};

FlowOpContext ContextOf(const FlowState& s) {
  FlowOpContext c;
  c.tool = s.tool;
  c.workpiece = s.workpiece;
  c.axisSet = FlowAxisSetID{MTKString(s.axis_set), s.flow};
  c.set = const_cast<InterpSet*>(s.interp);
  c.itr = s.itr;
  return c;
}

TPt3d Column(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// v without its component along unit direction d.
TPt3d Without(const TPt3d& v, const TPt3d& d) { return v - d * Dot(v, d); }

// The nodes a frame measures between: the work piece's reference node and the tool's turret
// group; either may be null when the tree lacks it.
struct FrameNodes {
  MachTree::NodePtr ref;
  MachTree::NodePtr tg;
};

FrameNodes NodesOf(const FlowOpContext& c) {
  FrameNodes n;
  if (!c.itr) return n;
  n.ref = WPRefNode(c.itr->GetWPNode(c.workpiece), c.itr);
  if (c.tool >= 1) n.tg = c.itr->GetTGNode(GetToolTG(c.tool));
  return n;
}

// The tool node relative to the reference node with the tool mounted for the call; false when
// the tree lacks a node.
bool MountedToolTransform(const FrameNodes& n, int16_t tool, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!n.ref || !n.tg || tool < 1) return false;
  MachTree::TempLoadedTool mount;
  mount.load(n.tg, tool);
  if (!mount.tool_node()) return false;
  MachTree::GetNodeTransform(*mount.tool_node(), *n.ref, out);
  return true;
}

// The first of the candidates that keeps a direction once its component along Z is removed.
bool FirstRadial(std::initializer_list<TPt3d> candidates, TPt3d& x) {
  for (TPt3d c : candidates) {
    c = Without(c, kSpindleZ);
    if (c.normalize(1.0, kNormTol)) {
      x = c;
      return true;
    }
  }
  return false;
}

}  // namespace

FlowOpContext GetFlowCurOpContext(ProgItr* itr, int32_t flow) {
  if (!itr || !itr->flow_info(flow)) return {};
  return ContextOf(FlowState::OfCurrent(itr, flow));
}

FlowOpContext GetFlowNextOpContext(ProgItr* itr, int32_t flow) {
  if (!itr || !itr->flow_info(flow)) return {};
  return ContextOf(FlowState::OfNext(itr, flow));
}

OpToolFrame::OpToolFrame(const FlowOpContext& ctx, int16_t cs) : ctx_(ctx), cs_(cs) {}
OpToolFrame::~OpToolFrame() = default;

const trMatrix& OpToolFrame::slot(Slot s) {
  if (slots_[s]) return *slots_[s];
  auto m = std::make_unique<trMatrix>();
  switch (s) {
    case kMount:
      MountedToolTransform(NodesOf(ctx_), ctx_.tool, *m);
      break;
    case kAxes: {
      const TPt3d x = ComputeXAxis();
      MatrixFromAxes(*m, kSpindleZ, &x, nullptr);
      break;
    }
    case kFrame:
      WPRotationMatrix(NodesOf(ctx_).ref, *m);
      ConcatMatrices(*m, AxesMatrix());
      break;
    case kInvFrame:
      *m = FrameMatrix();
      InvertMatrix(*m);
      break;
    case kCSFrame:
      *m = *GetCSInvMatrix(cs_);
      ConcatMatrices(*m, AxesMatrix());
      break;
    case kInvCSFrame:
      *m = CSFrameMatrix();
      InvertMatrix(*m);
      break;
    case kMountToFrame:
      *m = MountMatrix();
      InvertMatrix(*m);
      ConcatMatrices(*m, AxesMatrix());
      ExpressInCS(*m, GetCurCS());
      break;
    case kUnused:
      break;
  }
  slots_[s] = std::move(m);
  return *slots_[s];
}

const trMatrix& OpToolFrame::MountMatrix() { return slot(kMount); }
const trMatrix& OpToolFrame::AxesMatrix() { return slot(kAxes); }
const trMatrix& OpToolFrame::FrameMatrix() { return slot(kFrame); }
const trMatrix& OpToolFrame::InverseFrameMatrix() { return slot(kInvFrame); }
const trMatrix& OpToolFrame::CSFrameMatrix() { return slot(kCSFrame); }
const trMatrix& OpToolFrame::InverseCSFrameMatrix() { return slot(kInvCSFrame); }
const trMatrix& OpToolFrame::MountToFrameMatrix() { return slot(kMountToFrame); }

TPt3d OpToolFrame::ComputeXAxis() {
  TPt3d x{1, 0, 0};
  const FrameNodes nodes = NodesOf(ctx_);
  if (ctx_.tool >= 1 && GetToolType(ctx_.tool) == 1) {
    // A lathe tool: with the set's rotary axes at 0, X points from the spindle axis towards the
    // mounted tool; a tool on the axis takes its mount's X.
    InterpSet scratch;
    if (ctx_.set) scratch = *ctx_.set;
    TempInterpSetZeroer zero(scratch, 1);
    trMatrix m;
    if (MountedToolTransform(nodes, ctx_.tool, m)) FirstRadial({Column(m, 3), Column(m, 0)}, x);
    return x;
  }
  const TPt3d c = Column(MountMatrix(), 2);
  TPt3d w = Cross(kSpindleZ, c);
  if (w.normalize(1.0, kNormTol)) {
    x = Cross(w, kSpindleZ);
    x.normalize(1.0, kNormTol);
    return x;
  }
  // The tool axis lies along the spindle: the tree says where the tool sits.
  InterpSet scratch;
  if (ctx_.set) scratch = *ctx_.set;
  TempInterpSetZeroer zero(scratch, 0);
  trMatrix m;
  if (!MountedToolTransform(nodes, ctx_.tool, m)) return x;
  TPt3d v = Column(m, 1);
  if (scratch.rotary[1].node && nodes.ref) v = AxisDirInFrame(scratch.rotary[1], *nodes.ref);
  TPt3d t = Column(m, 3);
  TPt3d vu = v;
  if (vu.normalize(1.0, kNormTol)) t = Without(t, vu);
  FirstRadial({t, Column(m, 2), Column(m, 0)}, x);
  return x;
}

CPath& OpToolFrame::ToolShape() {
  if (shape_) return *shape_;
  shape_ = std::make_unique<CPath>();
  shape_->open(2, -1);
  if (ctx_.tool <= 0 || GetToolType(ctx_.tool) != 0)
    GetToolShapePath(*shape_, ctx_.tool, 0, false);
  else
    GetToolShapePath(*shape_, ctx_.tool, 2, false);
  return *shape_;
}

TPt3d ToPartFrame(const TPt3d& p, OpToolFrame& f) {
  TPt3d q = p;
  return TransformPos(q, f.InverseFrameMatrix());
}
TPt3d FromPartFrame(const TPt3d& p, OpToolFrame& f) {
  TPt3d q = p;
  return TransformPos(q, f.FrameMatrix());
}
TPt3d ToCSFrame(const TPt3d& p, OpToolFrame& f) {
  TPt3d q = p;
  return TransformPos(q, f.InverseCSFrameMatrix());
}
TPt3d FromCSFrame(const TPt3d& p, OpToolFrame& f) {
  TPt3d q = p;
  return TransformPos(q, f.CSFrameMatrix());
}

double ToolReach(OpToolFrame& f, int axis, bool positive) {
  TPt3d d{};
  const double s = positive ? 1.0 : -1.0;
  if (axis == 0) d.x = s;
  else if (axis == 1) d.y = s;
  else d.z = s;
  TransformNorm(d, f.MountToFrameMatrix());
  const double r = FarthestAlongPath(f.ToolShape(), d);
  return positive ? -r : r;
}

trMatrix& ExpressInCS(trMatrix& m, int16_t cs) {
  if (m.cls == kMatIdentity) return m;
  trMatrix out = *GetCSInvMatrix(cs);
  ConcatMatrices(out, m);
  ConcatMatrices(out, *GetCSMatrix(cs));
  m = out;
  return m;
}

trMatrix& WPRotationMatrix(const MachTree::NodePtr& ref, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!ref) return out;
  ZeroedRotaryFrame(ref, out);
  ConcatMatrices(out, ref->matrix());
  return out;
}

MachTree::NodePtr WPRefNode(const MachTree::NodePtr& wpNode, ProgItr* itr) {
  if (!wpNode || wpNode->id().type != MachTree::NodeID::WorkPiece || !itr) return wpNode;
  const MachTree::NodeID part{MachTree::NodeID::Part, wpNode->id().val.a, 0};
  MachTree::NodePtr found = MachTree::FindNodeByID(part, itr->GetTree());
  return found ? found : wpNode;
}

namespace {
// Readings in the machine's terms: the part side's rotary axes held at zero, the tool side's as
// they stand.
constexpr int32_t kPartRotariesZeroed = 2;
}  // namespace

TPt3d RepositionToAngles(const StepPoint& target, const TPt3d& angles, OpToolFrame& f) {
  const FlowOpContext& c = f.context();
  if (!c.set || !InterpSetRotaryDiffers(target.rot, angles, *c.set)) return target.pos;
  const FrameNodes n = NodesOf(c);
  if (!n.ref || !n.tg) return target.pos;
  AxisValueKeeper keep(c.itr->GetTree(), MachTree::Down, MachTree::AllAxes{});
  ToolMount mount(n.tg, c.tool);
  if (!mount.tool_node()) return target.pos;
  InterpSet set = *c.set;
  // Posed at the target: its angles, and the linear axes that bring the tool to its point.
  SetInterpSetRotVals(set, 0, target.rot);
  PositionInterpLinearAxes(mount.tool_node(), n.ref, set, kPartRotariesZeroed, 0, target.pos);
  SetInterpSetRotVals(set, 0, angles);
  return GetNodePositionZeroed(mount.tool_node(), n.ref, kPartRotariesZeroed);
}

WPToolPair::WPToolPair(int16_t op) : workpiece(GetOpWorkpiece(op)), tool(int16_t(GetOpTool(op))) {}

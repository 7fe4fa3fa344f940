#include "machine/progitr/position_machine.h"

#include <cmath>
#include <cstring>

#include "document/op_link_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/interop/interop_buffer.h"
#include "machine/progitr/path_pieces.h"
#include "machine/tree/rot_solutions.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/steppers/mach_tree_shape.h"
#include "pathdata/steppers/rotary_wrap.h"

using MachTree::AxisNode;
using MachTree::Node;
using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

double AngTol() { return 2.6e-7 * 180.0 / M_PI; }

void Fresh(AxisClaim& c) { c = AxisClaim{}; }

void WriteSource(AxisClaim& c, const int32_t src[5]) {
  for (int i = 0; i < 5; ++i) c.source[i] = src[i];
}

// Calls fn(axis) for each of the set's slot axes the mask does not leave to the machine: the
// axes a driver working through the set claims.
template <class Fn>
void ForClaimedAxes(const InterpSet& set, int32_t mask, Fn&& fn) {
  for (int i = 0; i < 3 && set.linear[i].node; ++i) {
    const int32_t idx = set.linear[i].node->axis_index();
    if (idx >= 0 && (mask & (1 << idx))) continue;
    fn(*set.linear[i].node);
  }
  for (int i = 0; i < 2 && set.rotary[i].node; ++i) {
    const int32_t idx = set.rotary[i].node->axis_index();
    if (idx >= 0 && (mask & (8 << idx))) continue;
    fn(*set.rotary[i].node);
  }
}

// Whether ForClaimedAxes would call at all; it stops at the first axis.
bool ClaimsAny(const InterpSet& set, int32_t mask) {
  for (int i = 0; i < 3 && set.linear[i].node; ++i) {
    const int32_t idx = set.linear[i].node->axis_index();
    if (idx < 0 || !(mask & (1 << idx))) return true;
  }
  for (int i = 0; i < 2 && set.rotary[i].node; ++i) {
    const int32_t idx = set.rotary[i].node->axis_index();
    if (idx < 0 || !(mask & (8 << idx))) return true;
  }
  return false;
}

// Writes src into the claims of the set's slot axes the mask does not leave to the machine.
void ClaimSet(const InterpSet& set, int32_t mask, const int32_t src[5], AxisClaims& claims) {
  ForClaimedAxes(set, mask, [&](const AxisNode& a) { WriteSource(claims[a.id()], src); });
}

// Marks the set's slot axes positioned for flow (0: positioned only).
void TrackSet(const InterpSet& set, int32_t mask, int32_t flow, AxisClaims& claims) {
  ForClaimedAxes(set, mask, [&](const AxisNode& a) { TrackAxisChange(claims[a.id()], a, flow); });
}

bool StepsAnAxisMove(const FlowInfo& f) {
  return f.StepFeat.type == kFeatAxisMove && f.Active && f.Blocked == 0 && f.FlowNum > 0;
}

std::string AxisMoveEntryName(const AxisMoveEntry& e) {
  std::string out;
  for (char16_t c : e.name) {
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool IsXYZABC(int32_t type) { return type == kFeatLineABC || type == kFeatRapidABC; }

int32_t ABCEndMask(const CFeature& f) {
  if (!IsXYZABC(f.type) || !f.has_custom() || f.custom_length() < kABCMaskEnd + 4) return 0;
  int32_t m = 0;
  std::memcpy(&m, f.custom() + kABCMaskEnd, 4);
  return m;
}

}  // namespace

// ---- Claims ----

AxisClaim& AxisClaims::Insert(size_t i, const NodeID& id) {
  if (list_.capacity() == 0) list_.reserve(8);  // one growth for the axes of most machines
  return list_.insert(list_.begin() + std::ptrdiff_t(i), Entry{id, AxisClaim{}})->second;
}

// ---- Visitors ----

void AxisAccumulator::visit(const std::shared_ptr<const Node>& node) {
  if (node->node_type() != Node::AxisKind) return;
  (*out_)[node->name()] = std::const_pointer_cast<AxisNode>(std::static_pointer_cast<const AxisNode>(node));
}

void ToolAdder::visit(const std::shared_ptr<const Node>& node) {
  if (node->id().type == NodeID::Tool) out_->push_back(node->id().val.a);
}

void Normalizer::visit(const NodePtr& node) {
  AxisNode* a = MachTree::AsAxis(node.get());
  if (!a || a->axis_type() != AxisNode::Rotary) return;
  double v = NormalizeAngleToRef(0.0, a->state());
  if (a->limits.limited) FitAngleToRange(a->limits.min, a->limits.max, AngTol(), true, v);
  a->set_state(v);
}

// ---- Small queries ----

double AxisTolerance(const AxisNode& axis) {
  switch (axis.axis_type()) {
    case AxisNode::Linear: return UnitTolerance();
    case AxisNode::Rotary: return AngTol();
    default: return 1e-7;
  }
}

void TrackAxisChange(AxisClaim& claim, const AxisNode& axis, int32_t flow) {
  claim.positioned = 1;
  if (flow <= 0) return;
  if (claim.first_flow == 0) {
    claim.first_flow = flow;
    claim.value = axis.state();
  } else if (std::fabs(axis.state() - claim.value) > AxisTolerance(axis)) {
    claim.second_flow = flow;
  }
}

bool FlowInMove(const FlowInfo& f) {
  return f.FlowNum > 0 && f.Active && int32_t(f.Blocked & 0xFFFFFFFF) == 0 && IsReplayMotion(f.StepFeat.type);
}

// Only an XYZABC element has a mask (ABCEndMask's first test): the others skip the move test.
int32_t FlowAxisMask(const FlowInfo& f) {
  return IsXYZABC(f.StepFeat.type) && FlowInMove(f) ? ABCEndMask(f.StepFeat) : 0;
}

int16_t FlowFeatureCS(const FlowInfo& f) { return f.CSList && !f.CSList->empty() ? f.CSList->front() : 0; }

namespace {
// FlowTarget's work, inline here for the posing of every step, which asks it once a step. The
// answer is the flow's kept target itself, made in its place: the posing reads it there, and
// only the step's next feature (which clears the mark) changes it.
inline const TPt3d& TargetOf(FlowInfo& f) {
  TPt3d& p = f.CachedTargetPoint;
  if (!IsReplayMotion(f.StepFeat.type) || f.CachedTarget) return p;
  // A straight move's end as point_at(1.0) gives it, start plus the whole way (not the stored
  // end, which that sum can miss by a rounding), without the general evaluation's call.
  if (IsPlainStraight(f.StepFeat.type)) {
    const TPt3d s = f.StepFeat.start(), e = f.StepFeat.end();
    p = s + (e - s);
  } else {
    p = f.StepFeat.point_at(1.0);
  }
  if (!IsXYZABC(f.StepFeat.type)) {
    // Machine-side and temporary CSs (negative numbers) carry their points as part CSs do.
    const int16_t cs = FlowFeatureCS(f);
    if (cs != 0) {
      if (const trMatrix* m = GetCSMatrix(cs)) TransformPos(p, *m);
    }
  }
  f.CachedTarget = 1;
  return p;
}
}  // namespace

TPt3d FlowTarget(FlowInfo& f) { return TargetOf(f); }

namespace {
// Asked for the same work piece at every step. The part datum found below it stays the one found
// while no tree's shape has changed (nodes made or gone, links, ids): the last answer is kept
// with the shape count it was found at. A node made at the freed place of another moves the
// count, so the work piece's address with the count names it.
struct KeptFrame {
  const Node* workpiece = nullptr;
  uint64_t shape = 0;
  std::weak_ptr<Node> part;
  Node* raw = nullptr;  // part's node while it lives
};
thread_local KeptFrame gKeptFrame;

// The kept part datum of a work-piece node, alive; null when none is kept for it.
Node* KeptFrameOf(const Node* workpiece) {
  const KeptFrame& k = gKeptFrame;
  if (k.workpiece != workpiece || k.shape != MachTree::ShapeEditCount() || k.part.expired()) return nullptr;
  return k.raw;
}
}  // namespace

NodePtr FrameNodeFor(const NodePtr& node) {
  if (!node || node->id().type != NodeID::WorkPiece) return node;
  KeptFrame& kept = gKeptFrame;
  const uint64_t shape = MachTree::ShapeEditCount();
  if (kept.workpiece == node.get() && kept.shape == shape) {
    if (NodePtr part = kept.part.lock()) return part;
  }
  NodePtr part = MachTree::FindNodeByID(NodeID{NodeID::Part, node->id().val.a, 0}, node, MachTree::Down);
  if (!part) return node;
  kept = KeptFrame{node.get(), shape, part, part.get()};
  return part;
}

namespace {
// The tool and part frames of a flow's solver context.
void RotaryContextEnds(ProgItr::impl& d, const FlowInfo& f, NodePtr& tool, NodePtr& workpiece) {
  if (f.CurTG >= 1 && f.CurTG <= int32_t(d.TGStates.size())) tool = d.TGStates[size_t(f.CurTG - 1)].Tool;
  if (f.CurWP >= 1 && f.CurWP <= int32_t(d.WPStates.size()))
    workpiece = FrameNodeFor(d.WPStates[size_t(f.CurWP - 1)].Node);
}
}  // namespace

InterpNodes MakeRotaryContext(ProgItr::impl& d, const FlowInfo& f) {
  InterpNodes ctx;
  RotaryContextEnds(d, f, ctx.tool, ctx.workpiece);
  ctx.set = f.CurInterp;
  return ctx;
}

void SetRotaryForFeatureInCS(InterpNodes&, uint8_t&, const CFeature&, double, int16_t, double) {}
void SetWrapRotary(int32_t, InterpNodes&, const CFeature&, double, int16_t, double, double) {}

// ---- Posing ----

namespace PosMachine {

CompState* FindCompState(int32_t type, int32_t number, ProgItr::impl& d) {
  auto pick = [](auto& vec, int32_t n) -> CompState* {
    return n >= 1 && n <= int32_t(vec.size()) ? &vec[size_t(n - 1)] : nullptr;
  };
  switch (type) {
    case 2:
    case 5: return pick(d.TGStates, number);
    case 6:
    case 8:
    case 9: return pick(d.TGStates, GetToolTG(number));
    case 3:
    case 7: return pick(d.WPStates, number);
    default: return pick(d.AccessoryStates, number);
  }
}

NodePtr FindTreeNode(const NodeID& id, ProgItr::impl& d) {
  if (!d.Tree) return nullptr;
  if (id.type >= 2 && id.type <= 9) {
    CompState* s = FindCompState(id.type, id.val.a, d);
    if (s && s->Node) {
      if (NodePtr n = MachTree::FindNodeByID(id, s->Node, MachTree::Down)) return n;
      if (NodePtr n = MachTree::FindNodeByID(id, s->Node, MachTree::Up)) return n;
    }
  }
  return MachTree::FindNodeByID(id, d.Tree, MachTree::Down);
}

void ResolveAxisSource(const NodePtr& node, ProgItr::impl& d, AxisClaims& claims) {
  if (!node) return;
  const AxisClaim* c = claims.find(node->id());
  if (!c) return;
  PositionSource(c->source, node->id(), d, claims);
}

void SetNonInterpAxes(const InterpSet& set, ProgItr::impl& d, AxisClaims& claims) {
  for (const NodeID& end : set.ends) {
    NodePtr n = FindTreeNode(end, d);
    if (!n) continue;
    // Up the chain as a walk up visits it, the axes outside the set placed in turn. Only placing
    // calls out (and may mount a tool, changing the tree): the node placed is held meanwhile,
    // and the walk goes on from its parent as the tree then stands. The nodes passed over are
    // read without holds, each through its living child.
    NodePtr held = n;
    const Node* child = nullptr;
    for (const Node* at = n.get(); at; child = at, at = at->parent_node()) {
      if (at->node_type() != Node::AxisKind || IsInterpSetAxis(at, set)) continue;
      if (at != held.get()) held = child->parent();
      if (held.get() != at) break;  // not reached: nothing called out since the link was read
      ResolveAxisSource(held, d, claims);
    }
  }
}

void PositionSource(const int32_t source[5], const NodeID& keyIn, ProgItr::impl& d, AxisClaims& claims) {
  // Both may lie in the claims, which move when a claim is made below: copied first.
  const int32_t src[5] = {source[0], source[1], source[2], source[3], source[4]};
  const NodeID key = keyIn;
  AxisClaim& own = claims[key];
  if (own.positioned) return;
  own.positioned = 1;
  switch (src[0]) {
    case 1: {
      const int32_t n = src[1];
      if (n < 1 || n > int32_t(d.Flows.size())) return;
      FlowInfo& f = d.Flows[size_t(n - 1)];
      SetNonInterpAxes(f.CurInterp, d, claims);
      PositionFlow(d, n);
      TrackSet(f.CurInterp, FlowAxisMask(f), n, claims);
      break;
    }
    case 2: {
      CompState* s = FindCompState(src[2], src[3], d);
      if (!s) return;
      SetNonInterpAxes(s->Interp, d, claims);
      NodePtr a = FindTreeNode(s->Interp.ends[0], d);
      NodePtr b = FindTreeNode(s->Interp.ends[1], d);
      if (a && b) PositionInterpLinearAxes(a, b, s->Interp, s->Kinds, s->MovingAxes, s->Target);
      TrackSet(s->Interp, s->MovingAxes, 0, claims);
      break;
    }
    case 3: {
      auto it = d.Couplings.find(key);
      if (it == d.Couplings.end() || !d.Tree) return;
      NodePtr leader = MachTree::FindNodeByID(it->second.leader, d.Tree, MachTree::Down);
      ResolveAxisSource(leader, d, claims);
      NodePtr follower = MachTree::FindNodeByID(key, d.Tree, MachTree::Down);
      AxisNode* la = MachTree::AsAxis(leader.get());
      AxisNode* fa = MachTree::AsAxis(follower.get());
      if (la && fa) fa->set_state((la->state() - it->second.leader_base) * it->second.ratio + it->second.follower_base);
      break;
    }
    default: break;
  }
}

namespace {
// The linear posing against the part datum the work piece's look-up finds, when the kept frame
// is not at hand or its shifts did not answer (triedShifts): out of line, with the hold it takes.
[[gnu::noinline]] void PoseAgainstFreshFrame(const NodePtr& toolHeld, const NodePtr& wpHeld, InterpSet& set,
                                             int32_t kinds, int32_t mask, const TPt3d& p, bool triedShifts) {
  const NodePtr frameHeld = FrameNodeFor(wpHeld);
  if (!triedShifts && PositionInterpLinearAxesByShifts(*toolHeld, *frameHeld, set, kinds, mask, p)) return;
  PositionInterpLinearAxesByMatrices(toolHeld, frameHeld, set, kinds, mask, p);
}

// The kinds of the posing of a flow's step that is no XYZABC element, from its operation's
// machine type and tool as read.
inline int32_t PlainPoseKinds(const FlowInfo& f, int16_t op, bool opRead, uint16_t opTool, int32_t opType) {
  return f.FeatState == 0 && op > 0 && (opRead ? opType : GetOpMachineType(op)) == 1 &&
                 (opRead ? int32_t(opTool) : int32_t(GetOpTool(op))) > 0 && OpHasToolpath(op)
             ? 1
             : 0;
}

// The linear posing of a step reads the group's tool and the work piece's part datum where they
// are held, and takes the sums of the shifts when the frames only shift (as
// PositionInterpLinearAxes would first); only the products take the nodes themselves.
[[gnu::always_inline]] inline void PoseLinearAxesOf(TGState* tg, WPState* wp, InterpSet& set, int32_t kinds,
                                                    int32_t mask, const TPt3d& p) {
  if (!tg || !tg->Tool || !wp || !wp->Node) return;
  const NodePtr& toolHeld = tg->Tool;
  const NodePtr& wpHeld = wp->Node;
  const Node& wpNode = *wpHeld;
  const Node* frame = wpNode.id().type != NodeID::WorkPiece ? &wpNode : KeptFrameOf(&wpNode);
  if (frame && PositionInterpLinearAxesByShifts(*toolHeld, *frame, set, kinds, mask, p)) return;
  // With a frame at hand the look-up finds that very node (the kept part datum, or the node that
  // is no work piece itself), whose shifts have just failed and moved nothing: not tried again.
  PoseAgainstFreshFrame(toolHeld, wpHeld, set, kinds, mask, p, frame != nullptr);
}

// PositionFlow's work, inline in the posing of a sole driver, which runs it at every step.
[[gnu::always_inline]] inline void PositionFlowOf(ProgItr::impl& d, FlowInfo& f) {
  // The flow's group and work piece, found once: the state lists keep their length for the
  // iterator's life, and nothing here moves the flow to another group or work piece.
  TGState* tg = f.CurTG >= 1 && f.CurTG <= int32_t(d.TGStates.size()) ? &d.TGStates[size_t(f.CurTG - 1)] : nullptr;
  WPState* wp = f.CurWP >= 1 && f.CurWP <= int32_t(d.WPStates.size()) ? &d.WPStates[size_t(f.CurWP - 1)] : nullptr;
  const bool xyzabc = IsXYZABC(f.StepFeat.type);
  const bool turns = wp && wp->RPMSet;
  if (!d.Settings.Switch1 && f.FeatState == 0 && f.PathIndex < f.LastMoveIndex && !xyzabc && !f.FeatPolar &&
      !f.FeatWrapped && !turns) {
    return;  // the singular points are processed by their own subsystem when it lands
  }
  // The operation's tool and machine type, read in one look-up. They stand for the later
  // queries below while nothing between writes the operation table: a tool mounted here may
  // (its loading calls out), so the queries are asked again then; the rest only poses nodes.
  const int16_t op = f.CurOp.id.op;
  uint16_t opTool = 0;
  int32_t opType = 0;
  bool opRead = false;
  if (tg) {
    opRead = GetOpToolAndMachineType(op, opTool, opType);
    const int32_t tool = opRead ? opTool : GetOpTool(op);
    if (tool > 0 && tg->MountsTool(tool)) {
      tg->SetTool(tool);
      opRead = false;
    }
    tg->SetCurWP(f.CurWP);
  }
  if (!xyzabc && turns && f.CurInterp.rotary[0].node) f.CurInterp.rotary[0].node->set_state(0);
  const int32_t mask = FlowAxisMask(f);
  const int16_t cs = FlowFeatureCS(f);
  const auto poseKinds = [&f, xyzabc, op, opRead, opTool, opType] {
    return xyzabc ? 2 : PlainPoseKinds(f, op, opRead, opTool, opType);
  };
  // The whole solver context (a copy of the set with it) only for the rotary posing of polar and
  // wrapped features; the linear posing below needs its two frames alone.
  if (!xyzabc && (f.FeatPolar || f.FeatWrapped) && !IsToolAxisKind(f.StepFeat.type)) {
    InterpNodes ctx = MakeRotaryContext(d, f);
    if (f.FeatPolar)
      SetRotaryForFeatureInCS(ctx, f.PosBranch, f.StepFeat, 1.0, cs, 0.0);
    else
      SetWrapRotary(f.CurWP, ctx, f.StepFeat, 1.0, cs, f.WrapDepth, 0.0);
    const int32_t kinds = poseKinds();
    if (ctx.tool && ctx.workpiece) PositionInterpLinearAxes(ctx.tool, ctx.workpiece, f.CurInterp, kinds, mask, FlowTarget(f));
    return;
  }
  // The tool-axis solve of tool-axis features comes with the rotary solver's feature pass.
  if (xyzabc) SetInterpSetRotVals(f.CurInterp, mask, f.StepFeat.abc_at(1.0));
  const int32_t kinds = poseKinds();
  // The target read where the flow keeps it: the posing moves axis nodes alone.
  PoseLinearAxesOf(tg, wp, f.CurInterp, kinds, mask, TargetOf(f));
}

}  // namespace

void PositionFlow(ProgItr::impl& d, int32_t n) { PositionFlowOf(d, d.Flows[size_t(n - 1)]); }

namespace {
// SoleDriver's work, inline here for PositionSoleDriver, which asks it at every step: the
// driving flow itself (its number is its place in the list), handed on so that the posing need
// not find it again by its number, or null.
template <class Impl>
inline auto* SoleDriverFlow(Impl& d) {
  using Driver = decltype(&d.Flows[0]);  // const for a const iterator state
  if (!d.Couplings.empty()) return Driver{};
  auto claimsSome = [](const CompState& s) { return s.CompNum != 0 && ClaimsAny(s.Interp, s.MovingAxes); };
  for (const TGState& s : d.TGStates)
    if (claimsSome(s)) return Driver{};
  for (const WPState& s : d.WPStates)
    if (claimsSome(s)) return Driver{};
  for (const AccessoryState& s : d.AccessoryStates)
    if (claimsSome(s)) return Driver{};
  Driver driver = nullptr;
  for (size_t i = 0; i < d.Flows.size(); ++i) {
    auto& f = d.Flows[i];
    if (StepsAnAxisMove(f)) return Driver{};
    // A flow in move whose set claims nothing is never positioned.
    if (!FlowInMove(f) || !ClaimsAny(f.CurInterp, ABCEndMask(f.StepFeat))) continue;
    if (driver || f.FlowNum != int32_t(i) + 1) return Driver{};
    driver = &f;
  }
  return driver;
}
}  // namespace

// A driver found is in move, so its number is above 0.
int32_t SoleDriver(const ProgItr::impl& d) {
  const FlowInfo* f = SoleDriverFlow(d);
  return f ? f->FlowNum : 0;
}

void PositionMachine(ProgItr::impl& d, AxisClaims& claims) {
  // With one driver the walk over the claims comes down to positioning it: the axes outside its
  // set that its chains pass carry no claim that places anything, and the claims it leaves are
  // read by no one after it.
  if (claims.empty() && PositionSoleDriver(d)) return;
  PositionByClaims(d, claims);
}

bool PositionSoleDriver(ProgItr::impl& d) {
  FlowInfo* f = SoleDriverFlow(d);
  if (!f) return false;
  PositionFlowOf(d, *f);
  return true;
}

bool DeferSoleDriverPose(ProgItr::impl& d) {
  // One flow: a second one's step could call out between this one's step and its settling.
  if (d.Flows.size() != 1 || !d.Settings.Switch1) return false;
  if (d.PendingPoseFlow == 0) {
    // The step before was put off and nothing has settled it: only plain elements were read
    // since (every load that calls out, every event, every reader settles), so the machine, the
    // component states, the couplings and the operation table stand as that step found them, and
    // with the same operation, phase, group and work piece only the element can differ. As a
    // move of the same kinds it drives alone, again with nothing to mount.
    FlowInfo& f = d.Flows[0];
    if (f.FlowNum == 1 && FlowInMove(f) && !StepsAnAxisMove(f) && !IsXYZABC(f.StepFeat.type) && !f.FeatPolar &&
        !f.FeatWrapped &&
        f.CurOp.id == d.PendingPoseOp && f.FeatState == d.PendingPoseState && f.CurTG == d.PendingPoseTG &&
        f.CurWP == d.PendingPoseWP) {
      d.PendingPoseTarget = TargetOf(f);
      return true;
    }
  }
  if (!d.IncidentalRules.empty()) return false;
  FlowInfo* f = SoleDriverFlow(d);
  if (!f) return false;
  // What PositionFlowOf does besides the linear posing, each of which moves more than the
  // set's linear axes: the rotary values of an XYZABC element, the rotary posing of polar and
  // wrapped features, the spindle's turn to 0, a tool mounted, the group's work piece.
  if (IsXYZABC(f->StepFeat.type) || f->FeatPolar || f->FeatWrapped) return false;
  if (f->CurTG < 1 || f->CurTG > int32_t(d.TGStates.size()) || f->CurWP < 1 ||
      f->CurWP > int32_t(d.WPStates.size()))
    return false;
  TGState& tg = d.TGStates[size_t(f->CurTG - 1)];
  const WPState& wp = d.WPStates[size_t(f->CurWP - 1)];
  if (wp.RPMSet || tg.CurWP != f->CurWP) return false;
  const int16_t op = f->CurOp.id.op;
  uint16_t opTool = 0;
  int32_t opType = 0;
  const bool opRead = GetOpToolAndMachineType(op, opTool, opType);
  const int32_t tool = opRead ? opTool : GetOpTool(op);
  if (tool > 0 && tg.MountsTool(tool)) return false;
  d.PendingPoseKinds = PlainPoseKinds(*f, op, opRead, opTool, opType);
  d.PendingPoseTarget = TargetOf(*f);
  d.PendingPoseOp = f->CurOp.id;
  d.PendingPoseState = f->FeatState;
  d.PendingPoseTG = f->CurTG;
  d.PendingPoseWP = f->CurWP;
  d.PendingPoseFlow = int32_t(f - d.Flows.data());
  return true;
}

}  // namespace PosMachine

// Nothing has moved the machine since the step was put off (every reader and every call out
// settles it first), so the flow's group, work piece and set are the step's, and the posing
// left out moves only the set's linear axes.
void ProgItr::SettlePendingPose(impl& d) {
  const int32_t at = d.PendingPoseFlow;
  d.PendingPoseFlow = -1;
  if (at < 0 || at >= int32_t(d.Flows.size())) return;
  FlowInfo& f = d.Flows[size_t(at)];
  if (f.CurTG < 1 || f.CurTG > int32_t(d.TGStates.size()) || f.CurWP < 1 || f.CurWP > int32_t(d.WPStates.size()))
    return;
  PosMachine::PoseLinearAxesOf(&d.TGStates[size_t(f.CurTG - 1)], &d.WPStates[size_t(f.CurWP - 1)], f.CurInterp,
                   d.PendingPoseKinds, 0, d.PendingPoseTarget);
  if (d.Tree)
    MachTree::GetNamedAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), d.CurAxisVals);
  else
    d.CurAxisVals.clear();
}

namespace PosMachine {

void PositionByClaims(ProgItr::impl& d, AxisClaims& claims) {
  for (const auto& [name, node] : d.AxisNodes) {
    if (node) Fresh(claims[node->id()]);
  }
  const int32_t coupling[5] = {3, 0, 10, -1, 0};
  for (const auto& [follower, rec] : d.Couplings) {
    if (d.Tree && MachTree::FindNodeByID(follower, d.Tree, MachTree::Down)) WriteSource(claims[follower], coupling);
  }
  auto claimComp = [&](CompState& s) {
    if (s.CompNum == 0) return;
    const int32_t src[5] = {2, 0, s.ID.type, s.ID.val.a, s.ID.val.b};
    ClaimSet(s.Interp, s.MovingAxes, src, claims);
  };
  for (TGState& s : d.TGStates) claimComp(s);
  for (WPState& s : d.WPStates) claimComp(s);
  for (AccessoryState& s : d.AccessoryStates) claimComp(s);
  for (FlowInfo& f : d.Flows) {
    if (!FlowInMove(f)) continue;
    const int32_t src[5] = {1, f.FlowNum, 10, -1, 0};
    ClaimSet(f.CurInterp, FlowAxisMask(f), src, claims);
  }
  for (FlowInfo& f : d.Flows) {
    if (!StepsAnAxisMove(f)) continue;
    AxisMoveList list;
    if (!f.StepFeat.unpack_custom(list)) continue;
    for (const AxisMoveEntry& target : list.entries) {
      auto it = d.AxisNodes.find(AxisMoveEntryName(target));
      if (it == d.AxisNodes.end() || !it->second) continue;
      AxisNode& x = *it->second;
      const double s = x.state();
      const double span = 1.0 - f.StepStart;
      const double frac = span == 0 ? 0.0 : (f.StepEnd - f.StepStart) / span;
      x.set_state(s + (target.value - s) * frac);
      TrackAxisChange(claims[x.id()], x, f.FlowNum);
    }
  }
  claims.WalkInOrder([&](const NodeID& id, const AxisClaim& claim) { PositionSource(claim.source, id, d, claims); });
  for (auto& [follower, rec] : d.Couplings) {
    if (!d.Tree) break;
    const AxisNode* fa = MachTree::AsAxis(MachTree::FindNodeByID(follower, d.Tree, MachTree::Down).get());
    const AxisNode* la = MachTree::AsAxis(MachTree::FindNodeByID(rec.leader, d.Tree, MachTree::Down).get());
    if (fa) rec.follower_base = fa->state();
    if (la) rec.leader_base = la->state();
  }
}

}  // namespace PosMachine

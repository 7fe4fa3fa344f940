/*
 * Turns the definition's output mode for an axis set into a table of axis output records and
 * answers lookups in it. When NeedsRebuild says so, Build finds the mode entry, takes over its arc
 * flags, commands and feed rate type, fills the records and, for wrapped states, ties an output to
 * the rotary axis. Records are shared by pointer, so Build keeps an old record wherever the new
 * one is equal. The table belongs to the state entered last, which is why ArcReversal and
 * FindAxisOutputByNameAt enter their state first.
 */
#include "post/output/output_mode.h"

#include <cmath>

#include "machine/def/mach_def.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/builtins/op_booleans.h"
#include "post/engine/post_engine_names.h"
#include "platform/short_text.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_step_states.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/definition_lookups.h"
#include "post/run/modal_feed.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"

namespace PE = Korvanex::PostEngine;
using MachTree::NodePtr;

bool StateWrapFlag(const AxisStateRecord& r) { return r.feat.flags[3] != 0; }

void CPostOutputMode::Reset() {
  ForgetEnteredStepState();
  outputs.clear();
  axisSetName.clear();
  PostInterpolationSet().Reset();
  wrapFlag = false;
  dirty = true;
  wrapRadius = 0.0;
  reverseXYArcs = reverseZXArcs = reverseYZArcs = false;
  movementCommands = PE::LinearMovementCommands{};
}

// The flag alone would go unnoticed while the post stays in the same state, since the rebuild
// question is asked only on a new entry. Forgetting the entered state forces that entry.
void CPostOutputMode::MarkDirty() {
  dirty = true;
  ForgetEnteredStepState();
}

bool CPostOutputMode::NeedsRebuild(const AxisStateRecord& r) const {
  // Asked whenever a state is entered anew (once a feature): the names are a word or two.
  return dirty || !SameShortText(r.axisSetName, axisSetName) || StateWrapFlag(r) != wrapFlag;
}

bool CPostOutputMode::NeedsRebuild(int32_t state) { return NeedsRebuild(GetStepState(state)); }

namespace {

using ModePtr = std::shared_ptr<const PE::FlowAxisSetOutputInfo>;

bool Lists(const PE::FlowAxisSetOutputInfo& m, const std::string& setName) {
  for (const std::string& s : m.flowAxisSets)
    if (s == setName) return true;
  return false;
}

// The first pass wants the mode asked for, the second falls back to "OnPart"; axis set and flow
// must match in both. The first match in definition order wins. The result points into the
// definition, so callers copy it.
const PE::FlowAxisSetOutputInfo* TwoPasses(const PE::PostProcessor& def, const std::string& mode,
                                           const std::string& setName, int32_t flow) {
  for (const auto& m : def.outputModes)
    if (m.modeName == mode && Lists(m, setName) && m.flow == flow) return &m;
  for (const auto& m : def.outputModes)
    if (m.modeName == "OnPart" && Lists(m, setName) && m.flow == flow) return &m;
  return nullptr;
}

// The first source that applies wins: the operation's drill cycle, then the mode's override, then
// the definition's default for turning or milling. With the defaults inactive the type is 0.
int32_t StateFeedRateType(const AxisStateRecord& r, const PE::FlowAxisSetOutputInfo& mode,
                          const PE::PostProcessor& def) {
  if (const auto cycle = PE::GetOpDrillCycle(r.op.op); cycle && cycle->useFeedrateType) return cycle->feedRateType;
  if (mode.overrideFeedRateType) return mode.feedRateType;
  if (!def.defaultFeedRateTypes.active) return 0;
  return IsPostableLatheOp(r.op.op) ? def.defaultFeedRateTypes.turning : def.defaultFeedRateTypes.milling;
}

// A node that is neither rotary nor linear counts as pointing along its own Z.
TPt3d AxisDirectionInRoot(const MachTree::AxisNode& axis) {
  TPt3d d{0, 0, 1};
  if (const auto* rot = dynamic_cast<const MachTree::RotaryAxisNode*>(&axis)) d = rot->direction;
  if (const auto* lin = dynamic_cast<const MachTree::LinearAxisNode*>(&axis)) d = lin->direction;
  TransformNorm(d, axis.matrix());
  return d;
}

// A vector shorter than 1e-15 is left as it is and reported false, which avoids a division by
// zero.
bool Normalise(TPt3d& v) {
  const double len = Length(v);
  if (len < 1e-15) return false;
  v = v * (1.0 / len);
  return true;
}

}  // namespace

ModePtr FindOutputModeForAxisSet(const CFlowAxisSet& set) {
  const std::string& name = set.id().name.str();
  const auto& def = PE::PostFormPtr();
  if (!def) ThrowPostException("Invalid Axis Set: " + name);
  const int32_t flow = set.id().flow;
  const std::string& requested = GetRequestedOutputMode();
  // This call already includes the fallback to "OnPart", so the code below runs only when neither
  // mode lists the set for this flow.
  if (const auto* m = TwoPasses(*def, requested, name, flow)) return std::make_shared<PE::FlowAxisSetOutputInfo>(*m);
  // A mode with a single entry for the flow serves every axis set of the flow.
  const std::string mode = requested.empty() ? std::string("OnPart") : requested;
  int32_t count = 0;
  std::string setName;
  for (const auto& m : def->outputModes) {
    if (m.modeName != mode || m.flow != flow) continue;
    ++count;
    setName = m.flowAxisSets.empty() ? std::string() : m.flowAxisSets.front();
  }
  // Looks again under the name the sole entry does list. If the flow's only entry of the mode
  // lists "Mill", a set named "Turn" gets that entry. With a second such entry count is 2 and the
  // choice would be ambiguous, so it raises; an entry with an empty list is not found either.
  const auto* found = TwoPasses(*def, mode, setName, flow);
  if (!found || count != 1) ThrowPostException("Invalid Axis Set: " + name);
  return std::make_shared<PE::FlowAxisSetOutputInfo>(*found);
}

// False only for a numbered operation on a turret group of 1 or more that is not a postable lathe
// operation and whose first instance has a tool axis neither radial nor along +Z.
bool LegacyArcTest(const AxisStateRecord& r) {
  if (!PostOpActive) return true;
  if (GetPostOpRecord(r.op).turretGroup < 1) return true;
  const int16_t n = r.op.op;
  if (n < 1) return true;
  const OpInstID inst{n, 1};
  return IsPostableLatheOp(n) || IsToolAxisRadial(inst) || IsToolAxisPlusZ(inst);
}

void CPostOutputMode::Build(const CFlowAxisSet& axisSet, const AxisStateRecord& r) {
  dirty = false;
  std::vector<PostAxisOutputPtr> old;
  // Leaves outputs empty for refilling while the previous records stay alive for the comparison at
  // the end.
  old.swap(outputs);
  wrapFlag = StateWrapFlag(r);
  wrapRadius = wrapFlag ? r.feat.wrapRadius : 0.0;
  axisSetName = axisSet.id().name.str();
  const ModePtr mode = FindOutputModeForAxisSet(axisSet);
  // The lookup above has already raised if no definition is loaded, so the pointer can be
  // dereferenced here.
  const PE::PostProcessor& def = *PE::PostFormPtr();
  movementCommands = def.formInfo.linearCommands;
  // Matched against the requested name itself: a mode entry reached through the "OnPart" fallback
  // does not bring in the commands listed for "OnPart". Without a match the definition's general
  // commands stay.
  for (const auto& m : def.modeMovementCommands) {
    if (m.modeName == GetRequestedOutputMode()) {
      movementCommands = m.commands;
      break;
    }
  }
  if (LegacyModesApply(r.op.op) && !LegacyArcTest(r)) {
    reverseXYArcs = reverseZXArcs = reverseYZArcs = false;
  } else {
    reverseXYArcs = mode->ReverseXYArcs;
    reverseZXArcs = mode->ReverseZXArcs;
    reverseYZArcs = mode->ReverseYZArcs;
  }
  SetOutputFeedRateType(StateFeedRateType(r, *mode, def));
  for (const PE::AxisOutputInfo& a : mode->axes) {
    auto info = std::make_shared<CPostAxisOutputInfo>();
    if (FillPostAxisOutputInfo(a, axisSet, r, r.interp, *info, wrapFlag)) outputs.push_back(std::move(info));
  }
  // Has to precede the comparison below, because it still changes the wrap fields and axis binding
  // of the new records.
  if (wrapFlag) ChooseWrapAxis(r);
  // Unchanged outputs keep their identity, so the references axis values and the
  // interpolation set hold stay valid.
  for (auto& out : outputs) {
    // Swapping rather than copying hands each old record out once at most: its slot then holds the
    // new record, so two equal outputs never end up sharing one object.
    for (auto& o : old) {
      if (o && SamePostAxisOutput(*o, *out)) {
        std::swap(o, out);
        break;
      }
    }
  }
}

// The direction is perpendicular to both the rotary axis and the tool, in work piece coordinates.
// A rotary axis along (0, 0, 1) and a tool along (1, 0, 0) give (0, 1, 0), so Y is the wrapped
// direction.
TPt3d WrapDirection(const AxisStateRecord& r, const InterpSet& set) {
  const NodePtr root = PostKinematicTree().Root();
  if (!set.rotary[0].node) ThrowPostException("Invalid Rotary Axis");
  // Declared outside the branch so that the loaded tool is still mounted when its transform is
  // read.
  MachTree::TempLoadedTool mount;
  NodePtr tool;
  if (r.station > 0) {
    if (NodePtr g = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::TurretGroup, r.turretGroup, 0}, root)) {
      mount.load(g, StationTool(r.station));
      tool = mount.tool_node();
    }
  }
  // Without a mounted tool the tool side of the state's set stands for it.
  if (!tool) tool = MachTree::FindNodeByID(r.interp.ids[0], root);
  const NodePtr wp = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::WorkPiece, r.partSpindle, 0}, root);
  if (!tool || !wp) ThrowPostException("Invalid Wrap Axis on a rotary mill op");
  trMatrix toWp;
  MachTree::GetNodeTransform(*tool, *wp, toWp);
  const TPt3d t{toWp.m[0][2], toWp.m[1][2], toWp.m[2][2]};
  auto inWp = [&wp](const MachTree::AxisNode& axis) {
    TPt3d d = AxisDirectionInRoot(axis);
    TransformNorm(d, wp->GetInverseMatrix());
    return d;
  };
  const TPt3d rDir = inWp(*set.rotary[0].node);
  TPt3d w = Cross(rDir, t);
  // With the tool parallel to the rotary axis the cross product vanishes, and the second rotary
  // axis supplies the missing direction. For tool and first axis along Z and a second axis along Y
  // the result is (0, -1, 0).
  if (!Normalise(w) && set.rotary[1].node) {
    w = Cross(rDir, Cross(t, inWp(*set.rotary[1].node)));
    Normalise(w);
  }
  return w;
}

// An output is chosen here only if the definition assumes cylindrical interpolation and none is
// wrapped yet; raw-value outputs do not count. The pairing at the end runs in either case.
void CPostOutputMode::ChooseWrapAxis(const AxisStateRecord& r) {
  const auto& def = PE::PostFormPtr();
  bool anyWrapped = false;
  for (const auto& o : outputs) anyWrapped = anyWrapped || (o->wrapped && !o->rawValue);
  if (def && def->formInfo.assumeCylindricalInterp && !anyWrapped) {
    InterpSet set;
    const NodePtr root = PostKinematicTree().Root();
    if (root) ResolveInterpSetIDs(r.interp, root, set);
    // The state's values go in first, for axes outside the set; the set's own axes are then
    // zeroed, so the direction is measured at their zero position.
    SetAxisVals(r.axisValues);
    for (const auto& a : set.linear)
      if (a.node) a.node->set_state(0);
    for (const auto& a : set.rotary)
      if (a.node) a.node->set_state(0);
    const TPt3d w = WrapDirection(r, set);
    // The sign does not matter, but the direction must lie within about 0.04 degrees of X, Y or Z.
    // A direction of (0.7, 0.7, 0) matches none and raises.
    const double c[3] = {w.x, w.y, w.z};
    int32_t axis = -1;
    for (int32_t i = 0; i < 3 && axis < 0; ++i)
      if (std::fabs(c[i]) > 0.99999974) axis = i;
    if (axis < 0) ThrowPostException("Invalid Wrap Axis on a rotary mill op");
    PostAxisOutputPtr target;
    for (const auto& o : outputs) {
      if (o->component == axis && !o->rawValue) {
        target = o;
        break;
      }
    }
    if (!target) ThrowPostException("Can't find appropriate real axis for wrapping");
    if (!set.rotary[0].node) ThrowPostException("Invalid Rotary Axis");
    target->wrapped = true;
    target->axisNode = set.rotary[0].node;
  }
  for (const auto& o : outputs) {
    if (!o->wrapped || o->rawValue) continue;
    if (o->axisNode) {
      const MachTree::AxisNode probe(o->axisNode->name(), "", MachTree::NodeID{});
      // The lookup may return another axis's output or o itself, which is now bound to the same
      // node; both are ruled out. With Y wrapped around C, the C output gets "Y" as its partner.
      if (PostAxisOutputPtr rot = FindAxisOutputInfo(probe); rot && rot->axisNode == o->axisNode && rot != o)
        rot->wrapPartner = o->name;
    }
    // Only the first wrapped output that is not a raw value is paired, even if it has no axis
    // node.
    break;
  }
}

// Tries the exact name, then the axis the letter stands for, then kind and component. The last
// step accepts a single candidate only; none or several give null.
PostAxisOutputPtr CPostOutputMode::FindAxisOutputInfo(const MachTree::AxisNode& node) {
  for (const auto& o : outputs)
    if (o->name == node.name()) return o;
  const PE::AxisLetter letter = PE::LookupAxisLetter(node.name());
  if (letter.index >= 0) {
    for (const auto& o : outputs) {
      const MachTree::AxisNode* a = MachTree::AsAxis(o->axisNode.get());
      if (a && a->axis_type() == letter.group && a->axis_index() == letter.index) return o;
    }
  }
  PostAxisOutputPtr match;
  int32_t count = 0;
  for (const auto& o : outputs) {
    if (o->linear == (node.axis_type() == MachTree::AxisNode::Linear) && o->component == node.axis_index()) {
      match = o;
      ++count;
    }
  }
  if (count != 1) return nullptr;
  // The record takes over the node's name, so the next lookup succeeds by name and the former name
  // no longer finds it.
  match->name = node.name();
  return match;
}

bool CPostOutputMode::ArcReversal(int32_t plane, int32_t state) {
  EnterStepState(state);
  switch (plane) {
    case 1: return reverseXYArcs;
    case 2: return reverseZXArcs;
    case 3: return reverseYZArcs;
    default: return false;
  }
}

// Raw-value outputs count here, although ChooseWrapAxis passes over them.
bool CPostOutputMode::AnyWrapped() const {
  for (const auto& o : outputs)
    if (o->wrapped) return true;
  return false;
}

bool CPostOutputMode::AnyPolar() const {
  for (const auto& o : outputs)
    if (o->origin == PE::kFrameOpStartOpPolar) return true;
  return false;
}

PostAxisOutputPtr FindAxisOutputByName(const std::string& name) {
  const MachTree::AxisNode probe(name, "", MachTree::NodeID{});
  if (PostAxisOutputPtr o = PostOutputMode().FindAxisOutputInfo(probe)) return o;
  return PostInterpolationSet().GetByName(name);
}

// The given state remains the entered one afterwards.
PostAxisOutputPtr FindAxisOutputByNameAt(const std::string& name, int32_t state) {
  EnterStepState(state);
  return FindAxisOutputByName(name);
}

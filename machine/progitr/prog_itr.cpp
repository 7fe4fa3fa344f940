// The program iterator's records: construction, clearing, copies and queries.
#include "machine/progitr/prog_itr.h"

#include <algorithm>
#include <typeinfo>
#include "machine/progitr/system_axes.h"

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/axis_items.h"
#include "machine/simbridge/qsx_bridge.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/store/path_writer.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "tools/keys/tool_info.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

// Takes the pointer by reference and nulls it after disposal, so a second call does nothing. Clear
// and the destructor both rely on this.
void ReleaseSimState(void*& state) {
  if (state) QSX::DisposeQSXStateData(&state);
  state = nullptr;
}

}  // namespace

// ---- Records ----

void FlowInfo::clear(int32_t n, ProgItr* itr) {
  // Starts from a default record, so a field not named here returns to its default. Only the
  // flow's iterator survives: it is moved over and initialised again, because the final assignment
  // replaces everything else.
  FlowInfo fresh;
  fresh.FlowNum = n;
  fresh.owner = itr;
  fresh.Itr = std::move(Itr);
  if (fresh.Itr) fresh.Itr->init(n, itr);
  fresh.HeldFeat.set_type(kFeatNothing);
  fresh.StepFeat.set_type(kFeatNothing);
  fresh.CurFeat.set_type(kFeatNothing);
  fresh.CurOp = fresh.NextOp = fresh.LookOp = OpInstOf(0);
  *this = std::move(fresh);
}

// Binds the state to its number, its owner and a tree. The nodes are looked up again by ID, so
// this must be called whenever the tree is replaced; without a tree Node becomes null. A held node
// position keeps its record and only has its node pointers renewed.
void CompState::link(int32_t n, ProgItr* itr, const NodePtr& tree) {
  ID.val = NodeID::Val(n, 0);
  owner = itr;
  Node = tree ? MachTree::FindNodeByID(ID, tree, MachTree::Down) : nullptr;
  if (CompNum != 0 && tree) RebindInterpSet(Interp, tree);
  NewlyMoving = 0;
  if (NodePos.held) SetNodePos(NodePos.rec.data(), tree);
}

void CompState::SetNodePos(const uint8_t* rec, const NodePtr& tree) {
  // Builds the new set in a local first, because rec may point into NodePos.rec itself, as it does
  // when link calls this. Assigning to NodePos before the record is read would overwrite the
  // source.
  NodeSet set;
  set.held = true;
  std::copy(rec, rec + kNodePosRecSize, set.rec.begin());
  const NodePosition p = ReadNodePosRec(rec);
  auto find = [&](const NodeID& id) -> NodePtr {
    if (!tree || id == MachTree::kNoneID) return nullptr;
    return MachTree::FindNodeByID(id, tree, MachTree::Down);
  };
  set.node = find(p.id);
  for (size_t i = 0; i < set.related.size(); ++i) set.related[i] = find(p.related[i]);
  NodePos = std::move(set);
}

void TGState::clear(int32_t n, ProgItr* itr, const NodePtr& tree, const CMachDef& def) {
  link(n, itr, tree);
  // The index data goes back to defaults first, so a group that the machine definition does not
  // describe as a turret group keeps those defaults and not the values of an earlier run.
  Index = TurretIndexData{};
  const int idx = FindMachNode(def, MakeCompName(CComponentDef::kTurretGroup, n));
  if (const auto* t = dynamic_cast<const CTGDef*>(def.node(idx))) {
    Index.changer = t->get_type() == 0 || t->get_type() == 3 ? 1 : 0;
    Index.bidirectional = t->get_bidirectional() ? 1 : 0;
    Index.first = t->get_min_tool_pos();
    Index.last = t->get_max_tool_pos();
    Index.lock = t->get_tool_change_lock();
    Index.unlock = t->get_tool_change_unlock();
    Index.per_index = t->get_tool_change_per_index();
  }
  Tool.reset();
  ToolValid = 0;
  CurWP = -1;
  TCPState = 0;
  RPM = 0;
  AliasGroup = 0;
}

// A tool of another class than the plain tool node (or none): the cast answers.
int32_t TGState::tool_number_by_cast() const {
  const auto* t = dynamic_cast<const MachTree::ToolNode*>(Tool.get());
  return t ? t->tool : 0;
}

// Searches only below this group's own node. A tool number of 0 or less, a group without a node,
// or a tool not found there leaves Tool null.
void TGState::SetToolAtPos(int32_t tool) {
  Tool = tool > 0 && Node ? MachTree::FindNodeByID(NodeID{NodeID::Tool, tool, 0}, Node, MachTree::Down) : nullptr;
}

// Takes the node that the load returns and sets ToolValid, whereas the select, reload and position
// calls look the tool up in the tree and clear ToolValid. A bad turning plane is only reported,
// and only with ReportErrors on; the tool stays mounted.
void TGState::MountTool(int32_t tool) {
  Tool = LoadToolOnTG(Node, tool, true);
  ToolValid = 1;
  if (owner && owner->get_impl().Settings.ReportErrors && ToolPlaneFit(tool) == 1)
    owner->GetErrors().add(ProgItrErr_BadTurningPlane(tool));
}

void TGState::SelectTool(int32_t tool) {
  SelectToolOnTG(Node, tool);
  const auto* g = dynamic_cast<const MachTree::TGNode*>(Node.get());
  // The tool is adopted only when the group now stands at the tool's position. Otherwise Tool and
  // ToolValid keep their earlier values.
  if (g && g->current_pos == GetToolTGPos(tool)) {
    SetToolAtPos(tool);
    ToolValid = 0;
  }
}

void TGState::ReloadTool(int32_t tool) {
  ReloadToolOnTG(Node, tool);
  const auto* g = dynamic_cast<const MachTree::TGNode*>(Node.get());
  if (g && g->current_pos == GetToolTGPos(tool)) {
    SetToolAtPos(tool);
    ToolValid = 0;
  }
}

void TGState::LoadPosition(int32_t pos, int32_t tool) {
  LoadTGPosition(Node, pos, tool);
  // The tool is read back from the position's node and not taken from the argument, since callers
  // such as SyncAliasTGs pass 0 and still need the tool found at that position.
  const auto* p = dynamic_cast<const MachTree::ToolPosNode*>(FindToolPosNode(Node, pos).get());
  SetToolAtPos(p ? p->tool : 0);
  ToolValid = 0;
}

void WPState::clear(int32_t n, ProgItr* itr, const NodePtr& tree) {
  link(n, itr, tree);
  LinkDir = 1;
  LinkedWP = -1;
  SpinMode = 0;
  RPMSet = 0;
  RPMFixed = 1;
  Dir = 0;
  SpinKind = -1;
  RPM = SUPM = MaxSpeed = -1.0;
  BushTotalZ = BushInnerZ = 0;
  Clearances.clear();
  SpindleAxis.reset();
  SpindleResolved = 0;
}

// Records the link on both sides, so it needs calling for one of the pair only. LinkedWP counts
// from 0, with -1 for no link: linking work pieces 1 and 2 stores 1 in the first and 0 in the
// second. LinkDir is -1 on both when the two are reversed. Without an owner the link is recorded
// but no axes are coupled.
void WPState::Link(WPState& other) {
  if (&other == this) return;
  const int32_t a = ID.val.a, b = other.ID.val.a;
  LinkedWP = b - 1;
  other.LinkedWP = a - 1;
  LinkDir = other.LinkDir = WPsReversed(a, b) ? -1 : 1;
  if (!owner) return;
  // Both axes are resolved before the test below, since the coupling is made only when both exist.
  owner->ResolveSpindleAxis(*this);
  owner->ResolveSpindleAxis(other);
  if (SpindleAxis && other.SpindleAxis)
    CoupleBoth(SpindleAxis, other.SpindleAxis, owner->get_impl().Couplings);
}


// ---- Lifecycle ----

ProgItr::impl::impl() = default;
// The simulation state is a raw pointer that no member destructor frees, so it is released here.
ProgItr::impl::~impl() { ReleaseSimState(SimState); }

ProgItr::ProgItr() {
  const CMachDef& def = the_machine_def;
  Construct(def.flows(), GetTGMaxID(def), GetWPMaxID(def), HiCompID(def, CComponentDef::kOther));
}

// Makes an iterator with flows but no turret groups, work pieces or accessories. CloneProgItr
// starts from one with 0 flows and then copies the source's lists in.
ProgItr::ProgItr(int32_t flowCount) { Construct(flowCount, 0, 0, 0); }

ProgItr::~ProgItr() = default;

// The lists get their sizes before Clear runs, because Clear numbers each record by its place in
// its list, counting from 1. A negative count is taken as 0.
void ProgItr::Construct(int32_t flows, int32_t tgs, int32_t wps, int32_t accessories) {
  impl_ = std::make_unique<impl>();
  impl_->owner = this;
  impl_->Flows.resize(size_t(std::max(flows, 0)));
  impl_->TGStates.resize(size_t(std::max(tgs, 0)));
  impl_->WPStates.resize(size_t(std::max(wps, 0)));
  impl_->AccessoryStates.resize(size_t(std::max(accessories, 0)));
  Clear();
}

void ProgItr::Clear() {
  impl& d = *impl_;
  d.ElapsedTime = 0;
  for (size_t i = 0; i < d.Flows.size(); ++i) d.Flows[i].clear(int32_t(i + 1), this);
  // The tree is dropped before the component states are cleared, so that they link to no node and
  // do not keep nodes of the old tree. Settings and CustomAxes are not touched by a clear.
  d.Tree.reset();
  for (size_t i = 0; i < d.TGStates.size(); ++i) d.TGStates[i].clear(int32_t(i + 1), this, d.Tree, GetMachDef());
  for (size_t i = 0; i < d.WPStates.size(); ++i) d.WPStates[i].clear(int32_t(i + 1), this, d.Tree);
  for (size_t i = 0; i < d.AccessoryStates.size(); ++i) d.AccessoryStates[i].link(int32_t(i + 1), this, d.Tree);
  d.Sync->clear();
  d.ReleasedSyncs.clear();
  d.Errors.clear();
  d.AxisNodes.clear();
  d.CurAxisVals.clear();
  d.PrevAxisVals.clear();
  d.PrevIsCur = false;
  d.PendingPoseFlow = -1;
  d.Couplings.clear();
  d.Incidental.clear();
  d.IncidentalBefore.clear();
  d.IncidentalAfter.clear();
  d.IncidentalRules.clear();
  d.OwnMachDef.reset();
  d.SystemAxes.reset();
  d.UseSavedStart = d.InResetCallback = d.MachDefTouched = 0;
  d.StepCount = -1;
  ReleaseSimState(d.SimState);
}

// Done means that no flow is active, so an iterator without flows is done at once.
bool ProgItr::IsDone() const {
  for (const FlowInfo& f : impl_->Flows) {
    if (f.Active) return false;
  }
  return true;
}

const CMachDef& ProgItr::GetMachDef() const { return impl_->OwnMachDef ? *impl_->OwnMachDef : the_machine_def; }

// Makes the iterator's own copy of the shared definition on first use, so changes stay within this
// iterator. A reference taken from GetMachDef before that first call still refers to the shared
// definition. Changes are flagged in MachDefTouched only while the reset callback runs.
CMachDef& ProgItr::GetMutableMachDef() {
  if (!impl_->OwnMachDef) impl_->OwnMachDef = std::make_unique<CMachDef>(the_machine_def);
  if (impl_->InResetCallback) impl_->MachDefTouched = 1;
  return *impl_->OwnMachDef;
}

// Copies the plain values first and then repairs whatever still refers to the source. The copied
// records hold the source's owner and tree nodes until the loops below give them the copy's own,
// so a new field that holds a node or an owner needs a repair step here too. The caller owns the
// result.
ProgItr* CloneProgItr(const ProgItr& src) {
  src.SettlePose();  // the copy starts where the source's machine stands
  const ProgItr::impl& s = *src.impl_;
  auto* copy = new ProgItr(0);
  ProgItr::impl& d = *copy->impl_;
  d.Settings = s.Settings;
  d.ElapsedTime = s.ElapsedTime;
  d.StepCount = s.StepCount;
  d.Flows = s.Flows;
  d.TGStates = s.TGStates;
  d.WPStates = s.WPStates;
  d.AccessoryStates = s.AccessoryStates;
  d.CurAxisVals = s.CurAxisVals;
  // PrevIsCur is not copied and stays false in the new iterator, so the previous values are taken
  // through the query and stored outright.
  d.PrevAxisVals = src.GetPrevAxisVals();
  d.Couplings = s.Couplings;
  *d.Sync = *s.Sync;
  d.ReleasedSyncs = s.ReleasedSyncs;
  d.Errors = s.Errors;
  d.UseSavedStart = s.UseSavedStart;
  d.InResetCallback = s.InResetCallback;
  d.MachDefTouched = s.MachDefTouched;
  d.Incidental = s.Incidental;
  d.IncidentalBefore = s.IncidentalBefore;
  d.IncidentalAfter = s.IncidentalAfter;
  d.IncidentalRules = s.IncidentalRules;
  if (s.SimState) {
    d.SimState = s.SimState;
    // When the copy fails the pointer is nulled, because it still holds the source's state and
    // both destructors would then dispose of the same one.
    if (QSX::CopyQSXStateData(&d.SimState, const_cast<void**>(&s.SimState)) < 0) d.SimState = nullptr;
  }
  // The tree must be copied before the steps below, which find the copy's nodes in it by name or
  // ID.
  d.Tree = MachTree::CopyTree(s.Tree);
  // Every name is kept; without a tree its entry is null.
  for (const auto& [name, node] : s.AxisNodes) {
    d.AxisNodes[name] = d.Tree ? MachTree::AsAxis(MachTree::FindNodeByName(name, d.Tree)) : nullptr;
  }
  // The copy's custom axes are its own: setting one never moves the source's.
  for (const auto& [name, node] : s.CustomAxes)
    if (node) d.CustomAxes[name] = MachTree::AsAxis(node->clone());
  if (s.OwnMachDef) d.OwnMachDef = std::make_unique<CMachDef>(*s.OwnMachDef);
  if (s.SystemAxes) {
    d.SystemAxes = std::make_unique<SystemAxes>(*s.SystemAxes);
    // The copied system axes have to be bound to the new tree, like the interpolation sets of the
    // flows below.
    RebindSystemAxes(*d.SystemAxes, d.Tree);
  }
  for (FlowInfo& f : d.Flows) {
    f.owner = copy;
    RebindInterpSet(f.CurInterp, d.Tree);
    RebindInterpSet(f.NextInterp, d.Tree);
    // The copy steps its own flow iterator.
    if (f.Itr) {
      f.Itr.reset(f.Itr->clone());
      f.Itr->reseat(copy);
    }
  }
  for (size_t i = 0; i < d.TGStates.size(); ++i) {
    TGState& t = d.TGStates[i];
    // The tool's ID is what carries over between the trees: the same ID is searched for in the
    // copied tree. A tool that is not part of that tree ends as null.
    const NodeID toolID = t.Tool ? t.Tool->id() : MachTree::kNoneID;
    t.link(int32_t(i + 1), copy, d.Tree);
    t.Tool = t.Tool && d.Tree ? MachTree::FindNodeByID(toolID, d.Tree, MachTree::Down) : nullptr;
  }
  for (size_t i = 0; i < d.WPStates.size(); ++i) {
    WPState& w = d.WPStates[i];
    w.link(int32_t(i + 1), copy, d.Tree);
    // The copied pointer belongs to the source's axes, so it is dropped and marked unresolved, to
    // be looked up again for the copy.
    w.SpindleAxis.reset();
    w.SpindleResolved = 0;
  }
  for (size_t i = 0; i < d.AccessoryStates.size(); ++i) d.AccessoryStates[i].link(int32_t(i + 1), copy, d.Tree);
  return copy;
}

// ---- Per-flow queries ----

int32_t ProgItr::GetFlowPosKind(int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  return f && f->Blocked == 0 ? f->FeatState : 0;
}

// When the flow is not valid or is blocked, out is left as the caller passed it.
bool ProgItr::GetFlowFeat(int32_t flow, CFeature& out) const {
  const FlowInfo* f = valid_flow(flow);
  if (!f || f->Blocked != 0) return false;
  out = f->StepFeat;
  return true;
}

OpInst ProgItr::GetCurOpInst(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? f->CurOp : OpInstOf(0);
}

OpInst ProgItr::GetNextOpInst(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? f->NextOp : OpInstOf(0);
}

int32_t ProgItr::GetFlowTG(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? f->CurTG : 0;
}

int32_t ProgItr::GetFlowWP(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? f->CurWP : 0;
}

bool ProgItr::GetFlowInfo(int32_t flow, FlowPos& pos) const {
  const FlowInfo* f = flow_info(flow);
  if (!f) {
    // Only the flow number is reset on failure; the other fields of pos keep what the caller had
    // in them.
    pos.FlowNum = 0;
    return false;
  }
  FlowPosOf(*f, pos);
  return true;
}

void ProgItr::FlowPosOf(const FlowInfo& f, FlowPos& pos) const {
  pos.FlowNum = f.FlowNum;
  pos.CurOp = f.CurOp.id;
  pos.NextOp = f.NextOp.id;
  pos.OpCounter = f.OpCounter;
  pos.RotationIndex = f.RotationIndex;
  pos.OriginIndex = f.OriginIndex;
  pos.ZPassIndex = f.ZPassIndex;
  pos.FeatState = f.FeatState;
  pos.FeatIndex = f.FeatIndex;
  pos.StepEnd = f.StepEnd;
  // The time is the iterator's own, not a value kept by the flow, so positions of different flows
  // taken at the same moment carry the same time.
  pos.ElapsedTime = GetTime();
}

// The pointer leads into the flow's own record: it shows later changes and must not outlive the
// iterator. An unknown flow gives null.
const InterpSet* ProgItr::GetFlowInterpSet(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? &f->CurInterp : nullptr;
}

const InterpSet* ProgItr::GetFlowInterpSet2(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? &f->NextInterp : nullptr;
}

const FlowEventMap* ProgItr::GetFlowEvents(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? &f->Events : nullptr;
}

const InterpAngleMap* ProgItr::GetFlowAngleMemory(int32_t flow) const {
  const FlowInfo* f = flow_info(flow);
  return f ? &f->AngleMemory : nullptr;
}

// The caller owns the returned clone. It is null for an invalid flow or one without an iterator.
FlowItr* ProgItr::CloneFlowItr(int32_t flow) const {
  const FlowInfo* f = valid_flow(flow);
  return f && f->Itr ? f->Itr->clone() : nullptr;
}

// ---- Component queries ----

TGState* ProgItr::tg_state(int32_t tg) {
  // Numbers count from 1: group 1 is at index 0, and 0 or a number above the list's size gives
  // null.
  if (tg < 1 || tg > int32_t(impl_->TGStates.size())) return nullptr;
  return &impl_->TGStates[size_t(tg - 1)];
}

void ProgItr::ResolveSpindleAxis(WPState&) {}

// Brings the other turret groups of the same alias group into line after group tg has changed. For
// each, the state of its tool change axis is the key with which the tree below its node is
// searched for the matching position, and that position is loaded. Groups without such an axis or
// without a match stay as they are, and an alias group of 0 or less means there is nothing to
// align.
void ProgItr::SyncAliasTGs(int32_t tg) {
  const TGState* self = tg_state(tg);
  if (!self || self->AliasGroup <= 0) return;
  const int32_t alias = self->AliasGroup;
  for (size_t i = 0; i < impl_->TGStates.size(); ++i) {
    TGState& other = impl_->TGStates[i];
    if (int32_t(i) + 1 == tg || other.AliasGroup != alias) continue;
    const auto* g = dynamic_cast<const MachTree::TGNode*>(other.Node.get());
    if (!g || g->tc_axis.empty() || !impl_->Tree) continue;
    const auto* axis =
        dynamic_cast<const MachTree::AxisNode*>(MachTree::FindNodeByName(g->tc_axis, impl_->Tree).get());
    if (!axis) continue;
    const MachTree::TurretAxisMatch key{axis->state()};
    MachTree::NodeFinder<MachTree::TurretAxisMatch> finder(key);
    MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(other.Node), finder, MachTree::Down);
    // The position number is the second part of the found node's ID. Tool 0 is passed, and
    // LoadPosition reads the tool from the position itself.
    if (finder.result) other.LoadPosition(finder.result->id().val.b, 0);
  }
}

WPState* ProgItr::wp_state(int32_t wp) {
  if (wp < 1 || wp > int32_t(impl_->WPStates.size())) return nullptr;
  return &impl_->WPStates[size_t(wp - 1)];
}

// Settles the pose before the node is handed out, so that the caller does not read axis positions
// that are still pending.
NodePtr ProgItr::GetTGNode(int32_t tg) const {
  SettlePose();
  auto* t = const_cast<ProgItr*>(this)->tg_state(tg);
  return t ? t->Node : nullptr;
}

NodePtr ProgItr::GetWPNode(int32_t wp) const {
  SettlePose();
  auto* w = const_cast<ProgItr*>(this)->wp_state(wp);
  return w ? w->Node : nullptr;
}

int32_t ProgItr::GetTGCurWP(int32_t tg) const {
  auto* t = const_cast<ProgItr*>(this)->tg_state(tg);
  if (!t) return 1;
  // Work piece 1 is the answer with the group's component or without it: the definition's
  // nodes, searched by name, are only looked through for another work piece. Posting asks this
  // at every step, mostly of a group at work piece 1.
  if (t->CurWP == 1) return 1;
  // A group at work piece 2 answers 2 only when the definition has its component, otherwise 1.
  return FindCompNode(GetMachDef(), CComponentDef::kTurretGroup, tg) >= 0 ? t->CurWP : 1;
}

int32_t ProgItr::GetTGToolNum(int32_t tg) const {
  auto* t = const_cast<ProgItr*>(this)->tg_state(tg);
  return t ? t->tool_number() : 0;
}

// Searches upwards from the component, so it sets a rotary axis that carries it and not one
// mounted on it. Returns false, with nothing changed, when there is no node or no axis of that
// index above it.
static bool SetAngleAbove(const NodePtr& node, int32_t index, double angle) {
  if (!node) return false;
  MachTree::AxisNodePtr a = MachTree::FindAxisNode(MachTree::AxisNode::Rotary, index, node, MachTree::Up);
  if (!a) return false;
  a->set_state(angle);
  return true;
}

bool ProgItr::SetTGAngle(int32_t tg, int32_t index, double angle) {
  TGState* t = tg_state(tg);
  return t && SetAngleAbove(t->Node, index, angle);
}

bool ProgItr::SetWPAngle(int32_t wp, int32_t index, double angle) {
  WPState* w = wp_state(wp);
  return w && SetAngleAbove(w->Node, index, angle);
}

// Answers true when a move was made, and also when none was but the flow already stands at home
// with the requested axis set. The path buffer lives in its own block, so it is finished before
// the second answer is worked out.
bool ProgItr::MoveToParkLoc(const ParkLocID& id, CPath& path) {
  {
    PathBuffer buf(&path, PathBufParams());
    if (QSX::MoveToParkLoc(id.name(), id.fas.name(), id.fas.flow, this, impl_->SimState, &buf)) return true;
  }
  const FlowInfo* f = valid_flow(id.fas.flow);
  return f && f->AtHome && id.fas.name.str() == f->CurAxisSet;
}

// Refuses a name that is already taken and leaves the existing axis as it is. Kind 1 makes a
// linear axis, kind 2 a rotary one, and any other kind a plain axis node.
bool AddProgItrCustomAxis(ProgItr& itr, const std::string& name, int32_t kind, int32_t flag) {
  auto& axes = itr.get_impl().CustomAxes;
  if (axes.count(name) != 0) return false;
  MachTree::AxisNodePtr node;
  if (kind == 1)
    node = std::make_shared<MachTree::LinearAxisNode>(name);
  else if (kind == 2)
    node = std::make_shared<MachTree::RotaryAxisNode>(name);
  else
    node = std::make_shared<MachTree::AxisNode>(name);
  node->user_flag = flag != 0;
  axes.emplace(name, std::move(node));
  return true;
}

// Shares ownership of the node, so the caller may hold it and move the axis through it. An unknown
// name gives null.
MachTree::AxisNodePtr FindProgItrCustomAxis(ProgItr& itr, const std::string& name) {
  const auto& axes = itr.get_impl().CustomAxes;
  auto it = axes.find(name);
  return it == axes.end() ? nullptr : it->second;
}

// Read-only form for a caller that has just the map. The plain pointer holds no ownership, so it
// is good only as long as something else keeps the node.
const MachTree::AxisNode* FindProgItrCustomAxis(const std::map<std::string, MachTree::AxisNodePtr>& axes,
                                                const std::string& name) {
  auto it = axes.find(name);
  return it == axes.end() ? nullptr : it->second.get();
}

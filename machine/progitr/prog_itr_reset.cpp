// The program iterator's reset: the tree, the flows on their first operations, the start state,
// and the per-flow set-up of the next operation's axis set and interpolation set that the
// stepping uses again. Also the tool, state-change and turret-lock event handlers.
#include <algorithm>
#include <cstring>

#include "document/custom_fields.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/path_pieces.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/replay_services.h"
#include "machine/progitr/system_axes.h"
#include "machine/simbridge/qsx_bridge.h"
#include "machine/tree/build_tree.h"
#include "machine/tree/flow_axis_sets.h"
#include "machine/tree/tree_tools.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/path_reader.h"
#include "services/custom_op_registries.h"
#include "tools/keys/tool_info.h"

using MachTree::NodeID;
using MachTree::NodePtr;

namespace {

const CTGDef* TGDefOf(const CMachDef& def, int32_t tg) {
  if (tg < 1) return nullptr;
  return dynamic_cast<const CTGDef*>(def.node(FindMachNode(def, MakeCompName(CComponentDef::kTurretGroup, tg))));
}

// Gives 0 for a missing group, which matches no flow because flow numbers start at 1.
int32_t TGFlowOf(const CMachDef& def, int32_t tg) {
  const CTGDef* t = TGDefOf(def, tg);
  return t ? t->get_flow() : 0;
}

// The first work piece the group reaches; -1 when it reaches none.
int32_t FirstReachableWP(const CMachDef& def, int32_t tg) {
  const CTGDef* t = TGDefOf(def, tg);
  if (!t || t->get_access_wps() < 1) return -1;
  return t->access_wp(0).wp_id();
}

// An empty result covers an unknown group, a work piece the group does not reach and an access
// without a default set. The caller then keeps the axis set it has.
std::string DefaultAxisSetOfAccess(const CMachDef& def, int32_t tg, int32_t wp) {
  const CTGDef* t = TGDefOf(def, tg);
  if (!t) return {};
  for (int32_t i = 0; i < t->get_access_wps(); ++i) {
    if (t->access_wp(i).wp_id() == wp) return t->access_wp(i).default_axis_set().str();
  }
  return {};
}

FlowAxisSetID AxisSetID(const std::string& name, int32_t flow) {
  FlowAxisSetID id;
  id.name = MTKString(name);
  id.flow = flow;
  return id;
}

ProgItr::impl& ImplOf(FlowInfo& f) { return f.owner->get_impl(); }

void TakeText(const char (&buf)[QSX::kAxisSetTextSize], std::string& out) {
  out.assign(buf, strnlen(buf, sizeof buf));
}

// Zeroing first and copying at most one byte less than the buffer holds keeps a NUL at the end; a
// longer name is cut.
void PutText(const std::string& in, char (&buf)[QSX::kAxisSetTextSize]) {
  std::memset(buf, 0, sizeof buf);
  std::memcpy(buf, in.data(), std::min(in.size(), sizeof buf - 1));
}

// Fills the stored form's axis ids from the names the set's axes carry in AxisNodes.
void AppendAxisID(ProgItr::impl& d, const std::string& name, InterpSetInfo& ids) {
  // A set takes at most five axis ids. Further names are dropped without a message, as are names
  // missing from AxisNodes.
  if (CountInterpSetAxisIDs(ids) >= 5) return;
  auto it = d.AxisNodes.find(name);
  if (it != d.AxisNodes.end() && it->second) AddInterpSetAxisID(ids, it->second->id());
}

void CopySystemAxes(ProgItr::impl& d, InterpSet& set) {
  // The set gets its own array, while the entries still refer to the shared axis nodes. Without
  // system axes the set is left as it was.
  if (d.SystemAxes) set.system = std::make_unique<std::array<MachTree::AxisNodePtr, 6>>(*d.SystemAxes);
}

}  // namespace

// ---- Per-flow set-up ----

bool ProgItr::OpTGWP(int16_t op, ProgItr& itr, int32_t& tg, int32_t& wp) {
  if (op <= 0) return false;
  const int32_t tool = GetOpTool(op);
  // An operation with a tool is answered from the tool and the document; the simulation call below
  // is for operations without one.
  if (tool > 0) {
    tg = GetToolTG(tool);
    wp = StepSvc::GetOpWorkpiece(op);
    return true;
  }
  // The call works on copies, so when it declines the caller's group and work piece stand.
  // UpdateNextTGWP relies on that to keep the previous pair.
  int32_t t = tg, w = wp;
  if (QSX::SetInterpNodes(op, &itr, itr.get_impl().SimState, t, w)) {
    tg = t;
    wp = w;
    return true;
  }
  return false;
}

// Prefers the group with the flow's own number if it belongs to the flow, then the lowest-numbered
// group that does: for flow 2, with group 2 in flow 1 and group 3 in flow 2, that is group 3. The
// first operation that yields a group and work piece then overrides the choice. Itr must be set
// beforehand for that last step.
void FlowInfo::SetStartTGWP() {
  const CMachDef& def = owner->GetMachDef();
  NextTG = 0;
  if (TGFlowOf(def, FlowNum) == FlowNum && TGDefOf(def, FlowNum)) {
    NextTG = FlowNum;
  } else {
    const int32_t hi = GetTGMaxID(def);
    for (int32_t g = 1; g <= hi; ++g) {
      if (g != FlowNum && TGDefOf(def, g) && TGFlowOf(def, g) == FlowNum) {
        NextTG = g;
        break;
      }
    }
  }
  // The result may be -1 when the group reaches no work piece. The walk below treats that like 0,
  // as not yet known.
  NextWP = NextTG <= 0 ? 0 : FirstReachableWP(def, NextTG);
  if (Itr) {
    // A clone looks ahead so that Itr itself stays on the flow's first operation.
    std::unique_ptr<FlowItr> walk(Itr->clone());
    walk->init(FlowNum, owner);
    for (; !walk->done(); ++*walk) {
      OpInst op;
      walk->get_op(op);
      if (ProgItr::OpTGWP(op.id.op, *owner, NextTG, NextWP)) break;
      // An operation that yields no group can still supply the work piece; the walk continues in
      // search of both.
      if (NextWP <= 0) NextWP = StepSvc::GetOpWorkpiece(op.id.op);
    }
  }
  StartTG = NextTG;
  StartWP = NextWP;
}

// Takes the machine definition's default for the flow, which an override may replace. If neither
// gives a name, the next operation's axis set is used, so SetStartTGWP must have run. False tells
// Reset that no axis set was found.
bool FlowInfo::SetStartAxisSet() {
  ProgItr::impl& d = ImplOf(*this);
  bool found = false;
  const std::string def = owner->GetMachDef().get_default_axis_set(FlowNum).str();
  if (!def.empty()) {
    StartAxisSet = def;
    found = true;
  }
  char buf[QSX::kAxisSetTextSize];
  PutText(StartAxisSet, buf);
  if (QSX::OverrideInitialAxisSet(FlowNum, owner, d.SimState, buf)) {
    TakeText(buf, StartAxisSet);
    found = true;
  }
  if (found) {
    CurAxisSet = NextAxisSet = StartAxisSet;
  } else {
    // The cleared key forces a fresh look-up. It is cleared again afterwards so that the next
    // UpdateNextAxisSet also looks up for itself.
    AxisSetKey = {0, 0};
    UpdateNextAxisSet();
    StartAxisSet = NextAxisSet;
    CurAxisSet = StartAxisSet;
    AxisSetKey = {0, 0};
  }
  return !NextAxisSet.empty();
}

void FlowInfo::UpdateNextTGWP() {
  if (NextOp.id.op > 0) {
    ProgItr::OpTGWP(NextOp.id.op, *owner, NextTG, NextWP);
  } else {
    // With no operation to come, the flow heads back to its start group and work piece.
    NextTG = StartTG;
    NextWP = StartWP;
  }
}

void FlowInfo::UpdateNextAxisSet() {
  if (NextOp.id.op <= 0) {
    NextAxisSet = StartAxisSet;
    return;
  }
  // AxisSetKey holds the pair last looked up. While it stays, say, (1, 1) over several operations,
  // the default is not fetched again and a name set by an override remains.
  if (NextTG > 0 && NextWP > 0 && std::make_pair(NextTG, NextWP) != AxisSetKey) {
    const std::string s = DefaultAxisSetOfAccess(owner->GetMachDef(), NextTG, NextWP);
    if (!s.empty()) NextAxisSet = s;
    AxisSetKey = {NextTG, NextWP};
  }
  char buf[QSX::kAxisSetTextSize];
  PutText(NextAxisSet, buf);
  // Asked for each operation, even when the pair has not changed. It receives the name found so
  // far, which stands if it declines.
  if (QSX::OverrideAxisSet(NextOp.id.op, owner, ImplOf(*this).SimState, buf)) TakeText(buf, NextAxisSet);
}

// Makes NextInterp from the axes that the flow's axis set marks for interpolation. On false
// NextInterp has not been touched, so the caller goes on to judge the set already there.
bool FlowInfo::InterpFromAxisSet(int32_t tg, int32_t wp) {
  if (tg <= 0 || wp <= 0) return false;
  ProgItr::impl& d = ImplOf(*this);
  CFlowAxisSet set;
  if (!FindFlowAxisSet(AxisSetID(NextAxisSet, FlowNum), owner->GetMachDef(), set)) return false;
  if (!set.defines_intep_set()) return false;
  InterpSetInfo ids;
  // The first two ids are the ends of the chain, the turret group and the work piece.
  ids.ids[0] = NodeID{NodeID::TurretGroup, tg, 0};
  ids.ids[1] = NodeID{NodeID::WorkPiece, wp, 0};
  for (int i = 0; i < set.n_axes(); ++i) {
    if (set.in_interp_set(i)) AppendAxisID(d, set.axis(i).str(), ids);
  }
  ResolveInterpSetIDs(ids, d.Tree, NextInterp);
  CopySystemAxes(d, NextInterp);
  return true;
}

// Deduction is needed when it is forced for the operation, when the present set does not end at
// these two nodes, or when it does not fit the flow's axis set. Otherwise NextInterp is kept.
bool FlowInfo::MustDeduceInterp(const NodePtr& tg, const NodePtr& wp) {
  ProgItr::impl& d = ImplOf(*this);
  if (NextOp.id.op > 0 && QSX::ForceDeduceInterpAxes(NextOp.id.op, owner, d.SimState)) return true;
  if (!InterpSetEndsFound(tg, wp, NextInterp)) return true;
  return !InterpSetInFlowAxisSet(NextInterp, AxisSetID(NextAxisSet, FlowNum), owner->GetMachDef());
}

// Tries axes named for the operation, then those of the axis set, then deduction. NextTG, NextWP
// and NextAxisSet must be current, so UpdateNextTGWP and UpdateNextAxisSet come first. With force
// the axis set is read even if nothing seems to have changed.
void FlowInfo::UpdateNextInterp(bool force) {
  ProgItr::impl& d = ImplOf(*this);
  auto deduce = [&] {
    NodePtr tg = NextTG > 0 ? owner->GetTGNode(NextTG) : nullptr;
    NodePtr wp = owner->GetWPNode(NextWP);
    if (MustDeduceInterp(tg, wp)) {
      BuildFlowInterpSet(tg, wp, AxisSetID(NextAxisSet, FlowNum), NextInterp);
      CopySystemAxes(d, NextInterp);
    }
  };
  if (NextOp.id.op > 0) {
    int32_t count = 0;
    char names[5][32] = {};
    // Axes named for the operation settle the matter: no deduction follows.
    if (QSX::SetInterpAxes(NextOp.id.op, owner, d.SimState, count, names) && count >= 1) {
      CFlowAxisSet set;
      const bool haveSet = FindFlowAxisSet(AxisSetID(NextAxisSet, FlowNum), owner->GetMachDef(), set);
      InterpSetInfo ids;
      ids.ids[0] = NodeID{NodeID::TurretGroup, NextTG, 0};
      ids.ids[1] = NodeID{NodeID::WorkPiece, NextWP, 0};
      for (int i = 0; i < std::min(count, 5); ++i) {
        const std::string name(names[i], strnlen(names[i], sizeof names[i]));
        // Names outside the flow's axis set are dropped. If that set cannot be found, names go
        // through to AppendAxisID, which still skips those it has no node for.
        if (!haveSet || set.find_axis(MTKString(name)) >= 0) AppendAxisID(d, name, ids);
      }
      ResolveInterpSetIDs(ids, d.Tree, NextInterp);
      return;
    }
    // The axis set is read again only on a change, but the deduction test follows for each
    // operation because forcing depends on the operation.
    if (force || NextAxisSet != CurAxisSet || CurTG != NextTG || CurWP != NextWP) InterpFromAxisSet(NextTG, NextWP);
    deduce();
    return;
  }
  // After the last operation only a change of axis set calls for new axes, so a flow that has
  // finished keeps its set.
  if (NextAxisSet == CurAxisSet || NextTG < 1) return;
  InterpFromAxisSet(NextTG, NextWP);
  deduce();
}

void FlowInfo::TakeNextInterp() {
  // CurInterp must be replaced before the other rotary axes are collected, since they are worked
  // out against it. Clearing the list removes those of the former set.
  CurInterp = NextInterp;
  OtherRotAxes.clear();
  CollectOtherRotaryAxes(CurInterp, ImplOf(*this).Tree, OtherRotAxes);
}

// Tells whether the document still matches what the flow noted about its operations. A flow that
// is inactive or has no current operation has nothing to compare. True in the middle of the
// function skips the remaining tests.
bool FlowInfo::StillValid() const {
  if (!Active || CurOp.id.op <= 0) return true;
  if (GetOpStatus(CurOp.id.op) != 2) return false;
  if (NextOp.id.op > 0 && GetOpStatus(NextOp.id.op) != 2) return false;
  if (FeatState >= 1 && FeatState <= 3) return true;
  // An event index past the end of the events means the flow's place in the path no longer exists.
  if (FeatState == 0 && GetOpTool(CurOp.id.op) > 0 && EventIndex > int32_t(PathEvents.size())) return false;
  if (GetOpMachineType(CurOp.id.op) == 1) return true;
  // The pass, origin and rotation counts noted earlier are compared with the present ones, so a
  // changed count shows up as a mismatch.
  return ZPasses == OpZPassCount(CurOp.id.op) && Origins == ReplaySvc::GetOpOriginCount(CurOp.id.op) &&
         Rotations == ReplaySvc::GetOpRotationCount(CurOp.id.op);
}

// ---- Reset ----

void ProgItr::Reset(const ProgItrSettings& settings) {
  impl& d = *impl_;
  Clear();
  d.Settings = settings;
  // The stored settings give up the maker; it is taken from the argument further down.
  d.Settings.Maker.reset();
  if (d.Settings.OpposedSpindleStart) {
    // StartMode 2 keeps SetStartState from using a saved end state. If the opposed work piece has
    // no display frame, the option is switched off instead.
    if (OpposedWPHasDisplayFrame())
      d.Settings.StartMode = 2;
    else
      d.Settings.OpposedSpindleStart = 0;
  }
  // Zero stands for "not set" and is replaced by the part's machining tolerance.
  if (d.Settings.SingularityLinkTol == 0) d.Settings.SingularityLinkTol = GetPartMachiningTol();

  if (machtables::PartIsOpen()) {
    if (d.Settings.OnReset) {
      d.InResetCallback = 1;
      // Called before the tree is built, so that changes it makes to the machine definition are in
      // the tree. If the definition was touched, StartMode 2 rules out the saved end state. The
      // flag around the call marks the time it is running.
      d.Settings.OnReset(this);
      d.InResetCallback = 0;
      if (d.MachDefTouched) d.Settings.StartMode = 2;
    }
    d.Tree = MakeMachTree(GetMachDef(), true, d.Settings.OpposedSpindleStart != 0, d.Settings.Switch15 != 0);
    {
      // Collects the new tree's axes by name. AppendAxisID finds axes through this map, so it must
      // be filled before any flow's interpolation set is made.
      AxisAccumulator acc(d.AxisNodes);
      MachTree::WalkTree(std::shared_ptr<const MachTree::Node>(d.Tree), acc, MachTree::Down);
    }
    for (size_t i = 0; i < d.TGStates.size(); ++i) {
      TGState& t = d.TGStates[i];
      // Tool refers to a node of the former tree, so its id is kept across the link and the node
      // is looked up again in the new tree.
      const NodeID toolID = t.Tool ? t.Tool->id() : MachTree::kNoneID;
      t.link(int32_t(i + 1), this, d.Tree);
      t.Tool = t.Tool ? MachTree::FindNodeByID(toolID, d.Tree, MachTree::Down) : nullptr;
    }
    for (size_t i = 0; i < d.WPStates.size(); ++i) {
      WPState& w = d.WPStates[i];
      w.link(int32_t(i + 1), this, d.Tree);
      // Links are made by tool-control elements during the run, so a new run starts with none.
      w.LinkedWP = -1;
      w.LinkDir = 1;
    }
    for (size_t i = 0; i < d.AccessoryStates.size(); ++i) d.AccessoryStates[i].link(int32_t(i + 1), this, d.Tree);
    ReplaySvc::SetGuideBushHeights(*this);
    QSX::OnProgItrReset(this);
    QSX::CreateQSXStateData(&d.SimState);

    // A maker given in the settings is used as it is; UseOpInstances and SelectedOnly shape only
    // the built-in choice.
    std::shared_ptr<FlowItrMaker> maker = settings.Maker;
    if (!maker) {
      if (d.Settings.UseOpInstances && OpInstanceSchemeInstalled())
        maker = std::make_shared<OpInstanceItrMaker>();
      else
        maker = std::make_shared<AllOpItrMaker>();
      if (d.Settings.SelectedOnly) maker = std::make_shared<SelOpItrMaker>(maker);
    }
    auto axes = std::make_unique<SystemAxes>();
    // The system axes join AxisNodes under their own names, so axis sets can refer to them. The
    // flows' interpolation sets copy them, so this comes before the loop over the flows.
    if (BuildSystemAxes(GetMutableMachDef(), d.Tree, *maker, *axes)) {
      for (const auto& a : *axes) {
        if (a) d.AxisNodes[a->name()] = a;
      }
      d.SystemAxes = std::move(axes);
    }

    std::vector<int32_t> active;
    for (FlowInfo& f : d.Flows) {
      f.Itr.reset();
      // An unset filter lets all flows through, while a set but empty one lets none through.
      const bool filtered =
          d.Settings.FlowFilter &&
          std::find(d.Settings.FlowFilter->begin(), d.Settings.FlowFilter->end(), f.FlowNum) == d.Settings.FlowFilter->end();
      if (!filtered) {
        f.Active = 1;
        active.push_back(f.FlowNum);
        f.Itr.reset(maker->make(this, f.FlowNum));
        if (f.Itr) {
          f.Itr->init(f.FlowNum, this);
          f.Itr->get_op(f.NextOp);
        }
      }
      // Done for filtered flows too. They have no Itr, so their start group and work piece come
      // from the machine definition alone.
      f.SetStartTGWP();
      const bool ok = f.SetStartAxisSet();
      // A flow without operations can do without an axis set. Otherwise the first set defined for
      // the flow is taken, whether or not the error is reported; if there is none, the names
      // become empty.
      if (!ok && f.NextOp.id.op > 0) {
        if (d.Settings.ReportErrors) d.Errors.add(ProgItrErr_NoAxisSet(f.FlowNum));
        std::string first;
        const CMachDef& def = GetMachDef();
        for (int i = 0; i < def.axis_set_count(); ++i) {
          const CFlowAxisSet* s = def.axis_set(i);
          if (s && s->id().flow == f.FlowNum) {
            first = s->id().name.str();
            break;
          }
        }
        f.StartAxisSet = f.CurAxisSet = f.NextAxisSet = first;
      }
      if (f.Active) {
        f.UpdateNextAxisSet();
        // Forced, because the Cur fields do not yet describe an earlier operation to compare with.
        f.UpdateNextInterp(true);
      }
    }
    // Reads the start group and work piece of all flows and clones their iterators, so the loop
    // above must be complete.
    SetStartState();
    d.Sync->Build(*this, active, *maker);
    // active holds flow numbers from 1, while the call takes an index from 0.
    for (int32_t n : active) RunCustomOpPath(*this, n - 1);
  }
  d.PendingPoseFlow = -1;
  d.CurAxisVals.clear();
  if (d.Tree) MachTree::GetNamedAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), d.CurAxisVals);
  // Previous and current values start out equal, so no axis appears to have moved before the first
  // step.
  d.PrevAxisVals = d.CurAxisVals;
  d.PrevIsCur = false;
  d.StepCount = 0;
}

// ---- Start state ----

namespace {

// What the schedule tells about one turret group. Operation 0 means none, and the starting times
// let the first record win: its start is below 3.4e38 and its end above -1.
struct TGTimeline {
  int16_t FirstOp = 0, LastOp = 0, LastCutOp = 0;
  double FirstStart = 3.4e38, LastEnd = -1.0, LastCutEnd = -1.0;
};

// Every operation moves its tool except a lathe utility operation whose utility data sets
// neither "MovesTool" nor "AllowTool".
bool OpMovesItsTool(int16_t op) {
  return !IsLUtilityOp(op) || GetOpBoolParam(op, "MovesTool") || GetOpBoolParam(op, "AllowTool");
}

// The tool map of the look-ahead: tools by the id of their position node.
using ToolMap = std::map<NodeID, int32_t>;

void LoadToolMap(ProgItr::impl& d, const ToolMap& tools) {
  for (const auto& [posID, tool] : tools) {
    TGState* t = posID.val.a >= 1 && posID.val.a <= int32_t(d.TGStates.size()) ? &d.TGStates[size_t(posID.val.a - 1)]
                                                                                  : nullptr;
    if (t && t->Node) LoadToolOnTG(t->Node, tool, false);
  }
}

}  // namespace

// Schedules the operations of all flows to find the first and last one on each turret group. Axes
// and tools then come from the saved end state or from a look-ahead to the end of the program.
// After that the first-tool option may change the tools, and the flows take their start group,
// work piece and offsets.
void ProgItr::SetStartState() {
  impl& d = *impl_;
  ReplaySvc::RecalcLatheClearances();
  // Without a saved end state every start mode looks ahead.
  d.UseSavedStart = 0;
  if (d.Settings.StartMode != 2 && HasSavedEndState(d.Settings.UseOpInstances != 0)) d.UseSavedStart = 1;

  std::vector<ScheduleRecord> schedule;
  for (FlowInfo& f : d.Flows) {
    if (!f.Itr) continue;
    std::unique_ptr<FlowItr> walk(f.Itr->clone());
    walk->init(f.FlowNum, this);
    int16_t prev = 0;
    for (; !walk->done(); ++*walk) {
      OpInst op;
      walk->get_op(op);
      // An operation adds a kind 2 record leading from the previous operation and a kind 0 record
      // for itself. Operations 4 and 7 give 0 to 4, 4, 4 to 7, and 7. The loop over the sorted
      // records below reads kind 0 alone.
      schedule.push_back(ScheduleRecord{2, f.FlowNum, prev, op.id.op, 0, 0});
      schedule.push_back(ScheduleRecord{0, f.FlowNum, op.id.op, op.id.op, 0, 0});
      prev = op.id.op;
    }
  }
  ScheduleFlowOps(schedule, 0.0, 100.0, 1.0);
  // A stable sort keeps records with equal start times in the order they were added.
  std::stable_sort(schedule.begin(), schedule.end(),
                   [](const ScheduleRecord& a, const ScheduleRecord& b) { return a.start < b.start; });

  std::vector<TGTimeline> line(d.TGStates.size());
  ToolMap tools;
  auto allFirst = [&] {
    for (const TGTimeline& t : line)
      if (t.FirstOp == 0) return false;
    return true;
  };
  for (const ScheduleRecord& r : schedule) {
    if (r.kind != 0 || r.op < 1) continue;
    const int32_t tool = GetOpTool(r.op);
    const int32_t g = GetToolTG(tool);
    // Skips operations whose tool has no group in the table and utility operations that leave
    // their tool still.
    if (g < 1 || g > int32_t(line.size()) || !OpMovesItsTool(r.op)) continue;
    TGTimeline& t = line[size_t(g - 1)];
    if (t.FirstStart > r.start) {
      t.FirstOp = r.op;
      t.FirstStart = r.start;
      // With a saved end state only the first operations matter, so the loop may stop before the
      // Last fields are complete; that path does not use them.
      if (d.UseSavedStart && allFirst()) break;
    }
    if (r.end > t.LastEnd) {
      t.LastOp = r.op;
      t.LastEnd = r.end;
    }
    if (!IsLUtilityOp(r.op) && r.end > t.LastCutEnd) {
      t.LastCutOp = r.op;
      t.LastCutEnd = r.end;
    }
    if (!d.UseSavedStart) {
      const NodeID pos = ToolPosIDOfTool(tool);
      const auto* gn = dynamic_cast<const MachTree::TGNode*>(d.TGStates[size_t(g - 1)].Node.get());
      const auto* pn = dynamic_cast<const MachTree::ToolPosNode*>(
          d.Tree ? MachTree::FindNodeByID(pos, d.Tree, MachTree::Down).get() : nullptr);
      // Noted only where the position is served by a tool changer and the group itself is not one.
      // A later operation overwrites an earlier one, so the map ends up with the last tool of each
      // position.
      if (gn && !gn->changer && pn && pn->atc) tools[pos] = tool;
    }
  }
  // The first and last operations of each flow.
  std::vector<int16_t> firstOp(d.Flows.size(), 0), lastOp(d.Flows.size(), 0), lastCut(d.Flows.size(), 0);
  for (size_t g = 0; g < line.size(); ++g) {
    for (FlowInfo& f : d.Flows) {
      const size_t fi = size_t(f.FlowNum - 1);
      // An operation counts for the flow GetOpFlow gives. When a flow works with several groups,
      // the lowest operation number becomes its first: groups starting with 12 and 5 give 5. The
      // last operation is the highest number.
      if (line[g].FirstOp > 0 && GetOpFlow(line[g].FirstOp) == f.FlowNum &&
          (firstOp[fi] == 0 || line[g].FirstOp < firstOp[fi]))
        firstOp[fi] = line[g].FirstOp;
      if (line[g].LastOp > 0 && GetOpFlow(line[g].LastOp) == f.FlowNum) {
        lastOp[fi] = std::max(lastOp[fi], line[g].LastOp);
        lastCut[fi] = std::max(lastCut[fi], line[g].LastCutOp);
      }
    }
  }

  if (d.UseSavedStart) {
    ApplySavedEndState(*this);
  } else {
    // Looking ahead: a copy runs each flow's last operation to its end and lends its axes.
    std::unique_ptr<ProgItr> copy(CloneProgItr(*this));
    for (FlowInfo& f : copy->impl_->Flows) {
      const int16_t last = lastOp[size_t(f.FlowNum - 1)];
      if (last < 1) continue;
      // The last operation is first entered as the next one, with no current one, so that the
      // update calls work out its group, work piece and axes. The results then move to the Cur
      // fields, as in a normal switch.
      f.CurOp = OpInstOf(0);
      f.NextOp = OpInstOf(last);
      f.UpdateNextTGWP();
      f.UpdateNextAxisSet();
      f.UpdateNextInterp(true);
      f.CurOp = f.NextOp;
      f.CurTG = f.NextTG;
      f.CurWP = f.NextWP;
      f.CurAxisSet = f.NextAxisSet;
      f.TakeNextInterp();
      // No operation follows, so the Next fields take the start values, as the update calls do for
      // operation 0.
      f.NextOp = OpInstOf(0);
      f.NextTG = f.StartTG;
      f.NextWP = f.StartWP;
      f.NextAxisSet = f.StartAxisSet;
      f.WrapDepth = OpCylValue(last);
      f.Events.clear();
      f.AtHome = OpMovesToolHome(last) ? 1 : 0;
      // The copy's group gets the operation's tool and work piece before the end moves are
      // applied.
      if (TGState* t = copy->tg_state(f.CurTG)) {
        t->SetTool(GetOpTool(last));
        t->SetCurWP(f.CurWP);
      }
      ApplyOpEndMoves(*copy, f);
    }
    if (copy->impl_->Tree) {
      Normalizer norm;
      MachTree::WalkTree(copy->impl_->Tree, norm, MachTree::Down);
      std::vector<double> vals;
      // The values travel as a plain list without names, so both trees must yield their axes in
      // the same order.
      MachTree::GetAxisVals(copy->impl_->Tree, MachTree::Down, MachTree::AllAxes(), vals);
      if (d.Tree) MachTree::SetAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), vals);
    }
    // Loaded before the loop below, so that the tool of a group's last operation is the one set
    // last.
    LoadToolMap(d, tools);
    for (size_t g = 0; g < d.TGStates.size(); ++g) {
      TGState& t = d.TGStates[g];
      if (!t.Node) continue;
      const int16_t c = line[g].LastOp;
      if (c > 0) {
        t.SetTool(GetOpTool(c));
        SyncAliasTGs(int32_t(g + 1));
      }
      // The start work piece of a flow that starts on this group comes first, and of several such
      // flows the last one counts. Next comes the work piece of the group's last operation, then
      // the first one the group can reach.
      int32_t wp = 0;
      for (const FlowInfo& f : d.Flows) {
        if (f.StartTG == int32_t(g + 1) && f.StartWP > 0) wp = f.StartWP;
      }
      if (wp <= 0) wp = c > 0 ? StepSvc::GetOpWorkpiece(c) : FirstReachableWP(GetMachDef(), int32_t(g + 1));
      t.SetCurWP(wp);
    }
  }

  const bool firstTool = GetMachDef().first_tool != 0;
  // Replaces the tools set above, on the saved path as well as the look-ahead path, with the tool
  // of each flow's first operation.
  if (firstTool) {
    for (FlowInfo& f : d.Flows) {
      const int16_t e = firstOp[size_t(f.FlowNum - 1)];
      if (e < 1) continue;
      const int32_t g = GetToolTG(GetOpTool(e));
      if (TGState* t = tg_state(g)) {
        t->SetTool(GetOpTool(e));
        SyncAliasTGs(g);
      }
    }
  }
  for (FlowInfo& f : d.Flows) {
    f.CurTG = f.StartTG;
    f.CurWP = f.StartWP;
    TGState* t = tg_state(f.CurTG);
    // Without a loaded tool the flow keeps its offset and sub-position.
    if (f.CurTG > 0 && t && t->Tool) {
      const int32_t tool = t->tool_number();
      const int16_t first = firstOp[size_t(f.FlowNum - 1)];
      // Under the first-tool option the offset comes from the first operation, which loaded the
      // tool; otherwise it is the tool's own offset number.
      f.TLOffset = firstTool && first > 0 ? GetOpTLOffset(first) : GetToolLenOffsetNum(tool);
      f.ToolSubPos = GetToolSubPos(tool);
    }
  }
}

// Asks the custom operation's callback for a path to run with the flow's next operation and keeps
// it in PendingPath.
void ProgItr::RunCustomOpPath(ProgItr& itr, int32_t flowIndex) {
  impl& d = itr.get_impl();
  if (flowIndex < 0 || flowIndex >= int32_t(d.Flows.size())) return;
  FlowInfo& f = d.Flows[size_t(flowIndex)];
  // Closed before any test, so that an early return does not leave an earlier operation's path
  // behind.
  f.PendingPath.close();
  const int16_t b = f.NextOp.id.op;
  if (b == 0 || !HasOpCustomName(b)) return;
  // Pairs with PopWPPositionMode after the call; a return added between the two would leave the
  // mode pushed.
  PushWPPositionMode(d.Settings.OpposedSpindleStart != 0);
  CustomOpPathRecord rec;
  rec.sim_state = d.SimState;
  int32_t result = 0;
  const bool found = CustomOpEventCallbacks::Invoke(GetOpCustomName(b).c_str(), 2, b,
                                                    reinterpret_cast<int64_t>(&rec), &result);
  PopWPPositionMode();
  if (!found || !rec.path.is_open()) return;
  f.PendingPath = rec.path;
  // An operation with a toolpath may bring motion in its custom path. For one without, motion is
  // taken out below, the other elements are kept and an error is recorded.
  if (OpHasToolpath(b)) return;
  bool moves = false;
  CFeature feat;
  for (int32_t i = 0; i < f.PendingPath.count() && !moves; ++i) {
    if (f.PendingPath.get(i, feat) && IsReplayMotion(feat.type)) moves = true;
  }
  if (!moves) return;
  CPath kept;
  kept.open(2, -1);
  CPathReader r(&f.PendingPath, 0, f.PendingPath.count() - 1);
  CopyNonMotion(r, kept);
  f.PendingPath = kept;
  d.Errors.add(ProgItrErr_BadUtilOp(b));
}

// ---- Handlers ----

bool ProgItr::OnToolEvent(const CFeature& body, FlowInfo& f, impl& d) {
  const int32_t a = ctool::A(body);
  f.LastEventKind = a;
  // Kinds 0 and 1 put the current operation's tool in place; other kinds just leave their number
  // in LastEventKind.
  if (a == 0 || a == 1) {
    const int32_t t = GetOpTool(f.CurOp.id.op);
    if (t > 0) {
      const int32_t g = GetToolTG(t);
      if (g >= 1 && g <= int32_t(d.TGStates.size())) {
        TGState& s = d.TGStates[size_t(g - 1)];
        s.SetTool(t);
        s.SetCurWP(f.NextWP);
      }
      f.TLOffset = GetOpTLOffset(f.CurOp.id.op);
      f.ToolSubPos = GetToolSubPos(t);
    }
    // Comes last, when the tool, work piece and offsets are in place, and runs even for an
    // operation without a tool.
    ReplaySvc::RefreshCSSAxes(f);
  }
  return true;
}

// Moves the flow from one operation to the next in separate events: 2 takes over the turret group,
// 5 and 6 select the tool, 12 gives the next group its work piece and 13 takes over the flow's
// work piece. Until its event arrives, the matching Cur field keeps the old value.
bool ProgItr::OnStateChangeEvent(const CFeature& body, FlowInfo& f, impl& d) {
  const int32_t a = ctool::A(body);
  if (d.Settings.Switch9) f.EventKinds.push_back(a);
  TGState* next = f.NextTG >= 1 && f.NextTG <= int32_t(d.TGStates.size()) ? &d.TGStates[size_t(f.NextTG - 1)] : nullptr;
  switch (a) {
    case 2:
      f.CurTG = f.NextTG;
      break;
    case 5:
    case 6:
      if (next) {
        const int32_t t = GetOpTool(f.NextOp.id.op);
        next->SelectTool(t);
        // The offsets change only if the selection really left this tool on the group.
        if (t > 0 && next->tool_number() == t) {
          f.TLOffset = GetOpTLOffset(f.NextOp.id.op);
          f.ToolSubPos = GetToolSubPos(t);
        }
      }
      break;
    case 12:
      if (next) next->SetCurWP(f.NextWP);
      break;
    case 13:
      f.CurWP = f.NextWP;
      break;
    default:
      break;
  }
  // Set after the switch for every kind, so a state change leaves 18 here. Its own kind survives
  // in EventKinds, provided Switch9 is on.
  f.LastEventKind = 18;
  return d.Settings.Switch12 == 0;
}

// Loads the next operation's tool into its position on the next group. The answer is false in all
// cases, so the element is also treated like any other.
bool ProgItr::OnTCLock(const CFeature&, FlowInfo& f, impl& d) {
  if (f.NextTG < 1 || f.NextTG > int32_t(d.TGStates.size())) return false;
  TGState& g = d.TGStates[size_t(f.NextTG - 1)];
  const int32_t t = GetOpTool(f.NextOp.id.op);
  g.LoadPosition(GetToolTGPos(t), t);
  if (t > 0 && g.tool_number() == t) {
    f.TLOffset = GetOpTLOffset(f.NextOp.id.op);
    f.ToolSubPos = GetToolSubPos(t);
  }
  // Must follow the load, so that alias groups are matched to the new tool and not the former one.
  f.owner->SyncAliasTGs(f.NextTG);
  return false;
}

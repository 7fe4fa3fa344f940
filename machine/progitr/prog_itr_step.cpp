// One step of the program iterator: every flow that can move advances along its current feature
// by one step, the step is timed, and the tree is posed for the new positions.
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory_resource>
#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/interop/link_params.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/path_pieces.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/prog_itr_handlers.h"
#include "machine/progitr/replay_services.h"
#include "machine/progitr/system_axes.h"
#include "machine/progitr/tg_index_time.h"
#include "machine/tree/rot_solutions.h"
#include "machine/tree/tree_tools.h"
#include "pathdata/elements/axis_records.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "pathdata/steppers/stepper_sampling.h"
#include "tools/classes/tool_types.h"

using MachTree::AxisNode;

namespace {

// The machine axis an axis-move entry names.
std::string EntryAxisName(const AxisMoveEntry& e) {
  std::string name;
  for (char16_t c : e.name) {
    if (c == 0) break;
    name.push_back(static_cast<char>(c));
  }
  return name;
}

constexpr double kFeatEnd = 0.9999999;
constexpr double kEmptyStep = 1e-7;

double AngTol() { return 2.6e-7 * 180.0 / M_PI; }

bool IsXYZABC(int32_t type) { return type == kFeatLineABC || type == kFeatRapidABC; }

bool IsRapidType(int32_t type) { return type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK; }
// The cutting moves: 1, 2, 5, 12, 16, 17, 18, 32, 34 to 38 and 44.
bool IsFeedType(int32_t type) {
  switch (type) {
    case 1: case 2: case 5: case 12: case 16: case 17: case 18: case 32:
    case 34: case 35: case 36: case 37: case 38: case 44:
      return true;
    default:
      return false;
  }
}

bool IsNamedMarker(const CFeature& f, const char* name) {
  return f.type == kFeatMarker && std::strncmp(f.u.custom_feat.name, name, kMarkerNameSize) == 0;
}

// The rotary block of an XYZABC element: start and end values, start and end masks.
struct ABCBlock {
  double start[3] = {0, 0, 0};
  double end[3] = {0, 0, 0};
  int32_t start_mask = 0;
  int32_t end_mask = 0;
};

bool ReadABC(const CFeature& f, ABCBlock& b) {
  if (!IsXYZABC(f.type) || !f.has_custom() || f.custom_length() < 56) return false;
  std::memcpy(b.start, f.custom(), 24);
  std::memcpy(b.end, f.custom() + 24, 24);
  std::memcpy(&b.start_mask, f.custom() + 48, 4);
  std::memcpy(&b.end_mask, f.custom() + 52, 4);
  return true;
}

void WriteABC(CFeature& f, const ABCBlock& b) {
  uint8_t* c = f.custom();
  std::memcpy(c, b.start, 24);
  std::memcpy(c + 24, b.end, 24);
}

FlowInfo& FlowAt(ProgItr& itr, int flow) { return itr.get_impl().Flows[size_t(flow)]; }

// The step time, defined with the timing below.
inline double StepTimeOf(ProgItr& itr, FlowInfo& f);

// The feature of a path at i with the feature state's preparation.
bool ReadFeature(CPath& path, int32_t i, CFeature& f) { return path.is_open() && path.get(i, f); }


// The incidental-cutting instances of the position the step reached, from the rules: a tool rule
// as it stands, a position rule as the tool loaded at that position of its turret group (none
// when the position is empty). Four words each (kind 6, tool, 0, work piece), sorted, each once.
void FillIncidentalInstances(ProgItr::impl& d) {
  std::vector<std::array<int32_t, 4>> found;
  for (const IncidentalRule& r : d.IncidentalRules) {
    int32_t tool = 0;
    if (r.kind == 6) {
      tool = r.a;
    } else if (r.kind == 5 && r.a >= 1 && r.a <= int32_t(d.TGStates.size())) {
      const MachTree::NodePtr pos = FindToolPosNode(d.TGStates[size_t(r.a - 1)].Node, r.b);
      if (const auto* p = dynamic_cast<const MachTree::ToolPosNode*>(pos.get())) tool = p->tool;
    }
    if (tool > 0) found.push_back({6, tool, 0, r.part});
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  d.Incidental.clear();
  for (const auto& i : found) d.Incidental.insert(d.Incidental.end(), i.begin(), i.end());
}
}  // namespace

bool operator<(const PathPos& a, const PathPos& b) {
  if (a.index != b.index) return a.index < b.index;
  if (a.t != b.t) return a.t < b.t;
  return a.seq < b.seq;
}

namespace {
// The element kinds ConsumeSpecialFeature may consume (its switch's cases); it answers false for
// every other kind without calling anything.
constexpr bool IsConsumableKind(int32_t type) {
  switch (type) {
    case kFeatCTool: case kFeatMarker: case kFeatAxisSynch: case kFeatSetNodePos:
    case kFeatInitAxisState: case kFeatInitNodePos:
      return true;
    default:
      return false;
  }
}

// A consumed element's path brought in its place: the flow goes on along it and comes back after
// the element once it is read. Out of line, with the path's room: no handler brings one yet, and
// the loads of plain elements are spared both.
enum class Consumed { No, Yes, Blocked, Inserted };
[[gnu::noinline]] Consumed ConsumeAt(ProgItr& itr, FlowInfo& f, const CFeature& feat, int32_t& count) {
  CPath inserted;
  if (!ProgItr::ConsumeSpecialFeature(itr, feat, f.FlowNum, inserted)) return Consumed::No;
  if (f.Blocked != 0) return Consumed::Blocked;
  ++f.PathIndex;
  if (!inserted.is_open()) return Consumed::Yes;
  f.SavedPath = f.OpPath;
  f.SavedPathIndex = f.PathIndex;
  f.OpPath = inserted;
  f.PathIndex = 0;
  count = f.OpPath.count();
  return Consumed::Inserted;
}

// LoadNextFeature's work, inline in the advance, which loads a feature at most of its steps.
[[gnu::always_inline]] inline bool LoadNextFeatureOf(ProgItr& itr, int flow) {
  FlowInfo& f = FlowAt(itr, flow);
  f.FeatWasRapid = 0;
  f.StepStart = 0;
  f.StepEnd = 1;
  f.PrevStepEnd = 0;
  f.SavedLoadBranch = f.LoadBranch;
  // The flow holds no element while it loads one: whatever the load calls (the held sync, the next
  // segment, the handlers of consumed elements, the axis-move and rotary set-up, the rapid test)
  // and whoever reads the flow after a load that fails sees none. The blanking is put off to the
  // first of those: a plain element's read reaches none of them (the path's read and the checks
  // touch only the path and the local element), and a load that succeeds writes both elements
  // whole at its end, as it would over blank ones.
  bool blanked = false;
  const auto blank = [&itr, &f, &blanked] {
    if (blanked) return;
    blanked = true;
    // Whatever the load calls may read the machine: a step put off is posed first.
    PosMachine::SettlePose(itr.get_impl());
    f.CurFeat.set_type(kFeatNothing);
    f.StepFeat.set_type(kFeatNothing);
  };
  if (f.HeldFeat.type != kFeatNothing) {
    blank();
    if (ProgItr::TakeHeldSync(itr, f)) return false;
  }
  if (!f.OpPath.is_open()) {
    blank();
    if (!ProgItr::NextSegment(itr, flow)) return false;
  }
  ++f.PathIndex;
  int32_t count = f.OpPath.is_open() ? f.OpPath.count() : 0;
  CFeature feat;
  // Set when a consumed element brought a path: its first element is read at once.
  bool inserted = false;
  for (;;) {
    if (inserted) {
      inserted = false;
    } else if (!f.SavedPath.is_open()) {
      while (f.PathIndex >= count) {
        blank();
        if (!ProgItr::NextSegment(itr, flow)) return false;
        f.PathIndex = 0;
        count = f.OpPath.is_open() ? f.OpPath.count() : 0;
        f.FeatIndex = -1;
      }
    } else if (f.PathIndex >= count) {
      // The saved index already stands past the feature that brought the inserted path.
      f.OpPath = f.SavedPath;
      f.PathIndex = f.SavedPathIndex;
      f.SavedPath = CPath();
      count = f.OpPath.count();
      continue;
    }
    if (!ReadFeature(f.OpPath, f.PathIndex, feat)) {
      ++f.PathIndex;
      continue;
    }
    if (!IsConsumableKind(feat.type)) break;
    blank();
    const Consumed c = ConsumeAt(itr, f, feat, count);
    if (c == Consumed::No) break;
    if (c == Consumed::Blocked) return false;
    inserted = c == Consumed::Inserted;
  }
  if (f.FeatState == 0 && !IsXYZABC(feat.type)) {
    if (f.FeatOriginOffset) feat.translate(f.OriginOffset);
    if (f.ZPassIndex != 0) feat.translate(TPt3d{0, 0, -f.ZOffset});
  }
  if (feat.type == kFeatAxisMove) {
    blank();
    ProgItr::ResolveAxisMove(feat, f.FlowNum, itr);
  }
  if (IsXYZABC(feat.type)) {
    blank();
    ProgItr::CompleteRotaryTargets(feat, f);
  }
  if (f.FeatPolar) {
    blank();
    InterpNodes ctx = MakeRotaryContext(itr.get_impl(), f);
    InterpSetSaver keep(ctx.set);
    SetRotaryForFeatureInCS(ctx, f.LoadBranch, feat, 1.0, FlowFeatureCS(f), 0.0);
  }
  ++f.FeatIndex;
  // The step element is still to be written: the rapid test (rapids alone ask the machine) sees
  // it blank, as it did when both were blanked first.
  if (!blanked && (feat.type == kFeatRapid || feat.type == kFeatRapidIJK)) f.StepFeat.set_type(kFeatNothing);
  f.CurFeat = std::move(feat);
  if (ProgItr::UseRapidAsFeed(itr, f)) {
    if (f.CurFeat.type == kFeatRapid) f.CurFeat.type = kFeatLine;
    else if (f.CurFeat.type == kFeatRapidIJK) f.CurFeat.type = kFeatLineIJK;
    else if (f.CurFeat.type == kFeatRapidABC) f.CurFeat.type = kFeatLineABC;
    f.FeatWasRapid = 1;
  }
  f.StepFeat = f.CurFeat;
  f.CustomSplits.clear();
  f.CustomLimitPending = 1;
  for (auto& table : f.SplitTables) table.clear();
  return true;
}

void TrimAtCustomSplit(FlowInfo& f);
void LimitByTables(ProgItr& itr, FlowInfo& f);

// LimitStep's work, inline in the advance, which limits every step.
[[gnu::always_inline]] inline void LimitStepOf(ProgItr& itr, FlowInfo& f) {
  const ProgItrSettings& s = itr.get_impl().Settings;
  // Each limit below does nothing while its setting is unset (none positive): it is not asked
  // then, which spares most steps the calls. The limits that do work sit out of line, so that
  // these tests stay small.
  if (!(s.MaxThreadRevs <= 0)) ProgItr::LimitThreadRevs(itr, f);
  if (s.MinTCIndexFrames >= 1) ProgItr::LimitIndexFrames(itr, f);
  // The splits are built once a feature, at its first step: the later steps skip the call.
  if (f.CustomLimitPending) ProgItr::BuildCustomSplits(itr, f);
  if (!f.CustomSplits.empty()) TrimAtCustomSplit(f);
  // With none of the length and angle limits set the tables are neither built (their building
  // stops at once) nor of use (a limit not above 0 trims nothing).
  const bool tableLimits =
      !(s.MaxFeedLength <= 0) || !(s.MaxRapidLength <= 0) || !(s.MaxOnPartRapidLength <= 0) ||
      !(s.MaxFeedPartAngle <= 0) || !(s.MaxRapidPartAngle <= 0) || !(s.MaxOnPartRapidPartAngle <= 0) ||
      !(s.MaxFeedMachAngle <= 0) || !(s.MaxRapidMachAngle <= 0) || !(s.MaxOnPartRapidMachAngle <= 0);
  if (tableLimits) LimitByTables(itr, f);
  // Only an axis move has step maxima (the first test LimitAxisMove makes).
  if (f.CurFeat.type == kFeatAxisMove) ProgItr::LimitAxisMove(itr, f);
}

// AdvanceFlow's work, inline in the stepping of the flows, which runs it for every flow at every
// step.
[[gnu::always_inline]] inline bool AdvanceFlowOf(ProgItr& itr, int flow) {
  FlowInfo& f = FlowAt(itr, flow);
  if (f.HasStep) f.PrevStepEnd = f.StepEnd;
  f.SavedPosBranch = f.PosBranch;
  f.HasStep = 1;
  f.CachedTarget = 0;
  do {
    if (f.StepEnd > kFeatEnd) {
      if (!LoadNextFeatureOf(itr, flow)) return false;
    } else {
      f.StepStart = f.StepEnd;
      f.StepEnd = 1;
      f.StepFeat = f.CurFeat;
      if (HasGeomKind(f.StepFeat.type) || IsXYZABC(f.StepFeat.type)) f.StepFeat.trim_at(f.StepStart, nullptr, false);
      if (IsXYZABC(f.StepFeat.type)) ProgItr::CompleteRotaryTargets(f.StepFeat, f);
    }
    ProgItr::FireDueEvents(f);
    if (f.NextEventIndex == f.PathIndex && f.NextEventIndex >= 0 && f.StepEnd > f.NextEventParam)
      ProgItr::TrimStepAt(f, f.NextEventParam);
    LimitStepOf(itr, f);
  } while (std::fabs(f.StepStart - f.StepEnd) <= kEmptyStep);
  ProgItr::SetStepFeed(itr, f);
  return true;
}

// StepFlows' work, inline in the step.
[[gnu::always_inline]] inline int StepFlowsOf(ProgItr& itr, int moved[32]) {
  ProgItr::impl& d = itr.get_impl();
  d.ReleasedSyncs.clear();
  const int n = std::min<int>(int(d.Flows.size()), 32);
  for (;;) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      FlowInfo& f = d.Flows[size_t(i)];
      if (!f.Active || f.Blocked != 0) continue;
      if (AdvanceFlowOf(itr, i)) moved[k++] = i;
    }
    // The release starts from the flows that wait at a sync point: without one it has nothing
    // to do, and most steps are spared its set-up.
    bool waiting = false;
    for (int i = 0; i < int(d.Flows.size()) && !waiting; ++i)
      waiting = d.Flows[size_t(i)].Active && d.Flows[size_t(i)].Blocked != 0;
    if (waiting) {
      PosMachine::SettlePose(d);
      ProgItr::ReleaseReadySyncs(itr, k, moved);
    }
    if (k > 0) return k;
    bool anyActive = false;
    for (int i = 0; i < n; ++i) anyActive = anyActive || d.Flows[size_t(i)].Active;
    if (!anyActive) return 0;
    // The flows wait for each other, or for a flow that never comes: let them all go.
    PosMachine::SettlePose(d);
    ProgItr::RecoverDeadLock(itr);
  }
}
}  // namespace

int ProgItr::StepFlows(ProgItr& itr, int moved[32]) { return StepFlowsOf(itr, moved); }

// ---- Next ----

bool ProgItr::Next() {
  impl& d = *impl_;
  // IsDone's test in place: done while no flow is active.
  bool active = false;
  for (const FlowInfo& f : d.Flows) {
    if (f.Active) {
      active = true;
      break;
    }
  }
  if (!active) return false;
  d.PrevIsCur = true;
  // The last step's incidental list becomes the one before and the new one starts empty. Only
  // the contents are handed on: with an empty list the swap and the clear leave both empty, as
  // emptying the one before does (the lists' storage is no one's concern).
  if (d.Incidental.empty()) {
    d.IncidentalBefore.clear();
  } else {
    std::swap(d.Incidental, d.IncidentalBefore);
    d.Incidental.clear();
  }
  auto clearEnds = [&](CompState& s) {
    if (s.CompNum == 0 || s.MovingFlow <= 0 || s.MovingFlow > int32_t(d.Flows.size())) return;
    if (d.Flows[size_t(s.MovingFlow - 1)].StepEnd > kFeatEnd) {
      s.MovingAxes = s.MovingAxes & ~s.NewlyMoving & 0x3F;
      s.NewlyMoving = 0;
      s.MovingFlow = 0;
    }
  };
  for (TGState& s : d.TGStates) clearEnds(s);
  for (WPState& s : d.WPStates) clearEnds(s);
  for (AccessoryState& s : d.AccessoryStates) clearEnds(s);

  // Only the first k entries are ever read: the stepping writes them in order.
  int moved[32];
  const int k = StepFlowsOf(*this, moved);
  if (k == 0) {
    // The iterator ends where its last step stood.
    PosMachine::SettlePose(d);
    if (d.Settings.StartMode != 2) RecordEndState(*this);
    return false;
  }
  if (k == 1) {
    if (d.Settings.TrackTime) d.ElapsedTime += StepTimeOf(*this, d.Flows[size_t(moved[0])]);
  } else {
    BalanceSteps(*this, k, moved);
  }
  if (d.Settings.LazyPose && PosMachine::DeferSoleDriverPose(d)) {
    // The tree and both lists stay as they are until a reader settles the step (its list is then
    // read over the current one).
    CarryRotaryEnds(*this);
    UpdateCSSSpeeds(*this);
    TrackBarStock(*this);
    d.PrevIsCur = false;
  } else {
    // A step put off before this one is posed first: its list becomes the previous one.
    PosMachine::SettlePose(d);
    // The claims' room is set up only when there are claims to walk.
    if (!PosMachine::PositionSoleDriver(d)) {
      std::array<std::byte, 4096> claimBuffer;
      std::pmr::monotonic_buffer_resource claimArena(claimBuffer.data(), claimBuffer.size());
      AxisClaims claims(&claimArena);
      PosMachine::PositionByClaims(d, claims);
    }
    CarryRotaryEnds(*this);
    UpdateCSSSpeeds(*this);
    TrackBarStock(*this);
    // The last step's list becomes the previous one; the new list is read over the one before
    // it, whose entries (and their names' storage) it reuses.
    std::swap(d.PrevAxisVals, d.CurAxisVals);
    d.PrevIsCur = false;
    if (d.Tree)
      MachTree::GetNamedAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), d.CurAxisVals);
    else
      d.CurAxisVals.clear();
  }
  FillIncidentalInstances(d);
  ++d.StepCount;
  return true;
}

bool ProgItr::AdvanceFlow(ProgItr& itr, int flow) { return AdvanceFlowOf(itr, flow); }

bool ProgItr::LoadNextFeature(ProgItr& itr, int flow) { return LoadNextFeatureOf(itr, flow); }

// ---- Events ----

void ProgItr::NextEvent(FlowInfo& f) {
  ++f.EventIndex;
  if (f.EventIndex < 0 || f.EventIndex >= int32_t(f.PathEvents.size())) {
    f.NextEventIndex = -1;
    f.NextEventParam = 0;
    return;
  }
  const PathPos& p = f.PathEvents[size_t(f.EventIndex)].pos;
  f.NextEventIndex = p.index;
  f.NextEventParam = p.t;
  const int32_t count = f.OpPath.is_open() ? f.OpPath.count() : 0;
  if (p.t > kFeatEnd && p.index < count - 1) {
    f.NextEventIndex = p.index + 1;
    f.NextEventParam = 0;
  }
}

void ProgItr::FireEvent(FlowInfo& f) {
  if (f.EventIndex < 0 || f.EventIndex >= int32_t(f.PathEvents.size())) return;
  // A handler may read or move the machine: a step put off is posed first.
  PosMachine::SettlePose(f.owner->get_impl());
  const CFeature body = f.PathEvents[size_t(f.EventIndex)].body;
  const auto& map = GetCToolHandlerMap();
  const auto it = map.find(ctool::Code(body));
  if (it != map.end()) it->second(body, f, f.owner->get_impl());
}

void ProgItr::FireDueEvents(FlowInfo& f) {
  auto due = [&] {
    if (f.NextEventIndex < 0) return false;
    if (f.NextEventIndex < f.PathIndex) return true;
    return f.NextEventIndex == f.PathIndex && f.StepStart + kEmptyStep > f.NextEventParam;
  };
  while (due()) {
    FireEvent(f);
    NextEvent(f);
  }
}

void ProgItr::FireAllEvents(FlowInfo& f) {
  while (f.NextEventIndex >= 0) {
    FireEvent(f);
    NextEvent(f);
  }
}

void ProgItr::ScaleStep(FlowInfo& f, double factor) {
  if (HasGeomKind(f.StepFeat.type) || IsXYZABC(f.StepFeat.type)) {
    // The trimmed feature keeps its start: its parameter factor is the end.
    f.StepFeat.trim_at(factor, nullptr, true);
  }
  f.StepEnd = f.StepStart + (f.StepEnd - f.StepStart) * factor;
}

void ProgItr::ScaleStepTo(FlowInfo& f, double factor) {
  ScaleStep(f, factor);
  if (factor < kFeatEnd) f.HasStep = 0;
}

void ProgItr::TrimStepAt(FlowInfo& f, double t) {
  if (f.StepEnd - f.StepStart <= 0) return;
  ScaleStep(f, (t - f.StepStart) / (f.StepEnd - f.StepStart));
}

// ---- Rotary targets and axis moves ----

void ProgItr::CompleteRotaryTargets(CFeature& feat, FlowInfo& f) {
  ABCBlock b;
  if (!ReadABC(feat, b) || (b.start_mask & 0x38) == 0) return;
  const TPt3d m = GetInterpSetRotVals(f.CurInterp);
  const double mach[3] = {m.x, m.y, m.z};
  for (int i = 0; i < 3; ++i) {
    if (!(b.start_mask & (8 << i))) continue;
    const double a = mach[i];
    b.start[i] = a;
    if (!(b.end_mask & (8 << i)) && std::fabs(b.end[i] - a) > 180.0 + AngTol())
      b.end[i] = NormalizeAngleToRef(a, b.end[i]);
  }
  WriteABC(feat, b);
}

namespace {
// The machine's rotary values into the step's (and at the element's end the element's) ends
// that the block leaves to the machine. Out of line: the loop over the flows, asked at every
// step, stays small enough to sit in its caller.
[[gnu::noinline]] void CarryRotaryEndsOf(FlowInfo& f) {
  ABCBlock b;
  if (!ReadABC(f.StepFeat, b) || (b.end_mask & 0x38) == 0) return;
  const TPt3d m = GetInterpSetRotVals(f.CurInterp);
  const double mach[3] = {m.x, m.y, m.z};
  for (int i = 0; i < 3; ++i) {
    if (b.end_mask & (8 << i)) b.end[i] = mach[i];
  }
  WriteABC(f.StepFeat, b);
  if (f.StepEnd > kFeatEnd) {
    ABCBlock c;
    if (ReadABC(f.CurFeat, c)) {
      std::copy(b.end, b.end + 3, c.end);
      WriteABC(f.CurFeat, c);
      f.CurFeat.set_end(f.StepFeat.end());
    }
  }
}
}  // namespace

void ProgItr::CarryRotaryEnds(ProgItr& itr) {
  for (FlowInfo& f : itr.get_impl().Flows) {
    // Only XYZABC elements carry the block: the others skip its setting up.
    if (!f.Active || f.Blocked != 0 || !IsXYZABC(f.StepFeat.type)) continue;
    CarryRotaryEndsOf(f);
  }
}

void ProgItr::ResolveAxisMove(CFeature& feat, int32_t flowNum, ProgItr& itr) {
  AxisMoveList list;
  if (!feat.unpack_custom(list)) return;
  impl& d = itr.get_impl();
  auto nodeOf = [&](const AxisMoveEntry& e) -> AxisNode* {
    const std::string name = EntryAxisName(e);
    auto it = d.AxisNodes.find(name);
    return it == d.AxisNodes.end() ? nullptr : it->second.get();
  };
  for (AxisMoveEntry& e : list.entries) {
    AxisNode* n = nodeOf(e);
    if (e.kind == 1) {
      e.value = n ? e.value + n->state() : 0.0;
      e.kind = 0;
    } else if (e.kind == 2) {
      if (!n) {
        e.value = 0;
      } else if (n->axis_type() == AxisNode::Rotary) {
        e.value = NormalizeAngleToRef(n->state(), e.value);
        if (n->limits.limited) FitAngleToRange(n->limits.min, n->limits.max, AngTol(), true, e.value);
      }
      e.kind = 0;
    }
  }
  // A target owned by a component takes the value its axis has once the owner's interpolation set
  // brings the owner to its target point, with the plain targets of the move in place; the tree
  // is left as it was.
  const bool owned =
      std::any_of(list.entries.begin(), list.entries.end(), [](const AxisMoveEntry& e) { return e.kind == 3; });
  if (owned && d.Tree) {
    std::vector<double> saved;
    MachTree::GetAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), saved);
    for (const AxisMoveEntry& e : list.entries)
      if (e.kind == 0)
        if (AxisNode* n = nodeOf(e)) n->set_state(e.value);
    auto ownerOf = [&](const AxisMoveEntry& e) -> CompState* {
      const int32_t kind = e.ivals[0];
      if (kind < 2 || kind > 9) return nullptr;
      CompState* s = PosMachine::FindCompState(kind, e.ivals[1], d);
      return s && s->CompNum != 0 ? s : nullptr;
    };
    std::vector<CompState*> owners;
    for (const AxisMoveEntry& e : list.entries)
      if (e.kind == 3)
        if (CompState* s = ownerOf(e); s && std::find(owners.begin(), owners.end(), s) == owners.end())
          owners.push_back(s);
    for (CompState* s : owners) {
      MachTree::NodePtr a = PosMachine::FindTreeNode(s->Interp.ends[0], d);
      MachTree::NodePtr b = PosMachine::FindTreeNode(s->Interp.ends[1], d);
      if (a && b) PositionInterpLinearAxes(a, b, s->Interp, s->Kinds, 0, s->Target);
    }
    for (AxisMoveEntry& e : list.entries) {
      if (e.kind != 3) continue;
      AxisNode* n = nodeOf(e);
      e.value = n ? n->state() : 0.0;
      e.kind = 0;
      if (CompState* s = ownerOf(e); s && n) {
        const int32_t idx = std::max(0, n->axis_index());
        s->NewlyMoving |= n->axis_type() == AxisNode::Rotary ? (8 << idx) : (1 << idx);
        s->MovingFlow = flowNum;
      }
    }
    MachTree::SetAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), saved);
  }
  for (AxisMoveEntry& e : list.entries)
    if (e.kind == 3) {
      // Without a tree nothing can be positioned: the target stands where its axis stands.
      AxisNode* n = nodeOf(e);
      e.value = n ? n->state() : 0.0;
      e.kind = 0;
    }
  feat.set_axis_move_list(kFeatAxisMove, list);
}

// ---- Special features ----

bool ProgItr::ConsumeSpecialFeature(ProgItr& itr, const CFeature& feat, int32_t flowNum, CPath& inserted) {
  (void)inserted;
  // The load reads past every other kind without asking: the two stay one list.
  if (!IsConsumableKind(feat.type)) return false;
  switch (feat.type) {
    case kFeatCTool: return CallCToolHandler(itr, feat, flowNum);
    case kFeatMarker: return CallMarkerHandler(itr, feat, flowNum);
    case kFeatAxisSynch: return HandleAxisSynch(itr, feat, flowNum);
    case kFeatSetNodePos: return HandleSetNodePos(itr, feat, flowNum);
    case kFeatInitAxisState:
    case kFeatInitNodePos: return true;
    default: return false;
  }
}

// ---- Step limits ----

namespace {
// A split of the client callbacks inside the step cuts it there; a split at the step start itself
// would leave an empty step and be met again.
[[gnu::noinline]] void TrimAtCustomSplit(FlowInfo& f) {
  const auto it = std::upper_bound(f.CustomSplits.begin(), f.CustomSplits.end(), f.StepStart + kEmptyStep);
  if (it != f.CustomSplits.end() && *it < f.StepEnd) ProgItr::TrimStepAt(f, *it);
}

// The settings' length and angle limits of the step, by the feature's tables.
[[gnu::noinline]] void LimitByTables(ProgItr& itr, FlowInfo& f) {
  if (!ProgItr::BuildSplitTables(itr, f)) return;
  const ProgItrSettings& s = itr.get_impl().Settings;
  const bool rapid = IsRapidType(f.StepFeat.type);
  const auto pick = [rapid](double onPart, double plain, double feed) {
    return rapid ? (onPart > 0 ? onPart : plain) : feed;
  };
  ProgItr::LimitByTable(f, f.SplitTables[0], pick(s.MaxOnPartRapidLength, s.MaxRapidLength, s.MaxFeedLength));
  ProgItr::LimitByTable(f, f.SplitTables[1],
                        pick(s.MaxOnPartRapidPartAngle, s.MaxRapidPartAngle, s.MaxFeedPartAngle));
  if (!f.SplitTables[2].empty() && !f.SplitTables[3].empty()) {
    const double mach = pick(s.MaxOnPartRapidMachAngle, s.MaxRapidMachAngle, s.MaxFeedMachAngle);
    ProgItr::LimitByTable(f, f.SplitTables[2], mach);
    ProgItr::LimitByTable(f, f.SplitTables[3], mach);
  }
}
}  // namespace

void ProgItr::LimitStep(ProgItr& itr, FlowInfo& f) { LimitStepOf(itr, f); }

void ProgItr::LimitThreadRevs(ProgItr& itr, FlowInfo& f) {
  const double revs = itr.get_impl().Settings.MaxThreadRevs;
  if (revs <= 0 || (f.CurFeat.type != kFeatThread && f.CurFeat.type != kFeatArcThread)) return;
  const double length = std::fabs(f.CurFeat.end().x - f.CurFeat.start().x);
  // The feed of a thread is its pitch: the step takes the feed it is given at its end.
  const double c = revs * f.FeedFactor * f.ProgFeed;
  if (c <= 0 || c >= length) return;
  const double u = c / length;
  double cut = u * std::ceil(f.StepStart / u);
  if ((cut - f.StepStart) * length < UnitTolerance()) cut += u;
  if (f.StepEnd > cut) TrimStepAt(f, cut);
}

void ProgItr::LimitIndexFrames(ProgItr& itr, FlowInfo& f) {
  const int32_t frames = itr.get_impl().Settings.MinTCIndexFrames;
  if (frames < 1 || f.NextTG < 1 || !IsNamedMarker(f.StepFeat, "MRK.PI.InterOp TC Index")) return;
  const TGState* g = itr.tg_state(f.NextTG);
  if (!g) return;
  const int32_t n = ToolIndexSteps(g->Index, g->tool_number(), GetOpTool(f.NextOp.id.op));
  if (n <= 0) return;
  const double x = f.StepStart + 1.0 / (double(n) * frames);
  if (f.StepEnd > x) TrimStepAt(f, x);
}

namespace {

double Component(const TPt3d& p, int32_t i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// An element of the flow with the flow's machine context, as the machine steppers take it.
PIFeature FlowPIFeature(const FlowInfo& f, const CFeature& feat) {
  PIFeature pi;
  pi.feat = feat;
  pi.op = f.CurOp.id;
  pi.cs[0] = FlowFeatureCS(f);
  pi.polar = f.FeatPolar != 0;
  pi.wrapped = f.FeatWrapped != 0;
  pi.wrap_cs = pi.cs[0];
  pi.wrap_radius = f.WrapDepth;
  return pi;
}

double AxisAngle(const TPt3d& a, const TPt3d& b) {
  const double la = a.length(), lb = b.length();
  if (la <= 0 || lb <= 0) return 0.0;
  return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0)) * 180.0 / M_PI;
}

bool SameAxis(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= 2.6e-7 && std::fabs(a.y - b.y) <= 2.6e-7 && std::fabs(a.z - b.z) <= 2.6e-7;
}

// The table's value at parameter t, linear between its pairs.
double TableAt(const std::vector<std::pair<double, double>>& t, double x) {
  if (x <= t.front().first) return t.front().second;
  for (size_t i = 1; i < t.size(); ++i) {
    if (x <= t[i].first) {
      const double span = t[i].first - t[i - 1].first;
      const double w = span > 0 ? (x - t[i - 1].first) / span : 1.0;
      return t[i - 1].second + w * (t[i].second - t[i - 1].second);
    }
  }
  return t.back().second;
}

// The parameter at which the table's value reaches v.
double TableParamOf(const std::vector<std::pair<double, double>>& t, double v) {
  for (size_t i = 1; i < t.size(); ++i) {
    if (v <= t[i].second) {
      const double rise = t[i].second - t[i - 1].second;
      const double w = rise > 0 ? (v - t[i - 1].second) / rise : 1.0;
      return t[i - 1].first + w * (t[i].first - t[i - 1].first);
    }
  }
  return t.back().first;
}

}  // namespace

bool ProgItr::BuildSplitTables(ProgItr& itr, FlowInfo& f) {
  auto& tables = f.SplitTables;
  if (!tables[0].empty() || !tables[1].empty() || !tables[2].empty()) return true;
  const ProgItrSettings& s = itr.get_impl().Settings;
  const CFeature& feat = f.CurFeat;
  const int32_t t = feat.type;
  double limit[3];
  if (IsRapidType(t)) {
    limit[0] = s.MaxOnPartRapidLength > 0 ? s.MaxOnPartRapidLength : s.MaxRapidLength;
    limit[1] = s.MaxOnPartRapidPartAngle > 0 ? s.MaxOnPartRapidPartAngle : s.MaxRapidPartAngle;
    limit[2] = s.MaxOnPartRapidMachAngle > 0 ? s.MaxOnPartRapidMachAngle : s.MaxRapidMachAngle;
  } else if (IsFeedType(t)) {
    limit[0] = s.MaxFeedLength;
    limit[1] = s.MaxFeedPartAngle;
    limit[2] = s.MaxFeedMachAngle;
  } else {
    return false;
  }
  if (limit[0] <= 0 && limit[1] <= 0 && limit[2] <= 0) return false;
  for (auto& table : tables) table.clear();
  bool open[4] = {limit[0] > 0, limit[1] > 0, limit[2] > 0, limit[2] > 0};
  for (int i = 0; i < 4; ++i)
    if (open[i]) tables[i].push_back({0.0, 0.0});
  auto settle = [&](int i, double total) {
    tables[i].push_back({1.0, total});
    open[i] = false;
  };

  const bool abc = IsXYZABC(t);
  ABCBlock b;
  const bool hasABC = abc && ReadABC(feat, b);
  const bool abcStill = hasABC && std::fabs(b.start[0] - b.end[0]) <= AngTol() &&
                        std::fabs(b.start[1] - b.end[1]) <= AngTol() && std::fabs(b.start[2] - b.end[2]) <= AngTol();
  const bool ijkMove = t == kFeatLineIJK || t == kFeatRapidIJK;
  const bool ijkCurve = t == kFeatArcIJK || t == kFeatSplineIJK || t == kFeatSpiralIJK;
  const bool wrapped = f.FeatWrapped != 0;
  if (open[0] && (abc ? abcStill : !wrapped)) settle(0, feat.length());
  if (open[1]) {
    if (abc ? abcStill : false) settle(1, 0.0);
    else if (ijkMove) settle(1, AxisAngle(feat.start_ijk(), feat.end_ijk()));
    else if (!abc && !wrapped && !ijkCurve) settle(1, 0.0);
  }
  for (int r = 0; r < 2; ++r) {
    if (!open[2 + r]) continue;
    const MachTree::AxisNodePtr& node = f.CurInterp.rotary[r].node;
    if (!node) {
      settle(2 + r, 0.0);
      continue;
    }
    const int32_t k = node->axis_index();
    if (abc) {
      if (k < 0 || k > 2 || !hasABC || (b.end_mask & (8 << k))) settle(2 + r, 0.0);
      else settle(2 + r, std::fabs(b.end[k] - b.start[k]));
    } else if (ijkMove) {
      if (SameAxis(feat.start_ijk(), feat.end_ijk())) settle(2 + r, 0.0);
    } else if (!f.FeatPolar && !wrapped && !ijkCurve) {
      settle(2 + r, 0.0);
    }
  }
  if (!open[0] && !open[1] && !open[2] && !open[3]) return true;

  // What no closed form settles is measured along the feature's sub-steps.
  PIFeature pi = FlowPIFeature(f, feat);
  pi.wrapped = wrapped;
  FeatStepper::SegParams seg;
  seg.tol = 200 * UnitTolerance();
  seg.max_step = open[0] ? limit[0] : 0;
  seg.max_angle = open[1] ? limit[1] : 0;
  seg.max_rot = open[2] || open[3] ? limit[2] : 0;
  const InterpSetInfo interp = MakeInterpSetIDs(f.CurInterp);
  PosMachine::SettlePose(itr.get_impl());
  std::shared_ptr<FeatStepper> st =
      MakeMachFeatStepper(pi, seg, &itr.get_impl().CurAxisVals, &interp, f.RotHint);
  if (!st) return true;
  st->reset();
  double sum[4] = {0, 0, 0, 0};
  for (int n = 0; !st->at_end() && n <= 40000; ++n) {
    const double te = st->end_value();
    if (open[0]) sum[0] += (st->end_pos() - st->start_pos()).length();
    if (open[1]) sum[1] += AxisAngle(st->start_axis(), st->end_axis());
    if (open[2] || open[3]) {
      const ProgAxisPos a = st->start_point(), e = st->end_point();
      for (int r = 0; r < 2; ++r) {
        const MachTree::AxisNodePtr& node = f.CurInterp.rotary[r].node;
        if (!open[2 + r] || !node) continue;
        const int32_t k = node->axis_index();
        if (k >= 0 && k <= 2) sum[2 + r] += std::fabs(Component(e.rot, k) - Component(a.rot, k));
      }
    }
    for (int i = 0; i < 4; ++i)
      if (open[i]) tables[i].push_back({te, sum[i]});
    st->next();
  }
  return true;
}

void ProgItr::LimitByTable(FlowInfo& f, const std::vector<std::pair<double, double>>& table, double limit) {
  if (limit <= 0 || table.empty()) return;
  const double a = TableAt(table, f.StepStart), b = TableAt(table, f.StepEnd);
  if (b > a + limit) TrimStepAt(f, TableParamOf(table, a + limit));
}

void ProgItr::LimitAxisMove(ProgItr& itr, FlowInfo& f) {
  if (f.CurFeat.type != kFeatAxisMove) return;
  AxisMoveList list;
  if (!f.CurFeat.unpack_custom(list)) return;
  impl& d = itr.get_impl();
  PosMachine::SettlePose(d);  // the travel is measured from where the axes stand
  const ProgItrSettings& s = d.Settings;
  for (const AxisMoveEntry& e : list.entries) {
    const std::string name = EntryAxisName(e);
    const auto it = d.AxisNodes.find(name);
    if (it == d.AxisNodes.end() || !it->second) continue;
    const AxisNode& node = *it->second;
    if (IsSystemAxisName(node)) continue;
    const double tau = AxisTolerance(node);
    // Combining x with y: the smaller of two set limits, else the one that is set.
    const auto combine = [tau](double x, double y) {
      if (x > tau && y > tau) return std::min(x, y);
      return x > tau ? x : y;
    };
    const bool custom = node.id().type == MachTree::NodeID::Custom;
    double setting = 0;
    if (node.axis_type() == AxisNode::Linear) setting = custom ? s.MaxCustomLength : s.MaxRapidLength;
    else if (node.axis_type() == AxisNode::Rotary) setting = custom ? s.MaxCustomAngle : s.MaxRapidMachAngle;
    // The entry carries no step maximum of its own: the node's and the setting's apply.
    const double m = combine(node.max_step, setting);
    if (m <= tau) continue;
    const double st = f.StepStart;
    if (st >= 1.0) continue;
    const double travel = std::fabs((e.value - node.state()) * (f.StepEnd - st) / (1.0 - st));
    if (m < travel) TrimStepAt(f, st + (f.StepEnd - st) * m / travel);
  }
}

namespace {
// The splits of a feature by the limits a client gives, asked of the first client that answers.
// Out of line: most iterators have no client, and their steps are spared this frame.
[[gnu::noinline]] void SplitByClientLimits(ProgItr& itr, FlowInfo& f) {
  const ProgItrSettings& s = itr.get_impl().Settings;
  StepLimitRecord limits;
  auto ask = [&](bool (*callback)(ProgItr*, int32_t, StepLimitRecord*)) {
    if (!callback) return false;
    limits = StepLimitRecord{};
    return callback(&itr, f.FlowNum, &limits);
  };
  if (!ask(s.ClientCallback1) && !ask(s.ClientCallback2)) return;
  const double least = 0.001 * UnitTolerance();
  if (limits.linear < least && limits.angular < least) return;

  const PIFeature pi = FlowPIFeature(f, f.CurFeat);
  FeatStepper::SegParams seg;
  seg.tol = limits.linear;
  seg.max_angle = limits.angular;
  const InterpSetInfo interp = MakeInterpSetIDs(f.CurInterp);
  PosMachine::SettlePose(itr.get_impl());
  std::shared_ptr<FeatStepper> st =
      MakeMachFeatStepper(pi, seg, &itr.get_impl().CurAxisVals, &interp, f.RotHint);
  if (!st) return;
  st->reset();
  // Each sub-step end divides the feature; the last one is its end and divides nothing.
  // A stepper takes at most 32,000 steps; the bound only guards against a faulty one.
  for (int n = 0; !st->at_end() && n <= 40000; ++n) {
    const double t = st->end_value();
    if (t < kFeatEnd && (f.CustomSplits.empty() || t > f.CustomSplits.back())) f.CustomSplits.push_back(t);
    st->next();
  }
}
}  // namespace

void ProgItr::BuildCustomSplits(ProgItr& itr, FlowInfo& f) {
  if (!f.CustomLimitPending) return;
  f.CustomLimitPending = 0;
  const ProgItrSettings& s = itr.get_impl().Settings;
  if (s.ClientCallback1 || s.ClientCallback2) SplitByClientLimits(itr, f);
}

// ---- Step feed ----

double ProgItr::FlowRPM(ProgItr& itr, FlowInfo& f) {
  const TGState* g = itr.tg_state(f.CurTG);
  const WPState* w = itr.wp_state(f.CurWP);
  const double tgRPM = g && g->RPM > 0 ? g->RPM : 0.0;
  const double wpRPM = w && w->RPMSet && w->RPM > 0 ? w->RPM : 0.0;
  const int16_t op = f.CurOp.id.op;
  if (op <= 0) return wpRPM > 0 ? wpRPM : tgRPM;
  if (IsMillOp(op)) return tgRPM;
  if (OpUsesCSS(op)) return GetOpMaxRPM(op);
  return IsLUtilityOp(op) ? 0.0 : wpRPM;
}

namespace {
// A rapid run as a feed runs at the machine's maximum feed, per minute in the part's units.
[[gnu::noinline]] double RapidAsFeedRate(ProgItr& itr) {
  const double perMetre = QVTools::GetPartUnits() == 1 ? 39.37007874 : 1000.0;
  return itr.GetMachDef().max_feed * perMetre;
}

// The settings' fast feed and feed limit on the step feed (one of them set).
[[gnu::noinline]] void LimitStepFeed(ProgItr& itr, FlowInfo& f, double maxFeed, double fastFeed) {
  if (f.FeedPerRev) {
    // Both are per minute: per revolution they compare with the feed at the flow's speed.
    const double rpm = ProgItr::FlowRPM(itr, f);
    maxFeed = rpm != 0 ? maxFeed / rpm : 0.0;
    fastFeed = rpm != 0 ? fastFeed / rpm : 0.0;
  }
  double feed = f.StepFeed;
  if (fastFeed > 0 && !f.FeatWasRapid && f.FeedFactor >= 1000000 && fastFeed > f.ProgFeed) feed = fastFeed;
  if (maxFeed > 0) feed = std::min(feed, maxFeed);
  // A tap keeps its programmed feed, which the thread's pitch ties to the spindle. The
  // operation is asked only when a limit would change the feed: most steps are under it, and
  // the query reads the operation's record at every step.
  if (std::memcmp(&feed, &f.StepFeed, sizeof feed) != 0 && !IsTapOp(f.CurOp.id.op)) f.StepFeed = feed;
}
}  // namespace

void ProgItr::SetStepFeed(ProgItr& itr, FlowInfo& f) {
  f.StepFeed = f.FeatWasRapid ? RapidAsFeedRate(itr) : f.FeedFactor * f.ProgFeed;
  const ProgItrSettings& s = itr.get_impl().Settings;
  const double maxFeed = s.MaxFeedRate, fastFeed = s.FastFeedRate;
  // Without a limit nothing changes the feed: the operation's query (at every step) is spared,
  // and the limiting, out of line, leaves this small enough to sit in its caller.
  if (!(maxFeed > 0) && !(fastFeed > 0)) return;
  LimitStepFeed(itr, f, maxFeed, fastFeed);
}

// ---- Later stepping subsystems: neutral behaviour ----

namespace {
// The machine's table for a rapid of the flow's current element (a RAPID or RAPID XYZIJK). Out
// of line: the test of the kind, asked of every element loaded, stays small enough to sit in its
// caller.
[[gnu::noinline]] bool RapidRunsAsFeed(ProgItr& itr, FlowInfo& f) {
  const CMachDef& def = itr.GetMachDef();
  if (def.max_feed <= 0) return false;
  // The middle piece of the link to the next operation has a switch of its own.
  if (f.FeatState == 2) return def.approach_rapid_as_feed != 0;
  const int16_t op = f.CurOp.id.op;
  if (op <= 0 || IsLUtilityOp(op)) return false;
  if (IsLatheOpWithTool(op) && OpHasToolpath(op)) return false;
  const int row = OpUsesRotaryPositioning(op) ? 1 : OpUsesCylInterp(op) ? 2 : OpPathHasIJK(op) ? 3 : 0;
  const int32_t state = f.FeatState;
  // A positioning class on the move (bits of value 4 and 8 of attribute field 5).
  const int attr = f.CurFeat.nibble(5);
  const bool special = f.FeatPolar || f.FeatWrapped || (attr > 0 && (attr & 12) == 12);
  int col = 1;
  if (state == 0) col = 0;
  else if (special && (state == 1 || state == 3 || state == 4 || state == 6 || state == 7 || state == 9 ||
                       state == 10 || state == 12))
    col = 0;
  else if (state >= 4 && state <= 6) col = 4;
  else if (state >= 7 && state <= 9) col = 3;
  else if (state >= 10 && state <= 12) col = 2;
  return def.rapid_as_feed[row][col] != 0;
}
}  // namespace

bool ProgItr::UseRapidAsFeed(ProgItr& itr, FlowInfo& f) {
  // Only rapids are asked about: the other moves (most of a path) skip the machine's definition.
  const int32_t t = f.CurFeat.type;
  if (t != kFeatRapid && t != kFeatRapidIJK) return false;
  return RapidRunsAsFeed(itr, f);
}

namespace {
CFeature TurningElement(const FlowInfo& f, const CFeature& e);
double CSSTimeOf(const CFeature& e, const WPState& w, double feed);

// An axis move's step: its own rate (the list's head value, minutes for the whole move) when it
// carries one; otherwise the slowest of its targets, each travelling its share of the way left at
// its axis feed. An entry carries no feed of its own, so the node's maximum feed is the axis feed.
double AxisMoveTime(ProgItr& itr, const FlowInfo& f) {
  AxisMoveValueList list;
  if (!f.StepFeat.unpack_custom(list)) return 0.0;
  const double span = f.StepEnd - f.StepStart;
  const double rate = list.Real();
  if (std::isfinite(rate) && rate > 0) return span > 0 ? span * rate : 0.0;
  const double st = f.StepStart;
  if (st >= 1.0) return 0.0;
  PosMachine::SettlePose(itr.get_impl());  // the travel is measured from where the axes stand
  const auto& nodes = itr.get_impl().AxisNodes;
  double worst = 0;
  for (const AxisMoveEntry& e : list.entries) {
    const std::string name = EntryAxisName(e);
    const auto it = nodes.find(name);
    if (it == nodes.end() || !it->second) continue;
    const AxisNode& node = *it->second;
    const double feed = node.max_feed > AxisTolerance(node) ? node.max_feed : 0.0;
    if (feed <= 0) continue;
    const double travel = std::fabs((e.value - node.state()) * span / (1.0 - st));
    worst = std::max(worst, travel / feed);
  }
  return worst;
}

// A dwell's step: an amount in seconds lasts that long; one in revolutions lasts them at the
// speed of the flow's work piece, when that spindle turns at a known speed and the dwell is not
// a milling operation's (whose revolutions would be the tool's); 0 otherwise.
double DwellTime(ProgItr& itr, const FlowInfo& f) {
  const FeatDwell& d = f.StepFeat.u.std_feat.feat_type.adwell;
  const double amount = d.amount;
  if (!std::isfinite(amount) || amount <= 0) return 0.0;
  if (d.mode == 0) return amount / 60.0;
  const int16_t op = f.CurOp.id.op;
  if (op > 0 && GetOpMachineType(op) != 1) return 0.0;
  const WPState* w = itr.wp_state(f.CurWP);
  return w && w->RPMSet && w->RPM > 0 ? amount / w->RPM : 0.0;
}

// The way the tool travels over the part along a step that turns rotary axes: the sum of the
// chords of the element sampled through the machine's kinematics.
double MachineLength(ProgItr& itr, const FlowInfo& f) {
  const PIFeature pi = FlowPIFeature(f, f.StepFeat);
  FeatStepper::SegParams seg;
  seg.tol = 200 * UnitTolerance();
  const InterpSetInfo interp = MakeInterpSetIDs(f.CurInterp);
  PosMachine::SettlePose(itr.get_impl());
  std::shared_ptr<FeatStepper> st =
      MakeMachFeatStepper(pi, seg, &itr.get_impl().CurAxisVals, &interp, f.RotHint);
  if (!st) return f.StepFeat.length();
  st->reset();
  return SumStepChords(*st);
}
}  // namespace

namespace {
// Every step StepTimeOf does not time in place: the hook is not set.
[[gnu::noinline]] double GeneralStepTime(ProgItr& itr, FlowInfo& f) {
  const int32_t t = f.StepFeat.type;
  if (IsRapidType(t)) {
    const LatheTimeServices& svc = GetLatheTimeServices();
    if (!svc.RapidTime) return 0.0;
    PosMachine::SettlePose(itr.get_impl());  // a rapid runs from where the machine stands
    return svc.RapidTime(f.StepFeat, itr, f);
  }
  if (t == kFeatMarker) {
    // A marker lasts what its own fields say: its parameter span times its unit length.
    const CustomFeat& m = f.StepFeat.u.custom_feat;
    const double own = (m.t1 - m.t0) * m.unit_length;
    return std::isfinite(own) && own > 0 ? own : 0.0;
  }
  if (t == kFeatAxisMove) return AxisMoveTime(itr, f);
  if (t == kFeatDwell) return DwellTime(itr, f);
  const bool cutting = IsReplayMotion(t) && t != kFeatPoint;
  const double feed = f.StepFeed;
  if (!cutting || feed < 5e-5) return 0.0;
  // A straight move's length as length() takes it (the distance of its ends), without its call:
  // most steps are such moves.
  const double length =
      IsPlainStraight(t) ? (f.StepFeat.end() - f.StepFeat.start()).length() : f.StepFeat.length();
  if (!f.FeedPerRev) return (t == kFeatLineABC ? MachineLength(itr, f) : length) / feed;
  // A feed per revolution runs at the speed of the spindle that turns: the tool's for a milling
  // operation, the work piece's otherwise.
  const int16_t op = f.CurOp.id.op;
  double v = 0;
  if (op > 0 && IsMillOp(op)) {
    const TGState* g = itr.tg_state(f.CurTG);
    v = g ? g->RPM * feed : 0.0;
  } else if (const WPState* w = itr.wp_state(f.CurWP)) {
    if (w->SpinMode == f.FlowNum && !w->RPMFixed) return CSSTimeOf(TurningElement(f, f.StepFeat), *w, feed);
    if (w->SpinMode == f.FlowNum) v = feed * w->RPM;
    else v = feed * (w->RPMSet ? w->RPM : GetOpMaxRPM(op));
  }
  return v < 5e-5 ? 0.0 : length / v;
}

// The hook lives with the timing that reads it at every step.
ProgItr::StepTimeHook gStepTimeHook = nullptr;

// StepTime's work. A straight cutting move fed per minute (most steps) is timed here as the
// general timing times it, its length over the feed, without the call that sets up the
// machine length, the axis moves and the feed per revolution.
inline double StepTimeOf(ProgItr& itr, FlowInfo& f) {
  if (const ProgItr::StepTimeHook hook = gStepTimeHook) {
    PosMachine::SettlePose(itr.get_impl());
    return hook(itr, f);
  }
  const int32_t t = f.StepFeat.type;
  // The plain straight kinds less the rapids (3, 33), which the rapid services time.
  if ((t == kFeatLine || t == kFeatThread || t == kFeatLineIJK) && !f.FeedPerRev) {
    const double feed = f.StepFeed;
    if (feed < 5e-5) return 0.0;
    return (f.StepFeat.end() - f.StepFeat.start()).length() / feed;
  }
  return GeneralStepTime(itr, f);
}
}  // namespace

double ProgItr::StepTime(ProgItr& itr, FlowInfo& f) { return StepTimeOf(itr, f); }
void ProgItr::SetStepTimeHook(StepTimeHook hook) { gStepTimeHook = hook; }
ProgItr::StepTimeHook ProgItr::GetStepTimeHook() { return gStepTimeHook; }

namespace {

// A lathe operation's cutting step: not a rapid, marker, axis move or dwell (whose unit the
// element does not say), of a lathe operation that is not a utility operation.
bool LatheCutStep(const FlowInfo& f) {
  const int16_t op = f.CurOp.id.op;
  if (op <= 0 || GetOpMachineType(op) != 1 || IsLUtilityOp(op)) return false;
  const int32_t t = f.StepFeat.type;
  return !IsRapidType(t) && t != kFeatMarker && t != kFeatAxisMove && t != kFeatDwell;
}

// A lathe operation's rapid step (a lathe utility operation's rapids are timed as any step).
bool LatheRapidStep(const FlowInfo& f) {
  const int16_t op = f.CurOp.id.op;
  return op > 0 && GetOpMachineType(op) == 1 && !IsLUtilityOp(op) && IsRapidType(f.StepFeat.type);
}

// The length over the step feed: minutes, or revolutions for a feed per revolution.
double LengthOverFeed(const FlowInfo& f) { return f.StepFeed < 5e-5 ? 0.0 : f.StepFeat.length() / f.StepFeed; }

// An element as the turning-time services measure it: without its tool-axis part, moved by the
// flow's origin offset.
CFeature TurningElement(const FlowInfo& f, const CFeature& e) {
  CFeature out;
  CFeature::strip_ijk(e, out);
  if (f.OriginOffset.x != 0 || f.OriginOffset.y != 0 || f.OriginOffset.z != 0) out.translate(f.OriginOffset);
  return out;
}

// The flows of one step with their work pieces, their times and work-piece revolutions.
struct FlowStepTimes {
  ProgItr& itr;
  int k = 0;
  FlowInfo* flows[32] = {};
  double t[32] = {}, n[32] = {};

  WPState* Piece(int i) const { return itr.wp_state(flows[i]->CurWP); }
  // The flow that drives flow i's work piece: the flow in its spin mode (i itself without one);
  // -1 when that flow does not move in this step.
  int Driver(int i) const {
    const WPState* w = Piece(i);
    const int32_t mode = w ? w->SpinMode : 0;
    if (mode <= 0 || mode == flows[i]->FlowNum) return i;
    for (int j = 0; j < k; ++j)
      if (flows[j]->FlowNum == mode) return j;
    return -1;
  }
  // A driver whose speed cannot change in this step: it waits at a sync point, or it does not
  // move in this step at all.
  bool Waiting(int d) const { return d < 0 || (flows[d]->Active && flows[d]->Blocked != 0); }
};

double CSSTimeOf(const CFeature& e, const WPState& w, double feed) {
  const LatheTimeServices& svc = GetLatheTimeServices();
  return svc.CSSTime ? svc.CSSTime(e, w.MaxSpeed, feed, w.SUPM) : 0.0;
}

// The fraction of e after which its time at constant surface speed reaches time (the whole
// element when it does not, or without the service).
double CSSParamOf(double time, const CFeature& e, const WPState& w, double feed) {
  const LatheTimeServices& svc = GetLatheTimeServices();
  double param = 1, used = 0;
  if (!svc.CSSParamAtTime || !svc.CSSParamAtTime(time, param, used, e, w.MaxSpeed, feed, w.SUPM)) return 1.0;
  return param;
}

// The time and the work-piece revolutions of each moved flow's step. A lathe step whose work
// piece another moving flow turns at constant surface speed takes its time from that driver:
// the time the driver needs for the same revolutions.
void StepTimesAndRevs(FlowStepTimes& s) {
  const LatheTimeServices& svc = GetLatheTimeServices();
  if (ProgItr::GetStepTimeHook()) {
    // A clock of the caller's own times every step; lathe cuts still count their revolutions.
    for (int i = 0; i < s.k; ++i) {
      s.t[i] = ProgItr::StepTime(s.itr, *s.flows[i]);
      s.n[i] = LatheCutStep(*s.flows[i]) ? LengthOverFeed(*s.flows[i]) : 0.0;
    }
    return;
  }
  for (int i = 0; i < s.k; ++i) {
    FlowInfo& v = *s.flows[i];
    double& t = s.t[i];
    double& n = s.n[i];
    n = 0;
    const bool cut = LatheCutStep(v), rapid = LatheRapidStep(v);
    const WPState* w = s.Piece(i);
    if ((!cut && !rapid) || !w) {
      t = ProgItr::StepTime(s.itr, v);
      continue;
    }
    const int d = s.Driver(i);
    const bool waiting = d != i && s.Waiting(d);
    if (rapid) {
      t = svc.RapidTime ? svc.RapidTime(v.StepFeat, s.itr, v) : ProgItr::StepTime(s.itr, v);
      if (t <= 0) continue;
      if (w->RPMSet && (w->RPMFixed || waiting)) {
        n = w->RPM * t;
      } else if (d == i) {
        if (!w->RPMFixed && svc.CSSRevs) n = svc.CSSRevs(TurningElement(v, v.StepFeat), s.itr, v, w->MaxSpeed, w->SUPM);
      } else if (d >= 0) {
        t = -1;
      }
      continue;
    }
    const double F = v.StepFeed;
    const double length = v.StepFeat.length();
    if (!v.FeedPerRev) {
      // A feed per minute: the time is the length over the feed whatever the spindle does, and
      // the revolutions are the spindle's in that time when its speed is known.
      t = F < 5e-5 ? 0.0 : length / F;
      n = w->RPMSet && w->RPM > 0 ? w->RPM * t : 0.0;
      continue;
    }
    n = F < 5e-5 ? 0.0 : length / F;
    double rpm;
    if (d == i && !w->RPMFixed) {
      t = CSSTimeOf(TurningElement(v, v.StepFeat), *w, F);
      continue;
    } else if (d == i) {
      rpm = w->RPM;
    } else if (w->RPMFixed || waiting) {
      rpm = w->RPMSet ? w->RPM : GetOpMaxRPM(v.CurOp.id.op);
    } else {
      t = -1;
      continue;
    }
    t = F * rpm < 5e-5 ? 0.0 : length / (F * rpm);
  }
  // The steps that wait on their driver: the driver's time for their revolutions.
  for (int i = 0; i < s.k; ++i) {
    if (s.t[i] >= 0) continue;
    const int d = s.Driver(i);
    FlowInfo& D = *s.flows[d];
    const WPState& w = *s.Piece(i);
    if (s.n[i] >= s.n[d]) {
      s.t[i] = 3.4e38;  // it never limits the step
      continue;
    }
    const double share = s.n[d] < 1e-15 ? 1.0 : s.n[i] / s.n[d];
    const CFeature e = TurningElement(D, D.StepFeat);
    if (e.type == kFeatDwell) {
      s.t[i] = share * s.t[d];
    } else if (IsRapidType(e.type)) {
      double param = 1, used = 0;
      if (svc.TimeForRevs) svc.TimeForRevs(s.n[i], param, used, e, s.itr, D, w.MaxSpeed, w.SUPM);
      s.t[i] = param * s.t[d];
    } else {
      CFeature piece = e;
      piece.trim_to(0, share, nullptr, nullptr);
      s.t[i] = CSSTimeOf(piece, w, D.StepFeed);
    }
  }
}

// The part of flow i's step that keeps pace with the reference flow b taking time T.
double StepShare(FlowStepTimes& s, int i, int b, double T) {
  FlowInfo& v = *s.flows[i];
  const double byTime = s.t[i] < 1e-15 ? 1.0 : T / s.t[i];
  if (!LatheCutStep(v)) return byTime;
  FlowInfo& ref = *s.flows[b];
  if (LatheCutStep(ref) && v.CurWP == ref.CurWP) {
    // Revolutions are only known for steps with a feed; without one the times decide.
    if (v.StepFeed < 5e-5 || ref.StepFeed < 5e-5) return byTime;
    return s.n[i] < 1e-15 ? 1.0 : s.n[b] / s.n[i];
  }
  const WPState* w = s.Piece(i);
  const int d = s.Driver(i);
  if (!w || w->RPMFixed || s.Waiting(d) || ProgItr::GetStepTimeHook()) return byTime;
  if (d != i) {
    // Where the driver's element reaches the step's time, in the revolutions of this step.
    FlowInfo& D = *s.flows[d];
    CFeature rest = D.CurFeat;
    if (D.StepStart > 0) rest.trim_to(D.StepStart, 1, nullptr, nullptr);
    rest = TurningElement(D, rest);
    double g;
    if (rest.type == kFeatRapid || rest.type == kFeatDwell || rest.type == kFeatRapidIJK)
      g = s.t[d] < 1e-15 ? 1.0 : T / s.t[d];
    else
      g = CSSParamOf(T, rest, *w, D.StepFeed);
    return g * (s.n[i] < 1e-15 ? 1.0 : s.n[d] / s.n[i]);
  }
  // Its own spindle at constant surface speed: where its own element reaches the time.
  return CSSParamOf(T, TurningElement(v, v.StepFeat), *w, v.StepFeed);
}

}  // namespace

void ProgItr::BalanceSteps(ProgItr& itr, int k, const int moved[32]) {
  PosMachine::SettlePose(itr.get_impl());
  impl& d = itr.get_impl();
  FlowStepTimes s{itr};
  s.k = k;
  for (int i = 0; i < k; ++i) s.flows[i] = &d.Flows[size_t(moved[i])];
  // Lathe cuts on one work piece, without time tracking: the flows keep pace by revolutions.
  bool sameWP = !d.Settings.TrackTime;
  for (int i = 0; i < k && sameWP; ++i)
    sameWP = LatheCutStep(*s.flows[i]) && s.flows[i]->CurWP == s.flows[0]->CurWP;
  if (sameWP) {
    for (int i = 0; i < k; ++i) s.t[i] = LengthOverFeed(*s.flows[i]);
  } else {
    StepTimesAndRevs(s);
  }
  // The quickest flow sets the step's duration; the earliest of equals is the reference.
  int b = 0;
  for (int i = 1; i < k; ++i)
    if (s.t[i] < s.t[b]) b = i;
  const double T = s.t[b];
  for (int i = 0; i < k; ++i) {
    if (i == b) continue;
    const double g = sameWP ? (s.t[i] < 1e-15 ? 1.0 : T / s.t[i]) : StepShare(s, i, b, T);
    ScaleStepTo(*s.flows[i], std::clamp(g, 0.0, 1.0));
  }
  if (!sameWP && d.Settings.TrackTime) d.ElapsedTime += T;
}

// Both run after a step whose posing LazyPose put off: a body that reads the machine settles it
// first (PosMachine::SettlePose).
void ProgItr::UpdateCSSSpeeds(ProgItr&) {}
void ProgItr::TrackBarStock(ProgItr&) {}
void ProgItr::RecordEndState(ProgItr&) {}
void ProgItr::RecordOpState(ProgItr&, FlowInfo&, int32_t) {}
bool ProgItr::HasSavedEndState(bool) { return false; }

// One step of the program iterator: every flow that can move advances along its current feature
// by one step, the step is timed, and the tree is posed for the new positions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/op_info.h"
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
#include "machine/tree/rot_solutions.h"
#include "pathdata/elements/axis_records.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "tools/classes/tool_types.h"

using MachTree::AxisNode;

namespace {

constexpr double kFeatEnd = 0.9999999;
constexpr double kEmptyStep = 1e-7;

double AngTol() { return 2.6e-7 * 180.0 / M_PI; }

bool IsXYZABC(int32_t type) { return type == kFeatLineABC || type == kFeatRapidABC; }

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

// The feature of a path at i with the feature state's preparation.
bool ReadFeature(CPath& path, int32_t i, CFeature& f) { return path.is_open() && path.get(i, f); }

}  // namespace

bool operator<(const PathPos& a, const PathPos& b) {
  if (a.index != b.index) return a.index < b.index;
  if (a.t != b.t) return a.t < b.t;
  return a.seq < b.seq;
}

// ---- Next ----

bool ProgItr::Next() {
  impl& d = *impl_;
  if (IsDone()) return false;
  d.PrevAxisVals = d.CurAxisVals;
  std::swap(d.Incidental, d.IncidentalBefore);
  d.Incidental.clear();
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

  int moved[32] = {};
  const int k = StepFlows(*this, moved);
  if (k == 0) {
    if (d.Settings.StartMode != 2) RecordEndState(*this);
    return false;
  }
  if (k == 1) {
    if (d.Settings.TrackTime) d.ElapsedTime += StepTime(*this, d.Flows[size_t(moved[0])]);
  } else {
    BalanceSteps(*this, k, moved);
  }
  AxisClaims claims;
  PosMachine::PositionMachine(d, claims);
  CarryRotaryEnds(*this);
  UpdateCSSSpeeds(*this);
  TrackBarStock(*this);
  d.CurAxisVals.clear();
  if (d.Tree) MachTree::GetNamedAxisVals(d.Tree, MachTree::Down, MachTree::AllAxes(), d.CurAxisVals);
  ++d.StepCount;
  return true;
}

int ProgItr::StepFlows(ProgItr& itr, int moved[32]) {
  impl& d = itr.get_impl();
  d.ReleasedSyncs.clear();
  const int n = std::min<int>(int(d.Flows.size()), 32);
  for (;;) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      FlowInfo& f = d.Flows[size_t(i)];
      if (!f.Active || f.Blocked != 0) continue;
      if (AdvanceFlow(itr, i)) moved[k++] = i;
    }
    ReleaseReadySyncs(itr, k, moved);
    if (k > 0) return k;
    bool anyActive = false;
    for (int i = 0; i < n; ++i) anyActive = anyActive || d.Flows[size_t(i)].Active;
    if (!anyActive) return 0;
    // The flows wait for each other, or for a flow that never comes: let them all go.
    RecoverDeadLock(itr);
  }
}

bool ProgItr::AdvanceFlow(ProgItr& itr, int flow) {
  FlowInfo& f = FlowAt(itr, flow);
  if (f.HasStep) f.PrevStepEnd = f.StepEnd;
  f.SavedPosBranch = f.PosBranch;
  f.HasStep = 1;
  f.CachedTarget = 0;
  do {
    if (f.StepEnd > kFeatEnd) {
      if (!LoadNextFeature(itr, flow)) return false;
    } else {
      f.StepStart = f.StepEnd;
      f.StepEnd = 1;
      f.StepFeat = f.CurFeat;
      if (HasGeomKind(f.StepFeat.type) || IsXYZABC(f.StepFeat.type)) f.StepFeat.trim_at(f.StepStart, nullptr, false);
      if (IsXYZABC(f.StepFeat.type)) CompleteRotaryTargets(f.StepFeat, f);
    }
    FireDueEvents(f);
    if (f.NextEventIndex == f.PathIndex && f.NextEventIndex >= 0 && f.StepEnd > f.NextEventParam)
      TrimStepAt(f, f.NextEventParam);
    LimitStep(itr, f);
  } while (std::fabs(f.StepStart - f.StepEnd) <= kEmptyStep);
  SetStepFeed(itr, f);
  return true;
}

bool ProgItr::LoadNextFeature(ProgItr& itr, int flow) {
  FlowInfo& f = FlowAt(itr, flow);
  f.CurFeat.set_type(kFeatNothing);
  f.StepFeat.set_type(kFeatNothing);
  f.FeatWasRapid = 0;
  f.StepStart = 0;
  f.StepEnd = 1;
  f.PrevStepEnd = 0;
  f.SavedLoadBranch = f.LoadBranch;
  if (f.HeldFeat.type != kFeatNothing && TakeHeldSync(itr, f)) return false;
  if (!f.OpPath.is_open() && !NextSegment(itr, flow)) return false;
  ++f.PathIndex;
  int32_t count = f.OpPath.is_open() ? f.OpPath.count() : 0;
  CPath inserted;
  CFeature feat;
  for (;;) {
    if (inserted.is_open()) {
      f.SavedPath = f.OpPath;
      f.SavedPathIndex = f.PathIndex;
      f.OpPath = inserted;
      inserted = CPath();
      f.PathIndex = 0;
      count = f.OpPath.count();
    } else if (!f.SavedPath.is_open()) {
      while (f.PathIndex >= count) {
        if (!NextSegment(itr, flow)) return false;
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
    if (!ConsumeSpecialFeature(itr, feat, f.FlowNum, inserted)) break;
    if (f.Blocked != 0) return false;
    ++f.PathIndex;
  }
  if (f.FeatState == 0 && !IsXYZABC(feat.type)) {
    if (f.FeatOriginOffset) feat.translate(f.OriginOffset);
    if (f.ZPassIndex != 0) feat.translate(TPt3d{0, 0, -f.ZOffset});
  }
  if (feat.type == kFeatAxisMove) ResolveAxisMove(feat, f.FlowNum, itr);
  if (IsXYZABC(feat.type)) CompleteRotaryTargets(feat, f);
  if (f.FeatPolar) {
    InterpNodes ctx = MakeRotaryContext(itr.get_impl(), f);
    InterpSetSaver keep(ctx.set);
    SetRotaryForFeatureInCS(ctx, f.LoadBranch, feat, 1.0, FlowFeatureCS(f), 0.0);
  }
  ++f.FeatIndex;
  f.CurFeat = feat;
  if (UseRapidAsFeed(itr, f)) {
    if (f.CurFeat.type == kFeatRapid) f.CurFeat.type = kFeatLine;
    else if (f.CurFeat.type == kFeatRapidIJK) f.CurFeat.type = kFeatLineIJK;
    else if (f.CurFeat.type == kFeatRapidABC) f.CurFeat.type = kFeatLineABC;
    f.FeatWasRapid = 1;
  }
  f.StepFeat = f.CurFeat;
  f.CustomSplits.clear();
  f.CustomLimitPending = 1;
  return true;
}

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

void ProgItr::CarryRotaryEnds(ProgItr& itr) {
  for (FlowInfo& f : itr.get_impl().Flows) {
    if (!f.Active || f.Blocked != 0) continue;
    ABCBlock b;
    if (!ReadABC(f.StepFeat, b) || (b.end_mask & 0x38) == 0) continue;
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
}

void ProgItr::ResolveAxisMove(CFeature& feat, int32_t, ProgItr& itr) {
  AxisMoveList list;
  if (!feat.unpack_custom(list)) return;
  impl& d = itr.get_impl();
  auto nodeOf = [&](const AxisMoveEntry& e) -> AxisNode* {
    std::string name;
    for (char16_t c : e.name) {
      if (c == 0) break;
      name.push_back(static_cast<char>(c));
    }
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
    } else if (e.kind == 3) {
      // Owner-driven targets stand where the owner's axes stand now.
      e.value = n ? n->state() : 0.0;
      e.kind = 0;
    }
  }
  feat.set_axis_move_list(kFeatAxisMove, list);
}

// ---- Special features ----

bool ProgItr::ConsumeSpecialFeature(ProgItr& itr, const CFeature& feat, int32_t flowNum, CPath& inserted) {
  (void)inserted;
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

void ProgItr::LimitStep(ProgItr& itr, FlowInfo& f) {
  BuildCustomSplits(itr, f);
  // A split at the step start itself would leave an empty step and be met again.
  const auto it = std::upper_bound(f.CustomSplits.begin(), f.CustomSplits.end(), f.StepStart + kEmptyStep);
  if (it != f.CustomSplits.end() && *it < f.StepEnd) TrimStepAt(f, *it);
}

void ProgItr::BuildCustomSplits(ProgItr& itr, FlowInfo& f) {
  if (!f.CustomLimitPending) return;
  f.CustomLimitPending = 0;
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

  PIFeature pi;
  pi.feat = f.CurFeat;
  pi.op = f.CurOp.id;
  pi.cs[0] = FlowFeatureCS(f);
  pi.polar = f.FeatPolar != 0;
  pi.wrapped = f.FeatWrapped != 0;
  pi.wrap_cs = pi.cs[0];
  pi.wrap_radius = f.WrapDepth;
  FeatStepper::SegParams seg;
  seg.tol = limits.linear;
  seg.max_angle = limits.angular;
  const InterpSetInfo interp = MakeInterpSetIDs(f.CurInterp);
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

void ProgItr::SetStepFeed(ProgItr& itr, FlowInfo& f) {
  if (f.FeatWasRapid) {
    const double perMetre = QVTools::GetPartUnits() == 1 ? 39.37007874 : 1000.0;
    f.StepFeed = itr.GetMachDef().max_feed * perMetre;
  } else {
    f.StepFeed = f.FeedFactor * f.ProgFeed;
  }
  if (IsTapOp(f.CurOp.id.op)) return;
  const ProgItrSettings& s = itr.get_impl().Settings;
  double maxFeed = s.MaxFeedRate, fastFeed = s.FastFeedRate;
  if (f.FeedPerRev && (maxFeed > 0 || fastFeed > 0)) {
    // Both are per minute: per revolution they compare with the feed at the flow's speed.
    const double rpm = FlowRPM(itr, f);
    maxFeed = rpm != 0 ? maxFeed / rpm : 0.0;
    fastFeed = rpm != 0 ? fastFeed / rpm : 0.0;
  }
  if (fastFeed > 0 && !f.FeatWasRapid && f.FeedFactor >= 1000000 && fastFeed > f.ProgFeed) f.StepFeed = fastFeed;
  if (maxFeed > 0) f.StepFeed = std::min(f.StepFeed, maxFeed);
}

// ---- Later stepping subsystems: neutral behaviour ----

bool ProgItr::UseRapidAsFeed(ProgItr&, FlowInfo&) { return false; }

double ProgItr::StepTime(ProgItr& itr, FlowInfo& f) {
  if (const StepTimeHook hook = GetStepTimeHook()) return hook(itr, f);
  const int32_t t = f.StepFeat.type;
  const bool cutting = IsReplayMotion(t) && t != kFeatRapid && t != kFeatRapidIJK && t != kFeatRapidABC &&
                       t != kFeatPoint;
  const double feed = f.StepFeed;
  if (!cutting || feed < 5e-5) return 0.0;
  return f.StepFeat.length() / feed;
}

void ProgItr::BalanceSteps(ProgItr& itr, int k, const int moved[32]) {
  impl& d = itr.get_impl();
  double longest = 0;
  for (int i = 0; i < k; ++i) longest = std::max(longest, StepTime(itr, d.Flows[size_t(moved[i])]));
  if (d.Settings.TrackTime) d.ElapsedTime += longest;
}

void ProgItr::UpdateCSSSpeeds(ProgItr&) {}
void ProgItr::TrackBarStock(ProgItr&) {}
void ProgItr::RecordEndState(ProgItr&) {}
void ProgItr::RecordOpState(ProgItr&, FlowInfo&, int32_t) {}
bool ProgItr::HasSavedEndState(bool) { return false; }

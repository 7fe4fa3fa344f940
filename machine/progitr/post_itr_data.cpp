/*
 * Replays the whole program once through a program iterator and keeps what it saw in one static
 * set of tables, from which the query functions below answer. InitPostItrData clears the tables,
 * steps the iterator to its end and, at each step, files the spindle state, times and positions of
 * the flows' current operations under their operation instance. Queries made before a complete
 * replay find no operation records, since a stopped one clears them again. The position
 * comparisons at the end use no table: they order two flow positions by operation, pass, phase and
 * element.
 */
#include "machine/progitr/post_itr_data.h"

#include <cstring>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/workpieces/wp_table.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "services/user_abort.h"

namespace {

// Instances are told apart only for real operations: {5, 1} and {5, 2} are two keys, while {0, 1}
// and {0, 7} count as the same one.
struct InstLess {
  bool operator()(const OpInstID& a, const OpInstID& b) const {
    if (a.op != b.op) return a.op < b.op;
    if (a.op > 0) return a.inst < b.inst;
    return false;
  }
};
using PairLess = std::less<>;

// ClearPostItrData empties the records, positions and sync tables only. Errors, FlowEvents and
// TotalTime are replaced after a complete replay and HeadRots just before the stepping starts, so
// after a stopped replay the first three still hold the previous results.
struct Tables {
  std::map<OpInstID, PostOpState, InstLess> OpStates;
  std::set<std::pair<std::pair<int16_t, int32_t>, std::pair<int16_t, int32_t>>> EventPairs;
  std::map<std::pair<int32_t, int32_t>, int32_t> SyncOrder;
  SyncData Sync;
  std::vector<std::shared_ptr<CErr>> Errors;
  std::vector<FlowEventMap> FlowEvents;
  // Where each operation's approach starts (keyed by the operation it leads into) and where the
  // retract from it ends.
  std::map<OpInstID, FlowPos, InstLess> ApproachStart, RetractEnd;
  double TotalTime = 0;
  bool HeadRots = false;
};

Tables& T() {
  static Tables t;
  return t;
}

PostItrDataHooks gHooks;
PostResetModeHooks gResetModes;

// FlowNum 0 marks a position that was not recorded; CopyPos and RecordedPos turn it into a false
// result.
FlowPos FreshPos() {
  FlowPos p;
  p.FlowNum = 0;
  p.CurOp = OpInstID{0, 1};
  p.NextOp = OpInstID{0, 1};
  return p;
}

PostOpState FreshState() {
  PostOpState s;
  s.FirstSyncPos = s.LastSyncPos = s.OpSwitchPos = FreshPos();
  s.Inst = OpInstOf(0);
  return s;
}

// A work piece number outside 1 to 32, or one without a state, gives SpinMode 0 and SpinKind -1.
// Spinning needs both a mode and a set speed above 0, so a spindle that is on at speed 0 counts as
// standing.
void FillSpin(ProgItr& itr, int32_t w, WPSpinState& s) {
  WPState* wp = w >= 1 && w <= 32 ? itr.wp_state(w) : nullptr;
  s.SpinMode = wp ? wp->SpinMode : 0;
  const double rpm = wp && wp->RPMSet ? wp->RPM : 0.0;
  s.Spinning = s.SpinMode != 0 && rpm > 0 ? 1 : 0;
  if (s.Spinning) {
    // Written only for a turning spindle: otherwise DirCW keeps what the record held before, so it
    // has a meaning only together with Spinning.
    s.DirCW = wp->Dir != 0 ? 1 : 0;
    s.NotFixed = wp->RPMFixed ? 0 : 1;
    s.RPM = rpm;
  } else {
    s.NotFixed = 0;
    s.RPM = 0;
  }
  s.SpinKind = wp ? wp->SpinKind : -1;
}

// Runs when an operation is first met and again at its start marker, so the state at the marker
// replaces the one from the lead-in.
void RecordStart(const ProgItr& itr, const FlowInfo& f, PostOpState& r) {
  r.Start.workpiece = StepSvc::GetOpWorkpiece(f.CurOp.id.op);
  r.Start.axisValues = itr.GetCurAxisVals();
  r.Start.interp = MakeInterpSetIDs(f.CurInterp);
  r.HasStart = 1;
}

bool HasStrokeSync(int16_t op) {
  trOpInfo info;
  return op >= 1 && GetOpInfo(&info, op) && info.machineType() == 1 && info.get(OpInfoLathe::kStrokeSync) != 0 &&
         GetOpSync(op, 5) != 0;
}

// Gives the syncs released in this step their running numbers. A sync released again in a later
// step takes the later number.
void NumberReleasedSyncs(ProgItr& itr, int32_t& counter) {
  ProgItr::impl& d = itr.get_impl();
  for (const auto& [id, flag] : d.ReleasedSyncs) {
    if (!flag) continue;
    // The key packs two 32-bit halves, the first number in the low one: 0x0000000200000005 gives
    // w1 = 5 and w2 = 2.
    const int32_t w1 = int32_t(id & 0xFFFFFFFF), w2 = int32_t(uint64_t(id) >> 32);
    const SyncID sid{w1, w2};
    auto it = d.Sync->entries.find(sid);
    if (w2 == 0 && it != d.Sync->entries.end() && !it->second.participants.empty()) {
      const SyncParticipant& p = it->second.participants.front();
      // A sync with w2 = 0 gets no number when its first participant has arrived uncoupled in an
      // operation that is neither a utility one nor stroke synchronized. The counter does not move
      // for it, so the numbers stay without gaps.
      if (!IsLUtilityOp(p.op) && p.arrived && !p.coupled && !HasStrokeSync(p.op)) continue;
    }
    T().SyncOrder[{w1, w2}] = counter++;
  }
}

// The pass runs thousands of steps a second: the paced stop check looks at the queue only every
// few milliseconds, so that a step costs no look through it.
bool UserBreak() { return gHooks.userBreak ? gHooks.userBreak() : CheckUserAbortPaced(0); }

// Reads the rotary axes from turret group 1 upwards in the tree; empty when the group has no node.
std::vector<double> HeadRotValues(ProgItr& itr) {
  std::vector<double> out;
  MachTree::NodePtr g = itr.GetTGNode(1);
  if (g) MachTree::GetAxisVals(g, MachTree::Up, ForRealsRotAxis(), out);
  return out;
}

// The pointer goes into a map node: it stays good while other records are added and ends with
// ClearPostItrData.
const PostOpState* Find(const OpInstID& inst) {
  auto it = T().OpStates.find(inst);
  return it == T().OpStates.end() ? nullptr : &it->second;
}

}  // namespace

void SetPostItrDataHooks(const PostItrDataHooks& hooks) { gHooks = hooks; }

void ClearPostItrData() {
  T().EventPairs.clear();
  T().Sync.clear();
  T().SyncOrder.clear();
  T().OpStates.clear();
  T().ApproachStart.clear();
  T().RetractEnd.clear();
}

void SetPostResetModeHooks(const PostResetModeHooks& hooks) { gResetModes = hooks; }

// Runs as the iterator's OnReset. When either mode hook reports true, it returns true at once and
// leaves the machine definition untouched; otherwise it edits the iterator's definition and
// returns true only for a lathe part.
bool PostResetCallback(ProgItr* itr) {
  if (gResetModes.eventsOrStepping && gResetModes.eventsOrStepping()) return true;
  if (gResetModes.legacyLooper && gResetModes.legacyLooper()) return true;
  if (!itr) return false;
  CMachDef& def = itr->GetMutableMachDef();
  MTKString setName = def.get_default_axis_set(1);
  // Without a default axis set for flow 1, the first set in the list that belongs to flow 1 is
  // taken. If there is none either, the park step is skipped.
  if (setName.empty()) {
    for (int i = 0; i < def.axis_set_count(); ++i) {
      const CFlowAxisSet* set = def.axis_set(i);
      if (set && set->id().flow == 1) {
        setName = set->id().name;
        break;
      }
    }
  }
  if (!setName.empty()) {
    const FlowAxisSetID fas{setName, 1};
    if (const CAutoParkInfo* park = def.auto_park_loc(CAutoParkID{5, fas})) {
      // Entry 16 is built from entry 5 of the same axis set: same park location and order0, but
      // order1 is 1000.
      CAutoParkInfo copy;
      copy.order0 = park->order0;
      copy.order1 = 1000;
      copy.park_loc = park->park_loc;
      def.set_auto_park_loc(CAutoParkID{16, fas}, copy);
    }
  }
  const bool lathe = MachDefQuery::LathePart();
  if (lathe) def.lathe_option1 = def.lathe_option2 = 1;
  return lathe;
}

// True only when the replay reached the end of the program. A user stop, or an iterator that ends
// without being done, clears the records and returns false.
bool InitPostItrData() {
  ClearPostItrData();
  const bool showProgress = qvi_GetSilent() == 0 && !IsScript();
  ProgItr itr;
  const int32_t n = itr.flow_count();
  // Per-flow state, indexed by flow number less one. Operation 0 here makes the first real
  // operation of a flow count as new.
  std::vector<OpInstID> lastSeen(size_t(n), OpInstID{0, 1});
  // Points into OpStates, whose nodes do not move as records are added; the map must not be
  // cleared while the replay runs.
  std::vector<PostOpState*> lastRec(size_t(n), nullptr);
  std::vector<uint8_t> cutRecorded(size_t(n), 0), inLeadIn(size_t(n), 0);
  // New records are copied from this template. It carries forward what happens before the next
  // operation has a record of its own: the spindle state on entry and the tool events seen after
  // the last end marker. One template serves all flows.
  PostOpState tmpl = FreshState();

  ProgItrSettings s;
  s.TrackTime = s.Switch1 = 1;
  s.Switch2 = 0;
  s.ExpandDrillOps = 1;
  s.ReportErrors = 1;
  s.Switch10 = 1;
  s.Switch12 = 1;
  s.UseOpInstances = 1;
  s.MultiFlow = n > 1 ? 1 : 0;
  s.StartMode = 0;
  s.OnReset = PostResetCallback;
  // The replay reads the machine at few steps (an operation's start, the head's watch, the timing
  // of rapids and axis moves): the others are posed only when one of those reads.
  s.LazyPose = 1;
  if (OpInstanceSchemeInstalled())
    s.Maker = std::make_shared<OpInstanceItrMaker>();
  else
    s.Maker = std::make_shared<CDrillExpItrMaker>();

  // A dry walk over each flow only to get the denominator of the progress bar; count then goes up
  // once per operation start marker.
  int32_t total = 0, count = 0;
  if (showProgress) {
    for (int32_t f = 1; f <= n; ++f) {
      std::unique_ptr<FlowItr> it(s.Maker->make(&itr, f));
      if (!it) continue;
      for (it->init(f, &itr); !it->done(); ++*it) ++total;
    }
    char text[256] = {};
    getlocalresstr(text, 500, 68);
    if (gHooks.startProgress) gHooks.startProgress(text, 0);
  }
  itr.Reset(s);
  ProgItr::impl& d = itr.get_impl();

  bool watch = false;
  std::vector<double> reference;
  {
    const CMachDef& def = itr.GetMachDef();
    // Head rotation is watched only in the plain case of one table work piece, one turret group
    // and one flow. The axis values right after the reset are the reference.
    if (GetWPMaxID(def) == 1 && IsTableWP(1) && GetTGMaxID(def) == 1 && n == 1) {
      reference = HeadRotValues(itr);
      watch = itr.GetTGNode(1) && !reference.empty();
    }
  }
  T().HeadRots = false;
  // Starts at 1 because GetPostSyncOrder returns 0 for a pair without a number.
  int32_t syncCounter = 1;
  bool stopped = false;
  if (itr.Next()) {
    for (;;) {
      if (d.StepCount % 20 == 0 && UserBreak()) {
        stopped = true;
        break;
      }
      if (watch && !T().HeadRots && !itr.FlowIsDone(1) && !itr.FlowHasPending(1)) {
        const FlowInfo* f1 = itr.flow_info(1);
        // Only the phases between the cuts (after, link, before) are looked at, and the first
        // difference ends the watch, which also saves reading the machine at later steps.
        if (f1 && f1->FeatState >= 1 && f1->FeatState <= 3) {
          const std::vector<double> now = HeadRotValues(itr);
          for (size_t i = 0; i < now.size() && i < reference.size(); ++i) {
            if (!(now[i] == reference[i])) T().HeadRots = true;
          }
        }
      }
      for (int32_t fl = 1; fl <= n; ++fl) {
        if (itr.FlowIsDone(fl) || itr.FlowHasPending(fl)) continue;
        FlowInfo& f = *itr.flow_info(fl);
        const size_t fi = size_t(fl - 1);
        // The event pair is filed before the operation test below, so it is kept even when the
        // flow has no current operation yet.
        int32_t kind = 0;
        if (itr.GetLastEventKind(fl, kind))
          T().EventPairs.insert({{f.NextOp.id.op, f.NextOp.id.inst}, {f.LookOp.id.op, f.LookOp.id.inst}});
        const OpInstID id = f.CurOp.id;
        if (id.op < 1) break;
        if (!(id == lastSeen[fi])) {
          FillSpin(itr, StepSvc::GetOpWorkpiece(id.op), tmpl.StartSpin);
          // An instance met again keeps its first record, as emplace does not overwrite; its later
          // markers still update that record.
          auto [it, added] = T().OpStates.emplace(id, tmpl);
          if (added) RecordStart(itr, f, it->second);
          lastSeen[fi] = id;
          lastRec[fi] = &it->second;
          cutRecorded[fi] = 0;
          inLeadIn[fi] = 1;
        }
        PostOpState& R = *lastRec[fi];
        const CFeature& feat = f.StepFeat;
        // Read where a record needs it: most steps record nothing.
        const auto wp = [&id] { return StepSvc::GetOpWorkpiece(id.op); };
        if (feat.type == kFeatMarker) {
          if (feat.is_marker(kMrkOpStart)) {
            RecordStart(itr, f, R);
            if (showProgress && gHooks.setProgress && total > 0) gHooks.setProgress(double(++count) / total);
            inLeadIn[fi] = 0;
            R.Inst = f.CurOp;
            R.StartTime = itr.GetTime();
            // CutSpin comes from the first of these to occur: this start marker, the last-clear
            // marker, or a step in phase 0. A stroke-synchronized operation of a multi-flow
            // program refreshes StartSpin here instead, and a utility operation skips this source;
            // both leave CutSpin to the later two.
            if (s.MultiFlow && HasStrokeSync(id.op)) {
              FillSpin(itr, wp(), R.StartSpin);
            } else if (!cutRecorded[fi] && !IsLUtilityOp(id.op)) {
              FillSpin(itr, wp(), R.CutSpin);
              cutRecorded[fi] = 1;
            }
          } else if (feat.is_marker(kMrkOpEnd)) {
            inLeadIn[fi] = 0;
            // Drops the events seen during the cut, so that the template collects only those
            // between this marker and the next operation's record.
            tmpl.LeadInTGEvent = tmpl.LeadInToolEvent = 0;
            R.EndTime = itr.GetTime();
            FillSpin(itr, wp(), R.EndSpin);
          } else if (feat.is_marker(kMrkFirstSynchPos)) {
            itr.GetFlowInfo(fl, R.FirstSyncPos);
          } else if (feat.is_marker(kMrkLastSynchPos)) {
            itr.GetFlowInfo(fl, R.LastSyncPos);
            // Moves the stored position past the marker: from index 10 to 11, or to 12 when the
            // operation's sync item 2 is set.
            R.LastSyncPos.FeatIndex += GetOpSync(id.op, 2) != 0 ? 2 : 1;
          } else if (feat.is_marker(kMrkLastClear)) {
            if (!cutRecorded[fi]) {
              FillSpin(itr, wp(), R.CutSpin);
              cutRecorded[fi] = 1;
            }
          } else if (feat.is_marker(kMrkOpSwitch)) {
            itr.GetFlowInfo(fl, R.OpSwitchPos);
          } else if (feat.is_marker(kMrkApproachStart) && (f.FeatState == 2 || f.FeatState == 3)) {
            // In the link and the approach the next operation is the one being entered.
            FlowPos pos;
            // The first approach start seen for an operation is kept, unlike the sync and switch
            // positions above, where the last one wins.
            if (f.NextOp.id.op > 0 && itr.GetFlowInfo(fl, pos)) T().ApproachStart.emplace(f.NextOp.id, pos);
          } else if (feat.is_marker(kMrkRetractEnd) && (f.FeatState == 1 || f.FeatState == 2)) {
            FlowPos pos;
            if (itr.GetFlowInfo(fl, pos)) T().RetractEnd.emplace(id, pos);
          }
        } else if (feat.nibble(5) == 9) {
          R.AttrFeat = 1;
        }
        // Runs after the marker branch, in the same step: a marker in phase 0 that did not record
        // the cut state is caught here.
        if (f.FeatState == 0 && !cutRecorded[fi]) {
          FillSpin(itr, wp(), R.CutSpin);
          cutRecorded[fi] = 1;
        }
        if (feat.type == kFeatCTool && ctool::Code(feat) == 8) {
          const int32_t a = ctool::A(feat);
          uint8_t PostOpState::*flag = nullptr;
          if (a == 2 || a == 3 || a == 4) flag = &PostOpState::LeadInTGEvent;
          if (a == 6) flag = &PostOpState::LeadInToolEvent;
          if (flag) {
            // Before the start marker the event belongs to the current record; after it, to the
            // next one. With A = 3 after the end marker of operation 5, the template's
            // LeadInTGEvent becomes 1, and if operation 6 is the next new record it starts with
            // the flag set.
            if (inLeadIn[fi])
              R.*flag = 1;
            else
              tmpl.*flag = 1;
          }
        }
      }
      // Numbered after all flows of the step are recorded, so the order follows the steps and,
      // within a step, the order of ReleasedSyncs.
      if (s.MultiFlow) NumberReleasedSyncs(itr, syncCounter);
      if (!itr.Next()) break;
    }
  }
  // The last call of Next ended the loop before its releases were numbered, so they are taken
  // here. The swap must come second, since the numbering still reads the iterator's sync entries.
  // For a single flow the sync table stays empty.
  if (!stopped && s.MultiFlow) {
    NumberReleasedSyncs(itr, syncCounter);
    std::swap(T().Sync, *d.Sync);
  }
  if (showProgress && gHooks.stopProgress) {
    if (gHooks.setProgress) gHooks.setProgress(1.0);
    gHooks.stopProgress();
  }
  if (stopped || !itr.IsDone()) {
    ClearPostItrData();
    return false;
  }
  T().TotalTime = itr.GetTime();
  T().Errors.clear();
  // The errors are copied because the iterator that holds them ends with this function.
  for (int32_t i = 0; i < d.Errors.count(); ++i) T().Errors.emplace_back(d.Errors[i].copy());
  T().FlowEvents.clear();
  for (int32_t fl = 1; fl <= n; ++fl) T().FlowEvents.push_back(*itr.GetFlowEvents(fl));
  return true;
}

const std::vector<std::shared_ptr<CErr>>& GetPostProgItrErrors() { return T().Errors; }
bool DidPostPIHaveHeadRots() { return T().HeadRots; }
double GetPostTotalTime() { return T().TotalTime; }

// For a flow number out of range, out is left as it was.
void GetPostFlowEvents(int32_t flow, FlowEventMap& out) {
  if (flow >= 1 && flow <= int32_t(T().FlowEvents.size())) out = T().FlowEvents[size_t(flow - 1)];
}

bool GetPostOpSpin(const OpInstID& inst, int32_t which, bool* spinning, bool* dirCW, double* rpm, int32_t* spinKind) {
  const PostOpState* r = Find(inst);
  if (!r) return false;
  // 1 selects the cut, 2 the end, and any other value the start.
  const WPSpinState& s = which == 1 ? r->CutSpin : (which == 2 ? r->EndSpin : r->StartSpin);
  if (spinning) *spinning = s.Spinning != 0;
  if (dirCW) *dirCW = s.DirCW != 0;
  if (rpm) *rpm = s.RPM;
  if (spinKind) *spinKind = s.SpinKind;
  return true;
}

bool GetPostOpTimes(const OpInstID& inst, double* start, double* end) {
  const PostOpState* r = Find(inst);
  if (!r) return false;
  if (start) *start = r->StartTime;
  if (end) *end = r->EndTime;
  return true;
}

namespace {
// Without a record, out is untouched. With a record whose position was not reached, out is still
// overwritten with the fresh position and the result is false.
bool CopyPos(const OpInstID& inst, FlowPos PostOpState::*which, FlowPos& out) {
  const PostOpState* r = Find(inst);
  if (!r) return false;
  out = r->*which;
  return out.FlowNum > 0;
}
}  // namespace

bool GetPostFirstSyncPos(const OpInstID& inst, FlowPos& out) { return CopyPos(inst, &PostOpState::FirstSyncPos, out); }
bool GetPostLastSyncPos(const OpInstID& inst, FlowPos& out) { return CopyPos(inst, &PostOpState::LastSyncPos, out); }
bool GetPostOpSwitchPos(const OpInstID& inst, FlowPos& out) { return CopyPos(inst, &PostOpState::OpSwitchPos, out); }

namespace {
bool RecordedPos(const std::map<OpInstID, FlowPos, InstLess>& m, const OpInstID& inst, FlowPos& out) {
  const auto it = m.find(inst);
  if (it == m.end()) return false;
  out = it->second;
  return out.FlowNum > 0;
}
}  // namespace

bool GetOpStartState(const OpInstID& inst, PostOpStartState& out) {
  const PostOpState* r = Find(inst);
  if (!r || !r->HasStart) return false;
  out = r->Start;
  return true;
}

bool ProgItrOpApproachStart(const OpInstID& inst, FlowPos& out) { return RecordedPos(T().ApproachStart, inst, out); }
bool ProgItrOpChangePos(const OpInstID& inst, FlowPos& out) { return GetPostOpSwitchPos(inst, out); }
bool ProgItrOpRetractEnd(const OpInstID& inst, FlowPos& out) { return RecordedPos(T().RetractEnd, inst, out); }

OpInst GetPostOpInst(const OpInstID& inst) {
  if (const PostOpState* r = Find(inst)) return r->Inst;
  // An unknown instance gets the data of operation 0 under the id that was asked for.
  OpInst o = OpInstOf(0);
  o.id = inst;
  return o;
}

bool GetPostOpLeadInEvents(const OpInstID& inst, bool* tgEvent, bool* toolEvent) {
  const PostOpState* r = Find(inst);
  if (!r) return false;
  if (tgEvent) *tgEvent = r->LeadInTGEvent != 0;
  if (toolEvent) *toolEvent = r->LeadInToolEvent != 0;
  return true;
}

int32_t GetPostOpCS(const OpInstID& inst) {
  const PostOpState* r = Find(inst);
  return r ? r->Inst.cs : 1;
}

bool GetPostOpAttrFeat(const OpInstID& inst) {
  const PostOpState* r = Find(inst);
  return r && r->AttrFeat;
}

bool HasPostEventPair(const OpInstID& a, const OpInstID& b) {
  // The pair has a direction: it was filed as next operation, then look-ahead operation, so (a, b)
  // does not answer for (b, a).
  return T().EventPairs.count({{a.op, a.inst}, {b.op, b.inst}}) != 0;
}

int32_t GetPostSyncOrder(int32_t w1, int32_t w2) {
  auto it = T().SyncOrder.find({w1, w2});
  return it == T().SyncOrder.end() ? 0 : it->second;
}

// Overrides or adds a number after the replay; it lasts until the tables are cleared.
void SetPostSyncOrder(int32_t w1, int32_t w2, int32_t order) { T().SyncOrder[{w1, w2}] = order; }

namespace {
bool SyncList(int32_t w1, int32_t w2, std::vector<int32_t>& out, bool ops) {
  // Emptied before the lookup, so an unknown sync leaves an empty list along with the false
  // result.
  out.clear();
  auto it = T().Sync.entries.find(SyncID{w1, w2});
  if (it == T().Sync.entries.end()) return false;
  for (const SyncParticipant& p : it->second.participants) out.push_back(ops ? p.op : p.flow);
  return true;
}
}  // namespace

bool GetPostSyncFlows(int32_t w1, int32_t w2, std::vector<int32_t>& out) { return SyncList(w1, w2, out, false); }
bool GetPostSyncOps(int32_t w1, int32_t w2, std::vector<int32_t>& out) { return SyncList(w1, w2, out, true); }

// ---- Order of flow positions ----

bool SameFlowPos(const FlowPos& a, const FlowPos& b) {
  if (a.FlowNum != b.FlowNum) return false;
  // Two positions without a flow are the same, whatever their other fields hold.
  if (a.FlowNum <= 0) return true;
  if (!(a.CurOp == b.CurOp) || a.FeatState != b.FeatState) return false;
  // In phases 1 to 3 the pass indices are ignored, as FlowPosBefore does; only the element and the
  // step end decide there.
  const bool inLink = a.FeatState >= 1 && a.FeatState <= 3;
  if (!inLink && (a.RotationIndex != b.RotationIndex || a.OriginIndex != b.OriginIndex || a.ZPassIndex != b.ZPassIndex))
    return false;
  return a.FeatIndex == b.FeatIndex && a.StepEnd == b.StepEnd;
}

namespace {
// The order of two positions of one operation instance that differ in phase or in the element
// within it. Out of line: the range test asks FlowPosBefore at every step, and its usual answer
// (an earlier pass index) then returns without the registers this part needs.
[[gnu::noinline]] bool PhaseBefore(const FlowPos& a, const FlowPos& b) {
  // Within one phase the element decides, then how far the step went: index 4 at 0.3 is before
  // index 4 at 0.8. Equal positions give false.
  if (a.FeatState == b.FeatState) {
    return a.FeatIndex < b.FeatIndex || (a.FeatIndex == b.FeatIndex && b.StepEnd > a.StepEnd);
  }
  const int32_t k = a.FeatState, m = b.FeatState;
  // A link belongs to two operations. Once its current operation equals the next one it leads into
  // this operation and comes ahead of phases 3, 0 and 1; until then it leaves the operation and
  // comes after them. So for a in phase 0 and b in the link, the answer is true only while b's
  // operations differ.
  const bool bSame = b.CurOp == b.NextOp;
  switch (k) {
    case 0: return m == 1 || (m == 2 && !bSame);
    case 1: return m == 2 && !bSame;
    case 2: return a.CurOp == a.NextOp;
    case 3: return m == 2 ? !bSame : true;
    // Within each group of three (4 to 6, 7 to 9, 10 to 12) the lower phase comes first: 5 is
    // before 6 but not before 4.
    case 4: case 7: case 10: return true;
    case 5: return m != 4;
    case 6: return m != 4 && m != 5;
    case 8: return m != 7;
    case 9: return m != 7 && m != 8;
    case 11: return m != 10;
    case 12: return m != 10 && m != 11;
    default: return false;
  }
}
}  // namespace

bool FlowPosBefore(const FlowPos& a, const FlowPos& b) {
  // Positions of different flows have only the elapsed time in common; within one flow the
  // operation counter decides first.
  if (a.FlowNum != b.FlowNum) return b.ElapsedTime > a.ElapsedTime;
  if (a.OpCounter != b.OpCounter) return a.OpCounter < b.OpCounter;
  if (a.CurOp.op != b.CurOp.op) return a.CurOp.op < b.CurOp.op;
  if (a.CurOp.op <= 0) return true;
  if (a.CurOp.inst != b.CurOp.inst) return a.CurOp.inst < b.CurOp.inst;
  // Phases 1 to 3 (after, link, before) lie outside the passes: their indices are not compared.
  const bool aInLink = unsigned(a.FeatState) - 1u <= 2u, bInLink = unsigned(b.FeatState) - 1u <= 2u;
  // The unsigned subtraction wraps phase 0 to a huge value, so one comparison tests for 1 to 3.
  // Passes compare from the outermost index inwards: rotation 0, origin 2, Z pass 5 is before
  // rotation 1, origin 0, Z pass 0.
  if (!aInLink && !bInLink) {
    if (a.RotationIndex != b.RotationIndex) return a.RotationIndex < b.RotationIndex;
    if (a.OriginIndex != b.OriginIndex) return a.OriginIndex < b.OriginIndex;
    if (a.ZPassIndex != b.ZPassIndex) return a.ZPassIndex < b.ZPassIndex;
  }
  return PhaseBefore(a, b);
}

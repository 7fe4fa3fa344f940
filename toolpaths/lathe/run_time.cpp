/*
 * Replays the machine program step by step and cuts each flow's progress into timed items of
 * machining, retract, link and approach. Timeline markers move a flow's track to another phase;
 * any other feature extends the flow's current item or opens a new one, with zero-length fillers
 * keeping the phase cycle unbroken. After the replay, flows that ended waiting are closed, the
 * total is taken from the last flow on each turret group, and the items are sorted by start.
 * Look-ups use the same key match that decides during the replay whether an item is extended.
 */
#include "toolpaths/lathe/run_time.h"

#include <algorithm>
#include <cstring>

#include "document/op_queries.h"

namespace {

constexpr PackedOpInstID kNoOp{0, 1};

bool SameInst(const PackedOpInstID& a, const PackedOpInstID& b) { return a.op == b.op && a.inst == b.inst; }

// One flow while the replay is cut into items.
struct FlowTrack {
  uint32_t phase = kRunLink;
  uint32_t event = kRunEventOpening;
  PackedOpInstID from = kNoOp;
  PackedOpInstID to = kNoOp;
  // An index and not a pointer, since the flows share one array and each push_back may move its
  // items.
  int32_t item = -1;  // the flow's current item in the item array
  RunTimeReplay::StateKey lastKey;
};

// The flow that last used a turret group and the first and last tools it used there.
struct TGUse {
  // 0 marks a group that no flow has used; the total leaves it out.
  int32_t flow = 0;
  int32_t lastTool = 0;
  int32_t firstTool = 0;
};

// Relies on the values of RunPhase being in cycle order: Approach (3) wraps round to Machining
// (0).
uint32_t NextPhase(uint32_t phase) { return (phase + 1) % 4; }

void PushItem(std::vector<RTBlockInfo>& items, FlowTrack& track, const RTBlockInfo& item) {
  items.push_back(item);
  track.item = int32_t(items.size()) - 1;
}

// A flow's phases follow the cycle Machining, Retract, Link, Approach: the phases a new item
// skips get zero-length fillers at the last item's end, and a flow's first item that is not its
// opening link gets one in front of it.
void FillRunTimeGap(std::vector<RTBlockInfo>& items, FlowTrack& track, const RunTimeItemKey& key) {
  // A Machining key has no to-instance, so the instance being reached is its from.
  const PackedOpInstID next = key.phase == kRunMachining ? key.from : key.to;
  if (track.item < 0) {
    if (key.phase == kRunLink && key.from.op <= 0) return;
    RTBlockInfo open;
    open.key = RunTimeItemKey{kRunLink, kNoOp, next, kRunEventOpening};
    PushItem(items, track, open);
  }
  // Going from Machining of A straight to Approach of B adds a Retract and a Link, both from A to
  // B. Machining of B right after Machining of A adds three fillers. The key's phase must be one
  // of the four in the cycle, or the loop would not end.
  for (;;) {
    const RTBlockInfo last = items[size_t(track.item)];
    const uint32_t phase = NextPhase(last.key.phase);
    if (phase == key.phase) return;
    RTBlockInfo filler;
    filler.key.phase = phase;
    filler.key.from = last.key.from;
    filler.key.to = last.key.to.op <= 0 ? next : last.key.to;
    filler.key.event = phase == kRunLink ? key.event : kRunEventNone;
    filler.start = filler.end = last.end;
    PushItem(items, track, filler);
  }
}

void AppendRunTimeItem(std::vector<RTBlockInfo>& items, FlowTrack& track, const RunTimeItemKey& key, double start,
                       double end) {
  FillRunTimeGap(items, track, key);
  RTBlockInfo item;
  item.key = key;
  // Only links keep their event, the opening code included.
  if (key.phase != kRunLink) item.key.event = kRunEventNone;
  item.start = start;
  item.end = end;
  PushItem(items, track, item);
}

bool IsRapidType(int32_t type) { return type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK; }

SyncTime SyncTimeOf(int64_t id, double time) {
  SyncTime s;
  // The low 32 bits are the number and the high 32 the coupling: 0x0000000200000007 gives id 7,
  // coupling 2. Going through unsigned keeps the sign out of the shift.
  const uint64_t u = uint64_t(id);
  s.id = int32_t(uint32_t(u & 0xFFFFFFFFu));
  s.coupling = int32_t(uint32_t(u >> 32));
  s.time = time;
  return s;
}

// The markers that move a flow from phase to phase.
struct TimelineMarker {
  const char* name;
  int32_t code;
};
// ApplyMarker switches on these codes, so the two must change together.
constexpr TimelineMarker kTimelineMarkers[] = {
    {"MRK.PI.InterOp Op Start", 0},
    {"MRK.PI.InterOp Op End", 1},
    {"MRK.PI.InterOp Last Synch Pos", 2},
    {"MRK.PI.InterOp First Synch Pos", 3},
};

void ApplyMarker(RunTimeReplay& replay, int32_t flow, FlowTrack& track, int32_t code) {
  switch (code) {
    case 0:
      track.phase = kRunMachining;
      // The instance gone to becomes the one machined, so from must be set before to is cleared.
      // The end marker then fills to with the flow's next instance.
      track.from = track.to;
      track.to = kNoOp;
      break;
    case 1:
      track.phase = kRunRetract;
      track.to = PackOpInst(replay.NextOpInst(flow));
      // With the event back at none, the replay loop can take up the first event code met after
      // this operation.
      track.event = kRunEventNone;
      break;
    case 2: track.phase = kRunLink; break;
    case 3: track.phase = kRunApproach; break;
    default: break;
  }
}

}  // namespace

PackedOpInstID PackOpInst(const OpInstID& id) { return PackedOpInstID{id.op, id.inst}; }
OpInstID UnpackOpInst(const PackedOpInstID& id) { return OpInstID{id.op, id.inst}; }

bool GetTimelineMarkerCode(const CFeature& feat, int32_t& code) {
  if (feat.type != kFeatMarker) return false;
  for (const TimelineMarker& m : kTimelineMarkers) {
    if (feat.is_marker(m.name)) {
      code = m.code;
      return true;
    }
  }
  return false;
}

void BuildRunTimeInfoFrom(RunTimeReplay& replay, RunTimeCalc& info, const RTCalcParams& params) {
  // Clamped at zero, since a negative count cast to size_t would ask for a huge vector.
  const int32_t n = std::max(0, replay.FlowCount());
  const int32_t groups = std::max(0, replay.TGCount());
  std::vector<FlowTrack> flows(static_cast<size_t>(n));
  std::vector<TGUse> tgs(static_cast<size_t>(groups));
  info.items.clear();
  info.moves.clear();
  info.syncs.clear();
  std::vector<RTBlockInfo>& items = info.items;
  // Features that are skipped never reach the loop below, so their lengths could not be added up.
  const bool quick = params.mode != 0 && !params.lengths;

  // Set before the first step so that the opening link already knows which instance it leads to.
  for (int32_t fl = 1; fl <= n; ++fl) flows[size_t(fl - 1)].to = PackOpInst(replay.NextOpInst(fl));

  double prev = 0, now = 0;
  while (replay.Next()) {
    if (params.mode != 2) {
      // A new item starts at prev, because the feature was run during this step: with the clock
      // going from 1.5 to 1.7, it spans 1.5 to 1.7. In mode 2 both stay 0.
      prev = now;
      now = replay.Clock();
    }
    int32_t active = 0, lastActive = 0;
    for (int32_t fl = 1; fl <= n; ++fl) {
      FlowTrack& track = flows[size_t(fl - 1)];
      // The met events must be read before ClearFlowEvents empties them.
      if (replay.FlowHasPending(fl) && replay.FlowMetEvent(fl, int32_t(kRunEventWaited)))
        track.event = kRunEventWaited;
      replay.ClearFlowEvents(fl);
      CFeature feat;
      if (replay.FlowIsDone(fl) || replay.FlowHasPending(fl) || !replay.FlowFeat(fl, feat)) continue;
      ++active;
      lastActive = fl;
      int32_t code = -1;
      const bool marker = GetTimelineMarkerCode(feat, code);
      if (marker) ApplyMarker(replay, fl, track, code);
      // The first code found is kept; later ones do not replace it until an end marker resets the
      // event.
      if (track.phase != kRunMachining && track.event == kRunEventNone) {
        int32_t current = 0;
        if (replay.FlowEventCode(fl, current) && current != int32_t(kRunEventNone)) track.event = uint32_t(current);
      }
      // Markers only change the track and get no item of their own; a phase without other features
      // shows up as a filler.
      if (marker) continue;

      const RunTimeItemKey key{track.phase, track.from, track.to, track.event};
      if (track.item >= 0 && RunTimeItemKeyMatches(items[size_t(track.item)].key, key))
        items[size_t(track.item)].end = now;
      else
        AppendRunTimeItem(items, track, key, prev, now);
      if (params.lengths) {
        RTBlockInfo& item = items[size_t(track.item)];
        if (IsRapidType(feat.type))
          item.rapid += feat.length();
        else
          item.cut += feat.length();
      }
      if (params.partMoves && feat.type == kFeatPartMove) {
        CPartMove move;
        move.op = replay.CurOpInst(fl).op;
        // Read straight from the replay, so a part move has its clock time even in mode 2, where
        // now stays 0.
        move.time = replay.Clock();
        move.seq = int32_t(info.moves.size());
        move.move = feat.u.part_move;
        info.moves.push_back(move);
      }
      const int32_t tool = replay.FlowTool(fl);
      const int32_t g = tool > 0 ? replay.ToolTG(tool) : 0;
      if (g >= 1 && g <= groups) {
        TGUse& use = tgs[size_t(g - 1)];
        use.flow = fl;
        use.lastTool = tool;
        if (use.firstTool == 0) use.firstTool = tool;
      }
    }
    if (params.syncs)
      for (int64_t id : replay.ReleasedSyncs()) info.syncs.push_back(SyncTimeOf(id, now));

    // Quick mode: a flow working alone may skip the rest of its toolpath, once per state.
    if (quick && active == 1 && replay.FlowPosKind(lastActive) == 0) {
      FlowTrack& track = flows[size_t(lastActive - 1)];
      const RunTimeReplay::StateKey key = replay.FlowStateKey(lastActive);
      if (!(key == track.lastKey)) {
        // Stored before the attempt, so a skip that fails is not tried again in the same state.
        track.lastKey = key;
        if (replay.SkipFlowToPathEnd(lastActive)) {
          // The clock is read again so that the skipped time goes to the current item and the next
          // step starts from there.
          if (params.mode != 2) now = replay.Clock();
          if (track.item >= 0) items[size_t(track.item)].end = now;
        }
      }
    }
  }
  // Picks up syncs released by the call to Next that ended the loop, which the body did not see.
  if (params.syncs)
    for (int64_t id : replay.ReleasedSyncs()) info.syncs.push_back(SyncTimeOf(id, now));

  // A flow that ended waiting closes with a zero-length link.
  for (FlowTrack& track : flows) {
    if (track.event != kRunEventWaited || track.item < 0 || items[size_t(track.item)].key.phase == kRunLink) continue;
    RTBlockInfo close;
    close.key = RunTimeItemKey{kRunLink, track.from, kNoOp, kRunEventWaited};
    close.start = close.end = now;
    PushItem(items, track, close);
  }

  // The program ends when the last flow of every turret group is back on the group's first tool.
  info.total = 0;
  for (int32_t g = 1; g <= groups; ++g) {
    const TGUse& use = tgs[size_t(g - 1)];
    if (use.flow < 1 || use.flow > n) continue;
    const FlowTrack& track = flows[size_t(use.flow - 1)];
    if (track.item < 0) continue;
    RTBlockInfo& last = items[size_t(track.item)];
    if (last.key.phase != kRunLink) continue;
    // The index back to the first tool lengthens the closing link itself: an end at 12.0 with 0.1
    // of indexing becomes 12.1. Groups whose last flow does not end in a link do not count, and
    // the total stays 0 if none does.
    if (use.lastTool != use.firstTool) last.end += replay.TGIndexTime(g, use.lastTool, use.firstTool);
    const double end = last.end;
    info.total = std::max(info.total, end);
  }
  if (params.errors) info.errors = replay.Errors();
  // Sorting has to come last, since it makes the item index of every track stale.
  std::stable_sort(items.begin(), items.end(), RunTimeItemStartsBefore);
}

void BuildRunTimeInfo(RunTimeCalc& info, const RTCalcParams& params) {
  std::unique_ptr<RunTimeReplay> replay = ReplayForRunTime(params);
  BuildRunTimeInfoFrom(*replay, info, params);
}

bool RunTimeItemKeyMatches(const RunTimeItemKey& a, const RunTimeItemKey& b) {
  if (a.phase != b.phase || a.phase == kRunNoPhase) return false;
  // The from-instances decide when both exist; otherwise the to-instances must both exist and
  // agree. An opening link to operation 5 thus matches any link key to the same instance of 5. The
  // event is not compared.
  if (a.phase == kRunMachining || (a.from.op > 0 && b.from.op > 0)) return SameInst(a.from, b.from);
  return a.to.op > 0 && b.to.op > 0 && SameInst(a.to, b.to);
}

int32_t RunTimeItemFlow(const RTBlockInfo& item) {
  const int16_t op = item.key.from.op > 0 ? item.key.from.op : item.key.to.op;
  return op > 0 ? GetOpFlow(op) : 0;
}

namespace {
PackedOpInstID Anchor(const RTBlockInfo& item) {
  // An approach belongs to the operation it leads to: Approach 3 to 5, Machining 5, Retract 5 to 7
  // and Link 5 to 7 are all anchored at 5.
  return item.key.phase == kRunApproach ? item.key.to : item.key.from;
}
bool IsOpeningLink(const RTBlockInfo& item) { return item.key.phase == kRunLink && item.key.from.op <= 0; }
// The enum values cannot serve for sorting, as Approach is 3 there but comes first in an
// operation.
int32_t PhaseRank(uint32_t phase) {
  switch (phase) {
    case kRunApproach: return 0;
    case kRunMachining: return 1;
    case kRunRetract: return 2;
    case kRunLink: return 3;
    default: return 4;
  }
}
}  // namespace

bool RunTimeItemBefore(const RTBlockInfo& a, const RTBlockInfo& b) {
  const int32_t fa = RunTimeItemFlow(a), fb = RunTimeItemFlow(b);
  if (fa != fb) return fa < fb;
  const bool oa = IsOpeningLink(a), ob = IsOpeningLink(b);
  // Two opening links of one flow compare as equal, as a strict ordering for the sort requires.
  if (oa || ob) return oa && !ob;
  const PackedOpInstID xa = Anchor(a), xb = Anchor(b);
  if (xa.op != xb.op) return xa.op < xb.op;
  if (xa.inst != xb.inst) return xa.inst < xb.inst;
  return PhaseRank(a.key.phase) < PhaseRank(b.key.phase);
}

bool RunTimeItemStartsBefore(const RTBlockInfo& a, const RTBlockInfo& b) {
  // Zero-length fillers can share a start with the item after them, and program order then settles
  // the tie.
  if (a.start != b.start) return a.start < b.start;
  return RunTimeItemBefore(a, b);
}

bool FindRunTimeItem(const RunTimeCalc& info, RunTimeItemKey& key, double* start, double* end, double* cut,
                     double* rapid) {
  for (const RTBlockInfo& item : info.items) {
    if (!RunTimeItemKeyMatches(item.key, key)) continue;
    // The match looks at one side only, so copying the key back fills in the other instance and
    // the event for the caller.
    key = item.key;
    if (start) *start = item.start;
    if (end) *end = item.end;
    if (cut) *cut = item.cut;
    if (rapid) *rapid = item.rapid;
    return true;
  }
  return false;
}

double FindSyncTime(int32_t id, const std::vector<SyncTime>& list) {
  // Entries with the same number but different couplings are not told apart; the one released
  // first wins.
  for (const SyncTime& s : list)
    if (s.id == id) return s.time;
  return -1.0;
}

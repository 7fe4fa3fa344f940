/*
 * Replays the items of all flows as an event simulation. One cursor per flow holds its current
 * item and the sync id it stands at; a heap hands out start, end and arrival events in time order.
 * An end moves its flow's cursor on, an arrival counts down its sync id, and the arrival that
 * completes an id frees the flows standing there. When the heap runs dry with flows left, they
 * block each other and are released by force. The same core times the run-time items and the
 * program iterator's records, which reach it through the procs installed at the end.
 */
#include "toolpaths/lathe/flow_timing.h"

#include <algorithm>
#include <map>
#include <queue>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/machine_cs.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/replay_services.h"
#include "toolpaths/lathetime/css_time.h"
#include "toolpaths/lathetime/rapid_time.h"

namespace {

// Operation 0 and operations with status 0 count as having no sync, so their slots are not asked
// for.
int32_t SyncOf(int16_t op, int32_t slot) { return op > 0 && GetOpStatus(op) != 0 ? GetOpSync(op, slot) : 0; }

struct TimingEvent {
  int32_t kind = 0;  // 0 the item starts, 1 it ends, 2 its flow arrives at its sync id
  int32_t item = -1;
  double time = 0;
};

// Earlier time first; at one time the item order, then a start before an end or an arrival.
struct LaterEvent {
  // Points at the scheduler's item list, which must stay in place and unchanged while the heap
  // lives.
  const std::vector<RTBlockInfo>* items;
  // A priority queue keeps its greatest element on top, so the arguments are swapped to bring out
  // the earliest event.
  bool operator()(const TimingEvent& a, const TimingEvent& b) const { return Earlier(b, a); }
  bool Earlier(const TimingEvent& a, const TimingEvent& b) const {
    if (a.time != b.time) return a.time < b.time;
    const RTBlockInfo& x = (*items)[size_t(a.item)];
    const RTBlockInfo& y = (*items)[size_t(b.item)];
    if (RunTimeItemBefore(x, y)) return true;
    if (RunTimeItemBefore(y, x)) return false;
    return a.kind == 0 && b.kind != 0;
  }
};
using EventHeap = std::priority_queue<TimingEvent, std::vector<TimingEvent>, LaterEvent>;

// A flow at a sync id announces its arrival there; one with no id left starts its item. A flow
// with no further item pushes nothing, which is what lets the heap run empty.
void PushFlowCursor(const FlowCursor& c, EventHeap& heap, double time) {
  if (c.item < 0) return;
  heap.push(TimingEvent{c.sync != 0 ? 2 : 0, c.item, time});
}

int32_t FirstSyncOf(const std::vector<RTBlockInfo>& items, int32_t index) {
  std::vector<int32_t> ids;
  GetItemSyncs(items, index, ids);
  return ids.empty() ? 0 : ids.front();
}

// The id after id in the item's list; 0 after the last.
int32_t NextSyncAfter(const std::vector<RTBlockInfo>& items, int32_t index, int32_t id) {
  std::vector<int32_t> ids;
  GetItemSyncs(items, index, ids);
  const auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() || it + 1 == ids.end() ? 0 : *(it + 1);
}

double ItemDuration(const RTBlockInfo& item, const FlowTimingDurations& d) {
  double t = 0;
  bool zeroed = false;
  switch (item.key.phase) {
    case kRunMachining: t = IsLUtilityOp(item.key.from.op) ? d.utility : d.operation; break;
    case kRunRetract:
    case kRunApproach: t = d.retractApproach; break;
    case kRunLink:
      t = d.link;
      // A link that waits for nothing takes no time of its own.
      if (d.link > 0 && (item.key.event == 0 || item.key.event == 1 || item.key.event == kRunEventNone)) {
        t = 0;
        zeroed = true;
      }
      break;
    default: break;
  }
  if (t < 0 && !zeroed) t = item.end - item.start;
  if (d.minimum > 0) t = std::max(t, d.minimum);
  return t;
}

}  // namespace

// The ids come out in slot order, and that is the order in which a flow passes them, since
// NextSyncAfter walks this list. An index outside the items gives an empty list.
void GetItemSyncs(const std::vector<RTBlockInfo>& items, int32_t index, std::vector<int32_t>& list) {
  list.clear();
  if (index < 0 || index >= int32_t(items.size())) return;
  const RunTimeItemKey& k = items[size_t(index)].key;
  auto add = [&](int16_t op, int32_t slot) {
    const int32_t id = SyncOf(op, slot);
    if (id > 0) list.push_back(id);
  };
  switch (k.phase) {
    case kRunMachining:
      add(k.from.op, 4);
      add(k.from.op, 5);
      break;
    case kRunRetract:
      add(k.from.op, 0);
      add(k.from.op, 1);
      break;
    case kRunLink: add(k.from.op, 2); break;
    case kRunApproach: add(k.to.op, 3); break;
    default: break;
  }
}

namespace {

// Worked out once per schedule, because the searches below test the flow of many items. The
// iterator's records supply their own flow list instead.
std::vector<int32_t> FlowsOf(const std::vector<RTBlockInfo>& items) {
  std::vector<int32_t> flows;
  flows.reserve(items.size());
  for (const RTBlockInfo& item : items) flows.push_back(RunTimeItemFlow(item));
  return flows;
}

// Scans forward from the item behind after, so -1 searches from the beginning. The cursor returned
// stands at the item's first sync id, or at 0 when the item can start at once.
FlowCursor FindIn(const std::vector<RTBlockInfo>& items, const std::vector<int32_t>& flowOf, int32_t after,
                  int32_t flow) {
  for (int32_t i = std::max(after + 1, 0); i < int32_t(items.size()); ++i)
    if (flowOf[size_t(i)] == flow) return FlowCursor{i, FirstSyncOf(items, i)};
  return FlowCursor{};
}

// A step goes to the item's next sync id first and to the flow's next item only from sync 0. An
// item 3 with ids 7 and 9 is passed as (3,7), (3,9), (3,0), then the next item, so the step away
// from (3,0) belongs at the item's end.
FlowCursor AdvanceIn(const std::vector<RTBlockInfo>& items, const std::vector<int32_t>& flowOf,
                     const FlowCursor& cursor) {
  if (cursor.item < 0) return cursor;
  if (cursor.sync != 0) return FlowCursor{cursor.item, NextSyncAfter(items, cursor.item, cursor.sync)};
  return FindIn(items, flowOf, cursor.item, flowOf[size_t(cursor.item)]);
}

}  // namespace

FlowCursor FindFlowItem(const std::vector<RTBlockInfo>& items, int32_t after, int32_t flow) {
  return FindIn(items, FlowsOf(items), after, flow);
}

FlowCursor FirstFlowItem(const std::vector<RTBlockInfo>& items, int32_t flow) { return FindFlowItem(items, -1, flow); }

FlowCursor AdvanceFlowCursor(const std::vector<RTBlockInfo>& items, const FlowCursor& cursor) {
  return AdvanceIn(items, FlowsOf(items), cursor);
}

// The first time recorded for an id stands; the release loop relies on this when it calls here
// once for each freed flow.
void AddSyncTime(std::vector<SyncTime>& list, int32_t id, double time) {
  if (id == 0 || FindSyncTime(id, list) != -1.0) return;
  SyncTime s;
  s.id = id;
  s.time = time;
  list.push_back(s);
}

namespace {

// The schedule with each item's flow given: flowOf[i] is the flow of items[i].
void ScheduleItems(const std::vector<RTBlockInfo>& items, const std::vector<int32_t>& flowOf,
                   std::vector<RTBlockInfo>& out, std::vector<SyncTime>* syncTimes,
                   const FlowTimingDurations& durations) {
  // Flows beyond the machine's count still get scheduled: no item is left untimed.
  int32_t n = std::max(0, FlowCount());
  // Flows are numbered from 1, so the cursor list gets n + 1 places and place 0 is unused.
  for (int32_t f : flowOf) n = std::max(n, f);
  std::map<int32_t, int32_t> counts;  // sync id to the arrivals still awaited; -1 released
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < int32_t(items.size()); ++i) {
    GetItemSyncs(items, i, ids);
    // Counts the arrivals an id waits for, one per item that names it. With id 5 on one item in
    // flow 1 and one in flow 2 the count is 2: the first arrival leaves 1 and that flow waits, the
    // second releases both.
    for (int32_t id : ids) ++counts[id];
  }
  // Durations are read from items after new start times have been written to out, so the two must
  // be different lists.
  out = items;
  std::vector<SyncTime> scratch;
  std::vector<SyncTime>& released = syncTimes ? *syncTimes : scratch;
  released.clear();

  std::vector<FlowCursor> cursors(size_t(n) + 1);
  for (int32_t f = 1; f <= n; ++f) cursors[size_t(f)] = FindIn(items, flowOf, -1, f);
  // Kept across the rounds of the outer loop: after a stall the schedule goes on from the time of
  // the last event.
  double t = 0;
  EventHeap heap(LaterEvent{&items});
  for (;;) {
    for (int32_t f = 1; f <= n; ++f) PushFlowCursor(cursors[size_t(f)], heap, t);
    while (!heap.empty()) {
      const TimingEvent ev = heap.top();
      heap.pop();
      t = ev.time;
      const int32_t f = flowOf[size_t(ev.item)];
      if (f < 1 || f > n) continue;
      FlowCursor& cursor = cursors[size_t(f)];
      if (ev.kind == 0) {
        out[size_t(ev.item)].start = t;
        heap.push(TimingEvent{1, ev.item, t + ItemDuration(items[size_t(ev.item)], durations)});
      } else if (ev.kind == 1) {
        out[size_t(ev.item)].end = t;
        // The cursor stood at sync 0 while the item ran, so this moves to the flow's next item.
        cursor = AdvanceIn(items, flowOf, cursor);
        PushFlowCursor(cursor, heap, t);
      } else {
        const int32_t id = cursor.sync;
        int32_t& count = counts[id];
        if (count > 0) --count;
        // Once released, an id stays at -1, and a flow that arrives later passes without waiting.
        if (count <= 0) count = -1;
        if (count != -1) continue;
        for (int32_t g = 1; g <= n; ++g) {
          FlowCursor& other = cursors[size_t(g)];
          if (other.item < 0 || other.sync != id) continue;
          AddSyncTime(released, id, t);
          other = AdvanceIn(items, flowOf, other);
          PushFlowCursor(other, heap, t);
        }
      }
    }
    // Flows left over with an empty heap are all waiting. This happens when flow 1 stands at id 5
    // before 6 and flow 2 at 6 before 5: each id still lacks one arrival.
    bool left = false;
    for (int32_t f = 1; f <= n; ++f) left = left || cursors[size_t(f)].item >= 0;
    if (!left) break;
    // The flows wait at sync points that can never complete: release them now.
    for (int32_t f = 1; f <= n; ++f) {
      FlowCursor& c = cursors[size_t(f)];
      if (c.item < 0) continue;
      GetItemSyncs(items, c.item, ids);
      for (int32_t id : ids) {
        counts[id] = -1;
        AddSyncTime(released, id, t);
      }
      // With the sync cleared, the next round starts the item directly instead of pushing another
      // arrival. Each stalled flow thus gets its item done, so the rounds come to an end.
      c.sync = 0;
    }
  }
  SyncTime end;
  // Id -1 marks the end of the schedule; an empty item list gives just this entry, at time 0.
  end.id = -1;
  end.time = t;
  released.push_back(end);
}

}  // namespace

void ScheduleFlowItems(const std::vector<RTBlockInfo>& items, std::vector<RTBlockInfo>& out,
                       std::vector<SyncTime>* syncTimes, const FlowTimingDurations& durations) {
  ScheduleItems(items, FlowsOf(items), out, syncTimes, durations);
}

namespace {

// The iterator's operation records: kind 0 an operation, kind 2 the link into it from the flow's
// previous one. Operations take value x factor minutes; links wait only at their sync points.
void ScheduleIteratorRecords(std::vector<ScheduleRecord>& records, double start, double value, double factor) {
  std::vector<RTBlockInfo> items;
  std::vector<int32_t> flows;
  items.reserve(records.size());
  for (const ScheduleRecord& r : records) {
    // The records name their flow, so it is taken from them and not derived from the item keys.
    flows.push_back(r.flow);
    RTBlockInfo item;
    if (r.kind == 0) {
      item.key = RunTimeItemKey{kRunMachining, PackedOpInstID{r.op, 1}, PackedOpInstID{0, 1}, kRunEventNone};
    } else {
      item.key = RunTimeItemKey{kRunLink, PackedOpInstID{r.prev, 1}, PackedOpInstID{r.op, 1}, kRunEventNone};
    }
    items.push_back(item);
  }
  FlowTimingDurations d;
  d.operation = d.utility = value * factor;
  // The links above carry kRunEventNone, for which ItemDuration turns a positive link time into 0.
  // With value 2 and factor 0.5 an operation takes 1 minute and the link into it none.
  d.link = value * factor;
  d.retractApproach = 0;
  std::vector<RTBlockInfo> out;
  ScheduleItems(items, flows, out, nullptr, d);
  for (size_t i = 0; i < records.size(); ++i) {
    // The schedule counts from 0; the caller's start time is added only here.
    records[i].start = start + out[i].start;
    records[i].end = start + out[i].end;
  }
}

// ---- The iterator's turning times ----

// The flow's machine as the rapid times read it: its tool, its work piece and its axes with their
// rapid rates.
struct FlowMachine {
  InterpNodes nodes;
  RapidRates rates;
  // Built anew for each query, so it follows the flow's current tool group, work piece and axes.
  // Without a state for one of them its node keeps the default.
  FlowMachine(ProgItr& itr, FlowInfo& f) {
    if (const TGState* g = itr.tg_state(f.CurTG)) nodes.tool = g->Tool;
    if (const WPState* w = itr.wp_state(f.CurWP)) nodes.workpiece = w->Node;
    nodes.set = f.CurInterp;
    FillRapidRates(f.CurInterp, rates);
  }
};

double FlowRapidTime(const CFeature& move, ProgItr& itr, FlowInfo& f) {
  FlowMachine m(itr, f);
  // A turning move lies in the work piece's ZX plane; any other in its operation's coordinate
  // system.
  const int16_t op = f.CurOp.id.op;
  int16_t cs = 0;
  if (op > 0 && GetOpMachineType(op) == 1)
    cs = WPStdCS(f.CurWP > 0 ? f.CurWP : 1, kStdZX);
  else if (f.CSList && !f.CSList->empty())
    cs = f.CSList->front();
  return RapidMoveTime(move, cs, m.rates, &m.nodes);
}

double FlowRapidRevs(const CFeature& move, ProgItr& itr, FlowInfo& f, double maxRPM, double surfaceSpeed) {
  FlowMachine m(itr, f);
  return RapidRevolutions(move, m.rates, maxRPM, surfaceSpeed, &m.nodes);
}

bool FlowRapidRevParam(double revs, double& param, double& used, const CFeature& move, ProgItr& itr, FlowInfo& f,
                       double maxRPM, double surfaceSpeed) {
  FlowMachine m(itr, f);
  return RapidRevolutionParam(revs, param, &used, move, m.rates, maxRPM, surfaceSpeed, &m.nodes);
}

}  // namespace

void InstallLatheTiming() {
  SetScheduleFlowOpsProc(&ScheduleIteratorRecords);
  LatheTimeServices svc;
  svc.CSSTime = &CSSCutTime;
  svc.CSSParamAtTime = &CSSCutTimeParam;
  svc.RapidTime = &FlowRapidTime;
  svc.CSSRevs = &FlowRapidRevs;
  svc.TimeForRevs = &FlowRapidRevParam;
  SetLatheTimeServices(svc);
}

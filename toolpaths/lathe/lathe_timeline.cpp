// The lathe operation timeline: the order in which the machine really runs the operations of all
// flows, and the part moves of the utility operations, from the run-time estimation. It is kept
// for the open part until something changes the operations.
#include "toolpaths/lathe/lathe_timeline.h"

#include <algorithm>

#include "document/op_queries.h"
#include "machine/def/mach_queries.h"
#include "toolpaths/lathe/flow_timing.h"
#include "toolpaths/lathe/run_time.h"

namespace {

// Replays the run-time estimation into two sorted lists, operation events and part moves, and
// answers questions about order and part transfer from them. A rebuild runs only on a lathe part,
// when the lists are out of date and no build is under way. The queries read the lists as they
// stand, so UpdateRunTimeOpOrder has to come first. Part moves are handed out as pointers into
// gMoves, which a rebuild can leave dangling.
std::vector<LatheOpEvent> gEvents;
std::vector<CPartMove> gMoves;
bool gValid = false;
bool gBuilding = false;

// The sort and the search in FindFirstPartMove share this order; op has to stay the first key so
// that one operation's moves are adjacent.
bool MoveBefore(const CPartMove& a, const CPartMove& b) {
  if (a.op != b.op) return a.op < b.op;
  if (a.time != b.time) return a.time < b.time;
  return a.seq < b.seq;
}

bool EventBefore(const LatheOpEvent& a, const LatheOpEvent& b) {
  if (a.time != b.time) return a.time < b.time;
  const int32_t fa = GetOpFlow(a.op), fb = GetOpFlow(b.op);
  if (fa == fb) {
    if (a.op != b.op) return a.op < b.op;
    return a.start > b.start;
  }
  if (a.start != b.start) return a.start < b.start;
  return fa < fb;
}

// Clears the building flag on every way out.
struct BuildingGuard {
  BuildingGuard() { gBuilding = true; }
  ~BuildingGuard() { gBuilding = false; }
};

void RebuildTimeline() {
  BuildingGuard guard;
  gEvents.clear();
  RTCalcParams p;
  p.mode = 1;
  p.partMoves = 1;
  p.choice = 1;
  RunTimeCalc info;
  BuildRunTimeInfo(info, p);
  const bool anyZero = std::any_of(info.items.begin(), info.items.end(), IsZeroMachiningItem);
  std::vector<RTBlockInfo> rescheduled;
  // Two zero-length items at one time in different flows would give EventBefore a circle: start 3,
  // end 3, start 4, end 4, and end 4 again before start 3. Scheduling the items again with a
  // minimum of 1e-7 is there to part start from end.
  if (anyZero) {
    FlowTimingDurations d;
    d.minimum = 1e-7;
    ScheduleFlowItems(info.items, rescheduled, nullptr, d);
  }
  const std::vector<RTBlockInfo>& taken = anyZero ? rescheduled : info.items;
  for (const RTBlockInfo& item : taken) {
    if (item.key.phase != kRunMachining) continue;
    gEvents.push_back(LatheOpEvent{item.key.from.op, 1, item.start});
    gEvents.push_back(LatheOpEvent{item.key.from.op, 0, item.end});
  }
  std::stable_sort(gEvents.begin(), gEvents.end(), EventBefore);
  gMoves = info.moves;
  std::stable_sort(gMoves.begin(), gMoves.end(), MoveBefore);
  // Set last, so an exception on the way leaves the timeline out of date and the next update
  // builds it again.
  gValid = true;
}

}  // namespace

void UpdateRunTimeOpOrder() {
  if (!MachDefQuery::LathePart() || gValid || gBuilding) return;
  RebuildTimeline();
}

void InvalidateLatheOpTimeline() {
  // Only the flag drops; the old lists stay readable until the next rebuild.
  if (MachDefQuery::LathePart()) gValid = false;
}

const std::vector<LatheOpEvent>& GetLatheOpEvents() { return gEvents; }
const std::vector<CPartMove>& GetLathePartMoves() { return gMoves; }
bool IsLatheOpTimelineBuilding() { return gBuilding; }
bool IsLatheOpTimelineValid() { return gValid; }

bool IsZeroMachiningItem(const RTBlockInfo& item) {
  return item.key.phase == kRunMachining && item.start == item.end;
}

const CPartMove* FindFirstPartMove(int16_t op) {
  CPartMove probe;
  probe.op = op;
  probe.time = 0;
  probe.seq = 0;
  // The search may land on a later operation: with moves of 3 and 5, asking for 4 finds 5, and the
  // op test turns that into null.
  const auto it = std::lower_bound(gMoves.begin(), gMoves.end(), probe, MoveBefore);
  return it != gMoves.end() && it->op == op ? &*it : nullptr;
}

const CPartMove* NextPartMoveOfOp(const CPartMove* move) {
  if (!move || gMoves.empty() || move < gMoves.data() || move >= gMoves.data() + gMoves.size()) return nullptr;
  const CPartMove* next = move + 1;
  return next < gMoves.data() + gMoves.size() && next->op == move->op ? next : nullptr;
}

const CPartMove* PrevPartMoveOfOp(const CPartMove* move) {
  if (!move || gMoves.empty() || move <= gMoves.data() || move >= gMoves.data() + gMoves.size()) return nullptr;
  const CPartMove* prev = move - 1;
  return prev->op == move->op ? prev : nullptr;
}

const CPartMove* LastPartMoveOfOp(int16_t op) {
  const CPartMove* m = FindFirstPartMove(op);
  for (const CPartMove* n = NextPartMoveOfOp(m); n; n = NextPartMoveOfOp(n)) m = n;
  return m;
}

int32_t GetUtilityOpToWP(int16_t op) {
  for (const CPartMove* m = FindFirstPartMove(op); m; m = NextPartMoveOfOp(m)) {
    const int32_t to = m->move.b;
    if (to > 0) return to;
  }
  return 0;
}

int32_t GetUtilityOpFromWP(int16_t op) {
  for (const CPartMove* m = FindFirstPartMove(op); m; m = NextPartMoveOfOp(m)) {
    const int32_t from = m->move.a;
    if (from > 0) return from;
  }
  return 0;
}

bool OpMovesPartToWP(int16_t op, int32_t wp) {
  for (const CPartMove* m = FindFirstPartMove(op); m; m = NextPartMoveOfOp(m)) {
    const int32_t to = m->move.b;
    if (to == wp) return true;
  }
  return false;
}

void ListOpsMovingPartToWP(int32_t wp, std::vector<int16_t>& ops) {
  ops.clear();
  for (const LatheOpEvent& e : gEvents)
    if (e.start == 0 && OpMovesPartToWP(e.op, wp)) ops.push_back(e.op);
}

int16_t PrevOpInFlow(int16_t op) {
  const int32_t f = std::max(0, GetOpFlow(op));
  int16_t prev = 0;
  for (const LatheOpEvent& e : gEvents) {
    if (GetOpFlow(e.op) != f) continue;
    // Compares numbers, so an operation without events of its own still gets an answer: with 2, 4
    // and 7 in the flow, 5 gives 4.
    if (e.op >= op) break;
    prev = e.op;
  }
  return prev;
}

/*
 * Turns the stored operations into one row of items per flow, puts times on them and writes edited
 * sync points back. BuildItems reads ids and flags, RunEstimate supplies records and errors,
 * Simulate the schematic schedule, UpdateTimes the items' seconds and RebuildNodes the ordered
 * sync nodes; they run in that order because the later steps read what the earlier ones left.
 * PlaceSync and RemoveSelectedSyncs change the items and not the nodes, so the nodes must be
 * rebuilt before Validate judges an edit. WriteBack stores the result in the operations,
 * ReportProblems words the errors for the checker, and Serialize and Deserialize carry the list
 * through undo.
 */
#include "ui/syncchart/sync_item_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/palette_refresh.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathe/flow_timing.h"
#include "ui/dialogs/checker.h"
#include "ui/syncchart/sync_chart_hooks.h"

namespace {

// When set, it receives the checker lines and the checker window gets none of them.
SyncCheckerSink gSink = nullptr;
// When set, it fills the calculation in place of BuildRunTimeInfo; RunEstimate treats both results
// alike.
SyncEstimateSource gEstimate = nullptr;

// The order in which the slots of one item become nodes: the operation's own start, its own
// end, then the chart's start and end, then the change slots.
constexpr int32_t kNodeSlotOrder[6] = {5, 0, 4, 1, 2, 3};

// The handle holds the 32-bit operation number given to AddCheckerLink. A click can come long
// after the line was written, so the operation's status is tested again before anything is set.
void LinkOwner(Handle data) {
  if (!data || !*data) return;
  int32_t op = 0;
  std::memcpy(&op, *data, sizeof op);
  if (GetOpStatus(int16_t(op)) == 0) return;
  SetOpUseSpindleRPM(int16_t(op), true);
  UpdateSyncWindow();
}
void LinkSummary(Handle) {
  if (SyncChartLinks().openSummary) SyncChartLinks().openSummary();
}
// The operation alone selected in the operation list and made current; the shell's link then
// shows the list and highlights the operation's process.
void LinkSelectOp(Handle data) {
  if (!data || !*data) return;
  int32_t op = 0;
  std::memcpy(&op, *data, sizeof op);
  if (GetOpStatus(int16_t(op)) == 0) return;
  DeselectAllTiles();
  SetTileSelected(int16_t(op), true);
  if (SyncChartLinks().selectOp) SyncChartLinks().selectOp(int16_t(op));
}

std::string Format(const char* fmt, const std::string& s, int32_t n) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, s.c_str(), n);
  return buf;
}

void Heading(const std::string& text) { WriteSyncCheckerLine({text, 1, 0, 0}); }
void Detail(const std::string& text) { WriteSyncCheckerLine({text, 0, 0, 0}); }
void Link(const std::string& text, int32_t action, int32_t op) { WriteSyncCheckerLine({text, 0, action, op}); }

bool TGIsToolChanger(int32_t tg) {
  const CTGDef* d = GetTGDef(tg);
  return d && (d->get_type() == 3 || d->get_type() == 4);
}

// A tap whose tool is a mill tool of a drilling type other than the two tapping ones.
bool FeedRateQualifies(int16_t op) {
  // The tests run from cheap to specific: without a positive tool number there is no tool whose
  // types could be looked up.
  if (!IsTapOp(op)) return false;
  const int32_t tool = int32_t(GetOpTool(op));
  if (tool < 1 || GetToolType(tool) != 0) return false;
  const int32_t m = GetMTlType(tool);
  return m != 10 && m != 17;
}

// The description of one limits entry: the place of the flow and the operation(s) it names.
void LimitsLine(const std::string& axis, const FlowPos& pos) {
  // Picks the wording by the entry's kind. Kind 2 names a pair: operations 3 and 5 give string 28
  // with number 3 and a tail ending in 5. If both sides are the same operation and instance, or
  // the first is not positive, only the second is named, through string 26. If the second is not
  // positive, string 27 names the first.
  const int32_t kind = pos.FeatState, first = pos.CurOp.op, second = pos.NextOp.op;
  int16_t s = 29;
  int32_t number = first;
  std::string tail;
  if (kind == 1) {
    s = 27;
  } else if (kind == 3) {
    s = 26;
  } else if (kind == 2) {
    if (first <= 0 || (first == second && pos.CurOp.inst == pos.NextOp.inst)) {
      s = 26;
      number = second;
    } else if (second > 0) {
      s = 28;
      tail = " " + SyncChartString(30) + " " + std::to_string(second);
    } else {
      s = 27;
    }
  }
  std::string text = SyncChartString(37) + " \"" + axis + "\" " + SyncChartString(38) + " " + SyncChartString(s) + " " +
                     std::to_string(number) + tail;
  Detail(text);
}

}  // namespace

void SetSyncCheckerSink(SyncCheckerSink sink) { gSink = sink; }
void SetSyncEstimateSource(SyncEstimateSource source) { gEstimate = source; }

void WriteSyncCheckerLine(const SyncCheckerLine& line) {
  // The sink gets the line whole, with its action and data, so a caller can inspect links without
  // a checker window.
  if (gSink) {
    gSink(line);
    return;
  }
  // Any level other than 1 is written as plain text.
  const int16_t style = line.level == 1 ? 1 : 0;
  switch (line.action) {
    case kSyncLinkOwner:
      AddCheckerLink(kSyncCheckerWindow, line.text.c_str(), LinkOwner, sizeof line.data, &line.data, style);
      break;
    case kSyncLinkSummary:
      AddCheckerLink(kSyncCheckerWindow, line.text.c_str(), LinkSummary, 0, nullptr, style);
      break;
    case kSyncLinkSelectOp:
      AddCheckerLink(kSyncCheckerWindow, line.text.c_str(), LinkSelectOp, sizeof line.data, &line.data, style);
      break;
    default: AddCheckerLine(kSyncCheckerWindow, line.text.c_str(), style);
  }
}

std::string SyncChartString(int16_t n) {
  char buf[256];
  getlocalresstr(buf, kSyncChartStrings, n);
  return buf;
}

// ---- Construction ----

SyncItemList::SyncItemList() = default;
SyncItemList::~SyncItemList() = default;

// The node lists and the id table belong to one rebuild; a copy starts without them.
SyncItemList::SyncItemList(const SyncItemList& o)
    : flows_(o.flows_),
      estimated_(o.estimated_),
      schematic_(o.schematic_),
      errors_(o.errors_),
      total_(o.total_),
      endTime_(o.endTime_),
      syncTimes_(o.syncTimes_),
      estimatedSyncs_(o.estimatedSyncs_),
      hiddenFlows_(o.hiddenFlows_) {}

SyncItemList& SyncItemList::operator=(const SyncItemList& o) {
  // Without this early return FreeNodes would empty the node lists of a list assigned to itself.
  if (this == &o) return *this;
  flows_ = o.flows_;
  FreeNodes();
  estimated_ = o.estimated_;
  schematic_ = o.schematic_;
  errors_ = o.errors_;
  total_ = o.total_;
  endTime_ = o.endTime_;
  syncTimes_ = o.syncTimes_;
  estimatedSyncs_ = o.estimatedSyncs_;
  hiddenFlows_ = o.hiddenFlows_;
  return *this;
}

// ---- Building ----

void SyncItemList::SetFlows(int32_t count) {
  // Flow numbers start at 1 while indices into flows_ start at 0. Flows beyond kSyncMaxFlows are
  // dropped here, and their number is kept so that ReportProblems can tell the user.
  flows_.clear();
  hiddenFlows_ = 0;
  if (count > kSyncMaxFlows) {
    hiddenFlows_ = count - kSyncMaxFlows;
    KvLogInfo("Synchronisation chart: the machine has %d flows; flows %d to %d are not shown", count,
              kSyncMaxFlows + 1, count);
    count = kSyncMaxFlows;
  }
  for (int32_t f = 1; f <= count; ++f) flows_.push_back(SyncFlow{int16_t(f), {}});
}

void SyncItemList::BuildItems() {
  SetFlows(MachDefQuery::FlowCount());
  // For operations 3 and 5 of one flow the row becomes: change -3, move in -3, operation 3, move
  // out 3, change 3, move in 3, operation 5 and so on. The negative number marks the two opening
  // items that lead to the flow's first operation. The last operation also gets its change and
  // move-in items, although nothing follows it.
  for (int16_t op = NextOpWithStatus(0, kSyncLastOp); op > 0; op = NextOpWithStatus(op, kSyncLastOp)) {
    const int32_t flow = GetOpFlow(op);
    if (flow <= 0) continue;
    int32_t f = -1;
    for (size_t i = 0; i < flows_.size(); ++i)
      if (flows_[i].number == flow) f = int32_t(i);
    if (f < 0) continue;  // not a flow of the machine, or one that is not shown
    // An empty row means that this is the flow's first operation, so the opening pair is added
    // once per flow.
    if (flows_[size_t(f)].items.empty()) {
      AppendItem(f, int16_t(-op), kSyncItemChange);
      AppendItem(f, int16_t(-op), kSyncItemMoveIn);
    }
    AppendItem(f, op, kSyncItemOp);
    AppendItem(f, op, kSyncItemMoveOut);
    AppendItem(f, op, kSyncItemChange);
    AppendItem(f, op, kSyncItemMoveIn);
  }
}

void SyncItemList::AppendItem(int32_t flow, int16_t op, int32_t kind) {
  if (flow < 0 || flow >= FlowCount()) return;
  SyncItem it;
  it.op = op;
  it.kind = kind;
  // Opening items carry the negated number; the status test needs the real one.
  const int16_t own = op < 0 ? int16_t(-op) : op;
  if (own <= 0 || GetOpStatus(own) == 0) {
    // An item of no stored operation (a test's or a layout's) carries no ids.
  } else if (kind == kSyncItemOp) {
    it.spindle = GetOpUseSpindleRPM(op) ? 1 : 0;
    it.stroke = GetOpStrokeSync(op) ? 1 : 0;
    // An operation item uses the same slot numbers as the stored operation: 5 and 0 for its own
    // start and end, 4 and 1 for the start and end placed in the chart.
    for (int32_t s : {5, 0, 4, 1}) it.slots[s].id = GetOpSync(op, s);
  } else if (kind == kSyncItemChange) {
    // A change lies between two operations and keeps no ids of its own. Its start (slot 4) is sync
    // 2 of the operation before it, and its end (slot 1) is sync 3 of the next operation in the
    // same flow. WriteBack undoes exactly this mapping, so the two must change together.
    int16_t next = 0;
    if (op > 0) {
      it.slots[4].id = GetOpSync(op, 2);
      const int32_t own = GetOpFlow(op);
      for (int16_t n = NextOpWithStatus(op, kSyncLastOp); n > 0; n = NextOpWithStatus(n, kSyncLastOp))
        if (GetOpFlow(n) == own) {
          next = n;
          break;
        }
    } else {
      // The opening change has no operation before it, so slot 4 stays empty and only the end is
      // read, from the first operation.
      next = int16_t(-op);
    }
    if (next > 0) it.slots[1].id = GetOpSync(next, 3);
  }
  flows_[size_t(flow)].items.push_back(it);
}

void SyncItemList::RunEstimate() {
  // Only records, errors and sync times are refreshed here; the items keep their old times until
  // UpdateTimes runs.
  RTCalcParams params;
  params.mode = 0;
  params.errors = 1;
  params.syncs = 1;
  params.choice = 1;  // the whole program from its start, as the timeline replays it
  RunTimeCalc calc;
  if (gEstimate) gEstimate(calc);
  else BuildRunTimeInfo(calc, params);
  TakeEstimate(std::move(calc));
}

void SyncItemList::TakeEstimate(RunTimeCalc&& calc) {
  estimated_ = std::move(calc.items);
  errors_ = calc.errors;
  // The timed sync times are kept apart from syncTimes_, which a schematic run overwrites, so that
  // Simulate can return to them without a new estimate.
  estimatedSyncs_.clear();
  for (const SyncTime& s : calc.syncs) estimatedSyncs_.push_back({s.id, s.time});
}

void SyncItemList::Simulate(bool schematic, bool showChanges) {
  // These lengths are in the records' unit, which UpdateTimes multiplies by 60. An operation of 1
  // is therefore 60 seconds on the chart, a link of 0.5 is 30 seconds, and a retract or approach
  // of 0.0625 is 3.75 seconds. With changes hidden, links take no time.
  FlowTimingDurations d;
  d.minimum = 0;
  d.operation = 1;
  d.utility = 1;
  d.link = showChanges ? 0.5 : 0;
  d.retractApproach = showChanges ? 0.125 : 0.0625;
  std::vector<SyncTime> times;
  // The schedule runs in both modes, but its sync times are asked for only in the schematic one.
  ScheduleFlowItems(estimated_, schematic_, schematic ? &times : nullptr, d);
  if (schematic) {
    syncTimes_.clear();
    for (const SyncTime& s : times) syncTimes_.push_back({s.id, s.time});
  } else {
    // The timed chart must show its points at the estimate's times, not at those of an earlier
    // schematic run.
    syncTimes_ = estimatedSyncs_;
  }
}

namespace {
// The record of an item: same phase (the item kinds are the phases' numbers) and the same
// operation; a flow's two leading items take the flow's opening records, which lead to its first
// operation.
bool RecordMatches(const RTBlockInfo& r, const SyncItem& it) {
  if (r.key.phase != uint32_t(it.kind)) return false;
  if (it.op > 0) return r.key.from.op == it.op;
  return r.key.from.op <= 0 && r.key.to.op == -it.op;
}
}  // namespace

void SyncItemList::UpdateTimes(bool schematic) {
  // Takes the times of one of the two record sets. The choice must match the mode last given to
  // Simulate, or blocks and sync lines would stand on different time scales.
  if (flows_.empty()) return;
  const std::vector<RTBlockInfo>& records = schematic ? schematic_ : estimated_;
  total_ = 0;
  for (SyncFlow& fl : flows_) {
    double before = 0;
    for (SyncItem& it : fl.items) {
      it.start = it.end = -1;
      const RTBlockInfo* found = nullptr;
      // The first matching record wins, so an operation with several records of one phase is shown
      // at the earliest in the list.
      for (const RTBlockInfo& r : records)
        if (RecordMatches(r, it)) {
          found = &r;
          break;
        }
      if (found) {
        it.label = int32_t(found->key.event);
        it.start = found->start * 60.0;
        it.end = found->end * 60.0;
      } else {
        // An item without a record becomes an empty block at the end of the one before it. If that
        // ended at 12 seconds, this one starts and ends at 12, and the row stays without a gap.
        it.start = it.end = before;
      }
      // The total is the latest end over the flows, not the sum of their durations.
      total_ = std::max(total_, double(it.end));
      before = it.end;
    }
  }
  // Nodes refer to flows by index, so node lists built before a reordering no longer fit;
  // RebuildNodes has to follow.
  std::stable_sort(flows_.begin(), flows_.end(),
                   [](const SyncFlow& a, const SyncFlow& b) { return a.number < b.number; });
}

double SyncItemList::RebuildNodes() {
  // Nodes are appended item by item and, within an item, in kNodeSlotOrder. That gives the order
  // in which the flow reaches its sync points, and Validate depends on it.
  for (auto& l : nodes_) l.clear();
  auto timeOf = [&](int32_t id) {
    for (const SyncTimeOfId& s : syncTimes_)
      if (s.id == id) return s.time;
    // An id the schedule did not reach gets -1, which cannot be mistaken for a time from 0
    // upwards.
    return -1.0;
  };
  const int32_t n = std::min(FlowCount(), kSyncMaxFlows);
  for (int32_t f = 0; f < n; ++f) {
    const std::vector<SyncItem>& items = flows_[size_t(f)].items;
    for (size_t i = 0; i < items.size(); ++i)
      for (int32_t s : kNodeSlotOrder) {
        const int32_t id = items[i].slots[s].id;
        // 0 marks an empty slot and must not become a node, or unrelated empty slots would count
        // as one shared point.
        if (id == 0) continue;
        // The node takes the item's stroke flag whichever slot it comes from, and its time stays
        // in the schedule's unit, not in seconds.
        nodes_[size_t(f)].push_back(SyncNode{id, items[i].stroke, int16_t(f), int16_t(i), s, timeOf(id)});
      }
  }
  ids_.clear();
  for (const auto& l : nodes_)
    for (const SyncNode& node : l) {
      auto it = std::find_if(ids_.begin(), ids_.end(), [&](const SyncIdCount& c) { return c.id == node.id; });
      if (it == ids_.end()) {
        ids_.push_back({node.id, 0});
        it = ids_.end() - 1;
      }
      // Nodes are counted, not flows: an id found twice in one flow has a count of 2, just like an
      // id shared by two flows.
      ++it->count;
    }
  // Without a released flow end (nothing timed yet) the chart ends with its longest flow.
  const double end = timeOf(-1);
  endTime_ = end < 0 ? total_ : end * 60.0;
  return endTime_;
}

void SyncItemList::FreeNodes() {
  for (auto& l : nodes_) l.clear();
  ids_.clear();
}

namespace {
void EraseNodesOf(std::array<std::vector<SyncNode>, kSyncMaxFlows>& nodes, int32_t id) {
  // The ids_ entry is left alone; callers set its count to -1 to mark the id as dropped.
  for (auto& l : nodes) l.erase(std::remove_if(l.begin(), l.end(), [&](const SyncNode& n) { return n.id == id; }), l.end());
}
}  // namespace

// A dropped id leaves the node lists too, so that a test that follows sees what the items hold.
void SyncItemList::DropSingleSyncs() {
  for (SyncIdCount& c : ids_) {
    // A point with one participant has no flow to wait for. Counts below 0 belong to ids dropped
    // earlier and are passed over.
    if (c.count < 0 || c.count >= 2) continue;
    c.count = -1;
    ClearSync(c.id, true);
    EraseNodesOf(nodes_, c.id);
  }
}

void SyncItemList::DropRepeatedSyncs() {
  // Ids are collected first and erased afterwards, because erasing would shift the lists being
  // walked. With 7, 9, 7 in one flow, 7 is repeated and is taken out of every flow, not just this
  // one.
  std::vector<int32_t> repeated;
  for (const auto& l : nodes_)
    for (size_t i = 0; i < l.size(); ++i)
      for (size_t j = i + 1; j < l.size(); ++j)
        if (l[j].id == l[i].id && std::find(repeated.begin(), repeated.end(), l[i].id) == repeated.end())
          repeated.push_back(l[i].id);
  for (int32_t id : repeated) {
    ClearSync(id, true);
    EraseNodesOf(nodes_, id);
    for (SyncIdCount& c : ids_)
      if (c.id == id) c.count = -1;
  }
}

// Touches only the chart's slots, 4 and 1; an operation's own start and end in 5 and 0 keep their
// ids. With remove the id and the item's stroke flag go; without it the id stays and is merely
// marked as not valid.
void SyncItemList::ClearSync(int32_t id, bool remove) {
  for (SyncFlow& fl : flows_)
    for (SyncItem& it : fl.items)
      for (int32_t s : {4, 1}) {
        if (it.slots[s].id != id) continue;
        if (remove) {
          it.slots[s].id = 0;
          it.stroke = 0;
        } else {
          it.slots[s].valid = 0;
        }
      }
}

// Tests whether the flows can run through their sync points without waiting for each other
// forever. Returns 0 when they can, -1 when they get stuck, -2 when there are no nodes and -3 when
// a stroke sync sits on an operation that is not a lathe one. It reads the nodes and counts, so
// RebuildNodes must have run after the last edit.
int32_t SyncItemList::Validate(bool mark) {
  const int32_t n = std::min(FlowCount(), kSyncMaxFlows);
  std::vector<size_t> cursor(size_t(std::max(n, 0)), 0);
  int32_t cur = -1;
  for (int32_t f = 0; f < n; ++f)
    if (!nodes_[size_t(f)].empty()) {
      cur = f;
      break;
    }
  if (cur < 0) return -2;
  for (int32_t f = 0; f < n; ++f)
    for (const SyncNode& node : nodes_[size_t(f)]) {
      if (!node.stroke) continue;
      // Opening items hold a negated number, so the sign is removed before the operation is looked
      // up.
      const SyncItem* it = Item(node.flow, node.item);
      const int16_t op = it ? int16_t(it->op < 0 ? -it->op : it->op) : 0;
      if (!IsLatheOp(op)) return -3;
    }
  std::vector<SyncIdCount> copy = ids_;
  auto atEnd = [&](int32_t f) { return cursor[size_t(f)] >= nodes_[size_t(f)].size(); };
  auto headId = [&](int32_t f) { return nodes_[size_t(f)][cursor[size_t(f)]].id; };
  int32_t attempts = 0;
  // Each flow has a cursor on the next point it waits at. A point is passed only when as many
  // cursors stand on it as it has nodes, and then those cursors move on together. Flow 1 with 7, 9
  // and flow 2 with 9, 7 stops at once: each id has a count of 2 but stands at the head of one
  // flow.
  for (;;) {
    bool advanced = false;
    if (!atEnd(cur)) {
      const int32_t id = headId(cur);
      auto c = std::find_if(copy.begin(), copy.end(), [&](const SyncIdCount& x) { return x.id == id; });
      if (c != copy.end() && c->count > 0) {
        int32_t at = 0;
        for (int32_t f = 0; f < n; ++f)
          if (!atEnd(f) && headId(f) == id) ++at;
        if (at == c->count) {
          for (int32_t f = 0; f < n; ++f)
            if (!atEnd(f) && headId(f) == id) ++cursor[size_t(f)];
          // Passing a point can free any flow, so the search through the flows starts afresh.
          attempts = 0;
          advanced = true;
        }
      }
    }
    if (advanced) continue;
    int32_t next = -1;
    // The next flow with nodes left, in turn from the current one. At k = n this is the current
    // flow again, which lets a lone unfinished flow be found.
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t f = (cur + k) % n;
      if (!atEnd(f)) {
        next = f;
        break;
      }
    }
    // Ends when every list is used up, or when n - 1 moves in a row passed no point; by then each
    // unfinished flow has been tried.
    if (next < 0 || attempts >= n - 1) break;
    ++attempts;
    cur = next;
  }
  for (int32_t f = 0; f < n; ++f)
    if (!atEnd(f)) {
      // Marks only the point that blocks the first stuck flow; other stuck flows may wait at
      // different ones.
      if (mark) ClearSync(headId(f), false);
      return -1;
    }
  return 0;
}

bool SyncItemList::PlaceSync(bool stroke, int32_t* outCount, int32_t* outId) {
  // Gives the selected item of each flow one new shared id. It needs selections in at least two
  // flows: with one, outCount reports 1, no id is taken and nothing changes. Only the first
  // selected item of a flow takes part.
  struct Pick {
    int32_t item = -1;
    uint8_t end = 0;
  };
  std::vector<Pick> picks(flows_.size());
  int32_t count = 0;
  for (int32_t f = 0; f < FlowCount(); ++f) {
    int32_t item;
    uint8_t end;
    if (!FirstSelected(f, &item, &end)) continue;
    // A stroke sync is tied to the start, whichever half of the block was selected.
    picks[size_t(f)] = {item, uint8_t(stroke ? 1 : end)};
    ++count;
  }
  if (outCount) *outCount = count;
  if (count < 2) return false;
  const int32_t id = NewOpSyncID();
  for (int32_t f = FlowCount() - 1; f >= 0; --f) {
    const Pick& p = picks[size_t(f)];
    if (p.item < 0) continue;
    const int32_t slot = p.end == 1 ? 4 : 1;
    const int32_t old = flows_[size_t(f)].items[size_t(p.item)].slots[slot].id;
    // Replacing an end's old id removes that whole point from every flow. This has to come before
    // the stroke flag is set below, because ClearSync also clears that flag.
    if (old != 0) ClearSync(old, true);
    SyncItem& it = flows_[size_t(f)].items[size_t(p.item)];
    it.selected = 0;
    it.slots[slot] = {id, 1};
    // The flag belongs to the start slot, so a point placed at an end leaves it as it was.
    if (p.end == 1) it.stroke = stroke ? 1 : 0;
  }
  if (outId) *outId = id;
  return true;
}

bool SyncItemList::RemoveSelectedSyncs() {
  // Takes the id off the selected item only; the other flows keep theirs. Of a point shared by two
  // flows one node is then left, which DropSingleSyncs removes once the nodes are rebuilt.
  bool removed = false;
  for (int32_t f = FlowCount() - 1; f >= 0; --f) {
    int32_t item;
    uint8_t end;
    if (!FirstSelected(f, &item, &end)) continue;
    SyncItem& it = flows_[size_t(f)].items[size_t(item)];
    // A selected start means slot 4. For a selected end slot 1 comes first, but if that is empty
    // and the item has a stroke sync, its start is taken instead.
    int32_t slot;
    if (end == 1) slot = 4;
    else if (it.slots[1].id != 0) slot = 1;
    else if (it.stroke) slot = 4;
    else slot = 1;
    // With nothing to remove the item keeps its selection and does not count as a change.
    if (it.slots[slot].id == 0) continue;
    it.slots[slot].id = 0;
    it.selected = 0;
    it.stroke = 0;
    // A conflict marked by Validate may have gone with the id, so both marks are reset until the
    // next test.
    it.slots[4].valid = it.slots[1].valid = 1;
    removed = true;
  }
  return removed;
}

void SyncItemList::WriteBack() const {
  // The reverse of AppendItem's mapping. Slots 5 and 0 are not written, since the chart does not
  // edit an operation's own start and end.
  for (int32_t f = 0; f < FlowCount(); ++f) {
    const std::vector<SyncItem>& items = flows_[size_t(f)].items;
    for (size_t i = 0; i < items.size(); ++i) {
      const SyncItem& it = items[i];
      if (it.kind == kSyncItemOp) {
        if (GetOpStatus(it.op) == 0) continue;
        SetOpSync(it.op, 4, it.slots[4].id);
        SetOpSync(it.op, 1, it.slots[1].id);
        // Both flags are set only when they differ from the stored ones, so unchanged operations
        // do not pass through the setters.
        if (GetOpStrokeSync(it.op) != (it.stroke != 0)) SetLOpStrokeSync(it.op, it.stroke != 0);
        if (GetOpUseSpindleRPM(it.op) != (it.spindle != 0)) SetOpUseSpindleRPM(it.op, it.spindle != 0);
      } else if (it.kind == kSyncItemChange) {
        if (it.op > 0 && GetOpStatus(it.op) != 0) SetOpSync(it.op, 2, it.slots[4].id);
        // The end of a change belongs to the operation after it, found here by the order of the
        // row's items. After the last operation there is none, and that end is not stored.
        int16_t next = it.op < 0 ? int16_t(-it.op) : 0;
        if (it.op > 0)
          for (size_t j = i + 1; j < items.size(); ++j)
            if (items[j].kind == kSyncItemOp) {
              next = items[j].op;
              break;
            }
        if (next > 0 && GetOpStatus(next) != 0) SetOpSync(next, 3, it.slots[1].id);
      }
    }
  }
}

// ---- Queries ----

bool SyncItemList::FindItemOfOp(int16_t op, int32_t* outFlow, int32_t* outItem) const {
  // The first match counts. In a row made by BuildItems that is the operation block itself,
  // because its move-out, change and move-in come later and the opening items hold negated
  // numbers.
  for (int32_t f = 0; f < FlowCount(); ++f)
    for (int32_t i = 0; i < ItemCount(f); ++i)
      if (flows_[size_t(f)].items[size_t(i)].op == op) {
        if (outFlow) *outFlow = f;
        if (outItem) *outItem = i;
        return true;
      }
  return false;
}

bool SyncItemList::FirstSelected(int32_t flow, int32_t* outItem, uint8_t* outEnd) const {
  // The outputs are written only on success; on false the caller's variables keep what they held.
  for (int32_t i = 0; i < ItemCount(flow); ++i) {
    const SyncItem& it = flows_[size_t(flow)].items[size_t(i)];
    if (!it.selected) continue;
    if (outItem) *outItem = i;
    if (outEnd) *outEnd = it.selEnd;
    return true;
  }
  return false;
}

int16_t SyncItemList::OpWithSync(int32_t flow, int32_t id) const {
  // Looks at starts only: slots 5, 4 and 3. A match at a change gives the operation before that
  // change. The id must not be 0, which is what empty slots hold.
  for (int32_t i = 0; i < ItemCount(flow); ++i) {
    const SyncItem& it = flows_[size_t(flow)].items[size_t(i)];
    if (it.slots[5].id == id || it.slots[4].id == id || it.slots[3].id == id) return it.op;
  }
  return -1;
}

int16_t SyncItemList::NextOp(int32_t flow, int32_t item) const {
  for (int32_t i = item + 1; i < ItemCount(flow); ++i)
    if (flows_[size_t(flow)].items[size_t(i)].kind == kSyncItemOp) return flows_[size_t(flow)].items[size_t(i)].op;
  return -1;
}

int16_t SyncItemList::PrevOp(int32_t flow, int32_t item) const {
  // An item index past the end is cut to the item count, so the search then begins at the last
  // item.
  for (int32_t i = std::min(item, ItemCount(flow)) - 1; i >= 0; --i)
    if (flows_[size_t(flow)].items[size_t(i)].kind == kSyncItemOp) return flows_[size_t(flow)].items[size_t(i)].op;
  return -1;
}

int16_t SyncItemList::PrevOpWithTool(int32_t flow, int32_t item) const {
  // Looks backwards for the nearest operation with a tool. If none has one, last has been
  // overwritten at each step and gives the flow's earliest operation: with toolless 2, 4 and 6
  // before the item the answer is 2.
  int16_t last = -1;
  for (int32_t i = std::min(item, ItemCount(flow)) - 1; i >= 0; --i) {
    const SyncItem& it = flows_[size_t(flow)].items[size_t(i)];
    if (it.kind != kSyncItemOp) continue;
    last = it.op;
    // The tool number is read as a signed 16-bit value, so a negative one counts as no tool.
    if (int16_t(GetOpTool(it.op)) > 0) return it.op;
  }
  return last;
}

int16_t SyncItemList::FlowNumber(int32_t flow) const {
  return flow >= 0 && flow < FlowCount() ? flows_[size_t(flow)].number : int16_t(0);
}

int32_t SyncItemList::ItemCount(int32_t flow) const {
  // An unknown flow has 0 items; the loops and index tests of the other queries rely on this in
  // place of their own range test.
  return flow >= 0 && flow < FlowCount() ? int32_t(flows_[size_t(flow)].items.size()) : 0;
}

int32_t SyncItemList::SelectedCount(int32_t flow) const {
  int32_t n = 0;
  for (int32_t i = 0; i < ItemCount(flow); ++i) n += flows_[size_t(flow)].items[size_t(i)].selected ? 1 : 0;
  return n;
}

SyncItem* SyncItemList::Item(int32_t flow, int32_t item) {
  // The pointer reaches into the flow's vector, so it must not be kept across a rebuild or an
  // append.
  if (item < 0 || item >= ItemCount(flow)) return nullptr;
  return &flows_[size_t(flow)].items[size_t(item)];
}
const SyncItem* SyncItemList::Item(int32_t flow, int32_t item) const {
  if (item < 0 || item >= ItemCount(flow)) return nullptr;
  return &flows_[size_t(flow)].items[size_t(item)];
}

const std::vector<SyncNode>& SyncItemList::Nodes(int32_t flow) const {
  // A reference has to be returned for a bad index too, so the empty list is static and outlives
  // the call.
  static const std::vector<SyncNode> kNone;
  return flow >= 0 && flow < kSyncMaxFlows ? nodes_[size_t(flow)] : kNone;
}

void SyncItemList::ClearSelection() {
  for (SyncFlow& fl : flows_)
    for (SyncItem& it : fl.items) it.selected = 0;
}

size_t SyncItemList::ByteSize() const {
  size_t n = 408 + flows_.size() * 10 + ids_.size() * 6;
  for (const SyncFlow& fl : flows_) n += fl.items.size() * sizeof(SyncItem);
  n += (estimated_.size() + schematic_.size()) * sizeof(RTBlockInfo) + size_t(errors_.count()) * 8;
  return n;
}

// ---- Checker lines ----

int32_t SyncItemList::ReportTooLong() const {
  // Judges the latest item end, not endTime_, so UpdateTimes must have run. Returns 1 when it
  // wrote lines and 0 otherwise.
  if (total_ <= kSyncTooLongSeconds) return 0;
  Heading(SyncChartString(4));
  Detail(SyncChartString(5));
  Link(SyncChartString(6), kSyncLinkSummary, 0);
  Detail(" ");
  return 1;
}

int32_t SyncItemList::ReportProblems(bool recompute, bool schematic, bool showChanges) {
  // Recomputing renews the records, errors and sync times but not the items' times. Without it the
  // errors of the last estimate are worded again.
  if (recompute) {
    RunEstimate();
    Simulate(schematic, showChanges);
  }
  // Deadlocks and sync conflicts are written once per report, however many errors of the kind
  // there are.
  bool deadLock = false, conflict = false;
  for (int32_t i = 0; i < errors_.count(); ++i) {
    const CErr& e = errors_[i];
    if (e.type() != kErrProgItr) continue;
    const auto& pe = static_cast<const ProgItrErr&>(e);
    // The error's type tag decides which class the cast may use, so a new kind has to be added
    // here as well as in the switch below; otherwise its value reads as 0.
    auto value = [&]() -> int32_t {
      switch (pe.pi_type()) {
        case kPIErrRPM: return static_cast<const ProgItrErr_RPM&>(pe).value;
        case kPIErrWrongTool: return static_cast<const ProgItrErr_WrongTool&>(pe).value;
        case kPIErrBadUtilOp: return static_cast<const ProgItrErr_BadUtilOp&>(pe).value;
        case kPIErrFeedRate: return static_cast<const ProgItrErr_FeedRate&>(pe).value;
        case kPIErrRotAxisNeeded: return static_cast<const ProgItrErr_RotAxisNeeded&>(pe).value;
        case kPIErrNoAxisSet: return static_cast<const ProgItrErr_NoAxisSet&>(pe).value;
        case kPIErrBadTurningPlane: return static_cast<const ProgItrErr_BadTurningPlane&>(pe).value;
        case kPIErrSwissCollision: return static_cast<const ProgItrErr_SwissCollision&>(pe).value;
        case kPIErrUnsupportedStock: return static_cast<const ProgItrErr_UnsupportedStock&>(pe).value;
        default: return 0;
      }
    };
    switch (pe.pi_type()) {
      case kPIErrRPM: {
        const int32_t op = value();
        // An operation that already owns the speed gets a plain explanation. Any other gets a link
        // that makes it the owner when clicked.
        if (GetOpUseSpindleRPM(int16_t(op))) {
          Heading(Format("%s %d", SyncChartString(13), op));
          Detail(SyncChartString(14));
        } else {
          Heading(Format("%s %d", SyncChartString(2), op));
          Link(SyncChartString(12), kSyncLinkOwner, op);
        }
        Detail(" ");
        break;
      }
      case kPIErrSpinDir:
        Detail(Format("%s %d", SyncChartString(17), static_cast<const ProgItrErr_SpinDir&>(pe).op));
        break;
      case kPIErrDeadLock:
        if (!deadLock) {
          Heading(SyncChartString(3));
          Detail(" ");
        }
        deadLock = true;
        break;
      case kPIErrSyncConflict:
        if (!conflict) Detail(SyncChartString(31));
        conflict = true;
        break;
      case kPIErrWrongTool: {
        const int16_t op = int16_t(value());
        const int32_t tool = int16_t(GetOpTool(op));
        // A negative number has no tool record, so it is tested before the tool's group and
        // magazine are asked for.
        const bool noChange = tool < 0 || (!TGIsToolChanger(GetToolTG(tool)) && !IsToolATC(tool));
        Detail(Format("%s %d", SyncChartString(noChange ? 19 : 18), op));
        break;
      }
      case kPIErrBadPosition:
      case kPIErrBadOrientation: {
        const bool position = pe.pi_type() == kPIErrBadPosition;
        const auto& n = position ? static_cast<const ProgItrErr_BadPosition&>(pe).node
                                 : static_cast<const ProgItrErr_BadOrientation&>(pe).node;
        const int16_t op = position ? static_cast<const ProgItrErr_BadPosition&>(pe).op
                                    : static_cast<const ProgItrErr_BadOrientation&>(pe).op;
        const int32_t code = int32_t(n.type);
        const bool toolNode = code == 6 || code == 8 || code == 9;
        // Four wordings from two questions: position or orientation, and whether the node is one
        // of the tool codes. A position error at code 8 uses string 20, at code 7 string 21.
        const int16_t s = position ? (toolNode ? 20 : 21) : (toolNode ? 22 : 23);
        Detail(Format("%s %d", SyncChartString(s), op));
        break;
      }
      case kPIErrLimitsExceeded: {
        const auto& l = static_cast<const ProgItrErr_LimitsExceeded&>(pe);
        // One error can cover several axes; each gets its own line with its own flow position.
        for (int32_t a = 0; a < l.n_axes(); ++a) LimitsLine(l.axis(a), l.flow_pos(a));
        break;
      }
      case kPIErrAxisConflict: {
        const auto& c = static_cast<const ProgItrErr_AxisConflict&>(pe);
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s %d & %d", SyncChartString(25).c_str(), c.op1, c.op2);
        Detail(buf);
        break;
      }
      case kPIErrUtilOpErr: {
        const auto& u = static_cast<const ProgItrErr_UtilOpErr&>(pe);
        char buf[768];
        std::snprintf(buf, sizeof buf, "%s %d: %s", SyncChartString(32).c_str(), u.op, u.message.c_str());
        Detail(buf);
        break;
      }
      case kPIErrBadUtilOp: Detail(Format("%s%d", SyncChartString(39), value())); break;
      case kPIErrFeedRate: {
        const int16_t op = int16_t(value());
        Detail(Format("%s %d", SyncChartString(FeedRateQualifies(op) ? 33 : 34), op));
        break;
      }
      case kPIErrRotAxisNeeded: Detail(Format("%s %d", SyncChartString(35), value())); break;
      case kPIErrNoAxisSet: Detail(Format("%s %d", SyncChartString(36), value())); break;
      case kPIErrBadTurningPlane: Detail(Format("%s %d", SyncChartString(40), value())); break;
      case kPIErrSwissCollision: Detail(Format("%s %d", SyncChartString(41), value())); break;
      case kPIErrUnsupportedStock: Detail(Format("%s %d", SyncChartString(42), value())); break;
      default: break;  // the edge path (13) writes nothing
    }
  }
  // Written on every report while flows are left out, even when there are no errors.
  if (hiddenFlows_ > 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %d", SyncChartString(43).c_str(), hiddenFlows_);
    Detail(buf);
  }
  // Counts the errors held, including those that wrote no line or shared one, so it is not the
  // number of lines.
  return errors_.count();
}

// ---- Undo snapshot ----

namespace {
constexpr uint32_t kSnapshotTag = 0x53594E43;  // "SYNC"
// Copies the object's raw bytes, so T must be a plain record without pointers or owned memory.
template <typename T>
void Put(std::vector<uint8_t>& out, const T& v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}
template <typename T>
bool Get(const std::vector<uint8_t>& in, size_t& at, T& v) {
  // The remaining length is found by subtraction after the position is tested, so the check itself
  // cannot overflow. On false neither the position nor the value has changed.
  if (at > in.size() || in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}
}  // namespace

// The packed records are copied as they stand: a snapshot lives only in this run's undo list.
void SyncItemList::Serialize(std::vector<uint8_t>& out) const {
  // Errors, the hidden flow count and the nodes are not written. Field order and widths must stay
  // in step with Deserialize, which reads them by position.
  out.clear();
  Put(out, kSnapshotTag);
  Put(out, total_);
  Put(out, endTime_);
  Put(out, uint32_t(flows_.size()));
  for (const SyncFlow& fl : flows_) {
    Put(out, fl.number);
    Put(out, uint32_t(fl.items.size()));
    for (const SyncItem& it : fl.items) Put(out, it);
  }
  for (const std::vector<RTBlockInfo>* v : {&estimated_, &schematic_}) {
    Put(out, uint32_t(v->size()));
    for (const RTBlockInfo& r : *v) Put(out, r);
  }
  for (const std::vector<SyncTimeOfId>* v : {&syncTimes_, &estimatedSyncs_}) {
    Put(out, uint32_t(v->size()));
    for (const SyncTimeOfId& s : *v) {
      // The two fields are written one by one, 12 bytes in all, so padding in the struct does not
      // enter the snapshot; Deserialize divides by the same 12.
      Put(out, s.id);
      Put(out, s.time);
    }
  }
}

bool SyncItemList::Deserialize(const std::vector<uint8_t>& in) {
  size_t at = 0;
  uint32_t tag = 0, n = 0;
  // Everything is read into a separate list, so a snapshot refused halfway leaves the present one
  // untouched.
  SyncItemList l;
  if (!Get(in, at, tag) || tag != kSnapshotTag || !Get(in, at, l.total_) || !Get(in, at, l.endTime_) ||
      !Get(in, at, n) || n > uint32_t(kSyncMaxFlows))
    return false;
  for (uint32_t f = 0; f < n; ++f) {
    SyncFlow fl;
    uint32_t count = 0;
    // The count is held against the bytes that remain before the vector grows, so a damaged count
    // cannot ask for a huge allocation.
    if (!Get(in, at, fl.number) || !Get(in, at, count) || count > (in.size() - at) / sizeof(SyncItem)) return false;
    fl.items.resize(count);
    for (SyncItem& it : fl.items)
      if (!Get(in, at, it)) return false;
    l.flows_.push_back(std::move(fl));
  }
  for (std::vector<RTBlockInfo>* v : {&l.estimated_, &l.schematic_}) {
    uint32_t count = 0;
    if (!Get(in, at, count) || count > (in.size() - at) / sizeof(RTBlockInfo)) return false;
    v->resize(count);
    for (RTBlockInfo& r : *v)
      if (!Get(in, at, r)) return false;
  }
  for (std::vector<SyncTimeOfId>* v : {&l.syncTimes_, &l.estimatedSyncs_}) {
    uint32_t count = 0;
    if (!Get(in, at, count) || count > (in.size() - at) / 12) return false;
    v->resize(count);
    for (SyncTimeOfId& s : *v)
      if (!Get(in, at, s.id) || !Get(in, at, s.time)) return false;
  }
  // Bytes left over mean that the layout does not match, and the snapshot is refused.
  if (at != in.size()) return false;
  // The snapshot lacks these two, so the present values are carried over. The assignment that
  // follows empties the node lists, so RebuildNodes must run before Nodes or Validate is used.
  l.errors_ = errors_;
  l.hiddenFlows_ = hiddenFlows_;
  *this = l;
  return true;
}

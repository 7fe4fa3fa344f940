#include "document/sync_mover.h"

#include "document/op_list_mover.h"
#include "document/op_queries.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/palette_refresh.h"

#include <algorithm>
#include <cmath>

namespace {

SyncMoverHooks gHooks;
// Two times closer than this are the same moment (an item of zero length, a sync reached).
constexpr double kSameTime = 5e-5;

bool Exists(int16_t op) { return op >= 1 && op <= kMaxOps && GetOpStoredStatus(op) != 0; }

// The flow whose share an operation is: a machine without flows runs everything in one.
int32_t PlacementFlow(int16_t op) {
  const int32_t f = GetOpFlow(op);
  return f > 0 ? f : 1;
}

// The operation that holds the record slot with the key, else the first with the key.
int16_t FindOpByIdentity(const OpSourceKey& key, int16_t dataIndex) {
  if (dataIndex >= 0)
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (Exists(op) && GetOpDataIndex(op) == dataIndex && SourceKeysEqual(GetOpSourceKey(op), key)) return op;
  return FindOpBySourceKey(key);
}

int16_t EntryOp(const SyncGroupEntry& e) { return FindOpByIdentity(e.key, e.dataIndex); }

// Whether op is the current operation of an entry, placed or not as asked (either when any).
bool IsGroupOpOf(int16_t op, int placed) {
  if (!Exists(op)) return false;
  const OpSourceKey key = GetOpSourceKey(op);
  for (const SyncGroupEntry& e : GetSyncMover().group) {
    if (placed >= 0 && e.placed != placed) continue;
    if (SourceKeysEqual(key, e.key) && EntryOp(e) == op) return true;
  }
  return false;
}
bool IsUnplacedGroupOp(int16_t op) { return IsGroupOpOf(op, 0); }
bool IsPlacedGroupOp(int16_t op) { return IsGroupOpOf(op, 1); }

// The time an item lets its flow go on: when its end waits at a sync point, the latest moment
// any item reaches that point (a start at it, or an end at it); otherwise its own end.
double ReleaseTime(const SyncPlacementList& list, const SyncListItem& item) {
  if (item.endSync == 0) return item.end;
  double t = item.end;
  for (const auto& flow : list.flows)
    for (const SyncListItem& it : flow) {
      if (it.startSync == item.endSync) t = std::max(t, it.start);
      if (it.endSync == item.endSync) t = std::max(t, it.end);
    }
  return t;
}

bool LocateSyncOp(const SyncPlacementList& list, int16_t op, int16_t* flow, int16_t* item) {
  for (size_t f = 0; f < list.flows.size(); ++f)
    for (size_t i = 0; i < list.flows[f].size(); ++i) {
      const SyncListItem& it = list.flows[f][i];
      if (!it.secondary && it.op == op) {
        *flow = int16_t(f);
        *item = int16_t(i);
        return true;
      }
    }
  return false;
}

// The anchor of the drop target: false when the move is refused.
bool FindAnchor(const SyncPlacementList& list) {
  SyncMover& m = GetSyncMover();
  const int16_t t = m.targetPosition;
  m.anchorOp = -1;
  m.anchorFlow = -1;
  m.anchorItem = -1;
  m.anchorTime = -1.0;
  if (Exists(t) && IsSyncGroupOp(t)) return false;
  if (t >= 2 && Exists(int16_t(t - 1)) && !IsUnplacedGroupOp(int16_t(t - 1))) {
    m.anchorOp = int16_t(t - 1);
    m.after = 1;
  } else {
    const int32_t u = m.targetMode == 2 ? t + 1 : t;
    if (u <= kMaxOps && Exists(int16_t(u)) && !IsUnplacedGroupOp(int16_t(u))) {
      m.anchorOp = int16_t(u);
      m.after = 0;
    } else {
      for (int32_t n = t - 2; n >= 1; --n)
        if (Exists(int16_t(n)) && !IsSyncGroupOp(int16_t(n))) {
          m.anchorOp = int16_t(n);
          m.after = 1;
          break;
        }
    }
  }
  if (m.anchorOp < 0) return true;
  m.anchorKey = GetOpSourceKey(m.anchorOp);
  // An anchor the list does not time (no flow of the machine) places the group as without one.
  if (!LocateSyncOp(list, m.anchorOp, &m.anchorFlow, &m.anchorItem)) {
    m.anchorOp = -1;
    return true;
  }
  const SyncListItem& it = list.flows[size_t(m.anchorFlow)][size_t(m.anchorItem)];
  m.anchorTime = m.after ? ReleaseTime(list, it) : it.start;
  return true;
}

// Where flow f's share goes when the group follows the anchor, by the first item of the flow
// that reaches the anchor's time.
int16_t PositionAfter(const SyncPlacementList& list, size_t f, double at) {
  int16_t previous = -1;  // the operation of the preceding primary item
  for (const SyncListItem& it : list.flows[f]) {
    if (it.secondary || IsUnplacedGroupOp(it.op)) continue;
    const int16_t c = it.op;
    const double end = ReleaseTime(list, it);
    int16_t decided = -1;
    bool found = true;
    if (it.start > at) decided = c;
    else if (std::fabs(end - at) <= kSameTime) decided = int16_t(c + 1);
    else if (it.start <= at && end > at) decided = it.endSync != 0 && it.startSync == 0 ? c : int16_t(c + 1);
    else found = false;
    if (found) {
      if (IsPlacedGroupOp(c)) return previous >= 1 ? int16_t(previous + 1) : int16_t(-1);
      return decided;
    }
    previous = c;
  }
  return -1;
}

// The same when the group goes in front of the anchor, scanning back from the flow's end.
int16_t PositionBefore(const SyncPlacementList& list, size_t f, double at) {
  const auto& items = list.flows[f];
  for (size_t k = items.size(); k-- > 0;) {
    const SyncListItem& it = items[k];
    if (it.secondary || IsUnplacedGroupOp(it.op)) continue;
    const int16_t c = it.op;
    const double end = ReleaseTime(list, it);
    if (end <= at + kSameTime) return int16_t(c + 1);
    if (std::fabs(it.start - at) <= kSameTime) return c;
    if (it.start <= at) return it.startSync != 0 && it.endSync == 0 ? int16_t(c + 1) : c;
    if (k == 2) return c;  // the flow's first operation after its two leading items
  }
  return -1;
}

int16_t LastOpOfFlowOutsideGroup(int32_t flowNumber) {
  for (int16_t op = kMaxOps; op >= 1; --op)
    if (Exists(op) && PlacementFlow(op) == flowNumber && !IsSyncGroupOp(op)) return op;
  return 0;
}

void ComputeFlowPositions(const SyncPlacementList& list) {
  SyncMover& m = GetSyncMover();
  const int16_t t = m.targetPosition;
  // Without flows in the list the part runs in one flow, where the group lands at the target.
  if (list.flows.empty()) {
    m.flowPositions.assign(1, t);
    return;
  }
  m.flowPositions.assign(list.flows.size(), -1);
  for (size_t f = 0; f < list.flows.size(); ++f) {
    int16_t& p = m.flowPositions[f];
    if (m.anchorOp < 0) {
      if (f == 0) {
        p = t;
        continue;
      }
      for (const SyncListItem& it : list.flows[f])
        if (!it.secondary) {
          if (!IsSyncGroupOp(it.op)) p = it.op;
          break;
        }
      continue;
    }
    if (int16_t(f) == m.anchorFlow) p = t;
    else if (m.after) p = PositionAfter(list, f, m.anchorTime);
    else p = PositionBefore(list, f, m.anchorTime);
  }
  // A flow without a decision takes the place after its last operation, or, when it has none,
  // the place after the last operation of the nearest earlier flow that has one.
  std::vector<int16_t> n(list.flows.size(), 0);
  for (size_t f = 0; f < list.flows.size(); ++f)
    n[f] = std::max<int16_t>(std::max<int16_t>(m.flowPositions[f], 0), LastOpOfFlowOutsideGroup(int32_t(f + 1)));
  for (size_t f = 0; f < list.flows.size(); ++f) {
    int16_t& p = m.flowPositions[f];
    if (p != -1) continue;
    if (n[f] > 0) {
      p = int16_t(n[f] + 1);
    } else if (f == 0) {
      p = 1;
    } else {
      p = 1;
      for (size_t g = f; g-- > 0;)
        if (n[g] > 0) {
          p = int16_t(n[g] + 1);
          break;
        }
    }
  }
}

}  // namespace

void SetSyncMoverHooks(const SyncMoverHooks& hooks) { gHooks = hooks; }
const SyncMoverHooks& GetSyncMoverHooks() { return gHooks; }

SyncMover& GetSyncMover() {
  static SyncMover mover;
  return mover;
}

OpSourceKey GetOpSourceKey(int16_t op) {
  OpSourceKey k;
  k.processId = GetOpProcessID(op);
  k.processItem = GetOpProcessItem(op);
  k.processOffset = GetOpProcessOffset(op);
  k.origin = GetOpProcessRef(op);
  return k;
}

bool SourceKeysEqual(const OpSourceKey& a, const OpSourceKey& b) {
  if (a.processId != b.processId || a.processItem != b.processItem || a.processOffset != b.processOffset)
    return false;
  if (a.origin.kind != b.origin.kind) return false;
  switch (a.origin.kind) {
    case 0: return true;
    case 1: return a.origin.geo == b.origin.geo;
    case 2: return a.origin.profile_value == b.origin.profile_value;
    default: return false;
  }
}

int16_t FindOpBySourceKey(const OpSourceKey& key) {
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (Exists(op) && SourceKeysEqual(GetOpSourceKey(op), key)) return op;
  return -1;
}

void AddSyncGroupEntry(int16_t op, bool selected) {
  SyncGroupEntry e;
  e.key = GetOpSourceKey(op);
  e.dataIndex = GetOpDataIndex(op);
  e.selected = selected ? 1 : 0;
  GetSyncMover().group.push_back(e);
}

bool IsSyncGroupOp(int16_t op) { return IsGroupOpOf(op, -1); }

bool SyncGroupEntrySelected(size_t index) {
  const auto& g = GetSyncMover().group;
  return index < g.size() && g[index].selected != 0;
}

void SortSyncGroup() {
  auto& g = GetSyncMover().group;
  std::vector<std::pair<int16_t, SyncGroupEntry>> numbered;
  for (const SyncGroupEntry& e : g) numbered.push_back({EntryOp(e), e});
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  g.clear();
  for (const auto& p : numbered) g.push_back(p.second);
}

void CollectSyncGroup() {
  GetSyncMover().group.clear();
  OpListMover set;
  CollectSelectedOpsWithSynced(set);
  for (const OpListMover::Entry& e : set.entries) AddSyncGroupEntry(e.op, e.selected);
  SortSyncGroup();
}

bool ComputeSyncInsertion() {
  SyncMover& m = GetSyncMover();
  m.flowPositions.clear();
  SyncPlacementList list;
  if (!gHooks.buildSyncList || !gHooks.buildSyncList(0, list)) return false;
  if (!FindAnchor(list)) return false;
  if (m.anchorOp >= 0) {
    const SyncListItem& it = list.flows[size_t(m.anchorFlow)][size_t(m.anchorItem)];
    if (std::fabs(it.end - it.start) <= kSameTime) {
      // A zero-length anchor has no time of its own in the estimate: the schematic timing
      // gives every operation a length.
      list = SyncPlacementList{};
      if (!gHooks.buildSyncList(1, list)) return false;
      if (!FindAnchor(list)) return false;
    }
  }
  ComputeFlowPositions(list);
  return true;
}

namespace {

// A flow's place, held by the operations around it rather than by its number, which changes as
// the shares of earlier flows move: after an operation that stays, before one, or at the front.
struct PlaceRef {
  int kind = -1;  // -1 none, 0 front, 1 after key, 2 before key
  OpSourceKey key;
  int16_t dataIndex = -1;
  int16_t number = -1;  // where it stood, for a key whose operation is gone
};

PlaceRef RefOfPosition(int16_t q) {
  PlaceRef r;
  if (q == -1) return r;
  r.number = q;
  for (int16_t n = int16_t(std::min<int32_t>(q - 1, kMaxOps)); n >= 1; --n)
    if (Exists(n) && !IsSyncGroupOp(n)) {
      r.kind = 1;
      r.key = GetOpSourceKey(n);
      r.dataIndex = GetOpDataIndex(n);
      return r;
    }
  for (int16_t n = q; n >= 1 && n <= kMaxOps; ++n)
    if (Exists(n) && !IsSyncGroupOp(n)) {
      r.kind = 2;
      r.key = GetOpSourceKey(n);
      r.dataIndex = GetOpDataIndex(n);
      return r;
    }
  r.kind = 0;
  return r;
}

int16_t ResolvePlace(const PlaceRef& r) {
  if (r.kind == 0) return 1;
  const int16_t op = FindOpByIdentity(r.key, r.dataIndex);
  if (op < 0) return r.number;
  return r.kind == 1 ? int16_t(std::min<int32_t>(op + 1, kMaxOps)) : op;
}

}  // namespace

bool PlaceSyncGroup() {
  if (!ComputeSyncInsertion()) return false;
  SyncMover& m = GetSyncMover();
  if (gHooks.setSyncChartUpdate) gHooks.setSyncChartUpdate(false);
  std::vector<PlaceRef> places;
  for (int16_t q : m.flowPositions) places.push_back(RefOfPosition(q));
  for (size_t k = 0; k < m.group.size(); ++k) {
    if (m.group[k].placed) continue;
    const int16_t o = EntryOp(m.group[k]);
    if (o < 0) continue;  // deleted meanwhile
    const int32_t f = PlacementFlow(o);
    if (size_t(f) > places.size() || places[size_t(f - 1)].kind < 0) continue;
    DeselectAllTiles();
    std::vector<size_t> members;
    for (size_t j = 0; j < m.group.size(); ++j) {
      if (m.group[j].placed) continue;
      const int16_t op = EntryOp(m.group[j]);
      if (op < 0 || PlacementFlow(op) != f) continue;
      SetOpTileSelected(op, true);
      m.group[j].placed = 1;
      members.push_back(j);
    }
    // The flow's share lands together, in its order, in front of the place's number: the
    // operations between close up behind the lifted ones, so the list keeps no new holes.
    MoveSelectedOpsToMark(ResolvePlace(places[size_t(f - 1)]), true);
    if (const int16_t first = EntryOp(m.group[members.front()]); first > 0) InitOpUTools(first);
  }
  DeselectAllTiles();
  // Members left where they were close up behind the operations before them.
  for (SyncGroupEntry& e : m.group) {
    if (e.placed) continue;
    const int16_t o = EntryOp(e);
    if (o < 0) continue;
    int16_t a = -1;
    for (int16_t n = int16_t(o - 1); n >= 1; --n)
      if (Exists(n) && !IsUnplacedGroupOp(n)) {
        a = n;
        break;
      }
    if (a >= 1 && a + 1 < o && !Exists(int16_t(a + 1))) {
      MoveOp(o, int16_t(a + 1));
      e.placed = 1;
    }
  }
  if (gHooks.setSyncChartUpdate) gHooks.setSyncChartUpdate(true);
  if (gHooks.refreshOpViews) gHooks.refreshOpViews();
  return true;
}

bool MoveSyncGroup(int16_t target, bool afterCreation) {
  SyncMover& m = GetSyncMover();
  m.afterCreation = afterCreation ? 1 : 0;
  m.targetMode = 1;
  m.targetPosition = target;
  DeselectAllTiles();
  UpdateSyncWindow();
  return PlaceSyncGroup();
}

bool MoveOpsWithSync(int16_t position, bool sync, bool afterCreation) {
  if (position < 1 || position > kMaxOps) return false;
  if (!sync) {
    MoveSelectedOpsToMark(position, true);
    if (gHooks.refreshOpViews) gHooks.refreshOpViews();
    return true;
  }
  CollectSyncGroup();
  const bool moved = MoveSyncGroup(position, afterCreation);
  DeselectAllTiles();
  for (const SyncGroupEntry& e : GetSyncMover().group)
    if (e.selected)
      if (const int16_t op = EntryOp(e); op > 0) SetOpTileSelected(op, true);
  GetSyncMover().group.clear();
  UpdateCurOpFromSel();
  return moved;
}

void RememberOpListInsertion() {
  OpListInsertionMark& mark = GetOpListInsertionMark();
  if (mark.mode == 0) {
    mark.pending = 0;
    return;
  }
  mark.pending = 1;
  mark.savedMode = mark.mode;
  mark.savedPosition = mark.position;
}

void MoveNewOpsToInsertion() {
  OpListInsertionMark& mark = GetOpListInsertionMark();
  if (!mark.pending) return;
  mark.pending = 0;
  if (mark.savedMode == 2 && !CanMarkOpListInsertion(mark, 2, mark.savedPosition)) mark.savedMode = 1;
  const int16_t first = mark.firstNewOp;
  const bool sync = Exists(first) && GetOpSync(first, 5) > 0;  // ids are positive
  // On its empty slot or before the number, the new operations take the mark's number.
  MoveOpsWithSync(mark.savedPosition, sync, true);
}

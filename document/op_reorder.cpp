/*
 * Moves operations to new numbers, either by a sort on flow, process, tool and coordinate system
 * or to an order given by the caller. Both are insertion sorts: number 0 holds the moving
 * operation while the ones in between shift up by one. Equal operations keep their order. Both end
 * in CloseReorder, which sets the current operation, separates flows with gaps and reports the
 * change. A last routine leaves the operation numbers alone and hands out record slots in tree
 * order.
 */
#include "document/op_reorder.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_table_utils.h"
#include "document/op_tile_list_state.h"
#include "document/op_utools.h"
#include "document/operations.h"
#include "document/undo_registry.h"
#include "geometry/geo_services.h"
#include "geometry/machine_def_seam.h"

#include <functional>
#include <vector>

namespace {

OpReorderHooks gHooks;

bool HoldsOp(int16_t op) { return GetOpStoredStatus(op) != 0; }

// What the sort compares, per number; kept in step with the moves so no record is read twice.
struct SortKey {
  int16_t process = 0;
  int16_t tool = 0;
  int16_t cs = 0;
  int32_t flow = 0;
  bool used = false;
};

SortKey ReadKey(int16_t op) {
  SortKey k;
  OpRecord r;
  // An unused number keeps the default key, whose used flag makes the sort skip it.
  if (!HoldsOp(op) || !GetOpRecord(op, r)) return k;
  k.process = r.get(OpHead::kProcessId);
  k.tool = r.get(OpHead::kTool);
  k.cs = r.get(OpHead::kCS);
  k.flow = GetOpFlow(op);
  k.used = true;
  return k;
}

// Whether the operation with key j must stay before the one with key i.
bool StaysBefore(const SortKey& j, const SortKey& i, bool multiTask) {
  // With multiTask set only the flow counts. Otherwise, within one flow, an operation passes
  // another only if the process differs, the coordinate system is the same and its tool number is
  // lower. Tool 2 passes tool 5 under these terms, but stops at an operation of its own process.
  if (multiTask) return i.flow >= j.flow;
  if (j.flow < i.flow) return true;
  if (j.flow > i.flow) return false;
  return j.process == i.process || i.tool >= j.tool || j.cs != i.cs;
}

// Opened at the first real change, so a sort that moves nothing leaves no undo step behind.
struct UndoGroup {
  bool open = false;
  void ensure() {
    if (open) return;
    BeginMultipleUndo();
    PushUndoState(6);
    open = true;
  }
};

// The closing steps shared by the sort and the reorder: the current operation, the gaps
// between flows, and the change reports.
void CloseReorder(UndoGroup* undo) {
  // The lowest number with the anchor flag wins; without one, the current operation becomes 0.
  int16_t current = 0;
  for (int16_t op = 1; op <= kMaxOps && current == 0; ++op)
    if (GetOpTileFlags(op) & kOpTileAnchor) current = op;
  SetCurrentOp(current);

  if (FlowCount() > 1) {
    int32_t previous = 0;
    for (int16_t j = 1; j <= kMaxOps; ++j) {
      // Empty numbers count as flow 0. The flow is read before the gap goes in, so previous still
      // describes the operation that stood at j.
      const int32_t flow = HoldsOp(j) ? GetOpFlow(j) : 0;
      if (j > 1 && flow != previous) {
        // A gap that shifts operations is part of the sort's undoable step.
        if (undo && HoldsOp(j)) undo->ensure();
        InsertTileGap(j);
      }
      previous = flow;
    }
  }
  // Must follow the gap pass, because a gap may be what opened the group.
  if (undo && undo->open) EndMultipleUndo();

  GetOpListState().listChanged = 1;
  GeoSetPartChanged();
  MarkTileStructureChanged();
  if (gHooks.invalOpTileWindow) gHooks.invalOpTileWindow();
  if (gHooks.drawTileListNeighbours) gHooks.drawTileListNeighbours();
  UpdateCurOpFromSel();
  FireOpDirtyCallbacks(5, {0, 0});
}

}  // namespace

void SetOpReorderHooks(const OpReorderHooks& hooks) { gHooks = hooks; }
const OpReorderHooks& GetOpReorderHooks() { return gHooks; }

void SortOps() {
  if (!GetOpListState().list) return;
  const bool multiTask = IsMultiTaskMachine();
  std::vector<SortKey> keys(size_t(kMaxOps) + 1);
  for (int16_t op = 1; op <= kMaxOps; ++op) keys[size_t(op)] = ReadKey(op);

  UndoGroup undo;
  for (int16_t i = 1; i <= kMaxOps; ++i) {
    if (!keys[size_t(i)].used) continue;
    // A copy, since the shift below overwrites this entry.
    const SortKey key = keys[size_t(i)];
    // Stays 1 when no earlier operation has to remain in front. Otherwise the target is the number
    // right behind the one that stops the scan, which also closes empty numbers in between.
    int16_t k = 1;
    for (int16_t j = int16_t(i - 1); j >= 1; --j) {
      if (!keys[size_t(j)].used) continue;
      if (StaysBefore(keys[size_t(j)], key, multiTask)) {
        k = int16_t(j + 1);
        break;
      }
    }
    if (k >= i) continue;
    undo.ensure();
    MoveOp(i, 0);
    // Runs downwards so that each number is vacated before it is filled. For i = 4 and k = 2 the
    // moves are 4 to 0, 3 to 4, 2 to 3 and 0 to 2.
    for (int16_t n = i; n > k; --n) {
      MoveOp(int16_t(n - 1), n);
      keys[size_t(n)] = keys[size_t(n - 1)];
    }
    MoveOp(0, k);
    keys[size_t(k)] = key;
  }

  CloseReorder(&undo);
  const int16_t first = GetFirstSelectedOp();
  if (gHooks.callDlogModule) {
    gHooks.callDlogModule(3, 8, first, 0);
    gHooks.callDlogModule(1, 8, first, 0);
  }
}

int32_t qv_SortOps() {
  SortOps();
  return 0;
}

namespace {

// Compares the orders process by process, so whole processes may trade places. With 1 and 2 in one
// process and 3 in another, 3, 1, 2 gives 0, while 2, 1, 3 gives -2 for a changed order inside a
// process and 1, 3 gives -3 for a differing count.
int32_t CheckOrder(int32_t count, const int32_t* ops) {
  std::vector<int16_t> current, proposed;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (HoldsOp(op)) current.push_back(op);
  for (int32_t i = 0; i < count; ++i) proposed.push_back(int16_t(ops[i]));
  auto processOf = [](int16_t op) { return GetOpProcessID(op); };
  while (!current.empty()) {
    const int16_t h = processOf(current.front());
    // Splits off the operations of process h in their present order and leaves the rest in the
    // list, so the loop shrinks current each time.
    auto take = [&](std::vector<int16_t>& list) {
      std::vector<int16_t> run, rest;
      for (int16_t op : list) (processOf(op) == h ? run : rest).push_back(op);
      list.swap(rest);
      return run;
    };
    const std::vector<int16_t> a = take(current), b = take(proposed);
    if (a.size() != b.size()) return -3;
    if (a != b) return -2;
    if (current.empty() || proposed.empty()) return 0;
  }
  return 0;
}

}  // namespace

int32_t ReorderOps(int32_t count, const int32_t* ops, bool checkOnly) {
  if (!GetOpListState().list) return -1;
  if (count < 0 || (count > 0 && !ops)) return -1;
  if (checkOnly) return CheckOrder(count, ops);

  // Positions count from 1, so operations not named keep rank 0 and go to the front. With 1, 2 and
  // 3 present, the list 3, 1 gives the order 2, 3, 1. A number named twice keeps its later
  // position.
  std::vector<int32_t> rank(size_t(kMaxOps) + 1, 0);
  for (int32_t i = 0; i < count; ++i)
    if (ops[i] >= 1 && ops[i] <= kMaxOps) rank[size_t(ops[i])] = i + 1;

  const int16_t anchor = GetOpTileAnchor();
  int16_t anchorNow = anchor;
  for (int16_t d = 1; d <= kMaxOps; ++d) {
    if (!HoldsOp(d)) continue;
    const int32_t r = rank[size_t(d)];
    int16_t k = 1;
    for (int16_t j = int16_t(d - 1); j >= 1; --j) {
      if (HoldsOp(j) && rank[size_t(j)] <= r) {
        k = int16_t(j + 1);
        break;
      }
    }
    if (k >= d) continue;
    // Entry and flags are saved first because the shift writes over number d.
    const uint16_t entry = GetOpEntry(d);
    const uint8_t flags = GetOpTileFlags(d);
    // Must be settled before the shift, since an anchor moved up from d - 1 also lands on d.
    const bool anchorHere = anchorNow == d;
    MoveOpUTools(d, 0);
    for (int16_t n = int16_t(d - 1); n >= k; --n) {
      SetOpEntry(int16_t(n + 1), GetOpEntry(n));
      rank[size_t(n + 1)] = rank[size_t(n)];
      SetOpTileFlags(int16_t(n + 1), GetOpTileFlags(n));
      MoveOpUTools(n, int16_t(n + 1));
      if (anchorNow == n) anchorNow = int16_t(n + 1);
    }
    SetOpEntry(k, entry);
    rank[size_t(k)] = r;
    SetOpTileFlags(k, flags);
    MoveOpUTools(0, k);
    SyncOpUToolSet(k);
    if (anchorHere) anchorNow = k;
  }
  // The anchor follows its operation.
  if (anchorNow != anchor) SetOpTileAnchor(anchorNow);

  CloseReorder(nullptr);
  return 0;
}

int32_t qv_ReorderOps(int32_t count, const int32_t* ops, int32_t mode) {
  if (count == 0 || !ops) return -1;
  const bool checkOnly = mode == 1;
  const int32_t result = ReorderOps(count, ops, checkOnly);
  if (result == 0 && !checkOnly) {
    if (gHooks.redrawTiles) gHooks.redrawTiles(2);
    if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  }
  return result;
}

void ReslotOpsInTreeOrder(OpTreeRecord* records, int32_t n) {
  if (n < 2 || !records) return;
  bool anyFlag = false;
  for (int32_t j = 0; j < n; ++j) {
    // Parents are matched by slot number, and negative values mark roots and visited records. A
    // negative slot would collide with those marks, so the call ends before anything is changed.
    if (records[j].slot < 0) return;
    if (records[j].flag) anyFlag = true;
  }
  if (!anyFlag) return;
  for (int32_t j = 0; j < n; ++j)
    if (!records[j].flag || records[j].parent < 0) records[j].parent = -2;

  std::vector<int16_t> order;
  order.reserve(size_t(n));
  // Depth first; a visited record's parent becomes -1, so no record is visited twice. An
  // explicit stack keeps a long chain of links off the call stack.
  auto visit = [&](int32_t root) {
    std::vector<std::pair<int32_t, int32_t>> stack;  // record, next later record to look at
    order.push_back(records[root].slot);
    records[root].parent = -1;
    stack.push_back({root, root + 1});
    while (!stack.empty()) {
      auto& [at, next] = stack.back();
      while (next < n && records[next].parent != records[at].slot) ++next;
      if (next >= n) {
        stack.pop_back();
        continue;
      }
      // next must advance before the push, which can move the stack's storage and leave the
      // references at and next invalid.
      const int32_t child = next++;
      order.push_back(records[child].slot);
      records[child].parent = -1;
      stack.push_back({child, child + 1});
    }
  };
  // Takes the roots, and also records whose parent was not found ahead of them, so order ends up
  // with exactly n entries.
  for (int32_t j = 0; j < n; ++j)
    if (records[j].parent != -1) visit(j);

  // The owners are looked up before any entry changes, because the loop below changes which
  // operation holds which slot.
  std::vector<int16_t> owners(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) owners[size_t(j)] = GetOpNumberOfSlot(records[j].slot);
  for (int32_t j = 0; j < n; ++j) {
    const int16_t op = owners[size_t(j)];
    if (op <= 0) continue;
    // Only the slot bits are replaced. If the records hold slots 4, 7, 9 and 9 is a child of 4,
    // order is 4, 9, 7: the owner of 7 gets 9 and the owner of 9 gets 7.
    SetOpEntry(op, uint16_t((GetOpEntry(op) & ~kOpSlotMask) | (uint16_t(order[size_t(j)]) & kOpSlotMask)));
    SetOpProcessOffset(op, int16_t(j));
  }
}

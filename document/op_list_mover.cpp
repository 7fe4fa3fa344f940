#include "document/op_list_mover.h"

#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"

#include <algorithm>

namespace {

// The slots that tie operations into one block; 2 and 3 are synchronised in time only.
constexpr int32_t kBindingSlots[] = {0, 1, 4, 5};

}  // namespace

bool OpListMover::Contains(int16_t op) const {
  return std::any_of(entries.begin(), entries.end(), [op](const Entry& e) { return e.op == op; });
}

void OpListMover::Add(int16_t op, bool selected) {
  if (!Contains(op)) entries.push_back({op, selected});
}

void OpListMover::Sort() {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.op < b.op; });
}

void CollectSyncedOps(OpListMover& mover, int32_t syncId) {
  if (syncId == 0) return;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || mover.Contains(op)) continue;
    for (int32_t slot : kBindingSlots) {
      if (GetOpSync(op, slot) != syncId) continue;
      mover.Add(op, IsOpTileSelected(op));
      for (int32_t other : kBindingSlots) {
        const int32_t id = GetOpSync(op, other);
        if (other != slot && id != 0) CollectSyncedOps(mover, id);
      }
      break;
    }
  }
}

void CollectSelectedOpsWithSynced(OpListMover& mover) {
  mover.Clear();
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || !IsOpTileSelected(op) || mover.Contains(op)) continue;
    for (int32_t slot : kBindingSlots) {
      const int32_t id = GetOpSync(op, slot);
      if (id != 0) CollectSyncedOps(mover, id);
    }
    mover.Add(op, true);
  }
  mover.Sort();
}

bool MoveOpListTo(const OpListMover& set, int16_t target) {
  OpListMover mover = set;
  mover.Sort();
  const auto n = int32_t(mover.entries.size());
  if (n == 0) return true;
  if (target < 1 || int32_t(target) + n - 1 > kMaxOps) return false;
  for (int32_t k = 0; k < n; ++k) {
    const auto slot = int16_t(target + k);
    if (GetOpStatus(slot) != 0 && !mover.Contains(slot)) return false;
  }
  // The new numbers rise with the old ones, so the operations moving down are moved lowest
  // first and those moving up highest first: every number is free when its operation arrives.
  for (int32_t k = 0; k < n; ++k) {
    const int16_t from = mover.entries[size_t(k)].op;
    const auto to = int16_t(target + k);
    if (to < from) MoveOp(from, to);
  }
  for (int32_t k = n - 1; k >= 0; --k) {
    const int16_t from = mover.entries[size_t(k)].op;
    const auto to = int16_t(target + k);
    if (to > from) MoveOp(from, to);
  }
  return true;
}

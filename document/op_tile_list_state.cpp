#include "document/op_tile_list_state.h"

OpTileListState& GetOpTileListState() {
  static OpTileListState state;
  return state;
}

void ResetOpTileListState() { GetOpTileListState() = OpTileListState{}; }

#include "document/cur_op_refresh.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"

#include <array>
#include <vector>

namespace {

struct TileModel {
  std::array<uint8_t, kOpListEntries> flags{};
  int16_t anchor = -1;
  int16_t current = 0;
  int16_t dialog = 0;
  OpListInsertionMark mark;
};

TileModel& Model() {
  static TileModel model;
  return model;
}

bool InRange(int16_t op) { return op >= 0 && op <= kMaxOps; }

// Puts the operation at from just before the number dest; returns where it ended.
int16_t MoveBefore(int16_t from, int16_t dest) {
  if (from < dest) {
    MoveOp(from, 0);
    for (int16_t n = int16_t(from + 1); n < dest; ++n) MoveOp(n, int16_t(n - 1));
    MoveOp(0, int16_t(dest - 1));
    return int16_t(dest - 1);
  }
  MoveOp(from, 0);
  for (int16_t n = int16_t(from - 1); n >= dest; --n) MoveOp(n, int16_t(n + 1));
  MoveOp(0, dest);
  return dest;
}

}  // namespace

uint8_t GetOpTileFlags(int16_t op) { return InRange(op) ? Model().flags[size_t(op)] : 0; }
void SetOpTileFlags(int16_t op, uint8_t flags) {
  if (InRange(op)) Model().flags[size_t(op)] = flags;
}
bool IsOpTileSelected(int16_t op) { return (GetOpTileFlags(op) & kOpTileSelected) != 0; }

void SetOpTileSelected(int16_t op, bool on) {
  if (!InRange(op)) return;
  uint8_t& f = Model().flags[size_t(op)];
  f = on ? uint8_t(f | kOpTileSelected) : uint8_t(f & ~kOpTileSelected);
  OpNotifySelectionListeners(kOpTileListCode, 0, op, on ? 1 : 0);
}

void SetTileSelected(int16_t op, bool on) {
  if (!InRange(op)) return;
  SetOpTileSelected(op, on);
  UpdateCurOpFromSel();
}

void DeselectAllTiles() {
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (IsOpTileSelected(op)) SetOpTileSelected(op, false);
  Model().anchor = -1;
}

int16_t GetFirstSelectedOp() {
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (IsOpTileSelected(op)) return op;
  return 0;
}

int16_t GetOpTileAnchor() { return Model().anchor; }
void SetOpTileAnchor(int16_t op) { Model().anchor = op; }
int16_t GetCurrentOp() { return Model().current; }
void SetCurrentOp(int16_t op) { Model().current = op; }
int16_t GetDialogOp() { return Model().dialog; }
void SetDialogOp(int16_t op) { Model().dialog = op; }
namespace {
CurOpRefreshProc gCurOpRefresh = nullptr;
}  // namespace
void SetCurOpRefresh(CurOpRefreshProc proc) { gCurOpRefresh = proc; }
void UpdateCurOpFromSel() {
  Model().current = GetFirstSelectedOp();
  if (gCurOpRefresh) gCurOpRefresh();
}

void ForgetOpTile(int16_t op) {
  if (!InRange(op)) return;
  Model().flags[size_t(op)] &= uint8_t(~(kOpTileSelected | kOpTileAnchor));
  if (Model().anchor == op) Model().anchor = -1;
}

OpListInsertionMark& GetOpListInsertionMark() { return Model().mark; }

bool CanMarkOpListInsertion(const OpListInsertionMark&, int16_t mode, int16_t position) {
  if (mode == 0) return true;
  if (mode != 1 && mode != 2) return false;
  if (position < 1 || position > kMaxOps) return false;
  return mode == 1 || GetOpStoredStatus(position) == 0;
}

namespace {
OpListInsertionHooks gMarkHooks;
}  // namespace

void SetOpListInsertionHooks(const OpListInsertionHooks& hooks) { gMarkHooks = hooks; }

void SetOpListInsertion(int16_t mode, int16_t position) {
  OpListInsertionMark& m = Model().mark;
  if (!CanMarkOpListInsertion(m, mode, position)) {
    mode = 0;
    position = -1;
  }
  if (m.mode != 0) {
    if (mode == 0) {
      if (gMarkHooks.erase) gMarkHooks.erase(m.mode, m.position);
    } else if (gMarkHooks.invalidate) {
      gMarkHooks.invalidate(m.mode, m.position);
    }
  }
  m.mode = mode;
  m.position = position;
  if (mode != 0 && gMarkHooks.invalidate) gMarkHooks.invalidate(mode, position);
}

void ResetOpTileModel() { Model() = TileModel{}; }

bool InsertTileGap(int16_t position) {
  if (position < 1 || position > kMaxOps) return false;
  int16_t free = kMaxOps;
  while (free >= 1 && GetOpStoredStatus(free) != 0) --free;
  if (free < position) return false;
  for (int16_t n = int16_t(free - 1); n >= position; --n) MoveOp(n, int16_t(n + 1));
  if (IsOpTileSelected(position)) SetOpTileSelected(position, false);
  OpNotifySelectionListeners(kOpTileListCode, 0, position, 0);
  return true;
}

void MoveSelectedOpsToMark(int16_t position, bool before) {
  std::vector<int16_t> below, above;
  int16_t dest = before ? position : int16_t(position + 1);
  if (dest < 1 || dest > kMaxOps) return;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (!IsOpTileSelected(op) || GetOpStoredStatus(op) == 0) continue;
    (op < dest ? below : above).push_back(op);
  }
  // Those above the mark in ascending order, each right behind the one before; then those
  // below it in descending order, each right in front.
  int16_t next = dest;
  for (int16_t op : above) {
    if (op != next) MoveBefore(op, next);
    ++next;
  }
  int16_t front = dest;
  for (auto it = below.rbegin(); it != below.rend(); ++it)
    front = *it == int16_t(front - 1) ? *it : MoveBefore(*it, front);
}

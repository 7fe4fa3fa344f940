#include "toolkit/items/dlog_item_rec.h"

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "toolkit/table/window_table.h"

#include <cstring>

namespace {
constexpr Size kRecSize = Size(sizeof(DlogItemRec));
}

WindowPtr TKDialogOf(int16_t window) {
  WindowSlotRec* slot = WindowSlotOf(window);
  return slot && slot->window && IsDialog(slot->window) ? slot->window : nullptr;
}

int16_t TKCountItems(WindowPtr window) {
  if (!window || !IsDialog(window)) return 0;
  return CountDITL(window);
}

void TKInitItemRecords(int16_t window) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window) return;
  // A plain window opened in this slot before dropped the handle start-up made.
  if (!slot->itemRecords) {
    slot->itemRecords = NewHandleClear(0);
    if (!slot->itemRecords) return;
    HNoPurge(slot->itemRecords);
  }
  const int16_t count = TKCountItems(slot->window);
  if (count < 0) return;
  SetHandleSize(slot->itemRecords, Size(count + 1) * kRecSize);
  if (MemError() != noErr || GetHandleSize(slot->itemRecords) != Size(count + 1) * kRecSize) {
    SetHandleSize(slot->itemRecords, 0);
    return;
  }
  auto* recs = reinterpret_cast<DlogItemRec*>(*slot->itemRecords);
  std::memset(recs, 0, size_t(count + 1) * sizeof(DlogItemRec));
  for (int16_t i = 0; i <= count; ++i) recs[i].kind = kTKGeneric;
}

int16_t TKGetLastItem(int16_t window) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window || !slot->itemRecords) return 0;
  const Size n = GetHandleSize(slot->itemRecords) / kRecSize;
  return n > 0 ? int16_t(n - 1) : 0;
}

bool TKItemRecordsStale(int16_t window) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->itemRecords) return true;
  return GetHandleSize(slot->itemRecords) != Size(TKCountItems(slot->window) + 1) * kRecSize;
}

DlogItemRec* TKItemRec(int16_t window, int16_t item) {
  WindowSlotRec* slot = WindowSlotOf(window);
  if (!slot || !slot->window || !slot->itemRecords || !*slot->itemRecords || item < 0) return nullptr;
  const Size n = GetHandleSize(slot->itemRecords) / kRecSize;
  if (Size(item) >= n) return nullptr;
  return reinterpret_cast<DlogItemRec*>(*slot->itemRecords) + item;
}

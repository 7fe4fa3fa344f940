#include "toolkit/items/item_picks.h"

#include "toolkit/items/dlog_item_rec.h"

namespace {
bool IsNumeric(const DlogItemRec* r) {
  return r && (r->kind == kTKNumericEditText || r->kind == kTKRadDiaNumericEditText);
}
}  // namespace

bool DeliverItemPick(int16_t window, int16_t item, const ItemPick& pick) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (item < 1 || !IsNumeric(r) || !r->extraPtr[2]) return false;
  // Copied first: the procedure may set the window's items up again.
  const auto proc = reinterpret_cast<ItemPickProc>(r->extraPtr[2]);
  proc(window, item, pick);
  return true;
}

bool ItemValueChanged(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (item < 1 || !r || r->kind != kTKNumericEditText || !r->extraPtr[1]) return true;
  const auto check = reinterpret_cast<ItemChangeCheck>(r->extraPtr[1]);
  return check(window, item);
}

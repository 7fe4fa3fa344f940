// PLACEHOLDER until the values' own work lands: the least the window classes link against.
#include "toolkit/items/item_values.h"

#include "platform/dialogs.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/table/window_table.h"

int32_t TKGetItemValue(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 0) return 0;
  switch (r->kind) {
    case kTKCheck: return r->data.check.value;
    case kTKRadio: return r->data.radio.on;
    case kTKPictureButton: return r->data.pictButton.on;  // TEMPORARY (migration worktree)
    default: return 0;
  }
}
void TKSetItemValue(int16_t window, int16_t item, int32_t value, bool) {
  DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 0) return;
  if (r->kind == kTKCheck) r->data.check.value = uint8_t(value);
  if (r->kind == kTKRadio) r->data.radio.on = uint8_t(value);
  if (r->kind == kTKPictureButton) r->data.pictButton.on = uint8_t(value);  // TEMPORARY
}
int16_t GetCurEditItem(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w || !IsDialog(w)) return 0;
  return int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
}
bool ValidateEditItem(int16_t, int16_t) { return true; }

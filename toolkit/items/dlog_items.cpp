// PLACEHOLDER until the items' own work lands: the least the window classes link against.
#include "toolkit/items/dlog_items.h"

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "toolkit/table/window_table.h"

int32_t TKGetItemKind(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r ? r->kind : 0;
}
bool TKIsItemEnabled(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r && r->enabled;
}
bool TKIsItemVisible(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r && r->rect.left < 8193;
}
Rect TKGetItemRecRect(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  return r ? r->rect : Rect{};
}
void TKEnableItem(int16_t window, int16_t item, bool enabled) {
  if (DlogItemRec* r = TKItemRec(window, item)) r->enabled = enabled;
}
// TEMPORARY (migration worktree): the least show and hide.
void TKSetItemVisible(int16_t window, int16_t item, bool visible) {
  DlogItemRec* r = TKItemRec(window, item);
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w || item < 1) return;
  visible ? ShowDialogItem(w, item) : HideDialogItem(w, item);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(w, item, &type, &h, &box);
  r->rect = box;
}
void TKReleaseItems(int16_t window) {
  if (WindowSlotRec* s = WindowSlotOf(window); s && s->itemRecords) SetHandleSize(s->itemRecords, 0);
}
void TKCloseDialog(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return;
  TKReleaseItems(window);
  DisposeDialog(s->window);
  ResetWindowSlot(window);
}
void CloseWindowSlot(int16_t window) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s || !s->window) return;
  DisposeWindow(s->window);
  ResetWindowSlot(window);
}
void TKRemoveButtonPicts(int16_t) {}

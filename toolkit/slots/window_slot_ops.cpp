// PLACEHOLDER until the slot operations' own work lands: the least the window classes link to.
#include "toolkit/slots/window_slot_ops.h"

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/table/window_table.h"

WindowPtr NewWindowSlot(int16_t resId, int16_t window, bool) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s) return nullptr;
  WindowPtr w = GetNewCWindow(resId, WindowStorageOf(window), reinterpret_cast<WindowPtr>(-1));
  if (!w) return nullptr;
  s->window = w;
  s->resourceId = resId;
  s->kindTag = 0x57494E44;  // 'WIND'
  s->itemRecords = nullptr;
  return w;
}
bool NewDlogWindow(int16_t dlogId, int16_t window, bool) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s) return false;
  WindowPtr w = GetNewDialog(dlogId, WindowStorageOf(window), reinterpret_cast<WindowPtr>(-1));
  if (!w) return false;
  s->window = w;
  s->resourceId = dlogId;
  s->kindTag = 0x444C4F47;  // 'DLOG'
  s->ownerObject = nullptr;
  TKInitItemRecords(window);
  return true;
}
void SelectWindowSlot(int16_t window, int16_t) {
  if (WindowPtr w = GetWindowOfNumber(window)) SelectWindow(w);
}
// The shell's least form until the slot operations land: an empty slot shows nothing, so it
// does not become the front one either.
void ShowWindowSlot(int16_t window, bool show) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  if (!show) {
    HideWindow(w);
    return;
  }
  ShowWindow(w);
  SetFrontWindowSlot(window);
}
PicHandle GetPictFromResFiles(int16_t pictId) {
  return reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), pictId));
}
